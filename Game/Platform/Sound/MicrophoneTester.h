#pragma once
// A record-and-play-back component for a test scene: records the default microphone for 10
// seconds into its own (muted) audio source and plays the recording back on demand. Nothing of the
// game makes or calls it.
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

class MicrophoneTester : public KolviEngine::UserBehaviour
{
    KV_CLASS(MicrophoneTester, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "MicrophoneTester";
    static constexpr int32_t kRecordSeconds = 10;

    // Counts the microphones (a log line without any) and takes or adds the audio source.
    void Start();
    // Starts the microphone into a new clip on the muted, not looping source, which plays once the
    // first samples have arrived.
    void Record();
    // Ends the recording when one runs and stops the source.
    void StopRecording();
    // Unmuted and not looping, when not recording and a recording exists.
    void PlayBack();
    // The recording's size as 16-bit samples, in bytes (0 without one).
    int32_t RecordedByteCount();
    float PlayTime() { return m_Source->get_time(); }

    // Waits until the microphone's position is above 0, then plays the source.
    sr::Enumerator PlayWhenRecording();

    int32_t Frequency = 44100;
    int32_t get_MicrophoneCount() const { return m_MicrophoneCount; }

private:
    int32_t m_MicrophoneCount = 0;
    sr::Ref<KolviEngine::AudioSource> m_Source;
};

} // namespace GamePlatform
