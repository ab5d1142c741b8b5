#pragma once
// For tests of script code that plays sound without the audio module: least engine classes of a
// source and a clip (so sources can be added as components and clips made), and recording engine
// sides of the audio calls. Each call is logged with its arguments; the source is silent and
// reports playing for its clip's length on a test clock. A test that runs over the audio module's
// real engine side instead turns the switch below on (UseEngineAudio) for its run.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/Core/ICall.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Audio/Audio.h"

namespace AudioTesting {

class AudioBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioBehaviour, Behaviour)
public:
    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~AudioBehaviour() override = default;
    // Sources join no manager, since their state is worked out only when a test asks for it.
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

class SampleClip : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(SampleClip, NamedObject)
public:
    SampleClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~SampleClip() override = default;
};

// A clip: its counts and its interleaved samples.
class AudioClip : public SampleClip
{
    KV_DECLARE_OBJECT_CLASS(AudioClip, SampleClip)
public:
    AudioClip(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Channels do not enter into it, because samples counts frames: 4,410 samples at 44,100 give
    // 0.1 seconds in mono and stereo alike. A clip that is constructed but not yet initialised has
    // frequency 0 and length 0.
    float Length() const { return frequency > 0 ? float(samples) / float(frequency) : 0.0f; }

    // Samples of one channel; data holds samples times channels floats.
    int32_t samples = 0;
    int32_t channels = 0;
    int32_t frequency = 0;
    std::vector<float> data;

protected:
    ~AudioClip() override = default;
};

// The test clock the sources play on, in seconds.
inline double g_Seconds = 0;

// Holds the settings and the times of the last play and pause. Whether it plays is derived from
// these on each question, so moving g_Seconds is all a test needs to let a sound run out.
class AudioSource : public AudioBehaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioSource, AudioBehaviour)
public:
    AudioSource(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The position in the clip, in seconds. Started at 10 with pitch 1.5, it is 3 when the clock
    // shows 12. While paused it stands still at pausedAt, and a delayed source gives a negative
    // value until its start comes. The current pitch applies to the whole time since the start, so
    // changing it moves the position at once.
    double Elapsed() const
    {
        return playing ? ((paused ? pausedAt : g_Seconds) - startedAt) * double(pitch) : 0.0;
    }
    bool IsPlaying() const
    {
        if (!clip || !playing || paused)
            return false;
        // A looping source plays until it is stopped or paused. Otherwise the end itself no longer
        // counts: a clip of 2 seconds has finished at exactly 2. A source still waiting out its
        // delay counts as playing, since its position is negative.
        return loop || Elapsed() < double(EngineClip(clip.Get())->Length());
    }
    // The clip must be non-null and bound to an engine object; neither is checked here, which is
    // why IsPlaying tests for null first.
    static AudioClip* EngineClip(KolviEngine::AudioClip* clip)
    {
        return reinterpret_cast<AudioClip*>(intptr_t(clip->m_CachedPtr));
    }

    // A counted reference, so the script clip lives at least as long as the source uses it.
    sr::Ref<KolviEngine::AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    // Blend, volume, mute and playOnAwake are only stored; the play state depends on the clip,
    // pitch, loop and the times.
    float spatialBlend = 0.0f;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = true;
    // Stays true after the clip has run out, so use IsPlaying to ask whether sound is still due.
    bool playing = false;
    bool paused = false;
    // Lies ahead of the clock when Play was given a delay.
    double startedAt = 0;
    // Has meaning only while paused is true.
    double pausedAt = 0;

protected:
    ~AudioSource() override = default;
};

// On: every audio call goes to the engine side of its row; off: to the recording stand-in.
inline bool g_UseEngineAudio = false;

// Keeps the switch on for one scope. The destructor sets it to off rather than back to its earlier
// value, so two of these must not be nested: the end of the inner one would switch the outer one
// off as well.
struct UseEngineAudio
{
    UseEngineAudio() { g_UseEngineAudio = true; }
    ~UseEngineAudio() { g_UseEngineAudio = false; }
    // A copy would turn the switch off when it died, while the first object was still in use.
    UseEngineAudio(const UseEngineAudio&) = delete;
    UseEngineAudio& operator=(const UseEngineAudio&) = delete;
};

// One registration per call: the switch picks the side on each call.
template <auto Engine>
struct SwitchedCall;
// Return and argument types are taken from the engine function itself, so both sides share one
// signature. Each engine function makes its own instance, with its own standIn pointer.
template <class R, class... A, R (*Engine)(A...)>
struct SwitchedCall<Engine>
{
    // Null until RegisterSwitched sets it, so a call with the switch off needs the registration
    // first.
    static inline R (*standIn)(A...) = nullptr;
    static R Call(A... arguments) { return g_UseEngineAudio ? Engine(arguments...) : standIn(arguments...); }
};

template <auto Engine, class StandIn>
void RegisterSwitched(const char* name, StandIn standIn)
{
    SwitchedCall<Engine>::standIn = standIn;
    sr::RegisterInternalCall(name, &SwitchedCall<Engine>::Call);
}

// Needed before a test adds a source as a component or creates a clip, as both make objects of
// these classes.
inline void RegisterAudioStandIns(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AudioSource>(registry);
    RegisterClassCallbacksOf<AudioClip>(registry);
}

// Every audio call made, as "Name(arguments)", in order.
inline std::vector<std::string> g_Calls;

// %g prints six significant digits at most, which hides float noise: 0.3f is logged as 0.3 and
// 1.0f as 1. Expected strings in tests have to use that form.
inline std::string Describe(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(value));
    return text;
}
// Without this overload a bool would be promoted to int and logged as 1 or 0.
inline std::string Describe(bool value)
{
    return value ? "true" : "false";
}
inline std::string Describe(int32_t value)
{
    return std::to_string(value);
}
inline std::string Describe(uint64_t value)
{
    return std::to_string(value);
}
// The quotes keep the text "null" apart from a null string.
inline std::string Describe(sr::String* text)
{
    return text ? "\"" + text->ToUtf8() + "\"" : "null";
}
// Says only whether there is a live clip, not which one; a destroyed clip reads the same as a null
// one.
inline std::string Describe(KolviEngine::Object* object)
{
    return object && object->IsAlive() ? "clip" : "null";
}
inline std::string Describe(sr::Array<float>* samples)
{
    return samples ? "float[" + std::to_string(samples->Length()) + "]" : "null";
}

// The static type of each argument picks its Describe overload. The fold runs from left to right
// and adds a comma only once the list has text, so a name and a count give Name("beep", 4410), and
// no arguments give Name().
template <class... A>
void Record(const char* name, A... arguments)
{
    std::string list;
    ((list += (list.empty() ? "" : ", ") + Describe(arguments)), ...);
    g_Calls.push_back(std::string(name) + "(" + list + ")");
}

// The engine object of a live handle; a null or dead one raises as the engine does.
template <class Engine, class Script>
Engine& Native(Script* handle)
{
    if (!handle || handle->IsScriptNull())
        sr::Throw<sr::NullReferenceException>();
    // The cast is unchecked: Engine must be the class that was bound to this handle.
    return *reinterpret_cast<Engine*>(intptr_t(handle->m_CachedPtr));
}

inline void ClipConstruct(KolviEngine::AudioClip* clip)
{
    Record("Construct_Internal");
    // From here on Native finds the engine clip through the script object. Its counts are 0 until
    // ClipInit runs.
    BindScriptingObject(reinterpret_cast<ScriptingObjectPtr>(clip), *CreateObject<AudioClip>(kMemBaseObject));
}
// Expects a bound clip, a non-null name and positive counts, which AudioClip::Create has checked.
// The stream flag is only logged, and no reader is called, so callbacks stay silent during
// creation here.
inline void ClipInit(KolviEngine::AudioClip* clip, sr::String* name, int32_t samples, int32_t channels,
                     int32_t frequency, bool stream)
{
    Record("Init_Internal", name, samples, channels, frequency, stream);
    AudioClip& native = Native<AudioClip>(clip);
    native.SetName(name->ToUtf8().c_str());
    native.samples = samples;
    native.channels = channels;
    native.frequency = frequency;
    // Both factors are widened before multiplying, so a large clip does not overflow 32 bits.
    // 4,410 samples in stereo make 8,820 floats of silence.
    native.data.assign(size_t(samples) * size_t(channels), 0.0f);
}
// The array's length of samples from the offset (in samples of all channels); false when they
// do not all lie in the clip.
inline bool ClipData(KolviEngine::AudioClip* clip, sr::Array<float>* array, int32_t offset, bool write)
{
    AudioClip& native = Native<AudioClip>(clip);
    // A negative offset is held at 0 only so that the conversion to an unsigned type can't wrap;
    // the next line refuses it.
    const size_t start = size_t(std::max(offset, 0)) * size_t(native.channels);
    // The whole range is checked before the first copy, so a refused call changes nothing. Two
    // stereo frames at offset 499 of a 500-frame clip need floats 998 to 1001 of 1,000 and are
    // refused, whereas the engine side wraps them round to the start.
    if (!array || offset < 0 || start + array->Length() > native.data.size())
        return false;
    for (size_t i = 0; i < array->Length(); ++i)
    {
        if (write)
            native.data[start + i] = (*array)[i];
        else
            (*array)[i] = native.data[start + i];
    }
    return true;
}
inline float ClipLength(KolviEngine::AudioClip* clip)
{
    Record("get_length");
    return Native<AudioClip>(clip).Length();
}
inline int32_t ClipSamples(KolviEngine::AudioClip* clip)
{
    Record("get_samples");
    return Native<AudioClip>(clip).samples;
}

// The member to set is a template argument, so one body serves the float and bool settings. It
// does not log; its callers do so first.
template <auto Member, class T>
void SetSource(KolviEngine::AudioSource* source, T value)
{
    Native<AudioSource>(source).*Member = value;
}

// Playing again restarts from the beginning, also after a pause: the start time is always set
// anew.
inline void SourcePlay(KolviEngine::AudioSource* source, uint64_t delay)
{
    Record("Play", delay);
    AudioSource& native = Native<AudioSource>(source);
    native.playing = true;
    native.paused = false;
    // The delay becomes seconds and moves the start into the future; a delay of 0 starts at the
    // current clock time.
    native.startedAt = g_Seconds + double(delay) / double(KolviEngine::AudioSource::kDelaySampleRate);
}
inline void SourceStop(KolviEngine::AudioSource* source)
{
    Record("Stop");
    // The paused flag may stay set, since playing is tested as well and the next Play clears it.
    Native<AudioSource>(source).playing = false;
}
inline void SourcePause(KolviEngine::AudioSource* source)
{
    Record("Pause");
    AudioSource& native = Native<AudioSource>(source);
    // A second pause keeps the first time: paused at 2 and again at 5, the source still stands
    // where it was at 2. Pausing a stopped source is logged but changes nothing.
    if (native.playing && !native.paused)
    {
        native.paused = true;
        native.pausedAt = g_Seconds;
    }
}

// Registered again by every test that uses them: another test may have registered the engine's sides.
inline void InstallRecordingAudio()
{
    RegisterSwitched<&ICALL_AudioClip_Construct_Internal>("KolviEngine.AudioClip::Construct_Internal",
                                                          &ClipConstruct);
    RegisterSwitched<&ICALL_AudioClip_Init_Internal>("KolviEngine.AudioClip::Init_Internal", &ClipInit);
    RegisterSwitched<&ICALL_AudioClip_get_length>("KolviEngine.AudioClip::get_length", &ClipLength);
    RegisterSwitched<&ICALL_AudioClip_get_samples>("KolviEngine.AudioClip::get_samples", &ClipSamples);
    // The plus sign turns the lambda into a plain function pointer. GetData and SetData share
    // ClipData and differ only in the direction of the copy.
    RegisterSwitched<&ICALL_AudioClip_GetData>(
        "KolviEngine.AudioClip::GetData",
        +[](KolviEngine::AudioClip* clip, sr::Array<float>* data, int32_t offset) {
            Record("GetData", data, offset);
            return ClipData(clip, data, offset, false);
        });
    RegisterSwitched<&ICALL_AudioClip_SetData>(
        "KolviEngine.AudioClip::SetData",
        +[](KolviEngine::AudioClip* clip, sr::Array<float>* data, int32_t offset) {
            Record("SetData", data, offset);
            return ClipData(clip, data, offset, true);
        });
    // Only logged: the filter's handle is not looked up, so an unbound filter does not raise here.
    RegisterSwitched<&ICALL_AudioLowPassFilter_set_cutoffFrequency>(
        "KolviEngine.AudioLowPassFilter::set_cutoffFrequency",
        +[](KolviEngine::AudioLowPassFilter*, float frequency) { Record("set_cutoffFrequency", frequency); });
    RegisterSwitched<&ICALL_AudioSource_Play>("KolviEngine.AudioSource::Play", &SourcePlay);
    RegisterSwitched<&ICALL_AudioSource_Stop>("KolviEngine.AudioSource::Stop", &SourceStop);
    RegisterSwitched<&ICALL_AudioSource_INTERNAL_CALL_Pause>("KolviEngine.AudioSource::INTERNAL_CALL_Pause",
                                                             &SourcePause);
    // Not logged, like the source's other reads below, so a test can ask about a source without
    // changing the call list it expects.
    RegisterSwitched<&ICALL_AudioSource_get_isPlaying>(
        "KolviEngine.AudioSource::get_isPlaying",
        +[](KolviEngine::AudioSource* source) { return Native<AudioSource>(source).IsPlaying(); });
    RegisterSwitched<&ICALL_AudioSource_get_time>(
        "KolviEngine.AudioSource::get_time",
        +[](KolviEngine::AudioSource* source) { return float(Native<AudioSource>(source).Elapsed()); });
    // Handed back as a plain Object, the type that the script side's get_clip casts from.
    RegisterSwitched<&ICALL_AudioSource_get_clip>(
        "KolviEngine.AudioSource::get_clip", +[](KolviEngine::AudioSource* source) {
            return static_cast<KolviEngine::Object*>(Native<AudioSource>(source).clip.Get());
        });
    RegisterSwitched<&ICALL_AudioSource_set_clip>(
        "KolviEngine.AudioSource::set_clip", +[](KolviEngine::AudioSource* source, KolviEngine::AudioClip* clip) {
            Record("set_clip", static_cast<KolviEngine::Object*>(clip));
            Native<AudioSource>(source).clip = sr::Ref(clip);
        });
    RegisterSwitched<&ICALL_AudioSource_get_volume>(
        "KolviEngine.AudioSource::get_volume",
        +[](KolviEngine::AudioSource* source) { return Native<AudioSource>(source).volume; });
    RegisterSwitched<&ICALL_AudioSource_get_pitch>(
        "KolviEngine.AudioSource::get_pitch",
        +[](KolviEngine::AudioSource* source) { return Native<AudioSource>(source).pitch; });
    RegisterSwitched<&ICALL_AudioSource_set_volume>(
        "KolviEngine.AudioSource::set_volume", +[](KolviEngine::AudioSource* source, float v) {
            Record("set_volume", v);
            SetSource<&AudioSource::volume>(source, v);
        });
    RegisterSwitched<&ICALL_AudioSource_set_pitch>(
        "KolviEngine.AudioSource::set_pitch", +[](KolviEngine::AudioSource* source, float v) {
            Record("set_pitch", v);
            SetSource<&AudioSource::pitch>(source, v);
        });
    RegisterSwitched<&ICALL_AudioSource_set_spatialBlend>(
        "KolviEngine.AudioSource::set_spatialBlend", +[](KolviEngine::AudioSource* source, float v) {
            Record("set_spatialBlend", v);
            SetSource<&AudioSource::spatialBlend>(source, v);
        });
    RegisterSwitched<&ICALL_AudioSource_set_loop>(
        "KolviEngine.AudioSource::set_loop", +[](KolviEngine::AudioSource* source, bool v) {
            Record("set_loop", v);
            SetSource<&AudioSource::loop>(source, v);
        });
    RegisterSwitched<&ICALL_AudioSource_set_mute>(
        "KolviEngine.AudioSource::set_mute", +[](KolviEngine::AudioSource* source, bool v) {
            Record("set_mute", v);
            SetSource<&AudioSource::mute>(source, v);
        });
    RegisterSwitched<&ICALL_AudioSource_set_playOnAwake>(
        "KolviEngine.AudioSource::set_playOnAwake", +[](KolviEngine::AudioSource* source, bool v) {
            Record("set_playOnAwake", v);
            SetSource<&AudioSource::playOnAwake>(source, v);
        });
    RegisterSwitched<&ICALL_AudioSource_PlayOneShot>(
        "KolviEngine.AudioSource::PlayOneShot",
        +[](KolviEngine::AudioSource* source, KolviEngine::AudioClip* clip, float scale) {
            Record("PlayOneShot", static_cast<KolviEngine::Object*>(clip), scale);
            // Called only for its check of the handle, so a null or dead source raises. A one-shot
            // leaves the source's own clip and play state as they were.
            Native<AudioSource>(source);
        });
}

} // namespace AudioTesting
