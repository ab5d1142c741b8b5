/*
 * Checks which reads and writes reach the file and which stay in the stream's buffer, by counting
 * the handler's read calls and watching the file's length. The fixture writes a 5000-byte file,
 * one full page of 4096 bytes and a last one of 904, and opens it for the read tests; the write
 * test opens a file of its own. Each stream is a local of its test, so it is gone before TearDown
 * destroys the accessor it points to.
 */
#include "Runtime/GI/Realtime/DataFiles/KolviGeoStream.h"

#include <memory>

#include "Runtime/GI/Realtime/DataFiles/GIFilesTestSupport.h"

namespace
{
class KolviGeoStreamTest : public GIFilesTest
{
protected:
    void SetUp() override
    {
        GIFilesTest::SetUp();
        m_Files = &Mount<CountingMemoryFileSystem>("count:/");
        m_Bytes.resize(5000);
        // The i / 256 term keeps the pattern from repeating every 256 bytes: byte 0 is 0 and byte
        // 4096 is 16, so data from the wrong page shows.
        for (size_t i = 0; i < m_Bytes.size(); ++i)
            m_Bytes[i] = uint8_t(i * 7 + i / 256);
        WriteThroughFront("count:/file", m_Bytes);
        m_File = std::make_unique<FileAccessor>();
        ASSERT_TRUE(m_File->Open("count:/file", kFileReadMode));
        // Counting starts after the set-up, so the tests see the stream's calls alone.
        m_Files->readCalls = 0;
    }
    void TearDown() override
    {
        m_File.reset(); // its entry goes back to the handler before the handler goes
        GIFilesTest::TearDown();
    }

    CountingMemoryFileSystem* m_Files = nullptr;
    Bytes m_Bytes;
    std::unique_ptr<FileAccessor> m_File;
};

TEST_F(KolviGeoStreamTest, ReadsWithinAPageComeFromOneFill)
{
    KolviGeoStream stream(m_File.get());
    uint16_t word;
    uint32_t length;
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(stream.Read(&word, 2, 1), 1u);
        ASSERT_EQ(stream.Read(&length, 4, 1), 1u);
    }
    // 100 rounds of 2 + 4 bytes end at 600, inside the first page, so one fill serves them all.
    EXPECT_EQ(m_Files->readCalls, 1);
    EXPECT_EQ(stream.GetPosition(), 600u);
    EXPECT_EQ(std::memcmp(&length, m_Bytes.data() + 596, 4), 0);
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(KolviGeoStreamTest, ACrossingReadGoesStraightToTheFile)
{
    KolviGeoStream stream(m_File.get());
    stream.SetPosition(4094);
    uint8_t bytes[4];
    // 4094 + 4 = 4098 passes the page end at 4096, so Read skips the fill.
    ASSERT_EQ(stream.Read(bytes, 4, 1), 1u);
    EXPECT_EQ(std::memcmp(bytes, m_Bytes.data() + 4094, 4), 0);
    EXPECT_EQ(m_Files->readCalls, 1); // no page fill before the direct read
    EXPECT_EQ(stream.GetPosition(), 4098u);
}

TEST_F(KolviGeoStreamTest, TheLastPageFillsWithTheBytesItHas)
{
    KolviGeoStream stream(m_File.get());
    stream.SetPosition(4990);
    uint8_t bytes[10];
    ASSERT_EQ(stream.Read(bytes, 10, 1), 1u);
    EXPECT_EQ(std::memcmp(bytes, m_Bytes.data() + 4990, 10), 0);
    // The page from 4096 holds 904 bytes: a read anywhere in it costs no further call.
    stream.SetPosition(4096);
    uint8_t page[904];
    ASSERT_EQ(stream.Read(page, 1, 904), 904u);
    EXPECT_EQ(std::memcmp(page, m_Bytes.data() + 4096, 904), 0);
    EXPECT_EQ(m_Files->readCalls, 1);
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(KolviGeoStreamTest, AReadPastTheEndDeliversTheWholeElementsAndClearsOk)
{
    KolviGeoStream stream(m_File.get());
    stream.SetPosition(4990);
    uint32_t words[3] = {};
    // 12 bytes from 4990 end at 5002, two past the file's end: the filled page is too short, the
    // direct read delivers 10 bytes, and 10 / 4 leaves two whole words.
    EXPECT_EQ(stream.Read(words, 4, 3), 2u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_FALSE(stream.IsEof());
    EXPECT_EQ(std::memcmp(words, m_Bytes.data() + 4990, 8), 0);
    EXPECT_EQ(stream.GetPosition(), 4990u);
}

TEST_F(KolviGeoStreamTest, APositionPastTheEndIsSetAndTheNextReadFails)
{
    KolviGeoStream stream(m_File.get());
    EXPECT_TRUE(stream.SetPosition(1 << 20));
    EXPECT_TRUE(stream.IsOk());
    uint8_t byte;
    EXPECT_EQ(stream.Read(&byte, 1, 1), 0u);
    EXPECT_FALSE(stream.IsOk());
    EXPECT_FALSE(stream.IsEof());
    // A count of zero returns before any file call.
    EXPECT_EQ(stream.Read(&byte, 1, 0), 0u);
    stream.SetPosition(UINT64_MAX - 1);
    // Position plus size would wrap past 64 bits, so Read refuses it up front.
    EXPECT_EQ(stream.Read(&byte, 4, 1), 0u);
}

TEST_F(KolviGeoStreamTest, IsEofStaysFalseAtTheEnd)
{
    KolviGeoStream stream(m_File.get());
    stream.SetPosition(4996);
    uint32_t word;
    ASSERT_EQ(stream.Read(&word, 4, 1), 1u);
    EXPECT_FALSE(stream.IsEof());
    EXPECT_TRUE(stream.IsOk());
}

TEST_F(KolviGeoStreamTest, WritesAreBufferedAndFlushedWhenTheStreamGoes)
{
    FileAccessor out;
    ASSERT_TRUE(out.Open("count:/written", kFileReadWriteMode));
    Bytes large(5000, 0xAB);
    {
        KolviGeoStream stream(&out);
        const uint32_t header[2] = {1, 2};
        ASSERT_EQ(stream.Write(header, 4, 2), 2u);
        EXPECT_EQ(out.GetLength(), 0u); // still in the buffer
        ASSERT_EQ(stream.Write(large.data(), 1, large.size()), large.size());
        EXPECT_EQ(out.GetLength(), 5008u); // the header went out before the large write
        const uint16_t tail = 0x1234;
        ASSERT_EQ(stream.Write(&tail, 2, 1), 1u);
        // The large write moved the position to 5008, and the two tail bytes wait in the buffer
        // until the scope ends.
        EXPECT_EQ(out.GetLength(), 5008u);
        EXPECT_TRUE(stream.IsOk());
    }
    EXPECT_EQ(out.GetLength(), 5010u);
    uint8_t back[10];
    uint64_t read = 0;
    ASSERT_TRUE(out.ReadAt(5000, 10, back, &read));
    EXPECT_EQ(back[8], 0x34);
    EXPECT_EQ(back[9], 0x12);
    out.Close();
}
} // namespace
