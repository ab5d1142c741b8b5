// The round's result views in the engine at 60 frames a second over the game's bundle made in
// memory: the result panel's badges, amounts, intro and board; the award popup and indicator; the
// history board's cells, special entries and slide.
#include <string>
#include <vector>

#include "Game/Core/Common/EnumDisplayTexts.h"
#include "Game/Core/Common/EnumNames.h"
#include "Game/Games/AnimalWheel/AwardViews.h"
#include "Game/Games/AnimalWheel/HistoryBoardView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/RoundResultPanel.h"
#include "Game/Games/AnimalWheel/Testing/WheelBundleSupport.h"

namespace AnimalWheel
{
namespace
{
// Base of the view tests: it puts the area icons into the bundle, runs a round flow, and feeds
// that flow through the same game data queues the views' data comes from.
class ResultViewsTest : public Testing::WheelBundleTest
{
protected:
    ResultViewsTest()
    {
        // Areas count from 1 and the vector from 0, so the icon of area n is `areaIcons[n - 1]`:
        // area 3 is found at index 2. The sprites are named by the area's enum name.
        for (int32_t area = 1; area <= 15; ++area)
            areaIcons.push_back(AddSprite(GameCore::EnumName(GameCore::AnimalResult(area)), 30 + area));
        // The flow is a plain member and not a component, so its `Awake` and `OnDestroy` are
        // called here and in the destructor.
        flow.Awake();
    }
    ~ResultViewsTest() override { flow.OnDestroy(); }
    sr::Ref<KolviEngine::UI::Image> NewImage(const char* name, KolviEngine::GameObject* parent)
    {
        return Add<KolviEngine::UI::Image>(NewRectObject(name, parent));
    }
    // The round's result and next layout, taken by the flow as the settlement takes them.
    void TakeRound(uint8_t kind, std::initializer_list<uint8_t> results, uint8_t outcome, int64_t value0, int64_t value1)
    {
        // The number of results is part of the record; the loop below fills as many places of
        // `spinResults` from the front.
        WheelRoundResult record = Testing::RoundResult(kind, uint8_t(results.size()));
        size_t i = 0;
        for (const uint8_t result : results)
            record.spinResults[i++] = result;
        // The outcome travels in `flagB`; the panel turns it into an area by adding 13.
        record.flagB = outcome;
        // Enqueue first, then take: the flow takes its record from the queue. The layout below
        // follows the same order, after the result.
        WheelGameData::Instance().EnqueueResult(record);
        flow.TakeResult();
        WheelRoundLayout layout = Testing::RoundLayout();
        layout.value0 = value0;
        layout.value1 = value1;
        WheelGameData::Instance().EnqueueLayout(layout);
        flow.TakeRoundStart();
    }

    RoundFlow flow;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> areaIcons;
};

// Builds the panel's object tree by hand, with the paths the panel itself declares, and sets area
// totals that make each area's amount recognisable.
class RoundResultPanelTest : public ResultViewsTest
{
protected:
    static constexpr int32_t kBadges = 4;

    RoundResultPanelTest()
    {
        object = NewRectObject("Panel");
        // Inactive before any component is added, so that the filling and the intro begin when a
        // test activates the object, after it has prepared its round.
        object->SetActive(false);
        background = Add<KolviEngine::UI::Image>(object);
        board = NewRectObject(Scene::RoundResultPanel::kBoardPath, object);
        board->SetActive(false);
        KolviEngine::GameObject* badges = NewRectObject(Scene::RoundResultPanel::kBadgesPath, object);
        layout = Add<KolviEngine::UI::HorizontalLayoutGroup>(badges);
        // Starts disabled, so a test can tell by it whether the filling ran through: it is enabled
        // after a filled round and still off when there was no record.
        layout->set_enabled(false);
        for (int32_t i = 0; i < kBadges; ++i)
        {
            KolviEngine::GameObject* badge = NewRectObject(("Badge" + std::to_string(i)).c_str(), badges);
            NewImage(Scene::ResultBadge::kIconPath, badge);
            // The label sits below the value object, so hiding that one object hides the whole
            // amount.
            Add<KolviEngine::UI::Text>(NewRectObject("Label", NewRectObject(Scene::ResultBadge::kValuePath, badge)));
            Add<Scene::ResultBadge>(badge);
            badge->SetActive(false);
        }
        amount1 = Add<KolviEngine::UI::Text>(NewRectObject(Scene::RoundResultPanel::kAmount1Path, object));
        amount2 = Add<KolviEngine::UI::Text>(NewRectObject(Scene::RoundResultPanel::kAmount2Path, object));
        // Added last, when the board, the badges and both amounts already exist below the object.
        panel = Add<Scene::RoundResultPanel>(object);
        std::array<int32_t, kAreaCount> totals{};
        // The total of area n is 100 * n and is stored at n - 1: area 3 has 300 at index 2, area
        // 14 has 1400 at index 13. An amount on a badge therefore tells which area it was read
        // from.
        for (size_t area = 0; area < kAreaCount; ++area)
            totals[area] = int32_t(100 * (area + 1));
        WheelGameData::Instance().SetAreaTotals(totals);
        WheelGameData::Instance().ShowAreaTotals();
    }
    // Reads the panel's own list without a check, so the tests call it after the panel has been
    // shown and has collected its badges.
    Scene::ResultBadge& Badge(int32_t i) { return *(*panel->badges)[i]; }
    bool BadgeShown(int32_t i) { return Badge(i).get_gameObject()->get_activeSelf(); }
    // A text that was never set is null and reads as empty here.
    static std::string TextOf(KolviEngine::UI::Text* text) { return text->get_text() ? text->get_text()->ToUtf8() : ""; }

    KolviEngine::GameObject* object = nullptr;
    KolviEngine::GameObject* board = nullptr;
    sr::Ref<KolviEngine::UI::Image> background;
    sr::Ref<KolviEngine::UI::HorizontalLayoutGroup> layout;
    sr::Ref<KolviEngine::UI::Text> amount1;
    sr::Ref<KolviEngine::UI::Text> amount2;
    sr::Ref<Scene::RoundResultPanel> panel;
};

TEST_F(RoundResultPanelTest, OneWinningResultFillsItsBadgeAndTheOutcomesThenTheTwoAmounts)
{
    // One result, area 3, and the outcome 1, which becomes area 1 + 13 = 14. They take badges 0
    // and 1, and badges 2 and 3 stay hidden.
    TakeRound(1, {3}, 1, 700, 250);
    object->SetActive(true);
    ASSERT_EQ(panel->badges->Count(), kBadges) << "collected, inactive ones included";
    EXPECT_EQ((std::vector<bool>{BadgeShown(0), BadgeShown(1), BadgeShown(2), BadgeShown(3)}),
              (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(Badge(0).icon->get_sprite().Get(), areaIcons[2].Get()) << "YellowRabbit";
    // The filling renames the badge's object to its area number.
    EXPECT_EQ(Badge(0).get_gameObject()->get_name()->ToUtf8(), "3");
    EXPECT_EQ(TextOf(Badge(0).valueLabel.Get()), "x300");
    EXPECT_EQ(Badge(1).icon->get_sprite().Get(), areaIcons[13].Get()) << "1 + 13: Tie";
    EXPECT_EQ(Badge(1).get_gameObject()->get_name()->ToUtf8(), "14");
    EXPECT_EQ(TextOf(Badge(1).valueLabel.Get()), "x1400");
    EXPECT_TRUE(layout->get_enabled());
    // The two amounts are crossed: the first text shows `value1`, 250, and the second `value0`,
    // 700.
    EXPECT_EQ(TextOf(amount1.Get()), "250") << "the layout's second value";
    EXPECT_EQ(TextOf(amount2.Get()), "700");
    EXPECT_EQ(log.CountContaining("黄色兔子"), 1u) << "the icon's description text logged";
}

TEST_F(RoundResultPanelTest, TheIntroGrowsOverASecondFadesInOverThreeAndTheBoardFollowsASecondLater)
{
    TakeRound(1, {3}, 1, 0, 0);
    object->SetActive(true);
    // Scale and alpha are already at zero when the activation returns, so no frame shows the panel
    // at its full size.
    EXPECT_EQ(object->get_transform()->get_localScale(), KolviEngine::Vector3(0, 0, 0));
    EXPECT_EQ(background->get_color().a, 0.0f);
    // 59 frames are 0.983 s, just short of the second at which the scale is complete and the board
    // appears.
    RunFrames(59);
    EXPECT_LT(object->get_transform()->get_localScale().x, 1.1f);
    EXPECT_FALSE(board->get_activeSelf());
    // 61 frames in all, 1.017 s: one frame past the second, so the check does not hang on rounding
    // in the summed frame times.
    RunFrames(2);
    EXPECT_NEAR(object->get_transform()->get_localScale().x, 1.1f, 1e-5f) << "the scale ends after 1 s";
    EXPECT_TRUE(board->get_activeSelf()) << "the board a second after the showing";
    // At a third of the fade in-quart gives (1/3)^4 = 1/81, about 0.0123. After 61 of 180 frames
    // the value is about 0.0132, and the tolerance covers the difference.
    EXPECT_NEAR(background->get_color().a, 1.0f / 81.0f, 2e-3f) << "in-quart at a third of the fade";
    // Now 178 frames, 2.967 s: the alpha is close to 1 but not there. The three frames after this
    // lead to 3.017 s, past the end.
    RunFrames(117);
    EXPECT_LT(background->get_color().a, 1.0f);
    RunFrames(3);
    EXPECT_EQ(background->get_color().a, 1.0f) << "the fade ends after 3 s";

    // Hiding undoes what the showing did: the board and the filled badges go off and the scale
    // returns to zero, so the next showing starts from the same state.
    object->SetActive(false);
    EXPECT_FALSE(board->get_activeSelf());
    EXPECT_FALSE(BadgeShown(0));
    EXPECT_FALSE(BadgeShown(1));
    EXPECT_EQ(object->get_transform()->get_localScale(), KolviEngine::Vector3(0, 0, 0));
}

TEST_F(RoundResultPanelTest, WithoutAResultRecordTheFillingEndsWithOneLine)
{
    // No round was taken by the flow before this activation, so there is no record. The panel logs
    // that and leaves the badges and the layout group as they were.
    object->SetActive(true);
    EXPECT_EQ(log.CountContaining("no round result to show"), 1u);
    for (int32_t i = 0; i < kBadges; ++i)
        EXPECT_FALSE(BadgeShown(i));
    EXPECT_FALSE(layout->get_enabled());
}

TEST_F(RoundResultPanelTest, AKindSixRoundHidesTheTotalsAndBadAreasOrTooManyResultsAreOneLineEach)
{
    // The results 5 and 40 take badges 0 and 1, and the outcome 0 gives area 13 in badge 2. The
    // bad area keeps its place: its badge stays hidden and the outcome does not move up into it.
    TakeRound(6, {5, 40}, 0, 0, 0);
    object->SetActive(true);
    EXPECT_TRUE(BadgeShown(0));
    EXPECT_FALSE(Badge(0).valueGroup->get_activeSelf()) << "kind 6 shows no totals";
    EXPECT_FALSE(BadgeShown(1)) << "area 40 stays hidden";
    EXPECT_EQ(log.CountContaining("area 40 outside 0 to 15"), 1u);
    EXPECT_TRUE(BadgeShown(2)) << "the outcome badge, Banker";
    EXPECT_EQ(Badge(2).icon->get_sprite().Get(), areaIcons[12].Get());

    // The panel fills itself on activation, so it has to be switched off before the next round can
    // be shown.
    object->SetActive(false);
    // Five results and the outcome would need six badges of the four there are. The outcome keeps
    // the last one, as area 2 + 13 = 15, and the surplus results are dropped with one line.
    TakeRound(1, {1, 2, 3, 4, 5}, 2, 0, 0);
    object->SetActive(true);
    EXPECT_EQ(log.CountContaining("exceed the panel's 4 badges"), 1u);
    for (int32_t i = 0; i < kBadges; ++i)
        EXPECT_TRUE(BadgeShown(i)) << i;
    EXPECT_EQ(Badge(3).get_gameObject()->get_name()->ToUtf8(), "15") << "the outcome in the last badge";
}

TEST_F(RoundResultPanelTest, AResultAreaPastTheLastBadgeIsOneLineAndOnlyThatBadgeStaysHidden)
{
    // One round with a single result and an outcome: `shown` is the expected state of the four
    // badges, `line` the text that must be logged once. In the first case result 16 leaves badge 0
    // hidden while the outcome 0 still fills badge 1 as area 13; in the last, result 15 is shown
    // and the outcome is the one out of range.
    struct Case
    {
        uint8_t result;
        uint8_t outcome;
        std::vector<bool> shown;
        const char* line;
    };
    // Areas 0 to 15 have badges; the outcome badge is the outcome + 13, so outcome 3 names 16.
    const std::vector<Case> cases = {
        {16, 0, {false, true, false, false}, "area 16 outside 0 to 15"},
        {255, 1, {false, true, false, false}, "area 255 outside 0 to 15"},
        {15, 3, {true, false, false, false}, "area 16 outside 0 to 15"},
    };
    for (const Case& c : cases)
    {
        // Converted to int so that the trace prints a number; a `uint8_t` would be written as a
        // character.
        SCOPED_TRACE(int(c.result));
        // The first and the last case expect the same text, so without the clearing the last would
        // count two lines.
        log.Clear();
        TakeRound(1, {c.result}, c.outcome, 0, 0);
        object->SetActive(true);
        EXPECT_EQ((std::vector<bool>{BadgeShown(0), BadgeShown(1), BadgeShown(2), BadgeShown(3)}), c.shown);
        EXPECT_EQ(log.CountContaining(c.line), 1u);
        object->SetActive(false);
    }
}

// Adds nothing to its base; it gives the award tests a suite name of their own.
class AwardViewsTest : public ResultViewsTest
{
};

TEST_F(AwardViewsTest, TheIndicatorLightsTheIconOfTheKindModuloFourAndNoneForZero)
{
    KolviEngine::GameObject* object = NewObject("Indicator");
    // The four children are there, named icon1 to icon4, before the indicator is added to their
    // parent.
    for (int32_t i = 1; i <= 4; ++i)
        Child(object, ("icon" + std::to_string(i)).c_str());
    const sr::Ref<Scene::AwardIndicator> indicator = Add<Scene::AwardIndicator>(object);
    EXPECT_EQ(AwardIndicator::Instance(), indicator.Get());
    // Returns the numbers of the lit icons counted from 1, as in their names; list index 0 is icon
    // 1.
    const auto lit = [&] {
        std::vector<int32_t> on;
        for (int32_t i = 0; i < indicator->icons->Count(); ++i)
            if ((*indicator->icons)[i]->get_gameObject()->get_activeSelf())
                on.push_back(i + 1);
        return on;
    };
    for (int32_t kind = 1; kind <= 8; ++kind)
    {
        indicator->Show(kind);
        // Kinds count from 1, so the remainder is taken from kind - 1: kind 4 gives 3 % 4 + 1 = 4
        // and kind 5 gives 4 % 4 + 1 = 1. Comparing the whole list also proves that the previous
        // icon went out.
        EXPECT_EQ(lit(), (std::vector<int32_t>{(kind - 1) % 4 + 1})) << kind;
    }
    // Lights an icon again so that the kind 0 below has something to switch off.
    indicator->Show(6);
    EXPECT_EQ(lit(), (std::vector<int32_t>{2}));
    EXPECT_EQ(indicator->currentIcon.Get(), (*indicator->icons)[1].Get());
    indicator->Show(0);
    EXPECT_TRUE(lit().empty());
    // Kind 9 is not wrapped round, though the formula above would give icon 1: the lit icon goes
    // out and the kind is logged.
    indicator->Show(9);
    EXPECT_TRUE(lit().empty());
    EXPECT_EQ(log.CountContaining("no icon for the kind 9"), 1u);
}

TEST_F(AwardViewsTest, ThePopupRestsHiddenAboveAndDropsToItsPlaceOverItsTime)
{
    KolviEngine::GameObject* object = NewObject("Popup");
    const sr::Ref<Scene::AwardPopup> popup = Add<Scene::AwardPopup>(object);
    EXPECT_EQ(AwardPopup::Instance(), popup.Get());
    // Hiding also moves the popup up to y = 100, the height from which the next showing drops.
    popup->Hide();
    EXPECT_FALSE(object->get_activeSelf());
    EXPECT_EQ(object->get_transform()->get_localPosition(), KolviEngine::Vector3(0, 100, 0));
    popup->Show();
    EXPECT_TRUE(object->get_activeSelf());
    RunFrames(30);
    // Half a second in, the popup is midway between 100 and 20: (100 + 20) / 2 = 60.
    EXPECT_NEAR(object->get_transform()->get_localPosition().y, 60.0f, 1.0f);
    // 61 frames in all, one more than the second the drop takes, so the end position is reached
    // exactly.
    RunFrames(31);
    EXPECT_NEAR(object->get_transform()->get_localPosition().y, 20.0f, 1e-4f);
}

// Builds boards with a chosen number of cells over a small set of pictures, digit sprites and the
// badge sprite.
class HistoryBoardTest : public ResultViewsTest
{
protected:
    static constexpr int32_t kPictures = 3;

    HistoryBoardTest()
    {
        for (int32_t i = 0; i < kPictures; ++i)
            pictures.push_back(AddSprite("picture" + std::to_string(i)));
        // The second argument is the sprite's width, which differs from digit to digit: digit 1 is
        // 21 wide. The placing test below relies on these widths and on the badge's 50.
        for (int32_t digit = 0; digit <= 9; ++digit)
            digits.push_back(AddSprite(std::to_string(digit), 20 + digit));
        badgeSprite = AddSprite(Scene::HistoryCell::kBadgeSprite, 50);
    }
    // With `hiddenCells` the cells are inactive from the start, as the scene has them.
    sr::Ref<Scene::HistoryBoard> NewBoard(int32_t cells, bool hiddenCells = false)
    {
        KolviEngine::GameObject* object = NewRectObject("History");
        KolviEngine::GameObject* container = NewRectObject(Scene::HistoryBoard::kCellsPath, object);
        for (int32_t i = 0; i < cells; ++i)
        {
            KolviEngine::GameObject* cell = NewRectObject(("Cell" + std::to_string(i + 1)).c_str(), container);
            // Set before the cell component is added, so with `hiddenCells` that component has
            // never been on an active object when the board first shows it.
            cell->SetActive(!hiddenCells);
            for (const char* path : {Scene::HistoryCell::kIconPath, Scene::HistoryCell::kPicturePath, Scene::HistoryCell::kBadgePath,
                                     Scene::HistoryCell::kDigitPaths[0], Scene::HistoryCell::kDigitPaths[1]})
                NewImage(path, cell);
            const sr::Ref<Scene::HistoryCell> history = Add<Scene::HistoryCell>(cell);
            // Each cell has its own list of pictures; an entry's picture number is an index into
            // it, here 0 to 2.
            for (const sr::Ref<KolviEngine::Sprite>& picture : pictures)
                history->sprites->Add(picture);
        }
        return Add<Scene::HistoryBoard>(object);
    }
    // An entry is written as result, special value, special kind and picture number. The entries
    // are packed from the front, and the number of valid ones is not part of the history: a test
    // passes it to `Show` itself.
    static WheelHistory History(std::initializer_list<WheelHistoryEntry> entries)
    {
        WheelHistory history;
        size_t i = 0;
        for (const WheelHistoryEntry& entry : entries)
            history[i++] = WheelHistoryItem(PackedHistoryEntry(entry));
        return history;
    }
    static bool Active(Scene::HistoryCell& cell) { return cell.get_gameObject()->get_activeSelf(); }
    // Cells are counted from 1 here as in their object names, while the board's list counts from
    // 0.
    Scene::HistoryCell& Cell(const sr::Ref<Scene::HistoryBoard>& board, int32_t number) { return *(*board->cells)[number - 1]; }

    sr::Vector<sr::Ref<KolviEngine::Sprite>> pictures;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> digits;
    sr::Ref<KolviEngine::Sprite> badgeSprite;
};

TEST_F(HistoryBoardTest, TheLastEntriesFillTheLastCellsAndTheRestHide)
{
    const sr::Ref<Scene::HistoryBoard> board = NewBoard(10);
    EXPECT_EQ(HistoryBoard::Instance(), board.Get());
    ASSERT_EQ(board->cells->Count(), 10);
    const WheelHistory history = History({{1, 0, 0, 0}, {2, 0, 0, 1}, {12, 0, 0, 2}});
    // The cells were active until now, so a count of 0 must hide all ten, even though the history
    // itself holds entries.
    board->Show(history, 0);
    for (int32_t n = 1; n <= 10; ++n)
        EXPECT_FALSE(Active(Cell(board, n))) << n;

    board->Show(history, 3);
    // Three entries on ten cells leave the first 10 - 3 = 7 hidden; entry 1 goes to cell 8 and
    // entry 3 to cell 10.
    for (int32_t n = 1; n <= 10; ++n)
        EXPECT_EQ(Active(Cell(board, n)), n >= 8) << n;
    EXPECT_EQ(Cell(board, 10).entryResult, 12) << "the last entry in the last cell";
    EXPECT_EQ(Cell(board, 8).entryResult, 1);
    EXPECT_EQ(Cell(board, 10).icon->get_sprite().Get(), areaIcons[11].Get()) << "YellowLion";
    EXPECT_EQ(Cell(board, 10).picture->get_sprite().Get(), pictures[2].Get());
    EXPECT_FALSE(Cell(board, 10).badge->get_gameObject()->get_activeSelf());
    EXPECT_EQ(board->shown->Count(), 3);
}

TEST_F(HistoryBoardTest, CellsHiddenInTheSceneShowTheirEntriesTheFirstTime)
{
    const sr::Ref<Scene::HistoryBoard> board = NewBoard(10, true);
    // The cells have been inactive from the start, so this single call has to activate them and
    // also set their images. The middle entry has the special value 12, which needs the digits 1
    // and 2.
    board->Show(History({{4, 0, 1, 0}, {11, 12, Scene::HistoryCell::kSpecialB, 2}, {8, 0, 1, 2}}), 3);
    EXPECT_TRUE(Active(Cell(board, 8)));
    EXPECT_EQ(Cell(board, 8).icon->get_sprite().Get(), areaIcons[3].Get()) << "RedMonkey";
    EXPECT_EQ(Cell(board, 8).picture->get_sprite().Get(), pictures[0].Get());
    EXPECT_TRUE(Cell(board, 9).badge->get_gameObject()->get_activeSelf()) << "the special entry's badge";
    EXPECT_EQ((*Cell(board, 9).digits)[0]->get_sprite().Get(), digits[1].Get());
    EXPECT_EQ((*Cell(board, 9).digits)[1]->get_sprite().Get(), digits[2].Get());
    EXPECT_EQ(Cell(board, 10).icon->get_sprite().Get(), areaIcons[7].Get()) << "GreenPanda";
    EXPECT_EQ(Cell(board, 10).picture->get_sprite().Get(), pictures[2].Get());
}

TEST_F(HistoryBoardTest, SlidingInPutsTheShownCellsInTheirPlacesEachAFifthOfASecondAfterThePrevious)
{
    const sr::Ref<Scene::HistoryBoard> board = NewBoard(10);
    // The places are 140 apart, from -630 for cell 10 to -350 for cell 8. Cell 10 starts at once,
    // cell 9 after 0.2 s and cell 8 after 0.4 s.
    board->Show(History({{1, 0, 0, 0}, {2, 0, 0, 1}, {3, 0, 0, 2}}), 3);
    // Cell 8 stands left of its place, so it enters from the right.
    Cell(board, 8).get_transform()->set_localPosition(KolviEngine::Vector3(-1000, 7, 0));
    // 0 lies right of the cell's place at -630, so it may start from there, and it keeps its
    // height of 7. Cell 8, at -1000 against a place of -350, is put to (500, 0) and loses its own.
    Cell(board, 10).get_transform()->set_localPosition(KolviEngine::Vector3(0, 7, 0));
    board->SlideIn();
    EXPECT_EQ(Cell(board, 8).get_transform()->get_localPosition(), KolviEngine::Vector3(500, 0, 0));
    EXPECT_EQ(Cell(board, 10).get_transform()->get_localPosition().x, 0.0f) << "slides from where it is";
    // 13 frames are 0.217 s: cell 10 is under way, while cell 8 has not yet used up its delay.
    RunFrames(13);
    EXPECT_LT(Cell(board, 10).get_transform()->get_localPosition().x, 0.0f);
    EXPECT_EQ(Cell(board, 8).get_transform()->get_localPosition().x, 500.0f) << "still waiting its 0.4 s";
    // 113 frames in all, 1.88 s, enough for the last cell's delay and its slide.
    RunFrames(100);
    EXPECT_NEAR(Cell(board, 10).get_transform()->get_localPosition().x, -630.0f, 1e-3f);
    EXPECT_NEAR(Cell(board, 9).get_transform()->get_localPosition().x, -490.0f, 1e-3f);
    EXPECT_NEAR(Cell(board, 8).get_transform()->get_localPosition().x, -350.0f, 1e-3f);
    EXPECT_EQ(Cell(board, 10).get_transform()->get_localPosition().y, 7.0f) << "its height kept";
}

TEST_F(HistoryBoardTest, SpecialEntriesShowTheirValueInACornerOrAfterTheBadge)
{
    const sr::Ref<Scene::HistoryBoard> board = NewBoard(3);
    // Three forms in one history: a value in the corner, a one-digit value after the badge, and a
    // two-digit value after the badge.
    board->Show(History({{4, 3, Scene::HistoryCell::kSpecialA, 1}, {5, 7, Scene::HistoryCell::kSpecialB, 0},
                         {6, 12, Scene::HistoryCell::kSpecialB, 0}}),
                3);
    Scene::HistoryCell& cornered = Cell(board, 1);
    EXPECT_TRUE(cornered.badge->get_gameObject()->get_activeSelf());
    EXPECT_EQ((*cornered.digits)[0]->get_sprite().Get(), digits[3].Get());
    // The corner form uses the first digit image alone, moved to a fixed place and scaled to 0.6;
    // the second one is hidden.
    EXPECT_EQ((*cornered.digits)[0]->get_transform()->get_localPosition(), KolviEngine::Vector3(22, 11, 0));
    EXPECT_EQ((*cornered.digits)[0]->get_transform()->get_localScale(), KolviEngine::Vector3(0.6f, 0.6f, 1));
    EXPECT_FALSE((*cornered.digits)[1]->get_gameObject()->get_activeSelf());
    EXPECT_EQ(cornered.picture->get_sprite().Get(), pictures[1].Get());

    // Taken from cell 2 and used for cell 3 as well, because these are local positions and the
    // badge has the same one in both cells.
    const float badgeX = Cell(board, 2).badge->get_transform()->get_localPosition().x;
    Scene::HistoryCell& single = Cell(board, 2);
    EXPECT_EQ(single.badge->get_sprite().Get(), badgeSprite.Get());
    EXPECT_EQ((*single.digits)[0]->get_sprite().Get(), digits[7].Get());
    // The digit stands one scaled badge width to the right: 0.6 * 50 = 30.
    EXPECT_NEAR((*single.digits)[0]->get_transform()->get_localPosition().x, badgeX + 0.6f * 50.0f, 1e-4f);
    EXPECT_FALSE((*single.digits)[1]->get_gameObject()->get_activeSelf());

    Scene::HistoryCell& twelve = Cell(board, 3);
    EXPECT_EQ((*twelve.digits)[0]->get_sprite().Get(), digits[1].Get());
    EXPECT_EQ((*twelve.digits)[1]->get_sprite().Get(), digits[2].Get());
    const float tensX = (*twelve.digits)[0]->get_transform()->get_localPosition().x;
    EXPECT_NEAR(tensX, badgeX + 0.6f * 50.0f, 1e-4f) << "after the badge";
    // The ones digit moves on by the scaled width of the tens digit, here a 1: 0.6 * 21 = 12.6,
    // which puts it 42.6 right of the badge.
    EXPECT_NEAR((*twelve.digits)[1]->get_transform()->get_localPosition().x, tensX + 0.6f * 21.0f, 1e-4f)
        << "after the tens digit";
    EXPECT_TRUE((*twelve.digits)[1]->get_gameObject()->get_activeSelf());
}

TEST_F(HistoryBoardTest, APictureOutsideTheCellsSpritesOrMoreEntriesThanCellsIsOneLineEach)
{
    const sr::Ref<Scene::HistoryBoard> board = NewBoard(3);
    // The bad picture number belongs to the middle entry, which shows that the fault stays in its
    // own cell: the cells on both sides are filled, and the hidden one is left out of `shown`.
    board->Show(History({{1, 0, 0, 0}, {2, 0, 0, 40}, {3, 0, 0, 1}}), 3);
    EXPECT_TRUE(Active(Cell(board, 3)));
    EXPECT_FALSE(Active(Cell(board, 2))) << "picture 40 of 3";
    EXPECT_TRUE(Active(Cell(board, 1)));
    EXPECT_EQ(log.CountContaining("History picture 40 outside the cell's 3"), 1u);
    EXPECT_EQ(board->shown->Count(), 2);

    // With five entries for three cells the two oldest places in the history are skipped, so the
    // results 3, 4 and 5 land in cells 1, 2 and 3.
    board->Show(History({{1, 0, 0, 0}, {2, 0, 0, 0}, {3, 0, 0, 0}, {4, 0, 0, 0}, {5, 0, 0, 0}}), 5);
    EXPECT_EQ(log.CountContaining("History of 5 entries for 3 cells"), 1u);
    EXPECT_EQ(Cell(board, 1).entryResult, 3) << "the last three show";
    EXPECT_EQ(Cell(board, 3).entryResult, 5);
}
} // namespace
} // namespace AnimalWheel
