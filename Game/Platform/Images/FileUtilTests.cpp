// The platform library's whole-file operations on real files in a folder of the test's own.
#include "Game/Platform/Images/FileUtil.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace GamePlatform
{
namespace
{
// Returns a new array holding just the text's characters, with no terminator. The tests pass it on
// within a single statement, which keeps it alive for the whole call.
sr::Ref<sr::Array<uint8_t>> BytesOf(const std::string& text)
{
    sr::Ref<sr::Array<uint8_t>> bytes = sr::Array<uint8_t>::New(text.size());
    std::copy(text.begin(), text.end(), bytes->begin());
    return bytes;
}

std::string TextOf(sr::Array<uint8_t>& bytes)
{
    // The length is given explicitly because the array has no terminator and may contain zero
    // bytes.
    return std::string(reinterpret_cast<const char*>(bytes.begin()), bytes.Length());
}

class FileUtilTest : public ::testing::Test
{
protected:
    // The process number keeps test runs going on at the same time out of each other's folder.
    FileUtilTest() : m_Folder(std::filesystem::temp_directory_path() / ("kolvi-fileutil-" + std::to_string(::getpid())))
    {
        // An earlier run that was cut short may have left a folder of this name, and leftovers
        // would upset the listings and the checks for missing files.
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
    }
    ~FileUtilTest() override { std::filesystem::remove_all(m_Folder); }
    std::string PathOf(const std::string& name) const { return (m_Folder / name).string(); }

    std::filesystem::path m_Folder;
    sr::PoolScope m_Pool;
};

TEST_F(FileUtilTest, AShorterWriteReplacesTheWholeFileAndReadsBackExactly)
{
    const std::string path = PathOf("notes.bin");
    EXPECT_EQ(FileUtil::ReadAllBytes(path), nullptr) << "no file, no bytes";
    ASSERT_TRUE(FileUtil::WriteAllBytes(path, *BytesOf("a long first version")));
    // The first text has 20 characters and this one 5. A size of 5 afterwards shows that no tail
    // of the longer text remains.
    ASSERT_TRUE(FileUtil::WriteAllBytes(path, *BytesOf("short")));
    EXPECT_EQ(std::filesystem::file_size(path), 5u);
    const sr::Ref<sr::Array<uint8_t>> read = FileUtil::ReadAllBytes(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(TextOf(*read), "short");

    // Reading must tell an empty file from a missing one: the first gives an array of length 0,
    // the second null.
    ASSERT_TRUE(FileUtil::WriteAllBytes(path, *BytesOf("")));
    const sr::Ref<sr::Array<uint8_t>> empty = FileUtil::ReadAllBytes(path);
    ASSERT_NE(empty, nullptr) << "an empty file is an empty array";
    EXPECT_EQ(empty->Length(), 0u);
    EXPECT_EQ(FileUtil::ReadAllBytes(m_Folder.string()), nullptr) << "a folder is no file";
}

TEST_F(FileUtilTest, WritingIntoAMissingFolderMakesItAndDeletingTellsWhetherThereWasAFile)
{
    const std::string path = PathOf("avatars/12/face.png");
    // This failure also shows that neither folder level exists yet, so the next call has to make
    // both "avatars" and "12".
    EXPECT_FALSE(FileUtil::WriteAllBytes(path, *BytesOf("x"))) << "the plain write makes no folder";
    ASSERT_TRUE(FileUtil::WriteAllBytesCreatingFolder(path, *BytesOf("picture")));
    EXPECT_EQ(TextOf(*FileUtil::ReadAllBytes(path)), "picture");
    EXPECT_TRUE(FileUtil::DeleteIfExists(path));
    // The second deletion finds nothing, which is reported as false and not as an error.
    EXPECT_FALSE(FileUtil::DeleteIfExists(path));
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(FileUtilTest, AFileIsLockedWhenMissingOrHeldAndFreeOtherwise)
{
    const std::string path = PathOf("save.dat");
    EXPECT_TRUE(FileUtil::IsFileLocked(path)) << "a missing file";
    ASSERT_TRUE(FileUtil::WriteAllBytes(path, *BytesOf("state")));
    EXPECT_FALSE(FileUtil::IsFileLocked(path));

    // This opening of the file is separate from the one made inside the lock test. Locks of this
    // kind belong to an opening, so the two conflict even within one process.
    const int holder = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    EXPECT_TRUE(FileUtil::IsFileLocked(path));
    ::flock(holder, LOCK_UN);
    // The descriptor is still open here, so it is the lock that counts and not the open file.
    EXPECT_FALSE(FileUtil::IsFileLocked(path));
    ::close(holder);
    EXPECT_EQ(TextOf(*FileUtil::ReadAllBytes(path)), "state") << "the test changes nothing";
}
TEST_F(FileUtilTest, ListingsAreSortedByNameAndSplitFilesFromFolders)
{
    // The names are created out of order to make the sorting visible. "d.kvproj.old" has the
    // suffix only in the middle, and the file "y.kvproj" has it at the end without being a folder,
    // so the lookup must leave out both.
    for (const char* folder : {"b.kvproj", "a.kvproj", "c", "d.kvproj.old"})
        std::filesystem::create_directories(PathOf(folder));
    for (const char* file : {"z.txt", "y.kvproj"})
        std::ofstream(PathOf(file)) << "x";
    EXPECT_EQ(FileUtil::ListFolders(m_Folder.string()),
              (std::vector<std::string>{PathOf("a.kvproj"), PathOf("b.kvproj"), PathOf("c"), PathOf("d.kvproj.old")}));
    EXPECT_EQ(FileUtil::ListFiles(m_Folder.string()), (std::vector<std::string>{PathOf("y.kvproj"), PathOf("z.txt")}));
    // The bundle lookup: folders only, by the end of their name.
    EXPECT_EQ(FileUtil::FindFolders(m_Folder.string(), ".kvproj"),
              (std::vector<std::string>{PathOf("a.kvproj"), PathOf("b.kvproj")}));
    EXPECT_TRUE(FileUtil::ListFiles(PathOf("missing")).empty());
    EXPECT_TRUE(FileUtil::FileExists(PathOf("z.txt")));
    EXPECT_FALSE(FileUtil::FileExists(PathOf("c")));
    EXPECT_TRUE(FileUtil::FolderExists(PathOf("c")));
    // The file holds the single character written above.
    EXPECT_EQ(FileUtil::FileSize(PathOf("z.txt")), 1);
    EXPECT_EQ(FileUtil::FileSize(PathOf("missing")), -1);
}

TEST_F(FileUtilTest, AReplacedFileTakesTheTargetsPlace)
{
    // The unnamed stream closes at the end of the statement, so the content is on disk before the
    // file is renamed.
    std::ofstream(PathOf("old")) << "old";
    std::ofstream(PathOf("new")) << "new";
    EXPECT_TRUE(FileUtil::ReplaceFile(PathOf("new"), PathOf("old")));
    EXPECT_EQ(TextOf(*FileUtil::ReadAllBytes(PathOf("old"))), "new");
    EXPECT_FALSE(FileUtil::FileExists(PathOf("new")));
    // A missing source must fail without touching the target, which still reads "new" from the
    // first replacement.
    EXPECT_FALSE(FileUtil::ReplaceFile(PathOf("gone"), PathOf("old")));
    EXPECT_EQ(TextOf(*FileUtil::ReadAllBytes(PathOf("old"))), "new");
}

} // namespace
} // namespace GamePlatform
