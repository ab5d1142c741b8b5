// The button panel's layouts by the machine's phase and the watcher that applies them once per
// change, and the sound board's one-effect-at-a-time rule with its dice clips.
#include "Game/Games/SlotMachine/ButtonPanel.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"
#include "Game/Games/SlotMachine/Testing/SlotSceneTest.h"
#include "UI/Controls/Button.h"

namespace SlotMachine
{
namespace
{
// Builds a panel with nine real buttons and a separate watcher. Tests set the shared slot data,
// call the watcher's `Update` by hand and read the result as a string of nine letters.
class ButtonPanelTest : public Testing::SlotSceneTest
{
protected:
    ButtonPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Buttons");
        panel = Add<ButtonPanel>(object);
        panel->Awake();
        // Pointers to the fields let one loop fill them. The order matters: index 0 is Control1,
        // while the panel's own methods number the controls from 1 to 9.
        sr::Ref<KolviEngine::UI::Selectable>* controls[] = {&panel->Control1, &panel->Control2, &panel->Control3,
                                                            &panel->Control4, &panel->Control5, &panel->Control6,
                                                            &panel->Control7, &panel->Control8, &panel->Control9};
        for (int32_t control = 0; control < ButtonPanel::kControlCount; ++control)
            *controls[control] = Child(object, ("Control" + std::to_string(control + 1)).c_str())->AddComponent<KolviEngine::UI::Button>();
        watcher = Add<ButtonLayoutWatcher>(NewObject("Watcher"));
    }
    ~ButtonPanelTest() override { panel->OnDestroy(); }
    // The nine controls as T and F.
    std::string Layout() const
    {
        std::string layout;
        for (int32_t control = 1; control <= ButtonPanel::kControlCount; ++control)
            layout += panel->IsInteractable(control) ? 'T' : 'F';
        return layout;
    }
    void SetAll(bool interactable)
    {
        for (int32_t control = 1; control <= ButtonPanel::kControlCount; ++control)
            panel->SetInteractable(control, interactable);
    }
    // Clearing `ButtonsFresh` is what makes the watcher act; a new `State` alone would leave the
    // old layout in place.
    void ChangeState(int32_t state)
    {
        Data().State = state;
        Data().ButtonsFresh = false;
    }

    sr::Ref<ButtonPanel> panel;
    sr::Ref<ButtonLayoutWatcher> watcher;
};

// Every state runs from all on and from all off, because a layout may leave controls alone. Where
// the two expected strings differ, that control is untouched: state 2 turns 3 off, turns 7 and 8
// on and keeps the other six.
TEST_F(ButtonPanelTest, EachStateHasItsLayoutOverWhatWasThere)
{
    // State 5 appears twice since auto-spin changes control 3 alone: on without it, off with it.
    const struct
    {
        int32_t state;
        bool autoSpin;
        const char* fromAllOn;
        const char* fromAllOff;
    } cases[] = {
        {1, false, "FFFFFFFFF", "FFFFFFFFF"}, {2, false, "TTFTTTTTT", "FFFFFFTTF"}, {3, false, "FTFFTFFTF", "FTFFTFFTF"},
        {4, false, "FFFFTFFTT", "FFFFFFFFF"}, {5, false, "FTTTTTFTT", "FFTTTTFFF"}, {5, true, "FTFTTTFTT", "FFFTTTFFF"},
        {6, false, "TTFTTFTTT", "TFFTTFTFT"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE("state " + std::to_string(c.state) + (c.autoSpin ? " with auto-spin" : ""));
        Data().AutoSpin = c.autoSpin;
        for (const auto& [start, expected] : {std::pair{true, c.fromAllOn}, std::pair{false, c.fromAllOff}})
        {
            SetAll(start);
            ChangeState(c.state);
            watcher->Update();
            EXPECT_EQ(Layout(), expected);
            EXPECT_TRUE(Data().ButtonsFresh);
        }
    }
}

// Between state changes, single controls can be set without the watcher undoing them on the next
// frame.
TEST_F(ButtonPanelTest, TheWatcherAppliesALayoutOncePerChangeSoSingleControlsStay)
{
    SetAll(false);
    ChangeState(6);
    watcher->Update();
    EXPECT_EQ(Layout(), "TFFTTFTFT");
    panel->ApplyNoCredit();
    EXPECT_EQ(Layout(), "FFFFFFFTF");
    EXPECT_TRUE(Data().ButtonsFresh) << "the no-credit row leaves the layout applied";
    for (int frame = 0; frame < 5; ++frame)
        watcher->Update();
    EXPECT_EQ(Layout(), "FFFFFFFTF") << "stays until the state changes";
    panel->SetInteractable(3, true);
    watcher->Update();
    EXPECT_TRUE(panel->IsInteractable(3));
    // Setting the same state again still counts as a change. Layout 6 turns control 3 off again
    // but leaves 2 and 8 alone, so 8 keeps the T it got from the no-credit row: TFFTTFTTT, not the
    // TFFTTFTFT of the first pass.
    ChangeState(6);
    watcher->Update();
    EXPECT_EQ(Layout(), "TFFTTFTTT");
}

// An unknown state also leaves `ButtonsFresh` false, so the change is not marked as applied.
TEST_F(ButtonPanelTest, AStateOutsideOneToSixLeavesTheControls)
{
    SetAll(true);
    for (const int32_t state : {0, 7, -1})
    {
        ChangeState(state);
        watcher->Update();
        EXPECT_EQ(Layout(), "TTTTTTTTT") << state;
        EXPECT_FALSE(Data().ButtonsFresh);
    }
}

class SlotSoundBoardTest : public Testing::SlotSceneTest
{
protected:
    SlotSoundBoardTest()
    {
        board = Add<SlotSoundBoard>(NewObject("SlotSounds"));
        // Thirteen clips make the index equal the sum of two dice, up to 12; entries 0 and 1 only
        // pad the list.
        for (int32_t sum = 0; sum < 13; ++sum)
            board->DiceClips->Add(NewClip("dice" + std::to_string(sum)));
        board->CollectClip = NewClip("collect");
        board->LineWinClip = NewClip("line");
        board->MusicClip = NewClip("music");
    }
    ~SlotSoundBoardTest() override { board->OnDestroy(); }

    sr::Ref<SlotSoundBoard> board;
};

TEST_F(SlotSoundBoardTest, ADiceSumPlaysItsEntryAndASumBeyondTheClipsIsOneLine)
{
    board->PlayDice(7);
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"dice7"});
    // Twelve clips remain, at 0 to 11, so 12 is the first sum without one.
    board->DiceClips->RemoveAt(12);
    // Counted beforehand so that the check measures only the line this call adds.
    const size_t lines = log.CountContaining("Slot sound dice sum 12 beyond its 12 clips");
    board->PlayDice(12);
    EXPECT_EQ(log.CountContaining("Slot sound dice sum 12 beyond its 12 clips"), lines + 1);
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"dice7"}) << "nothing stopped, nothing started";
}

TEST_F(SlotSoundBoardTest, TwoEffectsInOneFrameLeaveOnlyTheSecondWithTheMusicApart)
{
    board->PlayMusic();
    board->PlayCollect();
    board->PlayLineWin();
    std::vector<std::string> playing = PlayingClips();
    // Sorted so that the comparison does not depend on the order in which playing clips are
    // listed.
    std::sort(playing.begin(), playing.end());
    EXPECT_EQ(playing, (std::vector<std::string>{"line", "music"}));
    board->StopEffects();
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"music"});
}
} // namespace
} // namespace SlotMachine
