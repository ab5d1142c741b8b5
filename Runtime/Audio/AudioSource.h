#pragma once
// AudioBehaviour (class 180, abstract) and AudioSource (class 82): the component that plays audio
// clips from a game object. Least form: the settings scripts reach (volume, pitch, loop, mute,
// play on awake, spatial blend, priority and distances with their ranges), the main channel and
// the one-shot channels, Play with a delay through the audio manager's scheduling pass, Pause,
// Stop, the playing and time queries and the reports of channels that end. The kit's channel
// groups, filters, spatializer, mixers and the 3D update come with the audio subsystem.
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/PPtr.h"

#include "Runtime/Audio/sound/SoundChannel.h"

class AudioClip;
class AudioManager;

class AudioBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~AudioBehaviour() override = default;
};

class AudioSource : public AudioBehaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    AudioSource(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // A source added at run time is reset: the defaults, and 2D (spatial blend 0).
    void Reset() override;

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
    // The main channel loops; one-shots never do.
    void SetLoop(bool loop);
    bool GetLoop() const { return m_Loop; }
    void SetMute(bool mute);
    bool GetMute() const { return m_Mute; }
    void SetPlayOnAwake(bool playOnAwake) { m_PlayOnAwake = playOnAwake; }
    bool GetPlayOnAwake() const { return m_PlayOnAwake; }
    // Clamped to 0 (2D) .. 1 (fully 3D).
    void SetSpatialBlend(float blend);
    float GetSpatialBlend() const { return m_SpatialBlend; }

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

    // Called by the audio manager: the scheduling pass starts the main channel; the player's
    // pause or the source's own applies to every channel; channels that ended are forgotten.
    void SetScheduledTime(double delay) { m_ScheduledTime = delay; }
    void StartScheduled(const AudioManager& manager, uint64_t dspClock, int32_t outputRate);
    void UpdatePauseState();
    void CollectEndedChannels();

protected:
    ~AudioSource() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    struct OneShot
    {
        SoundChannel channel;
        float volumeScale;
    };
    // The audio manager, or null without audio and, with the warning, for a source that is not
    // active and enabled.
    AudioManager* ManagerToPlayWith() const;
    void ApplyParameters(SoundChannelInstance& channel, float volumeScale, bool loop) const;
    void ApplyAllParameters();
    void OnMainChannelEnded();

    PPtr<::AudioClip> m_AudioClip;
    bool m_PlayOnAwake = true;
    float m_Volume = 1.0f;
    float m_Pitch = 1.0f;
    bool m_Loop = false;
    bool m_Mute = false;
    int32_t m_Priority = 128;
    float m_DopplerLevel = 1.0f;
    float m_MinDistance = 1.0f;
    float m_MaxDistance = 500.0f;
    float m_SpatialBlend = 1.0f;

    SoundChannel m_Channel;
    // Set while the main channel was made and not yet seen to end (its handle empties when the kit
    // ends it).
    bool m_HasMainChannel = false;
    std::vector<OneShot> m_OneShots;
    double m_ScheduledTime = 0;
    bool m_Paused = false;
    uint32_t m_StartSample = 0;
};

