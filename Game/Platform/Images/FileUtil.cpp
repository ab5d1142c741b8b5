/*
 * Reads, writes, deletes, lists and lock-tests files by path, reporting failure through return
 * values because the file system calls use error codes instead of exceptions. The writes all end
 * in the one overload that takes a pointer and a size, and the listings share one helper that
 * filters and sorts. Apart from these stateless calls, one shared behaviour is kept to run picture
 * loads as coroutines; it has to be fetched before a sprite can be loaded.
 */
#include "Game/Platform/Images/FileUtil.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform
{
KV_REFLECT(FileUtil, "GamePlatform", "FileUtil", kPlatformAssembly) {}

namespace
{
constexpr char kFolderSeparator = '/';
}

sr::StaticRef<FileUtil> FileUtil::s_Host;

sr::Ref<FileUtil> FileUtil::GetHost()
{
    if (!s_Host)
    {
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kHostName);
        const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(name.Get());
        // The behaviour needs a scene object to sit on, so an object is made first and only the
        // component is held.
        s_Host = object->AddComponent<FileUtil>();
    }
    return s_Host;
}

void FileUtil::LoadSprite(const std::string& path, const std::string& url,
                          sr::Ref<ImageLoader::LoadedCallback> callback, sr::Ref<sr::Object> argument)
{
    // The coroutine takes its strings by value, so the caller's path and address need not outlive
    // this call.
    StartCoroutine(ImageLoader::Load(path, url, std::move(callback), std::move(argument)));
}

sr::Ref<sr::Array<uint8_t>> FileUtil::ReadAllBytes(const std::string& path)
{
    std::error_code error;
    // Folders are turned away here, before anything is opened.
    if (!std::filesystem::is_regular_file(path, error))
        return nullptr;
    const uintmax_t size = std::filesystem::file_size(path, error);
    std::ifstream file(path, std::ios::binary);
    if (error || !file)
        return nullptr;
    sr::Ref<sr::Array<uint8_t>> bytes = sr::Array<uint8_t>::New(uintptr_t(size));
    // An empty file skips the read and gives an array of length 0, so null keeps meaning failure.
    // A file that shrinks after its size was taken fails the read and gives null, not a
    // half-filled array.
    if (size > 0 && !file.read(reinterpret_cast<char*>(bytes->begin()), std::streamsize(size)))
        return nullptr;
    return bytes;
}

bool FileUtil::WriteAllBytes(const std::string& path, const uint8_t* bytes, size_t size)
{
    std::error_code error;
    // The outcome is ignored: with no old file there is nothing to remove, and if the removal
    // fails the open below still truncates.
    std::filesystem::remove(path, error);
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (file)
        file.write(reinterpret_cast<const char*>(bytes), std::streamsize(size));
    // Written bytes may still sit in the stream's buffer, so a full disk can show up only at the
    // flush. A stream that never opened also fails here, which gives both failures one log line.
    if (file.flush())
        return true;
    WriteLog(LogLevel::Error, "FileUtil", "Cannot write the file " + path);
    return false;
}

bool FileUtil::WriteAllBytes(const std::string& path, sr::Array<uint8_t>& bytes)
{
    return WriteAllBytes(path, bytes.begin(), bytes.Length());
}

bool FileUtil::WriteAllBytesCreatingFolder(const std::string& path, sr::Array<uint8_t>& bytes)
{
    const size_t separator = path.rfind(kFolderSeparator);
    if (separator != std::string::npos)
    {
        // The separator is kept, so "avatars/12/face.png" gives "avatars/12/" and "/face.png"
        // gives the root. Errors in making the folder are not reported here, since the write that
        // follows then fails and logs.
        const std::string folder = path.substr(0, separator + 1);
        std::error_code error;
        if (!std::filesystem::exists(folder, error))
            std::filesystem::create_directories(folder, error);
    }
    return WriteAllBytes(path, bytes);
}

bool FileUtil::DeleteIfExists(const std::string& path)
{
    std::error_code error;
    // A failed deletion gives false just like a missing file.
    return std::filesystem::remove(path, error);
}

bool FileUtil::IsFileLocked(const std::string& path)
{
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return true;
    // The lock is requested without waiting, so a held file answers at once. Such locks are
    // advisory and belong to one opening of the file, so a holder in this same process counts too.
    // The answer holds only for this moment, as the lock is given back right away.
    const bool locked = ::flock(descriptor, LOCK_EX | LOCK_NB) != 0;
    if (!locked)
        ::flock(descriptor, LOCK_UN);
    ::close(descriptor);
    return locked;
}

bool FileUtil::FileExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

bool FileUtil::FolderExists(const std::string& path)
{
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

int64_t FileUtil::FileSize(const std::string& path)
{
    std::error_code error;
    const uintmax_t size = std::filesystem::file_size(path, error);
    return error ? -1 : int64_t(size);
}

namespace
{
std::vector<std::string> ListEntries(const std::string& folder, bool folders, const std::string& nameSuffix)
{
    std::vector<std::string> paths;
    std::error_code error;
    // Advancing with an error code avoids an exception; an error ends the loop and keeps the
    // entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    {
        // A separate code keeps one entry whose kind cannot be read from ending the whole listing.
        std::error_code kindError;
        if ((folders ? it->is_directory(kindError) : it->is_regular_file(kindError)) &&
            it->path().filename().string().ends_with(nameSuffix))
            paths.push_back(it->path().string());
    }
    // Directory order is unspecified. All paths share the folder's prefix, so sorting them sorts
    // by name.
    std::sort(paths.begin(), paths.end());
    return paths;
}
} // namespace

std::vector<std::string> FileUtil::ListFiles(const std::string& folder)
{
    return ListEntries(folder, false, "");
}

std::vector<std::string> FileUtil::ListFolders(const std::string& folder)
{
    return ListEntries(folder, true, "");
}

std::vector<std::string> FileUtil::FindFolders(const std::string& folder, const std::string& nameSuffix)
{
    return ListEntries(folder, true, nameSuffix);
}

bool FileUtil::ReplaceFile(const std::string& source, const std::string& target)
{
    std::error_code error;
    // A rename cannot cross file systems, so source and target have to be on the same one.
    std::filesystem::rename(source, target, error);
    return !error;
}
} // namespace GamePlatform
