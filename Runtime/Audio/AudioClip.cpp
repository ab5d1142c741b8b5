#include "Runtime/Audio/AudioClip.h"

#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/sound/SoundHandleAPI.h"
#include "Runtime/Core/Objects/ClassRegistry.h"

namespace {

// Audio is off while no audio manager runs: clips then make and touch no sounds.
soundkit::System* KitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? &manager->GetKitSystem() : nullptr;
}

} // namespace

AudioClip::~AudioClip() = default;

void AudioClip::Cleanup()
{
    ReleaseSound();
    Super::Cleanup();
}

void AudioClip::InitLegacy()
{
    if (!m_Legacy)
        m_Legacy = std::make_unique<LegacyClipData>();
}

void AudioClip::ReleaseSound()
{
    m_Sound.reset();
}

bool AudioClip::CreateUserSound(const char* name, int32_t lengthFrames, int32_t channels, int32_t frequency,
                                bool stream)
{
    soundkit::System* system = KitSystem();
    if (!system)
        return false;
    InitLegacy();
    ReleaseSound();
    m_Frequency = frequency;
    m_Channels = channels;
    m_BitsPerSample = 32;
    m_Legacy->isUserClip = true;
    m_Legacy->userLengthSamples = lengthFrames;
    m_Legacy->userStream = stream;
    m_Legacy->format = soundkit::kFormatFloat;
    SetName(name);
    soundkit::SoundInfo info;
    info.channels = channels;
    info.frequency = frequency;
    info.format = soundkit::kFormatFloat;
    info.lengthBytes = uint32_t(channels) * uint32_t(lengthFrames) * 4;
    info.stream = stream;
    m_Sound = system->CreateSound(info);
    return true;
}

bool AudioClip::SetSoundFromKit(std::shared_ptr<soundkit::Sound> sound)
{
    if (!KitSystem())
        return false;
    InitLegacy();
    ReleaseSound();
    m_Sound = std::move(sound);
    return true;
}

uint32_t AudioClip::GetSampleCount() const
{
    if (!m_Legacy || !KitSystem())
        return uint32_t(m_Length * float(m_Frequency));
    return m_Sound ? m_Sound->LengthFrames() : 0;
}

float AudioClip::GetLengthSeconds() const
{
    if (!m_Legacy || !KitSystem())
        return m_Length;
    return m_Sound && m_Sound->Frequency() > 0 ? float(m_Sound->LengthFrames()) / float(m_Sound->Frequency()) : 0.0f;
}

int32_t AudioClip::GetChannelCount() const
{
    if (!m_Legacy || !KitSystem())
        return m_Channels;
    return m_Sound ? m_Sound->Channels() : 0;
}

uint32_t AudioClip::GetFrequency() const
{
    if (!m_Legacy || !KitSystem())
        return uint32_t(m_Frequency);
    return m_Sound ? uint32_t(m_Sound->Frequency()) : 0;
}

bool AudioClip::GetData(float* samples, uint32_t frames, uint32_t offset) const
{
    if (!KitSystem())
        return false;
    return SoundHandleAPI::GetData(m_Sound.get(), {GetName(), GetInstanceID()}, samples, frames, offset);
}

bool AudioClip::SetData(const float* samples, uint32_t frames, uint32_t offset)
{
    if (!KitSystem())
        return false;
    return SoundHandleAPI::SetData(m_Sound.get(), {GetName(), GetInstanceID()}, samples, frames, offset);
}

std::shared_ptr<soundkit::Channel> AudioClip::CreateChannel(bool paused) const
{
    soundkit::System* system = KitSystem();
    return system ? system->PlaySound(m_Sound, paused) : nullptr;
}

void RegisterAudioClipClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AudioClip>(registry);
}
