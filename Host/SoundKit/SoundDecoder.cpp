#include "Host/SoundKit/SoundDecoder.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Host/SoundKit/WaveFile.h"

namespace soundkit {
namespace {

bool StartsWith(std::span<const uint8_t> bytes, size_t at, const char* text)
{
    const size_t length = std::strlen(text);
    return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

// A read position over bytes in memory, for both libraries' callbacks.
struct MemoryReader
{
    std::span<const uint8_t> bytes;
    size_t at = 0;

    size_t Read(void* into, size_t count)
    {
        const size_t taken = std::min(count, bytes.size() - at);
        std::memcpy(into, bytes.data() + at, taken);
        at += taken;
        return taken;
    }
    // Whence as fseek's; false past either end.
    bool Seek(int64_t offset, int whence)
    {
        const int64_t base = whence == SEEK_CUR ? int64_t(at) : whence == SEEK_END ? int64_t(bytes.size()) : 0;
        const int64_t target = base + offset;
        if (target < 0 || target > int64_t(bytes.size()))
            return false;
        at = size_t(target);
        return true;
    }
};

sf_count_t SfLength(void* reader)
{
    return sf_count_t(static_cast<MemoryReader*>(reader)->bytes.size());
}

sf_count_t SfSeek(sf_count_t offset, int whence, void* reader)
{
    auto& memory = *static_cast<MemoryReader*>(reader);
    return memory.Seek(offset, whence) ? sf_count_t(memory.at) : -1;
}

sf_count_t SfRead(void* into, sf_count_t count, void* reader)
{
    return sf_count_t(static_cast<MemoryReader*>(reader)->Read(into, size_t(std::max<sf_count_t>(count, 0))));
}

sf_count_t SfTell(void* reader)
{
    return sf_count_t(static_cast<MemoryReader*>(reader)->at);
}

size_t OvRead(void* into, size_t size, size_t count, void* reader)
{
    return size ? static_cast<MemoryReader*>(reader)->Read(into, size * count) / size : 0;
}

int OvSeek(void* reader, ogg_int64_t offset, int whence)
{
    return static_cast<MemoryReader*>(reader)->Seek(offset, whence) ? 0 : -1;
}

long OvTell(void* reader)
{
    return long(static_cast<MemoryReader*>(reader)->at);
}

bool FormatIsPlayable(int32_t channels, int32_t frequency)
{
    return channels >= 1 && channels <= kWaveMaxChannels && frequency >= 1 && frequency <= kWaveMaxFrequency;
}

void PutSample(SampleFormat format, int32_t value, uint8_t* at)
{
    for (int32_t b = 0; b < BytesPerSample(format); ++b)
        at[b] = uint8_t(uint32_t(value) >> (8 * b));
}

// Reads a libsndfile handle to its end in the kit format: 16-bit, 8-bit and 24-bit from its
// integers, floats as they are.
Result ReadSndFile(SNDFILE* file, const SF_INFO& info, SampleFormat format, std::shared_ptr<Sound>& sound)
{
    const auto channels = size_t(info.channels);
    const size_t frameBytes = channels * size_t(BytesPerSample(format));
    std::vector<uint8_t> bytes;
    constexpr sf_count_t kChunkFrames = 4096;
    std::vector<int32_t> integers(size_t(kChunkFrames) * channels);
    std::vector<float> floats(format == kFormatFloat ? integers.size() : 0);
    for (;;)
    {
        const sf_count_t frames = format == kFormatFloat ? sf_readf_float(file, floats.data(), kChunkFrames)
                                                         : sf_readf_int(file, integers.data(), kChunkFrames);
        if (frames <= 0)
            break;
        const size_t at = bytes.size();
        if (at + size_t(frames) * frameBytes > kMaxDecodedBytes)
            return kErrFormat;
        bytes.resize(at + size_t(frames) * frameBytes);
        if (format == kFormatFloat)
        {
            std::memcpy(bytes.data() + at, floats.data(), size_t(frames) * frameBytes);
            continue;
        }
        // libsndfile scales every integer format to the full 32 bits.
        const int32_t shift = 32 - 8 * BytesPerSample(format);
        for (size_t i = 0; i < size_t(frames) * channels; ++i)
            PutSample(format, integers[i] >> shift, bytes.data() + at + i * size_t(BytesPerSample(format)));
    }
    sound = std::make_shared<Sound>(SoundInfo{info.channels, info.samplerate, format, 0, false}, std::move(bytes));
    return kOk;
}

Result DecodeWithSndFile(std::span<const uint8_t> bytes, SampleFormat format, std::shared_ptr<Sound>& sound)
{
    MemoryReader reader{bytes};
    SF_VIRTUAL_IO io{&SfLength, &SfSeek, &SfRead, nullptr, &SfTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &reader);
    if (!file)
        return kErrFormat;
    const Result result = FormatIsPlayable(info.channels, info.samplerate) ? ReadSndFile(file, info, format, sound)
                                                                           : kErrFormat;
    sf_close(file);
    return result;
}

Result DecodeWav(std::span<const uint8_t> bytes, std::shared_ptr<Sound>& sound)
{
    // The gate refuses what the kit does not play and caps what it may ask for.
    WaveSound gate;
    if (!DecodeWave(bytes, gate).empty())
        return kErrFormat;
    if (gate.samples.empty())
    {
        sound = std::make_shared<Sound>(SoundInfo{gate.channels, gate.frequency, gate.format, 0, false},
                                        std::vector<uint8_t>());
        return kOk;
    }
    return DecodeWithSndFile(bytes, gate.format, sound);
}

Result DecodeOgg(std::span<const uint8_t> bytes, std::shared_ptr<Sound>& sound)
{
    MemoryReader reader{bytes};
    OggVorbis_File file;
    const ov_callbacks callbacks{&OvRead, &OvSeek, nullptr, &OvTell};
    if (ov_open_callbacks(&reader, &file, nullptr, 0, callbacks) != 0)
        return kErrFormat;
    const vorbis_info* info = ov_info(&file, -1);
    Result result = info && FormatIsPlayable(info->channels, int32_t(std::min<long>(info->rate, INT32_MAX))) ? kOk
                                                                                                            : kErrFormat;
    std::vector<uint8_t> samples;
    char chunk[4096];
    while (result == kOk)
    {
        int section = 0;
        const long read = ov_read(&file, chunk, sizeof(chunk), 0, 2, 1, &section);
        if (read == OV_HOLE)
            continue; // a damaged page: decoding goes on after it
        if (read <= 0)
            break;
        if (samples.size() + size_t(read) > kMaxDecodedBytes)
            result = kErrFormat;
        else
            samples.insert(samples.end(), chunk, chunk + read);
    }
    if (result == kOk)
    {
        const size_t frameBytes = size_t(info->channels) * 2;
        samples.resize(samples.size() - samples.size() % frameBytes);
        sound = std::make_shared<Sound>(SoundInfo{info->channels, int32_t(info->rate), kFormatPCM16, 0, false},
                                        std::move(samples));
    }
    ov_clear(&file);
    return result;
}

bool IsTracker(SoundType type)
{
    return type == kSoundTypeImpulseTracker || type == kSoundTypeProTracker || type == kSoundTypeScreamTracker ||
           type == kSoundTypeFastTracker;
}

} // namespace

SoundType DetectSoundType(std::span<const uint8_t> bytes)
{
    if (StartsWith(bytes, 0, "RIFF") && StartsWith(bytes, 8, "WAVE"))
        return kSoundTypeWAV;
    if (StartsWith(bytes, 0, "OggS"))
        return kSoundTypeOggVorbis;
    if (StartsWith(bytes, 0, "IMPM"))
        return kSoundTypeImpulseTracker;
    if (StartsWith(bytes, 0, "Extended Module: "))
        return kSoundTypeFastTracker;
    if (StartsWith(bytes, 44, "SCRM"))
        return kSoundTypeScreamTracker;
    if (StartsWith(bytes, 1080, "M.K.") || StartsWith(bytes, 1080, "M!K!"))
        return kSoundTypeProTracker;
    // An ID3 tag, or the sync bits of an MPEG audio frame of layer III.
    if (StartsWith(bytes, 0, "ID3") || (bytes.size() >= 2 && bytes[0] == 0xFF && (bytes[1] & 0xE6) == 0xE2))
        return kSoundTypeMPEG;
    return kSoundTypeUnknown;
}

Result DecodeSound(std::span<const uint8_t> bytes, SoundType suggested, std::shared_ptr<Sound>& sound)
{
    sound.reset();
    const SoundType type = DetectSoundType(bytes);
    if (IsTracker(type) || IsTracker(suggested))
        return kErrFormat;
    if (suggested != kSoundTypeUnknown && suggested != kSoundTypeContainer && suggested != type)
        return kErrFormat;
    switch (type)
    {
    case kSoundTypeWAV: return DecodeWav(bytes, sound);
    case kSoundTypeMPEG: return DecodeWithSndFile(bytes, kFormatPCM16, sound);
    case kSoundTypeOggVorbis: return DecodeOgg(bytes, sound);
    default: return kErrFormat;
    }
}

} // namespace soundkit
