#pragma once
// Recording engine sides of the microphone calls for tests, over the sound kit's capture devices
// (a generated tone here): Start makes a clip of the length at the rate, and the device's samples
// arrive in it as the test clock of AudioTestSupport.h advances. Link the sound kit to use it. With
// AudioTestSupport.h's switch on the calls go to the audio module's engine side.
#include <memory>
#include <string>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/SoundKit/CaptureDevice.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "ScriptAPI/Audio/Microphone.h"

namespace AudioTesting {

struct MicrophoneRecording
{
    std::shared_ptr<soundkit::CaptureSource> device;
    sr::Ref<KolviEngine::AudioClip> clip;
    double startedAt = 0;
    int32_t rate = 0;
    bool loop = false;
    int64_t captured = 0;
};
// By device name ("" the default device).
inline sr::Map<std::string, MicrophoneRecording> g_Recordings;

inline std::string DeviceName(sr::String* name)
{
    return name ? name->ToUtf8() : std::string();
}

// Takes what the device gave since the last look into the clip; the position in the clip.
inline int32_t CaptureUpTo(MicrophoneRecording& recording)
{
    AudioClip& clip = Native<AudioClip>(recording.clip.Get());
    const int64_t length = int64_t(clip.data.size());
    int64_t due = int64_t((g_Seconds - recording.startedAt) * recording.rate + 1e-6);
    if (!recording.loop)
        due = std::min(due, length);
    std::vector<float> samples(size_t(std::max<int64_t>(due - recording.captured, 0)));
    recording.device->Read(samples);
    for (float sample : samples)
        clip.data[size_t(recording.captured++ % length)] = sample;
    return int32_t(recording.loop ? recording.captured % length : recording.captured);
}

inline KolviEngine::Object* MicrophoneStart(sr::String* name, bool loop, int32_t seconds, int32_t rate)
{
    Record("Microphone.Start", name, loop, seconds, rate);
    std::shared_ptr<soundkit::CaptureSource> device = soundkit::CaptureDevices::Shared().Find(DeviceName(name));
    if (!device || seconds <= 0 || rate <= 0)
        return nullptr;
    sr::Ref<KolviEngine::AudioClip> clip =
        KolviEngine::AudioClip::Create(sr::Autorelease(sr::String::FromUtf8("Microphone")), seconds * rate, 1, rate,
                                       false);
    g_Recordings[DeviceName(name)] = MicrophoneRecording{device, clip, g_Seconds, rate, loop, 0};
    return sr::Autorelease(clip);
}

inline void InstallRecordingMicrophone()
{
    RegisterSwitched<&ICALL_Microphone_Start>("KolviEngine.Microphone::Start", &MicrophoneStart);
    RegisterSwitched<&ICALL_Microphone_End>(
        "KolviEngine.Microphone::End", +[](sr::String* name) {
            Record("Microphone.End", name);
            const auto found = g_Recordings.find(DeviceName(name));
            if (found == g_Recordings.end())
                return;
            CaptureUpTo(found->second);
            g_Recordings.erase(found);
        });
    RegisterSwitched<&ICALL_Microphone_IsRecording>(
        "KolviEngine.Microphone::IsRecording",
        +[](sr::String* name) { return g_Recordings.count(DeviceName(name)) > 0; });
    RegisterSwitched<&ICALL_Microphone_GetPosition>(
        "KolviEngine.Microphone::GetPosition", +[](sr::String* name) {
            const auto found = g_Recordings.find(DeviceName(name));
            return found == g_Recordings.end() ? 0 : CaptureUpTo(found->second);
        });
    RegisterSwitched<&ICALL_Microphone_get_devices>(
        "KolviEngine.Microphone::get_devices", +[] {
            const std::vector<std::string> names = soundkit::CaptureDevices::Shared().Names();
            sr::Ref<sr::Array<sr::Ref<sr::String>>> array = sr::Array<sr::Ref<sr::String>>::New(names.size());
            for (size_t i = 0; i < names.size(); ++i)
                (*array)[i] = sr::String::FromUtf8(names[i]);
            return sr::Autorelease(array);
        });
}

} // namespace AudioTesting
