#include "Runtime/Audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"

namespace {

bool IsLive(const SoundChannel& channel)
{
    bool playing = false;
    return !channel.IsNull() && channel->isPlaying(playing) == soundkit::kOk && playing;
}

} // namespace

AudioSource::~AudioSource()
{
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->RemoveAudioSource(*this);
}

void AudioSource::Reset()
{
    Super::Reset();
    m_Volume = 1.0f;
    m_Pitch = 1.0f;
    m_Priority = 128;
    m_Loop = false;
    m_DopplerLevel = 1.0f;
    m_MinDistance = 1.0f;
    m_MaxDistance = 500.0f;
    m_Mute = false;
    m_PlayOnAwake = true;
    m_SpatialBlend = 0.0f;
}

void AudioSource::ApplyParameters(SoundChannelInstance& channel, float volumeScale, bool loop) const
{
    channel.SetSourceVolume(m_Volume * volumeScale);
    channel.UpdateVolume();
    channel.SetPitch(m_Pitch);
    channel.UpdatePitch();
    channel.setMute(m_Mute);
    channel.SetLoop(loop);
}

void AudioSource::ApplyAllParameters()
{
    if (IsLive(m_Channel))
        ApplyParameters(*m_Channel.Get(), 1.0f, m_Loop);
    for (const OneShot& oneShot : m_OneShots)
        if (!oneShot.channel.IsNull())
            ApplyParameters(*oneShot.channel.Get(), oneShot.volumeScale, false);
}

void AudioSource::SetVolume(float volume)
{
    m_Volume = std::clamp(volume, 0.0f, 1.0f);
    ApplyAllParameters();
}

void AudioSource::SetPitch(float pitch)
{
    if (std::isinf(pitch) || std::isnan(pitch))
    {
        KV_LOG_WARNING_OBJECT(std::isinf(pitch)
                                  ? "Attempt to set pitch to infinite value in AudioSource::SetPitch ignored!"
                                  : "Attempt to set pitch to NaN value in AudioSource::SetPitch ignored!",
                              GetInstanceID());
        return;
    }
    const AudioClip* clip = m_AudioClip;
    if (clip && pitch < 0 && clip->GetCompressionFormat() != 0 && clip->GetLoadType() != kDecompressOnLoad)
    {
        KV_LOG_WARNING_OBJECT("Attempt to set pitch to a negative value in AudioSource::SetPitch ignored! This is only "
                              "supported for AudioClips which are stored in an uncompressed format or will be "
                              "decompressed at load time.",
                              GetInstanceID());
        return;
    }
    m_Pitch = pitch;
    ApplyAllParameters();
}

void AudioSource::SetPriority(int32_t priority)
{
    m_Priority = std::clamp(priority, 0, 256);
}

void AudioSource::SetDopplerLevel(float level)
{
    m_DopplerLevel = std::clamp(level, 0.0f, 5.0f);
}

void AudioSource::SetMinDistance(float distance)
{
    m_MinDistance = std::max(distance, 0.0f);
}

void AudioSource::SetMaxDistance(float distance)
{
    m_MaxDistance = std::max(distance, m_MinDistance);
}

void AudioSource::SetLoop(bool loop)
{
    m_Loop = loop;
    ApplyAllParameters();
}

void AudioSource::SetMute(bool mute)
{
    m_Mute = mute;
    ApplyAllParameters();
}

void AudioSource::SetSpatialBlend(float blend)
{
    m_SpatialBlend = std::clamp(blend, 0.0f, 1.0f);
}

void AudioSource::SetAudioClip(AudioClip* clip)
{
    if ((clip ? clip->GetInstanceID() : 0) == m_AudioClip.GetInstanceID())
        return;
    Stop(true);
    m_AudioClip = PPtr<AudioClip>(clip);
}

AudioManager* AudioSource::ManagerToPlayWith() const
{
    AudioManager* manager = GetAudioManagerPtr();
    if (!manager || !manager->GetKitSystem())
        return nullptr;
    if (!IsAddedToManager())
    {
        KV_LOG_WARNING_OBJECT("Can not play a disabled audio source", GetInstanceID());
        return nullptr;
    }
    return manager;
}

void AudioSource::Play(double delay)
{
    AudioManager* manager = ManagerToPlayWith();
    if (!manager)
        return;
    if (IsLive(m_Channel))
    {
        if (m_Channel->GetPaused())
        {
            ApplyAllParameters();
            m_Paused = false;
            UpdatePauseState();
            return;
        }
        Stop(false);
    }
    if (AudioClip* clip = m_AudioClip)
    {
        m_Channel = clip->CreateChannel(true);
        m_HasMainChannel = !m_Channel.IsNull();
    }
    else
    {
        const Kolvi::GameObject* gameObject = GetGameObjectPtr();
        KV_LOG_WARNING_OBJECT(FormatString("Only custom filters can be played. Please add a custom filter or an "
                                           "audioclip to the audiosource (%s).",
                                           gameObject ? gameObject->GetName() : ""),
                              GetInstanceID());
    }
    if (!IsLive(m_Channel))
        return;
    ApplyAllParameters();
    m_Paused = false;
    m_Channel->SetPositionPCM(m_StartSample);
    manager->ScheduleSource(*this, delay);
}

void AudioSource::StartScheduled(const AudioManager& manager, uint64_t dspClock, int32_t outputRate)
{
    if (m_ScheduledTime != 0 && IsLive(m_Channel))
    {
        const uint64_t startClock = manager.ScheduledStartClock(m_ScheduledTime, dspClock, outputRate);
        m_Channel->setDelay(soundkit::kDelayDSPClockStart, uint32_t(startClock >> 32), uint32_t(startClock));
    }
    UpdatePauseState();
}

void AudioSource::PlayOneShot(AudioClip& clip, float volumeScale)
{
    AudioManager* manager = ManagerToPlayWith();
    if (!manager)
        return;
    SoundChannel channel = clip.CreateChannel(true);
    if (!IsLive(channel))
        return;
    m_OneShots.push_back(OneShot{std::move(channel), volumeScale});
    ApplyAllParameters();
    manager->AddAudioSource(*this);
    m_Paused = false;
    UpdatePauseState();
}

void AudioSource::Stop(bool stopOneShots)
{
    if (!m_Channel.IsNull())
        m_Channel->Stop();
    m_Channel = SoundChannel();
    m_HasMainChannel = false;
    if (stopOneShots)
    {
        for (const OneShot& oneShot : m_OneShots)
            if (!oneShot.channel.IsNull())
                oneShot.channel->Stop();
        m_OneShots.clear();
    }
    if (m_OneShots.empty())
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->RemoveAudioSource(*this);
}

void AudioSource::Pause()
{
    m_Paused = true;
    UpdatePauseState();
}

void AudioSource::UpdatePauseState()
{
    const AudioManager* manager = GetAudioManagerPtr();
    const bool paused = m_Paused || (manager && manager->IsAudioPaused());
    const auto pause = [paused](const SoundChannel& channel) {
        if (channel.IsNull())
            return;
        channel->SetPaused(paused);
        channel->UpdatePauseState();
    };
    if (IsLive(m_Channel))
        pause(m_Channel);
    for (const OneShot& oneShot : m_OneShots)
        pause(oneShot.channel);
}

bool AudioSource::IsPlaying() const
{
    const AudioManager* manager = GetAudioManagerPtr();
    if (!m_Paused && ((manager && manager->IsScheduled(*this)) || !m_OneShots.empty()))
        return true;
    if (!IsLive(m_Channel))
        return false;
    return !m_Paused || !m_Channel->GetPaused();
}

float AudioSource::GetTime() const
{
    const AudioClip* clip = m_AudioClip;
    if (!clip || clip->GetFrequency() == 0)
        return 0.0f;
    uint32_t position = m_StartSample;
    if (IsLive(m_Channel))
        m_Channel->GetPositionPCM(position);
    return float(position) / float(clip->GetFrequency());
}

void AudioSource::CollectEndedChannels()
{
    // A play the kit ended is gone (its end callback destroyed it).
    if (m_HasMainChannel && !IsLive(m_Channel))
        OnMainChannelEnded();
    std::erase_if(m_OneShots, [](const OneShot& oneShot) { return !IsLive(oneShot.channel); });
}

void AudioSource::OnMainChannelEnded()
{
    m_Channel = SoundChannel();
    m_HasMainChannel = false;
    if (AudioManager* manager = GetAudioManagerPtr())
        manager->UnscheduleSource(*this);
}

void AudioSource::AddToManager()
{
    // A source given no clip (as one just added) has nothing to play on awake and says nothing;
    // a clip reference whose clip is missing, or an explicit play without a clip, still warns.
    if (m_PlayOnAwake && !m_AudioClip.IsNull())
        Play(0);
}

void AudioSource::RemoveFromManager()
{
    Stop(true);
}
