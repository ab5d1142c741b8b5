/*
 * Checks the stream's framing by playing writer and reader in turn on one thread over a small
 * ring, comparing the offsets where pieces land as well as their contents. Each ring test starts
 * on a fresh ring at offset 0, which the literal offsets rely on. Data has to be published before
 * the reader takes it, and the reader publishes to give the space back. The last test uses a
 * growable recording instead and has no reader.
 */
#include "Runtime/GfxDevice/Threaded/GfxCommandStream.h"

#include <gtest/gtest.h>

#include <numeric>

namespace
{
constexpr int32_t kTestRingSize = 64 * 1024;

class GfxCommandStreamTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Ring.Create(StreamBuffer::kModeThreaded, kTestRingSize); }

    // Moves both sides to the position by a filler piece the reader consumes at once.
    void AdvanceBothTo(uint32_t position)
    {
        while (m_WriterPosition < position)
        {
            // Steps of at most half the ring keep each filler small enough to reserve: reaching
            // 65,528 takes 32,768 and then 32,760 bytes.
            const uint32_t step = std::min<uint32_t>(position - m_WriterPosition, kTestRingSize / 2);
            ASSERT_NE(m_Writer.Reserve(step), nullptr);
            m_Writer.Publish();
            ASSERT_NE(m_Reader.Take(step), nullptr);
            m_Reader.Publish();
            m_WriterPosition += step;
        }
    }
    ptrdiff_t Offset(const void* piece) const { return static_cast<const uint8_t*>(piece) - m_Ring.GetBuffer(); }

    // Declared before the writer and the reader, whose initializers take a reference to it.
    StreamBuffer m_Ring;
    GfxCommandWriter m_Writer{m_Ring};
    GfxCommandReader m_Reader{m_Ring, false};
    uint32_t m_WriterPosition = 0;
};

TEST_F(GfxCommandStreamTest, APieceThatWouldCrossTheEndLandsAtTheStartOnBothSides)
{
    // Only 8 bytes are left before the end, so the 12-byte piece moves to offset 0. The reader
    // gets no sign of the skip and has to work it out from the size alone.
    AdvanceBothTo(kTestRingSize - 8);
    void* written = m_Writer.Reserve(12);
    ASSERT_NE(written, nullptr);
    EXPECT_EQ(Offset(written), 0);
    std::memcpy(written, "twelve bytes", 12);
    m_Writer.Publish();
    const void* read = m_Reader.Take(12);
    EXPECT_EQ(Offset(read), 0);
    EXPECT_EQ(std::memcmp(read, "twelve bytes", 12), 0);
}

TEST_F(GfxCommandStreamTest, AnAlignedPointerAfterFourBytesSkipsToEight)
{
    int target = 0;
    m_Writer.Command(kGfxCmdSetBlendState);
    m_Writer.Pointer(&target);
    m_Writer.Publish();
    EXPECT_EQ(m_Reader.Value<uint32_t>(), kGfxCmdSetBlendState);
    // The id fills bytes 0 to 3 and bytes 4 to 7 are skipped, so the address starts at 8.
    const void* piece = m_Reader.Take(8, true);
    EXPECT_EQ(Offset(piece), 8);
    uint64_t address;
    std::memcpy(&address, piece, 8);
    EXPECT_EQ(address, reinterpret_cast<uintptr_t>(&target));
}

TEST_F(GfxCommandStreamTest, NamesTravelWithTheirTerminatorRoundedUpToFourBytes)
{
    struct Case
    {
        const char* name;
        uint32_t length;
        uint32_t bytes;
    };
    for (const Case& c : {Case{"abc", 4, 4}, Case{"abcde", 6, 8}})
    {
        // A 4-byte piece on either side of the name measures it. For "abcde" the two land at 12
        // and 24, and taking off the first one's own 4 bytes leaves 8.
        const uint32_t before = uint32_t(Offset(m_Writer.Reserve(4)));
        EXPECT_EQ(GfxCommandWriter::NameLength(c.name), c.length);
        m_Writer.Name(c.name, c.length);
        const uint32_t after = uint32_t(Offset(m_Writer.Reserve(4)));
        EXPECT_EQ(after - before - 4, c.bytes) << c.name;
        m_Writer.Publish();
        // The reader takes the same three pieces in the same order, to stay in step for the next
        // case.
        m_Reader.Take(4);
        EXPECT_STREQ(m_Reader.Name(c.length), c.name);
        m_Reader.Take(4);
        m_Reader.Publish();
    }
}

TEST_F(GfxCommandStreamTest, APayloadOfHalfTheRingIsInlineAndOneByteMoreIsStreamed)
{
    std::vector<uint8_t> data(kTestRingSize / 2 + 1);
    std::iota(data.begin(), data.end(), uint8_t(0));
    std::vector<uint8_t> bulk;

    m_Writer.Payload(data.data(), kTestRingSize / 2, false);
    const void* inlineData = m_Reader.Payload(kTestRingSize / 2, false, bulk);
    EXPECT_EQ(Offset(inlineData), 0);
    EXPECT_EQ(std::memcmp(inlineData, data.data(), kTestRingSize / 2), 0);
    // An untouched bulk buffer shows that the inline payload was read in place.
    EXPECT_TRUE(bulk.empty());
    // Gives the first half back to the writer: the next payload is 32,769 bytes and cannot fit in
    // the second half alone.
    m_Reader.Publish();

    const uint32_t start = kTestRingSize / 2;
    m_Writer.Payload(data.data(), uint32_t(data.size()), false);
    // Looks at the ring's bytes directly, which leaves the reader's position where it was.
    const uint8_t* ring = m_Ring.GetBuffer();
    uint32_t count;
    std::memcpy(&count, ring + start, 4);
    EXPECT_EQ(count, data.size());
    // The first chunk follows the count, then its marker.
    EXPECT_EQ(std::memcmp(ring + start + 4, data.data(), kGfxStreamChunkSize), 0);
    uint32_t marker;
    std::memcpy(&marker, ring + start + 4 + kGfxStreamChunkSize, 4);
    EXPECT_EQ(marker, StreamBuffer::kChunkMarker);
    // Markers sit between the chunks in the ring, so the bytes are gathered in the bulk buffer to
    // become contiguous.
    const void* streamed = m_Reader.Payload(uint32_t(data.size()), false, bulk);
    EXPECT_EQ(streamed, bulk.data());
    EXPECT_EQ(std::memcmp(streamed, data.data(), data.size()), 0);
}

TEST_F(GfxCommandStreamTest, StreamingNothingWritesTheCountAlone)
{
    m_Writer.Streamed(nullptr, 0);
    EXPECT_EQ(Offset(m_Writer.Reserve(4)), 4);
}

TEST_F(GfxCommandStreamTest, AHandedOverPayloadIsItsAddress)
{
    const uint8_t pixels[64] = {7};
    m_Writer.Value<uint32_t>(1);
    m_Writer.Payload(pixels, sizeof(pixels), true);
    // The value takes bytes 0 to 3 and the address 8 to 15, so the next piece lands at 16 and none
    // of the 64 pixels travel. The block must therefore outlive the reader's use of it.
    EXPECT_EQ(Offset(m_Writer.Reserve(4)), 16);
    std::vector<uint8_t> bulk;
    m_Reader.Value<uint32_t>();
    EXPECT_EQ(m_Reader.Payload(sizeof(pixels), true, bulk), pixels);
}

TEST(GfxCommandRecording, ARecordingTakesEveryPayloadInline)
{
    StreamBuffer list;
    list.Create(StreamBuffer::kModeGrowable, 0);
    GfxCommandWriter writer(list);
    std::vector<uint8_t> data(20000, 3);
    writer.Payload(data.data(), uint32_t(data.size()), false);
    // 20,000 is already a multiple of 4, so the recording holds the data alone, with no count,
    // marker or padding.
    EXPECT_EQ(list.GetDataSize(), 20000);
}
}  // namespace
