#pragma once
// A kit sound: a sample buffer in one of the kit's formats, or a stream without samples of its
// own. Besides its samples it keeps the facts the engine sets on it: loop points, sub-sounds and
// one user-data pointer. Owned through shared pointers by the system's callers and the channels
// that play it; the samples are written on the main thread while no channel plays them.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "Host/SoundKit/KitMemory.h"
#include "Host/SoundKit/MixLock.h"
#include "Host/SoundKit/SoundFile.h"
#include "Host/SoundKit/SoundResult.h"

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
    // Encoded bytes kept as they came: each channel of it decodes its own samples.
    kFormatCompressed = 6,
};

// Bytes of one sample of the format (0 for none).
int32_t BytesPerSample(SampleFormat format);
// Floats to the format's integers (x 2^(bits-1), converted toward zero, the low bits kept without
// clamping) or copied for float; the formats 8, 16, 24 and float only.
void EncodeSamples(SampleFormat format, std::span<const float> samples, uint8_t* bytes);
void DecodeSamples(SampleFormat format, const uint8_t* bytes, std::span<float> samples);

// Where a sound opened without blocking stands; its facts and samples hold once it is ready.
enum OpenState : int32_t
{
    kOpenStateReady = 0,
    kOpenStateLoading = 1,
    kOpenStateError = 2,
};

class Sound;
// A user sound's callbacks. The read fills the bytes with frames of the sound's format: for a
// sample once, on the thread that creates it; for a stream as each of its channels plays, on the
// kit's stream thread. The set-position hears the frame a play of a stream starts at, on the
// thread that plays it. A read that fails leaves the kit's zeros.
using PcmReadCallback = Result (*)(Sound& sound, void* data, uint32_t bytes);
using PcmSetPositionCallback = Result (*)(Sound& sound, int32_t subSound, uint32_t position);
struct UserSoundCallbacks
{
    // The bytes a stream's read asks for at most (whole frames); 0 for the kit's 16,384.
    static constexpr uint32_t kDefaultReadBytes = 16384;
    PcmReadCallback read = nullptr;
    PcmSetPositionCallback setPosition = nullptr;
    uint32_t readBytes = 0;
};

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
    // A sound over samples decoded elsewhere (whole frames of the info's format).
    Sound(const SoundInfo& info, SampleBytes samples);
    // A compressed sample: the encoded bytes of a file and the facts of what they decode to.
    static std::shared_ptr<Sound> Compressed(const SoundInfo& decoded, uint32_t frames, SampleBytes encoded);
    // A stream of encoded bytes: facts of what they decode to, no samples of its own; each of
    // its channels decodes its own frames through a stream.
    static std::shared_ptr<Sound> Streamed(const SoundInfo& decoded, uint32_t frames, SampleBytes encoded);
    // A stream read from its file as each channel plays it.
    static std::shared_ptr<Sound> StreamedFrom(const SoundInfo& decoded, uint32_t frames, StreamedFile file);
    // Null for a sound not read from its file.
    const StreamedFile* GetStreamedFile() const { return m_StreamedFile.get(); }
    // A compressed sample's or a stream's encoded bytes (empty for the others).
    std::span<const uint8_t> Encoded() const { return m_Encoded; }
    // A sound still loading: its facts and samples come with Complete.
    static std::shared_ptr<Sound> Loading();

    // Ready, loading or failed (with the failure's result).
    OpenState GetOpenState(Result* result = nullptr) const;
    // The loader's end: the decoded sound's facts and samples taken over, or the failure.
    void Complete(Sound&& decoded);
    void Fail(Result result);

    int32_t Channels() const { return m_Info.channels; }
    int32_t Frequency() const { return m_Info.frequency; }
    SampleFormat Format() const { return m_Info.format; }
    bool IsStream() const { return m_Info.stream; }
    uint32_t LengthFrames() const { return m_LengthFrames; }
    uint32_t LengthBytes() const { return m_Info.lengthBytes; }
    const uint8_t* Bytes() const { return m_Bytes.data(); }

    // The byte range from the offset, as one region or, when it runs past the end, two (the
    // second from the start). False for a stream, an offset outside the sound or a range longer
    // than it. A sound of a system keeps that system's mixer away from its samples from a
    // successful Lock to Unlock.
    bool Lock(uint32_t offsetBytes, uint32_t lengthBytes, std::span<uint8_t>& first, std::span<uint8_t>& second);
    void Unlock();
    // The lock the mixer holds while it reads samples (set by the system that made the sound, and
    // shared: the sound may outlive it).
    void SetMixLock(std::shared_ptr<MixLock> lock) { m_MixLock = std::move(lock); }

    // Inclusive frames a looping channel plays between; the whole sound until set.
    Result SetLoopPoints(uint32_t startFrame, uint32_t endFrame);
    void GetLoopPoints(uint32_t& startFrame, uint32_t& endFrame) const;
    // The mixer's reads, with the mixer lock held.
    uint32_t LoopStartLocked() const { return m_LoopStart; }
    uint32_t LoopEndLocked() const { return m_LoopEnd; }

    int32_t GetNumSubSounds() const { return int32_t(m_SubSounds.size()); }
    // Null for an index outside the list.
    std::shared_ptr<Sound> GetSubSound(int32_t index) const;
    void AddSubSound(std::shared_ptr<Sound> sound) { m_SubSounds.push_back(std::move(sound)); }

    // The loop and 3D mode bits a channel of it starts with.
    void SetMode(uint32_t mode) { m_Mode = mode; }
    uint32_t GetMode() const { return m_Mode; }

    void SetUserData(void* userData) { m_UserData = userData; }
    void* GetUserData() const { return m_UserData; }
    // Set once, before the sound is played.
    void SetUserCallbacks(const UserSoundCallbacks& callbacks) { m_UserCallbacks = callbacks; }
    const UserSoundCallbacks& GetUserCallbacks() const { return m_UserCallbacks; }

private:
    SoundInfo m_Info;
    uint32_t m_LengthFrames = 0;
    SampleBytes m_Bytes;
    SampleBytes m_Encoded;
    std::unique_ptr<StreamedFile> m_StreamedFile;
    uint32_t m_LoopStart = 0;
    uint32_t m_LoopEnd = 0;
    std::vector<std::shared_ptr<Sound>> m_SubSounds;
    void* m_UserData = nullptr;
    UserSoundCallbacks m_UserCallbacks;
    uint32_t m_Mode = 0;
    // Published last by the loader (release), read first by everyone else (acquire).
    std::atomic<int32_t> m_OpenState{kOpenStateReady};
    Result m_OpenResult = kOk;
    std::shared_ptr<MixLock> m_MixLock;
};

} // namespace soundkit
