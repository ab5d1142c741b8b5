// The dice double-up (lose and win paths, faces and sounds, the history slots), the bonus ring's
// light and rounds, the scene panel's record and notice, and the server's bad values for each:
// one line, that image or sound skipped, nothing else changed.
#include "Game/Games/SlotMachine/BetPanel.h"
#include "Game/Games/SlotMachine/BonusRing.h"
#include "Game/Games/SlotMachine/DoubleUpPanel.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/SlotScene.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"
#include "Game/Games/SlotMachine/Testing/SlotSceneTest.h"
#include "Game/Platform/Network/NetMessage.h"
#include "UI/Testing/TestSprites.h"

namespace SlotMachine
{
namespace
{
// The log line of a send attempted without a room. The ring tests count it to see whether the next
// round was asked for.
constexpr const char* kPanelsNothingSent = "The game has no room connection: nothing sent";

// Shared base of the panel fixtures: a sound board with a clip per dice sum and the lose clip, so
// that a test can tell by name what is playing.
class SlotPanelsTest : public Testing::SlotSceneTest
{
protected:
    SlotPanelsTest()
    {
        board = Add<SlotSoundBoard>(NewObject("SlotSounds"));
        for (int32_t sum = 0; sum < 13; ++sum)
            board->DiceClips->Add(NewClip("dice" + std::to_string(sum)));
        board->DiceLoseClip = NewClip("lose");
    }
    ~SlotPanelsTest() override { board->OnDestroy(); }
    static sr::Ref<KolviEngine::Sprite> NewSprite() { return KolviEngine::UI::Testing::NewSprite(8, 8, 100); }

    sr::Ref<SlotSoundBoard> board;
};

// Builds a double-up panel with its images, texts, buttons and animators, plus a bet panel, and
// drives it with events as the server's records would.
class DoubleUpPanelTest : public SlotPanelsTest
{
protected:
    DoubleUpPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("DoubleUp");
        // Kept inactive until its fields are filled, so that whatever runs on activation finds
        // them set.
        object->SetActive(false);
        panel = Add<DoubleUpPanel>(object);
        // Six faces at 0 to 5: a die showing n uses entry n - 1.
        for (int32_t face = 0; face < 6; ++face)
            panel->DieFaces->Add(NewSprite());
        // History values index this list directly, so 0, 1 and 2 are the ones that have a sprite.
        for (int32_t value = 0; value < 3; ++value)
            panel->HistorySprites->Add(NewSprite());
        // The slots start hidden, so a slot found active later was lit by the panel.
        for (size_t slot = 0; slot < kDiceHistoryLength; ++slot)
        {
            const sr::Ref<KolviEngine::UI::Image> image = NewGraphic<KolviEngine::UI::Image>("History", object);
            image->get_gameObject()->SetActive(false);
            panel->HistoryImages->Add(image);
        }
        panel->WinText = NewGraphic<KolviEngine::UI::Text>("Win", object);
        panel->CreditText = NewGraphic<KolviEngine::UI::Text>("Credit", object);
        panel->TotalBetText = NewGraphic<KolviEngine::UI::Text>("TotalBet", object);
        for (sr::Ref<KolviEngine::UI::Button>* button : {&panel->GuessButtonA, &panel->GuessButtonB, &panel->GuessButtonC})
            *button = Child(object, "Guess")->AddComponent<KolviEngine::UI::Button>();
        panel->DieImageA = NewGraphic<KolviEngine::UI::Image>("DieA", object);
        panel->DieImageB = NewGraphic<KolviEngine::UI::Image>("DieB", object);
        panel->DieImageA->get_gameObject()->SetActive(false);
        panel->DieImageB->get_gameObject()->SetActive(false);
        panel->Root = Child(object, "Root");
        panel->Root->SetActive(false);
        panel->Cup = Child(object, "Cup");
        // The animators only need to exist: the tests read the state names the panel records in
        // `ShakeStatePlayed` and `ResultStatePlayed`, and raise the animation's callbacks
        // themselves.
        panel->ShakeAnimator = sr::New<KolviEngine::Animator>();
        panel->ResultAnimatorA = sr::New<KolviEngine::Animator>();
        panel->ResultAnimatorB = sr::New<KolviEngine::Animator>();
        object->SetActive(true);
        bets = Add<BetPanel>(NewObject("Bets"));
    }
    ~DoubleUpPanelTest() override
    {
        bets->OnDestroy();
        panel->OnDestroy();
    }
    // The dice result, its shake, then the reveal the animation starts.
    void Roll(int32_t die1, int32_t die2, int32_t win)
    {
        // Three steps in this order: the event brings the values, `StartReveal` stands for the
        // animation's callback, and two frames let the reveal's work run before the checks.
        Deliver(sr::New<DiceResultEvent>(DiceResultRecord{die1, die2, win}));
        panel->StartReveal();
        RunFrames(2);
    }
    // Counts active slot objects, whatever sprite they carry.
    int32_t ShownHistorySlots() const
    {
        int32_t shown = 0;
        for (const sr::Ref<KolviEngine::UI::Image>& image : *panel->HistoryImages)
            shown += image->get_gameObject()->get_activeSelf() ? 1 : 0;
        return shown;
    }

    sr::Ref<DoubleUpPanel> panel;
    sr::Ref<BetPanel> bets;
};

TEST_F(DoubleUpPanelTest, ALostGuessPlaysTheLosePathLeavesNoWinAndCloses)
{
    // A win of 40 is at stake, so the zero checked below can only come from the result record.
    Data().Win = 40;
    Data().State = 5;
    Roll(2, 3, 0);
    EXPECT_EQ(Data().Win, 0);
    EXPECT_EQ(panel->ShakeStatePlayed, DoubleUpPanel::kShakeState);
    EXPECT_EQ(panel->ResultStatePlayed, DoubleUpPanel::kLoseState);
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"lose"}) << "the lose sound after the dice";
    EXPECT_EQ(TextOf(panel->WinText.Get()), "0");
    EXPECT_FALSE(panel->GuessButtonA->get_interactable());
    // 122 frames at 60 a second, just past two seconds: the wait after which the lost round closes
    // the panel and moves the state from 5 to 6.
    RunFrames(60 * 2 + 2);
    EXPECT_FALSE(panel->Root->get_activeSelf());
    EXPECT_FALSE(panel->DieImageA->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Data().State, 6);
    EXPECT_EQ(Data().Win, 0);
}

// Dice 6 and 6 are the top of both lists: sum 12 takes the last clip and face index 5 the last
// sprite.
TEST_F(DoubleUpPanelTest, DoubleSixPlaysSoundTwelveShowsFaceFiveTwiceAndRearms)
{
    Data().Win = 40;
    Roll(6, 6, 80);
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"dice12"});
    EXPECT_EQ(panel->DieImageA->get_sprite(), (*panel->DieFaces)[5]);
    EXPECT_EQ(panel->DieImageB->get_sprite(), (*panel->DieFaces)[5]);
    EXPECT_TRUE(panel->DieImageB->get_gameObject()->get_activeSelf());
    // The result's win replaces the old one: 40 becomes 80, not 120.
    EXPECT_EQ(Data().Win, 80);
    EXPECT_EQ(TextOf(panel->WinText.Get()), "80");
    EXPECT_EQ(panel->ResultStatePlayed, DoubleUpPanel::kWinState);
    // After the same two-second wait a won round does not close but sets the cup out again, with
    // the dice and the guess buttons hidden.
    RunFrames(60 * 2 + 2);
    EXPECT_TRUE(panel->Cup->get_activeSelf()) << "ready for the next guess";
    EXPECT_FALSE(panel->DieImageA->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->GuessButtonA->get_gameObject()->get_activeSelf());
}

// No scene step opens the panel here; the history record alone does. Its ten values are all within
// 0 to 2, so all ten slots light.
TEST_F(DoubleUpPanelTest, TheDiceHistoryOpensThePanelAndLightsASlotPerValue)
{
    DiceHistoryRecord history{{0, 1, 2, 2, 1, 0, 0, 1, 2, 1}};
    Deliver(sr::New<DiceHistoryEvent>(history));
    EXPECT_TRUE(panel->Root->get_activeSelf());
    EXPECT_EQ(ShownHistorySlots(), 10);
    for (size_t slot = 0; slot < kDiceHistoryLength; ++slot)
        EXPECT_EQ((*panel->HistoryImages)[int32_t(slot)]->get_sprite(), (*panel->HistorySprites)[history.history[slot]]) << slot;
}

// Collecting turns the guess buttons off in two ways, inactive and not interactable. The next
// double-up must undo both, or the buttons would be missing or dead.
TEST_F(DoubleUpPanelTest, AfterACollectClosedItTheNextHistoryShakesAndTheGuessesComeBackLive)
{
    const DiceHistoryRecord history{{0, 1, 2, 2, 1, 0, 0, 1, 2, 1}};
    Deliver(sr::New<DiceHistoryEvent>(history));
    panel->CollectFromDoubleUp();
    ASSERT_FALSE(panel->Root->get_activeSelf());
    ASSERT_FALSE(panel->GuessButtonA->get_gameObject()->get_activeSelf());
    ASSERT_FALSE(panel->GuessButtonA->get_interactable());
    // Cleared so that the name checked below must come from the second history and not from an
    // earlier shake.
    panel->ShakeStatePlayed.clear();

    Deliver(sr::New<DiceHistoryEvent>(history));
    EXPECT_TRUE(panel->Root->get_activeSelf());
    EXPECT_EQ(panel->ShakeStatePlayed, DoubleUpPanel::kSecondShakeState);
    EXPECT_FALSE(panel->Cup->get_activeSelf());
    // The shake's end, raised by its animation.
    Add<DiceAnimationEvents>(NewObject("DiceEvents"))->ShowGuesses();
    // Both properties are checked on all three buttons, since an active button can still refuse
    // clicks.
    for (const sr::Ref<KolviEngine::UI::Button>& button : {panel->GuessButtonA, panel->GuessButtonB, panel->GuessButtonC})
    {
        EXPECT_TRUE(button->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(button->get_interactable());
    }
}

TEST_F(DoubleUpPanelTest, BadDiceAndHistoryValuesAreOneLineEachAndSkipTheirImageOrSound)
{
    for (const sr::Ref<KolviEngine::UI::Image>& image : *panel->HistoryImages)
        image->get_gameObject()->SetActive(false);
    // Only the value at index 2 is bad, so nine of the ten slots still light and the bad one stays
    // hidden.
    DiceHistoryRecord history{{0, 1, 20, 2, 1, 0, 0, 1, 2, 1}};
    Deliver(sr::New<DiceHistoryEvent>(history));
    EXPECT_EQ(log.CountContaining("Slot dice history value 20 at 2 without its sprite: not shown"), 1u);
    EXPECT_EQ(ShownHistorySlots(), 9);
    EXPECT_FALSE((*panel->HistoryImages)[2]->get_gameObject()->get_activeSelf());

    // Silences effects first, so that an empty list of playing clips proves the roll started none.
    board->StopEffects();
    // Dice 0 and 7 add up to 7, a sum that has a clip. The silence therefore shows that the dice
    // are checked one by one, not just their sum. The win of 30 is still taken.
    Roll(0, 7, 30);
    EXPECT_EQ(log.CountContaining("Slot die 0 outside 1 to 6: not shown"), 1u);
    EXPECT_EQ(log.CountContaining("Slot die 7 outside 1 to 6: not shown"), 1u);
    EXPECT_TRUE(PlayingClips().empty()) << "no dice sound";
    EXPECT_FALSE(panel->DieImageA->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(panel->DieImageB->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Data().Win, 30);
    // A good roll straight after the bad one: 3 + 4 plays dice7.
    Roll(3, 4, 60);
    EXPECT_EQ(PlayingClips(), std::vector<std::string>{"dice7"}) << "the panel stays playable";
}

// Builds a bonus ring with its lamps dark and its panel and end view hidden, so that what shows
// later was switched on by the ring or by the test itself.
class BonusRingTest : public SlotPanelsTest
{
protected:
    BonusRingTest()
    {
        KolviEngine::GameObject* object = NewObject("Bonus");
        object->SetActive(false);
        ring = Add<BonusRing>(object);
        for (int32_t lamp = 0; lamp < BonusRing::kLampCount; ++lamp)
        {
            ring->Lamps->Add(Child(object, "Lamp"));
            (*ring->Lamps)[lamp]->SetActive(false);
        }
        // One image per centre symbol of the record, four in all.
        for (size_t centre = 0; centre < kCenterSymbolCount; ++centre)
            ring->CenterImages->Add(NewGraphic<KolviEngine::UI::Image>("Centre", object));
        ring->RoundsText = NewGraphic<KolviEngine::UI::Text>("Rounds", object);
        ring->WinText = NewGraphic<KolviEngine::UI::Text>("Win", object);
        ring->Panel = Child(object, "Panel");
        ring->Panel->SetActive(false);
        ring->EndView = Child(object, "End");
        ring->EndView->SetActive(false);
        object->SetActive(true);
    }
    ~BonusRingTest() override { ring->OnDestroy(); }
    // Indices in ascending order, so a test can compare the whole ring at once and catch a lamp
    // left on behind the light.
    std::vector<int32_t> LitLamps() const
    {
        std::vector<int32_t> lit;
        for (int32_t lamp = 0; lamp < BonusRing::kLampCount; ++lamp)
            if ((*ring->Lamps)[lamp]->get_activeSelf())
                lit.push_back(lamp);
        return lit;
    }
    // Frames until the light stops.
    int RunLight()
    {
        int frames = 0;
        // The cap of 1000 frames ends the loop even if the light never stops, so a failure shows
        // in the checks instead of hanging the run.
        while (ring->Running && frames < 1000)
        {
            RunFrames(1);
            ++frames;
        }
        return frames;
    }

    sr::Ref<BonusRing> ring;
};

// The light starts at lamp 5 and must stop at 10. It does not stop on the first pass but goes a
// full turn further: 24 + 10 = 34, and step 34 is lamp 10 again.
TEST_F(BonusRingTest, TheLightRunsAFullTurnFromWhereItStoppedToTheStopLamp)
{
    ring->Step = 5;
    Data().Win = 100;
    Deliver(sr::New<BonusRoundEvent>(BonusRoundRecord{1, 3, {1, 2, 3, 4}, 10, 50}));
    EXPECT_TRUE(ring->Panel->get_activeSelf());
    // A bonus round adds to the win, 100 + 50, where a dice result replaces it.
    EXPECT_EQ(Data().Win, 150);
    EXPECT_EQ(TextOf(ring->RoundsText.Get()), "3");
    EXPECT_EQ(ring->TargetStep, 34);
    const int frames = RunLight();
    // Steps 5 to 34 inclusive are 30 lamps with 29 waits between them. A wait of 0.03 s is longer
    // than one frame of about 0.017 s, so each takes at least two frames, which gives the 2 x 29
    // below.
    EXPECT_EQ(ring->LampsLit, 30) << "steps 5 to 34";
    EXPECT_GE(frames, 2 * 29) << "at least 0.03 s a lamp at 60 frames a second";
    EXPECT_EQ(ring->Step, 10);
    EXPECT_EQ(LitLamps(), std::vector<int32_t>{10});
    EXPECT_EQ(TextOf(ring->WinText.Get()), "150");
    // Taken once the light has stopped, so the three-second pause is measured from there.
    const size_t sends = log.CountContaining(kPanelsNothingSent);
    // 175 frames stay just short of three seconds and nothing is asked for; ten more reach 185,
    // past the 180 of the pause, and exactly one request goes out.
    RunFrames(60 * 3 - 5);
    EXPECT_EQ(log.CountContaining(kPanelsNothingSent), sends);
    RunFrames(10);
    EXPECT_EQ(log.CountContaining(kPanelsNothingSent), sends + 1) << "rounds left: the next is asked for";
}

// With one round left the stop lamp decides: at 0 or 12 the bonus ends, while at 13 or 23 another
// round is still asked for.
TEST_F(BonusRingTest, TheLastRoundEndsTheBonusOnlyOnACornerLamp)
{
    const struct
    {
        int32_t stop;
        bool ends;
    } cases[] = {{12, true}, {13, false}, {0, true}, {23, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.stop);
        // Both are reset for each case, because an ending shows the end view and sets `BonusState`
        // to -1, which would carry over into the next case.
        ring->EndView->SetActive(false);
        Data().BonusState = 1;
        Deliver(sr::New<BonusRoundEvent>(BonusRoundRecord{1, 1, {1, 2, 3, 4}, c.stop, 0}));
        RunLight();
        const size_t sends = log.CountContaining(kPanelsNothingSent);
        // 185 frames, past the three-second pause, so a request that was due has been made by now.
        RunFrames(60 * 3 + 5);
        EXPECT_EQ(ring->EndView->get_activeSelf(), c.ends);
        EXPECT_EQ(Data().BonusState, c.ends ? -1 : 1);
        EXPECT_EQ(log.CountContaining(kPanelsNothingSent), sends + (c.ends ? 0 : 1));
    }
}

// A record whose `more` is 0 only announces the bonus: no panel, no light, and its win of 90 is
// not added, so `Win` keeps its -1. The lamp lit by hand beforehand must also stay as it is.
TEST_F(BonusRingTest, AnAnnouncementChangesNoLampAndABadStopRefusesTheRecord)
{
    (*ring->Lamps)[4]->SetActive(true);
    Deliver(sr::New<BonusRoundEvent>(BonusRoundRecord{0, 5, {1, 2, 3, 4}, 7, 90}));
    EXPECT_EQ(Data().BonusState, 0);
    EXPECT_FALSE(ring->Panel->get_activeSelf());
    EXPECT_FALSE(ring->Running);
    RunFrames(30);
    EXPECT_EQ(LitLamps(), std::vector<int32_t>{4});
    EXPECT_EQ(Data().Win, -1);

    // Remembered to show that a refused record changes nothing: its 9 rounds and its win of 90
    // must both be dropped.
    const int32_t rounds = ring->RoundsLeft;
    // The nearest values outside the ring on either side, as its lamps run from 0 to 23.
    for (const int32_t stop : {24, -1})
    {
        Deliver(sr::New<BonusRoundEvent>(BonusRoundRecord{1, 9, {1, 2, 3, 4}, stop, 90}));
        EXPECT_EQ(log.CountContaining("Slot bonus round stopping at lamp " + std::to_string(stop)), 1u);
    }
    EXPECT_EQ(ring->RoundsLeft, rounds);
    EXPECT_FALSE(ring->Running);
    EXPECT_EQ(Data().Win, -1);

    ReelController* none = ReelController::Instance();
    EXPECT_EQ(none, nullptr);
    // A bad centre symbol is treated more mildly than a bad stop: 9 and -2 cost one log line each,
    // and the round runs on to lamp 3.
    Deliver(sr::New<BonusRoundEvent>(BonusRoundRecord{1, 2, {1, 9, 3, -2}, 3, 10}));
    EXPECT_EQ(log.CountContaining("Slot bonus centre symbol 9 outside 0 to 8"), 1u);
    EXPECT_EQ(log.CountContaining("Slot bonus centre symbol -2 outside 0 to 8"), 1u);
    EXPECT_TRUE(ring->Running) << "the round runs";
}

// Builds the scene panel and feeds it through the game controller's message path, so the scene
// record is read from bytes as it would be from the server.
class SlotScenePanelTest : public SlotPanelsTest
{
protected:
    SlotScenePanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Scene");
        object->SetActive(false);
        scene = Add<SlotScene>(object);
        scene->AdminButton = Child(object, "Admin");
        scene->AdminButton->SetActive(false);
        scene->CreditText = NewGraphic<KolviEngine::UI::Text>("Credit", object);
        scene->WinText = NewGraphic<KolviEngine::UI::Text>("Win", object);
        scene->LineText = NewGraphic<KolviEngine::UI::Text>("Lines", object);
        object->SetActive(true);
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 1, 0, 0}, std::vector<uint8_t>{1}));
    }
    ~SlotScenePanelTest() override
    {
        scene->OnDestroy();
        GameController::get_Instance()->Exit();
    }
    void SendScene(uint8_t adminFlag, int32_t lines)
    {
        // Positional, in wire order: two bytes, the admin flag, another byte, the line count and
        // the last value.
        const SlotSceneRecord record{0, 0, adminFlag, 0, lines, 0};
        game->OnFrameMessage(GamePlatform::NetMessage(GamePlatform::MessageHeader{0, 180, 2, 0, 0},
                                                      GamePlatform::MessageSerializer::StructToBytes(record)));
        // The message only queues an event; the panel sees the record when the bus dispatches it.
        bus->DispatchOne();
    }

    // Set before the constructor's body runs, which already passes a message through it.
    sr::Ref<GameController> game = GameController::get_Instance();
    sr::Ref<SlotScene> scene;
};

// The admin button is sent 0, 1 and then 0 again: the flag can show it but not hide it.
TEST_F(SlotScenePanelTest, TheSceneRecordSetsTheMetersAndTheAdminButtonStaysOnceShown)
{
    EXPECT_EQ(SlotScene::Instance(), scene.Get());
    Data().Credits = 700;
    SendScene(0, 7);
    EXPECT_EQ(Data().Credits, 0) << "even when the machine showed credits";
    EXPECT_EQ(Data().LineCount, 7);
    EXPECT_EQ(TextOf(scene->LineText.Get()), "7");
    EXPECT_FALSE(scene->AdminButton->get_activeSelf());
    SendScene(1, 9);
    EXPECT_TRUE(scene->AdminButton->get_activeSelf());
    SendScene(0, 9);
    EXPECT_TRUE(scene->AdminButton->get_activeSelf()) << "never taken back";
    // Changing the data does not touch the texts; the credit and win meters follow only when
    // `RefreshMeters` is called.
    Data().Win = 35;
    scene->RefreshMeters();
    EXPECT_EQ(TextOf(scene->CreditText.Get()), "0");
    EXPECT_EQ(TextOf(scene->WinText.Get()), "35");
}

TEST_F(SlotScenePanelTest, TheServersNoticeLeavesTheGame)
{
    // Kept only to compare addresses after the notice, which must leave a different controller in
    // place.
    GameController* before = game.Get();
    Deliver(sr::New<NoticeEvent>(NoticeRecord{3}));
    EXPECT_EQ(log.CountContaining("leaving the game"), 1u);
    EXPECT_NE(GameController::get_Instance().Get(), before) << "the controller is gone";
    EXPECT_GE(bus->QueuedCount(), 1u) << "the leave event for the hall";
}
} // namespace
} // namespace SlotMachine
