#include "Runtime/Audio/AudioModule.h"

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioLowPassFilter.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace {

class AudioModule final : public IAudio
{
public:
    void AudioConfigurationChanged() override {}
    void SetPaused(bool paused) override
    {
        if (AudioManager* manager = GetAudioManagerPtr())
            manager->SetPause(paused);
    }
    void FixedUpdate() override {}
    void Update() override
    {
        AudioManager* manager = GetAudioManagerPtr();
        const TimeManager* time = GetTimeManagerPtr();
        if (manager && time)
            manager->Update(time->GetUnscaledDeltaTime());
    }
    void OnQuit() override {}
    void PreRender() override {}
};

AudioModule g_AudioModule;

} // namespace

void RegisterAudioClasses(ClassRegistry& registry)
{
    RegisterAudioManagerClass(registry);
    RegisterAudioClipClasses(registry);
    RegisterAudioSourceClasses(registry);
    RegisterAudioFilterClasses(registry);
}

void InitializeAudioModule()
{
    SetIAudio(&g_AudioModule);
}

void CleanupAudioModule()
{
    SetIAudio(nullptr);
}
