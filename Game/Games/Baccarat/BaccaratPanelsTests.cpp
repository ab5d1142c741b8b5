// The table's banker queue, options and menu panels in the running engine: the queue's rows from
// the seated players, the may-queue flag and the own banker seat, the options' display mode and the
// server's confirmation, and the menu's opening and closing with its sounds and the hint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Data/UserList.h"
#include "Game/Games/Baccarat/BaccaratBankerQueuePanel.h"
#include "Game/Games/Baccarat/BaccaratCountdownPanel.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratMenuPanel.h"
#include "Game/Games/Baccarat/BaccaratOptionsPanel.h"
#include "Game/Games/Baccarat/BaccaratTableStartup.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Baccarat
{
namespace
{
// A missing component or an unset string reads as empty, so a check on it fails with a readable
// difference instead of crashing the test.
std::string TextOf(KolviEngine::UI::Text* text) { return text && text->get_text() ? text->get_text()->ToUtf8() : std::string(); }

// Builds the queue panel next to the countdown panel, because one queue message shows in both: the
// rows under the list, and the countdown's MayQueue flag with its join and leave buttons. A test
// seats players, delivers a message and then reads both panels and the shared table state.
class BaccaratQueuePanelTest : public Testing::BaccaratSceneTest
{
protected:
    BaccaratQueuePanelTest()
    {
        countdown = NewCountdownPanel();
        panel = NewQueuePanel();
        // The list is the parent of the row template, so the template is itself one of the list's
        // children and Rows() has to skip it.
        list = panel->RowTemplate->get_transform()->get_parent()->get_gameObject().Get();
    }
    // These instances are shared by the whole process and outlive the fixture. Without this
    // clean-up a seat, a player or a connection from one test would still be there in the next.
    ~BaccaratQueuePanelTest() override
    {
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GameCore::UserList::get_Instance()->Clear();
        GameController::get_Instance()->Exit();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
    }
    // The own player on the own chair, players "P3" (gold 3000) and "P5" (5000) on chairs 3 and 5.
    void Seat(uint8_t ownChair)
    {
        GameTables::Testing::SeatInRoomWithoutLink(77, ownChair);
        for (const uint8_t chair : {3, 5})
        {
            // The other players get ids 103 and 105, and balances of 3000 and 5000, so a row shows
            // by its gold as well as its name which chair it was built from.
            const sr::Ref<GameCore::UserData> player = sr::New<GameCore::UserData>();
            player->set_UserId(100 + chair);
            player->set_TableId(1);
            player->set_ChairId(chair);
            player->set_NickName(sr::String::FromUtf8("P" + std::to_string(chair)));
            player->set_Balance(1000 * chair);
            GameCore::UserList::get_Instance()->Add(player);
        }
        GameController::get_Instance()->Enter();
    }
    // The rows under the list after the frame's destroys, as "name:gold".
    std::vector<std::string> Rows()
    {
        RunFrames(1);
        std::vector<std::string> rows;
        KolviEngine::Transform* transform = list->get_transform().Get();
        for (int32_t index = 0; index < transform->get_childCount(); ++index)
        {
            KolviEngine::Transform* row = transform->GetChild(index).Get();
            if (row->get_gameObject().Get() == panel->RowTemplate.Get())
                continue;
            // A hidden row would still be a child with the right text, so its visibility is
            // checked separately.
            EXPECT_TRUE(row->get_gameObject()->get_activeSelf());
            rows.push_back(TextOf(row->Find(Text("Name"))->GetComponent<KolviEngine::UI::Text>().Get()) + ":" +
                           TextOf(row->Find(Text("Gold"))->GetComponent<KolviEngine::UI::Text>().Get()));
        }
        return rows;
    }
    // Builds a waiting scene whose queue starts with the given chairs; {3, 5} becomes 3, 5 and
    // then 178 entries of 255. The queue must not be longer than the 180 entries of the record,
    // since the copy has no bound of its own.
    static sr::Ref<GameCore::GameEvent> Scene(std::vector<uint8_t> queue, int32_t banker)
    {
        BaccaratScene23 scene{};
        // The zeroed record would otherwise name chair 0 in each unused place, as 0 is a chair
        // number and 255 is the empty mark.
        std::fill(std::begin(scene.Header.BankerQueue), std::end(scene.Header.BankerQueue), kNoChairEntry);
        std::copy(queue.begin(), queue.end(), scene.Header.BankerQueue);
        scene.Header.BankerChair = banker;
        return sr::New<BaccaratScene23Event>(scene);
    }
    // Reads the button's own active flag, which does not depend on whether its parents are shown.
    bool ButtonActive(const char* name) const { return countdown->get_transform()->Find(Text(name))->get_gameObject()->get_activeSelf(); }

    sr::Ref<BaccaratCountdownPanel> countdown;
    KolviEngine::GameObject* list = nullptr;
    sr::Ref<BaccaratBankerQueuePanel> panel;
    GamePlatform::LogRecorder log;
};

// Runs each queue through the same steps and compares everything derived from it. Queue membership
// and the banker seat are independent: chair 5 can be the banker with or without being queued, and
// in both cases it may not join.
TEST_F(BaccaratQueuePanelTest, QueuesGiveTheirRowsTheMayQueueFlagAndTheOwnBankerSeat)
{
    struct Case
    {
        const char* name;
        uint8_t ownChair;
        std::vector<uint8_t> queue;
        int32_t banker;
        std::vector<std::string> rows;
        bool mayQueue;
        // In the last case the own chair is 255, the same value that fills the free places of the
        // queue. The search for the own chair therefore finds a match in an empty queue, and
        // MayQueue comes out false.
        bool ownIsBanker;
    } const cases[] = {
        {"own chair queued", 5, {3, 5}, 1, {"P3:3000", "P5:5000"}, false, false},
        {"own chair queued and the banker", 5, {3, 5}, 5, {"P3:3000", "P5:5000"}, false, true},
        {"own chair the banker, not queued", 5, {3}, 5, {"P3:3000"}, false, true},
        {"an empty queue while seated", 5, {}, 1, {}, true, false},
        {"an empty queue unseated: 255 matches a free place", kNoChairEntry, {}, 1, {}, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Seat(c.ownChair);
        Deliver(Scene(c.queue, c.banker));
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(countdown->MayQueue, c.mayQueue);
        // Join and leave are opposites: exactly one of the two buttons is active, chosen by
        // MayQueue.
        EXPECT_EQ(ButtonActive("JoinButton"), c.mayQueue);
        EXPECT_EQ(ButtonActive("LeaveButton"), !c.mayQueue);
        EXPECT_EQ(BaccaratTableState::get_Instance().OwnIsBanker, c.ownIsBanker);
        // Leaves the table and empties the user list within the loop, because the next case seats
        // its players again in the same fixture.
        GameController::get_Instance()->Exit();
        GameCore::UserList::get_Instance()->Clear();
    }
}

// The round end record has no banker chair, so the own banker seat is cleared there. A placed bet
// has no banker field either and leaves the flag false; the banker list names chair 5 again and
// sets it.
TEST_F(BaccaratQueuePanelTest, ARoundEndClearsTheOwnBankerSeatUntilTheNextMessageWithABanker)
{
    Seat(5);
    Deliver(Scene({}, 5));
    ASSERT_TRUE(BaccaratTableState::get_Instance().OwnIsBanker);
    BaccaratRoundEnd end{};
    // An empty queue has to be written as 255 in each place. With it the seated player on chair 5
    // is not found in the queue, and MayQueue is true.
    std::fill(std::begin(end.BankerQueue), std::end(end.BankerQueue), kNoChairEntry);
    Deliver(sr::New<BaccaratRoundEndEvent>(end));
    EXPECT_FALSE(BaccaratTableState::get_Instance().OwnIsBanker);
    EXPECT_TRUE(countdown->MayQueue);
    Deliver(sr::New<BaccaratBetPlacedEvent>(BaccaratBetPlaced{}));
    EXPECT_FALSE(BaccaratTableState::get_Instance().OwnIsBanker);
    BaccaratBankerList banker{};
    std::fill(std::begin(banker.BankerQueue), std::end(banker.BankerQueue), kNoChairEntry);
    banker.BankerChair = 5;
    Deliver(sr::New<BaccaratBankerListEvent>(banker));
    EXPECT_TRUE(BaccaratTableState::get_Instance().OwnIsBanker);
}

// Chair 5 gets its row, chair 6 has no player and stops the refresh, and chair 3 is not reached
// although P3 is seated. What follows the rows is skipped too, so the flag and the banker seat
// keep their earlier values.
TEST_F(BaccaratQueuePanelTest, AQueuedChairWithoutAPlayerEndsTheRefreshWithOneLine)
{
    Seat(3);
    // Sets MayQueue to true beforehand. A completed refresh of the next queue, which holds the own
    // chair 3 with banker 3, would give false and an own banker seat, so unchanged values prove
    // the early end.
    Deliver(Scene({}, 1));
    ASSERT_TRUE(countdown->MayQueue);
    Deliver(Scene({5, 6, 3}, 3));
    EXPECT_EQ(Rows(), (std::vector<std::string>{"P5:5000"}));
    EXPECT_TRUE(countdown->MayQueue) << "the buttons stay as they were";
    EXPECT_FALSE(BaccaratTableState::get_Instance().OwnIsBanker);
    EXPECT_EQ(log.CountContaining("Baccarat banker queue names chair 6 without a player"), 1u);
}

// Assembles the options panel by hand from a status text and four toggles, and hands it to the HUD
// so that ShowOptions() can open it.
class BaccaratOptionsPanelTest : public Testing::BaccaratSceneTest
{
protected:
    BaccaratOptionsPanelTest()
    {
        NewHud();
        KolviEngine::GameObject* object = NewObject("Options");
        options = Add<BaccaratOptionsPanel>(object);
        options->StatusText = NewGraphic<KolviEngine::UI::Text>("Status", object);
        options->DisplayToggle = Add<KolviEngine::UI::Toggle>(Child(object, "Display"));
        options->OptionToggleA = Add<KolviEngine::UI::Toggle>(Child(object, "A"));
        options->OptionToggleB = Add<KolviEngine::UI::Toggle>(Child(object, "B"));
        options->OptionToggleC = Add<KolviEngine::UI::Toggle>(Child(object, "C"));
        // The toggles start from a known off state, so a later change comes from the test itself.
        for (KolviEngine::UI::Toggle* toggle : {options->DisplayToggle.Get(), options->OptionToggleA.Get(),
                                                options->OptionToggleB.Get(), options->OptionToggleC.Get()})
            toggle->set_isOn(false);
        hud->OptionsPanel = object;
    }
    // The server's answer with the given mode and all eight flags zero.
    static sr::Ref<GameCore::GameEvent> Answer(uint8_t mode) { return sr::New<BaccaratOptionsEvent>(BaccaratOptions{mode, {}}); }
    sr::Ref<BaccaratOptionsPanel> options;
};

TEST_F(BaccaratOptionsPanelTest, OnlyAConfirmationWithModeOneMarksTheOptionsActiveUntilTheRoundEnds)
{
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    // A marker that is neither of the panel's wordings shows whether the answer with mode 0 left
    // the text alone or rewrote it.
    options->StatusText->set_text(Text("before"));
    Deliver(Answer(0));
    EXPECT_EQ(TextOf(options->StatusText.Get()), "before");
    EXPECT_FALSE(state.OptionsActive);
    Deliver(Answer(1));
    EXPECT_EQ(TextOf(options->StatusText.Get()), BaccaratOptionsPanel::kActiveWording);
    EXPECT_TRUE(state.OptionsActive);

    // Opening the panel again sets the wording from the state, so the active wording has to
    // survive this until the round end resets it.
    hud->ShowOptions();
    EXPECT_EQ(TextOf(options->StatusText.Get()), BaccaratOptionsPanel::kActiveWording);
    Deliver(sr::New<BaccaratRoundEndEvent>(BaccaratRoundEnd{}));
    EXPECT_FALSE(options->get_gameObject()->get_activeSelf());
    hud->ShowOptions();
    EXPECT_TRUE(options->get_gameObject()->get_activeSelf());
    EXPECT_EQ(TextOf(options->StatusText.Get()), BaccaratOptionsPanel::kInactiveWording);
    options->Close();
    EXPECT_FALSE(options->get_gameObject()->get_activeSelf());
}

// Two ways lead to the same state: Send() and ApplyDisplayMode() on its own. The toggle is flipped
// in between, so each call has to change the value for its check to pass.
TEST_F(BaccaratOptionsPanelTest, TheDisplayModeFollowsItsToggleWhetherOrNotAnythingIsSent)
{
    BaccaratTableState& state = BaccaratTableState::get_Instance();
    options->DisplayToggle->set_isOn(true);
    options->Send();
    EXPECT_TRUE(state.DisplayMode);
    options->DisplayToggle->set_isOn(false);
    options->ApplyDisplayMode();
    EXPECT_FALSE(state.DisplayMode);
}

// Shared by plain functions registered as engine calls, which have no access to a fixture; hence a
// global that the menu fixture clears before and after each test.
std::vector<std::string> g_AnimatorStates;

// Records the state name at hashing, since Play receives just the number. The returned hash is the
// new length of the list, so the first name gives 1 and the second 2.
int32_t RecordStateHash(sr::String* name)
{
    g_AnimatorStates.push_back(name->ToUtf8());
    return int32_t(g_AnimatorStates.size());
}
void RecordStatePlay(KolviEngine::Animator*, int32_t, int32_t, float) {}

// Replaces the animator's engine calls with recorders and builds the menu with its body, arrow and
// sounds, plus a hint that starts hidden so that its appearance proves a replay.
class BaccaratMenuPanelTest : public Testing::BaccaratSceneTest
{
protected:
    BaccaratMenuPanelTest()
    {
        g_AnimatorStates.clear();
        sr::RegisterInternalCall("KolviEngine.Animator::StringToHash", &RecordStateHash);
        sr::RegisterInternalCall("KolviEngine.Animator::Play", &RecordStatePlay);
        KolviEngine::GameObject* hintObject = NewObject("Hints");
        hint = Child(hintObject, BaccaratHintPanel::kHintName);
        hint->SetActive(false);
        Add<BaccaratHintPanel>(hintObject);

        KolviEngine::GameObject* object = NewObject("Menu");
        // The menu stays inactive while it is put together, so that it comes to life with its
        // children, animator and clips in place.
        object->SetActive(false);
        body = Child(object, BaccaratMenuPanel::kBodyName);
        arrow = Child(object, BaccaratMenuPanel::kArrowName)->get_transform().Get();
        menu = Add<BaccaratMenuPanel>(object);
        menu->MenuAnimator = sr::New<KolviEngine::Animator>();
        menu->closeClip = clip;
        menu->afterCloseClip = clip;
        object->SetActive(true);
        // Reading the count of sounds also resets it, which drops any sound made during the
        // set-up.
        Plays();
    }
    ~BaccaratMenuPanelTest() override { g_AnimatorStates.clear(); }
    // The height of the arrow's up vector: 1 when upright, -1 after half a turn about x.
    float ArrowUp() const { return arrow->get_up().y; }

    KolviEngine::GameObject* hint = nullptr;
    KolviEngine::GameObject* body = nullptr;
    KolviEngine::Transform* arrow = nullptr;
    sr::Ref<BaccaratMenuPanel> menu;
};

TEST_F(BaccaratMenuPanelTest, ToggledTwiceFromOpenItClosesWithTwoSoundsAndTheHintThenOpens)
{
    ASSERT_TRUE(menu->IsOpen);
    menu->Toggle();
    EXPECT_EQ(g_AnimatorStates, (std::vector<std::string>{BaccaratMenuPanel::kCloseState}));
    EXPECT_NEAR(ArrowUp(), -1.0f, 1e-5f) << "turned 180 about x";
    EXPECT_TRUE(body->get_activeSelf()) << "the toggle keeps the body";
    EXPECT_TRUE(hint->get_activeSelf()) << "the hint replayed";
    EXPECT_FALSE(menu->IsOpen);
    EXPECT_EQ(Plays(), 1u);
    // 28 frames of 1/60 second are about 0.47 seconds, just short of the delay; four more make
    // about 0.53 and pass it.
    RunFrames(28, 1.0 / 60.0);
    EXPECT_EQ(Plays(), 0u) << "the second sound waits half a second";
    RunFrames(4, 1.0 / 60.0);
    EXPECT_EQ(Plays(), 1u);

    menu->Toggle();
    EXPECT_EQ(g_AnimatorStates, (std::vector<std::string>{BaccaratMenuPanel::kCloseState, BaccaratMenuPanel::kOpenState}));
    EXPECT_NEAR(ArrowUp(), 1.0f, 1e-5f);
    EXPECT_TRUE(menu->IsOpen);
    // About 0.67 seconds, long enough to show that opening has no delayed sound either.
    RunFrames(40, 1.0 / 60.0);
    EXPECT_EQ(Plays(), 0u);
}

TEST_F(BaccaratMenuPanelTest, ClosingAClosedOrOpeningAnOpenMenuOnlySetsTheBody)
{
    body->SetActive(false);
    menu->Open();
    EXPECT_TRUE(body->get_activeSelf());
    // This is a real close, with its animation and sounds. The recorded states are cleared and 40
    // frames let the delayed sound pass, so what is counted afterwards belongs to the second close
    // alone.
    menu->Close(false);
    g_AnimatorStates.clear();
    Plays();
    RunFrames(40, 1.0 / 60.0);
    Plays();
    body->SetActive(true);
    menu->Close(false);
    EXPECT_FALSE(body->get_activeSelf());
    RunFrames(40, 1.0 / 60.0);
    EXPECT_EQ(Plays(), 0u);
    EXPECT_TRUE(g_AnimatorStates.empty());
    EXPECT_FALSE(menu->IsOpen);
}

// The round result reaches a menu that betting has already closed, so it hides the body without a
// second close animation. That is why just two states are recorded for three events.
TEST_F(BaccaratMenuPanelTest, TheRoundsEventsCloseTheMenuAndItsEndOpensIt)
{
    NewCountdownPanel();
    Deliver(sr::New<BaccaratBetStartEvent>(BaccaratBetStart{}));
    EXPECT_FALSE(menu->IsOpen);
    EXPECT_TRUE(body->get_activeSelf()) << "betting keeps the body";
    Deliver(sr::New<BaccaratRoundResultEvent>(BaccaratRoundResult{}));
    EXPECT_FALSE(body->get_activeSelf()) << "the cards hide it";
    Deliver(sr::New<BaccaratRoundEndEvent>(BaccaratRoundEnd{}));
    EXPECT_TRUE(menu->IsOpen);
    EXPECT_TRUE(body->get_activeSelf());
    EXPECT_EQ(g_AnimatorStates, (std::vector<std::string>{BaccaratMenuPanel::kCloseState, BaccaratMenuPanel::kOpenState}));
}
} // namespace
} // namespace Baccarat
