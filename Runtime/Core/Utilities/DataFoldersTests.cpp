/*
 * Runs the data folder functions against a platform whose folders are globals the tests can
 * change. The fixture installs that platform over a temporary root, and teardown restores the
 * defaults before deleting the root.
 */
#include "Runtime/Core/Utilities/DataFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
std::string g_Contents;
std::string g_Documents;
int g_CreateCalls = 0;

std::string Contents()
{
    return g_Contents;
}
std::string Documents()
{
    return g_Documents;
}
bool RefuseToCreate(const std::string&)
{
    ++g_CreateCalls;
    return false;
}

class DataFoldersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The process ID keeps test processes running side by side out of each other's folders.
        m_Root = std::filesystem::temp_directory_path() / ("kolvi-datafolders-" + std::to_string(getpid()));
        std::filesystem::remove_all(m_Root);
        g_Contents = (m_Root / "Kolvi.app").string();
        g_Documents = (m_Root / "Documents").string();
        g_CreateCalls = 0;
        DataFolderPlatform platform;
        platform.getApplicationContentsPath = &Contents;
        platform.getDocumentsFolder = &Documents;
        SetDataFolderPlatform(platform);
    }
    void TearDown() override
    {
        SetDataFolderPlatform(DataFolderPlatform());
        std::filesystem::remove_all(m_Root);
    }
    std::filesystem::path m_Root;
};

TEST_F(DataFoldersTest, DataAndStreamingAssetsFoldersFollowTheContentsFolder)
{
    EXPECT_EQ(GetDataFolderPath(), g_Contents + "/Data");
    EXPECT_EQ(GetStreamingAssetsPath(), g_Contents + "/Data/Raw");
    // The contents path now ends in a slash, and joining must not add a second one.
    g_Contents += "/";
    EXPECT_EQ(GetStreamingAssetsPath(), g_Contents + "Data/Raw");
    EXPECT_STREQ(GetSharedFolderName(), "Shared");
}

TEST_F(DataFoldersTest, PersistentDataFolderIsCreatedWhenMissing)
{
    ASSERT_FALSE(std::filesystem::exists(g_Documents));
    EXPECT_EQ(GetPersistentDataPath(), g_Documents);
    EXPECT_TRUE(std::filesystem::is_directory(g_Documents));
    // The folder exists by now, so this call takes the path that creates nothing.
    EXPECT_EQ(GetPersistentDataPath(), g_Documents);
}

TEST_F(DataFoldersTest, PersistentDataFolderIsEmptyWhenItCannotBeHadOrThereIsNone)
{
    // The directory check stays null, so the standard one runs and finds the folder missing;
    // creation is then tried once and refused.
    DataFolderPlatform platform;
    platform.getDocumentsFolder = &Documents;
    platform.createDirectoryRecursive = &RefuseToCreate;
    SetDataFolderPlatform(platform);
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(g_CreateCalls, 1);

    // Without a documents folder the function returns before trying to create anything, so the
    // call count stays at 1.
    g_Documents.clear();
    EXPECT_EQ(GetPersistentDataPath(), "");
    EXPECT_EQ(g_CreateCalls, 1);
}
} // namespace
