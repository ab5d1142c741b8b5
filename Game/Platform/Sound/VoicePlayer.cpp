/*
 * Plays one voice message at a time and reports its end. PlayVoiceById settles the message still
 * playing and asks for the new samples, which come back through PlaySamples, SamplesToClip and
 * PlayVoice. PlayVoice pauses the game's sounds and schedules OnPlayFinished by name, which
 * resumes them and calls the stored callback. The hooks are one static set, shared between
 * players.
 */
#include "Game/Platform/Sound/VoicePlayer.h"

#include <string>

#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform {

KV_REFLECT(VoicePlayer, "GamePlatform", "VoicePlayer", kPlatformAssembly)
{
    KV_F(m_Source).Private();
    KV_F(m_PlayingNumber).Private();
    KV_M(Awake);
    KV_M(OnPlayFinished);
}

namespace {
VoicePlayer::Hooks g_PlayerHooks;

sr::String* FinishedName()
{
    return sr::Autorelease(sr::String::FromUtf8(VoicePlayer::kFinishedName));
}
} // namespace

void VoicePlayer::SetHooks(Hooks hooks)
{
    g_PlayerHooks = std::move(hooks);
}

void VoicePlayer::Awake()
{
    m_Source = get_gameObject()->AddComponent<KolviEngine::AudioSource>();
}

void VoicePlayer::PlayVoiceById(int32_t number, FinishCallback finished)
{
    if (m_Source->get_isPlaying())
    {
        m_Source->Stop();
        // The old delayed call would otherwise fire during the new message, resuming the sounds
        // and finishing it early.
        CancelInvoke(FinishedName());
        if (m_Finished)
            m_Finished(m_PlayingNumber);
    }
    // Replaced only after the old callback has run with the old number, and before the fetch,
    // which may answer with samples inside the call.
    m_Finished = std::move(finished);
    m_PlayingNumber = number;
    if (g_PlayerHooks.fetch)
        g_PlayerHooks.fetch(number);
    else
        VoiceService::Shared().PlayVoiceById(number);
}

void VoicePlayer::PlaySamples(int32_t number, std::span<const float> samples)
{
    const std::string name = kClipPrefix + std::to_string(number);
    if (sr::Ref<KolviEngine::AudioClip> clip = SamplesToClip(samples, sr::Autorelease(sr::String::FromUtf8(name))))
        PlayVoice(clip.Get());
}

void VoicePlayer::PlayVoice(KolviEngine::AudioClip* clip)
{
    m_Source->set_clip(clip);
    m_Source->set_loop(false);
    m_Source->set_volume(1.0f);
    if (g_PlayerHooks.pauseSounds)
        g_PlayerHooks.pauseSounds();
    else
        VoiceService::Shared().PauseGameSounds();
    m_Source->Play();
    // A message of 13230 samples at 44100 a second finishes after 0.3 s.
    Invoke(FinishedName(), clip->get_length());
}

void VoicePlayer::OnPlayFinished()
{
    if (g_PlayerHooks.resumeSounds)
        g_PlayerHooks.resumeSounds();
    else
        VoiceService::Shared().ResumeGameSounds();
    if (m_Finished)
        m_Finished(m_PlayingNumber);
}

sr::Ref<KolviEngine::AudioClip> VoicePlayer::SamplesToClip(std::span<const float> samples, sr::String* name)
{
    if (samples.empty())
    {
        WriteLog(LogLevel::Info, VoiceService::kTag, "a voice message without samples plays nothing");
        return nullptr;
    }
    sr::Ref<KolviEngine::AudioClip> clip =
        KolviEngine::AudioClip::Create(name, int32_t(samples.size()), 1, VoiceConfig::SampleRate, false);
    const sr::Ref<sr::Array<float>> data = sr::Array<float>::New(samples.size());
    std::copy(samples.begin(), samples.end(), data->begin());
    clip->SetData(data.Get(), 0);
    return clip;
}

} // namespace GamePlatform
