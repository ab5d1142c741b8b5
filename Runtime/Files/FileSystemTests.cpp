#include "Runtime/Files/FileSystem.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Files/Archive/ArchiveFileSystem.h"
#include "Runtime/Files/Archive/ArchiveTestSupport.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/HandlerChain.h"
#include "Runtime/Files/LocalFileSystem.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Testing/LogCapture.h"

namespace
{
Bytes ToBytes(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

std::string ReadAll(FileAccessor& file)
{
    std::string text(size_t(file.GetLength()), '\0');
    uint64_t bytesRead = 0;
    file.ReadAt(0, text.size(), text.data(), &bytesRead);
    text.resize(size_t(bytesRead));
    return text;
}

class PlayerDataTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_Data = PathOf("Data");
        std::filesystem::create_directories(m_Data + "/shadow");
        WriteDiskFile(m_Data + "/both.txt", std::string("from disk"));
        WriteDiskFile(m_Data + "/diskonly.txt", std::string("disk only"));
        const std::vector<TestNode> nodes = {
            {"both.txt", ToBytes("from archive")},
            {"archiveonly.txt", ToBytes("archive only")},
            {"shadow", ToBytes("a file in the archive")},
            {"dir", {}, kArchiveNodeDirectory},
        };
        ASSERT_TRUE(WriteTestArchive(m_Data + "/" + kPlayerDataArchiveName, nodes, kCompressionLz4, 0x20000));
        FileSystem::SetCurrentDirectory(m_Data.c_str());
    }

    void Mount() { GetFileSystem().MountPlayerDataArchive(m_Data.c_str(), (m_Data + "/" + kPlayerDataArchiveName).c_str()); }

    std::string m_Data;
};
} // namespace

TEST_F(PlayerDataTest, MountedArchiveIsAskedBeforeTheDisk)
{
    LogCapture capture;
    Mount();
    EXPECT_TRUE(capture.GetConsoleLines().empty());
    ASSERT_NE(GetFileSystem().GetPlayerDataArchive(), nullptr);
    EXPECT_STREQ(GetFileSystem().GetRootHandler()->GetName(), "Chain");

    struct Case
    {
        std::string path;
        const char* handler;
        const char* text;
    };
    const Case cases[] = {
        {"both.txt", "Archive", "from archive"},
        {m_Data + "/both.txt", "Archive", "from archive"},
        {"archiveonly.txt", "Archive", "archive only"},
        {m_Data + "/diskonly.txt", "Local", "disk only"},
    };
    for (const Case& c : cases)
    {
        FileAccessor file;
        ASSERT_TRUE(file.Open(c.path.c_str(), kFileReadMode)) << c.path;
        EXPECT_STREQ(static_cast<FileSystemHandler*>(file.GetEntry().GetIOHandler())->GetName(), c.handler) << c.path;
        EXPECT_EQ(ReadAll(file), c.text) << c.path;
    }

    FileEntry shadow(m_Data + "/shadow");
    EXPECT_FALSE(shadow.IsDirectory()) << "the archive's answer wins over the disk folder";
    FileEntry dir("dir");
    EXPECT_TRUE(dir.IsDirectory());

    FileAccessor failed;
    EXPECT_FALSE(failed.Open((m_Data + "/missing.txt").c_str(), kFileReadMode));
    EXPECT_STREQ(failed.GetEntry().GetOwner()->GetName(), "Local") << "a failed open leaves the entry with the local handler";
    EXPECT_EQ(failed.GetEntry().GetError(), kFileErrorNotFound);
}

TEST_F(PlayerDataTest, SecondMountIsRefusedAndTheFirstStays)
{
    Mount();
    ArchiveFileSystem* first = GetFileSystem().GetPlayerDataArchive();
    LogCapture capture;
    Mount();
    ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
    EXPECT_EQ(capture.GetConsoleLines()[0].text, "Player data archive is already mounted!");
    EXPECT_EQ(GetFileSystem().GetPlayerDataArchive(), first);
}

TEST_F(PlayerDataTest, MissingOrBrokenArchiveLeavesTheLocalRoot)
{
    LogCapture capture;
    GetFileSystem().MountPlayerDataArchive(m_Data.c_str(), (m_Data + "/absent.kolvi3d").c_str());
    EXPECT_TRUE(capture.GetConsoleLines().empty());
    EXPECT_TRUE(capture.GetMessages().empty());

    const std::string broken = m_Data + "/broken.kolvi3d";
    WriteDiskFile(broken, std::string("not an archive at all"));
    GetFileSystem().MountPlayerDataArchive(m_Data.c_str(), broken.c_str());
    const std::vector<CapturedConsoleLine> lines = capture.GetConsoleLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const CapturedConsoleLine& line) {
                                return line.text == "Failed to install Player data archive: " + broken + "!";
                            }),
              1);
    EXPECT_EQ(capture.CountMessage("Unable to read header from archive file: " + broken), 1u);
    EXPECT_EQ(GetFileSystem().GetPlayerDataArchive(), nullptr);
    EXPECT_STREQ(GetFileSystem().GetRootHandler()->GetName(), "Local");
}

TEST_F(PlayerDataTest, EnumerationListsTheArchiveThenTheDisk)
{
    Mount();
    FolderEntries records;
    ASSERT_TRUE(GetFileSystem().Enumerate(m_Data.c_str(), records, false, 0));
    std::vector<std::string> paths;
    for (const FolderEntry& record : records)
        paths.push_back(record.path);
    const std::vector<std::string> archiveNames = {m_Data + "/archiveonly.txt", m_Data + "/both.txt", m_Data + "/dir",
                                                   m_Data + "/shadow"};
    ASSERT_GE(paths.size(), archiveNames.size());
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 4), archiveNames);
    std::vector<std::string> diskNames(paths.begin() + 4, paths.end());
    std::sort(diskNames.begin(), diskNames.end());
    const std::vector<std::string> expectedDisk = {m_Data + "/both.txt", m_Data + "/data.kolvi3d", m_Data + "/diskonly.txt",
                                                   m_Data + "/shadow"};
    EXPECT_EQ(diskNames, expectedDisk);
}

TEST_F(FileSystemTest, MemoryPathsNameOneNode)
{
    MemoryFileSystem* memory = GetFileSystem().AcquireMemoryFileSystem();
    EXPECT_EQ(GetFileSystem().AcquireMemoryFileSystem(), memory);
    ASSERT_TRUE(CreateDirectory("mem:/Bundles"));
    ASSERT_TRUE(WriteBytesToFile("payload", 7, "mem:/Bundles/A.bin"));
    for (const char* path : {"mem:/Bundles/A.bin", "mem:/bundles/a.bin/", "mem:bundles/a.bin"})
    {
        std::string text;
        EXPECT_TRUE(ReadStringFromFile(text, path)) << path;
        EXPECT_EQ(text, "payload") << path;
        FileEntry entry(path);
        EXPECT_EQ(entry.GetOwner(), memory) << path;
    }
    FolderEntries records;
    ASSERT_TRUE(GetFileSystem().Enumerate("mem:/bundles", records, false, 0));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_STREQ(records[0].path, "mem:/bundles/a.bin");
    EXPECT_EQ(GetFileSystem().ToAbsolutePath("mem:/x"), "mem:/x");
    EXPECT_TRUE(GetFileSystem().IsAbsolutePath("mem:/x"));
}

TEST_F(FileSystemTest, AcquiringTheMemoryFileSystemTwiceMountsItOnce)
{
    MemoryFileSystem* memory = GetFileSystem().AcquireMemoryFileSystem();
    GetFileSystem().AcquireMemoryFileSystem();
    GetFileSystem().UnmountHandler(memory);
    FileEntry entry("mem:/x");
    EXPECT_STREQ(entry.GetOwner()->GetName(), "Local") << "one unmount removed the only occurrence";
}

TEST_F(FileSystemTest, LastMountedClaimingHandlerServesAPath)
{
    MemoryFileSystem first("w:\\");
    MemoryFileSystem second("w:\\");
    GetFileSystem().MountHandler(nullptr);
    GetFileSystem().MountHandler(&first);
    GetFileSystem().MountHandler(&second);
    GetFileSystem().MountHandler(&first);
    FileEntry entry("w:\\dir\\file");
    EXPECT_EQ(entry.GetOwner(), &first) << "the handler is chosen on the path as written";
    EXPECT_STREQ(entry.GetPath(), "w:/dir/file");
    GetFileSystem().UnmountHandler(&first);
    entry.SetPath("w:\\dir\\file");
    EXPECT_EQ(entry.GetOwner(), &second);
    GetFileSystem().UnmountHandler(&second);
    entry.SetPath("w:\\dir\\file");
    EXPECT_EQ(entry.GetOwner(), GetFileSystem().GetLocalHandler());
}

TEST_F(FileSystemTest, EntryPathsAreCutAndComponentsFound)
{
    const std::string longPath(1500, 'a');
    FileEntry entry(longPath);
    EXPECT_EQ(std::strlen(entry.GetPath()), kMaxFilePathLength);
    entry.SetPath("a/b\\c");
    EXPECT_STREQ(entry.GetPath(), "a/b/c");
    EXPECT_STREQ(entry.GetLastPathComponent(), "c");
    FileEntry copy(entry);
    EXPECT_STREQ(copy.GetPath(), "a/b/c");
    EXPECT_EQ(copy.GetOwner(), entry.GetOwner());

    FileEntry unbound;
    EXPECT_EQ(unbound.GetLength(), 0u);
    EXPECT_FALSE(unbound.Exists());
    FileAccessor accessor;
    EXPECT_TRUE(accessor.Close()) << "an accessor that never opened closes trivially";
    EXPECT_FALSE(accessor.Read(1, nullptr, nullptr));
}

TEST_F(FileSystemTest, CurrentDirectoryIsJoinedToRelativePaths)
{
    EXPECT_EQ(FileSystem::SetCurrentDirectory("/data"), "");
    EXPECT_EQ(GetFileSystem().ToAbsolutePath("x"), "/data/x");
    EXPECT_EQ(FileSystem::SetCurrentDirectory(std::string(2000, 'c').c_str()), "/data");
    EXPECT_EQ(FileSystem::GetCurrentDirectory().size(), kMaxFilePathLength);
    ResetCurrentDirectory();
    EXPECT_EQ(FileSystem::GetCurrentDirectory(), "");
}

TEST_F(FileSystemTest, ChainDeleteRecursiveAnswersWhetherItWorked)
{
    HandlerChain chain;
    chain.Add(GetFileSystem().GetLocalHandler());
    FileEntry entry;
    entry.SetPathUnconverted(PathOf("none").c_str(), &chain);
    EXPECT_EQ(entry.GetOwner(), &chain);
    EXPECT_FALSE(chain.DeleteRecursive(entry));
    EXPECT_TRUE(GetFileSystem().GetLocalHandler()->DeleteRecursive(entry)) << "the default answers true regardless";
    EXPECT_EQ(chain.GetLength(entry), 0u);
    EXPECT_TRUE(chain.GetLastModificationTime(entry).IsZero());
}
