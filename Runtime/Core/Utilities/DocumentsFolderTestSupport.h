#pragma once
// Test support: the platform's documents folder is a folder the test chooses, for the life of
// one object. Objects nest (a test's own folder inside its fixture's): each puts back the folder
// before it, and the last one the data folder seam's defaults.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "Runtime/Core/Utilities/DataFolders.h"

class ScopedDocumentsFolder
{
public:
    // A fresh folder of its own under the temporary folder, deleted with the object.
    ScopedDocumentsFolder() : ScopedDocumentsFolder(FreshFolder()) { m_Owned = true; }
    explicit ScopedDocumentsFolder(std::filesystem::path folder) : m_Previous(std::move(Folder()))
    {
        Folder() = std::move(folder);
        Install();
    }
    ~ScopedDocumentsFolder()
    {
        if (m_Owned)
        {
            std::error_code ignored;
            std::filesystem::remove_all(Folder(), ignored);
        }
        Folder() = std::move(m_Previous);
        if (Folder().empty())
            SetDataFolderPlatform({});
        else
            Install();
    }
    ScopedDocumentsFolder(const ScopedDocumentsFolder&) = delete;
    ScopedDocumentsFolder& operator=(const ScopedDocumentsFolder&) = delete;

    const std::filesystem::path& Path() const { return Folder(); }

private:
    static void Install()
    {
        DataFolderPlatform platform;
        platform.getDocumentsFolder = [] { return Folder().string(); };
        SetDataFolderPlatform(platform);
    }
    static std::filesystem::path FreshFolder()
    {
        static int counter = 0;
        std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                       ("kolvi-documents-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        return folder;
    }
    // The seam takes a plain function, so the folder lives where one can read it.
    static std::filesystem::path& Folder()
    {
        static std::filesystem::path folder;
        return folder;
    }

    std::filesystem::path m_Previous;
    bool m_Owned = false;
};
