/*
 * Serves files out of a map from normalized key to node, where a node with a store is a file and
 * one without is a folder. Open puts a MemoryFile over the node's store into the entry, and from
 * then on reads and writes go through the base class straight to that file, without the map or its
 * mutex. Close frees that file and works out from the store's reference count whether the node's
 * lock can be lifted. m_Mutex guards the map and the lock states; the node helpers take no lock
 * themselves, so the public methods hold it around them.
 */
#include "Runtime/Files/MemoryFileSystem.h"

#include <cstring>

#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FlatKeyListing.h"
#include "Runtime/Files/MemoryFile.h"

namespace
{
MemoryFile* OpenFileOf(FileEntry& entry)
{
    return static_cast<MemoryFile*>(entry.GetHandle());
}

MemoryFileData* NewFileData()
{
    // The first kMemFile labels this allocation, the second becomes the store's own label, under
    // which Release frees it, so the two must match.
    return KV_NEW(MultiBlocksMemoryFileData, kMemFile, kMemFile, kMemoryFileBlockSize);
}

} // namespace

MemoryFileSystem::MemoryFileSystem(const char* prefix) : m_Prefix(prefix)
{
    // Without its trailing slash the prefix "mem:" matches both "mem:/a" and "mem:a".
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.pop_back();
    // The root folder has the empty key, so "mem:/" can be listed and serves as the parent of
    // "mem:/f".
    m_Nodes.emplace("", KV_NEW(MemoryFileNode, kMemFile));
}

MemoryFileSystem::~MemoryFileSystem()
{
    while (!m_Nodes.empty())
        RemoveNode(m_Nodes.begin());
}

std::string MemoryFileSystem::MakeKey(const char* path) const
{
    // "mem:/Bundles/A.bin/" becomes "/Bundles/A.bin/", then "Bundles/A.bin/", "Bundles/A.bin" and
    // at last "bundles/a.bin". A path without the prefix is taken from its start. Only m_Prefix is
    // read, which stays fixed after construction, so callers may build keys before taking the
    // mutex.
    const char* rest = std::strstr(path, m_Prefix.c_str());
    rest = rest ? rest + m_Prefix.size() : path;
    while (*rest == '/')
        ++rest;
    std::string key(rest);
    if (!key.empty() && key.back() == '/')
        key.pop_back();
    for (char& c : key)
    {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return key;
}

MemoryFileNode* MemoryFileSystem::FindNode(const std::string& key)
{
    auto it = m_Nodes.find(key);
    return it == m_Nodes.end() ? nullptr : it->second;
}

// The flag matters only for a new key: an existing node comes back whatever its kind, so a caller
// that needs a file must still check data.
MemoryFileNode* MemoryFileSystem::GetOrCreateNode(const std::string& key, bool asFile)
{
    if (MemoryFileNode* node = FindNode(key))
        return node;
    MemoryFileNode* node = KV_NEW(MemoryFileNode, kMemFile);
    if (asFile)
        node->data = NewFileData();
    m_Nodes.emplace(key, node);
    return node;
}

void MemoryFileSystem::RemoveNode(NodeMap::iterator it)
{
    // This gives up only the node's reference; a MemoryFile still open on the store holds its own
    // and keeps working.
    if (it->second->data)
        it->second->data->Release();
    KV_DELETE(it->second, kMemFile);
    m_Nodes.erase(it);
}

bool MemoryFileSystem::Open(FileEntry& entry, int32_t mode, uint32_t)
{
    MemoryFile* file = nullptr;
    {
        MutexLock hold(m_Mutex);
        const std::string key = MakeKey(entry.GetPath());
        if (mode == kFileReadMode)
        {
            MemoryFileNode* node = FindNode(key);
            // Any number of readers may share a file, but none may join while the node is
            // exclusive.
            if (!node || (node->data && node->lockState == kFileLockExclusive))
                return false;
            node->lockState = kFileLockShared;
            // A folder has no store to pass, so the MemoryFile makes an empty one of its own and
            // the folder reads as a file of 0 bytes.
            file = KV_NEW(MemoryFile, kMemFile, kMemFile, node->data, kFileReadMode);
        }
        else if (mode == kFileWriteMode || mode == kFileReadWriteMode || mode == kFileAppendMode)
        {
            MemoryFileNode* node = GetOrCreateNode(key, true);
            // A shared lock does not stop a writer; it opens beside the readers and raises the
            // state to exclusive.
            if (!node->data || node->lockState == kFileLockExclusive)
                return false;
            node->lockState = kFileLockExclusive;
            file = KV_NEW(MemoryFile, kMemFile, kMemFile, node->data, mode);
            // The store is shared, so truncating it also empties the file for readers already
            // open. If the step fails, the closed file makes BindOpenedFile free it and report the
            // error.
            if (mode == kFileWriteMode && !file->SetLength(0))
                file->Close();
            if (mode == kFileAppendMode && !file->Seek(0, kFileSeekEnd))
                file->Close();
        }
        else
            return false;
    }
    return BindOpenedFile(entry, file);
}

bool MemoryFileSystem::Close(FileEntry& entry)
{
    // The file must go first, because its reference would otherwise still be counted below and the
    // last handle would find 2 instead of 1.
    if (!ReleaseOpenedFile(entry))
        return false;
    MutexLock hold(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    // A count of 1 means that only the node holds the store. When a writer closes beside two
    // readers the count is 3, so the node stays exclusive until both have closed too.
    if (node && (!node->data || node->data->GetRefCount() == 1))
        node->lockState = kFileUnlock;
    return true;
}

uint64_t MemoryFileSystem::GetLength(FileEntry& entry)
{
    if (MemoryFile* file = OpenFileOf(entry))
        return file->GetLength();
    MutexLock hold(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    return node && node->data ? node->data->GetLength() : 0;
}

bool MemoryFileSystem::Handles(const char* path)
{
    // The prefix may stand anywhere in the path, as in MakeKey, while IsAbsolutePath wants it at
    // the start.
    return std::strstr(path, m_Prefix.c_str()) != nullptr;
}

std::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    while (*path == '/')
        ++path;
    return m_Prefix + "/" + path;
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    return std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::InitEntry(FileEntry& entry)
{
    entry.BindTo(this);
}

bool MemoryFileSystem::GetParentDirectory(const char* path, std::string& parent)
{
    std::string copy(path);
    while (!copy.empty() && copy.back() == '/')
        copy.pop_back();
    const size_t slash = copy.rfind('/');
    // The parent is filled in even when the result is false. "mem:/missing/f" gives
    // "mem:/missing", "mem:/f" gives "mem:", whose key is the root's, and a path without a slash
    // gives an empty parent, also the root.
    parent = slash == std::string::npos ? std::string() : slash == 0 ? std::string("/") : copy.substr(0, slash);
    MutexLock hold(m_Mutex);
    return FindNode(MakeKey(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry)
{
    MutexLock hold(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    // A folder implied only by a longer key, such as "x" by "x/y", has no node and is not a
    // directory here.
    return node && !node->data;
}

DateTime MemoryFileSystem::GetLastModificationTime(FileEntry& entry)
{
    MutexLock hold(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    return node ? node->modificationTime : DateTime();
}

bool MemoryFileSystem::IsLocked(FileEntry& entry)
{
    MutexLock hold(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    return node && node->data && node->lockState == kFileLockExclusive;
}

bool MemoryFileSystem::CreateAsFile(FileEntry& entry)
{
    MutexLock hold(m_Mutex);
    const std::string key = MakeKey(entry.GetPath());
    if (FindNode(key))
        return false;
    GetOrCreateNode(key, true);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FileEntry& entry)
{
    MutexLock hold(m_Mutex);
    const std::string key = MakeKey(entry.GetPath());
    if (FindNode(key))
        return false;
    GetOrCreateNode(key, false);
    return true;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive)
{
    const std::string key = MakeKey(entry.GetPath());
    // The root node must outlive every other, so it cannot be deleted.
    if (key.empty())
        return false;
    MutexLock hold(m_Mutex);
    auto it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (!it->second->data)
    {
        // Keys are sorted, so all that start with this one follow it directly, but not all of them
        // lie below it: after "a" come "a.txt", "a/f" and "ab", and only "a/f" is inside the
        // folder.
        auto below = std::next(it);
        while (below != m_Nodes.end() && below->first.compare(0, key.size(), key) == 0)
        {
            if (!IsKeyBelowFolder(below->first, key))
            {
                ++below;
                continue;
            }
            // Nothing has been removed yet at this point, so a refused delete leaves the folder
            // whole.
            if (!recursive)
                return false;
            // Erasing from a std::map invalidates only the erased iterator, so the successor is
            // fetched first and the folder's own iterator stays good for the last removal.
            auto next = std::next(below);
            RemoveNode(below);
            below = next;
        }
    }
    RemoveNode(it);
    return true;
}

bool MemoryFileSystem::Lock(FileEntry&, int32_t)
{
    MutexLock hold(m_Mutex);
    return false;
}

bool MemoryFileSystem::Move(FileEntry& source, FileEntry& destination)
{
    const std::string from = MakeKey(source.GetPath());
    const std::string to = MakeKey(destination.GetPath());
    if (from.empty())
        return false;
    MutexLock hold(m_Mutex);
    auto it = m_Nodes.find(from);
    if (it == m_Nodes.end() || !it->second->data || from == to)
        return false;
    MemoryFileNode* target = FindNode(to);
    if (target)
    {
        if (!target->data || target->lockState == kFileLockExclusive)
            return false;
        target->data->Release();
    }
    else
        target = GetOrCreateNode(to, false);
    target->data = it->second->data;
    // The reference now belongs to the target; left in place, RemoveNode would release it a second
    // time.
    it->second->data = nullptr;
    RemoveNode(it);
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t*,
                                 uint32_t options)
{
    const std::string folder = MakeKey(entry.GetPath());
    // Records take the form of the question: "mem:/a" lists "mem:/a/f", a bare "a" lists "a/f".
    const bool withPrefix = IsAbsolutePath(entry.GetPath());
    MutexLock hold(m_Mutex);
    auto it = m_Nodes.find(folder);
    if (it == m_Nodes.end())
        return false;
    // Every node's time is the zero time, which a new record already holds.
    AppendFlatKeyListing(std::next(it), m_Nodes.end(), folder, recursive, options,
                         withPrefix ? std::string(kMemoryFileSystemPrefix) : std::string(),
                         [](const MemoryFileNode* node) { return node->data == nullptr; }, records);
    return true;
}

bool MemoryFileSystem::ReservedEntryOperation(FileEntry&)
{
    MutexLock hold(m_Mutex);
    return false;
}

bool MemoryFileSystem::Exists(FileEntry& entry)
{
    MutexLock hold(m_Mutex);
    return FindNode(MakeKey(entry.GetPath())) != nullptr;
}
