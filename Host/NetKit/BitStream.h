#pragma once
// The kit's bit stream: bits appended most significant first into bytes, read back in the same
// order. Reads past the written bits fail and leave the value unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace NetKit {

class BitStream
{
public:
    BitStream() = default;
    // A stream to read the given bytes from.
    BitStream(const uint8_t* data, size_t size) : m_Data(data, data + size), m_WriteBits(size * 8) {}
    // A stream of exactly `bits` bits from the data (the last byte's unused bits cleared).
    static BitStream FromBits(const uint8_t* data, size_t bits)
    {
        BitStream stream(data, (bits + 7) / 8);
        stream.m_WriteBits = bits;
        if (bits % 8 != 0)
            stream.m_Data.back() &= uint8_t(0xFFu << (8 - bits % 8));
        return stream;
    }

    // Makes this the stream FromBits would make, keeping the storage it has.
    void AssignBits(const uint8_t* data, size_t bits)
    {
        m_Data.assign(data, data + (bits + 7) / 8);
        m_WriteBits = bits;
        m_ReadBits = 0;
        if (bits % 8 != 0)
            m_Data.back() &= uint8_t(0xFFu << (8 - bits % 8));
    }

    void WriteBit(bool bit)
    {
        if (m_WriteBits % 8 == 0)
            m_Data.push_back(0);
        if (bit)
            m_Data.back() |= uint8_t(0x80u >> (m_WriteBits % 8));
        ++m_WriteBits;
    }
    // The low `count` bits of the value as it lies in memory, least significant byte first: for up
    // to 8 bits the low bits, most significant first; for more, whole bytes from the lowest, then
    // the low (count mod 8) bits of the next byte.
    void WriteBitsRightAligned(uint32_t value, int count);
    // Bytes as they are, 8 bits each.
    void WriteBytes(const void* data, size_t size);
    // 16- and 32-bit values in network byte order.
    void WriteUInt16(uint16_t value);
    void WriteUInt32(uint32_t value);
    void WriteFloat(float value);
    // The text cut to `limit` - 1 bytes: a 16-bit length and the bytes.
    void WriteString(const std::string& text, size_t limit);

    bool ReadBit(bool& bit);
    bool ReadBitsRightAligned(uint32_t& value, int count);
    bool ReadBytes(void* data, size_t size);
    bool ReadUInt16(uint16_t& value);
    bool ReadUInt32(uint32_t& value);
    bool ReadFloat(float& value);
    bool ReadString(std::string& text, size_t limit);

    size_t GetWrittenBits() const { return m_WriteBits; }
    size_t GetUnreadBits() const { return m_WriteBits - m_ReadBits; }
    const std::vector<uint8_t>& GetData() const { return m_Data; }

private:
    // The low `count` bits (up to 32), most significant first; the read assumes they are there.
    void WriteBitsMostSignificantFirst(uint32_t value, int count);
    uint32_t ReadBitsMostSignificantFirst(int count);

    std::vector<uint8_t> m_Data;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};

} // namespace NetKit
