// The engine side of KolviEngine.AudioClip, AudioSource, AudioLowPassFilter and Microphone.
#include "Runtime/Audio/Bindings/AudioBindings.h"

#include <cmath>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

// Carries script calls into the engine's audio objects. Apart from Construct_Internal, which
// creates an engine clip, the clip, source and filter calls reach an existing engine object
// through RequireEngineObject and forward to it. A clip passed as an argument goes through
// EngineObjectOrNull instead, so a script may pass none. The microphone calls that take a device
// name have no object to start from: they turn the name into a driver number through the audio
// manager and go no further when that number is negative.
void LinkAudioInternalCalls() {}

namespace {

// The script's delay argument counts samples at this rate.
constexpr double kPlayDelaySampleRate = 44100.0;

// The recording driver of a script's device name; -1 when there is none (or no audio).
int32_t RecordDriverOf(sr::String* deviceName)
{
    // The manager may be absent, so it is fetched and tested on each call. A result of 0 or more
    // therefore also proves that a manager exists, which is why the callers below use
    // GetAudioManagerPtr() again without a null test.
    AudioManager* manager = GetAudioManagerPtr();
    return manager ? manager->GetMicrophoneDeviceIDFromName(ToEngineString(deviceName)) : -1;
}

} // namespace

float ICALL_AudioClip_get_length(KolviEngine::AudioClip* self)
{
    return RequireEngineObject<AudioClip>(self).GetLengthSeconds();
}

int32_t ICALL_AudioClip_get_samples(KolviEngine::AudioClip* self)
{
    return int32_t(RequireEngineObject<AudioClip>(self).GetSampleCount());
}

bool ICALL_AudioClip_GetData(KolviEngine::AudioClip* self, sr::Array<float>* data, int32_t offsetSamples)
{
    const AudioClip& clip = RequireEngineObject<AudioClip>(self);
    RequireNonNull(data);
    const int32_t channels = clip.GetChannelCount();
    // This has to come before the division by channels below. The script gets false and a logged
    // error here, not an exception.
    if (channels <= 0)
    {
        KV_LOG_ERROR_OBJECT(FormatString("AudioClip.GetData failed; AudioClip %s contains no data", clip.GetName()),
                            clip.GetInstanceID());
        return false;
    }
    // The array counts single floats while the clip counts samples per channel, hence the
    // division: 4,096 floats for a stereo clip ask for 2,048 samples. It rounds down, so with 5
    // floats and 2 channels the fifth float is not asked for.
    return clip.GetData(static_cast<float*>(data->Data()), uint32_t(data->Length() / uintptr_t(channels)),
                        uint32_t(offsetSamples));
}

// Refuses in a fixed order: a clip without channels returns false with nothing logged here, unlike
// GetData, and only then do a bad offset or an empty array raise an argument exception. A script
// that handles just the exceptions must still look at the result.
bool ICALL_AudioClip_SetData(KolviEngine::AudioClip* self, sr::Array<float>* data, int32_t offsetSamples)
{
    AudioClip& clip = RequireEngineObject<AudioClip>(self);
    RequireNonNull(data);
    const int32_t channels = clip.GetChannelCount();
    if (channels <= 0)
        return false;
    // The sign is tested before the cast to unsigned. A clip of 16,000 samples takes offsets 0 to
    // 15,999, and a clip of 0 samples refuses every offset.
    if (offsetSamples < 0 || uint32_t(offsetSamples) >= clip.GetSampleCount())
        RaiseArgumentException("AudioClip.SetData failed; invalid offsetSamples");
    if (data->Length() == 0)
        RaiseArgumentException("AudioClip.SetData failed; invalid data");
    return clip.SetData(static_cast<const float*>(data->Data()), uint32_t(data->Length() / uintptr_t(channels)),
                        uint32_t(offsetSamples));
}

// First of two steps: the engine clip is created and bound to the script object here, with no
// format or samples given yet. Init_Internal must come afterwards, since it looks for the engine
// clip that this call bound.
void ICALL_AudioClip_Construct_Internal(KolviEngine::AudioClip* self)
{
    AudioClip* clip = CreateObject<AudioClip>(kMemBaseObject);
    // The static_cast goes to the script base class first, so the compiler applies any pointer
    // adjustment before the reinterpret_cast, which applies none.
    if (self)
        BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(static_cast<sr::Object*>(self)), *clip);
}

void ICALL_AudioClip_Init_Internal(KolviEngine::AudioClip* self, sr::String* name, int32_t lengthSamples,
                                   int32_t channels, int32_t frequency, bool stream)
{
    // The length is in samples, not seconds: 16,000 at a frequency of 16,000 makes a clip of one
    // second.
    RequireEngineObject<AudioClip>(self).CreateUserSound(ToEngineString(name).c_str(), lengthSamples, channels,
                                                          frequency, stream);
}

void ICALL_AudioLowPassFilter_set_cutoffFrequency(KolviEngine::AudioLowPassFilter* self, float frequency)
{
    RequireEngineObject<AudioLowPassFilter>(self).SetCutoffFrequency(frequency);
}

void ICALL_AudioSource_Play(KolviEngine::AudioSource* self, uint64_t delay)
{
    AudioSource& source = RequireEngineObject<AudioSource>(self);
    // A delay of 0 is the plain Play and stays silent. Any other value logs the warning but is
    // still honoured below.
    if (delay != 0)
        KV_LOG_WARNING_OBJECT(
            "Delayed playback via the optional argument of Play is deprecated. Use PlayDelayed instead!",
            source.GetInstanceID());
    // Samples become seconds and the sign is flipped, so a delay of 22,050 reaches Play as -0.5.
    // The rate is the fixed constant above, whatever the frequency of the source's clip.
    source.Play(-double(delay) * (1.0 / kPlayDelaySampleRate));
}

float ICALL_AudioSource_get_volume(KolviEngine::AudioSource* self)
{
    return RequireEngineObject<AudioSource>(self).GetVolume();
}

void ICALL_AudioSource_INTERNAL_CALL_Pause(KolviEngine::AudioSource* self)
{
    RequireEngineObject<AudioSource>(self).Pause();
}

void ICALL_AudioSource_set_volume(KolviEngine::AudioSource* self, float volume)
{
    RequireEngineObject<AudioSource>(self).SetVolume(volume);
}

float ICALL_AudioSource_get_pitch(KolviEngine::AudioSource* self)
{
    return RequireEngineObject<AudioSource>(self).GetPitch();
}

// Infinite and NaN values are dropped with a warning, and the source keeps the pitch it had. The
// test runs before the engine object is required, so a bad value on a script object without one
// takes the warning path too.
void ICALL_AudioSource_set_pitch(KolviEngine::AudioSource* self, float pitch)
{
    if (std::isinf(pitch) || std::isnan(pitch))
    {
        // Looked up only to tag the warning, so a missing source is tolerated and logged with ID
        // 0.
        const AudioSource* source = EngineObjectOrNull<AudioSource>(self);
        KV_LOG_WARNING_OBJECT(std::isinf(pitch) ? "Attempt to set pitch to infinite value from script ignored!"
                                                : "Attempt to set pitch to NaN value from script ignored!",
                              source ? source->GetInstanceID() : 0);
        return;
    }
    RequireEngineObject<AudioSource>(self).SetPitch(pitch);
}

float ICALL_AudioSource_get_time(KolviEngine::AudioSource* self)
{
    return RequireEngineObject<AudioSource>(self).GetTime();
}

KolviEngine::Object* ICALL_AudioSource_get_clip(KolviEngine::AudioSource* self)
{
    return ToScriptObject(RequireEngineObject<AudioSource>(self).GetAudioClip());
}

void ICALL_AudioSource_set_clip(KolviEngine::AudioSource* self, KolviEngine::AudioClip* clip)
{
    // A null clip is passed on as null, which lets a script take the clip off the source.
    RequireEngineObject<AudioSource>(self).SetAudioClip(EngineObjectOrNull<AudioClip>(clip));
}

void ICALL_AudioSource_Stop(KolviEngine::AudioSource* self)
{
    RequireEngineObject<AudioSource>(self).Stop(true);
}

bool ICALL_AudioSource_get_isPlaying(KolviEngine::AudioSource* self)
{
    return RequireEngineObject<AudioSource>(self).IsPlaying();
}

void ICALL_AudioSource_PlayOneShot(KolviEngine::AudioSource* self, KolviEngine::AudioClip* clip, float volumeScale)
{
    AudioSource& source = RequireEngineObject<AudioSource>(self);
    // Without an engine clip the call does nothing and reports nothing, though the source itself
    // has already been required by then.
    if (AudioClip* engineClip = EngineObjectOrNull<AudioClip>(clip))
        source.PlayOneShot(*engineClip, volumeScale);
}

void ICALL_AudioSource_set_spatialBlend(KolviEngine::AudioSource* self, float blend)
{
    RequireEngineObject<AudioSource>(self).SetSpatialBlend(blend);
}

void ICALL_AudioSource_set_loop(KolviEngine::AudioSource* self, bool loop)
{
    RequireEngineObject<AudioSource>(self).SetLoop(loop);
}

void ICALL_AudioSource_set_playOnAwake(KolviEngine::AudioSource* self, bool playOnAwake)
{
    RequireEngineObject<AudioSource>(self).SetPlayOnAwake(playOnAwake);
}

void ICALL_AudioSource_set_mute(KolviEngine::AudioSource* self, bool mute)
{
    RequireEngineObject<AudioSource>(self).SetMute(mute);
}

void ICALL_Microphone_End(sr::String* deviceName)
{
    // With no driver there is nothing to end, so the call returns quietly.
    if (const int32_t driver = RecordDriverOf(deviceName); driver >= 0)
        GetAudioManagerPtr()->EndRecord(driver);
}

int32_t ICALL_Microphone_GetPosition(sr::String* deviceName)
{
    const int32_t driver = RecordDriverOf(deviceName);
    // 0 is also the position of a recording that has just begun, so a script cannot tell from this
    // value alone that there is no device. IsRecording separates the two.
    return driver >= 0 ? GetAudioManagerPtr()->GetRecordPosition(driver) : 0;
}

bool ICALL_Microphone_IsRecording(sr::String* deviceName)
{
    const int32_t driver = RecordDriverOf(deviceName);
    return driver >= 0 && GetAudioManagerPtr()->IsRecording(driver);
}

KolviEngine::Object* ICALL_Microphone_Start(sr::String* deviceName, bool loop, int32_t lengthSeconds, int32_t frequency)
{
    const int32_t driver = RecordDriverOf(deviceName);
    // A missing device gives the script null with nothing logged here.
    if (driver < 0)
        return nullptr;
    const int32_t clipID = GetAudioManagerPtr()->StartRecord(driver, loop, lengthSeconds, frequency);
    // StartRecord answers with the instance ID of the clip it records into, and 0 means that no
    // recording began. The ID is looked up among the live objects before it becomes a script
    // object, and a 0 skips the lookup and takes the null path.
    return ToScriptObject(clipID ? LookUpLiveObjectLocked(clipID) : nullptr);
}

sr::Array<sr::Ref<sr::String>>* ICALL_Microphone_get_devices()
{
    AudioManager* manager = GetAudioManagerPtr();
    // Without a manager the script receives an empty array, not null, so it can read the length
    // without a test.
    const std::vector<std::string> names = manager ? manager->GetRecordDevices() : std::vector<std::string>{};
    sr::Ref<sr::Array<sr::Ref<sr::String>>> array = sr::Array<sr::Ref<sr::String>>::New(names.size());
    for (size_t i = 0; i < names.size(); ++i)
        (*array)[i] = sr::String::FromUtf8(names[i]);
    // The local reference lets go of the array on return. Autorelease keeps it alive for the
    // caller until the current pool drains, so the raw pointer must be retained to outlast that.
    return sr::Autorelease(array);
}
