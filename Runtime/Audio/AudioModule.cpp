#include "Runtime/Audio/AudioModule.h"

#include <memory>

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
            manager->SetPaused(paused);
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
std::unique_ptr<AudioManager> g_Manager;

} // namespace

void RegisterAudioClasses(ClassRegistry& registry)
{
    RegisterAudioClipClasses(registry);
    RegisterAudioSourceClasses(registry);
    RegisterAudioFilterClasses(registry);
}

void InitializeAudioModule()
{
    g_Manager = std::make_unique<AudioManager>();
    SetAudioManager(g_Manager.get());
    SetIAudio(&g_AudioModule);
}

void CleanupAudioModule()
{
    SetIAudio(nullptr);
    SetAudioManager(nullptr);
    g_Manager.reset();
}
