#pragma once
// Little-endian bytes of stored data as the content writers lay them out: values, arrays as
// they are in memory, the stored forms' 4-byte alignment and tagged chunks.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

class ContentByteWriter
{
public:
    template <typename T>
    ContentByteWriter& Put(const T& value)
    {
        return PutBytes(&value, sizeof value);
    }
    ContentByteWriter& PutBytes(const void* data, size_t length)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), bytes, bytes + length);
        return *this;
    }
    template <typename T>
    ContentByteWriter& PutAll(const std::vector<T>& values)
    {
        return PutBytes(values.data(), values.size() * sizeof(T));
    }
    // A chunk: tag, length with the pad, the content, a zero pad to even length.
    ContentByteWriter& PutChunk(const char* tag, const std::vector<uint8_t>& content)
    {
        const uint32_t padded = uint32_t(content.size() + (content.size() & 1));
        PutBytes(tag, 4).Put(padded).PutAll(content);
        if (content.size() & 1)
            Put(uint8_t(0));
        return *this;
    }
    // Zero bytes up to the next multiple of four.
    ContentByteWriter& Align()
    {
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
        return *this;
    }
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};
