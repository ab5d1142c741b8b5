/*
 * Sets up a test engine whose sound and quality calls end in recordings that a test can read back.
 * The constructor registers the engine calls first, then builds and installs the sound manager,
 * then empties the audio recording, so a test body starts from zero plays. Quality calls go to one
 * global, while audio calls are read through `TakenCalls`. The destructor resets the process-wide
 * instances, which would otherwise carry over into the next test.
 */
#pragma once
// Test support of the baccarat views in the running engine: the game's classes, a sound manager
// over recording audio calls, and the player's quality levels as recording engine sides (the
// levels the test names, the level selected and the anti-aliasing asked for).
#include <string>
#include <vector>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Baccarat/BaccaratTableState.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace Baccarat::Testing
{
struct QualityCalls
{
    std::vector<std::string> names;
    std::vector<int32_t> levelsSelected;
    std::vector<int32_t> antiAliasing;
};
inline QualityCalls g_Quality;

class BaccaratViewTest : public GamePlatform::SoundEngineTest
{
protected:
    BaccaratViewTest() : SoundEngineTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly})
    {
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // The global outlives each fixture, so levels recorded by an earlier test must go before
        // this one starts.
        g_Quality = {};
        // "Table" stands at both index 1 and index 2, so a lookup by name meets a duplicate.
        g_Quality.names = {"Hall", "Table", "Table"};
        sr::RegisterInternalCall("KolviEngine.QualitySettings::get_names", +[] {
            const sr::Ref<sr::Array<sr::Ref<sr::String>>> names = sr::Array<sr::Ref<sr::String>>::New(g_Quality.names.size());
            for (size_t i = 0; i < g_Quality.names.size(); ++i)
                (*names)[int32_t(i)] = sr::String::FromUtf8(g_Quality.names[i]);
            return sr::Autorelease(names);
        });
        sr::RegisterInternalCall("KolviEngine.QualitySettings::SetQualityLevel",
                                 +[](int32_t level, bool expensive) {
                                     // A level change asked for without the expensive flag fails
                                     // the test at once, whatever the test itself checks.
                                     EXPECT_TRUE(expensive);
                                     g_Quality.levelsSelected.push_back(level);
                                 });
        sr::RegisterInternalCall("KolviEngine.QualitySettings::set_antiAliasing",
                                 +[](int32_t samples) { g_Quality.antiAliasing.push_back(samples); });
        sr::RegisterInternalCall("KolviEngine.Application::get_platform", +[] { return int32_t(8); });
        sounds = NewGameObject("Sound")->AddComponent<GameCore::GameSoundManager>();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(sounds.Get());
        clip = sr::Autorelease(KolviEngine::AudioClip::Create(Text("chip"), 200, 1, 1000, false));
        // The result is dropped on purpose: calls made while setting up must not count in the
        // first `PlaysSince`.
        TakenCalls();
    }
    ~BaccaratViewTest() override
    {
        GameCore::ResourceLoader::get_Instance().ClearCaches();
        BaccaratTableState::ReleaseInstance();
        GamePlatform::BehaviourSingleton<GameCore::GameSoundManager>::Install(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
    }
    // Counts the plays recorded since the recording was last taken. Other audio calls taken along
    // with them are discarded, so a test that needs those must read `TakenCalls` itself.
    static size_t PlaysSince()
    {
        size_t plays = 0;
        for (const std::string& call : TakenCalls())
            plays += call == "Play(0)" ? 1 : 0;
        return plays;
    }
    KolviEngine::GameObject* Child(KolviEngine::GameObject* parent, const std::string& name)
    {
        KolviEngine::GameObject* child = NewGameObject(name.c_str());
        // With false the child keeps its local position and scale instead of its place in the
        // world.
        child->get_transform()->SetParent(parent->get_transform().Get(), false);
        return child;
    }
    size_t Errors(const std::string& text) const { return m_Log.CountMessage(text); }

    GamePlatform::PreferencesDouble preferences;
    sr::Ref<GameCore::GameSoundManager> sounds;
    KolviEngine::AudioClip* clip = nullptr;
};
} // namespace Baccarat::Testing
