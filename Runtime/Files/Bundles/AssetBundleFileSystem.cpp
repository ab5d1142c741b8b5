/*
 * Claims every path under its prefix and passes the entries to one ArchiveFileSystem made when the
 * first reader arrives. AddArchive mounts the handler at the front and RemoveArchive unmounts it
 * once no archive is held, both under m_Lock. InitEntry is the hand-over point: the entry is bound
 * to another handler there, which is why this class refuses the file operations themselves.
 */
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"

#include <cstring>

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/RuntimeStatic.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

AssetBundleFileSystem::AssetBundleFileSystem(const char* prefix) : m_Prefix(prefix) {}

AssetBundleFileSystem::~AssetBundleFileSystem()
{
    if (m_Mounted)
        GetFileSystem().UnmountHandler(this);
    KV_DELETE(m_ArchiveFileSystem, kMemFile);
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    MutexLock hold(m_Lock);
    if (!m_Mounted)
    {
        GetFileSystem().MountHandler(this);
        m_Mounted = true;
    }
    if (!m_ArchiveFileSystem)
        m_ArchiveFileSystem = KV_NEW(ArchiveFileSystem, kMemFile, m_Prefix.c_str());
    const bool added = m_ArchiveFileSystem->AddArchive(reader);
    // Mounting came before the add, so a refused first reader would leave an empty handler at the
    // front. With other readers held this changes nothing.
    if (!added)
        ReleaseIfUnused();
    return added;
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    MutexLock hold(m_Lock);
    if (!m_ArchiveFileSystem)
        return;
    m_ArchiveFileSystem->RemoveArchive(reader);
    ReleaseIfUnused();
}

bool AssetBundleFileSystem::IsMounted()
{
    MutexLock hold(m_Lock);
    return m_Mounted;
}

// Both callers already hold m_Lock. The ArchiveFileSystem outlives the unmount, so a later reader
// reuses it.
void AssetBundleFileSystem::ReleaseIfUnused()
{
    if (m_Mounted && m_ArchiveFileSystem && !m_ArchiveFileSystem->HasArchives())
    {
        GetFileSystem().UnmountHandler(this);
        m_Mounted = false;
    }
}

bool AssetBundleFileSystem::Handles(const char* path)
{
    // A path shorter than the prefix fails at its terminator: "archive:" differs from "archive:/"
    // at the ninth character. Case counts.
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

std::string AssetBundleFileSystem::ToAbsolutePath(const char* path)
{
    return Handles(path) ? std::string(path) : JoinPath(m_Prefix, path);
}

void AssetBundleFileSystem::InitEntry(FileEntry& entry)
{
    if (m_ArchiveFileSystem)
        m_ArchiveFileSystem->InitEntry(entry);
    else
        GetFileSystem().GetLocalHandler()->InitEntry(entry);
}

namespace
{
constinit RuntimeStatic<AssetBundleFileSystem> g_AssetBundleFileSystem(kMemFile, 16);
[[maybe_unused]] const bool g_AssetBundleFileSystemListed =
    (g_AssetBundleFileSystem.Initialize("Files", "AssetBundleFileSystem", kRuntimeStaticConstructOnFirstAccess, 0), true);
} // namespace

AssetBundleFileSystem& GetAssetBundleFileSystem()
{
    // Serialises the first access, so that two threads cannot both construct the handler.
    static Mutex creation;
    MutexLock hold(creation);
    return *g_AssetBundleFileSystem.Get();
}

std::string GetArchiveFolderName(const std::string& firstNodePath)
{
    if (BeginsWith(firstNodePath, "CustomAssetBundle") || BeginsWith(firstNodePath, "CAB"))
        return firstNodePath + "/";
    // "BuildPlayer-level1" and "BuildPlayer-level1.sharedAssets" both give "BuildPlayer-level1/".
    if (BeginsWith(firstNodePath, "BuildPlayer"))
        return RemoveExtension(LastPathComponent(firstNodePath)) + "/";
    return std::string();
}

std::string GetArchivePathPrefix(const std::string& firstNodePath)
{
    return kAssetBundlePathPrefix + GetArchiveFolderName(firstNodePath);
}
