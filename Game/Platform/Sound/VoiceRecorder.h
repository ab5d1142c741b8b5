#pragma once
// Records a voice message from the default microphone for at most 20 seconds, trims the recording
// to what was captured, and hands the samples to the voice service's upload (VoiceMessages.h).
// The game's sounds pause while it records. A behaviour; the game reaches it as a behaviour
// singleton.
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

class VoiceRecorder : public KolviEngine::UserBehaviour
{
    KV_CLASS(VoiceRecorder, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "VoiceRecorder";
    static constexpr const char* kTrimmedClipName = "VoiceRecording";
    static constexpr const char16_t* kNoMicrophoneTip = u"\u6ca1\u6709\u53ef\u7528\u7684\u9ea6\u514b\u98ce"; // no microphone
    static constexpr int32_t kMicrophoneAuthorization = 2;
    // The level reads this many samples, ending one before the recording position.
    static constexpr int32_t kLevelWindow = 128;

    // Overrides for tests: the game's sounds paused and resumed and the tip popup (by default the
    // shared voice service's, which the hall connects to the game), the upload (the compressed
    // payload, or none when nothing was sent; by default the shared voice service's) and the real
    // time since start-up (by default the engine's). An unset member keeps its default.
    struct Hooks
    {
        std::function<void()> pauseSounds;
        std::function<void()> resumeSounds;
        std::function<void(const std::u16string& text, bool, bool, bool, float)> showTip;
        std::function<std::optional<std::vector<uint8_t>>(std::span<const float> samples)> upload;
        std::function<float()> realtimeSinceStartup;
    };
    static void SetHooks(Hooks hooks);

    // Asks for the microphone, counts the devices (an error line without any) and adds the source.
    void Awake();
    // The automatic stop at 20 seconds.
    void Update();

    bool HasMicrophone() const { return m_MicrophoneCount > 0; }
    bool IsRecording() const { return m_Recording; }
    // False without a microphone (with the tip) or while recording.
    bool StartRecording(ThreadAction autoStopCallback);
    // The compressed payload that was uploaded, or none (not recording, no clip, no samples).
    std::optional<std::vector<uint8_t>> StopRecording();
    // Ends the recording without sending anything.
    void CancelRecording();
    // 0 until a second has been recorded; then the largest sample of the last 128 (0 at least).
    float GetLevel();

    KolviEngine::AudioClip* get_TrimmedClip() const { return m_TrimmedClip.Get(); }

private:
    int32_t m_MicrophoneCount = 0;
    bool m_Recording = false;
    sr::Ref<KolviEngine::AudioSource> m_Source;
    sr::Ref<KolviEngine::AudioClip> m_RecordingClip;
    sr::Ref<KolviEngine::AudioClip> m_TrimmedClip;
    ThreadAction m_AutoStopCallback;
    float m_LastUpdateTime = 0;
    float m_StartTime = 0;
};

} // namespace GamePlatform
