// AudioClip (the reader and position-setter delegates its two fields; Create checks a null name,
// then the sample, channel and frequency counts in that order, before anything is made, then
// "Construct_Internal", the callbacks, "Init_Internal"; the engine's by-name requests do nothing
// without a callback), AudioSource (a behaviour; Play without a delay passes 0, PlayOneShot without
// a scale 1.0; PlayClipAtPoint makes "One shot audio" at the point, plays fully positional and
// destroys it after the clip's length times the time scale, at least 0.01), AudioLowPassFilter (a
// behaviour) and AudioSettings.OnAudioConfigurationChanged with InvokeOnAudioConfigurationChanged
// (Audio/Audio.h; the three classes grow in ScriptTypes.h). The engine sides are the audio module's
// (Runtime/Audio).
#include "ScriptAPI/Audio/Audio.h"

#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

// The fields are marked private for reflection, yet C++ code such as the tests still reads them
// directly as members.
KV_REFLECT(AudioClip, "KolviEngine", "AudioClip", kEngineAssembly)
{
    KV_F(m_PCMReaderCallback).Private();
    KV_F(m_PCMSetPositionCallback).Private();
    // Both methods are listed so that a lookup by name with one argument can find them; a renamed
    // method needs its row, and the name the tests look up, changed with it.
    KV_M(InvokePCMReaderCallback_Internal);
    KV_M(InvokePCMSetPositionCallback_Internal);
}
KV_REFLECT(AudioSource, "KolviEngine", "AudioSource", kEngineAssembly) {}
KV_REFLECT(AudioLowPassFilter, "KolviEngine", "AudioLowPassFilter", kEngineAssembly) {}
KV_REFLECT(AudioSettings, "KolviEngine", "AudioSettings", kEngineAssembly)
{
    KV_M(InvokeOnAudioConfigurationChanged);
}

// One event for the whole process: handlers stay until they are removed, so a handler that
// captures short-lived objects must be taken off before those die.
ScriptEvent<AudioConfigurationChangeHandler> AudioSettings::OnAudioConfigurationChanged;

// The length is in seconds and is asked of the engine each time; the script object keeps no copy.
// 500 samples at 1,000 a second give 0.5, whatever the channel count.
float AudioClip::get_length()
{
    return Calls::AudioClip_get_length(this);
}

int32_t AudioClip::get_samples()
{
    return Calls::AudioClip_get_samples(this);
}

// The offset counts frames (one sample for each channel), while the array's length counts single
// floats. In a stereo clip, offset 5 with an array of 8 covers floats 10 to 17, which is four
// frames.
bool AudioClip::GetData(sr::Array<float>* data, int32_t offsetSamples)
{
    return Calls::AudioClip_GetData(this, data, offsetSamples);
}

bool AudioClip::SetData(sr::Array<float>* data, int32_t offsetSamples)
{
    return Calls::AudioClip_SetData(this, data, offsetSamples);
}

sr::Ref<AudioClip> AudioClip::Create(sr::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                                     bool stream)
{
    return Create(name, lengthSamples, channels, frequency, stream, nullptr, nullptr);
}

// The checks stop at the first bad argument, so a length, channel count and frequency of 0
// together report only the length.
sr::Ref<AudioClip> AudioClip::Create(sr::String* name, int32_t lengthSamples, int32_t channels, int32_t frequency,
                                     bool stream, PCMReaderCallback* reader, PCMSetPositionCallback* positionSetter)
{
    if (!name)
        sr::Throw<sr::NullReferenceException>();
    if (lengthSamples <= 0)
        sr::Throw<sr::ArgumentException>("Length of created clip must be larger than 0");
    if (channels <= 0)
        sr::Throw<sr::ArgumentException>("Number of channels in created clip must be greater than 0");
    if (frequency <= 0)
        sr::Throw<sr::ArgumentException>("Frequency in created clip must be greater than 0");
    sr::Ref<AudioClip> clip = sr::New<AudioClip>();
    // This gives the script clip its engine object, which Init_Internal then fills in, so the two
    // calls can't be swapped.
    Calls::AudioClip_Construct_Internal(clip.Get());
    // The callbacks must be in place before Init_Internal: for a clip that is not streamed the
    // engine side reads once during creation, and a reader attached later would miss that request.
    if (reader)
        clip->m_PCMReaderCallback = PCMReaderCallback::Combine(clip->m_PCMReaderCallback, sr::Ref(reader));
    if (positionSetter)
        clip->m_PCMSetPositionCallback =
            PCMSetPositionCallback::Combine(clip->m_PCMSetPositionCallback, sr::Ref(positionSetter));
    Calls::AudioClip_Init_Internal(clip.Get(), name, lengthSamples, channels, frequency, stream);
    return clip;
}

// The callback gets the engine's own array rather than a copy, so what it writes there is what the
// caller sees.
void AudioClip::InvokePCMReaderCallback_Internal(sr::Array<float>* data)
{
    // The local reference keeps the delegate alive for the whole call, even if the callback
    // replaces or clears the field.
    if (sr::Ref<PCMReaderCallback> reader = m_PCMReaderCallback)
        reader->Invoke(sr::Ref(data));
}

void AudioClip::InvokePCMSetPositionCallback_Internal(int32_t position)
{
    if (sr::Ref<PCMSetPositionCallback> setter = m_PCMSetPositionCallback)
        setter->Invoke(position);
}

float AudioSource::get_volume()
{
    return Calls::AudioSource_get_volume(this);
}

void AudioSource::set_volume(float volume)
{
    Calls::AudioSource_set_volume(this, volume);
}

float AudioSource::get_pitch()
{
    return Calls::AudioSource_get_pitch(this);
}

void AudioSource::set_pitch(float pitch)
{
    Calls::AudioSource_set_pitch(this, pitch);
}

float AudioSource::get_time()
{
    return Calls::AudioSource_get_time(this);
}

// The engine call returns a plain Object, so the result is narrowed to AudioClip here.
sr::Ref<AudioClip> AudioSource::get_clip()
{
    return CastTo<AudioClip>(sr::Ref<sr::Object>(Calls::AudioSource_get_clip(this)));
}

void AudioSource::set_clip(AudioClip* clip)
{
    Calls::AudioSource_set_clip(this, clip);
}

void AudioSource::Play(uint64_t delaySamples)
{
    Calls::AudioSource_Play(this, delaySamples);
}

void AudioSource::Stop()
{
    Calls::AudioSource_Stop(this);
}

// This call's registered name carries the INTERNAL_CALL_ prefix, unlike those of Play and Stop,
// and a registration has to use that same name.
void AudioSource::Pause()
{
    Calls::AudioSource_INTERNAL_CALL_Pause(this);
}

bool AudioSource::get_isPlaying()
{
    return Calls::AudioSource_get_isPlaying(this);
}

void AudioSource::PlayOneShot(AudioClip* clip, float volumeScale)
{
    Calls::AudioSource_PlayOneShot(this, clip, volumeScale);
}

void AudioSource::set_spatialBlend(float blend)
{
    Calls::AudioSource_set_spatialBlend(this, blend);
}

void AudioSource::set_loop(bool loop)
{
    Calls::AudioSource_set_loop(this, loop);
}

void AudioSource::set_playOnAwake(bool playOnAwake)
{
    Calls::AudioSource_set_playOnAwake(this, playOnAwake);
}

void AudioSource::set_mute(bool mute)
{
    Calls::AudioSource_set_mute(this, mute);
}

void AudioSource::PlayClipAtPoint(AudioClip* clip, const Vector3& position, float volume)
{
    constexpr float kLeastTimeScale = 0.01f;
    sr::Ref<GameObject> gameObject = GameObject::Create(sr::Autorelease(sr::String::FromUtf8(kOneShotObjectName)));
    // Position, clip, blend and volume are all set before Play, so the sound starts at the right
    // place and loudness.
    gameObject->get_transform()->set_position(position);
    sr::Ref<AudioSource> source = CastTo<AudioSource>(gameObject->AddComponent(sr::TypeOf<AudioSource>()));
    source->set_clip(clip);
    source->set_spatialBlend(1.0f);
    source->set_volume(volume);
    source->Play(0);
    // The clip is first used directly on the next line. A null one has passed through set_clip and
    // Play by then, and the tests hold this order.
    if (!clip)
        sr::Throw<sr::NullReferenceException>();
    // A clip of 2 seconds gets a delay of 1 at time scale 0.5 and of 4 at time scale 2. The floor
    // keeps a stopped time scale from giving a delay of zero: at 0 the same clip gets 0.02.
    Destroy(gameObject.Get(), clip->get_length() * std::max(Time::get_timeScale(), kLeastTimeScale));
}

void AudioLowPassFilter::set_cutoffFrequency(float frequency)
{
    Calls::AudioLowPassFilter_set_cutoffFrequency(this, frequency);
}

void AudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    // Handlers run in the order they were added, and each gets the flag unchanged.
    OnAudioConfigurationChanged.Fire(deviceWasChanged);
}

} // namespace KolviEngine
