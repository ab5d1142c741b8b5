/*
 * Runs the local file handler against real paths on the device and checks many results through
 * std::filesystem, so that both a wrong answer and a wrong effect show up. Some tests call the
 * handler directly through Local(), while others enter through FileEntry, FileAccessor or
 * GetFileSystem(). Cases that share a rule sit in tables walked in order, and in the backup-flag
 * tables the file's state carries over from one row to the next. Tests that need user attributes
 * or a kernel attribute file skip themselves where the system has none.
 */
#include "Runtime/Files/LocalFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Reduces records to names relative to the prefix, in a set because the order of a folder listing
// is not fixed. The prefix must include the closing slash and start each path: "/r/plain/inner"
// with "/r/" gives "plain/inner". A path shorter than the prefix makes substr throw.
std::set<std::string> ListedNames(const FolderEntries& records, const std::string& prefix)
{
    std::set<std::string> names;
    for (const FolderEntry& record : records)
        names.insert(std::string(record.path).substr(prefix.size()));
    return names;
}

class LocalFileSystemTest : public FileSystemTest
{
protected:
    // Typed as the interface, so the tests run on whichever local handler the file system holds.
    LocalFileSystemHandler& Local() { return *GetFileSystem().GetLocalHandler(); }
};
TEST(BackupExclusionFlags, FollowTheMask)
{
    // The process id keeps test runs going on at the same time from sharing the file.
    const std::string path = ::testing::TempDir() + "kolvi_backup_flags_" + std::to_string(getpid());
    std::ofstream(path) << "1";
    // Both a probe and the setup: it shows whether the file system can store the attribute, and
    // leaves it set for the first case.
    if (!SetExcludedFromBackup(path.c_str(), true))
    {
        std::filesystem::remove(path);
        GTEST_SKIP() << "this file system keeps no user attributes";
    }
    struct Case
    {
        uint32_t mask;
        uint32_t flags;
        bool excludedAfter;
    };
    // Starts excluded: mask 1 with flags 0 keeps the attribute, mask 8 with flags 0 removes it.
    const Case cases[] = {{1, 0, true}, {8, 0, false}, {1, 1, true}, {2, 2, true}, {9, 0, false}, {8, 8, true}, {4, 0, true}};
    // Each case starts from what the one before it left. {2, 2} expects true only because {1, 1}
    // has just set the attribute and mask 2 does not touch it; {9, 0} then removes it because its
    // mask contains 8. Reordering the rows changes their expected values.
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SetBackupExclusionFlags(path.c_str(), c.mask, c.flags));
        EXPECT_EQ(IsExcludedFromBackup(path.c_str()), c.excludedAfter) << c.mask << "/" << c.flags;
    }
    std::filesystem::remove(path);
    // A missing file fails only when the attribute has to change.
    EXPECT_FALSE(SetBackupExclusionFlags(path.c_str(), 8, 0));
    EXPECT_TRUE(SetBackupExclusionFlags(path.c_str(), 1, 0));
}

} // namespace

TEST_F(LocalFileSystemTest, OpenModesCreateOrRefuseAsTheModeSays)
{
    struct Case
    {
        int32_t mode;
        bool fileExists;
        bool opens;
        int32_t error;
        // Size on disk after the open and close. An existing file holds the 5 bytes of "hello", so
        // 0 there means that the mode emptied it. A refused open does not check this field.
        uint64_t lengthAfter;
    };
    const Case cases[] = {
        {kFileReadMode, false, false, kFileErrorNotFound, 0},
        {kFileReadMode, true, true, kFileErrorNone, 5},
        {kFileWriteMode, true, true, kFileErrorNone, 0},
        {kFileReadWriteMode, false, true, kFileErrorNone, 0},
        {kFileReadWriteMode, true, true, kFileErrorNone, 5},
        {kFileAppendMode, false, true, kFileErrorNone, 0},
        {kFileAppendMode, true, true, kFileErrorNone, 5},
    };
    int index = 0;
    for (const Case& c : cases)
    {
        // A new name for each case keeps a file created by one mode from being found by the next.
        const std::string path = PathOf("file" + std::to_string(index++));
        if (c.fileExists)
            WriteDiskFile(path, std::string("hello"));
        FileEntry entry(path);
        EXPECT_EQ(Local().Open(entry, c.mode, 0), c.opens) << "mode " << c.mode;
        EXPECT_EQ(entry.GetError(), c.error) << "mode " << c.mode;
        // The handler becomes the entry's owner even when the open is refused.
        EXPECT_EQ(entry.GetOwner(), &Local());
        EXPECT_EQ(entry.GetHandle() != nullptr, c.opens);
        // Append mode has to stand at the end at once: position 5 in the existing file, 0 in a new
        // one.
        if (c.opens && c.mode == kFileAppendMode)
        {
            EXPECT_EQ(Local().GetPosition(entry), c.lengthAfter);
        }
        // Closing has to succeed for a refused entry too, whose handle is null.
        EXPECT_TRUE(Local().Close(entry));
        // A refused open must not leave a file behind: read mode on a missing path creates
        // nothing.
        EXPECT_EQ(std::filesystem::exists(path), c.opens || c.fileExists);
        if (c.opens)
        {
            EXPECT_EQ(std::filesystem::file_size(path), c.lengthAfter) << "mode " << c.mode;
        }
    }
}

TEST_F(LocalFileSystemTest, OnlyRegularFilesOpen)
{
    const std::string fifo = PathOf("globalgamemanagers");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Should an open wait for a writer, this thread becomes one and ends the wait, so the test
    // reports the open instead of hanging.
    std::atomic<bool> opened{false};
    // Captures locals by reference, so it has to be joined before the test returns.
    std::thread writer([&] {
        while (!opened.load())
        {
            // With O_NONBLOCK a write-only open of a FIFO fails at once while nobody has it open
            // for reading, so the loop keeps trying and can still see the flag.
            const int descriptor = open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (descriptor >= 0)
            {
                // The descriptor stays open until the test is done, so a reader that was waiting
                // finds its writer.
                while (!opened.load())
                    std::this_thread::yield();
                close(descriptor);
            }
            std::this_thread::yield();
        }
    });
    // These checks are EXPECT rather than ASSERT: an early return would destroy a thread that is
    // still joinable, which ends the process.
    for (const int32_t mode : {kFileReadMode, kFileReadWriteMode})
    {
        FileEntry entry(fifo);
        EXPECT_FALSE(Local().Open(entry, mode, 0)) << "mode " << mode;
        EXPECT_EQ(entry.GetError(), kFileErrorAccessDenied);
        Local().Close(entry);
    }
    FileEntry folder(PathOf(""));
    EXPECT_FALSE(Local().Open(folder, kFileReadMode, 0)) << "a folder is not a file either";
    // Set only after the last open has returned, since the writer thread stops helping once it
    // sees the flag.
    opened = true;
    writer.join();
}

// The kernel's write-only bus attribute refuses reading to every user, the superuser too (the
// tests run as either); a closed folder refuses all but the superuser.
TEST_F(LocalFileSystemTest, AFileThatMayNotBeReadGivesAccessDenied)
{
    const std::string writeOnly = "/sys/bus/platform/drivers_probe";
    if (!std::filesystem::exists(writeOnly))
        GTEST_SKIP() << "no kernel attribute file system";
    std::vector<std::string> refused = {writeOnly};
    // Permission bits do not stop the superuser, so the closed folder is a valid case only for
    // other users.
    if (geteuid() != 0)
    {
        const std::string folder = PathOf("closed");
        std::filesystem::create_directory(folder);
        // Written before the chmod, because afterwards the folder can no longer be entered.
        WriteDiskFile(folder + "/f", std::string("x"));
        // Without search permission on the folder even looking up the file fails, so this covers a
        // refusal that comes from the path and not from the file's own mode.
        chmod(folder.c_str(), 0);
        refused.push_back(folder + "/f");
    }
    for (const std::string& path : refused)
    {
        FileEntry entry(path);
        EXPECT_FALSE(Local().Open(entry, kFileReadMode, 0)) << path;
        EXPECT_EQ(entry.GetError(), kFileErrorAccessDenied) << path;
    }
}

TEST_F(LocalFileSystemTest, ReadAtAndPastTheEnd)
{
    const std::string path = PathOf("ten");
    WriteDiskFile(path, std::string("0123456789"));
    FileEntry entry(path);
    ASSERT_TRUE(Local().Open(entry, kFileReadMode, 0));
    char buffer[16] = {};
    // A value no read here can give, so a call that leaves the count untouched is noticed.
    uint64_t bytesRead = 99;
    // 16 bytes are asked for and 10 exist: a short read counts as success. The next read starts at
    // the end, gets nothing and answers false, yet leaves no error on the entry.
    EXPECT_TRUE(Local().Read(entry, 16, buffer, &bytesRead));
    EXPECT_EQ(bytesRead, 10u);
    EXPECT_FALSE(Local().Read(entry, 16, buffer, &bytesRead)) << "reading at the end answers false";
    EXPECT_EQ(bytesRead, 0u);
    EXPECT_EQ(entry.GetError(), kFileErrorNone);
    EXPECT_TRUE(Local().ReadAt(entry, 20, 4, buffer, &bytesRead)) << "a read past the end is a short read";
    EXPECT_EQ(bytesRead, 0u);
    // Bytes 8 to 11 are asked for and only 8 and 9 exist, so the count is 2.
    EXPECT_TRUE(Local().ReadAt(entry, 8, 4, buffer, &bytesRead));
    EXPECT_EQ(std::string(buffer, size_t(bytesRead)), "89");
    // Origins 0 and 4 are expected to count from the start, as kFileSeekBegin does.
    for (int32_t origin : {0, 4, int(kFileSeekBegin)})
    {
        ASSERT_TRUE(Local().Seek(entry, 3, origin));
        EXPECT_EQ(Local().GetPosition(entry), 3u) << "origin " << origin;
    }
    // The offset is added to the length: 10 - 2 = 8.
    ASSERT_TRUE(Local().Seek(entry, -2, kFileSeekEnd));
    EXPECT_EQ(Local().GetPosition(entry), 8u);
    EXPECT_TRUE(Local().Close(entry));
}

TEST_F(LocalFileSystemTest, AbsolutePathsAndParents)
{
    FileSystem::SetCurrentDirectory("/data");
    EXPECT_EQ(Local().ToAbsolutePath("x"), "/data/x");
    EXPECT_EQ(Local().ToAbsolutePath("/abs/x"), "/abs/x");
    // With no current directory a relative path comes back as it was. This also clears the value
    // set above.
    FileSystem::SetCurrentDirectory("");
    EXPECT_EQ(Local().ToAbsolutePath("x"), "x");
    const char* home = std::getenv("HOME");
    if (home)
    {
        EXPECT_EQ(Local().ToAbsolutePath("~/x"), std::string(home) + "/x");
    }

    struct Case
    {
        const char* path;
        bool found;
        // The output string is filled with "unchanged" first, so a row that finds no parent also
        // proves that the string was left alone.
        const char* parent;
    };
    const Case cases[] = {
        {"a\\b\\c\\", true, "a/b"}, {"/a", true, ""}, {"/", false, "unchanged"}, {"a/b/", true, "a"}, {"a", false, "unchanged"},
    };
    // Backslashes count as separators and one at the end is ignored, so "a\b\c\" is taken as a/b/c
    // and gives "a/b". "/a" has a parent, the empty string, while "a" and "/" have none.
    for (const Case& c : cases)
    {
        std::string parent = "unchanged";
        EXPECT_EQ(Local().GetParentDirectory(c.path, parent), c.found) << c.path;
        EXPECT_EQ(parent, c.parent) << c.path;
    }
}

TEST_F(LocalFileSystemTest, RecursiveDeleteRemovesALinkButNotTheFolderItPointsTo)
{
    const std::string target = PathOf("target");
    std::filesystem::create_directories(target + "/inner");
    WriteDiskFile(target + "/inner/kept", std::string("kept"));
    const std::string tree = PathOf("tree");
    std::filesystem::create_directories(tree + "/sub");
    WriteDiskFile(tree + "/sub/file", std::string("gone"));
    // The link sits inside the tree, so a delete that followed it would empty the target as well.
    std::filesystem::create_directory_symlink(target, tree + "/link");

    FileEntry treeEntry(tree);
    EXPECT_FALSE(treeEntry.Delete(false)) << "a folder with contents needs the recursive flag";
    EXPECT_TRUE(std::filesystem::exists(tree + "/sub/file"));
    EXPECT_TRUE(treeEntry.Delete(true));
    EXPECT_FALSE(std::filesystem::exists(tree));
    EXPECT_TRUE(std::filesystem::exists(target + "/inner/kept"));

    // The same rule when the entry itself is the link: the recursive flag must not lead through
    // it.
    std::filesystem::create_directory_symlink(target, PathOf("direct"));
    FileEntry link(PathOf("direct"));
    EXPECT_TRUE(link.Delete(true));
    EXPECT_FALSE(std::filesystem::is_symlink(PathOf("direct")));
    EXPECT_TRUE(std::filesystem::exists(target + "/inner/kept"));
}

// Both entries belong to one process and still have to conflict, so a lock must count per open
// handle and not per process.
TEST_F(LocalFileSystemTest, LockAgainstAnotherHolder)
{
    const std::string path = PathOf("locked");
    WriteDiskFile(path, std::string("data"));
    FileEntry holder(path);
    FileEntry other(path);
    ASSERT_TRUE(holder.Lock(kFileLockExclusive));
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    EXPECT_TRUE(IsFileLocked(m_Root.c_str())) << "a folder is locked when a file below it is";
    EXPECT_FALSE(other.Lock(kFileLockExclusive));
    EXPECT_EQ(other.GetHandle(), nullptr) << "a refused lock leaves the entry closed";
    EXPECT_FALSE(other.Lock(kFileLockShared));
    // Unlocking also closes the handle that Lock opened, as the null check after it shows.
    EXPECT_TRUE(holder.Lock(kFileUnlock));
    EXPECT_EQ(holder.GetHandle(), nullptr);
    EXPECT_FALSE(IsFileLocked(path.c_str()));
    // An entry that was refused before can be used again as soon as the holder lets go.
    EXPECT_TRUE(other.Lock(kFileLockShared));
    FileEntry reader(path);
    EXPECT_TRUE(reader.Lock(kFileLockShared)) << "shared locks do not conflict";
    EXPECT_TRUE(reader.Lock(kFileUnlock));
    EXPECT_TRUE(other.Lock(kFileUnlock));
    EXPECT_FALSE(other.Lock(kFileUnlock)) << "nothing is held any more";
}

TEST_F(LocalFileSystemTest, LockedEntryHandsItsHandleToAnAccessor)
{
    const std::string path = PathOf("locked");
    WriteDiskFile(path, std::string("data"));
    {
        // Scoped so that its destructor closes the file before the last check.
        FileAccessor accessor;
        FileEntry entry(path);
        ASSERT_TRUE(entry.Lock(kFileLockExclusive, &accessor));
        // The handle has moved to the accessor together with the lock, so the entry holds nothing
        // and the accessor's closing decides when the lock ends.
        EXPECT_EQ(entry.GetHandle(), nullptr);
        char buffer[4];
        uint64_t bytesRead = 0;
        EXPECT_TRUE(accessor.ReadAt(0, 4, buffer, &bytesRead));
        EXPECT_EQ(bytesRead, 4u);
        EXPECT_TRUE(IsFileLocked(path.c_str()));
    }
    EXPECT_FALSE(IsFileLocked(path.c_str())) << "closing the accessor gives the lock back";
}

TEST_F(LocalFileSystemTest, EnumerationOptionsSkipNamesAndFolders)
{
    // y.tmp is a folder and x.TMP a file, which lets the cases tell a rule on names from a rule on
    // files.
    for (const char* folder : {".git", "CVS", "y.tmp", "plain", ".hidden"})
        std::filesystem::create_directory(PathOf(folder));
    for (const char* file : {"a~", "b", "x.TMP", "plain/inner", ".hidden/deep"})
        WriteDiskFile(PathOf(file), std::string("1"));

    struct Case
    {
        uint32_t options;
        bool recursive;
        std::set<std::string> names;
    };
    // The name rule drops .git, .hidden, CVS and a~. The tmp rule ignores case and applies to
    // files only, so x.TMP goes and the folder y.tmp stays. With kEnumerateSkipFolders the
    // recursive listing loses CVS, y.tmp, plain and with it plain/inner, while the dot folders are
    // expected to stay and to be entered. The last row leaves the folders alone.
    const Case cases[] = {
        {kEnumerateSkipDotCvsAndBackupNames, false, {"b", "x.TMP", "y.tmp", "plain"}},
        {kEnumerateSkipTmpFiles, false, {".git", "CVS", "y.tmp", "plain", ".hidden", "a~", "b"}},
        {kEnumerateSkipFolders, true, {".git", ".hidden", ".hidden/deep", "a~", "b", "x.TMP"}},
        {kEnumerateSkipFiles | kEnumerateSkipHiddenFiles, true, {".git", "CVS", "y.tmp", "plain", ".hidden"}},
    };
    for (const Case& c : cases)
    {
        FolderEntries records;
        EXPECT_TRUE(GetFileSystem().Enumerate(m_Root.c_str(), records, c.recursive, c.options));
        EXPECT_EQ(ListedNames(records, m_Root + "/"), c.names) << "options " << c.options;
    }
}

TEST_F(LocalFileSystemTest, EnumerationMarksAndFollowsALinkToAFolder)
{
    std::filesystem::create_directory(PathOf("real"));
    WriteDiskFile(PathOf("real/file"), std::string("1"));
    std::filesystem::create_directory(PathOf("listed"));
    std::filesystem::create_directory_symlink(PathOf("real"), PathOf("listed/link"));
    FolderEntries records;
    // The closing slash on the folder must not be doubled in the record paths.
    ASSERT_TRUE(GetFileSystem().Enumerate(PathOf("listed/").c_str(), records, true, 0));
    // Stops the test here, since the records are indexed below.
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::string(records[0].path), PathOf("listed/link"));
    EXPECT_TRUE(records[0].isFolder);
    EXPECT_TRUE(records[0].isSymLink);
    EXPECT_FALSE(records[0].isHidden);
    // The contents are listed under the link's path, not under real/, and come after the link's
    // own record.
    EXPECT_EQ(std::string(records[1].path), PathOf("listed/link/file"));
    EXPECT_FALSE(records[1].modificationTime.IsZero());
    FolderEntries missing;
    EXPECT_FALSE(GetFileSystem().Enumerate(PathOf("nothing").c_str(), missing, false, 0));
}

// LocalFileSystemPosix::SetFileFlags answers true without touching the file, so these rows can
// pass only with a handler that applies the flags.
TEST_F(LocalFileSystemTest, FileFlagsSetAndClearTheBackupExclusion)
{
    const std::string path = PathOf("flagged");
    WriteDiskFile(path, std::string("1"));
    if (!SetExcludedFromBackup(path.c_str(), true))
        GTEST_SKIP() << "this file system keeps no user attributes";
    // The probe left the file excluded. Clearing it makes the first row prove that the attribute
    // gets set.
    SetExcludedFromBackup(path.c_str(), false);
    struct Case
    {
        uint32_t mask;
        uint32_t flags;
        bool excludedAfter;
    };
    // Mask 11 covers bits 1, 2 and 8, and flags 3 contain bit 1, so the file becomes excluded.
    // Mask 10 with flags 0 removes that through bit 8, and {1, 0} leaves it in place.
    const Case cases[] = {{11, 3, true}, {1, 0, true}, {10, 0, false}, {1, 1, true}, {8, 0, false}, {2, 2, false}};
    FileEntry entry(path);
    for (const Case& c : cases)
    {
        EXPECT_TRUE(entry.SetFileFlags(c.mask, c.flags));
        EXPECT_EQ(IsExcludedFromBackup(path.c_str()), c.excludedAfter) << c.mask << "/" << c.flags;
    }
}

TEST_F(LocalFileSystemTest, UserConfigFolderNeedsHome)
{
    const char* saved = std::getenv("HOME");
    // Copied before the environment changes, because the pointer from getenv may not survive
    // unsetenv or setenv.
    const std::string home = saved ? saved : "";
    unsetenv("HOME");
    EXPECT_EQ(Local().GetUserConfigFolder(), "");
    // Only .config is made here; the folder below it is left for the call to create and announce.
    std::filesystem::create_directory(PathOf(".config"));
    setenv("HOME", m_Root.c_str(), 1);
    {
        LogCapture capture;
        EXPECT_EQ(Local().GetUserConfigFolder(), PathOf(".config/kolvi3d"));
        ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
        EXPECT_EQ(capture.GetConsoleLines()[0].text, "Creating user config folder: " + PathOf(".config/kolvi3d") + "\n");
        // The second call finds the folder in place, so the path is the same and the line count
        // stays at 1.
        EXPECT_EQ(Local().GetUserConfigFolder(), PathOf(".config/kolvi3d"));
        EXPECT_EQ(capture.GetConsoleLines().size(), 1u) << "an existing folder is not announced";
    }
    EXPECT_TRUE(std::filesystem::is_directory(PathOf(".config/kolvi3d")));
    if (saved)
        setenv("HOME", home.c_str(), 1);
}

TEST_F(LocalFileSystemTest, DiskSpaceOfAMissingPathIsReported)
{
    uint64_t bytes = 0;
    EXPECT_TRUE(GetFileSystem().GetAvailableDiskSpace(m_Root.c_str(), bytes));
    EXPECT_GT(bytes, 0u);
    LogCapture capture;
    // Failure has to be both returned and logged, with the system error number and the path in the
    // line.
    EXPECT_FALSE(GetFileSystem().GetAvailableDiskSpace(PathOf("none/at/all").c_str(), bytes));
    ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
    EXPECT_EQ(capture.GetConsoleLines()[0].text,
              "statvfs failed with errno=" + std::to_string(ENOENT) + "; path was " + PathOf("none/at/all") + "\n");
}
