#pragma once
// The stream the kit's readers read from; the engine implements it over its files. A short read
// clears IsOk, which the readers check at the end.
#include <cstddef>
#include <cstdint>

namespace gikit
{
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    // Element counts transferred.
    virtual size_t Write(const void* data, size_t elementSize, size_t count) = 0;
    virtual size_t Read(void* data, size_t elementSize, size_t count) = 0;
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
};
} // namespace gikit
