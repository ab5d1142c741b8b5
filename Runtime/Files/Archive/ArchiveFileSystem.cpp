/*
 * Maps path strings to nodes inside archive readers and serves reads from them. Publishing fills
 * one sorted map with keys made of prefix and node path; lookups strip the mount point from a path
 * and search that map under m_Lock. Opening turns a found node into an ArchiveReadFile, which
 * keeps the reader alive by its own reference and no longer needs the map. Reads then go straight
 * to the reader, with the node's offset added and the length clamped to the node.
 */
#include "Runtime/Files/Archive/ArchiveFileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FlatKeyListing.h"

namespace
{
// Null while the entry is not open. The cast holds because Open binds only ArchiveReadFile
// objects.
ArchiveReadFile* OpenFileOf(FileEntry& entry)
{
    return static_cast<ArchiveReadFile*>(entry.GetHandle());
}
} // namespace

// If the reader's file cannot be acquired, the reference is given back and the null reader makes
// IsOpen report false.
ArchiveReadFile::ArchiveReadFile(ArchiveStorageReader* reader, const ArchiveNode* node) : m_Reader(reader), m_Node(node)
{
    m_Reader->Retain();
    if (!m_Reader->AcquireFile())
    {
        m_Reader->Release();
        m_Reader = nullptr;
    }
}

bool ArchiveReadFile::Close()
{
    if (m_Reader)
    {
        // The file goes back before the reference, since the reader may not outlive the Release.
        // Clearing the pointer makes a second Close, such as the destructor's, do nothing.
        m_Reader->ReleaseFile();
        m_Reader->Release();
        m_Reader = nullptr;
    }
    return true;
}

bool ArchiveReadFile::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    if (bytesRead)
        *bytesRead = 0;
    // A position equal to the size is allowed and reads zero bytes; only one beyond it fails.
    if (!m_Reader || position > m_Node->size)
        return false;
    uint64_t got = 0;
    // Clamped so that a read never runs into the next node: with size 100, position 90 and a
    // request for 50, ten bytes are read.
    const bool result = m_Reader->Read(m_Node->offset + position, std::min(size, m_Node->size - position), buffer, &got);
    // Positioned reads move the file position too, so a following Read continues after them.
    m_Position = position + got;
    if (bytesRead)
        *bytesRead = got;
    return result;
}

bool ArchiveReadFile::Read(uint64_t size, void* buffer, uint64_t* bytesRead)
{
    return ReadAt(m_Position, size, buffer, bytesRead);
}

// From the end, the offset counts backwards: size 100 and offset 10 give 90. From the current
// position, a negative offset works through unsigned wrap: 20 with -5 gives 15, while 20 with -30
// wraps to a huge value and is refused. A target at or past the size fails and leaves the position
// alone.
bool ArchiveReadFile::Seek(int64_t offset, int32_t origin)
{
    uint64_t target;
    if (origin == kFileSeekEnd)
        target = m_Node->size - uint64_t(offset);
    else if (origin == kFileSeekCurrent)
        target = m_Position + uint64_t(offset);
    else
        target = uint64_t(offset);
    if (target >= m_Node->size)
        return false;
    m_Position = target;
    return true;
}

ArchiveFileSystem::ArchiveFileSystem(const char* mountPoint) : m_MountPoint(mountPoint)
{
    // Stored without the trailing slash, because RelativePath and Enumerate deal with the
    // separator themselves.
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/')
        m_MountPoint.pop_back();
}

ArchiveFileSystem::~ArchiveFileSystem()
{
    // Only readers from MountArchive are released; those given to AddArchive belong to their
    // callers.
    for (auto& [path, reader] : m_MountedPaths)
        reader->Release();
}

bool ArchiveFileSystem::MountArchive(const char* path, const char* prefix)
{
    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    if (reader->Open(path, 0) != kArchiveResultOk)
    {
        reader->Release();
        return false;
    }
    reader->SetPrefix(prefix ? prefix : "");
    MutexLock hold(m_Lock);
    // A path can be mounted once. The second reader is dropped before any of its nodes is
    // published.
    if (!m_MountedPaths.emplace(path, reader).second)
    {
        reader->Release();
        return false;
    }
    Publish(reader);
    // The mount keeps the reader but gives up its hold on the archive's file; each opened node
    // acquires it again.
    reader->ReleaseFile();
    return true;
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader)
{
    MutexLock hold(m_Lock);
    Publish(reader);
    return true;
}

// Call with m_Lock held. The map stores pointers to the reader's own nodes, so that list must not
// change while published. On equal keys the later archive wins.
void ArchiveFileSystem::Publish(ArchiveStorageReader* reader)
{
    m_Archives.push_back(reader);
    for (const ArchiveNode& node : reader->GetNodes())
        m_NodeMap[reader->GetPrefix() + node.path] = PublishedNode{reader, &node};
}

// Succeeds for a reader that was never added. Keys are rebuilt from the prefix, so it must still
// be the one used for publishing, and the reader must still be alive.
bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader)
{
    MutexLock hold(m_Lock);
    auto it = std::find(m_Archives.begin(), m_Archives.end(), reader);
    if (it == m_Archives.end())
        return true;
    for (const ArchiveNode& node : reader->GetNodes())
        m_NodeMap.erase(reader->GetPrefix() + node.path);
    m_Archives.erase(it);
    return true;
}

bool ArchiveFileSystem::HasArchives()
{
    MutexLock hold(m_Lock);
    return !m_Archives.empty();
}

// With mount point "/mnt", both "/mnt/p/first" and "p/first" become the map key "p/first".
std::string ArchiveFileSystem::RelativePath(const char* path) const
{
    if (!m_MountPoint.empty() && std::strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0)
        path += m_MountPoint.size();
    if (*path == '/')
        ++path;
    return path;
}

// Call with m_Lock held; the result is valid only until the node is removed from the map.
const ArchiveFileSystem::PublishedNode* ArchiveFileSystem::FindNode(const char* path)
{
    auto it = m_NodeMap.find(RelativePath(path));
    return it == m_NodeMap.end() ? nullptr : &it->second;
}

bool ArchiveFileSystem::Open(FileEntry& entry, int32_t mode, uint32_t)
{
    if (mode != kFileReadMode)
        return false;
    ArchiveReadFile* file;
    {
        MutexLock hold(m_Lock);
        const PublishedNode* published = FindNode(entry.GetPath());
        if (!published)
            return false;
        // Built under the lock so that the reader cannot be removed between the lookup and the
        // file's Retain.
        file = KV_NEW(ArchiveReadFile, kMemFile, published->reader, published->node);
    }
    return BindOpenedFile(entry, file);
}

bool ArchiveFileSystem::Close(FileEntry& entry)
{
    return ReleaseOpenedFile(entry);
}

uint64_t ArchiveFileSystem::GetLength(FileEntry& entry)
{
    // An open file knows its node, so neither the lock nor the map is needed, and the length stays
    // available after the archive is removed.
    if (ArchiveReadFile* file = OpenFileOf(entry))
        return file->GetLength();
    MutexLock hold(m_Lock);
    const PublishedNode* published = FindNode(entry.GetPath());
    return published ? published->node->size : 0;
}

bool ArchiveFileSystem::Handles(const char* path)
{
    return std::strstr(path, m_MountPoint.c_str()) != nullptr;
}

std::string ArchiveFileSystem::ToAbsolutePath(const char* path)
{
    return JoinPath(m_MountPoint, path);
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path)
{
    return std::strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

void ArchiveFileSystem::InitEntry(FileEntry& entry)
{
    entry.BindTo(this);
}

bool ArchiveFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    // The parent is filled in even when the result is false, which means that it is not a
    // published node itself.
    parent = ParentPath(path);
    MutexLock hold(m_Lock);
    return FindNode(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry)
{
    MutexLock hold(m_Lock);
    const PublishedNode* published = FindNode(entry.GetPath());
    return published && (published->node->flags & kArchiveNodeDirectory);
}

bool ArchiveFileSystem::Exists(FileEntry& entry)
{
    MutexLock hold(m_Lock);
    return FindNode(entry.GetPath()) != nullptr;
}

bool ArchiveFileSystem::Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t*,
                                  uint32_t options)
{
    std::string folder = RelativePath(entry.GetPath());
    if (!folder.empty() && folder.back() == '/')
        folder.pop_back();
    const bool absolute = IsAbsolutePath(entry.GetPath());
    MutexLock hold(m_Lock);
    NodeMap::iterator it;
    if (folder.empty())
        it = m_NodeMap.begin();
    else
    {
        // A folder must be published as a node of its own to be listed. The listing starts at the
        // key after it, so the folder does not list itself.
        it = m_NodeMap.find(folder);
        if (it == m_NodeMap.end())
            return false;
        ++it;
    }
    // Results take the form of the question: for "/mnt/data" names are prefixed with "/mnt/", for
    // "data" they stay relative. The lock is held throughout because the iterators walk the live
    // map.
    AppendFlatKeyListing(it, m_NodeMap.end(), folder, recursive, options, absolute ? m_MountPoint + "/" : std::string(),
                         [](const PublishedNode& published) { return (published.node->flags & kArchiveNodeDirectory) != 0; },
                         records);
    return true;
}
