// The table view in the engine with the real sound bank and recording stand-ins for the other
// views: the chips' rule, the countdown's ticks and their sounds, the bet answers, the round start
// and the free time, each delivered through the event bus.
#include "Game/Games/Bet15/Bet15TableViewScene.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Data/UserData.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Games/Bet15/Testing/Bet15RecordingViews.h"
#include "Game/Games/Bet15/Testing/Bet15SoundSceneTest.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Bet15
{
namespace
{
using TableViewUnderTest = Scene::Bet15TableView;
// The own chair is given to the current user in the fixture; the other must differ from it, and
// both must lie within the table or their answers would be left out.
constexpr uint8_t kViewOwnChair = 3;
constexpr uint8_t kViewOtherChair = 5;

// Builds a complete table view by hand for each test and tears down the bus, the user and the
// state after it, so nothing carries over between tests.
class Bet15TableViewTest : public Testing::Bet15SoundSceneTest
{
protected:
    Bet15TableViewTest()
    {
        // The bus has to be installed before the view is activated below, because enabling the
        // view registers its listeners.
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(bus);
        sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
        me->set_ChairId(kViewOwnChair);
        GameCore::CurrentUser::get_Instance()->set_UserData(me);

        KolviEngine::GameObject* object = NewObject("TableView");
        // Kept inactive while it is built, so the view does not wake until its chip list is
        // filled; `Awake` highlights chip 0 and would find none in an empty list.
        object->SetActive(false);
        // Created under the path constants that the view searches, so these children are found by
        // `Start` and not assigned to the view's fields.
        countdown = NewObject(TableViewUnderTest::kCountdownPath, object)->AddComponent<KolviEngine::UI::Text>();
        NewObject(TableViewUnderTest::kBetButton1Path, object)->AddComponent<KolviEngine::UI::Button>();
        NewObject(TableViewUnderTest::kBetButton2Path, object)->AddComponent<KolviEngine::UI::Button>();
        view = object->AddComponent<TableViewUnderTest>();
        for (size_t i = 0; i < Bet15State::kChipCount; ++i)
        {
            const sr::Ref<KolviEngine::UI::Button> chip = NewObject(("Chip" + std::to_string(i)).c_str(), object)->AddComponent<KolviEngine::UI::Button>();
            // Chips start closed, so any open chip in a test was opened by `EnableBetting`.
            chip->set_interactable(false);
            view->chipButtons->Add(chip);
        }
        for (size_t i = 0; i < kAreaCount; ++i)
        {
            view->areaTotalTexts->Add(NewObject(("Total" + std::to_string(i)).c_str(), object)->AddComponent<KolviEngine::UI::Text>());
            view->myBetTexts->Add(NewObject(("Mine" + std::to_string(i)).c_str(), object)->AddComponent<KolviEngine::UI::Text>());
            // Builds the name the same way as the view does. The labels are kept in the fixture's
            // own list because the view holds no references to them.
            const std::string number = TableViewUnderTest::kAreaNumberPrefix + std::to_string(i + 1) + TableViewUnderTest::kAreaNumberSuffix;
            areaNumbers->Add(NewObject(number.c_str(), object)->AddComponent<KolviEngine::UI::Text>());
        }
        view->scoreText = NewObject("Score", object)->AddComponent<KolviEngine::UI::Text>();
        view->tableTotalText = NewObject("TableTotal", object)->AddComponent<KolviEngine::UI::Text>();
        view->queueText = NewObject("Queue", object)->AddComponent<KolviEngine::UI::Text>();
        view->bankerNameText = NewObject("BankerName", object)->AddComponent<KolviEngine::UI::Text>();
        view->bankerScoreText = NewObject("BankerScore", object)->AddComponent<KolviEngine::UI::Text>();
        view->betPanel = NewObject("BetPanel");
        view->freeAnchor = NewObject("FreeAnchor")->get_transform();
        view->bettingAnchor = NewObject("BettingAnchor")->get_transform();
        // The free anchor stays at height 0, so the panel's height alone tells the tests which
        // anchor it has reached: 300 for betting, 0 for free.
        view->bettingAnchor->set_position(KolviEngine::Vector3{0, 300, 0});
        view->applyButton = NewObject("Apply", object)->AddComponent<KolviEngine::UI::Button>();
        view->leaveButton = NewObject("Leave", object)->AddComponent<KolviEngine::UI::Button>();
        object->SetActive(true);
        // The view finds its named children at its start.
        RunFrames(1);
        // Becomes the countdown at a round start, where the test expects to read 18.
        state.betSeconds = 18;
        // Drops the calls recorded while the view was waking, so a test sees only those it causes.
        views.calls.clear();
    }
    ~Bet15TableViewTest() override
    {
        // Disabling the view removes its listeners, so this comes first, while the bus is still
        // installed. The state is released last, after everything that may read it.
        view->get_gameObject()->SetActive(false);
        GameController::get_Instance()->Exit();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Install(nullptr);
        Bet15State::ReleaseInstance();
    }
    // Posts a real event and updates the bus until its queue is empty, so the handler has finished
    // when this returns and the expectations can follow directly.
    template<class Event, class Record>
    void Deliver(const Record& record)
    {
        bus->Post(sr::New<Event>(record));
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    // Puts both amounts in index 14, the last area, and leaves the others at zero, so a copy that
    // stops short of the end shows up in the tests.
    static Bet15BetResult Answer(uint8_t code, uint8_t chair, int64_t ownStake, int64_t total)
    {
        Bet15BetResult answer{};
        answer.code = code;
        answer.chair = chair;
        answer.chairBets[14] = ownStake;
        answer.areaTotals[14] = total;
        return answer;
    }
    static std::string TextOf(KolviEngine::UI::Text* text) { return GameCore::Utf8(text->get_text().Get()); }
    // Lists the chips in button order, so one comparison checks the open chips and the closed ones
    // together.
    std::vector<bool> ChipsInteractable() const
    {
        std::vector<bool> shown;
        for (const sr::Ref<KolviEngine::UI::Button>& chip : *view->chipButtons)
            shown.push_back(chip->get_interactable());
        return shown;
    }

    GamePlatform::LogRecorder log;
    sr::Ref<GameCore::EventDispatcher> bus = sr::New<GameCore::EventDispatcher>();
    Bet15State& state = Bet15State::get_Instance();
    Testing::RecordingViews views;
    sr::Ref<TableViewUnderTest> view;
    sr::Ref<KolviEngine::UI::Text> countdown;
    sr::Ref<sr::List<sr::Ref<KolviEngine::UI::Text>>> areaNumbers = sr::New<sr::List<sr::Ref<KolviEngine::UI::Text>>>();
};

// The area labels show the built-in numbers from the start, before any status scene; a scene's
// numbers replace them when the controller refreshes the view.
TEST_F(Bet15TableViewTest, TheAreaNumbersShowFromTheStartAndFollowTheStatusScenes)
{
    ASSERT_EQ(size_t(areaNumbers->Count()), kAreaCount);
    // No refresh is called before this loop, so the texts can only come from the view's own
    // `Start`, run by the fixture's single frame.
    for (size_t i = 0; i < kAreaCount; ++i)
        EXPECT_EQ(TextOf((*areaNumbers)[int32_t(i)].Get()), std::to_string(Bet15State::kAreaNumbers[i])) << i;
    state.areaNumbers[0] = 100;
    state.areaNumbers[14] = 114;
    // Changing the state alone does not redraw the labels; area 1, left unchanged, checks that the
    // refresh keeps the other numbers.
    view->RefreshAreaNumbers();
    EXPECT_EQ(TextOf((*areaNumbers)[0].Get()), "100");
    EXPECT_EQ(TextOf((*areaNumbers)[14].Get()), "114");
    EXPECT_EQ(TextOf((*areaNumbers)[1].Get()), std::to_string(Bet15State::kAreaNumbers[1]));
}

TEST_F(Bet15TableViewTest, AChipNeedsStrictlyMoreCoinsThanItsValueAndEnablingNeverDisables)
{
    state.myScore = 5000;
    view->EnableBetting();
    EXPECT_EQ(ChipsInteractable(), (std::vector<bool>{true, false, false, false, false})) << "5000 coins do not open the 5000 chip";
    // 100 coins exceed none of the values, so the second `EnableBetting` skips every chip, and the
    // one opened with 5000 coins stays open until `DisableBetting`.
    state.myScore = 100;
    view->EnableBetting();
    EXPECT_EQ(ChipsInteractable(), (std::vector<bool>{true, false, false, false, false})) << "too few coins keep an open chip open";
    EXPECT_TRUE(view->betButton1->get_interactable());
    view->DisableBetting();
    EXPECT_EQ(ChipsInteractable(), std::vector<bool>(Bet15State::kChipCount, false));
    EXPECT_FALSE(view->betButton2->get_interactable());
}

TEST_F(Bet15TableViewTest, ChipZeroIsHighlightedFromTheStartAndAnAcceptedBetTakesItsThousand)
{
    // Ten frames at 60 a second are about 0.17 seconds, longer than the 0.1 second scale tween, so
    // both scales have settled.
    RunFrames(10);
    EXPECT_NEAR((*view->chipButtons)[0]->get_transform()->get_localScale().x, 1.2f, 1e-4f);
    EXPECT_NEAR((*view->chipButtons)[1]->get_transform()->get_localScale().x, 1.0f, 1e-4f);

    state.phase = 1;
    state.myScore = 20000;
    // The stake of 1000 and the total of 3000 differ on purpose, so a label filled from the wrong
    // array would fail.
    Deliver<Bet15BetResultEvent>(Answer(0, kViewOwnChair, 1000, 3000));
    EXPECT_EQ(state.myScore, 19000);
    EXPECT_EQ(state.myBets[14], 1000);
    EXPECT_EQ(state.areaTotals[14], 3000);
    EXPECT_EQ(TextOf((*view->myBetTexts)[14].Get()), "1000");
    EXPECT_EQ(TextOf((*view->myBetTexts)[13].Get()), "") << "no own stake shows nothing";
    EXPECT_EQ(TextOf((*view->areaTotalTexts)[14].Get()), "3000");
    EXPECT_EQ(TextOf(view->tableTotalText.Get()), "3000");
    EXPECT_EQ(Effects(), std::vector<std::string>{Bank::kBetAccepted});
}

// All cases run on one view, so the loop sets the score, stakes and totals again before each. The
// expected sounds are per case, which relies on `Effects()` giving only what has played since its
// last call.
TEST_F(Bet15TableViewTest, BetAnswersByCodeAndChair)
{
    struct Case
    {
        const char* name;
        Bet15BetResult answer;
        int64_t score, ownStake, total;
        std::vector<std::string> sounds;
        int32_t tips;
    };
    const Case cases[] = {
        {"code 7 is applied like 0, without a sound", Answer(7, kViewOwnChair, 1000, 1000), 9000, 1000, 1000, {}, 0},
        {"another player's answer changes only the totals", Answer(0, kViewOtherChair, 5000, 8000), 10000, 0, 8000, {Bank::kBetAccepted}, 0},
        {"code 2 shows its tip and nothing else", Answer(2, kViewOwnChair, 1000, 1000), 10000, 0, 0, {}, 1},
        {"a chair beyond the table is left out", Answer(0, 200, 1000, 1000), 10000, 0, 0, {}, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        state.myScore = 10000;
        state.myBets.fill(0);
        state.areaTotals.fill(0);
        // The shown tips are counted as a difference, so tips from earlier cases do not matter.
        const int32_t tipsBefore = GameHall::TipPanel::ShownCount();
        Deliver<Bet15BetResultEvent>(c.answer);
        EXPECT_EQ(state.myScore, c.score);
        EXPECT_EQ(state.myBets[14], c.ownStake);
        EXPECT_EQ(state.areaTotals[14], c.total);
        EXPECT_EQ(Effects(), c.sounds);
        EXPECT_EQ(GameHall::TipPanel::ShownCount() - tipsBefore, c.tips);
    }
    // The last case shows no tip, so the current one is still that of code 2, the second entry of
    // the refusal list.
    const GameHall::TipPanel::Tip& tip = GameHall::TipPanel::Current();
    EXPECT_EQ(tip.text, sr::Utf16ToUtf8(TableViewUnderTest::kRefusalTips[1]));
    EXPECT_TRUE(tip.flag1 && tip.flag2 && tip.flag3);
    EXPECT_FLOAT_EQ(tip.seconds, 1.0f);
    EXPECT_EQ(log.CountContaining("bet answer for chair 200 beyond the table"), 1u);
}

TEST_F(Bet15TableViewTest, FromFiveInBettingTheLastTwoTicksPlayTheLastSecondAndTheEnd)
{
    state.phase = 1;
    state.countdown = 5;
    std::vector<std::string> ticks;
    // 370 frames are a little over six seconds, while five ticks need a little over five. The
    // spare time checks that no sixth tick follows 0.
    for (int frame = 0; frame < 6 * 60 + 10; ++frame)
    {
        const uint8_t before = state.countdown;
        RunFrames(1);
        if (state.countdown != before)
        {
            // Each entry joins the state's value, the label's text and the sounds of that tick, so
            // a late label or a sound on the wrong second changes the string.
            std::string tick = std::to_string(state.countdown) + " " + TextOf(countdown.Get());
            for (const std::string& sound : Effects())
                tick += " " + sound;
            ticks.push_back(tick);
        }
    }
    EXPECT_EQ(ticks, (std::vector<std::string>{"4 4", "3 3", "2 2", std::string("1 1 ") + Bank::kCountdownOne,
                                               std::string("0 0 ") + Bank::kCountdownZero}));
}

TEST_F(Bet15TableViewTest, TheRoundStartOpensBettingAndTheFreeTimeEndsWithoutRows)
{
    Bet15RoundStart start{};
    start.bankerChair = kViewOtherChair;
    start.bankerRounds = 2;
    // An all-empty queue means the own chair is not waiting, which is what brings the apply button
    // back below.
    std::fill(std::begin(start.bankerQueue), std::end(start.bankerQueue), kNoChair);
    start.bankerScore = 777;
    state.myScore = 2000;
    // A stake left from an earlier round, there to show that the round start clears it.
    state.myBets[3] = 1000;
    Deliver<Bet15RoundStartEvent>(start);
    EXPECT_EQ(state.phase, 1);
    EXPECT_EQ(state.countdown, 18);
    EXPECT_EQ(state.bankerChair, kViewOtherChair);
    EXPECT_FALSE(state.isBanker);
    EXPECT_EQ(state.myBets[3], 0) << "the last round's stakes are cleared";
    EXPECT_TRUE((*view->chipButtons)[0]->get_interactable());
    EXPECT_TRUE(view->applyButton->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(view->leaveButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Effects(), std::vector<std::string>{Bank::kRoundStart});
    // Forty frames are about 0.67 seconds, enough for the half-second slide to end.
    RunFrames(40);
    EXPECT_NEAR(view->betPanel->get_transform()->get_position().y, 300.0f, 1e-3f) << "slid to betting";

    views.calls.clear();
    Bet15FreeTime free{};
    free.freeSeconds = 7;
    free.bankerChair = 200; // beyond the table
    std::fill(std::begin(free.bankerQueue), std::end(free.bankerQueue), kNoChair);
    state.myBets[3] = 1000;
    Deliver<Bet15FreeTimeEvent>(free);
    EXPECT_EQ(state.phase, 0);
    // Read before any frame runs, since time gathered earlier could make the next `Update` take a
    // second off.
    EXPECT_EQ(state.countdown, 7);
    EXPECT_EQ(state.myBets[3], 0);
    EXPECT_EQ(state.bankerChair, kViewOtherChair) << "a banker chair beyond the table changes nothing";
    EXPECT_EQ(log.CountContaining("free time names banker chair 200"), 1u);
    const std::vector<std::string> names = views.Names();
    const auto rebuilt = std::find(names.begin(), names.end(), "RebuildRows");
    const auto cleared = std::find(names.begin(), names.end(), "ClearRows");
    ASSERT_NE(rebuilt, names.end());
    ASSERT_NE(cleared, names.end());
    // Both calls must be present before their order is compared, hence the two asserts above; a
    // missing name would give the end iterator.
    EXPECT_LT(rebuilt, cleared) << "the rows the slide rebuilt are cleared after it";
    EXPECT_EQ(std::count(names.begin(), names.end(), "ResultPanelHide"), 1);
    EXPECT_EQ(Music(), Bank::kFreeMusic);
    RunFrames(40);
    EXPECT_NEAR(view->betPanel->get_transform()->get_position().y, 0.0f, 1e-3f) << "slid back";
}
} // namespace
} // namespace Bet15
