#pragma once
// Test support of the baccarat views in the running engine with UI graphics and sound: the game's
// and the platform's classes, a private event bus, and a sound manager over recording audio calls.
#include <string>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Baccarat/BaccaratHud.h"
#include "Game/Games/Baccarat/BaccaratSelfInfoPanel.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"

namespace Baccarat::Testing
{
class BaccaratSceneTest : public GameCore::EffectTest
{
protected:
    BaccaratSceneTest() : EffectTest({GamePlatform::kPlatformAssembly}, &RegisterWithAudio)
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        AudioTesting::InstallRecordingAudio();
        AudioTesting::g_Calls.clear();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        sounds = NewObject("Sound")->AddComponent<GameCore::GameSoundManager>();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(sounds.Get());
        clip = sr::Autorelease(KolviEngine::AudioClip::Create(Text("tick"), 200, 1, 1000, false));
    }
    ~BaccaratSceneTest() override
    {
        BaccaratTableState::ReleaseInstance();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }
    // The sound manager's effects play on recording audio calls.
    static void RegisterWithAudio(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    // The sounds started since the last look.
    static size_t Plays()
    {
        size_t plays = 0;
        for (const std::string& call : AudioTesting::g_Calls)
            plays += call == "Play(0)" ? 1 : 0;
        AudioTesting::g_Calls.clear();
        return plays;
    }
    // The HUD with its notice line; the notice's text.
    KolviEngine::UI::Text* NewHud()
    {
        KolviEngine::GameObject* hudObject = NewObject("Hud");
        KolviEngine::UI::Text* notice = NewGraphic<KolviEngine::UI::Text>(BaccaratHud::kNoticeName, hudObject).Get();
        hud = Add<BaccaratHud>(hudObject);
        return notice;
    }
    // The own player's panel with its four lines.
    sr::Ref<BaccaratSelfInfoPanel> NewSelfPanel()
    {
        KolviEngine::GameObject* selfObject = NewObject("Self");
        for (const char* name : {"Name", "Gold", "Second", "Fourth"})
            NewGraphic<KolviEngine::UI::Text>(name, selfObject);
        return Add<BaccaratSelfInfoPanel>(selfObject);
    }
    void Deliver(sr::Ref<GameCore::GameEvent> event)
    {
        bus->Post(event);
        bus->DispatchOne();
    }

    GamePlatform::PreferencesDouble preferences;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<GameCore::GameSoundManager> sounds;
    KolviEngine::AudioClip* clip = nullptr;
    sr::Ref<BaccaratHud> hud;
};
} // namespace Baccarat::Testing
