// The sound settings panel in the running engine over the recording audio stand-ins and the
// player preferences double: both volumes set and kept in the checked store, the silence
// switches, the track choice, the marking of the stored track, the pooled effects and a restart.
#include <algorithm>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/SharedComponents.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/SoundSettingsPanel.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"

namespace GameHall::UI
{
namespace
{
using GameCore::GameSoundManager;
using GamePlatform::BehaviourSingleton;
using GamePlatform::SettingsStore;
using KolviEngine::GameObject;
using KolviEngine::UI::Slider;
using KolviEngine::UI::Toggle;

void RegisterSoundPanelClasses(ClassRegistry& registry)
{
    RegisterHallUiTestClasses(registry);
    AudioTesting::RegisterAudioStandIns(registry);
}

float Stored(std::string_view key)
{
    // The key is widened character by character, which is right only for plain ASCII keys. The
    // fallback of -1 lies outside the volume range, so a missing entry cannot pass for a stored
    // silence of 0.
    return SettingsStore::GetInstance().GetFloat(std::u16string(key.begin(), key.end()), -1.0f);
}

class SoundSettingsTest : public KolviEngine::UI::Testing::GraphicTest
{
protected:
    SoundSettingsTest()
        : GraphicTest({GamePlatform::kPlatformAssembly, GameCore::kGameAssembly, Tweening::kTweenAssembly},
                      &RegisterSoundPanelClasses)
    {
        // Both clocks report the same 0.05 s that RunFrames passes to the driver. The frame counts
        // in the tests rest on this step, so a change here means recounting them.
        ScriptApiTesting::g_FrameSeconds = 0.05f;
        ScriptApiTesting::g_UnscaledFrameSeconds = 0.05f;
        // Effects are copies of their template.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        AudioTesting::InstallRecordingAudio();
        // The record of calls is shared between tests, so it is emptied to keep calls of an
        // earlier test from satisfying a search.
        AudioTesting::g_Calls.clear();
        BehaviourSingleton<GamePlatform::PoolHost>::Install(NewObject("Pools")->AddComponent<GamePlatform::PoolHost>());
        // A static flag that outlives the fixture; it is reset so that a test sees only what its
        // own panel set.
        GameHall::HallView::PopupOpen = false;
    }
    ~SoundSettingsTest() override
    {
        // The destructor body runs before the fixture's members are destroyed, so tweens and
        // singletons are let go while the preferences double and the log recorder still exist.
        Tweening::TweenManager::KillAll();
        BehaviourSingleton<GameSoundManager>::Install(nullptr);
        BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
        ScriptApiTesting::g_FrameSeconds = 0;
        ScriptApiTesting::g_UnscaledFrameSeconds = 0;
    }
    // A sound manager starting now, as after a restart.
    GameSoundManager* StartManager()
    {
        // The manager's volumes can be read as soon as this returns, with no frame run in between.
        // Installing it makes it the instance that the panel's handlers reach.
        GameSoundManager* manager = sr::Autorelease(NewObject("Sound")->AddComponent<GameSoundManager>());
        BehaviourSingleton<GameSoundManager>::Install(manager);
        return manager;
    }
    // The panel's children as its prefab has them, the three tracks as one tab group's members.
    void BuildPanel()
    {
        panelObject = NewRectObject("SoundSettingsPanel", canvas);
        // Kept inactive while the children are added, so the panel is not enabled before Open and
        // the tests decide when its 0.1 s delay starts.
        panelObject->SetActive(false);
        GameObject* frame = NewRectObject("Frame", panelObject);
        // The names given to these objects have to agree with what the panel looks up in Awake and
        // BindSwitches.
        music = AddSlider("MusicSlider", frame);
        effect = AddSlider("EffectSlider", frame);
        musicOff = NewRectObject("MusicOff", frame)->AddComponent<Toggle>();
        effectOff = NewRectObject("EffectOff", frame)->AddComponent<Toggle>();
        // The choice's members as the prefab writes them: bare widgets the panel makes its tabs of.
        close = NewRectObject("CloseButton", frame)->AddComponent<KolviEngine::UI::Button>();
        GameObject* choice = NewRectObject("MusicChoice", frame);
        for (const char* track : {SoundSettingsPanel::kTrackA, SoundSettingsPanel::kTrackB, SoundSettingsPanel::kTrackC})
        {
            GameObject* member = NewRectObject(track, choice);
            NewRectObject(Names::kTrackOnLook, member);
            NewRectObject(Names::kTrackOffLook, member);
        }
        panel = panelObject->AddComponent<SoundSettingsPanel>();
    }
    sr::Ref<Slider> AddSlider(const char* name, GameObject* parent)
    {
        GameObject* object = NewRectObject(name, parent);
        Place(object, 0, 0, 400, 40);
        return object->AddComponent<Slider>();
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The audio clock is moved by the same step as the frame, so sound and panel agree on
            // the time passed.
            AudioTesting::g_Seconds += 0.05;
            frames.RunFrame(0.05f);
        }
    }
    // After this the listeners are attached and 0.05 s have passed, half of the delay before the
    // stored track is marked.
    void Open()
    {
        panelObject->SetActive(true);
        RunFrames(1);
    }
    // Usable only after Open, because musicChoice is filled in by the panel's Awake.
    sr::Ref<GameCore::TabToggle> Member(const char* track)
    {
        return panel->musicChoice->Find(track);
    }
    // Both looks are tested, so a member that shows both children or neither counts as unmarked.
    bool MarkedOn(const char* track) { return Member(track)->onLook->get_activeSelf() && !Member(track)->offLook->get_activeSelf(); }

    // Holds what the settings store keeps for the whole test, which lets a second manager and
    // panel in the same test read what the first ones stored.
    GamePlatform::PreferencesDouble preferences;
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    FrameDriver frames;
    GameObject* canvas = NewCanvas("Canvas");
    GameObject* panelObject = nullptr;
    sr::Ref<SoundSettingsPanel> panel;
    sr::Ref<Slider> music, effect;
    sr::Ref<Toggle> musicOff, effectOff;
    sr::Ref<KolviEngine::UI::Button> close;
};

TEST_F(SoundSettingsTest, AFirstStartWithNothingStoredPlaysAtFullVolumeAndMarksTheDefaultTrack)
{
    GameSoundManager* manager = StartManager();
    EXPECT_EQ(manager->MusicVolume, 1.0f);
    EXPECT_EQ(manager->EffectVolume, 1.0f);
    // Emptied after the manager has started, so the set_volume(1) searched for below can only come
    // from PlayMusic.
    AudioTesting::g_Calls.clear();
    // 20000 samples at 1000 per second give a clip of 20 s, far longer than the frames a test
    // runs.
    manager->PlayMusic(KolviEngine::AudioClip::Create(sr::String::FromUtf8("hall").Get(), 20000, 1, 1000, false).Get());
    EXPECT_NE(std::find(AudioTesting::g_Calls.begin(), AudioTesting::g_Calls.end(), "set_volume(1)"),
              AudioTesting::g_Calls.end()) << "the music plays at full volume";
    BuildPanel();
    Open();
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    EXPECT_FLOAT_EQ(music->get_value(), 1.0f);
    EXPECT_FLOAT_EQ(effect->get_value(), 1.0f);
    // Open ran one frame, so 0.05 s of the 0.1 s delay have passed. Two more frames make 0.15 s,
    // and the mark is there.
    EXPECT_FALSE(MarkedOn(SoundSettingsPanel::kDefaultTrack)) << "marked 0.1 s after opening";
    RunFrames(2);
    EXPECT_TRUE(MarkedOn(SoundSettingsPanel::kDefaultTrack));
    EXPECT_FALSE(MarkedOn(SoundSettingsPanel::kTrackA));
    // Starting a track by name would log this text, since no bundle is loaded. A count of zero
    // shows that selecting the stored track does not go through ChooseTrack.
    EXPECT_EQ(log.CountContaining("no music clip named"), 0u) << "marking plays nothing";
}

TEST_F(SoundSettingsTest, TheSlidersSetAndStoreBothVolumesAndTheSilenceSwitchesLeaveThem)
{
    GameSoundManager* manager = StartManager();
    BuildPanel();
    Open();
    // Moving the slider runs the whole path: the listener calls the handler, the handler sets the
    // manager's volume, and the manager stores it.
    music->set_value(0.6f);
    effect->set_value(0.3f);
    EXPECT_FLOAT_EQ(manager->MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(manager->EffectVolume, 0.3f);
    EXPECT_FLOAT_EQ(Stored(SettingsStore::kMusicVolumeKey), 0.6f);
    EXPECT_FLOAT_EQ(Stored(SettingsStore::kEffectVolumeKey), 0.3f);

    // The switch stores 0 as the volume, and the way back to 0.6 depends on the slider not having
    // moved.
    musicOff->set_isOn(true);
    EXPECT_EQ(manager->MusicVolume, 0.0f);
    EXPECT_EQ(Stored(SettingsStore::kMusicVolumeKey), 0.0f);
    EXPECT_FLOAT_EQ(music->get_value(), 0.6f) << "the slider keeps its place";
    musicOff->set_isOn(false);
    EXPECT_FLOAT_EQ(manager->MusicVolume, 0.6f);
    EXPECT_FLOAT_EQ(Stored(SettingsStore::kMusicVolumeKey), 0.6f);

    effectOff->set_isOn(true);
    EXPECT_EQ(Stored(SettingsStore::kEffectVolumeKey), 0.0f);
    effectOff->set_isOn(false);
    EXPECT_FLOAT_EQ(Stored(SettingsStore::kEffectVolumeKey), 0.3f);
}

TEST_F(SoundSettingsTest, ATrackChoiceWithTrueClicksPlaysAndStoresAndWithFalseDoesNothing)
{
    StartManager();
    BuildPanel();
    Open();
    // Called directly with false to show that the handler returns before the store, the music and
    // the click; the three checks below cover one each.
    panel->OnTrackAToggled(false);
    EXPECT_EQ(SettingsStore::GetInstance().GetStringOrEmpty(SoundSettingsPanel::kChosenTrackKey), u"");
    EXPECT_EQ(log.CountContaining("no music clip named"), 0u);
    EXPECT_EQ(log.CountContaining("no effect clip named"), 0u);

    // Goes through the tab's changed event and so also proves that BindSwitches attached the
    // handler. Exactly one click and one track request mean the change was reported once.
    Member(SoundSettingsPanel::kTrackA)->Toggle();
    EXPECT_EQ(SettingsStore::GetInstance().GetStringOrEmpty(SoundSettingsPanel::kChosenTrackKey), u"music_1");
    // The shared bundle is not loaded here: the click and the track are asked for by name.
    EXPECT_EQ(log.CountContaining(std::string("no effect clip named ") + GameSoundManager::kCommonEffectName), 1u);
    EXPECT_EQ(log.CountContaining("no music clip named music_1"), 1u);
    EXPECT_TRUE(MarkedOn(SoundSettingsPanel::kTrackA));
    EXPECT_FALSE(MarkedOn(SoundSettingsPanel::kTrackC));
}

TEST_F(SoundSettingsTest, TheEffectSliderReachesEffectsAlreadyPlayingFromThePool)
{
    GameSoundManager* manager = StartManager();
    const sr::Ref<KolviEngine::AudioClip> clip =
        KolviEngine::AudioClip::Create(sr::String::FromUtf8("chip").Get(), 20000, 1, 1000, false);
    // The effect starts before the panel exists, and the record is emptied after Open, so
    // set_volume(0.25) can only come from the slider reaching a sound that already plays.
    manager->PlayEffect(clip.Get(), true, 1.0f);
    BuildPanel();
    Open();
    AudioTesting::g_Calls.clear();
    effect->set_value(0.25f);
    EXPECT_NE(std::find(AudioTesting::g_Calls.begin(), AudioTesting::g_Calls.end(), "set_volume(0.25)"),
              AudioTesting::g_Calls.end());
}

TEST_F(SoundSettingsTest, ARestartKeepsBothVolumesAndTheChosenTrack)
{
    StartManager();
    BuildPanel();
    Open();
    // Opening moved the slider to 1, so setting 0 is a real change that runs the handler. Zero is
    // the telling value here: a manager that took it for a missing entry would start at full
    // volume.
    music->set_value(0.0f);
    effect->set_value(0.4f);
    Member(SoundSettingsPanel::kTrackB)->Toggle();
    // Panel and manager are both gone before the new ones start, so the values checked below can
    // only have come from the store.
    KolviEngine::Object::DestroyImmediate(panelObject);
    BehaviourSingleton<GameSoundManager>::Install(nullptr);

    GameSoundManager* restarted = StartManager();
    EXPECT_EQ(restarted->MusicVolume, 0.0f) << "a stored silence stays silent";
    EXPECT_FLOAT_EQ(restarted->EffectVolume, 0.4f);
    // Replaces the panel and widget fields, so the checks and the click below work on the new
    // panel.
    BuildPanel();
    Open();
    RunFrames(2);
    EXPECT_TRUE(MarkedOn(SoundSettingsPanel::kTrackB));
    EXPECT_FLOAT_EQ(effect->get_value(), 0.4f);
    // The close button shrinks the panel over 0.2 s, then hides it.
    close->OnPointerClick(sr::New<KolviEngine::UI::PointerEventData>(nullptr).Get());
    // Five frames of 0.05 s make 0.25 s, enough for the 0.2 s shrinking to end and the object to
    // be hidden, which in turn clears PopupOpen.
    RunFrames(5);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}
} // namespace
} // namespace GameHall::UI
