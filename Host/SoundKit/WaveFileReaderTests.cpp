// A streamed WAV read through file callbacks over a file that grows while it is read, as a
// download does: the header awaited, the frames delivered as their bytes come, a frame cut
// between two arrivals delivered whole, and headers that promise more than the file refused.
#include "Host/SoundKit/WaveFileReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Host/SoundKit/GrowingFileTestSupport.h"

namespace soundkit {
namespace {

// Goes through uint16_t so that negative samples split into plain bytes: -15000 is 0xC568 and is
// stored as 0x68, 0xC5.
std::vector<uint8_t> SixteenBitMono(const std::vector<int16_t>& samples)
{
    const auto header = WaveHeader(kWavePCM, 1, 8000, 16, uint32_t(samples.size() * 2));
    std::vector<uint8_t> file(header.begin(), header.end());
    for (const int16_t sample : samples)
    {
        file.push_back(uint8_t(uint16_t(sample)));
        file.push_back(uint8_t(uint16_t(sample) >> 8));
    }
    return file;
}

// Follows one download through four stages: nothing, part of the header, the header with some
// data, and the whole file. The same StreamedFile serves them all, since its callbacks reach the
// growing file through the pointer it holds.
TEST(WaveFileReaderTest, AGrowingFileIsReadAsItsBytesComeAndEndsWithItsData)
{
    std::vector<int16_t> samples(100);
    // A ramp from -15000 to 14700 in steps of 300. No two samples are equal, so a lost or shifted
    // byte shows in the comparison.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = int16_t(i * 300 - 15000);
    // 44 header bytes and 200 of data, 244 in all.
    const std::vector<uint8_t> whole = SixteenBitMono(samples);
    GrowingFile growing;
    const StreamedFile file{GrowingFile::Callbacks(), "song.wav", &growing, nullptr, 0, 0};
    std::unique_ptr<SampleReader> reader;

    EXPECT_EQ(OpenWaveFileReader(file, reader), kErrNotReady) << "nothing has come";
    // Thirty bytes end inside the format chunk, whose body starts at 20 and needs 16. StartsAsWave
    // is content with the first 12.
    growing.Assign(std::vector<uint8_t>(whole.begin(), whole.begin() + 30));
    EXPECT_EQ(OpenWaveFileReader(file, reader), kErrNotReady) << "the header is still coming";
    EXPECT_TRUE(StartsAsWave(file));

    // The header and 10.5 frames.
    growing.Assign(std::vector<uint8_t>(whole.begin(), whole.begin() + kWaveHeaderBytes + 21));
    // The data chunk claims 200 bytes and 21 are there, which is accepted because the claim stays
    // within the RIFF size.
    ASSERT_EQ(OpenWaveFileReader(file, reader), kOk);
    EXPECT_EQ(reader->Channels(), 1);
    EXPECT_EQ(reader->Frequency(), 8000);
    EXPECT_EQ(reader->Format(), kFormatPCM16);
    EXPECT_EQ(reader->Frames(), 100u) << "as the header names them";
    EXPECT_EQ(growing.OpenFiles(), 1) << "the reader's own, the header's closed";

    std::vector<int16_t> read(100);
    // Reads to the given sample onward and never asks for more than the vector still holds.
    const auto readInto = [&](size_t at) {
        return reader->Read(reinterpret_cast<uint8_t*>(read.data() + at), uint32_t(read.size() - at));
    };
    EXPECT_EQ(readInto(0), 10u);
    EXPECT_TRUE(reader->IsWaiting());
    EXPECT_EQ(readInto(10), 0u) << "the cut frame waits for its other byte";
    EXPECT_TRUE(reader->IsWaiting()) << "waiting is not the end";

    growing.Assign(whole);
    // The carried byte and the 179 new ones make 180 bytes, the remaining 90 frames.
    EXPECT_EQ(readInto(10), 90u);
    EXPECT_EQ(read, samples) << "the cut frame whole, every sample as stored";
    EXPECT_FALSE(reader->IsWaiting());
    EXPECT_EQ(readInto(0), 0u) << "the end";
    EXPECT_FALSE(reader->IsWaiting());
    reader.reset();
    EXPECT_EQ(growing.OpenFiles(), 0) << "closed with its reader";
}

// Each case changes a file the reader would otherwise take, and must give kErrFormat rather than
// kErrNotReady, so that nobody waits for bytes that cannot help.
TEST(WaveFileReaderTest, HeadersTheKitDoesNotStreamAreRefused)
{
    std::vector<uint8_t> pastRiff = SixteenBitMono(std::vector<int16_t>(50));
    // The size was 36 + 100 = 136, so one byte holds it. At 40 the RIFF ends at 48, four bytes
    // into the 100 that the data chunk claims.
    pastRiff[4] = 40; // The RIFF size ends inside the data the data chunk names.
    std::vector<uint8_t> notWave = SixteenBitMono(std::vector<int16_t>(50));
    std::memcpy(notWave.data() + 8, "AVI ", 4);
    std::vector<uint8_t> noData(kWaveHeaderReadBytes + 100, 0);
    const auto header = WaveHeader(kWavePCM, 1, 8000, 16, 0);
    // Leaves off the last 8 bytes, the data chunk's header, whose place the padding chunk takes.
    std::copy(header.begin(), header.end() - 8, noData.begin());
    // A long chunk of padding instead of the data: the header read ends before any data chunk.
    const uint32_t riff = uint32_t(noData.size() - 8);
    // Copied in the host's byte order, which matches the file's on a little-endian machine.
    std::memcpy(noData.data() + 4, &riff, 4);
    std::memcpy(noData.data() + 36, "pad ", 4);
    // The chunk runs from 44 to the file's end at 4196, beyond the 4096 bytes read. The layout is
    // therefore incomplete although the read was full, and that is the pair of conditions that
    // yields kErrFormat.
    const uint32_t padding = uint32_t(noData.size() - 44);
    std::memcpy(noData.data() + 40, &padding, 4);
    std::vector<uint8_t> nineChannels = SixteenBitMono(std::vector<int16_t>(50));
    // The low byte of the channel count. It is checked before the block alignment, which no longer
    // fits either.
    nineChannels[22] = 9;

    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"data past the RIFF size", pastRiff},
        {"no WAVE form", notWave},
        {"no data chunk within the header read", noData},
        {"nine channels", nineChannels},
    };
    for (const auto& test : cases)
    {
        GrowingFile growing;
        growing.Assign(test.bytes);
        std::unique_ptr<SampleReader> reader;
        EXPECT_EQ(OpenWaveFileReader({GrowingFile::Callbacks(), "x.wav", &growing, nullptr, 0, 0}, reader), kErrFormat)
            << test.what;
        // The reader must stay empty after a refusal.
        EXPECT_EQ(reader, nullptr) << test.what;
    }
}

TEST(WaveFileReaderTest, EightBitSamplesComeSignedAndARangeStartsAtItsOffset)
{
    const auto header = WaveHeader(kWavePCM, 2, 8000, 8, 4);
    // Bytes before the range, the header, two frames of two unsigned samples.
    std::vector<uint8_t> bytes(7 + header.size() + 4, 0xEE);
    // The seven filler bytes ahead of the header are no RIFF tag, so an open that ignored the
    // offset would fail.
    std::copy(header.begin(), header.end(), bytes.begin() + 7);
    const uint8_t stored[] = {0x00, 0x80, 0xFF, 0x81};
    std::copy(std::begin(stored), std::end(stored), bytes.end() - 4);
    GrowingFile growing;
    growing.Assign(bytes);
    std::unique_ptr<SampleReader> reader;
    // The range is 48 bytes long, the header and its data exactly. The data offset of 44 counts
    // from the range's start, so the reader seeks to 7 + 44 = 51.
    ASSERT_EQ(OpenWaveFileReader({GrowingFile::Callbacks(), "x", &growing, nullptr, 7, uint32_t(bytes.size() - 7)}, reader), kOk);
    EXPECT_EQ(reader->Channels(), 2);
    EXPECT_EQ(reader->Format(), kFormatPCM8);
    uint8_t frames[8] = {};
    // Four frames are asked for and two exist; the buffer has room for all four.
    ASSERT_EQ(reader->Read(frames, 4), 2u);
    // Flipping the top bit moves the middle from 0x80 to 0: the lowest stored value 0x00 becomes
    // 0x80, which is -128 when signed, and 0xFF becomes 0x7F, 127.
    EXPECT_EQ(std::vector<uint8_t>(frames, frames + 4), (std::vector<uint8_t>{0x80, 0x00, 0x7F, 0x01}));
}

} // namespace
} // namespace soundkit
