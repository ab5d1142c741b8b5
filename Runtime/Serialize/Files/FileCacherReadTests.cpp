/*
 * Runs the block reader on real files in the test's directory: block bounds, reads beyond the end,
 * and a file replaced between two readers.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <numeric>

#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Serialize/Files/FileCacherRead.h"
#include "Runtime/Serialize/Transfer/CachedReader.h"
#include "Testing/LogCapture.h"

using FileCacherReadTest = FileSystemTest;

TEST_F(FileCacherReadTest, BlocksComeFromTheFileAndTheLastOneIsShorter)
{
    Bytes bytes(20000);
    std::iota(bytes.begin(), bytes.end(), uint8_t(0));
    const std::string path = m_Root + "/data.bin";
    WriteDiskFile(path, bytes);

    FileCacherRead file(path.c_str(), kSerializedFileBlockSize);
    ASSERT_TRUE(file.Exists());
    EXPECT_EQ(file.GetLength(), 20000u);
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    file.LockBlock(2, start, end);
    ASSERT_NE(start, nullptr);
    // Two whole blocks take 14336 bytes, so 5664 are left for block 2.
    EXPECT_EQ(uint64_t(end - start), 20000u - 2 * kSerializedFileBlockSize);
    EXPECT_EQ(start[0], bytes[2 * kSerializedFileBlockSize]);
    file.UnlockBlock(2);
    // Block 3 would start at 21504, beyond the 20000 bytes, so no data is handed out.
    file.LockBlock(3, start, end);
    EXPECT_EQ(start, nullptr);
    file.UnlockBlock(3);

    CachedReader reader;
    // The range from 7000 to 20000 crosses the block borders at 7168 and 14336, so the bytes are
    // joined from all three blocks.
    reader.InitRead(file, 7000, 13000);
    Bytes out(13000);
    reader.ReadBytes(out.data(), out.size());
    EXPECT_EQ(out, Bytes(bytes.begin() + 7000, bytes.end()));
    EXPECT_EQ(reader.End(), 20000u);
}

TEST_F(FileCacherReadTest, DirectReadPastTheEndIsReported)
{
    const std::string path = m_Root + "/short.bin";
    WriteDiskFile(path, Bytes(10, 7));
    FileCacherRead file(path.c_str(), 8);
    LogCapture log;
    // Filled with 0xFF so that zeroed bytes can be told from untouched ones: byte 9 is the file's
    // last and byte 10 the first zeroed.
    Bytes out(16, 0xFF);
    file.ReadDirect(out.data(), 0, 16);
    EXPECT_EQ(log.CountMessage("m_FileSize - position < size"), 1u);
    EXPECT_EQ(out[9], 7);
    EXPECT_EQ(out[10], 0);
}

TEST_F(FileCacherReadTest, FileReplacedAfterItsReaderIsGoneIsReadAfresh)
{
    const std::string path = m_Root + "/level0";
    WriteDiskFile(path, Bytes(100, 1));
    const uint8_t* start = nullptr;
    const uint8_t* end = nullptr;
    {
        // The inner scope destroys the first reader, and with it the service's handle, before the
        // file is replaced.
        FileCacherRead first(path.c_str(), 64);
        first.LockBlock(0, start, end);
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(start[0], 1);
        first.UnlockBlock(0);
    }
    WriteDiskFile(m_Root + "/next", Bytes(100, 2));
    // The new file takes over the old name. A handle still open on the old one would go on giving
    // ones where twos are expected.
    std::filesystem::rename(m_Root + "/next", path);

    FileCacherRead second(path.c_str(), 64);
    second.LockBlock(1, start, end);
    ASSERT_NE(start, nullptr);
    // Block 1 covers bytes 64 to 99 of the 100.
    EXPECT_EQ(end - start, 36);
    EXPECT_EQ(start[0], 2);
    second.UnlockBlock(1);
}
