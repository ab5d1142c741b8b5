#include "Runtime/Files/ApplicationFolders.h"

#include <sys/xattr.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
// The device's attribute name, kept in the user namespace that Linux allows for files.
const char kBackupExclusionAttribute[] = "user.com.apple.MobileBackup";

struct Folders
{
    Mutex lock;
    bool known = false;
    std::string bundlePath;
    std::string cachesFolder;
    std::string libraryFolder;
};

Folders& GetFolders()
{
    static Folders folders;
    MutexLock hold(folders.lock);
    if (!folders.known)
    {
        char executable[4096];
        const ssize_t length = readlink("/proc/self/exe", executable, sizeof(executable) - 1);
        std::string path = length > 0 ? std::string(executable, size_t(length)) : std::string();
        folders.bundlePath = path.substr(0, path.find_last_of('/'));
        const char* home = std::getenv("HOME");
        folders.libraryFolder = home && *home ? std::string(home) + "/Library" : std::string();
        folders.cachesFolder = folders.libraryFolder.empty() ? std::string() : folders.libraryFolder + "/Caches";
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

void SetLibraryFolderPath(const std::string& libraryFolder)
{
    Folders& folders = GetFolders();
    MutexLock hold(folders.lock);
    folders.libraryFolder = libraryFolder;
}

bool SetExcludedFromBackup(const char* path, bool exclude)
{
    if (exclude)
    {
        const unsigned char value = 1;
        return setxattr(path, kBackupExclusionAttribute, &value, 1, 0) == 0;
    }
    return removexattr(path, kBackupExclusionAttribute) == 0 || errno == ENODATA;
}

bool IsExcludedFromBackup(const char* path)
{
    unsigned char value = 0;
    return getxattr(path, kBackupExclusionAttribute, &value, 1) == 1 && value == 1;
}
