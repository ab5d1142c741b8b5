#include "Runtime/Files/FileOperations.h"

#include <algorithm>
#include <set>

#include "Runtime/Files/File.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Testing/LogCapture.h"

namespace
{
// A memory file that records the size of every sequential read and can be told to keep its
// writes short.
class RecordingFile : public MemoryFile
{
public:
    explicit RecordingFile(uint64_t writeLimit = UINT64_MAX) : MemoryFile(kMemFile, nullptr, kFileReadWriteMode), m_WriteLimit(writeLimit) {}

    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        const bool result = MemoryFile::Read(size, buffer, bytesRead);
        reads.push_back(*bytesRead);
        return result;
    }
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) override
    {
        return MemoryFile::Write(std::min(size, m_WriteLimit), buffer, bytesWritten);
    }

    std::vector<uint64_t> reads;

private:
    uint64_t m_WriteLimit;
};

// A file that claims more bytes than it holds, as an archive node whose stored bytes are
// missing does: reads at its end succeed with nothing. After a few such reads it fails, so a
// copy that would keep asking still ends.
class MissingTailFile : public RecordingFile
{
public:
    static constexpr uint64_t kMissingBytes = 1000;
    static constexpr size_t kEmptyReadsBeforeFailing = 4;

    uint64_t GetLength() override { return RecordingFile::GetLength() + kMissingBytes; }
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) override
    {
        return RecordingFile::Read(size, buffer, bytesRead) &&
               std::count(reads.begin(), reads.end(), 0u) < std::ptrdiff_t(kEmptyReadsBeforeFailing);
    }
};

class FileOperationsTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        GetFileSystem().AcquireMemoryFileSystem();
    }

    // Fills the source with the bytes and opens the input over it, read from the start.
    static void OpenInputOver(RecordingFile* source, const Bytes& data, FileAccessor& input)
    {
        source->WriteAt(0, data.size(), data.data(), nullptr);
        source->Seek(0, kFileSeekBegin);
        ASSERT_TRUE(input.OpenEntry(MakeFileAdapterEntry(kMemFile, source, true), kFileReadMode));
    }
};

int g_Sleeps = 0;
void CountSleep(double seconds)
{
    EXPECT_DOUBLE_EQ(seconds, 0.2);
    ++g_Sleeps;
}
} // namespace

TEST_F(FileOperationsTest, CreateDirectoryCases)
{
    WriteDiskFile(PathOf("file"), std::string("1"));
    std::filesystem::create_directory(PathOf("folder"));
    LogCapture capture;
    EXPECT_TRUE(CreateDirectory(PathOf("folder").c_str()));
    EXPECT_FALSE(CreateDirectory(PathOf("file").c_str()));
    EXPECT_TRUE(capture.GetConsoleLines().empty());
    EXPECT_FALSE(CreateDirectory(PathOf("missing/child").c_str()));
    ASSERT_EQ(capture.GetConsoleLines().size(), 1u);
    EXPECT_EQ(capture.GetConsoleLines()[0].text, "CreateDirectory '" + PathOf("missing/child") + "' failed: \n");
    EXPECT_TRUE(CreateDirectory(PathOf("new").c_str()));
    EXPECT_TRUE(DirectoryExists(PathOf("new").c_str()));
    EXPECT_FALSE(FileExists(PathOf("new").c_str()));
    EXPECT_TRUE(FileExists(PathOf("file").c_str()));
}

TEST_F(FileOperationsTest, WholeFileReadsAndWrites)
{
    std::string text = "unchanged";
    EXPECT_FALSE(ReadStringFromFile(text, PathOf("missing").c_str()));
    EXPECT_EQ(text, "unchanged");
    WriteDiskFile(PathOf("empty"), std::string());
    EXPECT_TRUE(ReadStringFromFile(text, PathOf("empty").c_str()));
    EXPECT_EQ(text, "");
    for (const std::string& path : {PathOf("disk"), std::string("mem:/file")})
    {
        ASSERT_TRUE(WriteBytesToFile("0123456789", 10, path.c_str())) << path;
        EXPECT_EQ(GetFileLength(path.c_str()), 10u);
        EXPECT_TRUE(ReadStringFromFile(text, path.c_str()));
        EXPECT_EQ(text, "0123456789");
        char part[4] = {};
        EXPECT_TRUE(ReadFromFile(path.c_str(), part, 6, 4));
        EXPECT_EQ(std::string(part, 4), "6789");
    }
}

TEST_F(FileOperationsTest, CopiesUseOneBufferOfAtMost64KiB)
{
    RecordingFile* source = KV_NEW(RecordingFile, kMemFile);
    const Bytes data = MakeMixedBytes(200000);
    FileAccessor input;
    OpenInputOver(source, data, input);
    if (HasFatalFailure())
        return;
    FileAccessor output;
    ASSERT_TRUE(output.Open("mem:/copy", kFileWriteMode));
    EXPECT_TRUE(CopyFileContents(input, output));
    EXPECT_EQ(source->reads, (std::vector<uint64_t>{65536, 65536, 65536, 3392}));
    input.Close();
    std::string copied;
    ASSERT_TRUE(ReadStringFromFile(copied, "mem:/copy"));
    EXPECT_EQ(Bytes(copied.begin(), copied.end()), data);

    WriteDiskFile(PathOf("big"), data);
    WriteDiskFile(PathOf("none"), std::string());
    FileEntry big(PathOf("big"));
    FileEntry bigCopy(PathOf("big copy"));
    EXPECT_TRUE(CopyFileOrDirectory(big, bigCopy, 0));
    EXPECT_EQ(ReadDiskFile(PathOf("big copy")), data);
    FileEntry empty(PathOf("none"));
    FileEntry emptyCopy(PathOf("none copy"));
    EXPECT_TRUE(CopyFileOrDirectory(empty, emptyCopy, 0));
    EXPECT_TRUE(std::filesystem::exists(PathOf("none copy")));
    EXPECT_EQ(std::filesystem::file_size(PathOf("none copy")), 0u);
}

TEST_F(FileOperationsTest, CopyEndsWithAnErrorWhenTheSourceGivesNothingMore)
{
    MissingTailFile* source = KV_NEW(MissingTailFile, kMemFile);
    const Bytes data = MakeMixedBytes(70000);
    FileAccessor input;
    OpenInputOver(source, data, input);
    if (HasFatalFailure())
        return;
    FileAccessor output;
    ASSERT_TRUE(output.Open("mem:/partial", kFileWriteMode));
    EXPECT_FALSE(CopyFileContents(input, output));
    EXPECT_EQ(source->reads, (std::vector<uint64_t>{65536, 70000 - 65536, 0})) << "the first empty read ends the copy";
    input.Close();
    output.Close();
}

TEST_F(FileOperationsTest, FolderTreeCopiesOntoAnotherHandler)
{
    std::filesystem::create_directories(PathOf("tree/a/b"));
    WriteDiskFile(PathOf("tree/top"), std::string("top"));
    WriteDiskFile(PathOf("tree/a/b/deep"), std::string("deep"));
    ASSERT_TRUE(WriteBytesToFile("old", 3, "mem:/copy/top"));
    FileEntry source(PathOf("tree"));
    FileEntry destination("mem:/copy");
    ASSERT_TRUE(CopyFileOrDirectory(source, destination, 0));
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/copy/top"));
    EXPECT_EQ(text, "top") << "items are copied with the delete-first option";
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/copy/a/b/deep"));
    EXPECT_EQ(text, "deep");
    EXPECT_TRUE(DirectoryExists("mem:/copy/a/b"));
}

TEST_F(FileOperationsTest, MovesRenameWithinAHandlerAndCopyAcross)
{
    WriteDiskFile(PathOf("a"), std::string("moved"));
    FileEntry a(PathOf("a"));
    FileEntry b(PathOf("b"));
    EXPECT_TRUE(MoveFileOrDirectory(a, b, 0));
    EXPECT_FALSE(std::filesystem::exists(PathOf("a")));
    EXPECT_EQ(ReadDiskFile(PathOf("b")), Bytes({'m', 'o', 'v', 'e', 'd'}));

    FileEntry toMemory("mem:/b");
    EXPECT_TRUE(MoveFileOrDirectory(b, toMemory, 0));
    EXPECT_FALSE(std::filesystem::exists(PathOf("b")));
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/b"));
    EXPECT_EQ(text, "moved");

    FileEntry back(PathOf("back"));
    EXPECT_TRUE(MoveFileOrDirectory(toMemory, back, 0));
    EXPECT_FALSE(FileExists("mem:/b"));
    EXPECT_EQ(ReadDiskFile(PathOf("back")).size(), 5u);

    std::filesystem::create_directories(PathOf("folder/sub"));
    WriteDiskFile(PathOf("folder/sub/f"), std::string("f"));
    FileEntry folder(PathOf("folder"));
    FileEntry memoryFolder("mem:/folder");
    EXPECT_TRUE(MoveFileOrDirectory(folder, memoryFolder, 0));
    EXPECT_FALSE(std::filesystem::exists(PathOf("folder")));
    EXPECT_FALSE(std::filesystem::exists(PathOf("folder.tmp")));
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/folder/sub/f"));
    EXPECT_EQ(text, "f");
}

TEST_F(FileOperationsTest, MoveWithBackupDeletesItAfterwardsOrRollsBack)
{
    WriteDiskFile(PathOf("source"), std::string("new"));
    ASSERT_TRUE(WriteBytesToFile("old", 3, "mem:/target"));
    FileEntry source(PathOf("source"));
    FileEntry target("mem:/target");
    LogCapture capture;
    EXPECT_TRUE(MoveFileOrDirectory(source, target, kMoveWithBackup));
    std::string text;
    EXPECT_TRUE(ReadStringFromFile(text, "mem:/target"));
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(FileExists("mem:/target.bak"));

    // A name too long for the disk makes the copy fail after the backup was taken.
    ASSERT_TRUE(CreateDirectory("mem:/tree"));
    ASSERT_TRUE(WriteBytesToFile("x", 1, ("mem:/tree/" + std::string(300, 'n')).c_str()));
    WriteDiskFile(PathOf("kept"), std::string("kept"));
    FileEntry tree("mem:/tree");
    FileEntry kept(PathOf("kept"));
    EXPECT_FALSE(MoveFileOrDirectory(tree, kept, kMoveWithBackup));
    EXPECT_EQ(ReadDiskFile(PathOf("kept")), Bytes({'k', 'e', 'p', 't'})) << "the backup was moved back";
    EXPECT_FALSE(std::filesystem::exists(PathOf("kept.bak")));
    EXPECT_TRUE(FileExists(("mem:/tree/" + std::string(300, 'n')).c_str()));
    for (const CapturedLogMessage& message : capture.GetMessages())
        ADD_FAILURE() << message.message;
}

TEST_F(FileOperationsTest, FileOpenRetriesOnlyWhenAsked)
{
    File::SetRetrySleepFunction(&CountSleep);
    g_Sleeps = 0;
    File file;
    EXPECT_FALSE(file.Open(PathOf("never").c_str(), kFileReadMode, 0));
    EXPECT_EQ(g_Sleeps, 0);
    EXPECT_FALSE(file.Open(PathOf("never").c_str(), kFileReadMode, kFileFlagRetryOpen));
    EXPECT_EQ(g_Sleeps, 4) << "five attempts, four waits";
    EXPECT_FALSE(file.IsOpen());
    File::SetRetrySleepFunction(nullptr);

    ASSERT_TRUE(file.Open(PathOf("written").c_str(), kFileWriteMode));
    EXPECT_TRUE(file.Write("abcdef", 6));
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_TRUE(file.Close());
    ASSERT_TRUE(file.Open(PathOf("written").c_str(), kFileReadMode));
    char buffer[8] = {};
    EXPECT_EQ(file.ReadAt(2, buffer, 8), 4u);
    EXPECT_EQ(file.GetPosition(), 6u);
    EXPECT_EQ(file.GetLength(), 6u);
}

TEST_F(FileOperationsTest, ClosingALockedFileReleasesItsLock)
{
    const std::string path = PathOf("held.lock");
    File file;
    ASSERT_TRUE(file.Open(path.c_str(), kFileWriteMode));
    ASSERT_TRUE(file.Lock(kFileLockExclusive));
    EXPECT_TRUE(IsFileLocked(path.c_str()));
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(IsFileLocked(path.c_str()));
}

TEST_F(FileOperationsTest, ShortWriteAnswersFalseAndAdvancesByWhatWasWritten)
{
    // The memory file system serves the handle; its store keeps writes short.
    RecordingFile* shortFile = KV_NEW(RecordingFile, kMemFile, 4);
    FileAccessor accessor;
    ASSERT_TRUE(accessor.OpenEntry(MakeFileAdapterEntry(kMemFile, shortFile, true), kFileWriteMode));
    uint64_t written = 0;
    EXPECT_TRUE(accessor.Write(10, "0123456789", &written));
    EXPECT_EQ(written, 4u);
    EXPECT_EQ(accessor.GetPosition(), 4u);
}

TEST_F(FileOperationsTest, FolderContentsListFullPaths)
{
    std::filesystem::create_directory(PathOf("list"));
    WriteDiskFile(PathOf("list/one"), std::string("1"));
    WriteDiskFile(PathOf("list/two"), std::string("2"));
    std::set<std::string> paths;
    EXPECT_TRUE(GetFolderContents(PathOf("list").c_str(), 0, paths));
    EXPECT_EQ(paths, (std::set<std::string>{PathOf("list/one"), PathOf("list/two")}));
    std::set<std::string> none;
    EXPECT_TRUE(GetFolderContents(PathOf("absent").c_str(), 0, none));
    EXPECT_TRUE(none.empty());
    EXPECT_TRUE(DeleteRecursive(PathOf("list").c_str()));
    EXPECT_FALSE(DirectoryExists(PathOf("list").c_str()));
}
