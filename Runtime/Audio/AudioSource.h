#pragma once
// AudioBehaviour (class 180, abstract) and AudioSource (class 82): the component that plays audio
// clips from a game object. Its settings with their ranges reach every sounding channel; its
// channels (the main one and the one-shots) play into its own dry group, which feeds its wet group
// (carrying the game object's filter units) unless effects are bypassed, and the wet group feeds
// one of the manager's output groups. Play with a delay is completed by the audio manager's
// scheduling pass; the 3D update (position, velocity, rolloff over the four distance curves,
// spatial blend, spread, pan, reverb send, distance low-pass) runs per frame, or per fixed step
// under a rigidbody. Main thread, but the kit's rolloff callback (inside the kit's update, on the
// main thread as well).
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"

#include "Runtime/Audio/sound/SoundChannel.h"

class AudioClip;
class AudioLowPassFilter;
class Transform;
class AudioManager;
class AudioMixerGroup;
struct NativeEffectSpatializerData;
namespace soundkit {
class Channel;
class ChannelGroup;
class Unit;
} // namespace soundkit

class AudioBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~AudioBehaviour() override = default;
};

enum AudioRolloffMode : int32_t
{
    kRolloffLogarithmic = 0,
    kRolloffLinear = 1,
    kRolloffCustom = 2,
};

class AudioSource : public AudioBehaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kVelocityUpdateUnresolved = 0;
    static constexpr int32_t kVelocityUpdateFixed = 1;
    static constexpr int32_t kVelocityUpdateDynamic = 2;

    AudioSource(MemoryLabel label, ObjectCreationMode mode);

    // Installs the handler of "OnDidAddComponent" (the filter units are attached again).
    static void InitializeClass();

    // A source added at run time is reset: the defaults, and 2D (spatial blend 0).
    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    void SetVolume(float volume);
    float GetVolume() const { return m_Volume; }
    // Infinite and NaN values are refused with a warning, and so is a negative one for a clip that
    // is compressed and not decompressed on load.
    void SetPitch(float pitch);
    float GetPitch() const { return m_Pitch; }
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }
    void SetDopplerLevel(float level);
    float GetDopplerLevel() const { return m_DopplerLevel; }
    void SetMinDistance(float distance);
    float GetMinDistance() const { return m_MinDistance; }
    void SetMaxDistance(float distance);
    float GetMaxDistance() const { return m_MaxDistance; }
    void SetRolloffMode(int32_t mode) { m_RolloffMode = mode; }
    int32_t GetRolloffMode() const { return m_RolloffMode; }
    // The main channel loops; one-shots never do.
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    void SetPan2D(float pan) { m_Pan2D = pan; }
    float GetPan2D() const { return m_Pan2D; }
    // The spatial blend curve becomes one key, clamped to 0 (2D) .. 1 (fully 3D).
    void SetSpatialBlend(float blend);
    // The blend curve's first key (0 without keys).
    float GetSpatialBlend() const;
    // Recreates or drops the spatializer when the flag no longer matches its presence.
    void SetSpatialize(bool spatialize);
    bool GetSpatialize() const { return m_Spatialize; }
    bool HasSpatializer() const { return m_SpatializerDSP != nullptr; }
    soundkit::Unit* GetSpatializerDSP() const { return m_SpatializerDSP; }
    const NativeEffectSpatializerData* GetSpatializerData() const { return m_SpatializerData; }
    // The dry group hangs under the output group directly, and the filter units go inactive.
    void SetBypassEffects(bool bypass);
    bool GetBypassEffects() const { return m_BypassEffects; }
    void SetBypassListenerEffects(bool bypass);
    void SetBypassReverbZones(bool bypass) { m_BypassReverbZones = bypass; }

    AnimationCurve& GetRolloffCurve() { return m_RolloffCustomCurve; }
    AnimationCurve& GetSpatialBlendCurve() { return m_PanLevelCustomCurve; }
    AnimationCurve& GetSpreadCurve() { return m_SpreadCustomCurve; }
    AnimationCurve& GetReverbZoneMixCurve() { return m_ReverbZoneMixCustomCurve; }
    bool NeedsUpgrade() const { return m_NeedsUpgrade; }

    // Another clip stops everything; it sounds at the next Play.
    void SetAudioClip(::AudioClip* clip);
    ::AudioClip* GetAudioClip() const { return m_AudioClip; }

    // Seconds: 0 at the next audio update, -d d seconds after it, t > 0 at the audio time t.
    // Resumes a paused main channel; restarts a playing one (one-shots keep sounding).
    void Play(double delay);
    void PlayOneShot(::AudioClip& clip, float volumeScale);
    void Stop(bool stopOneShots);
    void Pause();
    bool IsPlaying() const;
    // Seconds into the clip of the main channel; 0 without a clip.
    float GetTime() const;
    // The plays that sound: the main one (null without) and the one-shots in the order started.
    SoundChannelInstance* GetMainChannel() const { return m_Channel.Get(); }
    size_t GetOneShotCount() const { return m_OneShots.size(); }
    SoundChannelInstance* GetOneShotChannel(size_t index) const { return m_OneShots[index].channel.Get(); }

    // Called by the audio manager: the scheduling pass starts the main channel; the player's
    // pause or the source's own applies to every channel.
    void SetScheduledTime(double delay) { m_ScheduledTime = delay; }
    void StartScheduled(const AudioManager& manager, uint64_t dspClock, int32_t outputRate);
    void UpdatePauseState();
    // Called by a channel of this source as it goes (the kit ended it, or its sound went): the
    // main channel is forgotten and the start unscheduled, a one-shot's records removed.
    void OnChannelEnded(const SoundChannelInstance& channel);

    // What a 3D update reads beside the source: where the heard listener stands and the step's
    // 1 / delta time. The manager's pass over its playing sources finds it once for all of them.
    struct Frame3D
    {
        bool hasListener = false;
        Vector3f listenerPosition{0, 0, 0};
        float invDeltaTime = 1.0f;
        static Frame3D Of(const AudioManager* manager);
    };
    // The 3D update in frames (dynamic mode) or in fixed steps (under a rigidbody).
    void Update() override;
    void FixedUpdate() override;
    void Update(const Frame3D& frame);
    void FixedUpdate(const Frame3D& frame);
    void UpdateAll3D();
    void UpdateAll3D(const Frame3D& frame);
    int32_t GetVelocityUpdateMode() const { return m_VelocityUpdateMode; }

    // The kit groups every channel of the source passes through (made by the first play).
    void SetupGroups();
    void UpdateOutputRouting();
    // The mixer of the output group (and those it plays into) resumes before a play starts.
    void WakeOutputMixer();
    AudioMixerGroup* GetOutputAudioMixerGroup() const;
    void SetOutputAudioMixerGroup(AudioMixerGroup* group);
    void UpdateEffectsActiveState(bool force);
    soundkit::ChannelGroup* GetDryGroup() const { return m_DryGroup; }
    soundkit::ChannelGroup* GetWetGroup() const { return m_WetGroup; }
    // The game object's filter units in component order (script filters made when create is set).
    bool CollectFilterDSPs(std::vector<soundkit::Unit*>& units, bool create);
    void AttachFilterDSPs();
    void ReleaseKitObjects();

    // The gain at a distance by the rolloff mode and the manager's rolloff scale, 0..1.
    float GetRolloff(float distance);
    // The gain at the current listener's distance.
    float GetDistanceAttenuation();
    // The curves' value at distance / MaxDistance (the first key's with one key or MaxDistance 0).
    static float EvaluateDistanceCurve(AnimationCurve& curve, float distance, float maxDistance);
    // The reverb send of a level (0..1.1) in millibels, toward zero.
    static int32_t ReverbRoomOfLevel(float level);

    // What the listener pause ignores, and routing to the groups without the volume.
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;

protected:
    ~AudioSource() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct OneShot
    {
        // Its instance carries the one-shot's volume scale.
        SoundChannel channel;
    };
    // The audio manager, or null without audio and, with the warning, for a source that is not
    // active and enabled.
    AudioManager* ManagerToPlayWith() const;
    void ApplyParameters(SoundChannelInstance& channel, bool loop);
    // With Spatialize and a spatializer plugin named in the settings, its unit on the dry group;
    // without Spatialize, none. True when the spatializer came or went.
    bool SetupSpatializer();
    void DropSpatializer();
    void UpdateSpatializerMatrices();
    void ApplyAllParameters();
    float SpatializedAttenuation();
    void RefreshSpatializedVolumes();
    // The game object's first script filter as the main channel's sound; an empty channel when
    // there is none (warned) or the listener has it.
    SoundChannel PlayScriptFilter(AudioManager& manager);
    void UpdateChannel3D(SoundChannelInstance& channel, const Frame3D& frame);
    // The transform, the low-pass filter and the rigidbody the 3D update reads every frame, looked up again (by
    // the update) only when the game object's list of components changed (a filter added or removed after play).
    void RefreshFrameComponents(const Kolvi::GameObject& gameObject);
    // Reads the filter the caller's RefreshFrameComponents found.
    void ApplyLowPassByDistance(float distance);
    // The place, then spatial blend, spread and pan, then the reverb send, handed to the channel in one call.
    void ApplyChannelPlaceAndLevels3D(SoundChannelInstance& channel, const soundkit::Vector3& position,
                                      const soundkit::Vector3& velocity, float distance);
    void ResolveVelocityUpdateMode();
    static float ListenerDistance(const Vector3f& position, const Frame3D& frame);
    void BuildLegacyRolloffCurve(float rolloffFactor, float minVolume, float maxVolume);
    template <class TransferFunction>
    void TransferClipAndLevels(TransferFunction& transfer);
    template <class TransferFunction>
    void TransferLegacyVersion1(TransferFunction& transfer);

    PPtr<AudioMixerGroup> m_OutputAudioMixerGroup;
    PPtr<::AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    bool m_Spatialize = false;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_Pan2D = 0.0f;
    int32_t m_RolloffMode = kRolloffLogarithmic;
    bool m_BypassEffects = false;
    bool m_BypassListenerEffects = false;
    bool m_BypassReverbZones = false;
    AnimationCurve m_RolloffCustomCurve;
    AnimationCurve m_PanLevelCustomCurve;
    AnimationCurve m_SpreadCustomCurve;
    AnimationCurve m_ReverbZoneMixCustomCurve;

    SoundChannel m_Channel;
    std::vector<OneShot> m_OneShots;
    soundkit::ChannelGroup* m_DryGroup = nullptr;
    soundkit::ChannelGroup* m_WetGroup = nullptr;
    // A script filter's unit played as the sound of a source without a clip.
    soundkit::Unit* m_PlayingDSP = nullptr;
    // The spatializer effect's unit and its data block (the host owns the block; it goes with the unit).
    soundkit::Unit* m_SpatializerDSP = nullptr;
    NativeEffectSpatializerData* m_SpatializerData = nullptr;
    double m_ScheduledTime = 0;
    bool m_HasScheduledStart = false;
    uint64_t m_PauseStartClock = 0;
    bool m_Paused = false;
    uint32_t m_StartSample = 0;
    int32_t m_VelocityUpdateMode = kVelocityUpdateUnresolved;
    Vector3f m_LastPosition{0, 0, 0};
    const Transform* m_FrameTransform = nullptr;
    const AudioLowPassFilter* m_FrameLowPass = nullptr;
    const Component* m_FrameRigidbody = nullptr;
    const Kolvi::GameObject* m_FrameComponentsOf = nullptr;
    uint64_t m_FrameComponentsVersion = 0;
    // The reverb mix level last turned into a room and that room: the logarithm is taken again
    // only when the level moves (1 is room 0).
    float m_RoomLevel = 1.0f;
    int32_t m_RoomOfLevel = 0;
    bool m_NeedsUpgrade = false;
};

// The kit's 3D rolloff for every channel a source plays: the source's own distance model; 1 for
// any other channel. Runs inside the kit's update on the main thread.
float AudioSourceRolloffCallback(soundkit::Channel& channel, float distance);
