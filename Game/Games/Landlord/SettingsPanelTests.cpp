// The table's menu, settings and music background in the engine, over a sound manager on
// recording audio calls.
#include "Game/Games/Landlord/SettingsPanel.h"

#include <gtest/gtest.h>

#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Games/Landlord/AutoPlayPanel.h"
#include "Game/Games/Landlord/TableNotices.h"
#include "Game/Games/Landlord/Testing/LandlordSceneTest.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "ScriptAPI/Audio/AudioTestSupport.h"
#include "UI/Controls/Toggle.h"

namespace Landlord
{
namespace
{
using GamePlatform::BehaviourSingleton;

// The panels and the probe meet only through NotifyCenter here, as at a real table. The settings
// object starts hidden and the probe hears MusicSwitched apart from the background panel, so a
// test can check the post itself and its effect separately.
class SettingsPanelTest : public Testing::LandlordSceneTest
{
protected:
    SettingsPanelTest() : LandlordSceneTest(&RegisterWithAudio)
    {
        // The recording goes in before the sound manager is added, so calls the manager makes as
        // it starts are recorded too.
        AudioTesting::InstallRecordingAudio();
        sounds = NewObject("Sound")->AddComponent<GameCore::GameSoundManager>();
        // Code that finds the manager through BehaviourSingleton gets this one, which the
        // destructor takes out again.
        BehaviourSingleton<GameCore::GameSoundManager>::Install(sounds);
        SeatOwn(0);

        settingsObject = NewObject("Settings");
        // The children have to exist before the panel is added, because Awake binds them by name.
        // The two volume sliders are left out; the tests call the volume operations directly.
        for (const char* name : SettingsPanel::kOptionToggles)
            Child(settingsObject, name)->AddComponent<KolviEngine::UI::Toggle>();
        Child(settingsObject, SettingsPanel::kClose)->AddComponent<KolviEngine::UI::Button>();
        settings = Add<SettingsPanel>(settingsObject);
        // Hidden only after the panel has been added, as the panel is meant to be opened by its
        // notice.
        settingsObject->SetActive(false);
        NotifyCenter::RegisterPanel(settings.Get());

        backgroundObject = NewObject("Backgrounds");
        // The children are named Background0 to Background2, the number being the option.
        for (int32_t i = 0; i < MusicBackgroundPanel::kOptions; ++i)
            Child(backgroundObject, (MusicBackgroundPanel::kBackgroundPrefix + std::to_string(i)).c_str());
        background = Add<MusicBackgroundPanel>(backgroundObject);
        NotifyCenter::RegisterPanel(background.Get());
        switches = NewProbe("Switches", "Switches", {SettingsPanel::kMusicSwitched});
        // Drops what the set-up itself recorded, so each test begins with an empty list of calls.
        AudioTesting::g_Calls.clear();
    }
    ~SettingsPanelTest() override
    {
        // The singletons outlive the fixture, so they are emptied here; otherwise the next test
        // could find objects of this scene. This body runs before the base class tears down its
        // part.
        BehaviourSingleton<GameCore::GameSoundManager>::Install(nullptr);
        BehaviourSingleton<GamePlatform::PoolHost>::Install(nullptr);
    }
    // Static, so that its address can go to the base constructor while this fixture is not yet
    // built.
    static void RegisterWithAudio(ClassRegistry& registry)
    {
        RegisterClasses(registry);
        AudioTesting::RegisterAudioStandIns(registry);
    }
    // Each `MusicSwitched` heard since the last look, by its argument.
    std::vector<bool> Switched()
    {
        // An argument that holds no bool counts as false. The list is emptied after reading, so a
        // notice is reported once.
        std::vector<bool> heard;
        for (const sr::Ref<sr::Object>& argument : switches->Arguments)
            heard.push_back(UnboxArgument<bool>(argument.Get()).value_or(false));
        switches->Arguments.clear();
        return heard;
    }
    std::vector<bool> BackgroundsShown() const
    {
        // Read in option order, so {true, false, false} means option 0. Each entry is
        // dereferenced, which needs every background to have been bound.
        std::vector<bool> shown;
        for (int32_t i = 0; i < background->Backgrounds->Count(); ++i)
            shown.push_back((*background->Backgrounds)[i]->get_activeSelf());
        return shown;
    }
    static std::vector<std::string> TakenCalls() { return std::exchange(AudioTesting::g_Calls, {}); }

    // As a member it is constructed before the constructor's body creates the sound manager, and
    // being declared first it is destroyed after the members below.
    GamePlatform::PreferencesDouble preferences;
    sr::Ref<GameCore::GameSoundManager> sounds;
    KolviEngine::GameObject* settingsObject = nullptr;
    KolviEngine::GameObject* backgroundObject = nullptr;
    sr::Ref<SettingsPanel> settings;
    sr::Ref<MusicBackgroundPanel> background;
    sr::Ref<Testing::ProbePanel> switches;
};

TEST_F(SettingsPanelTest, TheMusicVolumeSwitchesTheMusicOffAndOnOnlyWhenItCrossesZero)
{
    // The music counts as on at the start. 0.5 keeps it on, 0 posts false, a second 0 and -0.2
    // stay on the off side and post nothing, 0.1 posts true and 0.8 changes nothing.
    const struct
    {
        float volume;
        std::vector<bool> switched;
    } steps[] = {{0.5f, {}}, {0, {false}}, {0, {}}, {-0.2f, {}}, {0.1f, {true}}, {0.8f, {}}};
    // The steps run on one panel and each builds on the state left by the one before, so their
    // order matters.
    for (const auto& step : steps)
    {
        settings->SetMusicVolume(step.volume);
        EXPECT_EQ(Switched(), step.switched) << "volume " << step.volume;
        // The volume is stored at every step, also when nothing is posted, and -0.2 arrives as it
        // is.
        EXPECT_FLOAT_EQ(sounds->MusicVolume, step.volume);
    }
    settings->SetEffectVolume(0.3f);
    EXPECT_FLOAT_EQ(sounds->EffectVolume, 0.3f);
}

TEST_F(SettingsPanelTest, AnOptionTurnedOnIsStoredShowsItsBackgroundAndRestartsTheMusicATurnedOffOneDoesNothing)
{
    NotifyCenter::Post(Notice::TableStarted);
    EXPECT_EQ(BackgroundsShown(), (std::vector<bool>{true, false, false}));
    // Asks for at least one such call, since other calls may be recorded with it. Taking the calls
    // also empties the list for the check below.
    EXPECT_NE(std::ranges::count(TakenCalls(), "Play(0)"), 0) << "the table's start plays option 0's music";

    (*settings->OptionToggles)[0]->Set(false);
    // Option 0 stays chosen: a toggle going off changes neither the stored option, the music nor
    // the backgrounds.
    EXPECT_EQ(CardLogic::get_Instance().MusicOption, 0);
    EXPECT_TRUE(TakenCalls().empty());
    EXPECT_EQ(BackgroundsShown(), (std::vector<bool>{true, false, false}));

    (*settings->OptionToggles)[2]->Set(true);
    EXPECT_EQ(CardLogic::get_Instance().MusicOption, 2);
    EXPECT_EQ(BackgroundsShown(), (std::vector<bool>{false, false, true}));
    const std::vector<std::string> calls = TakenCalls();
    ASSERT_FALSE(calls.empty());
    // The running music has to stop before the new one starts; calls between the two are left
    // open.
    EXPECT_EQ(calls.front(), "Stop()");
    // The 0 is not the option: option 0 and option 2 both record Play(0).
    EXPECT_EQ(calls.back(), "Play(0)");

    // Off hides every background and leaves the music alone; on shows the chosen one again.
    NotifyCenter::Post(SettingsPanel::kMusicSwitched, BoxArgument(false).Get());
    EXPECT_EQ(BackgroundsShown(), (std::vector<bool>{false, false, false}));
    NotifyCenter::Post(SettingsPanel::kMusicSwitched, BoxArgument(true).Get());
    // The notice carries only on or off, so background 2 comes back from the option stored
    // earlier.
    EXPECT_EQ(BackgroundsShown(), (std::vector<bool>{false, false, true}));
    // Covers both posts, as the list was last emptied after the option changed.
    EXPECT_TRUE(TakenCalls().empty());
}

TEST_F(SettingsPanelTest, ItsNoticeOpensThePanelAndItsCloseButtonHidesIt)
{
    // The panel's object is inactive at this point, so the notice must reach a hidden panel.
    NotifyCenter::Post(SettingsPanel::kShowSettings);
    EXPECT_TRUE(settingsObject->get_activeSelf());
    settings->CloseButton->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_FALSE(settingsObject->get_activeSelf());
}

// The constructor builds the buttons but leaves the panel to Open, so that a test can first set up
// whose table it is.
class TableMenuPanelTest : public Testing::LandlordSceneTest
{
protected:
    TableMenuPanelTest()
    {
        SeatOwn(0);
        menu = NewObject("Menu");
        // Created in the order of kButtons, which Button relies on when it looks a child up by
        // position.
        for (const char* name : TableMenuPanel::kButtons)
            Child(menu, name)->AddComponent<KolviEngine::UI::Button>();
        settings = NewProbe("Heard", "Heard", {SettingsPanel::kShowSettings, LeaveConfirmPanel::kShowConfirm});
    }
    sr::Ref<TableMenuPanel> Open()
    {
        const sr::Ref<TableMenuPanel> panel = Add<TableMenuPanel>(menu);
        NotifyCenter::RegisterPanel(panel.Get());
        return panel;
    }
    KolviEngine::GameObject* Button(size_t i) const { return menu->get_transform()->GetChild(int32_t(i))->get_gameObject().Get(); }
    void Click(size_t i) { Button(i)->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke(); }
    std::vector<std::string> Heard()
    {
        // Emptied as it is read, so each click is compared with its own notices alone.
        return std::exchange(Testing::g_Heard, {});
    }

    KolviEngine::GameObject* menu = nullptr;
    sr::Ref<Testing::ProbePanel> settings;
};

TEST_F(TableMenuPanelTest, TheFirstButtonOpensTheSettingsTheFourthTheLeaveQuestionTheOthersNothing)
{
    Open();
    const std::vector<std::vector<std::string>> expected = {
        {std::string("Heard:") + SettingsPanel::kShowSettings}, {}, {}, {std::string("Heard:") + LeaveConfirmPanel::kShowConfirm}};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        // With no private table set, all four buttons show.
        EXPECT_TRUE(Button(i)->get_activeSelf());
        Click(i);
        EXPECT_EQ(Heard(), expected[i]) << "button " << i + 1;
    }
}

TEST_F(TableMenuPanelTest, TheTablesOwnerHasNoSettingsButtonTheOtherThreeStay)
{
    // Has to come before Open, because the panel decides about the settings button when it binds
    // its buttons.
    GameController::Instance()->SetPrivateTable(7, sr::String::FromUtf8("123456"), 8);
    Open();
    EXPECT_FALSE(Button(0)->get_activeSelf());
    for (size_t i = 1; i < TableMenuPanel::kButtons.size(); ++i)
        EXPECT_TRUE(Button(i)->get_activeSelf()) << "button " << i + 1;
}
} // namespace
} // namespace Landlord
