#pragma once
// Whole-file operations of the platform library: read, write (replacing the file, optionally making
// its folder), delete and the lock test; and the host of cached picture loads. Main thread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Platform/Images/ImageLoader.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform
{
// Also the host of picture loads: one behaviour on a scene object of its own, made on demand and
// gone with the scene.
class FileUtil : public KolviEngine::UserBehaviour
{
    KV_CLASS(FileUtil, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kHostName = "FileUtil";

    // The host, made again when the one held is gone (after a scene load).
    static sr::Ref<FileUtil> GetHost();
    // The image loader's load as a coroutine of this behaviour: the picture of the local file, else
    // downloaded and kept there as PNG; the callback comes once with the sprite or null. A reply
    // without a content type gives null and one error line.
    void LoadSprite(const std::string& path, const std::string& url, sr::Ref<ImageLoader::LoadedCallback> callback,
                    sr::Ref<sr::Object> argument);

    // The whole file as a new array; null when there is no such file or it cannot be read.
    static sr::Ref<sr::Array<uint8_t>> ReadAllBytes(const std::string& path);
    // Deletes an existing file at the path, creates it and writes the bytes, so nothing of a longer
    // old file stays behind; false (and a log line) when the file cannot be written.
    static bool WriteAllBytes(const std::string& path, const uint8_t* bytes, size_t size);
    static bool WriteAllBytes(const std::string& path, sr::Array<uint8_t>& bytes);
    // Makes the folder up to the path's last "/" first when it is missing; a path without one is
    // written where it is.
    static bool WriteAllBytesCreatingFolder(const std::string& path, sr::Array<uint8_t>& bytes);
    // True when there was a file to delete.
    static bool DeleteIfExists(const std::string& path);
    // True when the file cannot be opened for reading or another holder has it locked (a missing
    // file counts as locked).
    static bool IsFileLocked(const std::string& path);

    static bool FileExists(const std::string& path);
    static bool FolderExists(const std::string& path);
    // The file's size in bytes; -1 without a file.
    static int64_t FileSize(const std::string& path);
    // The full paths of the folder's files or sub-folders, sorted by name; none for a missing
    // folder.
    static std::vector<std::string> ListFiles(const std::string& folder);
    static std::vector<std::string> ListFolders(const std::string& folder);
    // The sub-folders whose names end with the suffix (a bundle lookup), sorted by name.
    static std::vector<std::string> FindFolders(const std::string& folder, const std::string& nameSuffix);
    // Puts the source file in the target's place in one step (the target, if any, is replaced);
    // false when it cannot.
    static bool ReplaceFile(const std::string& source, const std::string& target);

private:
    static sr::StaticRef<FileUtil> s_Host;
};
} // namespace GamePlatform
