/*
 * Decides which file a texture's stored path may name, answering an empty string for a refusal.
 * ResolveStreamedTexturePath sends archive paths to a purely textual check against the archive of
 * the texture's own file, and other paths to a check on the real file system against the data
 * folder. Both end in IsInsideFolder.
 */
#include "Runtime/Textures/StreamedTexturePath.h"

#include <filesystem>
#include <system_error>

#include "Runtime/Core/Utilities/DataFolders.h"
#include "Runtime/Files/Bundles/AssetBundleFileSystem.h"
#include "Runtime/Files/FileSystem.h"

namespace
{
bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Whole components only: "/data/x" is inside "/data" and "/database/x" is not.
bool IsInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    // From "/data", "/database/x" becomes "../database/x" and is refused; the folder itself
    // becomes "." and is refused too. An absolute path against a relative one gives an empty
    // result.
    const std::filesystem::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// The archive folder of a path under "archive:/" ("archive:/CAB-1/CAB-1" gives "CAB-1"), or empty.
std::filesystem::path ArchiveFolderOf(const std::filesystem::path& insideArchives)
{
    if (insideArchives.empty() || *insideArchives.begin() == "..")
        return {};
    return *insideArchives.begin();
}

std::string ResolveArchivePath(const std::string& storedPath, const std::string& ownFilePath)
{
    const std::string prefix = kAssetBundlePathPrefix;
    if (!StartsWith(ownFilePath, prefix))
        return {};
    const std::filesystem::path own = std::filesystem::path(ownFilePath.substr(prefix.size())).lexically_normal();
    // Normalising comes before the comparison: "CAB-1/../CAB-2/CAB-2.resS" turns into
    // "CAB-2/CAB-2.resS", which no longer starts with the folder "CAB-1".
    const std::filesystem::path file = std::filesystem::path(storedPath.substr(prefix.size())).lexically_normal();
    const std::filesystem::path folder = ArchiveFolderOf(own);
    if (folder.empty() || file.is_absolute() || !IsInsideFolder(file, folder))
        return {};
    return prefix + file.generic_string();
}

std::string ResolveLocalPath(const std::string& absolute)
{
    const std::string dataFolder = GetDataFolderPath();
    if (absolute.empty() || absolute[0] != '/' || dataFolder.empty() || dataFolder[0] != '/')
        return {};
    std::error_code error;
    // The weak form also accepts a path whose last parts do not exist.
    const std::filesystem::path file = std::filesystem::weakly_canonical(absolute, error);
    if (error)
        return {};
    // The folder is resolved as well, because a data folder reached through a symbolic link would
    // otherwise never match the resolved file.
    const std::filesystem::path folder = std::filesystem::weakly_canonical(dataFolder, error);
    if (error || !IsInsideFolder(file, folder))
        return {};
    return file.string();
}
} // namespace

std::string ResolveStreamedTexturePath(const std::string& storedPath, const std::string& ownFilePath)
{
    if (storedPath.empty())
        return {};
    if (StartsWith(storedPath, kAssetBundlePathPrefix))
        return ResolveArchivePath(storedPath, ownFilePath);
    return ResolveLocalPath(GetFileSystem().ToAbsolutePath(storedPath.c_str()));
}
