/*
 * Records a voice message from the microphone and hands its samples to the upload. StartRecording
 * relies on the device count taken in Awake, pauses the game's sounds and notes the start time,
 * against which Update checks the limit. StopRecording cuts the clip to the recorded part and
 * returns the upload's answer; CancelRecording ends without one. m_Recording decides whether a
 * start, update, stop or cancel may act.
 */
#include "Game/Platform/Sound/VoiceRecorder.h"

#include <algorithm>

#include "Game/Platform/Bridge/VoiceMessages.h"
#include "Game/Platform/Sound/VoicePlayer.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Audio/Microphone.h"
#include "ScriptAPI/Core/Services.h"

namespace GamePlatform {

KV_REFLECT(VoiceRecorder, "GamePlatform", "VoiceRecorder", kPlatformAssembly)
{
    KV_F(m_MicrophoneCount).Private();
    KV_F(m_Recording).Private();
    KV_F(m_Source).Private();
    KV_F(m_RecordingClip).Private();
    KV_F(m_TrimmedClip).Private();
    KV_F(m_LastUpdateTime).Private();
    KV_F(m_StartTime).Private();
    KV_M(Awake);
    KV_M(Update);
}

namespace {
VoiceRecorder::Hooks g_RecorderHooks;

float Now()
{
    return g_RecorderHooks.realtimeSinceStartup ? g_RecorderHooks.realtimeSinceStartup()
                                                : KolviEngine::Time::get_realtimeSinceStartup();
}

void PauseSounds()
{
    if (g_RecorderHooks.pauseSounds)
        g_RecorderHooks.pauseSounds();
    else
        VoiceService::Shared().PauseGameSounds();
}

void ResumeSounds()
{
    if (g_RecorderHooks.resumeSounds)
        g_RecorderHooks.resumeSounds();
    else
        VoiceService::Shared().ResumeGameSounds();
}
} // namespace

void VoiceRecorder::SetHooks(Hooks hooks)
{
    g_RecorderHooks = std::move(hooks);
}

void VoiceRecorder::Awake()
{
    KolviEngine::Application::RequestUserAuthorization(KolviEngine::UserAuthorization(kMicrophoneAuthorization));
    const sr::Ref<sr::Array<sr::Ref<sr::String>>> devices = KolviEngine::Microphone::get_devices();
    // Counted once here, so StartRecording goes by the devices present at this moment; a null list
    // counts as none.
    m_MicrophoneCount = devices ? int32_t(devices->Length()) : 0;
    if (m_MicrophoneCount == 0)
        WriteLog(LogLevel::Error, kTag, "there is no microphone");
    m_Source = get_gameObject()->AddComponent<KolviEngine::AudioSource>();
}

void VoiceRecorder::Update()
{
    if (!m_Recording)
        return;
    m_LastUpdateTime = Now();
    if (m_LastUpdateTime - m_StartTime < float(VoiceConfig::MaxRecordSeconds))
        return;
    // Runs while m_Recording is still set. If the callback calls StopRecording itself, it gets the
    // upload's answer, and the call below then only logs and returns nothing.
    if (m_AutoStopCallback)
        m_AutoStopCallback();
    StopRecording();
}

bool VoiceRecorder::StartRecording(ThreadAction autoStopCallback)
{
    if (m_MicrophoneCount == 0)
    {
        if (g_RecorderHooks.showTip)
            g_RecorderHooks.showTip(kNoMicrophoneTip, false, true, false, 3.0f);
        else
            VoiceService::Shared().ShowTip(kNoMicrophoneTip, false, true, false, 3.0f);
        return false;
    }
    if (m_Recording)
    {
        WriteLog(LogLevel::Error, kTag, "a recording is already running");
        return false;
    }
    // Stored only past both refusals, so a refused second start leaves the running recording's
    // callback in place.
    m_AutoStopCallback = std::move(autoStopCallback);
    WriteLog(LogLevel::Error, kTag, "recording starts");
    PauseSounds();
    m_RecordingClip =
        KolviEngine::Microphone::Start(nullptr, false, VoiceConfig::MaxRecordSeconds, VoiceConfig::SampleRate);
    m_Recording = true;
    m_StartTime = Now();
    m_LastUpdateTime = m_StartTime;
    return true;
}

std::optional<std::vector<uint8_t>> VoiceRecorder::StopRecording()
{
    if (!m_Recording)
    {
        WriteLog(LogLevel::Info, kTag, "stop without a recording");
        return std::nullopt;
    }
    WriteLog(LogLevel::Error, kTag, "recording stops");
    // Read before End, while the recording still runs; it tells how much of the fixed-length clip
    // was filled.
    const int32_t position = KolviEngine::Microphone::GetPosition(nullptr);
    KolviEngine::Microphone::End(nullptr);
    // Cleared ahead of the exits below, so a stop that yields nothing still allows a new start.
    m_Recording = false;
    if (!m_RecordingClip)
    {
        WriteLog(LogLevel::Info, kTag, "the microphone gave no clip");
        return std::nullopt;
    }
    // A stop before the first sample arrived takes the whole clip.
    const int32_t count = position > 0 ? position : m_RecordingClip->get_samples();
    // The clip has room for MaxRecordSeconds. At 44100 samples a second, a stop at position 66150
    // copies the first 1.5 s and leaves out the rest.
    const sr::Ref<sr::Array<float>> samples = sr::Array<float>::New(uintptr_t(count));
    m_RecordingClip->GetData(samples.Get(), 0);
    const std::span<const float> recorded(samples->begin(), samples->end());
    m_TrimmedClip = VoicePlayer::SamplesToClip(recorded, sr::Autorelease(sr::String::FromUtf8(kTrimmedClipName)));
    // The encoded bytes serve only this emptiness test; the upload takes the float samples.
    if (VoicePayload::Encode(recorded).empty())
    {
        WriteLog(LogLevel::Info, kTag, "the recording holds no samples");
        return std::nullopt;
    }
    ResumeSounds();
    return g_RecorderHooks.upload ? g_RecorderHooks.upload(recorded) : VoiceService::Shared().Upload(recorded);
}

void VoiceRecorder::CancelRecording()
{
    if (!m_Recording)
    {
        WriteLog(LogLevel::Info, kTag, "cancel without a recording");
        return;
    }
    WriteLog(LogLevel::Error, kTag, "recording cancelled");
    KolviEngine::Microphone::End(nullptr);
    m_Recording = false;
    ResumeSounds();
}

float VoiceRecorder::GetLevel()
{
    // Update refreshes m_LastUpdateTime, so the level stays 0 until a frame more than one second
    // after the start.
    if (!KolviEngine::Microphone::IsRecording(nullptr) || m_LastUpdateTime - m_StartTime <= 1.0f || !m_RecordingClip)
        return 0.0f;
    const sr::Ref<sr::Array<float>> window = sr::Array<float>::New(kLevelWindow);
    // The window starts kLevelWindow + 1 samples back and so ends just short of the write
    // position: at position 44100 the last sample read is at index 44098.
    m_RecordingClip->GetData(window.Get(), KolviEngine::Microphone::GetPosition(nullptr) - (kLevelWindow + 1));
    // From 0, so only positive samples count.
    return std::max(0.0f, *std::max_element(window->begin(), window->end()));
}

} // namespace GamePlatform
