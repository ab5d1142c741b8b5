#pragma once
// How the kit reads the sound files it opens by name: open, read, seek and close callbacks the
// engine may replace (the product's own read the file system's files). The kit reads the range
// a sound asks for into memory, capped, before it decodes it.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

// Results: kErrFileNotFound when it cannot open, kErrFileEOF for a short read, kErrFileBad for a
// failed read, seek or close, kErrInvalidHandle without a handle, kErrMemory without memory.
// The open hears the data its caller gave with the name (null for none).
struct FileCallbacks
{
    Result (*open)(const char* name, void* openData, uint32_t& size, void*& handle);
    Result (*close)(void* handle);
    Result (*read)(void* handle, void* buffer, uint32_t bytes, uint32_t& read);
    Result (*seek)(void* handle, uint32_t position);
};

// Where a streamed file lies: its callbacks, name, what their open hears, and the range of it.
struct StreamedFile
{
    FileCallbacks callbacks{};
    std::string name;
    void* openData = nullptr;
    std::shared_ptr<void> openDataOwner;
    uint32_t offset = 0;
    // 0 for the rest of the file.
    uint32_t length = 0;
};

// Reading the process's files.
const FileCallbacks& DefaultFileCallbacks();

// Encoded bytes a sound may take at most.
inline constexpr uint32_t kMaxEncodedBytes = 256u << 20;

// The bytes from the offset: length of them, or to the end of the file for 0. An offset or a
// range past the end of the file is a short read; a range over the cap runs out of memory.
Result ReadFileRange(const FileCallbacks& callbacks, const std::string& name, void* openData, uint32_t offset,
                     uint32_t length, std::vector<uint8_t>& bytes);

} // namespace soundkit
