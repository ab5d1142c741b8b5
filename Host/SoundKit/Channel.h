#pragma once
// One play of a sound. Its settings are made on the main thread and read by the mixer thread at
// the start of each block, both under the system's mixer lock; the mixer moves its play position,
// ends it and marks it virtual, and the system's Update reports those changes to its callback on
// the main thread.
#include <cstdint>
#include <memory>

#include "Host/SoundKit/MixLock.h"
#include "Host/SoundKit/Sound.h"
#include "Host/SoundKit/SoundResult.h"
#include "Host/SoundKit/SoundStream.h"

namespace soundkit {

class ChannelGroup;

// Open and play modes (bits).
enum Mode : uint32_t
{
    kModeDefault = 0,
    kModeLoopOff = 0x1,
    kModeLoopNormal = 0x2,
    kMode2D = 0x8,
    kMode3D = 0x10,
    // Accepted and without effect: every sound here mixes in software.
    kModeHardware = 0x20,
    kModeSoftware = 0x40,
    kModeStream = 0x80,
    kModeCreateSample = 0x100,
    kModeCreateCompressedSample = 0x200,
    kModeOpenMemory = 0x800,
    // Accepted and without effect: every length here is known exactly.
    kModeAccurateTime = 0x4000,
    kModeNonBlocking = 0x10000,
};

// What a DSP-clock delay sets: the clock a channel starts sounding at, the clock it ends at and
// the clock it pauses at (0 = none). The first type, an end in milliseconds, is not offered.
enum DelayType : int32_t
{
    kDelayEndMs = 0,
    kDelayDSPClockStart = 1,
    kDelayDSPClockEnd = 2,
    kDelayDSPClockPause = 3,
    kDelayTypeCount = 4,
};

enum ChannelCallbackType : int32_t
{
    kChannelCallbackEnd = 0,
    kChannelCallbackVirtualVoice = 1,
};

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

// A channel's share of the reverb (kept for the reverb zones that read it back).
struct ReverbChannelProperties
{
    int32_t direct = 0;
    int32_t room = 0;
    uint32_t flags = 0;
    int32_t instance = 0;
};

class Channel;
// Called on the main thread, inside System::Update, when the channel ended or became virtual or
// real; what it answers is ignored.
using ChannelCallback = Result (*)(Channel& channel, ChannelCallbackType type);

class Channel
{
public:
    // The lock is shared: a channel the engine still holds may outlive its system.
    // A stream's channel reads its frames from its own stream.
    Channel(std::shared_ptr<MixLock> mixLock, std::shared_ptr<Sound> sound, ChannelGroup* group, bool paused,
            std::unique_ptr<SoundStream> stream = nullptr);

    const Sound& GetSound() const { return *m_Sound; }
    std::shared_ptr<Sound> GetSoundShared() const { return m_Sound; }
    // Playing until stopped or, without looping, until its sound's end.
    bool IsPlaying() const;
    // Ends the channel; its end callback comes with the next update.
    Result Stop();
    // Ends the channel and lets its stream go at once (its reader's thread joined).
    void EndStream();

    bool GetPaused() const;
    Result SetPaused(bool paused);
    float GetVolume() const;
    Result SetVolume(float volume);
    float GetPitch() const;
    void SetPitch(float pitch);
    // Frames of the sound a second at pitch 1 (the sound's frequency until set).
    float GetFrequency() const;
    Result SetFrequency(float frequency);
    // -1 is left only, 1 right only.
    Result SetPan(float pan);
    float GetPan() const;
    bool GetMute() const;
    Result SetMute(bool mute);
    bool GetLoop() const;
    void SetLoop(bool loop);
    // Loop bits and the 2D/3D bits; other bits are ignored.
    Result SetMode(uint32_t mode);
    uint32_t GetMode() const;
    // 0 is the most important, 256 the least; out of range is an invalid parameter.
    Result SetPriority(int32_t priority);
    int32_t GetPriority() const;

    // The DSP clock before which the channel stays silent and still.
    uint64_t GetStartClock() const;
    void SetStartClock(uint64_t clock);
    Result SetDelay(DelayType type, uint32_t high, uint32_t low);
    Result GetDelay(DelayType type, uint32_t& high, uint32_t& low) const;

    uint32_t GetPositionPCM() const;
    // A stream's channel does not seek (kErrUnsupported for any other frame than its own).
    Result SetPositionPCM(uint32_t frames);

    Result SetChannelGroup(ChannelGroup* group);
    ChannelGroup* GetChannelGroup() const;

    Result Set3DAttributes(const Vector3* position, const Vector3* velocity);
    Vector3 Get3DPosition() const;
    Vector3 Get3DVelocity() const;
    Result Set3DMinMaxDistance(float minDistance, float maxDistance);
    void Get3DMinMaxDistance(float& minDistance, float& maxDistance) const;
    // How much of the 3D mix the channel takes, 0..1.
    Result Set3DPanLevel(float level);
    Result Set3DSpread(float degrees);
    Result Set3DDopplerLevel(float level);
    Result SetReverbProperties(const ReverbChannelProperties& properties);
    ReverbChannelProperties GetReverbProperties() const;

    // A channel past the system's real voices: it moves on without being heard.
    bool IsVirtual() const;

    Result SetCallback(ChannelCallback callback);
    Result SetUserData(void* userData);
    void* GetUserData() const;

    // The mixer's side, run with the mixer lock held.
    struct Mix
    {
        float* sum = nullptr; // null: advanced unheard
        uint32_t frames = 0;
        uint64_t clock = 0;
        int32_t outputChannels = 2;
        int32_t outputRate = 44100;
        float groupPitch = 1;
        float groupGain = 1;
        // An offline output waits for a stream's decoding; a device hears silence meanwhile.
        bool waitForStreams = false;
    };
    // Whether it sounds in the block starting at the clock (started, not paused or ended).
    bool IsSounding(uint64_t blockEnd, bool groupPaused) const;
    // Its loudness with the group gain, for choosing the real voices.
    float Audibility(float groupGain) const;
    void Render(const Mix& mix);
    // Virtual state changes and the end, reported once; called by the update with the lock held.
    bool TakeEnded();
    bool TakeVirtualChange();
    void SetVirtual(bool isVirtual);
    // The 3D facts the update works out on the main thread.
    void SetListenerRelative(float rolloff, float pan3D);
    ChannelCallback GetCallback() const;

private:
    void GainsOf(const Mix& mix, float gains[2]) const;
    // Back inside the sound (or ended); true when the position jumped.
    bool Wrap();
    void Rebase(double speed, double rate);
    // The output frames a stream's decoded frames cover from the position (waited for, or filled
    // here without the stream's thread, when there are none).
    uint32_t StreamFramesReady(double step, bool wait);

    std::shared_ptr<MixLock> m_Lock;
    std::shared_ptr<Sound> m_Sound;
    std::unique_ptr<SoundStream> m_Stream;
    ChannelGroup* m_Group;
    bool m_Paused;
    bool m_Ended = false;
    bool m_EndReported = false;
    bool m_Mute = false;
    bool m_Loop = false;
    bool m_Is3D = false;
    bool m_Virtual = false;
    bool m_VirtualReported = false;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    float m_Frequency;
    float m_Pan = 0;
    int32_t m_Priority = 128;
    uint64_t m_StartClock = 0;
    uint64_t m_EndClock = 0;
    uint64_t m_PauseClock = 0;
    double m_Position = 0; // frames of the sound
    double m_Base = 0;
    uint64_t m_SinceBase = 0;
    double m_BaseSpeed = 0;
    double m_BaseRate = 0;
    Vector3 m_Position3D;
    Vector3 m_Velocity3D;
    float m_MinDistance = 1;
    float m_MaxDistance = 10000;
    float m_PanLevel3D = 1;
    float m_Spread = 0;
    float m_DopplerLevel = 1;
    float m_Rolloff = 1;
    float m_Pan3D = 0;
    ReverbChannelProperties m_Reverb;
    ChannelCallback m_Callback = nullptr;
    void* m_UserData = nullptr;
};

} // namespace soundkit
