#pragma once
// The kit's bit stream: bits appended most significant first into bytes, read back in the same
// order. Reads past the written bits fail and leave the value unchanged. A stream reads its own
// bytes or, borrowed, the caller's where they lie.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace NetKit {

class BitStream
{
public:
    BitStream() = default;
    // A stream to read the given bytes from.
    BitStream(const uint8_t* data, size_t size) : m_Data(data, data + size), m_WriteBits(size * 8) { Sync(); }
    // A stream of exactly `bits` bits from the data (the last byte's unused bits cleared).
    static BitStream FromBits(const uint8_t* data, size_t bits)
    {
        BitStream stream(data, (bits + 7) / 8);
        stream.m_WriteBits = bits;
        if (bits % 8 != 0)
            stream.m_Data.back() &= uint8_t(0xFFu << (8 - bits % 8));
        return stream;
    }
    // A copy owns its bytes, also the copy of a stream that reads borrowed ones.
    BitStream(const BitStream& other)
        : m_Data(other.m_Bytes, other.m_Bytes + other.m_ByteCount), m_WriteBits(other.m_WriteBits),
          m_ReadBits(other.m_ReadBits)
    {
        Sync();
        ClearUnusedBits();
    }
    BitStream& operator=(const BitStream& other)
    {
        if (this != &other)
        {
            m_Data.assign(other.m_Bytes, other.m_Bytes + other.m_ByteCount);
            m_WriteBits = other.m_WriteBits;
            m_ReadBits = other.m_ReadBits;
            m_Borrowed = false;
            Sync();
            ClearUnusedBits();
        }
        return *this;
    }
    BitStream(BitStream&& other) noexcept { *this = std::move(other); }
    BitStream& operator=(BitStream&& other) noexcept
    {
        if (this != &other)
        {
            m_Data = std::move(other.m_Data);
            m_WriteBits = other.m_WriteBits;
            m_ReadBits = other.m_ReadBits;
            m_Borrowed = other.m_Borrowed;
            m_Bytes = m_Borrowed ? other.m_Bytes : m_Data.data();
            m_ByteCount = m_Borrowed ? other.m_ByteCount : m_Data.size();
            other.m_Data.clear();
            other.m_Borrowed = false;
            other.m_WriteBits = 0;
            other.m_ReadBits = 0;
            other.Sync();
        }
        return *this;
    }

    // Makes this the stream FromBits would make, keeping the storage it has.
    void AssignBits(const uint8_t* data, size_t bits)
    {
        m_Data.assign(data, data + (bits + 7) / 8);
        m_WriteBits = bits;
        m_ReadBits = 0;
        m_Borrowed = false;
        Sync();
        ClearUnusedBits();
    }
    // Reads exactly `bits` bits of the data where they lie, without a copy: the data must stay
    // until the stream is assigned, written or gone. A write first copies the bytes in.
    void BorrowBits(const uint8_t* data, size_t bits)
    {
        m_Data.clear();
        m_Borrowed = true;
        m_Bytes = data;
        m_ByteCount = (bits + 7) / 8;
        m_WriteBits = bits;
        m_ReadBits = 0;
    }

    void WriteBit(bool bit)
    {
        Own();
        if (m_WriteBits % 8 == 0)
            m_Data.push_back(0);
        if (bit)
            m_Data.back() |= uint8_t(0x80u >> (m_WriteBits % 8));
        ++m_WriteBits;
        Sync();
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

    // The reads of a record's fields are inline: a call reads a handful of them.
    bool ReadBit(bool& bit)
    {
        if (GetUnreadBits() < 1)
            return false;
        bit = (m_Bytes[m_ReadBits / 8] >> (7 - m_ReadBits % 8)) & 1u;
        ++m_ReadBits;
        return true;
    }
    // At most 32 bits, laid out as WriteBitsRightAligned writes them.
    bool ReadBitsRightAligned(uint32_t& value, int count)
    {
        if (count < 0 || count > 32 || GetUnreadBits() < size_t(count))
            return false;
        if (count <= 8)
        {
            value = ReadBitsMostSignificantFirst(count);
            return true;
        }
        // The stream holds the value's whole bytes from the lowest, then its top (count mod 8)
        // bits: one read of all of them, the bytes then turned about.
        const int top = count % 8;
        const int wholeBytes = count / 8;
        const uint32_t bits = ReadBitsMostSignificantFirst(count);
        const uint32_t bytes = top == 0 ? bits : bits >> top;
        uint32_t result = __builtin_bswap32(bytes) >> (32 - 8 * wholeBytes);
        if (top != 0)
            result |= (bits & ((1u << top) - 1u)) << (8 * wholeBytes);
        value = result;
        return true;
    }
    bool ReadBytes(void* data, size_t size);
    bool ReadUInt16(uint16_t& value)
    {
        if (GetUnreadBits() < 16)
            return false;
        value = uint16_t(ReadBitsMostSignificantFirst(16));
        return true;
    }
    bool ReadUInt32(uint32_t& value)
    {
        if (GetUnreadBits() < 32)
            return false;
        value = ReadBitsMostSignificantFirst(32);
        return true;
    }
    bool ReadFloat(float& value)
    {
        uint32_t bits = 0;
        if (!ReadUInt32(bits))
            return false;
        value = std::bit_cast<float>(bits);
        return true;
    }
    bool ReadString(std::string& text, size_t limit);

    size_t GetWrittenBits() const { return m_WriteBits; }
    size_t GetUnreadBits() const { return m_WriteBits - m_ReadBits; }
    // How many bits were read; reading goes on from a position set again (at most the written bits).
    size_t GetReadBits() const { return m_ReadBits; }
    void SetReadBits(size_t bits) { m_ReadBits = bits < m_WriteBits ? bits : m_WriteBits; }
    // The bytes, the last byte's unused bits cleared (a borrowed stream copies them in first).
    const std::vector<uint8_t>& GetData() const
    {
        const_cast<BitStream*>(this)->Own();
        return m_Data;
    }

private:
    // The bytes read from: the own ones, kept in step after every write, or borrowed ones.
    void Sync()
    {
        m_Bytes = m_Data.data();
        m_ByteCount = m_Data.size();
    }
    void Own()
    {
        if (!m_Borrowed)
            return;
        m_Data.assign(m_Bytes, m_Bytes + m_ByteCount);
        m_Borrowed = false;
        Sync();
        ClearUnusedBits();
    }
    void ClearUnusedBits()
    {
        if (m_WriteBits % 8 != 0)
            m_Data.back() &= uint8_t(0xFFu << (8 - m_WriteBits % 8));
    }

    // The low `count` bits (up to 32), most significant first; the read assumes they are there.
    void WriteBitsMostSignificantFirst(uint32_t value, int count);
    uint32_t ReadBitsMostSignificantFirst(int count)
    {
        if (count <= 0)
            return 0;
        const size_t first = m_ReadBits / 8;
        const int used = int(m_ReadBits % 8);
        uint32_t result = 0;
        if (used == 0 && count % 8 == 0)
        {
            // Whole bytes where they lie.
            for (int i = 0; i < count / 8; ++i)
                result = result << 8 | m_Bytes[first + size_t(i)];
        }
        else
        {
            // The at most five bytes the bits lie in as one window, the first byte on top: eight
            // bytes in one load, or the bytes that are left before the end.
            uint64_t window = 0;
            if (m_ByteCount - first >= sizeof(window))
            {
                std::memcpy(&window, m_Bytes + first, sizeof(window));
                if constexpr (std::endian::native == std::endian::little)
                    window = __builtin_bswap64(window);
            }
            else
                for (size_t i = 0; i < sizeof(window); ++i)
                    window = window << 8 | (first + i < m_ByteCount ? m_Bytes[first + i] : 0u);
            result = uint32_t((window << used) >> (64 - count));
        }
        m_ReadBits += size_t(count);
        return result;
    }

    std::vector<uint8_t> m_Data;
    const uint8_t* m_Bytes = nullptr;
    size_t m_ByteCount = 0;
    bool m_Borrowed = false;
    size_t m_WriteBits = 0;
    size_t m_ReadBits = 0;
};

} // namespace NetKit
