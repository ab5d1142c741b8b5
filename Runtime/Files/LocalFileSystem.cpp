#include "Runtime/Files/LocalFileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
FILE* StreamOf(FileEntry& entry)
{
    return static_cast<FILE*>(entry.GetHandle());
}

// Sets the entry's error from the stream's error state and answers whether there is none.
bool SetStreamError(FileEntry& entry, FILE* stream)
{
    entry.SetError(std::ferror(stream) ? ClassifySystemError(errno) : kFileErrorNone);
    return entry.GetError() == kFileErrorNone;
}

// Opens a stream only on a regular file. The descriptor is opened without blocking, so a FIFO
// or a device in place of a data file is refused at once instead of waiting for a peer.
FILE* OpenRegularFile(const char* path, int flags, const char* stdioMode)
{
    errno = 0;
    const int descriptor = open(path, flags | O_NONBLOCK | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return nullptr;
    struct stat status = {};
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode) ||
        fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0)
    {
        const int error = S_ISREG(status.st_mode) ? errno : EACCES;
        close(descriptor);
        errno = error;
        return nullptr;
    }
    FILE* stream = fdopen(descriptor, stdioMode);
    if (!stream)
    {
        const int error = errno;
        close(descriptor);
        errno = error;
    }
    return stream;
}

struct ApplicationContentsPath
{
    Mutex lock;
    std::string path;
};

ApplicationContentsPath& GetApplicationContentsRecord()
{
    static ApplicationContentsPath record;
    return record;
}
} // namespace

int32_t ClassifySystemError(int systemError)
{
    switch (systemError)
    {
    case 0:
        return kFileErrorNone;
    case EPERM:
    case EACCES:
        return kFileErrorAccessDenied;
    case ENOENT:
        return kFileErrorNotFound;
    case EXDEV:
        return kFileErrorCrossDevice;
    default:
        return kFileErrorOther;
    }
}

bool LocalFileSystemPosix::Open(FileEntry& entry, int32_t mode, uint32_t)
{
    struct OpenMode
    {
        int flags;
        const char* stdio;
    };
    static const OpenMode kModes[] = {{O_RDONLY, "rb"},
                                      {O_WRONLY | O_CREAT | O_TRUNC, "wb"},
                                      {O_RDWR, "r+b"},
                                      {O_WRONLY | O_CREAT | O_APPEND, "ab"}};
    static const OpenMode kCreateReadWrite = {O_RDWR | O_CREAT | O_TRUNC, "w+b"};
    const OpenMode& openMode = kModes[mode >= kFileReadMode && mode <= kFileAppendMode ? mode : kFileReadMode];
    FILE* stream = OpenRegularFile(entry.GetPath(), openMode.flags, openMode.stdio);
    if (!stream && mode == kFileReadWriteMode)
        stream = OpenRegularFile(entry.GetPath(), kCreateReadWrite.flags, kCreateReadWrite.stdio);
    if (stream && mode == kFileAppendMode)
        fseeko(stream, 0, SEEK_END);
    entry.SetHandle(stream);
    entry.BindTo(this);
    entry.SetError(stream ? kFileErrorNone : ClassifySystemError(errno));
    return entry.GetError() == kFileErrorNone;
}

bool LocalFileSystemPosix::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer,
                                  uint64_t* bytesRead)
{
    FILE* stream = StreamOf(entry);
    if (!stream)
        return false;
    std::clearerr(stream);
    size_t count = 0;
    if (fseeko(stream, off_t(position), SEEK_SET) == 0)
        count = std::fread(buffer, 1, size_t(size), stream);
    else
        entry.SetError(ClassifySystemError(errno));
    if (bytesRead)
        *bytesRead = count;
    return SetStreamError(entry, stream);
}

bool LocalFileSystemPosix::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead)
{
    FILE* stream = StreamOf(entry);
    if (!stream)
        return false;
    std::clearerr(stream);
    const size_t count = std::fread(buffer, 1, size_t(size), stream);
    if (bytesRead)
        *bytesRead = count;
    return SetStreamError(entry, stream) && count > 0;
}

bool LocalFileSystemPosix::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                                   uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    if (!stream || fseeko(stream, off_t(position), SEEK_SET) != 0)
        return false;
    return Write(entry, size, buffer, bytesWritten);
}

bool LocalFileSystemPosix::Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten)
{
    FILE* stream = StreamOf(entry);
    if (!stream)
        return false;
    std::clearerr(stream);
    const size_t count = std::fwrite(buffer, 1, size_t(size), stream);
    if (bytesWritten)
        *bytesWritten = count;
    return SetStreamError(entry, stream);
}

bool LocalFileSystemPosix::Close(FileEntry& entry)
{
    FILE* stream = StreamOf(entry);
    if (!stream)
        return true;
    entry.SetError(kFileErrorNone);
    entry.SetHandle(nullptr);
    if (std::fclose(stream) != 0)
        entry.SetError(ClassifySystemError(errno));
    return entry.GetError() == kFileErrorNone;
}

bool LocalFileSystemPosix::Seek(FileEntry& entry, int64_t offset, int32_t origin)
{
    FILE* stream = StreamOf(entry);
    if (!stream)
        return false;
    const int whence = origin == kFileSeekCurrent ? SEEK_CUR : origin == kFileSeekEnd ? SEEK_END : SEEK_SET;
    return fseeko(stream, off_t(offset), whence) == 0;
}

uint64_t LocalFileSystemPosix::GetPosition(FileEntry& entry)
{
    FILE* stream = StreamOf(entry);
    const off_t position = stream ? ftello(stream) : 0;
    return position > 0 ? uint64_t(position) : 0;
}

bool LocalFileSystemPosix::SetLength(FileEntry& entry, uint64_t size)
{
    if (FILE* stream = StreamOf(entry))
        std::fflush(stream);
    return truncate(entry.GetPath(), off_t(size)) == 0;
}

uint64_t LocalFileSystemPosix::GetLength(FileEntry& entry)
{
    if (FILE* stream = StreamOf(entry))
        std::fflush(stream);
    struct stat status;
    return stat(entry.GetPath(), &status) == 0 ? uint64_t(status.st_size) : 0;
}

std::string LocalFileSystemPosix::ToAbsolutePath(const char* path)
{
    if (IsAbsolutePath(path))
        return path;
    if (path[0] == '~')
        return GetHomeFolder() + (path + 1);
    const std::string current = FileSystem::GetCurrentDirectory();
    return current.empty() ? std::string(path) : JoinPath(current, path);
}

std::string LocalFileSystemPosix::GetHomeFolder()
{
    MutexLock hold(m_HomeFolderLock);
    if (!m_HomeFolder.empty())
        return m_HomeFolder;
    if (const char* home = std::getenv("HOME"))
        m_HomeFolder = home;
    else if (const passwd* user = getpwuid(getuid()); user && user->pw_dir)
        m_HomeFolder = user->pw_dir;
    return m_HomeFolder;
}

void LocalFileSystemPosix::InitEntry(FileEntry& entry)
{
    entry.BindTo(this);
}

bool LocalFileSystemPosix::GetParentDirectory(const char* path, std::string& parent)
{
    std::string copy(path);
    for (char& c : copy)
    {
        if (c == '\\')
            c = '/';
    }
    while (!copy.empty() && copy.back() == '/')
        copy.pop_back();
    const size_t slash = copy.rfind('/');
    if (slash == std::string::npos)
        return false;
    parent = copy.substr(0, slash);
    return true;
}

const char* LocalFileSystemPosix::GetLastPathComponent(const char* path)
{
    if (const char* slash = std::strrchr(path, '/'))
        return slash + 1;
    if (const char* backslash = std::strrchr(path, '\\'))
        return backslash + 1;
    return path;
}

bool LocalFileSystemPosix::IsDirectory(FileEntry& entry)
{
    struct stat status;
    return stat(entry.GetPath(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool LocalFileSystemPosix::IsSymLink(FileEntry& entry)
{
    struct stat status;
    return lstat(entry.GetPath(), &status) == 0 && S_ISLNK(status.st_mode);
}

DateTime LocalFileSystemPosix::GetLastModificationTime(FileEntry& entry)
{
    struct stat status;
    if (stat(entry.GetPath(), &status) != 0)
        return {};
    return DateTime::FromSeconds(uint64_t(status.st_mtime));
}

bool LocalFileSystemPosix::IsLocked(FileEntry& entry)
{
    if (DirectoryExists(entry.GetPath()))
    {
        std::set<std::string> contents;
        GetFolderContents(entry.GetPath(), 0, contents);
        for (const std::string& path : contents)
        {
            if (IsFileLocked(path.c_str()))
                return true;
        }
        return false;
    }
    if (!FileExists(entry.GetPath()))
        return false;
    FileEntry probe;
    probe.CopyFrom(entry);
    if (!Open(probe, kFileReadMode, 0))
        return true;
    const int descriptor = fileno(StreamOf(probe));
    const bool refused = flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!refused)
        flock(descriptor, LOCK_UN | LOCK_NB);
    Close(probe);
    return refused;
}

bool LocalFileSystemPosix::CreateAsFile(FileEntry& entry)
{
    FILE* stream = std::fopen(entry.GetPath(), "w");
    if (!stream)
        return false;
    std::fclose(stream);
    return true;
}

bool LocalFileSystemPosix::CreateAsDirectory(FileEntry& entry)
{
    return mkdir(entry.GetPath(), 0755) == 0;
}

bool LocalFileSystemPosix::Delete(FileEntry& entry, bool recursive)
{
    if (IsDirectory(entry))
    {
        // A link to a folder is removed as a link; the folder it points to is left alone.
        if (IsSymLink(entry))
            return unlink(entry.GetPath()) == 0;
        if (recursive)
        {
            std::set<std::string> contents;
            GetFolderContents(entry.GetPath(), 0, contents);
            for (const std::string& path : contents)
            {
                FileEntry child(path);
                child.Delete(true);
            }
        }
        return rmdir(entry.GetPath()) == 0;
    }
    return unlink(entry.GetPath()) == 0;
}

bool LocalFileSystemPosix::ResolveSymLink(FileEntry& entry, FileEntry& target)
{
    if (!IsSymLink(entry))
    {
        target.SetPath(entry.GetPath());
        return true;
    }
    char text[1024];
    const ssize_t length = readlink(entry.GetPath(), text, sizeof(text));
    if (length < 0 || size_t(length) >= sizeof(text))
        return false;
    text[length] = '\0';
    target.SetPath(text);
    return true;
}

bool LocalFileSystemPosix::Lock(FileEntry& entry, int32_t operation)
{
    if (operation == kFileUnlock)
    {
        FILE* stream = StreamOf(entry);
        if (!stream || flock(fileno(stream), LOCK_UN | LOCK_NB) != 0)
            return false;
        return Close(entry);
    }
    if (operation != kFileLockShared && operation != kFileLockExclusive)
        return false;
    if (!StreamOf(entry) && !Open(entry, kFileReadWriteMode, 1))
        return false;
    const int kind = operation == kFileLockShared ? LOCK_SH : LOCK_EX;
    if (flock(fileno(StreamOf(entry)), kind | LOCK_NB) == 0)
        return true;
    Close(entry);
    return false;
}

bool LocalFileSystemPosix::Copy(FileEntry& source, FileEntry& destination)
{
    FileAccessor input;
    FileAccessor output;
    if (!input.Open(source.GetPath(), kFileReadMode) || !output.Open(destination.GetPath(), kFileWriteMode))
        return false;
    return CopyFileContents(input, output);
}

bool LocalFileSystemPosix::Move(FileEntry& source, FileEntry& destination)
{
    const std::string from = ToAbsolutePath(source.GetPath());
    const std::string to = ToAbsolutePath(destination.GetPath());
    source.SetError(std::rename(from.c_str(), to.c_str()) == 0 ? kFileErrorNone : ClassifySystemError(errno));
    return source.GetError() == kFileErrorNone;
}

bool LocalFileSystemPosix::ExistsWithOptions(FileEntry& entry, uint32_t options)
{
    return (options & 1) == 0 && Exists(entry);
}

bool LocalFileSystemPosix::Enumerate(FileEntry& entry, FolderEntries& records, bool recursive, uint64_t* reserved,
                                     uint32_t options)
{
    DIR* folder = opendir(entry.GetPath());
    if (!folder)
        return false;
    std::string prefix = entry.GetPath();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    bool result = true;
    while (const dirent* item = readdir(folder))
    {
        const char* name = item->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        FolderEntry record;
        SetFolderEntryPath(record, prefix + name);
        // A name whose status cannot be read (a dangling link) is listed as a plain file
        // with the zero time.
        struct stat status;
        if (stat(record.path, &status) == 0)
        {
            record.isFolder = S_ISDIR(status.st_mode);
            record.modificationTime = DateTime::FromSeconds(uint64_t(status.st_mtime));
        }
        struct stat linkStatus;
        record.isSymLink = lstat(record.path, &linkStatus) == 0 && S_ISLNK(linkStatus.st_mode);
        record.isHidden = name[0] == '.';
        if (IsSkippedByEnumerateOptions(name, record.isFolder, record.isHidden, options))
            continue;
        records.push_back(record);
        if (record.isFolder && recursive)
        {
            FileEntry child;
            child.SetPathUnconverted(record.path, this);
            if (!Enumerate(child, records, recursive, reserved, options))
            {
                result = false;
                break;
            }
        }
    }
    closedir(folder);
    return result;
}

bool LocalFileSystemPosix::Exists(FileEntry& entry)
{
    return access(entry.GetPath(), F_OK) == 0;
}

void LocalFileSystemPosix::SetApplicationContentsPath(const std::string& path)
{
    ApplicationContentsPath& record = GetApplicationContentsRecord();
    MutexLock hold(record.lock);
    record.path = path;
}

std::string LocalFileSystemPosix::GetApplicationContentsPath()
{
    ApplicationContentsPath& record = GetApplicationContentsRecord();
    MutexLock hold(record.lock);
    return record.path;
}

std::string LocalFileSystemPosix::GetApplicationPath()
{
    return ParentPath(GetApplicationContentsPath());
}

std::string LocalFileSystemPosix::GetDataFolder()
{
    return JoinPath(GetApplicationPath(), "Data");
}

std::string LocalFileSystemPosix::GetManagedFolder()
{
    return JoinPath(GetDataFolder(), "Managed");
}

std::string LocalFileSystemPosix::GetTemporaryCachePath()
{
    const std::string userData = GetUserDataFolder();
    if (userData.empty())
        return "";
    const std::string caches = JoinPath(userData, "Caches");
    CreateDirectory(caches.c_str());
    return caches;
}

std::string LocalFileSystemPosix::GetUserConfigFolder()
{
    const char* home = std::getenv("HOME");
    if (!home || !*home)
        return "";
    const std::string folder = JoinPath(home, ".config/kolvi3d");
    if (!DirectoryExists(folder.c_str()))
    {
        ConsolePrint("Creating user config folder: %s\n", folder.c_str());
        mkdir(folder.c_str(), 0700);
    }
    return folder;
}

bool LocalFileSystemPosix::GetAvailableDiskSpace(const char* path, uint64_t& bytes)
{
    struct statvfs statistics;
    if (statvfs(path, &statistics) != 0)
    {
        ConsolePrint("statvfs failed with errno=%d; path was %s\n", errno, path);
        return false;
    }
    bytes = uint64_t(statistics.f_bavail) * uint64_t(statistics.f_frsize);
    return true;
}

std::string LocalFileSystemiPhone::GetApplicationContentsPath()
{
    return GetBundlePath();
}

std::string LocalFileSystemiPhone::GetTemporaryCachePath()
{
    return GetCachesFolder();
}

bool SetBackupExclusionFlags(const char* path, uint32_t mask, uint32_t flags)
{
    constexpr uint32_t kBackupBits = kFileFlagExcludeFromBackup | kFileFlagDontBackup;
    if ((mask & kBackupBits) == 0)
        return true;
    if ((mask & kFileFlagDontBackup) || (flags & kBackupBits))
        return SetExcludedFromBackup(path, (flags & kBackupBits) != 0);
    return true;
}

bool LocalFileSystemiPhone::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t flags)
{
    LocalFileSystemPosix::SetFileFlags(entry, mask, flags);
    return SetBackupExclusionFlags(entry.GetPath(), mask, flags);
}
