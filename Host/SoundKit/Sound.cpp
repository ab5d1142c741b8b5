/*
 * Stores a sound's samples, plain, encoded or streamed, with its length and loop points, and
 * converts between floats and the stored PCM layouts. A sound is either built complete or starts
 * out loading and is later filled by Complete or marked by Fail, which publish their result
 * through an atomic state. Writers reach plain samples through Lock and Unlock, which hold the mix
 * lock, where one is set, for the whole time between the two calls.
 */
#include "Host/SoundKit/Sound.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soundkit {

// Formats without a fixed sample size give 0, which the constructors turn into a length of 0
// frames.
int32_t BytesPerSample(SampleFormat format)
{
    switch (format)
    {
    case kFormatPCM8: return 1;
    case kFormatPCM16: return 2;
    case kFormatPCM24: return 3;
    case kFormatPCM32:
    case kFormatFloat: return 4;
    default: return 0;
    }
}

namespace {

// The integer scale of a PCM format: 2^(bits - 1).
double IntegerScale(SampleFormat format)
{
    return std::ldexp(1.0, BytesPerSample(format) * 8 - 1);
}

} // namespace

void EncodeSamples(SampleFormat format, std::span<const float> samples, uint8_t* bytes)
{
    if (format == kFormatFloat)
    {
        std::memcpy(bytes, samples.data(), samples.size_bytes());
        return;
    }
    const int32_t width = BytesPerSample(format);
    const double scale = IntegerScale(format);
    for (float sample : samples)
    {
        // Toward zero, then the low bytes, low first: out-of-range values wrap as the kit stores
        // them (within 2^62 first, so the conversion is defined; NaN stores 0).
        const double product =
            std::isnan(sample) ? 0.0 : std::clamp(std::trunc(double(sample) * scale), -0x1p62, 0x1p62);
        // In 16-bit, 0.5 becomes 16384, stored as 00 40, while 1.0 becomes 32768, stored as 00 80,
        // which decodes as -1.0.
        const auto value = uint32_t(uint64_t(int64_t(product)));
        for (int32_t b = 0; b < width; ++b)
            *bytes++ = uint8_t(value >> (8 * b));
    }
}

void DecodeSamples(SampleFormat format, const uint8_t* bytes, std::span<float> samples)
{
    if (format == kFormatFloat)
    {
        std::memcpy(samples.data(), bytes, samples.size_bytes());
        return;
    }
    const int32_t width = BytesPerSample(format);
    const double scale = IntegerScale(format);
    for (float& sample : samples)
    {
        uint32_t value = 0;
        for (int32_t b = 0; b < width; ++b)
            value |= uint32_t(*bytes++) << (8 * b);
        // For 16-bit bytes FF FF the shift is 16: 0xFFFF moves up to 0xFFFF0000 and back down to
        // -1, giving -1 / 32768.
        const int32_t shift = 32 - 8 * width; // sign-extends the top byte
        sample = float(double(int32_t(value << shift) >> shift) / scale);
    }
}

Sound::Sound(const SoundInfo& info) : m_Info(info)
{
    const uint32_t frameBytes = uint32_t(std::max(info.channels, 0)) * uint32_t(BytesPerSample(info.format));
    // Whole frames only: 10 bytes of 16-bit stereo make 2 frames, and the inclusive loop end is
    // then 1.
    m_LengthFrames = frameBytes ? info.lengthBytes / frameBytes : 0;
    m_LoopEnd = m_LengthFrames ? m_LengthFrames - 1 : 0;
    if (!info.stream)
        m_Bytes.assign(info.lengthBytes, 0);
}

// Delegates with a length of 0 so that no zeroed buffer is allocated just to be replaced; the
// length comes from the samples, not from the given info.
Sound::Sound(const SoundInfo& info, SampleBytes samples) : Sound(SoundInfo{info.channels, info.frequency, info.format, 0, false})
{
    m_Info.lengthBytes = uint32_t(samples.size());
    const uint32_t frameBytes = uint32_t(std::max(info.channels, 0)) * uint32_t(BytesPerSample(info.format));
    m_LengthFrames = frameBytes ? m_Info.lengthBytes / frameBytes : 0;
    m_LoopEnd = m_LengthFrames ? m_LengthFrames - 1 : 0;
    m_Bytes = std::move(samples);
}

// Treats the samples as a ring: with 100 bytes, offset 80 and length 50, first covers bytes 80 to
// 99 and second bytes 0 to 29. A refusal leaves both spans untouched and takes no lock, so call
// Unlock only after true. Compressed sounds are refused too, since their plain buffer is empty.
bool Sound::Lock(uint32_t offsetBytes, uint32_t lengthBytes, std::span<uint8_t>& first, std::span<uint8_t>& second)
{
    const size_t size = m_Bytes.size();
    if (m_Info.stream || offsetBytes >= size || lengthBytes > size)
        return false;
    const size_t firstLength = std::min<size_t>(lengthBytes, size - offsetBytes);
    first = std::span<uint8_t>(m_Bytes).subspan(offsetBytes, firstLength);
    second = std::span<uint8_t>(m_Bytes).first(lengthBytes - firstLength);
    if (m_MixLock)
        m_MixLock->lock();
    return true;
}

// The caller supplies the frame count because it can't be derived from the encoded size, which
// becomes the byte length.
std::shared_ptr<Sound> Sound::Compressed(const SoundInfo& decoded, uint32_t frames, SampleBytes encoded)
{
    auto sound = std::make_shared<Sound>(SoundInfo{decoded.channels, decoded.frequency, kFormatCompressed, 0, false});
    sound->m_Info.lengthBytes = uint32_t(encoded.size());
    sound->m_LengthFrames = frames;
    sound->m_LoopEnd = frames ? frames - 1 : 0;
    sound->m_Encoded = std::move(encoded);
    return sound;
}

std::shared_ptr<Sound> Sound::Streamed(const SoundInfo& decoded, uint32_t frames, SampleBytes encoded)
{
    // Keeps the decoded format but allocates no sample buffer, and the stream flag makes Lock
    // refuse.
    auto sound = std::make_shared<Sound>(SoundInfo{decoded.channels, decoded.frequency, decoded.format, 0, true});
    sound->m_LengthFrames = frames;
    sound->m_LoopEnd = frames ? frames - 1 : 0;
    sound->m_Encoded = std::move(encoded);
    return sound;
}

std::shared_ptr<Sound> Sound::StreamedFrom(const SoundInfo& decoded, uint32_t frames, StreamedFile file)
{
    std::shared_ptr<Sound> sound = Streamed(decoded, frames, SampleBytes());
    sound->m_StreamedFile = std::make_unique<StreamedFile>(std::move(file));
    return sound;
}

std::shared_ptr<Sound> Sound::Loading()
{
    auto sound = std::make_shared<Sound>(SoundInfo{});
    // Relaxed is enough, as no other thread can have this sound yet.
    sound->m_OpenState.store(kOpenStateLoading, std::memory_order_relaxed);
    return sound;
}

OpenState Sound::GetOpenState(Result* result) const
{
    // Acquire pairs with the release stores in Complete and Fail, so whoever sees their state also
    // sees the fields written before it.
    const auto state = OpenState(m_OpenState.load(std::memory_order_acquire));
    if (result)
        *result = state == kOpenStateError ? m_OpenResult : kOk;
    return state;
}

void Sound::Complete(Sound&& decoded)
{
    m_Info = decoded.m_Info;
    m_LengthFrames = decoded.m_LengthFrames;
    m_Bytes = std::move(decoded.m_Bytes);
    m_Encoded = std::move(decoded.m_Encoded);
    m_StreamedFile = std::move(decoded.m_StreamedFile);
    m_LoopStart = decoded.m_LoopStart;
    m_LoopEnd = decoded.m_LoopEnd;
    // Must stay last: a thread that sees the ready state may read every field set above.
    m_OpenState.store(kOpenStateReady, std::memory_order_release);
}

void Sound::Fail(Result result)
{
    m_OpenResult = result;
    m_OpenState.store(kOpenStateError, std::memory_order_release);
}

void Sound::Unlock()
{
    if (m_MixLock)
        m_MixLock->unlock();
}

Result Sound::SetLoopPoints(uint32_t startFrame, uint32_t endFrame)
{
    // Both ends are inclusive, so equal points loop a single frame, and 4410 frames allow an end
    // of at most 4409. A sound with no frames refuses every pair.
    if (startFrame > endFrame || endFrame >= m_LengthFrames)
        return kErrInvalidParam;
    // One lock spans both stores, so a reader holding it never sees a new start with an old end.
    std::unique_lock<MixLock> lock = m_MixLock ? std::unique_lock(*m_MixLock) : std::unique_lock<MixLock>();
    m_LoopStart = startFrame;
    m_LoopEnd = endFrame;
    return kOk;
}

void Sound::GetLoopPoints(uint32_t& startFrame, uint32_t& endFrame) const
{
    std::unique_lock<MixLock> lock = m_MixLock ? std::unique_lock(*m_MixLock) : std::unique_lock<MixLock>();
    startFrame = m_LoopStart;
    endFrame = m_LoopEnd;
}

std::shared_ptr<Sound> Sound::GetSubSound(int32_t index) const
{
    return index >= 0 && index < GetNumSubSounds() ? m_SubSounds[size_t(index)] : nullptr;
}

} // namespace soundkit
