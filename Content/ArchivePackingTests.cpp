/*
 * Checks header recognition, a round trip from folder to archive and back, and two refusals. The
 * round trip writes real files, collects and packs them, then compares each node the reader lists
 * with the collected file at the same index. Serialized input comes from the content writer, so
 * its header is a genuine one.
 */
#include "Content/ArchivePacking.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Content/SerializedFileWriter.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
std::vector<uint8_t> EmptySerializedFile()
{
    return SerializedFileWriter(SerializedFileLayout{}).Write();
}
} // namespace

class ArchivePackingTest : public FileSystemTest
{
};

TEST_F(ArchivePackingTest, SerializedFilesAreRecognisedByTheirHeader)
{
    const std::vector<uint8_t> file = EmptySerializedFile();
    EXPECT_TRUE(IsSerializedFileData(file));
    std::vector<uint8_t> longer = file;
    // The header still states the old size, now one byte less than the data.
    longer.push_back(0);
    std::vector<uint8_t> tooNew = file;
    // Byte 11 is the lowest byte of the big-endian version at bytes 8 to 11, so the version reads
    // at least 16.
    tooNew[11] = 16;
    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Four bytes are too few for a header, and text of 'a' would state a file size of 0x61616161
    // instead of 32.
    for (const Case& test : {Case{"short", {0, 0, 0, 1}}, Case{"size differs", longer}, Case{"version too new", tooNew},
                             Case{"text", std::vector<uint8_t>(32, 'a')}})
        EXPECT_FALSE(IsSerializedFileData(test.bytes)) << test.name;
}

TEST_F(ArchivePackingTest, FolderPacksIntoNodesThatReadBack)
{
    std::filesystem::create_directories(PathOf("data/sub"));
    const std::vector<uint8_t> level = EmptySerializedFile();
    WriteDiskFile(PathOf("data/level0"), Bytes(level.begin(), level.end()));
    WriteDiskFile(PathOf("data/sub/level0.resS"), MakeMixedBytes(70000));
    WriteDiskFile(PathOf("data/a.txt"), std::string("text"));

    std::vector<ArchivePackFile> files;
    ASSERT_TRUE(CollectFolderForPacking(PathOf("data").c_str(), files));
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(files[0].path, "a.txt");
    EXPECT_EQ(files[1].path, "level0");
    EXPECT_EQ(files[2].path, "sub/level0.resS");
    ArchivePackOptions options;
    // Blocks of 32768 bytes make the 70000-byte file span several, so reading it back has to cross
    // block boundaries.
    options.blockSize = 0x8000;
    ASSERT_TRUE(PackArchive(PathOf("data.kolvi3d").c_str(), files, options));

    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    ASSERT_EQ(reader->Open(PathOf("data.kolvi3d").c_str(), 0), kArchiveResultOk);
    EXPECT_EQ(reader->GetHeader().signature, "KolviFS");
    ASSERT_EQ(reader->GetNodes().size(), 3u);
    for (size_t i = 0; i < files.size(); ++i)
    {
        const ArchiveNode& node = reader->GetNodes()[i];
        EXPECT_EQ(node.path, files[i].path);
        // Only level0, at index 1 in sorted order, has a serialized header.
        EXPECT_EQ(node.flags, i == 1 ? uint32_t(kArchiveNodeSerializedFile) : 0u) << node.path;
        std::vector<uint8_t> bytes(size_t(node.size));
        uint64_t got = 0;
        EXPECT_TRUE(reader->Read(node.offset, node.size, bytes.data(), &got)) << node.path;
        EXPECT_EQ(bytes, files[i].bytes) << node.path;
    }
    reader->ReleaseFile();
    reader->Release();
}

TEST_F(ArchivePackingTest, RefusesATakenPathAndAMissingFolder)
{
    LogCapture log;
    // The contents differ, so it is the repeated path alone that is refused.
    EXPECT_FALSE(PackArchive(PathOf("twice.kolvi3d").c_str(), {{"level0", {1}}, {"level0", {2}}}));
    EXPECT_FALSE(log.GetMessages().empty());
    std::vector<ArchivePackFile> files;
    EXPECT_FALSE(CollectFolderForPacking(PathOf("missing").c_str(), files));
    EXPECT_EQ(log.CountMessage("Unable to list the folder to pack: " + PathOf("missing")), 1u);
}
