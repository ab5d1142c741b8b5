/*
 * Supplies the default file callbacks over C stdio, and a range reader that works with whichever
 * callbacks it is given. The reader opens, checks the range against the reported size, seeks,
 * reads and closes. Once the open has succeeded, the handle is closed whatever failed in between.
 */
#include "Host/SoundKit/SoundFile.h"

#include <algorithm>
#include <cstdio>

namespace soundkit {
namespace {

Result OpenFile(const char* name, void*, uint32_t& size, void*& handle)
{
    std::FILE* file = name ? std::fopen(name, "rb") : nullptr;
    if (!file)
        return kErrFileNotFound;
    long end = -1;
    // The length is found by seeking to the end, then the file is rewound; the first step to fail
    // skips the rest.
    if (std::fseek(file, 0, SEEK_END) != 0 || (end = std::ftell(file)) < 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return kErrFileBad;
    }
    size = uint32_t(std::min<long>(end, long(UINT32_MAX)));
    handle = file;
    return kOk;
}

Result CloseFile(void* handle)
{
    if (!handle)
        return kErrInvalidHandle;
    return std::fclose(static_cast<std::FILE*>(handle)) == 0 ? kOk : kErrFileBad;
}

Result ReadFile(void* handle, void* buffer, uint32_t bytes, uint32_t& read)
{
    if (!handle)
        return kErrInvalidHandle;
    auto* file = static_cast<std::FILE*>(handle);
    read = uint32_t(std::fread(buffer, 1, bytes, file));
    if (read == bytes)
        return kOk;
    // A short count alone does not tell a device error from the end of the file; ferror does. The
    // count in read is set either way.
    return std::ferror(file) ? kErrFileBad : kErrFileEOF;
}

Result SeekFile(void* handle, uint32_t position)
{
    if (!handle)
        return kErrInvalidHandle;
    return std::fseek(static_cast<std::FILE*>(handle), long(position), SEEK_SET) == 0 ? kOk : kErrFileBad;
}

} // namespace

const FileCallbacks& DefaultFileCallbacks()
{
    static const FileCallbacks callbacks{&OpenFile, &CloseFile, &ReadFile, &SeekFile};
    return callbacks;
}

Result ReadFileRange(const FileCallbacks& callbacks, const std::string& name, void* openData, uint32_t offset,
                     uint32_t length, std::vector<uint8_t>& bytes)
{
    uint32_t size = 0;
    void* handle = nullptr;
    if (const Result opened = callbacks.open(name.c_str(), openData, size, handle); opened != kOk)
        return opened;
    Result result = kOk;
    // Comparing with size - offset avoids overflowing offset + length, and the first test keeps
    // that subtraction from wrapping. With size 100 and offset 90, a length of 20 exceeds the 10
    // left.
    if (offset > size || (length && length > size - offset))
        result = kErrFileEOF;
    // This runs even when the range was refused, so the min turns an offset past the end into 0.
    const uint32_t wanted = length ? length : size - std::min(offset, size);
    // Checked before the resize, so an oversized range allocates nothing.
    if (result == kOk && wanted > kMaxEncodedBytes)
        result = kErrMemory;
    if (result == kOk)
        result = callbacks.seek(handle, offset);
    if (result == kOk)
    {
        bytes.resize(wanted);
        uint32_t read = 0;
        // An offset exactly at the end with length 0 succeeds with no bytes and no read call.
        result = wanted ? callbacks.read(handle, bytes.data(), wanted, read) : kOk;
    }
    // A failed close is reported only when nothing failed earlier.
    const Result closed = callbacks.close(handle);
    return result != kOk ? result : closed;
}

} // namespace soundkit
