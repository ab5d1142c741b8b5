#include "Host/SoundKit/SoundSystem.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace soundkit {

const char* ResultText(Result result)
{
    return result == kOk                ? "No errors."
           : result == kErrInvalidParam ? "An invalid parameter was given."
                                        : "Unknown error.";
}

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
        const int32_t shift = 32 - 8 * width; // sign-extends the top byte
        sample = float(double(int32_t(value << shift) >> shift) / scale);
    }
}

Sound::Sound(const SoundInfo& info) : m_Info(info)
{
    const uint32_t frameBytes = uint32_t(std::max(info.channels, 0)) * uint32_t(BytesPerSample(info.format));
    m_LengthFrames = frameBytes ? info.lengthBytes / frameBytes : 0;
    if (!info.stream)
        m_Bytes.assign(info.lengthBytes, 0);
}

bool Sound::Lock(uint32_t offsetBytes, uint32_t lengthBytes, std::span<uint8_t>& first, std::span<uint8_t>& second)
{
    const size_t size = m_Bytes.size();
    if (m_Info.stream || offsetBytes >= size || lengthBytes > size)
        return false;
    const size_t firstLength = std::min<size_t>(lengthBytes, size - offsetBytes);
    first = std::span<uint8_t>(m_Bytes).subspan(offsetBytes, firstLength);
    second = std::span<uint8_t>(m_Bytes).first(lengthBytes - firstLength);
    return true;
}

void Channel::Advance(uint64_t fromClock, uint64_t toClock, int32_t outputRate)
{
    const uint64_t start = std::max(fromClock, m_StartClock);
    if (m_Ended || m_Paused || toClock <= start)
        return;
    const double length = double(m_Sound->LengthFrames());
    m_Position += double(toClock - start) * double(m_Sound->Frequency()) / double(outputRate) * double(m_Pitch);
    if (length <= 0)
    {
        m_Ended = !m_Loop;
        m_Position = 0;
    }
    else if (m_Position >= length || m_Position < 0)
    {
        if (m_Loop)
            m_Position -= std::floor(m_Position / length) * length;
        else
        {
            m_Ended = true;
            m_Position = m_Position < 0 ? 0 : length;
        }
    }
}

System::System(int32_t outputRate, CaptureDevices& devices) : m_OutputRate(outputRate), m_Devices(devices) {}

std::shared_ptr<Sound> System::CreateSound(const SoundInfo& info)
{
    return std::make_shared<Sound>(info);
}

std::shared_ptr<Channel> System::PlaySound(std::shared_ptr<Sound> sound, bool paused)
{
    if (!sound)
        return nullptr;
    auto channel = std::make_shared<Channel>(std::move(sound), paused);
    m_Channels.push_back(channel);
    return channel;
}

void System::Update(double seconds)
{
    const uint64_t from = m_Clock;
    m_Seconds += std::max(seconds, 0.0);
    m_Clock = uint64_t(m_Seconds * m_OutputRate);
    for (const auto& channel : m_Channels)
        channel->Advance(from, m_Clock, m_OutputRate);
    std::erase_if(m_Channels, [](const auto& channel) { return !channel->IsPlaying(); });
    for (auto& [driver, recording] : m_Recordings)
        if (recording.recording)
            Capture(recording);
}

void System::Capture(Recording& recording)
{
    Sound& sound = *recording.sound;
    const uint64_t length = sound.LengthFrames();
    // A hair over the exact product, so that whole seconds give whole sample counts.
    uint64_t due = uint64_t((m_Seconds - recording.startSeconds) * sound.Frequency() + 1e-6);
    if (!recording.loop)
        due = std::min(due, length);
    std::vector<float> samples(due - std::min(due, recording.captured));
    recording.device->Read(samples);
    const uint32_t width = uint32_t(BytesPerSample(sound.Format()));
    for (float sample : samples)
    {
        std::span<uint8_t> first, second;
        if (sound.Lock(uint32_t(recording.captured++ % length) * width, width, first, second))
            EncodeSamples(sound.Format(), std::span<const float>(&sample, 1), first.data());
    }
    recording.recording = recording.loop || recording.captured < length;
}

int32_t System::GetRecordDriverCount() const
{
    return int32_t(m_Devices.Count());
}

std::string System::GetRecordDriverName(int32_t driver) const
{
    const auto device = driver >= 0 ? m_Devices.At(size_t(driver)) : nullptr;
    return device ? device->Name() : std::string();
}

uint32_t System::GetRecordDriverCaps(int32_t driver) const
{
    return driver >= 0 && m_Devices.At(size_t(driver)) ? kCapsFloat : 0;
}

Result System::RecordStart(int32_t driver, std::shared_ptr<Sound> sound, bool loop)
{
    auto device = driver >= 0 ? m_Devices.At(size_t(driver)) : nullptr;
    if (!device || !sound || sound->IsStream() || sound->Channels() != 1 || sound->LengthFrames() == 0)
        return kErrInvalidParam;
    m_Recordings[driver] = Recording{std::move(device), std::move(sound), loop, true, m_Seconds, 0};
    return kOk;
}

void System::RecordStop(int32_t driver)
{
    m_Recordings.erase(driver);
}

bool System::IsRecording(int32_t driver) const
{
    const auto found = m_Recordings.find(driver);
    return found != m_Recordings.end() && found->second.recording;
}

uint32_t System::GetRecordPosition(int32_t driver) const
{
    const auto found = m_Recordings.find(driver);
    if (found == m_Recordings.end())
        return 0;
    const Recording& recording = found->second;
    const uint64_t length = recording.sound->LengthFrames();
    return uint32_t(recording.loop ? recording.captured % length : recording.captured);
}

} // namespace soundkit
