/*
 * Records the default microphone into a clip on the component's own audio source and plays that
 * clip back on request. Start has to run first, because the other methods use the source it
 * fetches without checking it. Record leaves a routine behind that starts the muted source once
 * samples arrive, and PlayBack later unmutes the same source.
 */
#include "Game/Platform/Sound/MicrophoneTester.h"

#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "ScriptAPI/Audio/Microphone.h"

namespace GamePlatform {

KV_REFLECT(MicrophoneTester, "GamePlatform", "MicrophoneTester", kPlatformAssembly)
{
    KV_F(Frequency);
    KV_F(m_MicrophoneCount).Private();
    KV_F(m_Source).Private();
    KV_M(Start);
}

void MicrophoneTester::Start()
{
    const sr::Ref<sr::Array<sr::Ref<sr::String>>> devices = KolviEngine::Microphone::get_devices();
    m_MicrophoneCount = devices ? int32_t(devices->Length()) : 0;
    if (m_MicrophoneCount == 0)
        WriteLog(LogLevel::Info, kTag, "there is no microphone");
    m_Source = get_gameObject()->GetOrAddComponent<KolviEngine::AudioSource>();
}

void MicrophoneTester::Record()
{
    m_Source->Stop();
    m_Source->set_loop(false);
    m_Source->set_mute(true);
    m_Source->set_clip(KolviEngine::Microphone::Start(nullptr, false, kRecordSeconds, Frequency).Get());
    StartCoroutine(PlayWhenRecording());
}

sr::Enumerator MicrophoneTester::PlayWhenRecording()
{
    // The position stays at 0 until samples arrive, so this looks again each frame and play does
    // not start on a clip without any.
    while (KolviEngine::Microphone::GetPosition(nullptr) <= 0)
        co_yield nullptr;
    m_Source->Play();
}

void MicrophoneTester::StopRecording()
{
    if (KolviEngine::Microphone::IsRecording(nullptr))
        KolviEngine::Microphone::End(nullptr);
    m_Source->Stop();
}

void MicrophoneTester::PlayBack()
{
    if (KolviEngine::Microphone::IsRecording(nullptr) || !m_Source->get_clip())
        return;
    m_Source->set_mute(false);
    m_Source->set_loop(false);
    m_Source->Play();
}

int32_t MicrophoneTester::RecordedByteCount()
{
    const sr::Ref<KolviEngine::AudioClip> clip = m_Source->get_clip();
    if (!clip)
        return 0;
    // Sized by the clip's full length, not by how long the recording ran: 10 s at 44100 Hz give
    // 441000 samples and, at two bytes each, 882000 bytes even after an early stop.
    const sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(uintptr_t(clip->get_samples()));
    clip->GetData(samples.Get(), 0);
    const int32_t bytes = int32_t(VoicePayload::Encode(std::span<const float>(samples->begin(), samples->end())).size());
    WriteLog(LogLevel::Info, kTag, "the recording holds " + std::to_string(bytes) + " bytes");
    return bytes;
}

} // namespace GamePlatform
