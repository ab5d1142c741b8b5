#include "Host/NetKit/BitStream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace NetKit {

void BitStream::WriteBit(bool bit)
{
    if (m_WriteBits % 8 == 0)
        m_Data.push_back(0);
    if (bit)
        m_Data.back() |= uint8_t(0x80u >> (m_WriteBits % 8));
    ++m_WriteBits;
}

void BitStream::WriteBitsRightAligned(uint32_t value, int count)
{
    for (int byte = 0; count > 0; ++byte, count -= 8)
    {
        const int bits = std::min(count, 8);
        const uint32_t part = (value >> (8 * byte)) & 0xFFu;
        for (int i = bits - 1; i >= 0; --i)
            WriteBit((part >> i) & 1u);
    }
}

void BitStream::WriteBytes(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
        WriteBitsRightAligned(bytes[i], 8);
}

void BitStream::WriteUInt16(uint16_t value)
{
    const uint8_t bytes[2] = {uint8_t(value >> 8), uint8_t(value)};
    WriteBytes(bytes, sizeof(bytes));
}

void BitStream::WriteUInt32(uint32_t value)
{
    const uint8_t bytes[4] = {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
    WriteBytes(bytes, sizeof(bytes));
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

bool BitStream::ReadBit(bool& bit)
{
    if (GetUnreadBits() < 1)
        return false;
    bit = (m_Data[m_ReadBits / 8] >> (7 - m_ReadBits % 8)) & 1u;
    ++m_ReadBits;
    return true;
}

bool BitStream::ReadBitsRightAligned(uint32_t& value, int count)
{
    if (GetUnreadBits() < size_t(count))
        return false;
    uint32_t result = 0;
    for (int byte = 0; count > 0; ++byte, count -= 8)
    {
        const int bits = std::min(count, 8);
        uint32_t part = 0;
        for (int i = 0; i < bits; ++i)
        {
            bool bit = false;
            ReadBit(bit);
            part = (part << 1) | uint32_t(bit);
        }
        result |= part << (8 * byte);
    }
    value = result;
    return true;
}

bool BitStream::ReadBytes(void* data, size_t size)
{
    if (GetUnreadBits() < size * 8)
        return false;
    auto* bytes = static_cast<uint8_t*>(data);
    for (size_t i = 0; i < size; ++i)
    {
        uint32_t byte = 0;
        ReadBitsRightAligned(byte, 8);
        bytes[i] = uint8_t(byte);
    }
    return true;
}

bool BitStream::ReadUInt16(uint16_t& value)
{
    uint8_t bytes[2];
    if (!ReadBytes(bytes, sizeof(bytes)))
        return false;
    value = uint16_t((bytes[0] << 8) | bytes[1]);
    return true;
}

bool BitStream::ReadUInt32(uint32_t& value)
{
    uint8_t bytes[4];
    if (!ReadBytes(bytes, sizeof(bytes)))
        return false;
    value = (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | bytes[3];
    return true;
}

bool BitStream::ReadFloat(float& value)
{
    uint32_t bits = 0;
    if (!ReadUInt32(bits))
        return false;
    value = std::bit_cast<float>(bits);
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
