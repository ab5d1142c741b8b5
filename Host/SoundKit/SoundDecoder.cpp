/*
 * Turns the bytes of a sound file into PCM frames. The content decides the type, the type decides
 * the reader, and the reader hands out frames until it answers 0; DecodeSound gathers them into
 * one sound. Both libraries pull their input through callbacks over a MemoryReader, which views
 * the bytes its SampleReader owns. A reader therefore has to stay at one address while its library
 * handle lives. Failures leave the caller's output pointer null.
 */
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
        // Cuts the request to what is left: at 90 of 100 bytes, a request for 20 takes 10. The
        // position never passes the size, since Seek refuses such a target, so the subtraction
        // cannot wrap.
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
        // The size itself is a legal target, as with SEEK_END and 0, and the next Read then takes
        // 0 bytes. A refused seek leaves the position as it was.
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
    // A negative count becomes 0 here; cast to size_t it would turn into a huge request.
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
    // Low byte first: 0x030201 in 24 bits is stored as 01 02 03, and -1 as FF FF FF.
    for (int32_t b = 0; b < BytesPerSample(format); ++b)
        at[b] = uint8_t(uint32_t(value) >> (8 * b));
}

// libsndfile's frames in the kit format: 16-bit, 8-bit and 24-bit from its integers, floats as
// they are. Without a file (a WAV of no samples) it has no frames.
class SndFileReader final : public SampleReader
{
public:
    SndFileReader(std::vector<uint8_t> encoded, SampleFormat format) : m_Encoded(std::move(encoded))
    {
        m_Format = format;
        m_Reader.bytes = m_Encoded;
    }
    ~SndFileReader() override
    {
        if (m_File)
            sf_close(m_File);
    }

    Result Open()
    {
        SF_INFO info{};
        m_File = sf_open_virtual(&m_Io, SFM_READ, &info, &m_Reader);
        if (!m_File || !FormatIsPlayable(info.channels, info.samplerate))
            return kErrFormat;
        m_Channels = info.channels;
        m_Frequency = info.samplerate;
        m_Frames = uint64_t(std::max<sf_count_t>(info.frames, 0));
        return kOk;
    }
    // Facts from the WAV gate, the only source when there are no samples and Open is not called;
    // otherwise Open overwrites them.
    void SetFacts(int32_t channels, int32_t frequency)
    {
        m_Channels = channels;
        m_Frequency = frequency;
    }

    uint32_t Read(uint8_t* into, uint32_t maxFrames) override
    {
        if (!m_File || maxFrames == 0)
            return 0;
        const auto channels = size_t(m_Channels);
        if (m_Format == kFormatFloat)
            return uint32_t(std::max<sf_count_t>(sf_readf_float(m_File, reinterpret_cast<float*>(into), maxFrames), 0));
        m_Integers.resize(size_t(maxFrames) * channels);
        const sf_count_t frames = std::max<sf_count_t>(sf_readf_int(m_File, m_Integers.data(), maxFrames), 0);
        // libsndfile scales every integer format to the full 32 bits.
        const int32_t width = BytesPerSample(m_Format);
        // Keeps the top bytes: the shift is 24 for 8 bits, 16 for 16 and 8 for 24, so 0x40000000
        // becomes 0x40 as an 8-bit sample.
        const int32_t shift = 32 - 8 * width;
        for (size_t i = 0; i < size_t(frames) * channels; ++i)
            PutSample(m_Format, m_Integers[i] >> shift, into + i * size_t(width));
        return uint32_t(frames);
    }

private:
    std::vector<uint8_t> m_Encoded;
    MemoryReader m_Reader;
    SF_VIRTUAL_IO m_Io{&SfLength, &SfSeek, &SfRead, nullptr, &SfTell};
    SNDFILE* m_File = nullptr;
    std::vector<int32_t> m_Integers;
};

// libvorbisfile's frames as 16-bit integers; a damaged page is a hole decoding goes on after.
class OggReader final : public SampleReader
{
public:
    explicit OggReader(std::vector<uint8_t> encoded) : m_Encoded(std::move(encoded))
    {
        m_Format = kFormatPCM16;
        m_Reader.bytes = m_Encoded;
    }
    ~OggReader() override
    {
        if (m_Opened)
            ov_clear(&m_File);
    }

    Result Open()
    {
        const ov_callbacks callbacks{&OvRead, &OvSeek, nullptr, &OvTell};
        if (ov_open_callbacks(&m_Reader, &m_File, nullptr, 0, callbacks) != 0)
            return kErrFormat;
        m_Opened = true;
        const vorbis_info* info = ov_info(&m_File, -1);
        // The rate is a long, so it is capped before it narrows to 32 bits; a huge one cannot wrap
        // into the playable range.
        if (!info || !FormatIsPlayable(info->channels, int32_t(std::min<long>(info->rate, INT32_MAX))))
            return kErrFormat;
        m_Channels = info->channels;
        m_Frequency = int32_t(info->rate);
        const ogg_int64_t total = ov_pcm_total(&m_File, -1);
        m_Frames = total > 0 ? uint64_t(total) : 0;
        return kOk;
    }

    uint32_t Read(uint8_t* into, uint32_t maxFrames) override
    {
        const size_t frameBytes = size_t(m_Channels) * 2;
        const size_t wanted = size_t(maxFrames) * frameBytes;
        size_t got = 0;
        // libvorbisfile hands out whole frames.
        while (got + frameBytes <= wanted)
        {
            int section = 0;
            // Asks for little-endian (0), 2-byte (2), signed (1) samples; the cap of 1 MiB keeps
            // the size within an int.
            const long read = ov_read(&m_File, reinterpret_cast<char*>(into + got),
                                      int(std::min<size_t>(wanted - got, 1u << 20)), 0, 2, 1, &section);
            // A hole is reported once and the next call resumes behind it; stopping here would cut
            // the sound at its first damaged page.
            if (read == OV_HOLE)
                continue;
            if (read <= 0)
                break;
            got += size_t(read);
        }
        return uint32_t(got / frameBytes);
    }

private:
    std::vector<uint8_t> m_Encoded;
    MemoryReader m_Reader;
    OggVorbis_File m_File{};
    bool m_Opened = false;
};

bool IsTracker(SoundType type)
{
    return type == kSoundTypeImpulseTracker || type == kSoundTypeProTracker || type == kSoundTypeScreamTracker ||
           type == kSoundTypeFastTracker;
}

} // namespace

// Checks run in order and the first match wins, with the loose two-byte MPEG test last. Its mask
// keeps sync and layer bits: 0xFB & 0xE6 is 0xE2, layer III, while 0xFD & 0xE6 is 0xE4, layer II.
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

Result OpenSampleReader(std::vector<uint8_t> encoded, SoundType suggested, std::unique_ptr<SampleReader>& reader)
{
    reader.reset();
    const SoundType type = DetectSoundType(encoded);
    if (IsTracker(type) || IsTracker(suggested))
        return kErrFormat;
    // A suggestion can refuse but never pick a decoder: WAV bytes suggested as Ogg fail, and so do
    // unrecognised bytes suggested as WAV.
    if (suggested != kSoundTypeUnknown && suggested != kSoundTypeContainer && suggested != type)
        return kErrFormat;
    Result result = kErrFormat;
    switch (type)
    {
    case kSoundTypeWAV:
    {
        // The gate refuses what the kit does not play and caps what it may ask for.
        WaveSound gate;
        // The gate answers an error text, empty on success. It must look at the bytes before the
        // move below empties them.
        if (!DecodeWave(encoded, gate).empty())
            return kErrFormat;
        const bool empty = gate.samples.empty();
        auto wave = std::make_unique<SndFileReader>(std::move(encoded), gate.format);
        wave->SetFacts(gate.channels, gate.frequency);
        // With no samples the library is never opened, and Read then answers 0 frames at once.
        result = empty ? kOk : wave->Open();
        reader = std::move(wave);
        break;
    }
    case kSoundTypeMPEG:
    {
        auto mpeg = std::make_unique<SndFileReader>(std::move(encoded), kFormatPCM16);
        result = mpeg->Open();
        reader = std::move(mpeg);
        break;
    }
    case kSoundTypeOggVorbis:
    {
        auto ogg = std::make_unique<OggReader>(std::move(encoded));
        result = ogg->Open();
        reader = std::move(ogg);
        break;
    }
    default: break;
    }
    // The cases hand over their reader even when its open failed, so it is dropped here.
    if (result != kOk)
        reader.reset();
    return result;
}

Result DecodeSound(std::span<const uint8_t> bytes, SoundType suggested, std::shared_ptr<Sound>& sound)
{
    sound.reset();
    std::unique_ptr<SampleReader> reader;
    // The reader owns its bytes, so the caller's span is copied and need not outlive the call.
    if (const Result opened = OpenSampleReader(std::vector<uint8_t>(bytes.begin(), bytes.end()), suggested, reader);
        opened != kOk)
        return opened;
    const size_t frameBytes = size_t(reader->Channels()) * size_t(BytesPerSample(reader->Format()));
    constexpr uint32_t kChunkFrames = 4096;
    SampleBytes samples;
    // The header's count spares the regrowing where it is believable: within the cap, and not
    // more than a codec's ratio above the bytes it came in (a small file cannot claim much).
    constexpr uint64_t kMostExpansion = 64;
    const uint64_t claimed = reader->Frames() * frameBytes;
    // A 1,000-byte file may reserve for a claim of up to 64,000 bytes; a larger claim only means
    // growing as frames arrive. The extra chunk covers the loop's last, empty read.
    if (claimed <= kMaxDecodedBytes && claimed <= uint64_t(bytes.size()) * kMostExpansion)
        samples.reserve(size_t(claimed) + kChunkFrames * frameBytes);
    for (;;)
    {
        const size_t at = samples.size();
        // Grows by a chunk, then shrinks to what came: 10,000 frames come as 4,096, 4,096, 1,808
        // and 0.
        samples.resize(at + kChunkFrames * frameBytes);
        const uint32_t frames = reader->Read(samples.data() + at, kChunkFrames);
        samples.resize(at + size_t(frames) * frameBytes);
        // Checked after each chunk, so the samples pass the cap by at most one chunk before the
        // decode is refused, whatever the header claimed.
        if (samples.size() > kMaxDecodedBytes)
            return kErrFormat;
        if (frames == 0)
            break;
    }
    sound = std::make_shared<Sound>(SoundInfo{reader->Channels(), reader->Frequency(), reader->Format(), 0, false},
                                    std::move(samples));
    return kOk;
}

} // namespace soundkit
