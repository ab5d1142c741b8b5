#pragma once
// Test support of the slot machine's views in the running engine: the game's and the platform's
// classes, a private event bus, a sound manager over recording audio calls, fresh shared state
// before and after, frames on the fake clock, and the names of the clips now playing.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Common/EffectTestFixture.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "UI/Graphics/Text.h"

namespace SlotMachine::Testing
{
// The states asked of the animators, by name, in order (the animators are bare script objects).
inline std::vector<std::string> g_AnimatorPlays;
inline std::vector<std::string> g_AnimatorHashed;
inline int32_t HashState(sr::String* name)
{
    g_AnimatorHashed.push_back(name->ToUtf8());
    return int32_t(g_AnimatorHashed.size() - 1);
}
inline void PlayState(KolviEngine::Animator*, int32_t hash, int32_t, float)
{
    g_AnimatorPlays.push_back(g_AnimatorHashed.at(size_t(hash)));
}

class SlotSceneTest : public GameCore::EffectTest
{
protected:
    SlotSceneTest() : EffectTest({GamePlatform::kPlatformAssembly}, &RegisterWithAudio)
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        sr::RegisterInternalCall("KolviEngine.Object::Destroy", &ICALL_Object_Destroy);
        g_AnimatorPlays.clear();
        g_AnimatorHashed.clear();
        sr::RegisterInternalCall("KolviEngine.Animator::StringToHash", &HashState);
        sr::RegisterInternalCall("KolviEngine.Animator::Play", &PlayState);
        AudioTesting::InstallRecordingAudio();
        AudioTesting::g_Calls.clear();
        SlotData::ResetRound();
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus.Get());
        sounds = NewObject("Sound")->AddComponent<GameCore::GameSoundManager>();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(sounds.Get());
    }
    ~SlotSceneTest() override
    {
        SlotData::ResetRound();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
    }
    static void RegisterWithAudio(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    sr::Ref<KolviEngine::AudioClip> NewClip(const std::string& name)
    {
        return sr::Autorelease(KolviEngine::AudioClip::Create(Text(name.c_str()), 200, 1, 1000, false));
    }
    // The clips of the effects and music now playing, by name.
    static std::vector<std::string> PlayingClips()
    {
        std::vector<std::string> names;
        const auto sources = KolviEngine::Object::FindObjectsOfType<KolviEngine::AudioSource>();
        for (int32_t i = 0; sources && i < int32_t(sources->Length()); ++i)
        {
            KolviEngine::AudioSource* source = (*sources)[i].Get();
            if (source && source->get_isPlaying() && source->get_clip())
                names.push_back(source->get_clip()->get_name()->ToUtf8());
        }
        return names;
    }
    void Deliver(sr::Ref<GameCore::GameEvent> event)
    {
        bus->Post(event);
        bus->DispatchOne();
    }
    static SlotData& Data() { return SlotData::get_Instance(); }
    static std::string TextOf(KolviEngine::UI::Text* text) { return text && text->get_text() ? text->get_text()->ToUtf8() : std::string(); }

    GamePlatform::PreferencesDouble preferences;
    GamePlatform::LogRecorder log;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    sr::Ref<GameCore::GameSoundManager> sounds;
};
} // namespace SlotMachine::Testing
