/*
 * Builds the application's folder paths from functions installed by the platform layer, with an
 * empty path or std::filesystem standing in for null entries. The installed set is a global copy
 * read anew at each call, so a replacement takes effect with the next path asked for.
 */
#include "Runtime/Core/Utilities/DataFolders.h"

#include <filesystem>
#include <system_error>

#include "Runtime/Core/Utilities/PathUtilities.h"

namespace
{
DataFolderPlatform g_Platform;

bool StandardIsDirectoryCreated(const std::string& path)
{
    // The overload with an error code does not throw for file system errors; they read as false.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool StandardCreateDirectoryRecursive(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // create_directories returns false for a folder that already existed, so the folder itself is
    // checked.
    return StandardIsDirectoryCreated(path);
}
} // namespace

void SetDataFolderPlatform(const DataFolderPlatform& platform)
{
    g_Platform = platform;
}

std::string GetDataFolderPath()
{
    const std::string contents = g_Platform.getApplicationContentsPath ? g_Platform.getApplicationContentsPath() : "";
    return JoinPath(contents, "Data");
}

std::string GetStreamingAssetsPath()
{
    return JoinPath(GetDataFolderPath(), "Raw");
}

std::string GetPersistentDataPath()
{
    const std::string documents = g_Platform.getDocumentsFolder ? g_Platform.getDocumentsFolder() : "";
    if (documents.empty())
        return documents;
    auto isCreated = g_Platform.isDirectoryCreated ? g_Platform.isDirectoryCreated : &StandardIsDirectoryCreated;
    auto create = g_Platform.createDirectoryRecursive ? g_Platform.createDirectoryRecursive
                                                      : &StandardCreateDirectoryRecursive;
    if (isCreated(documents) || create(documents))
        return documents;
    return std::string();
}

const char* GetSharedFolderName()
{
    return "Shared";
}
