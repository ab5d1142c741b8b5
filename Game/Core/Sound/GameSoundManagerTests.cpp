// The sound manager in the running engine over recording engine sides of the audio calls (a silent
// source that plays for its clip's length on the test clock): the volumes it plays at and keeps,
// its pooled effects and its music.
#include "Game/Core/Sound/GameSoundManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/HallMusicHelper.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/Sound/SoundTestFixture.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"

namespace GameCore {
namespace {

using CallLog = std::vector<std::string>;
using GamePlatform::BehaviourSingleton;
using GamePlatform::PoolHost;
using GamePlatform::SettingsStore;

// Builds the manager on an engine fixture that logs audio calls as text, such as
// "set_volume(0.5)". Tests compare those logs, the pool's copies and the settings store. The
// loader hooks and installed singletons are static, so the destructor has to put them back between
// tests.
class GameSoundManagerTest : public GamePlatform::SoundEngineTest
{
protected:
    // The audio mode is a parameter so that a derived fixture can run the same set-up over the
    // engine's own audio side.
    explicit GameSoundManagerTest(Audio audio = Audio::StandIns)
        : SoundEngineTest({GamePlatform::kPlatformAssembly, kGameAssembly}, audio)
    {
        // Effects are copies of their template, so the real clone replaces the fixture's counting one.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        // 200 samples at 1000 Hz make the 0.2 s.
        m_Clip = sr::Autorelease(KolviEngine::AudioClip::Create(Text("chip"), 200, 1, 1000, false)); // 0.2 s
    }
    ~GameSoundManagerTest() override
    {
        ResourceLoader::get_Instance().ClearCaches();
        // The replacement loader captures this fixture, so it must not stay installed after the
        // fixture is gone.
        ResourceLoader::BuiltinClipLoader() = m_PreviousClipLoader;
        BundleLoader::Install(nullptr);
        BehaviourSingleton<GameSoundManager>::Install(nullptr);
        BehaviourSingleton<PoolHost>::Install(nullptr);
    }

    GameSoundManager* Manager()
    {
        GameSoundManager* manager = sr::Autorelease(NewGameObject("Sound")->AddComponent<GameSoundManager>());
        // Awake has already set the volumes and sources by now; taking the calls empties the log,
        // so a test sees only what it causes itself.
        TakenCalls();
        return manager;
    }
    // The singleton the by-name operations reach.
    GameSoundManager* InstalledManager()
    {
        GameSoundManager* manager = Manager();
        BehaviourSingleton<GameSoundManager>::Install(manager);
        return manager;
    }
    // The hall music's built-in clip is the test clip, so its name is in the loader's audio cache;
    // no bundle is loaded, so any other name has no clip.
    void CacheHallMusicClip()
    {
        BundleLoader::Install(NewGameObject("Bundles")->AddComponent<BundleLoader>().Get());
        // Ignores the name and gives the test clip for any built-in clip asked for.
        ResourceLoader::BuiltinClipLoader() = [this](const std::string&) { return sr::Ref<KolviEngine::AudioClip>(m_Clip); };
        // The player does nothing during the next call, so the clip gets cached without any music
        // starting. The real player goes back right after, as a later test step plays the hall
        // music through it.
        ResourceLoader::HallMusicPlayer() = [](const std::string&) {};
        ResourceLoader::get_Instance().PlayHallMusic();
        ResourceLoader::HallMusicPlayer() = &HallMusicHelper::PlayMusicByName;
    }
    static long PlaysIn(const CallLog& calls) { return std::count(calls.begin(), calls.end(), "Play(0)"); }
    static std::u16string Key(std::string_view key) { return std::u16string(key.begin(), key.end()); }
    // The effect copies out of the pool now.
    static size_t SpawnedCount()
    {
        // Finds the template by its name, so a manager must have been made first. A template the
        // pool has no entry for counts as 0 copies.
        const sr::Ref<GamePlatform::SpawnPool> pool = BehaviourSingleton<PoolHost>::get_Instance()->get_Pool();
        const sr::Ref<KolviEngine::GameObject> effect =
            KolviEngine::GameObject::Find(Text(GameSoundManager::kEffectTemplateName));
        return pool->SpawnedFrom(effect->get_transform().Get()).value_or(GamePlatform::SpawnPool::Copies{}).size();
    }
    static std::vector<std::string> VolumesSet(const CallLog& calls)
    {
        std::vector<std::string> volumes;
        // rfind with position 0 matches only at the start, which makes it a prefix test.
        for (const std::string& call : calls)
            if (call.rfind("set_volume(", 0) == 0)
                volumes.push_back(call);
        return volumes;
    }

    GamePlatform::PreferencesDouble m_Preferences;
    KolviEngine::AudioClip* m_Clip = nullptr;
    // Read while the fixture is being built, before any test can replace the loader, so it is the
    // one to restore.
    std::function<sr::Ref<KolviEngine::AudioClip>(const std::string&)> m_PreviousClipLoader =
        ResourceLoader::BuiltinClipLoader();
};

TEST_F(GameSoundManagerTest, EffectsPlayAtTheEffectVolumeTimesTheScaleAndThePositionalOnesAtTheirOwn)
{
    GameSoundManager* manager = Manager();
    manager->EffectVolume = 0.5f;
    manager->PlayEffect(m_Clip, false, 0.0f);
    manager->PlayEffect(m_Clip, false, 0.5f);
    manager->PlayEffectAt(m_Clip, 1, 2, 3);
    manager->PlayEffectAttached(m_Clip, TransformOf(NewGameObject("Table")));
    manager->PlayEffectAt(m_Clip, 0, 0, 0, 0.3f);
    // In order: 0.5 unscaled, 0.5 times 0.5, the default 1 of both positional calls, and the 0.3
    // passed in. The effect volume of 0.5 does not touch the last three.
    EXPECT_EQ(VolumesSet(TakenCalls()), (std::vector<std::string>{"set_volume(0.5)", "set_volume(0.25)",
                                                                   "set_volume(1)", "set_volume(1)",
                                                                   "set_volume(0.3)"}));
    EXPECT_EQ(SpawnedCount(), 5u);
    // PlayClip returns before it spawns anything, so no audio call is made at all.
    manager->PlayEffect(nullptr, false, 0.0f);
    EXPECT_EQ(TakenCalls(), CallLog{});
}

TEST_F(GameSoundManagerTest, TheVolumesComeFromTheSettingsStoreAndATamperedOneReadsAsFull)
{
    SettingsStore& settings = SettingsStore::GetInstance();
    settings.SetFloat(Key(SettingsStore::kMusicVolumeKey), 0.75f);
    settings.SetFloat(Key(SettingsStore::kEffectVolumeKey), 0.5f);
    // Writes the entry past the settings store, so the value no longer fits its check. Were it
    // accepted, the volume would read 0.9.
    GamePlatform::PreferencesDouble::Entries()[std::string(SettingsStore::kEffectVolumeKey)] = 0.9f;
    GameSoundManager* manager = Manager();
    // The untouched music value still reads back, which shows that each volume is checked by
    // itself.
    EXPECT_FLOAT_EQ(manager->MusicVolume, 0.75f);
    EXPECT_EQ(manager->EffectVolume, 1.0f) << "a value whose check fails reads as full volume";

    manager->SetEffectVolume(0.2f);
    manager->SetMusicVolume(0.4f);
    // The OrZero read would give 0 for a missing or invalid entry, so a match proves that the
    // setter stored a valid value.
    EXPECT_FLOAT_EQ(settings.GetFloatOrZero(Key(SettingsStore::kEffectVolumeKey)), 0.2f);
    EXPECT_FLOAT_EQ(settings.GetFloatOrZero(Key(SettingsStore::kMusicVolumeKey)), 0.4f);
}

TEST_F(GameSoundManagerTest, AStoredSilenceStaysSilentAndAMissingVolumeReadsAsFull)
{
    SettingsStore& settings = SettingsStore::GetInstance();
    // A valid 0 must not be mistaken for a missing value, which the erased effect entry below
    // stands for.
    settings.SetFloat(Key(SettingsStore::kMusicVolumeKey), 0.0f);
    GamePlatform::PreferencesDouble::Entries().erase(std::string(SettingsStore::kEffectVolumeKey));
    GameSoundManager* manager = Manager();
    EXPECT_EQ(manager->MusicVolume, 0.0f);
    EXPECT_EQ(manager->EffectVolume, 1.0f);
}

TEST_F(GameSoundManagerTest, TheStaticVolumeSettersActOnTheSingleton)
{
    GameSoundManager* manager = InstalledManager();
    // Looping keeps the copy spawned, so the new effect volume has a playing effect to reach.
    manager->PlayEffect(m_Clip, true, 0.0f);
    TakenCalls();
    GameSoundManager::SetInstanceEffectVolume(0.3f);
    GameSoundManager::SetInstanceMusicVolume(0.6f);
    EXPECT_FLOAT_EQ(manager->EffectVolume, 0.3f);
    EXPECT_FLOAT_EQ(manager->MusicVolume, 0.6f);
    EXPECT_EQ(VolumesSet(TakenCalls()), (std::vector<std::string>{"set_volume(0.3)", "set_volume(0.6)"}))
        << "the playing effect, then the music source";
    SettingsStore& settings = SettingsStore::GetInstance();
    EXPECT_FLOAT_EQ(settings.GetFloatOrZero(Key(SettingsStore::kEffectVolumeKey)), 0.3f);
    EXPECT_FLOAT_EQ(settings.GetFloatOrZero(Key(SettingsStore::kMusicVolumeKey)), 0.6f);
}

TEST_F(GameSoundManagerTest, ANewEffectVolumeReachesThePlayingEffectsAndTheLaterOnes)
{
    GameSoundManager* manager = Manager();
    manager->PlayEffect(m_Clip, true, 0.0f);
    manager->PlayEffect(m_Clip, true, 0.5f);
    TakenCalls();
    manager->SetEffectVolume(0.2f);
    // Both copies get 0.2, also the one started with a scale of 0.5, because the new volume is set
    // on the sources as it is.
    EXPECT_EQ(VolumesSet(TakenCalls()), (std::vector<std::string>{"set_volume(0.2)", "set_volume(0.2)"}));
    manager->PlayEffect(m_Clip, false, 0.0f);
    manager->PlayEffect(m_Clip, false, 0.5f);
    // For new effects the scale counts again: 0.2 unscaled and 0.2 times 0.5, which is 0.1.
    EXPECT_EQ(VolumesSet(TakenCalls()), (std::vector<std::string>{"set_volume(0.2)", "set_volume(0.1)"}));
}

TEST_F(GameSoundManagerTest, StopAllEffectsReturnsEveryCopyToThePoolForTheNextEffects)
{
    GameSoundManager* manager = Manager();
    // Looping effects never end by themselves, so only the stop can bring them back to the pool.
    for (int i = 0; i < 3; ++i)
        manager->PlayEffect(m_Clip, true, 0.0f);
    EXPECT_EQ(SpawnedCount(), 3u);
    manager->StopAllEffects();
    EXPECT_EQ(SpawnedCount(), 0u);
    const CallLog calls = TakenCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "Stop()"), 3);

    const int clonesBefore = ScriptApiTesting::g_CloneCalls;
    manager->PlayEffect(m_Clip, false, 0.0f);
    EXPECT_EQ(SpawnedCount(), 1u);
    // An unchanged clone count means that the pool handed out one of the three returned copies
    // instead of making a fourth.
    EXPECT_EQ(ScriptApiTesting::g_CloneCalls, clonesBefore);
}

TEST_F(GameSoundManagerTest, APausedEffectStaysSpawnedAndReturnsWhenItEndsAfterTheResume)
{
    GameSoundManager* manager = Manager();
    manager->PlayEffect(m_Clip, false, 0.0f);
    RunFrames(1);
    manager->PauseAllEffects();
    // With the frame before the pause this makes 11 frames of 0.05 s, or 0.55 s, well past the 0.2
    // s clip. A paused copy must not be taken for an ended one.
    RunFrames(10);
    EXPECT_EQ(SpawnedCount(), 1u);
    manager->ResumeAllEffects();
    // By the test clock the clip is long over, so a single frame after the resume is enough for
    // the copy to return.
    RunFrames(1);
    EXPECT_EQ(SpawnedCount(), 0u);
}

TEST_F(GameSoundManagerTest, MusicLoopsAtTheMusicVolumeAndANullClipLeavesTheSourceSilent)
{
    GameSoundManager* manager = Manager();
    manager->MusicVolume = 0.6f;
    manager->PlayMusic(m_Clip);
    EXPECT_EQ(TakenCalls(), (CallLog{"Stop()", "set_clip(clip)", "set_volume(0.6)", "set_pitch(1)", "set_loop(true)",
                                     "Play(0)"}));
    manager->PlayMusic(nullptr);
    // The null clip runs through the same six calls, and set_clip(null) is the only difference.
    EXPECT_EQ(TakenCalls(), (CallLog{"Stop()", "set_clip(null)", "set_volume(0.6)", "set_pitch(1)", "set_loop(true)",
                                     "Play(0)"}));
    // The manager's object carries just the music source, as effects sit on objects of their own,
    // so this finds the right one.
    const sr::Ref<KolviEngine::AudioSource> music = manager->GetComponent<KolviEngine::AudioSource>();
    EXPECT_FALSE(music->get_isPlaying());
}

TEST_F(GameSoundManagerTest, ADelayedEffectPlaysOnceAtTheEffectVolumeAfterItsDelay)
{
    GameSoundManager* manager = Manager();
    manager->EffectVolume = 0.4f;
    manager->PlayEffectDelayed(m_Clip, 0.5f);
    RunFrames(9); // 0.45 s
    EXPECT_EQ(PlaysIn(TakenCalls()), 0);
    // Now at 0.55 s, past the delay of 0.5 s.
    RunFrames(2);
    const CallLog calls = TakenCalls();
    EXPECT_EQ(PlaysIn(calls), 1);
    EXPECT_EQ(VolumesSet(calls), std::vector<std::string>{"set_volume(0.4)"});
    // The delayed effect has to be started without looping.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "set_loop(false)"), calls.end());
}

TEST_F(GameSoundManagerTest, ASequenceSkipsMissingClipsAndWaitsEachClipsLengthAndAGap)
{
    GameSoundManager* manager = Manager();
    // Element 1 stays null and is the missing clip to skip.
    const sr::Ref<sr::Array<sr::Ref<KolviEngine::AudioClip>>> clips = sr::Array<sr::Ref<KolviEngine::AudioClip>>::New(3);
    (*clips)[0] = KolviEngine::AudioClip::Create(Text("one"), 1000, 1, 1000, false);  // 1.0 s
    (*clips)[2] = KolviEngine::AudioClip::Create(Text("half"), 500, 1, 1000, false); // 0.5 s
    manager->PlaySequence(clips.Get());
    // The first clip starts inside PlaySequence itself, before any frame has run.
    EXPECT_EQ(PlaysIn(TakenCalls()), 1);
    RunFrames(20); // 1.00 s: the first clip and its gap are not over
    EXPECT_EQ(PlaysIn(TakenCalls()), 0);
    // The first wait ends at 1.03 s. The null element adds no gap, so the third clip follows at
    // once.
    RunFrames(2); // 1.10 s
    EXPECT_EQ(PlaysIn(TakenCalls()), 1);
    // Another 1.0 s covers the last clip's wait of 0.53 s, so a further clip would have shown up.
    RunFrames(20);
    EXPECT_EQ(PlaysIn(TakenCalls()), 0) << "the sequence ends after its last clip";

    manager->PlaySequence(nullptr);
    RunFrames(1);
    EXPECT_EQ(PlaysIn(TakenCalls()), 0);
}

TEST_F(GameSoundManagerTest, EffectsAndMusicByNameComeFromTheLoaderAndAMissingNamePlaysNothing)
{
    GameSoundManager* manager = InstalledManager();
    CacheHallMusicClip();
    manager->EffectVolume = 0.5f;
    // The static call reaches its manager through the singleton, hence the installed one, and
    // finds the clip under its cached name.
    GameSoundManager::PlayEffectByName(ResourceLoader::kHallMusicName);
    EXPECT_EQ(VolumesSet(TakenCalls()), std::vector<std::string>{"set_volume(0.5)"});
    EXPECT_EQ(SpawnedCount(), 1u);

    GameSoundManager::PlayEffectByName("no_such_clip");
    GameSoundManager::PlayCommonEffect(); // the shared bundle is not loaded
    // Neither name has a clip, so both calls return before the manager is asked for.
    EXPECT_EQ(TakenCalls(), CallLog{});
    EXPECT_EQ(SpawnedCount(), 1u);

    manager->MusicVolume = 0.6f;
    // This time the real player is in place, so the call runs through HallMusicHelper to the
    // manager's PlayMusic.
    ResourceLoader::get_Instance().PlayHallMusic();
    EXPECT_EQ(TakenCalls(), (CallLog{"Stop()", "set_clip(clip)", "set_volume(0.6)", "set_pitch(1)", "set_loop(true)",
                                     "Play(0)"}));
    // The missing clip is noticed before PlayMusic, whose first step would have stopped the track.
    HallMusicHelper::PlayMusicByName("no_such_clip");
    EXPECT_EQ(TakenCalls(), CallLog{}) << "the music plays on";
}

// Over the audio module's engine side, where a source asked to play without a clip warns.
class GameSoundManagerOverEngineTest : public GameSoundManagerTest
{
protected:
    GameSoundManagerOverEngineTest() : GameSoundManagerTest(Audio::Engine) {}
};

TEST_F(GameSoundManagerOverEngineTest, StartingLogsNoWarningOrErrorAndLeavesItsSourcesSilent)
{
    // Drops the messages of the fixture's own set-up, so that only those of the manager's start
    // are judged.
    m_Log.Clear();
    GameSoundManager* manager = Manager();
    // Plain log lines are allowed, as Awake writes one; anything of another type fails and shows
    // its text.
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        EXPECT_EQ(message.type, kLogTypeLog) << message.message;
    const sr::Ref<KolviEngine::AudioSource> music = manager->GetComponent<KolviEngine::AudioSource>();
    // Ends the test here if there is no source, before the pointer is used.
    ASSERT_TRUE(music);
    EXPECT_FALSE(music->get_isPlaying());
    const sr::Ref<KolviEngine::GameObject> effect =
        KolviEngine::GameObject::Find(Text(GameSoundManager::kEffectTemplateName));
    ASSERT_TRUE(effect);
    // The template is only there to be copied and must not make a sound itself.
    EXPECT_FALSE(effect->GetComponent<KolviEngine::AudioSource>()->get_isPlaying());
}

} // namespace
} // namespace GameCore
