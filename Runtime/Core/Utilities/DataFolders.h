#pragma once
// The application's data folders as the script API reports them. The folders come from the
// platform layer through one seam, so tests and the player layer choose them; each entry may
// be left null (no contents folder, no documents folder, standard directory calls).
#include <string>

struct DataFolderPlatform
{
    // The application bundle's contents folder.
    std::string (*getApplicationContentsPath)() = nullptr;
    // The documents folder; empty when the platform has none.
    std::string (*getDocumentsFolder)() = nullptr;
    bool (*isDirectoryCreated)(const std::string& path) = nullptr;
    bool (*createDirectoryRecursive)(const std::string& path) = nullptr;
};

void SetDataFolderPlatform(const DataFolderPlatform& platform);

// The contents folder joined with "Data".
std::string GetDataFolderPath();
// The data folder joined with "Raw".
std::string GetStreamingAssetsPath();
// The documents folder, created when missing; empty when there is none or it cannot be created.
std::string GetPersistentDataPath();
// The download cache's shared folder name.
const char* GetSharedFolderName();
