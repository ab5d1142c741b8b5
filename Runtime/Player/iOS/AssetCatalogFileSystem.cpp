/*
 * Serves reads of the app's data assets through the file-system interface. Open strips the prefix
 * and leading slashes from the path, looks the asset up by that name, and hangs a heap record with
 * the asset, its length and a position on the entry's handle. Read, ReadAt and Seek work on that
 * record and fail without it; Close frees it. Length and existence can also be asked of an entry
 * that was not opened, through a fresh lookup by name.
 */
#include "Runtime/Player/iOS/AssetCatalogFileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "Host/UIKit/DataAsset.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
// What an open entry's native handle points at.
struct AssetCatalogFile
{
    std::shared_ptr<const uikit::DataAsset> asset;
    uint64_t length = 0;
    // Where the next Read starts. ReadAt moves it too, and one that began beyond the end leaves it
    // beyond the end.
    uint64_t position = 0;
};

AssetCatalogFile* GetOpenFile(FileEntry& entry)
{
    return static_cast<AssetCatalogFile*>(entry.GetHandle());
}

// Data assets exist from system 9.0 on; before that no asset is ever found.
std::shared_ptr<const uikit::DataAsset> LoadDataAsset(const std::string& name)
{
    // atoi keeps only the leading number: "8.4" gives 8 and is refused, "10.1" gives 10, and text
    // without a number gives 0.
    if (std::atoi(uikit::Device::Current().systemVersion.c_str()) < 9)
    {
        ConsolePrint("Asset catalog file system is since iOS9 (path: \"%s\")\n", name.c_str());
        return nullptr;
    }
    return uikit::DataAsset::WithName(name);
}

bool ReadFromAsset(AssetCatalogFile& file, uint64_t offset, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (!file.asset)
        return false;
    // The offset is compared first because length - offset would wrap. With length 120, 100 bytes
    // at 90 become 30, and a read at 500 becomes 0. A short read still returns true, so callers
    // must look at bytesRead.
    const uint64_t count = offset > file.length ? 0 : std::min(size, file.length - offset);
    if (count > 0)
        std::memcpy(buffer, file.asset->Data().data() + offset, size_t(count));
    if (bytesRead)
        *bytesRead = count;
    file.position = offset + count;
    return true;
}
} // namespace

bool AssetCatalogFileSystemHandler::HasPrefix(const char* path) const
{
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

std::string AssetCatalogFileSystemHandler::AssetName(const char* path) const
{
    size_t index = 0;
    while (index < m_Prefix.size() && path[index] != '\0' && path[index] == m_Prefix[index])
        ++index;
    while (path[index] == '/')
        ++index;
    return path + index;
}

bool AssetCatalogFileSystemHandler::Open(FileEntry& entry, int32_t mode, uint32_t)
{
    if (mode != kFileReadMode)
        return false;
    std::shared_ptr<const uikit::DataAsset> asset = LoadDataAsset(AssetName(entry.GetPath()));
    if (!asset)
        return false;
    // Allocated only once the asset is found, so a failed open leaves the entry untouched and
    // nothing to free.
    AssetCatalogFile* file = KV_NEW(AssetCatalogFile, kMemFile);
    // The length is read before the move, which leaves the local pointer null.
    file->length = asset->Data().size();
    file->asset = std::move(asset);
    entry.BindTo(this);
    entry.SetHandle(file);
    return true;
}

bool AssetCatalogFileSystemHandler::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                           uint64_t* bytesRead)
{
    AssetCatalogFile* file = GetOpenFile(entry);
    return file && ReadFromAsset(*file, position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    AssetCatalogFile* file = GetOpenFile(entry);
    return file && ReadFromAsset(*file, file->position, size, buffer, bytesRead);
}

bool AssetCatalogFileSystemHandler::Close(FileEntry& entry)
{
    AssetCatalogFile* file = GetOpenFile(entry);
    if (!file)
        return false;
    KV_DELETE(file, kMemFile);
    entry.SetError(kFileErrorNone);
    entry.SetHandle(nullptr);
    return true;
}

bool AssetCatalogFileSystemHandler::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    AssetCatalogFile* file = GetOpenFile(entry);
    if (!file || !file->asset)
        return false;
    // Unsigned arithmetic: a position before the start wraps to a value beyond the end.
    uint64_t position;
    // With length 120, an offset of 10 from the end means 110, since it counts backwards; -1 from
    // the end gives 121 and is refused.
    switch (origin)
    {
    case kFileSeekBegin: position = uint64_t(offset); break;
    case kFileSeekCurrent: position = file->position + uint64_t(offset); break;
    case kFileSeekEnd: position = file->length - uint64_t(offset); break;
    // An unknown origin ignores the offset, rewinds to 0 and succeeds.
    default: file->position = 0; return true;
    }
    if (position > file->length)
        return false;
    file->position = position;
    return true;
}

uint64_t AssetCatalogFileSystemHandler::GetPosition(FileEntry& entry)
{
    AssetCatalogFile* file = GetOpenFile(entry);
    return file ? file->position : 0;
}

uint64_t AssetCatalogFileSystemHandler::GetLength(FileEntry& entry)
{
    // An open entry answers from its record. Otherwise 0 can mean an empty asset or none; Exists
    // tells them apart, as it tests the pointer and not the size.
    if (AssetCatalogFile* file = GetOpenFile(entry))
        return file->length;
    std::shared_ptr<const uikit::DataAsset> asset = LoadDataAsset(AssetName(entry.GetPath()));
    return asset ? asset->Data().size() : 0;
}

std::string AssetCatalogFileSystemHandler::ToAbsolutePath(const char* path)
{
    return JoinPath(m_Prefix, path);
}

void AssetCatalogFileSystemHandler::InitEntry(FileEntry& entry)
{
    entry.BindTo(this);
}

bool AssetCatalogFileSystemHandler::Exists(FileEntry& entry)
{
    return LoadDataAsset(AssetName(entry.GetPath())) != nullptr;
}

void MountAssetCatalogFileSystem()
{
    // Built on the first call and kept at one address, so a later call unmounts the same handler
    // it mounted before.
    static AssetCatalogFileSystemHandler handler(kAssetCatalogPrefix);
    // Once per front, however often the engine starts on it.
    FileSystem& fileSystem = GetFileSystem();
    fileSystem.UnmountHandler(&handler);
    fileSystem.MountHandler(&handler);
}
