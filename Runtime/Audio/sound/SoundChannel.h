#pragma once
// One play of one sound (SoundChannelInstance) and the weak handle sources hold it by
// (SoundChannel, empty once the play ended). A play exists before the kit has a channel for it
// (its sound may still be loading): every setting waits in its parameter buffer with a pending bit
// and reaches the kit channel, in a fixed order, when that arrives; after that setters go straight
// to the kit and still keep the value. The kit's end callback destroys the instance. Main thread;
// made and freed under the audio label.
#include <cstdint>
#include <memory>

#include "Host/SoundKit/Channel.h"
#include "Runtime/Audio/sound/AssertMainThread.h"
#include "Runtime/Audio/sound/SoundHandle.h"
#include "Runtime/Audio/sound/SoundUserData.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Memory/WeakPtr.h"

class AudioSource;
class SoundChannelInstance;

class SoundChannel
{
public:
    SoundChannel() = default;
    explicit SoundChannel(SoundChannelInstance& instance);

    // A new play of the handle's sound, waiting for its kit channel.
    static SoundChannelInstance* Create(const SoundHandle& handle, bool paused);

    // The play, null once it ended.
    SoundChannelInstance* operator->() const;
    SoundChannelInstance* Get() const { return m_Instance.Get(); }
    bool IsNull() const { return !m_Instance; }

private:
    WeakPtr<SoundChannelInstance> m_Instance;
};

class SoundChannelInstance
{
public:
    // The settings waiting for the kit channel, one pending bit each.
    class ParameterBuffer
    {
    public:
        enum Pending : uint32_t
        {
            kPendingPosition3D = 1u << 0,
            kPendingVelocity3D = 1u << 1,
            kPendingDoppler = 1u << 2,
            kPendingDistances = 1u << 3,
            kPendingPanLevel = 1u << 4,
            kPendingSpread = 1u << 5,
            kPendingGroup = 1u << 6,
            kPendingDelayFirst = 1u << 7, // one bit per delay type from here
            kPendingPan = 1u << 11,
            kPendingPositionPCM = 1u << 12,
            kPendingPriority = 1u << 13,
            kPendingReverb = 1u << 14,
            kPendingMute = 1u << 15,
            kPendingLoop = 1u << 16,
        };
        static constexpr uint32_t DelayBit(soundkit::DelayType type) { return kPendingDelayFirst << uint32_t(type); }

        // Hands every pending value to the kit channel, in its order, clearing the bits.
        void Apply(soundkit::Channel& channel);
        bool IsPending(uint32_t bits) const { return (pending & bits) != 0; }
        void Mark(uint32_t bits)
        {
            pending |= bits;
            anyPending = true;
        }
        void Clear(uint32_t bits) { pending &= ~bits; }

        // First, beside the play's list node: the update reads it for every play.
        uint32_t pending = 0;
        bool anyPending = false;
        soundkit::Vector3 position3D, velocity3D;
        float dopplerLevel = 1, minDistance = 1, maxDistance = 10000, panLevel = 1, spread = 0;
        soundkit::ChannelGroup* group = nullptr;
        uint32_t delayHigh[soundkit::kDelayTypeCount] = {};
        uint32_t delayLow[soundkit::kDelayTypeCount] = {};
        float pan = 0;
        uint32_t positionPCM = 0;
        int32_t priority = 128;
        soundkit::ReverbChannelProperties reverb;
        bool mute = false;
        bool loop = false;
    };

    SoundChannelInstance(const SoundHandle& handle, bool paused);
    virtual ~SoundChannelInstance();
    SoundChannelInstance(const SoundChannelInstance&) = delete;
    SoundChannelInstance& operator=(const SoundChannelInstance&) = delete;

    // Setters: buffered, and passed to the kit channel when there is one (its answer returned).
    soundkit::Result set3DAttributes(const soundkit::Vector3* position, const soundkit::Vector3* velocity);
    soundkit::Result set3DDopplerLevel(float level);
    soundkit::Result set3DMinMaxDistance(float minDistance, float maxDistance);
    soundkit::Result set3DPanLevel(float level);
    soundkit::Result set3DSpread(float degrees);
    soundkit::Result setChannelGroup(soundkit::ChannelGroup* group);
    soundkit::Result setDelay(soundkit::DelayType type, uint32_t high, uint32_t low);
    soundkit::Result setMute(bool mute);
    soundkit::Result setPan(float pan);
    soundkit::Result setPriority(int32_t priority);
    soundkit::Result setReverbProperties(const soundkit::ReverbChannelProperties* properties);
    // The 3D update's levels in one call under one thread check: as set3DPanLevel, set3DSpread,
    // setPan, then setReverbProperties with the buffered properties' room replaced, in this order.
    struct Levels3DResults
    {
        soundkit::Result panLevel, spread, pan, reverb;
    };
    // Inline: the 3D update makes these calls for every play in every frame, and most frames
    // change nothing, which is told apart here without a call.
    Levels3DResults Set3DLevels(float panLevel, float spread, float pan, int32_t reverbRoom)
    {
        KV_AUDIO_MAIN_THREAD_ONLY();
        return Levels3DIfChanged(panLevel, spread, pan, reverbRoom);
    }
    // As set3DAttributes with both.
    soundkit::Result Set3DPlace(const soundkit::Vector3& position, const soundkit::Vector3& velocity)
    {
        KV_AUDIO_MAIN_THREAD_ONLY();
        return Place3DIfChanged(position, velocity);
    }
    // The 3D update's whole hand-over under one thread check: Set3DPlace, then Set3DLevels.
    struct Update3DResults
    {
        soundkit::Result place;
        Levels3DResults levels;
    };
    Update3DResults Set3DPlaceAndLevels(const soundkit::Vector3& position, const soundkit::Vector3& velocity,
                                        float panLevel, float spread, float pan, int32_t reverbRoom)
    {
        KV_AUDIO_MAIN_THREAD_ONLY();
        const soundkit::Result place = Place3DIfChanged(position, velocity);
        return Update3DResults{place, Levels3DIfChanged(panLevel, spread, pan, reverbRoom)};
    }
    // A kit channel not ready for it keeps the position pending, retried by Update; answers 0.
    soundkit::Result SetPositionPCM(uint32_t position);
    soundkit::Result SetLoop(bool loop);

    soundkit::Result getDelay(soundkit::DelayType type, uint32_t& high, uint32_t& low) const;
    soundkit::Result getReverbProperties(soundkit::ReverbChannelProperties& properties) const;
    // False (and virtual) while it waits for its kit channel.
    soundkit::Result isPlaying(bool& playing) const;
    soundkit::Result isVirtual(bool& isVirtual) const;
    soundkit::Result GetPositionPCM(uint32_t& position) const;

    // The source's mixing values, handed to the kit channel by the updates below.
    void SetSourceVolume(float volume) { m_SourceVolume = volume; }
    void SetOneShot(bool oneShot, float volumeScale)
    {
        m_OneShot = oneShot;
        m_OneShotVolumeScale = volumeScale;
    }
    void SetPitch(float pitch) { m_Pitch = pitch; }
    void SetPaused(bool paused) { m_Paused = paused; }
    bool GetPaused() const { return m_Paused; }
    void UpdateVolume();
    void UpdatePitch();
    void UpdatePauseState();

    void SetKitChannel(std::shared_ptr<soundkit::Channel> channel);
    soundkit::Channel* GetKitChannel() const { return m_KitChannel.get(); }
    void ApplyBufferedParameters();
    // Retries a position the kit was not ready for (run for every play at each update, so the
    // common case, nothing pending, stays a bit test here).
    void Update()
    {
        if (m_Parameters.IsPending(ParameterBuffer::kPendingPositionPCM))
            RetryPosition();
    }
    void Stop();
    bool IsStoppedBeforeStart() const { return m_StoppedBeforeStart; }
    const SoundHandle& GetSoundHandle() const { return m_Handle; }
    // The source the play belongs to (null for the manager's own plays); the kit's rolloff
    // callback reaches the source's distance model through it.
    void SetOwner(AudioSource* owner) { m_Owner = owner; }
    AudioSource* GetOwner() const { return m_Owner; }

    static soundkit::Result KitChannelCallback(soundkit::Channel& channel, soundkit::ChannelCallbackType type);

    ListNode<SoundChannelInstance> m_ManagerNode{this};

private:
    void RetryPosition();
    // The setters' bodies, the thread already checked.
    soundkit::Result Place3DIfChanged(const soundkit::Vector3& position, const soundkit::Vector3& velocity)
    {
        if (m_KitChannel && position.x == m_Parameters.position3D.x && position.y == m_Parameters.position3D.y &&
            position.z == m_Parameters.position3D.z && velocity.x == m_Parameters.velocity3D.x &&
            velocity.y == m_Parameters.velocity3D.y && velocity.z == m_Parameters.velocity3D.z)
            return soundkit::kOk;
        return Store3DAttributes(&position, &velocity);
    }
    Levels3DResults Levels3DIfChanged(float panLevel, float spread, float pan, int32_t reverbRoom)
    {
        if (m_KitChannel && panLevel == m_Parameters.panLevel && spread == m_Parameters.spread &&
            pan == m_Parameters.pan && reverbRoom == m_Parameters.reverb.room)
            return Levels3DResults{soundkit::kOk, soundkit::kOk, soundkit::kOk, soundkit::kOk};
        return Store3DLevels(panLevel, spread, pan, reverbRoom);
    }
    soundkit::Result Store3DAttributes(const soundkit::Vector3* position, const soundkit::Vector3* velocity);
    Levels3DResults Store3DLevels(float panLevel, float spread, float pan, int32_t reverbRoom);
    soundkit::Result Store3DPanLevel(float level);
    soundkit::Result Store3DSpread(float degrees);
    soundkit::Result StorePan(float pan);
    soundkit::Result StoreReverbProperties(const soundkit::ReverbChannelProperties& properties);

    ParameterBuffer m_Parameters;

public:
    ListNode<SoundChannelInstance> m_ChannelNode{this};
    ListNode<SoundChannelInstance> m_PendingNode{this};

private:
    SoundUserDataGeneric m_UserData;
    std::shared_ptr<soundkit::Channel> m_KitChannel;
    SoundHandle m_Handle;
    float m_SourceVolume = 1;
    float m_OneShotVolumeScale = 1;
    float m_Pitch = 1;
    float m_BaseFrequency = 1;
    bool m_Paused;
    bool m_StoppedBeforeStart = false;
    bool m_OneShot = false;
    AudioSource* m_Owner = nullptr;
    WeakPtr<SoundChannelInstance>::SharedData* m_Record;
    friend class SoundChannel;
};

// Destroys a play made by SoundChannel::Create.
void DestroySoundChannelInstance(SoundChannelInstance* instance);
