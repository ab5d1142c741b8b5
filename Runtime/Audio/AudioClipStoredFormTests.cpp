// A clip's stored form, assembled byte by byte apart from the clip's own writer, read field for
// field and written back the same; a clip of that form decodes its side file on waking, and a
// range outside the file or one larger than a clip may be leaves it silent with an error.
#include "Runtime/Audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "Host/SoundKit/WaveFile.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Serialize/Transfer/BinaryTransfers.h"
#include "Runtime/Serialize/Transfer/MemoryCacheProviders.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace {

// Builds a serialized clip by hand, reads it into an engine clip, and checks both the fields and
// the sound decoded from a side file. StoredBytes writes the primitive values, StoredClip puts
// them in the clip's field order, and the fixture writes the side file and does the reading.
// Reading only fills in the fields: the sound is made when the clip is woken or first asked for a
// channel. The byte order, padding and field order here are an independent statement of the
// format, so a change to the clip's transfer has to be matched by hand.
class StoredBytes
{
public:
    void Put32(uint32_t value)
    {
        // Lowest byte first: 11025, or 0x2B11, becomes 11 2B 00 00.
        for (int i = 0; i < 4; ++i)
            m_Bytes.push_back(uint8_t(value >> (8 * i)));
    }
    void Put64(uint64_t value)
    {
        // The low half goes first, which keeps all eight bytes in little-endian order.
        Put32(uint32_t(value));
        Put32(uint32_t(value >> 32));
    }
    void PutFloat(float value)
    {
        uint32_t bits = 0;
        // Copies the bit pattern instead of converting the number: 0.5 is stored as 0x3F000000.
        std::memcpy(&bits, &value, 4);
        Put32(bits);
    }
    void PutByte(uint8_t value) { m_Bytes.push_back(value); }
    void Align()
    {
        // Pads to a multiple of four counted from the start of the data, and adds nothing if it is
        // already there.
        while (m_Bytes.size() % 4 != 0)
            m_Bytes.push_back(0);
    }
    void PutString(const std::string& text)
    {
        // The length counts the characters without a terminator. "ding" takes 4 + 4 bytes and
        // needs no padding.
        Put32(uint32_t(text.size()));
        m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
        Align();
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// The stored clip: its name, load type 1, two channels at 11,025 Hz of 16 bits, 0.5 s, no
// tracker, sub-sound 3, preloaded, not in the background, 3D, the resource, compression 0.
std::vector<uint8_t> StoredClip(const std::string& source, uint64_t offset, uint64_t size, int32_t loadType = 1)
{
    StoredBytes bytes;
    bytes.PutString("ding");
    bytes.Put32(uint32_t(loadType));
    bytes.Put32(2);
    bytes.Put32(11025);
    bytes.Put32(16);
    bytes.PutFloat(0.5f);
    bytes.PutByte(0);
    // A lone flag byte is padded before the next 32-bit value: with the name "ding" it is byte 28,
    // and the sub-sound starts at 32.
    bytes.Align();
    bytes.Put32(3);
    bytes.PutByte(1);
    bytes.PutByte(0);
    bytes.PutByte(1);
    // The three flags share one padded group of four, so the source string starts at byte 40.
    bytes.Align();
    bytes.PutString(source);
    // The 64-bit values follow the string at four-byte alignment. With the 29-character archive
    // path the offset lies at byte 76, which is not a multiple of eight.
    bytes.Put64(offset);
    bytes.Put64(size);
    bytes.Put32(0);
    return bytes.Bytes();
}

class AudioClipStoredFormTest : public AudioTesting::AudioModuleTest
{
protected:
    // The side files are opened through the engine's file system.
    AudioClipStoredFormTest() { CreateFileSystem(); }
    ~AudioClipStoredFormTest() override
    {
        // The file system goes first, then the folder. A test that wrote no side file has no
        // folder, and removing it then does nothing.
        DestroyFileSystem();
        std::filesystem::remove_all(m_Folder);
    }
    ::AudioClip& Read(const std::vector<uint8_t>& bytes)
    {
        auto* clip = CreateObject<::AudioClip>(kMemBaseObject);
        // The count has to equal the input's size, so a reader that stops short of the last field
        // fails here.
        EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(*clip, bytes), bytes.size());
        return *clip;
    }
    // A side file of some leading bytes and then the WAV; answers its path.
    std::string SideFile(const std::vector<uint8_t>& wave, size_t leading)
    {
        std::filesystem::create_directories(m_Folder);
        const std::string path = m_Folder + "/clips.resource";
        // The filler is no WAV header, so a decode that ignored the stored offset would fail.
        std::vector<uint8_t> bytes(leading, 0xEE);
        bytes.insert(bytes.end(), wave.begin(), wave.end());
        // The stream is a temporary, so the file is flushed and closed before its path is
        // returned.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }

    // The process id keeps test processes that run at the same time out of each other's folder.
    std::string m_Folder = (std::filesystem::temp_directory_path() / ("kolvi-clip-" + std::to_string(::getpid()))).string();
};

TEST_F(AudioClipStoredFormTest, AHandAssembledClipReadsFieldForFieldAndWritesBackTheSameBytes)
{
    // This resource need not exist, because the clip is never woken or asked for a channel.
    const std::vector<uint8_t> stored = StoredClip("archive:/CAB-x/CAB-x.resource", 96, 4410);
    ::AudioClip& clip = Read(stored);
    EXPECT_STREQ(clip.GetName(), "ding");
    EXPECT_EQ(clip.GetLoadType(), kCompressedInMemory);
    EXPECT_EQ(clip.GetChannelCount(), 2);
    EXPECT_EQ(clip.GetFrequency(), 11025u);
    EXPECT_FLOAT_EQ(clip.GetLengthSeconds(), 0.5f);
    // 11,025 Hz for 0.5 s is 5512.5, and the half sample is dropped.
    EXPECT_EQ(clip.GetSampleCount(), 5512u);
    EXPECT_EQ(clip.GetResource(), (StreamedResource{"archive:/CAB-x/CAB-x.resource", 96, 4410}));
    EXPECT_EQ(clip.GetCompressionFormat(), 0);
    EXPECT_EQ(WriteRootToBytes(clip), stored);
}

TEST_F(AudioClipStoredFormTest, APreloadedClipDecodesItsRangeOfTheSideFileWhenItWakes)
{
    // These values are whole multiples of 1/32768, so 16-bit samples can hold them without
    // rounding.
    const std::vector<float> samples = {0.5f, -0.5f, 0.25f, -0.25f};
    const std::vector<uint8_t> wave = soundkit::EncodeWave16(2, 11025, samples);
    const std::string path = SideFile(wave, 12);
    ::AudioClip& clip = Read(StoredClip(path, 12, wave.size(), kDecompressOnLoad));
    EXPECT_EQ(clip.ResolveResourcePath(), path) << "an absolute source stands as it is";
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    std::vector<float> read(4);
    // Two frames of two channels fill the four floats.
    ASSERT_TRUE(clip.GetData(read.data(), 2, 0));
    EXPECT_EQ(read, samples);
    EXPECT_FALSE(clip.CreateChannel(true).IsNull());
}

TEST_F(AudioClipStoredFormTest, AStreamedClipWaitsForItsFirstChannelAndABadRangeLeavesItSilentWithAnError)
{
    const std::vector<uint8_t> wave = soundkit::EncodeWave16(1, 8000, std::vector<float>(8, 0.5f));
    const std::string path = SideFile(wave, 0);
    ::AudioClip& streamed = Read(StoredClip(path, 0, wave.size(), kStreaming));
    // The stored preload flag is set here too, yet for a streaming clip waking makes no sound.
    streamed.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(streamed.GetLoadState(), SoundHandle::kLoadStateNone) << "no sound before a channel asks";
    EXPECT_FALSE(streamed.CreateChannel(true).IsNull());
    EXPECT_EQ(streamed.GetLoadState(), SoundHandle::kLoadStateLoaded);
    float sample = 0;
    EXPECT_FALSE(streamed.GetData(&sample, 1, 0)) << "a stream's samples are not readable";

    // In order: a range that runs four bytes past the file's end, an offset of 2^40, a size of
    // 2^40, and a range inside the file that cuts the WAV off after 20 bytes.
    const struct
    {
        uint64_t offset, size;
        soundkit::Result result;
    } cases[] = {
        {4, wave.size(), soundkit::kErrFileEOF},
        {uint64_t(1) << 40, 8, soundkit::kErrInvalidParam},
        {0, uint64_t(1) << 40, soundkit::kErrInvalidParam},
        {0, 20, soundkit::kErrFormat},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(soundkit::ResultText(c.result));
        // Cleared for each case, so that the count below covers this clip alone.
        m_Log.Clear();
        ::AudioClip& clip = Read(StoredClip(path, c.offset, c.size, kDecompressOnLoad));
        clip.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_FALSE(clip.GetData(&sample, 1, 0));
        EXPECT_TRUE(clip.CreateChannel(true).IsNull()) << "silent";
        // A failed load is tried again when a channel is asked for, which gives the second error.
        // The GetData call between them adds none.
        EXPECT_EQ(m_Log.CountMessage("Error: Cannot create soundkit::Sound instance for resource " + path + ", (" +
                                     soundkit::ResultText(c.result) + ")"),
                  2u)
            << "at the wake and again at the channel";
    }
}

TEST_F(AudioClipStoredFormTest, AMissingSideFileLeavesTheClipSilentWithTheKitsError)
{
    // Nothing in this test creates the folder, so the open fails at the wake.
    const std::string path = m_Folder + "/no such file.resource";
    ::AudioClip& clip = Read(StoredClip(path, 0, 64, kDecompressOnLoad));
    clip.AwakeFromLoad(kDefaultAwakeFromLoad);
    float sample = 0;
    EXPECT_FALSE(clip.GetData(&sample, 1, 0));
    EXPECT_EQ(clip.GetLoadState(), SoundHandle::kLoadStateNone);
    // Only one error this time, since no channel is requested and GetData does not retry the load.
    EXPECT_EQ(m_Log.CountMessage("Error: Cannot create soundkit::Sound instance for resource " + path + ", (" +
                                 soundkit::ResultText(soundkit::kErrFileNotFound) + ")"),
              1u);
    EXPECT_EQ(clip.GetChannelCount(), 2) << "the stored facts still answer";
}

} // namespace
