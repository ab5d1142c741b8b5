/*
 * Puts the engine's audio and video calls behind one interface object and registers the classes
 * they work on. A call through IAudio goes to the current audio manager, to the static video
 * texture operations, or to the filter or unit handed in. Start-up makes the object, publishes it
 * through SetIAudio and hooks the world-destroy list; cleanup undoes these steps in reverse. Class
 * registration runs from a fixed table and does not need the object.
 */
#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioCustomFilter.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioMixerAssets.h"
#include "Runtime/Audio/AudioReverbZone.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/AudioTypeFromExtension.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Host/SoundKit/DspUnit.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Video/BaseVideoTexture.h"
#include "Runtime/Video/WebCamTexture.h"

namespace
{
// Holds no state of its own. The operations that need the audio manager look it up at the time of
// the call, so the interface can be used while there is no manager: such calls then do nothing or
// answer false or 0.
class AudioModule final : public IAudio
{
public:
    void SetListenerPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetListenerPause(paused);
    }
    void SetPause(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(paused);
    }
    void FixedUpdate() override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->FixedUpdate();
    }
    // The manager's update runs the sound manager's within it.
    void Update() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        const TimeManager* time = GetTimeManagerPtr();
        // Both globals must exist. The unscaled step is the first argument and the scaled one the
        // second.
        if (manager && time)
            manager->Update(time->GetUnscaledDeltaTime(), time->GetDeltaTime());
    }
    void StopVideoTextures() override { BaseVideoTexture::StopVideoTextures(); }
    void UpdateVideoTextures() override { BaseVideoTexture::UpdateVideoTextures(); }
    void PauseVideoTextures() override { BaseVideoTexture::PauseVideoTextures(); }
    void VideoTexturesFirstHook() override { BaseVideoTexture::VideoTexturesFirstHook(); }
    void VideoTexturesSecondHook() override { BaseVideoTexture::VideoTexturesSecondHook(); }
    // A clip the download feeds; null (and no clip left) when the download cannot feed one.
    ::AudioClip* CreateAudioClipFromStream(WWW& download, bool stream, bool compressed, int32_t audioType) override
    {
        ::AudioClip* clip = CreateObject<::AudioClip>(kMemBaseObject);
        // The stream is set up on an existing clip, so the object has to be made before it is
        // known whether the download suits it. A refusal destroys that object again, and the
        // caller gets null with nothing to release.
        if (clip->InitWWWStream(download, stream, compressed, audioType))
            return clip;
        Object::DestroySingle(clip);
        return nullptr;
    }
    bool IsFormatSupportedByStreaming(const std::string& url) override { return IsSupportedStreamingURL(url); }
    soundkit::Unit* GetOrCreateDSPFromCustomFilter(AudioCustomFilter* filter) override
    {
        return filter ? filter->GetOrCreateDSP() : nullptr;
    }
    AudioCustomFilter* CreateAudioCustomFilter(UserBehaviour* behaviour) override
    {
        // The filter is allocated under kMemAudio and belongs to the caller, who gives it back
        // through DestroyAudioCustomFilter, which frees it under the same label.
        return behaviour ? KV_NEW(AudioCustomFilter, kMemAudio, behaviour) : nullptr;
    }
    void DestroyAudioCustomFilter(AudioCustomFilter* filter) override
    {
        if (filter)
            KV_DELETE(filter, kMemAudio);
    }
    soundkit::Unit* GetDSPFromAudioCustomFilter(AudioCustomFilter* filter) override
    {
        return filter ? filter->GetDSP() : nullptr;
    }
    void SetBypassOnDSP(soundkit::Unit* dsp, bool bypass) override
    {
        if (dsp)
            dsp->SetBypass(bypass);
    }
    void AudioManagerAwakeFromLoad(int32_t mode) override
    {
        // The interface carries the mode as a plain integer, so the caller must pass the value of
        // an AwakeFromLoadMode.
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->AwakeFromLoad(AwakeFromLoadMode(mode));
    }
    bool SetOutputDriverByGUID(const Hash128* guid) override
    {
        AudioManager* manager = GetAudioManagerPtr();
        // Without a manager the answer is false, the same as for an identifier the manager
        // refuses. A null identifier is passed on as it is.
        return manager && manager->SetOutputDriverByGUID(guid);
    }
    void SetRecordDriverGUID(const Hash128* guid) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetRecordDriverGUID(guid);
    }
    int32_t GetNumOutputDrivers() override
    {
        const AudioManager* manager = GetAudioManagerPtr();
        return manager ? manager->GetNumOutputDrivers() : 0;
    }
};

// Owns the module between start and cleanup; SetIAudio is given the same pointer.
AudioModule* g_AudioModule = nullptr;

// Gives a class that needs no initialise hook a function of the plain signature the table stores.
template <class T>
void RegisterModuleClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<T>(registry);
}

// The listener and the source take the filters added beside them.
void RegisterAudioListenerClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AudioListener>(registry, &AudioListener::InitializeClass);
}

void RegisterAudioSourceClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<AudioSource>(registry, &AudioSource::InitializeClass);
}

// The scene loader, before it destroys the old scene's objects.
void PauseVideoTexturesBeforeDestroyWorld()
{
    // Goes through the published interface, so it does nothing once that has been cleared.
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
}
} // namespace

// The array's size comes from the header's count of 19. One row too many does not compile, but one
// too few leaves a zeroed last row, whose null function RegisterAudioClasses would call. A class
// may stand before its base, as AudioListener does before AudioBehaviour.
const AudioModuleClass kAudioModuleClasses[kAudioModuleClassCount] = {
    {kClassID_AudioManager, &RegisterModuleClass<AudioManager>},
    {kClassID_AudioListener, &RegisterAudioListenerClass},
    {kClassID_AudioSource, &RegisterAudioSourceClass},
    {kClassID_AudioClip, &RegisterModuleClass<AudioClip>},
    {kClassID_AudioBehaviour, &RegisterModuleClass<AudioBehaviour>},
    {kClassID_SampleClip, &RegisterModuleClass<SampleClip>},
    {kClassID_AudioReverbFilter, &RegisterModuleClass<AudioReverbFilter>},
    {kClassID_AudioHighPassFilter, &RegisterModuleClass<AudioHighPassFilter>},
    {kClassID_AudioChorusFilter, &RegisterModuleClass<AudioChorusFilter>},
    {kClassID_AudioReverbZone, &RegisterModuleClass<AudioReverbZone>},
    {kClassID_AudioEchoFilter, &RegisterModuleClass<AudioEchoFilter>},
    {kClassID_AudioLowPassFilter, &RegisterModuleClass<AudioLowPassFilter>},
    {kClassID_AudioDistortionFilter, &RegisterModuleClass<AudioDistortionFilter>},
    {kClassID_AudioFilter, &RegisterModuleClass<AudioFilter>},
    {kClassID_AudioMixer, &RegisterModuleClass<AudioMixer>},
    {kClassID_AudioMixerGroup, &RegisterModuleClass<AudioMixerGroup>},
    {kClassID_AudioMixerSnapshot, &RegisterModuleClass<AudioMixerSnapshot>},
    {kClassID_BaseVideoTexture, &RegisterBaseVideoTextureClass},
    {kClassID_WebCamTexture, &RegisterWebCamTextureClass},
};

void RegisterAudioClasses(ClassRegistry& registry)
{
    // The loop runs the function and does not read classID, so a row whose ID and function
    // disagree goes unnoticed here; the module's tests compare the two.
    for (const AudioModuleClass& entry : kAudioModuleClasses)
        entry.registration(registry);
}

void InitializeAudioModule()
{
    // The object exists before it is published, and the interface is in place before the callback
    // that uses it is registered.
    g_AudioModule = KV_NEW(AudioModule, kMemAudio);
    SetIAudio(g_AudioModule);
    GlobalCallbacks::Get().beforeDestroyWorld.Register(&PauseVideoTexturesBeforeDestroyWorld);
}

// The module has nothing to do on the remaining list.
void AudioModuleRemainingCallback() {}

void CleanupAudioModule()
{
    // The callback goes first and the interface second, so neither can lead to the module when it
    // is deleted. The owning pointer is cleared last and does not dangle.
    GlobalCallbacks::Get().beforeDestroyWorld.Unregister(&PauseVideoTexturesBeforeDestroyWorld);
    SetIAudio(nullptr);
    KV_DELETE(g_AudioModule, kMemAudio);
    g_AudioModule = nullptr;
}
