/*
 * Adapts the engine's File to the kit's open, close, read and seek callbacks. The handle given to
 * the kit is an OpenKitFile, allocated by open and freed by close. It carries its own position
 * because each read names an explicit offset, so a seek only has to change that number.
 */
#include "Runtime/Audio/AudioKitFiles.h"

#include <cstdint>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystemHandler.h"

namespace {

struct OpenKitFile
{
    File file;
    uint64_t position = 0;
};

soundkit::Result OpenFile(const char* name, void*, uint32_t& size, void*& handle)
{
    OpenKitFile* open = KV_NEW(OpenKitFile, kMemAudio);
    if (!open->file.Open(name, kFileReadMode))
    {
        // On failure the kit gets no handle and so can't close it; the block has to be freed here.
        KV_DELETE(open, kMemAudio);
        return soundkit::kErrFileNotFound;
    }
    const uint64_t length = open->file.GetLength();
    // The size is reported in 32 bits, where a length of 4294967296 would wrap to 0.
    if (length > UINT32_MAX)
    {
        KV_DELETE(open, kMemAudio);
        return soundkit::kErrFileBad;
    }
    size = uint32_t(length);
    handle = open;
    return soundkit::kOk;
}

soundkit::Result CloseFile(void* handle)
{
    if (!handle)
        return soundkit::kErrInvalidHandle;
    KV_DELETE(static_cast<OpenKitFile*>(handle), kMemAudio);
    return soundkit::kOk;
}

soundkit::Result ReadFile(void* handle, void* buffer, uint32_t bytes, uint32_t& read)
{
    if (!handle)
        return soundkit::kErrInvalidHandle;
    OpenKitFile& open = *static_cast<OpenKitFile*>(handle);
    // A short read still delivers its bytes: with 100 left and 4096 asked for, read is 100, the
    // position moves by 100 and the result is kErrFileEOF.
    read = uint32_t(open.file.ReadAt(open.position, buffer, bytes));
    open.position += read;
    return read == bytes ? soundkit::kOk : soundkit::kErrFileEOF;
}

soundkit::Result SeekFile(void* handle, uint32_t position)
{
    if (!handle)
        return soundkit::kErrInvalidHandle;
    static_cast<OpenKitFile*>(handle)->position = position;
    return soundkit::kOk;
}

} // namespace

const soundkit::FileCallbacks& GetAudioKitFileCallbacks()
{
    // A function-local static is built once, even with several threads calling, and the reference
    // stays valid afterwards.
    static const soundkit::FileCallbacks callbacks{&OpenFile, &CloseFile, &ReadFile, &SeekFile};
    return callbacks;
}
