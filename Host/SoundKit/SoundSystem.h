#pragma once
// The sound kit's playback side: sounds (sample buffers in one of the kit's PCM formats, or
// streams whose data is pulled elsewhere), channels that play them, and recording into a sound
// from the capture devices. There is no output device: the system's null output advances its
// DSP clock, every sounding channel's play position and every recording by the seconds each
// Update reports, so play state and positions are those a real output would give.
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "Host/SoundKit/CaptureDevice.h"

namespace soundkit {

// The kit's sample formats by their numbers.
enum SampleFormat : int32_t
{
    kFormatNone = 0,
    kFormatPCM8 = 1,
    kFormatPCM16 = 2,
    kFormatPCM24 = 3,
    kFormatPCM32 = 4,
    kFormatFloat = 5,
};

// What a kit call answers; 0 is success.
enum Result : int32_t
{
    kOk = 0,
    kErrInvalidParam = 37,
};
// The kit's text for a result.
const char* ResultText(Result result);

// Bytes of one sample of the format (0 for none).
int32_t BytesPerSample(SampleFormat format);
// Floats to the format's integers (x 2^(bits-1), converted toward zero, the low bits kept without
// clamping) or copied for float; the formats 8, 16, 24 and float only.
void EncodeSamples(SampleFormat format, std::span<const float> samples, uint8_t* bytes);
void DecodeSamples(SampleFormat format, const uint8_t* bytes, std::span<float> samples);

// Recording capabilities of a driver: the sample widths it delivers.
constexpr uint32_t kCaps8Bit = 0x8;
constexpr uint32_t kCaps16Bit = 0x10;
constexpr uint32_t kCaps24Bit = 0x20;
constexpr uint32_t kCaps32Bit = 0x40;
constexpr uint32_t kCapsFloat = 0x80;

struct SoundInfo
{
    int32_t channels = 0;
    int32_t frequency = 0;
    SampleFormat format = kFormatNone;
    uint32_t lengthBytes = 0;
    // A stream keeps no samples of its own: it can be played but not locked.
    bool stream = false;
};

class Sound
{
public:
    explicit Sound(const SoundInfo& info);

    int32_t Channels() const { return m_Info.channels; }
    int32_t Frequency() const { return m_Info.frequency; }
    SampleFormat Format() const { return m_Info.format; }
    bool IsStream() const { return m_Info.stream; }
    uint32_t LengthFrames() const { return m_LengthFrames; }
    uint32_t LengthBytes() const { return m_Info.lengthBytes; }

    // The byte range from the offset, as one region or, when it runs past the end, two (the
    // second from the start). False for a stream, an offset outside the sound or a range longer
    // than it.
    bool Lock(uint32_t offsetBytes, uint32_t lengthBytes, std::span<uint8_t>& first, std::span<uint8_t>& second);

private:
    SoundInfo m_Info;
    uint32_t m_LengthFrames = 0;
    std::vector<uint8_t> m_Bytes;
};

class Channel
{
public:
    explicit Channel(std::shared_ptr<Sound> sound, bool paused) : m_Sound(std::move(sound)), m_Paused(paused) {}

    const Sound& GetSound() const { return *m_Sound; }
    // Playing until stopped or, without looping, until its sound's end.
    bool IsPlaying() const { return !m_Ended; }
    void Stop() { m_Ended = true; }

    bool GetPaused() const { return m_Paused; }
    void SetPaused(bool paused) { m_Paused = paused; }
    float GetVolume() const { return m_Volume; }
    void SetVolume(float volume) { m_Volume = volume; }
    float GetPitch() const { return m_Pitch; }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    bool GetMute() const { return m_Mute; }
    void SetMute(bool mute) { m_Mute = mute; }
    bool GetLoop() const { return m_Loop; }
    void SetLoop(bool loop) { m_Loop = loop; }
    // The DSP clock before which the channel stays silent and still.
    uint64_t GetStartClock() const { return m_StartClock; }
    void SetStartClock(uint64_t clock) { m_StartClock = clock; }

    uint32_t GetPositionPCM() const { return uint32_t(m_Position); }
    void SetPositionPCM(uint32_t frames) { m_Position = double(frames); }

    // Moves the play position by the output frames of (from, to] the channel sounds in.
    void Advance(uint64_t fromClock, uint64_t toClock, int32_t outputRate);

private:
    std::shared_ptr<Sound> m_Sound;
    bool m_Paused;
    bool m_Ended = false;
    bool m_Mute = false;
    bool m_Loop = false;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    uint64_t m_StartClock = 0;
    double m_Position = 0; // frames of the sound
};

class System
{
public:
    explicit System(int32_t outputRate = 44100, CaptureDevices& devices = CaptureDevices::Shared());

    int32_t GetOutputRate() const { return m_OutputRate; }
    uint64_t GetDSPClock() const { return m_Clock; }

    std::shared_ptr<Sound> CreateSound(const SoundInfo& info);
    // A channel for the sound, paused or sounding from the next update; null without a sound.
    std::shared_ptr<Channel> PlaySound(std::shared_ptr<Sound> sound, bool paused);

    // The null output: the clock, the channels and the recordings move on by the seconds.
    void Update(double seconds);

    // Recording drivers are the capture devices, in their order.
    int32_t GetRecordDriverCount() const;
    std::string GetRecordDriverName(int32_t driver) const;
    // Every capture device here delivers floats; 0 for a driver that does not exist.
    uint32_t GetRecordDriverCaps(int32_t driver) const;
    // Records the driver's samples into the mono sound as time passes, wrapping when looping and
    // else ending once it is full. An invalid parameter for a missing driver or a stream, empty
    // or non-mono sound.
    Result RecordStart(int32_t driver, std::shared_ptr<Sound> sound, bool loop);
    void RecordStop(int32_t driver);
    bool IsRecording(int32_t driver) const;
    // The frame the next sample goes to (the sound's length once a recording without looping
    // filled it); 0 without a recording.
    uint32_t GetRecordPosition(int32_t driver) const;

private:
    struct Recording
    {
        std::shared_ptr<CaptureSource> device;
        std::shared_ptr<Sound> sound;
        bool loop = false;
        bool recording = true;
        double startSeconds = 0;
        uint64_t captured = 0;
    };
    void Capture(Recording& recording);

    int32_t m_OutputRate;
    CaptureDevices& m_Devices;
    double m_Seconds = 0;
    uint64_t m_Clock = 0;
    std::vector<std::shared_ptr<Channel>> m_Channels;
    std::map<int32_t, Recording> m_Recordings;
};

} // namespace soundkit
