/*
 * Checks the folder record and the creation helpers against the real disk, comparing their results
 * with what std::filesystem reports. The folder record outlives a single test, so the test that
 * changes it saves the values first and puts them back. Paths come from the fixture's PathOf.
 */
#include "Runtime/Files/ApplicationFolders.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
using ApplicationFoldersTest = FileSystemTest;

TEST_F(ApplicationFoldersTest, ASandboxRootPlacesLibraryAndCachesBelowIt)
{
    // Saved before the first change, because SetSandboxRoot overwrites Library and Caches for the
    // whole process.
    const std::string bundle = GetBundlePath();
    const std::string library = GetLibraryFolderPath();
    const std::string caches = GetCachesFolder();
    const struct
    {
        const char* root;
        const char* library;
        const char* caches;
    } cases[] = {{"/tmp/run1", "/tmp/run1/Library", "/tmp/run1/Library/Caches"}, {"", "", ""}};
    for (const auto& each : cases)
    {
        SetSandboxRoot(each.root);
        EXPECT_EQ(GetLibraryFolderPath(), each.library) << each.root;
        EXPECT_EQ(GetCachesFolder(), each.caches) << each.root;
        EXPECT_EQ(GetBundlePath(), bundle) << "the bundle is not in the sandbox";
    }
    // Two calls are needed to restore: SetApplicationFolders covers the bundle and Caches but not
    // Library.
    SetLibraryFolderPath(library);
    SetApplicationFolders(bundle, caches);
}

TEST_F(ApplicationFoldersTest, RecursiveCreationMakesEveryMissingParent)
{
    const std::string path = PathOf("a/b/c");
    EXPECT_TRUE(CreateDirectoryRecursive(path));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    // The second call meets a finished directory and must succeed without creating anything.
    EXPECT_TRUE(CreateDirectoryRecursive(path));
    EXPECT_TRUE(CreateDirectoryRecursive(""));
}

TEST_F(ApplicationFoldersTest, RecursiveCreationFailsAtAParentThatIsAFile)
{
    WriteDiskFile(PathOf("file"), "x");
    // The climb goes from "file/sub/leaf" through "file/sub" to "file", which exists but is no
    // directory. The failure there must travel back up before "sub" is tried.
    EXPECT_FALSE(CreateDirectoryRecursive(PathOf("file/sub/leaf")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("file/sub")));
    EXPECT_FALSE(CreateDirectoryRecursive(PathOf("file")));
}

TEST_F(ApplicationFoldersTest, CheckedCreationAcceptsOnlyTheRightKindOfExistingPath)
{
    WriteDiskFile(PathOf("file"), "x");
    std::filesystem::create_directories(PathOf("folder"));
    EXPECT_FALSE(CreateDirectoryChecked(PathOf("file"), false));
    EXPECT_TRUE(CreateDirectoryChecked(PathOf("folder"), false));
    // Without parents the call fails because "x" is missing. The next line repeats the path with
    // parents, which also shows that the failed call left nothing in the way.
    EXPECT_FALSE(CreateDirectoryChecked(PathOf("x/y"), false));
    EXPECT_TRUE(CreateDirectoryChecked(PathOf("x/y"), true));
    EXPECT_TRUE(CreateFileChecked(PathOf("file")));
    EXPECT_FALSE(CreateFileChecked(PathOf("folder")));
    EXPECT_TRUE(CreateFileChecked(PathOf("new")));
    EXPECT_TRUE(std::filesystem::is_regular_file(PathOf("new")));
}

TEST_F(ApplicationFoldersTest, UniqueTemporaryFolderIsCreatedBelowTheBase)
{
    const std::string base = PathOf("");
    const std::string folder = CreateUniqueTemporaryFolder(base, 100);
    // The name is the base followed directly by 32 characters, with no separator added between
    // them.
    ASSERT_EQ(base.size() + 32, folder.size());
    EXPECT_EQ(0u, folder.rfind(base, 0));
    EXPECT_TRUE(std::filesystem::is_directory(folder));
    // The first folder still exists, so the second call has to arrive at another name.
    EXPECT_NE(folder, CreateUniqueTemporaryFolder(base, 100));
}

TEST_F(ApplicationFoldersTest, EveryFailedTemporaryFolderAttemptWarnsAndTheLastGivesEmpty)
{
    LogCapture capture;
    // The parent "missing" is never created, so all three attempts fail at creation rather than at
    // a name collision.
    EXPECT_EQ("", CreateUniqueTemporaryFolder(PathOf("missing/"), 3));
    const auto messages = capture.GetMessages();
    ASSERT_EQ(3u, messages.size());
    for (const CapturedLogMessage& message : messages)
    {
        // rfind with position 0 is a test for a prefix; the generated part of the name differs at
        // each attempt and is left out.
        EXPECT_EQ(0u, message.message.rfind("Failed to create temporary cache directory '" + PathOf("missing/"), 0));
        EXPECT_EQ(kLogTypeWarning, message.type);
    }
}
} // namespace
