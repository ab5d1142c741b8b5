/*
 * Answers folder queries from one process-wide record that is filled on first use from the running
 * executable's link and the HOME variable, and that the setters can then overwrite. Getters and
 * setters alike go through GetFolders and then take the record's lock for their own access. The
 * creation helpers keep no state: they look at a path through FileEntry first and create only what
 * is absent. The backup mark bypasses that layer and works on the path's extended attribute
 * directly.
 */
#include "Runtime/Files/ApplicationFolders.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "Runtime/Core/Application/UUID.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/LocalFileSystem.h"

namespace
{
// The device's attribute name, kept in the user namespace that Linux allows for files.
const char kBackupExclusionAttribute[] = "user.com.apple.MobileBackup";

// The lock guards the other fields. Strings are handed out as copies, so a caller never holds a
// reference that a setter could change.
struct Folders
{
    Mutex lock;
    bool known = false;
    std::string bundlePath;
    std::string cachesFolder;
    std::string libraryFolder;
};

// Library and its Caches lie below the sandbox's root; no root, no folders.
void PlaceUnderRoot(Folders& folders, const std::string& root)
{
    folders.libraryFolder = root.empty() ? std::string() : root + "/Library";
    folders.cachesFolder = root.empty() ? std::string() : folders.libraryFolder + "/Caches";
}

// Fills the record once. The lock taken here is released on return, so callers must lock again
// before touching a field.
Folders& GetFolders()
{
    static Folders folders;
    MutexLock hold(folders.lock);
    if (!folders.known)
    {
        char executable[4096];
        // readlink writes no terminator, so the string is built from the returned length. A failed
        // call leaves the path empty.
        const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
        std::string path = length > 0 ? std::string(executable, size_t(length)) : std::string();
        // Cuts the executable's name off: "/opt/game/player" becomes "/opt/game".
        folders.bundlePath = path.substr(0, path.find_last_of('/'));
        const char* home = std::getenv("HOME");
        PlaceUnderRoot(folders, home ? home : "");
        folders.known = true;
    }
    return folders;
}
} // namespace

std::string GetBundlePath()
{
    Folders& folders = GetFolders();
    MutexLock hold(folders.lock);
    return folders.bundlePath;
}

std::string GetCachesFolder()
{
    Folders& folders = GetFolders();
    MutexLock hold(folders.lock);
    return folders.cachesFolder;
}

void SetApplicationFolders(const std::string& bundlePath, const std::string& cachesFolder)
{
    // GetFolders has filled the defaults before the new values are stored, so a later first-use
    // fill cannot overwrite them.
    Folders& folders = GetFolders();
    MutexLock hold(folders.lock);
    folders.bundlePath = bundlePath;
    folders.cachesFolder = cachesFolder;
}

std::string GetLibraryFolderPath()
{
    Folders& folders = GetFolders();
    MutexLock hold(folders.lock);
    return folders.libraryFolder;
}

void SetSandboxRoot(const std::string& root)
{
    Folders& folders = GetFolders();
    MutexLock hold(folders.lock);
    // Replaces both Library and Caches, including values set one by one before; the bundle path
    // stays.
    PlaceUnderRoot(folders, root);
}

void SetLibraryFolderPath(const std::string& libraryFolder)
{
    Folders& folders = GetFolders();
    MutexLock hold(folders.lock);
    // Moves Library alone; Caches keeps its path even if it lay below the old Library.
    folders.libraryFolder = libraryFolder;
}

bool SetExcludedFromBackup(const char* path, bool exclude)
{
    if (exclude)
    {
        const unsigned char value = 1;
        return setxattr(path, kBackupExclusionAttribute, &value, 1, 0) == 0;
    }
    // ENODATA means there was no mark to remove, which is already the wanted state.
    return removexattr(path, kBackupExclusionAttribute) == 0 || errno == ENODATA;
}

bool IsExcludedFromBackup(const char* path)
{
    unsigned char value = 0;
    // A value longer than one byte makes getxattr fail instead of being cut short, so it counts as
    // not excluded.
    return getxattr(path, kBackupExclusionAttribute, &value, 1) == 1 && value == 1;
}

std::string GetApplicationContentsPath()
{
    return GetFileSystem().GetLocalHandler()->GetApplicationContentsPath();
}

bool CreateDirectoryRecursive(const std::string& path)
{
    FileEntry entry(path);
    if (path.empty() || entry.IsExistingDirectory())
        return true;
    // A relative single-component path has no parent to create first; it is made where it
    // is, so that a relative path of several components never walks the same step again.
    const std::string parent = ParentPath(path);
    // Recursion climbs to the nearest existing directory and creates on the way back: with only
    // "a" present, "a/b/c" makes "a/b" and then "a/b/c".
    if (!parent.empty() && !FileEntry(parent).IsExistingDirectory() && !CreateDirectoryRecursive(parent))
        return false;
    // Existing directories returned earlier, so whatever exists here is of another kind and blocks
    // the creation.
    return !entry.Exists() && entry.CreateAsDirectory();
}

bool CreateDirectoryChecked(const std::string& path, bool withParents)
{
    FileEntry entry(path);
    if (entry.Exists())
        return entry.IsDirectory();
    return withParents ? CreateDirectoryRecursive(path) : entry.CreateAsDirectory();
}

bool CreateFileChecked(const std::string& path)
{
    FileEntry entry(path);
    if (entry.Exists())
        return !entry.IsDirectory();
    return entry.CreateAsFile();
}

std::string CreateUniqueTemporaryFolder(const std::string& base, int32_t attempts)
{
    for (int32_t attempt = 0; attempt < attempts; ++attempt)
    {
        // No separator is added, so base must end in one for the folder to lie inside it.
        const std::string path = base + CreateUUIDText();
        FileEntry entry(path);
        if (entry.Exists())
        {
            KV_LOG_WARNING(FormatString("Temporary cache directory '%s' exists", path.c_str()));
            continue;
        }
        // Creates just the last component; a missing base makes each attempt fail.
        if (entry.CreateAsDirectory())
            return path;
        KV_LOG_WARNING(FormatString("Failed to create temporary cache directory '%s'", path.c_str()));
    }
    return std::string();
}
