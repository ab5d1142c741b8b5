/*
 * Parses and writes WAV files held in memory. ReadWaveLayout walks the chunks and checks the
 * header's claims without touching the samples; DecodeWave builds on it to copy them out, and a
 * caller with a file still arriving can use the layout alone. In the other direction EncodeWave16
 * works out the data size, has WaveHeader lay out the fixed 44 bytes and puts the converted
 * samples behind them. Refusals travel as text, with an empty string for success.
 */
#include "Host/SoundKit/WaveFile.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

namespace soundkit {
namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kFormatBytes = 16;

// Little-endian whatever the host, and with no need for alignment: 0x44 0xAC gives 0xAC44, which
// is 44100.
uint16_t Read16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

uint32_t Read32(const uint8_t* bytes)
{
    // Widened before shifting, since a top byte of 0x80 or more would otherwise be shifted into
    // the sign of an int.
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

// Writes the header's fields into a buffer sized for the whole file.
class HeaderWriter
{
public:
    explicit HeaderWriter(uint8_t* bytes) : m_At(bytes) {}
    void Tag(const char* tag)
    {
        std::memcpy(m_At, tag, 4);
        m_At += 4;
    }
    void Put16(uint32_t value)
    {
        *m_At++ = uint8_t(value);
        *m_At++ = uint8_t(value >> 8);
    }
    void Put32(uint32_t value)
    {
        Put16(value & 0xFFFF);
        Put16(value >> 16);
    }
    uint8_t* End() const { return m_At; }

private:
    uint8_t* m_At;
};

// Tag and bits are judged as a pair, so 32 bits is accepted for floats and refused for PCM.
SampleFormat FormatOf(uint16_t tag, uint16_t bits)
{
    if (tag == kWaveFloat)
        return bits == 32 ? kFormatFloat : kFormatNone;
    if (tag != kWavePCM)
        return kFormatNone;
    switch (bits)
    {
    case 8: return kFormatPCM8;
    case 16: return kFormatPCM16;
    case 24: return kFormatPCM24;
    default: return kFormatNone;
    }
}

} // namespace

uint32_t WaveSound::Frames() const
{
    // A sound not yet filled has no channels, hence the guard against dividing by zero. Twelve
    // bytes of 16-bit stereo make 12 / 4 = 3 frames.
    const size_t frameBytes = size_t(channels) * size_t(BytesPerSample(format));
    return frameBytes ? uint32_t(samples.size() / frameBytes) : 0;
}

// Goes from chunk to chunk until the data chunk, skipping kinds it does not know, and judges the
// format only there. The layout is written after the last check, so a refusal leaves it as it was.
std::string ReadWaveLayout(std::span<const uint8_t> bytes, bool dataMayFollow, WaveLayout& layout)
{
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return "not a RIFF WAVE file";
    // The chunks lie within the RIFF size and the bytes given, whichever ends first.
    const size_t riffEnd = size_t(Read32(bytes.data() + 4)) + kChunkHeaderBytes;
    const size_t end = std::min(bytes.size(), riffEnd);
    bool haveFormat = false;
    uint16_t tag = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t frequency = 0;
    // A chunk header must fit before end, so body never exceeds end and the subtraction below
    // cannot wrap. An oversized claim is compared with what remains instead of being added to an
    // offset first.
    for (size_t at = 12; at + kChunkHeaderBytes <= end;)
    {
        const uint8_t* chunk = bytes.data() + at;
        const size_t size = Read32(chunk + 4);
        const size_t body = at + kChunkHeaderBytes;
        const bool isData = std::memcmp(chunk, "data", 4) == 0;
        if (size > end - body)
        {
            // Of a file still arriving, the data may run on into the bytes to come, and another
            // chunk may not have come whole yet; neither past the RIFF size.
            const bool withinRiff = riffEnd >= body && size <= riffEnd - body;
            if (!dataMayFollow || !withinRiff)
                return "a chunk runs past the end of the file";
            // Other chunks must be whole before they can be read or stepped over; just the data
            // chunk may go on with its body cut short.
            if (!isData)
                return kWaveHeaderIncomplete;
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0)
        {
            // Longer format chunks are accepted and their extra bytes ignored. The byte rate at
            // chunk + 16 is not read either.
            if (size < kFormatBytes)
                return "the format chunk is too short";
            tag = Read16(chunk + 8);
            channels = Read16(chunk + 10);
            frequency = Read32(chunk + 12);
            blockAlign = Read16(chunk + 20);
            bits = Read16(chunk + 22);
            haveFormat = true;
        }
        else if (isData)
        {
            if (!haveFormat)
                return "the data comes before the format";
            const SampleFormat format = FormatOf(tag, bits);
            if (format == kFormatNone)
                return "unsupported sample format " + std::to_string(tag) + " of " + std::to_string(bits) + " bits";
            if (channels < 1 || channels > kWaveMaxChannels)
                return "unsupported channel count " + std::to_string(channels);
            if (frequency < 1 || frequency > uint32_t(kWaveMaxFrequency))
                return "unsupported frequency " + std::to_string(frequency);
            // Channels and format have been checked by now, so a frame is 1 to 32 bytes and the
            // remainder taken below never divides by zero.
            const size_t frameBytes = size_t(channels) * size_t(BytesPerSample(format));
            if (blockAlign != frameBytes)
                return "the block alignment does not match the channels and bits";
            if (size > kWaveMaxDataBytes)
                return "the data is larger than " + std::to_string(kWaveMaxDataBytes) + " bytes";
            layout.channels = channels;
            layout.frequency = int32_t(frequency);
            layout.format = format;
            layout.dataOffset = uint32_t(body);
            // A cut last frame is left out: 7 bytes of 16-bit stereo become 4, one frame.
            layout.dataBytes = uint32_t(size - size % frameBytes);
            return "";
        }
        // Chunks are padded to an even size.
        at = body + size + (size & 1);
    }
    // The walk stopped because the bytes ran out before the RIFF size did, so a data chunk may yet
    // come. With 36 bytes of a 244-byte file the format chunk is whole and the next chunk header
    // is still missing.
    if (dataMayFollow && end == bytes.size() && bytes.size() < riffEnd)
        return kWaveHeaderIncomplete;
    return haveFormat ? "no data chunk" : "no format chunk";
}

// Asks for a layout whose data lies wholly within the bytes, which is what makes the copy below
// stay in bounds. On a refusal the sound keeps its former contents.
std::string DecodeWave(std::span<const uint8_t> bytes, WaveSound& sound)
{
    WaveLayout layout;
    if (std::string refused = ReadWaveLayout(bytes, false, layout); !refused.empty())
        return refused;
    sound.channels = layout.channels;
    sound.frequency = layout.frequency;
    sound.format = layout.format;
    const uint8_t* data = bytes.data() + layout.dataOffset;
    sound.samples.assign(data, data + layout.dataBytes);
    // Stored 8-bit samples are unsigned; the kit's are signed.
    if (layout.format == kFormatPCM8)
        for (uint8_t& sample : sound.samples)
            sample ^= 0x80;
    return "";
}

std::array<uint8_t, kWaveHeaderBytes> WaveHeader(uint16_t tag, int32_t channels, int32_t frequency, int32_t bits,
                                                uint32_t dataBytes)
{
    // The fields must add up to kWaveHeaderBytes, as HeaderWriter checks no bounds: 12 for RIFF
    // and WAVE, 8 + 16 for the format chunk and 8 for the data chunk's header.
    std::array<uint8_t, kWaveHeaderBytes> bytes{};
    const uint32_t frameBytes = uint32_t(channels) * uint32_t(bits / 8);
    HeaderWriter header(bytes.data());
    header.Tag("RIFF");
    // The RIFF size leaves out its own tag and size field, so 12 data bytes give 36 + 12 = 48.
    header.Put32(uint32_t(kWaveHeaderBytes - kChunkHeaderBytes) + dataBytes);
    header.Tag("WAVE");
    header.Tag("fmt ");
    header.Put32(uint32_t(kFormatBytes));
    header.Put16(tag);
    header.Put16(uint32_t(channels));
    header.Put32(uint32_t(frequency));
    // Bytes per second, then bytes per frame: 16-bit stereo at 22050 gives 88200 and 4.
    header.Put32(uint32_t(frequency) * frameBytes);
    header.Put16(frameBytes);
    header.Put16(uint32_t(bits));
    header.Tag("data");
    header.Put32(dataBytes);
    return bytes;
}

std::vector<uint8_t> EncodeWave16(int32_t channels, int32_t frequency, std::span<const float> samples)
{
    // Seven stereo samples make 3 frames and 12 data bytes. With no channels the result is a
    // header alone, not a division by zero.
    const size_t frames = channels > 0 ? samples.size() / size_t(channels) : 0;
    const auto dataBytes = uint32_t(frames * size_t(channels) * 2);
    std::vector<uint8_t> out(kWaveHeaderBytes + dataBytes);
    const std::array<uint8_t, kWaveHeaderBytes> header = WaveHeader(kWavePCM, channels, frequency, 16, dataBytes);
    std::copy(header.begin(), header.end(), out.begin());
    // Clamped first: the kit's conversion wraps values out of range rather than saturating.
    std::vector<float> clamped(samples.begin(), samples.begin() + std::ptrdiff_t(frames * size_t(channels)));
    // The upper limit is the highest 16-bit step, 32767; 1.0 would scale to 32768, one past it.
    for (float& sample : clamped)
        sample = std::clamp(sample, -1.0f, 32767.0f / 32768.0f);
    EncodeSamples(kFormatPCM16, clamped, out.data() + kWaveHeaderBytes);
    return out;
}

} // namespace soundkit
