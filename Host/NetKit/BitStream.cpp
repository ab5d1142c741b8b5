#include "Host/NetKit/BitStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace NetKit {

void BitStream::WriteBitsRightAligned(uint32_t value, int count)
{
    for (int byte = 0; count > 0; ++byte, count -= 8)
    {
        const int bits = std::min(count, 8);
        WriteBitsMostSignificantFirst((value >> (8 * byte)) & 0xFFu, bits);
    }
}

void BitStream::WriteBitsMostSignificantFirst(uint32_t value, int count)
{
    if (count <= 0)
        return;
    Own();
    // The bits placed in one window that starts at the last byte's first free bit: its top byte
    // joins that byte, the rest become new bytes (at most five bytes in all).
    const int used = int(m_WriteBits % 8);
    const uint64_t field = uint64_t(value) & ((uint64_t(1) << count) - 1u);
    const uint64_t window = field << (64 - used - count);
    int first = 0;
    if (used != 0)
    {
        m_Data.back() |= uint8_t(window >> 56);
        first = 1;
    }
    const int bytes = (used + count + 7) / 8;
    for (int i = first; i < bytes; ++i)
        m_Data.push_back(uint8_t(window >> (56 - 8 * i)));
    m_WriteBits += size_t(count);
    Sync();
}

void BitStream::WriteBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    Own();
    if (m_WriteBits % 8 == 0)
    {
        m_Data.insert(m_Data.end(), bytes, bytes + size);
        m_WriteBits += size * 8;
        Sync();
        return;
    }
    for (size_t i = 0; i < size; ++i)
        WriteBitsMostSignificantFirst(bytes[i], 8);
}

void BitStream::WriteUInt16(uint16_t value)
{
    WriteBitsMostSignificantFirst(value, 16);
}

void BitStream::WriteUInt32(uint32_t value)
{
    WriteBitsMostSignificantFirst(value, 32);
}

void BitStream::WriteFloat(float value)
{
    WriteUInt32(std::bit_cast<uint32_t>(value));
}

void BitStream::WriteString(const std::string& text, size_t limit)
{
    const size_t length = std::min(text.size(), limit - 1);
    WriteUInt16(uint16_t(length));
    WriteBytes(text.data(), length);
}

bool BitStream::ReadBytes(void* data, size_t size)
{
    if (GetUnreadBits() < size * 8)
        return false;
    if (size == 0)
        return true;
    auto* bytes = static_cast<uint8_t*>(data);
    if (m_ReadBits % 8 == 0)
    {
        std::memcpy(bytes, m_Bytes + m_ReadBits / 8, size);
        m_ReadBits += size * 8;
        return true;
    }
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(ReadBitsMostSignificantFirst(8));
    return true;
}

bool BitStream::ReadString(std::string& text, size_t limit)
{
    uint16_t length = 0;
    if (!ReadUInt16(length) || length >= limit || GetUnreadBits() < size_t(length) * 8)
        return false;
    std::string result(length, '\0');
    ReadBytes(result.data(), length);
    text = std::move(result);
    return true;
}

} // namespace NetKit
