#pragma once
// Test support: the platform's documents folder is a folder the test chooses, for the life of
// one object; the data folder seam goes back to its defaults after it.
#include <filesystem>
#include <utility>

#include "Runtime/Core/Utilities/DataFolders.h"

class ScopedDocumentsFolder
{
public:
    explicit ScopedDocumentsFolder(std::filesystem::path folder)
    {
        Folder() = std::move(folder);
        DataFolderPlatform platform;
        platform.getDocumentsFolder = [] { return Folder().string(); };
        SetDataFolderPlatform(platform);
    }
    ~ScopedDocumentsFolder() { SetDataFolderPlatform({}); }
    ScopedDocumentsFolder(const ScopedDocumentsFolder&) = delete;
    ScopedDocumentsFolder& operator=(const ScopedDocumentsFolder&) = delete;

    const std::filesystem::path& Path() const { return Folder(); }

private:
    // The seam takes a plain function, so the folder lives where one can read it.
    static std::filesystem::path& Folder()
    {
        static std::filesystem::path folder;
        return folder;
    }
};
