#pragma once
// Test support of the baccarat views in the running engine with UI graphics and sound: the game's
// and the platform's classes, a private event bus, a sound manager over recording audio calls, and
// the panels several tests need.
#include <string>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Baccarat/BaccaratBankerQueuePanel.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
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
    // The countdown panel with its banker buttons, notices and digit images (no digit sprites).
    sr::Ref<BaccaratCountdownPanel> NewCountdownPanel()
    {
        KolviEngine::GameObject* object = NewObject("Countdown");
        for (const char* name : {"JoinNotice", "LeaveNotice", "JoinButton", "LeaveButton", "Tens", "Ones"})
            Child(object, name);
        return Add<BaccaratCountdownPanel>(object);
    }
    // The banker queue panel over a list holding its inactive row template (name and gold texts).
    sr::Ref<BaccaratBankerQueuePanel> NewQueuePanel()
    {
        KolviEngine::GameObject* object = NewObject("Queue");
        object->SetActive(false);
        KolviEngine::GameObject* row = Child(Child(object, "List"), "Row");
        NewGraphic<KolviEngine::UI::Text>(BaccaratBankerQueuePanel::kRowNameChild, row);
        NewGraphic<KolviEngine::UI::Text>(BaccaratBankerQueuePanel::kRowGoldChild, row);
        row->SetActive(false);
        const sr::Ref<BaccaratBankerQueuePanel> panel = Add<BaccaratBankerQueuePanel>(object);
        panel->RowTemplate = row;
        object->SetActive(true);
        return panel;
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
