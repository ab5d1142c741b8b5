// The table's boards in the running engine: the banker panel (texts from the seated banker, the
// empty count, cleared by a banker info without a banker), the recent results and limits board,
// the road board's columns, counts and pages from a table of histories, and the phase indicator.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Game/Core/Data/UserList.h"
#include "Game/Games/Baccarat/BaccaratBankerPanel.h"
#include "Game/Games/Baccarat/BaccaratEvents.h"
#include "Game/Games/Baccarat/BaccaratHistoryBoard.h"
#include "Game/Games/Baccarat/BaccaratPhaseIndicator.h"
#include "Game/Games/Baccarat/BaccaratRoadBoard.h"
#include "Game/Games/Baccarat/GameController.h"
#include "Game/Games/Baccarat/Testing/BaccaratSceneTest.h"
#include "Game/Games/Testing/RoomWithoutLink.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace Baccarat
{
namespace
{
using History = BaccaratRoadBoard::History;

// A missing component and a component without a string both read as "", so an expected "" cannot
// tell an emptied text from an absent one.
std::string TextOf(KolviEngine::UI::Text* text) { return text && text->get_text() ? text->get_text()->ToUtf8() : std::string(); }

// Entries 0 to count - 1 hold results (outcome i % 3, values i and i + 100), the rest are empty.
void FillHistory(History& history, int32_t count)
{
    // With 50 results the values run up to 49 and 149, which still fit a byte and stay clear of
    // the empty entry's 255. The kind of an entry follows from its number: entry 38 is kind 2,
    // since 38 % 3 = 2.
    for (int32_t entry = 0; entry < int32_t(kHistoryLength); ++entry)
        history[entry] = entry < count ? BaccaratHistoryEntry{uint8_t(entry), uint8_t(entry + 100), uint8_t(entry % 3)}
                                       : BaccaratHistoryEntry{kNoChairEntry, kNoChairEntry, kNoChairEntry};
}

// Common base of the board fixtures. The user data, user list, controller and session it touches
// are singletons that outlive a test, so the destructor has to put them back.
class BaccaratBoardsTest : public Testing::BaccaratSceneTest
{
protected:
    ~BaccaratBoardsTest() override
    {
        // Without these resets a later test would still find the own player and the seated banker.
        // They run after the derived fixture's members are gone and before the scene fixture's own
        // destructor.
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        GameCore::UserList::get_Instance()->Clear();
        GameController::get_Instance()->Exit();
        GameHall::GameSession::get_Instance()->set_Connection(nullptr);
    }
    // The own player on chair 7 and a named player on the chair, at table 1.
    void SeatPlayer(uint8_t chair, const char* name)
    {
        GameTables::Testing::SeatInRoomWithoutLink(77, 7);
        const sr::Ref<GameCore::UserData> player = sr::New<GameCore::UserData>();
        player->set_UserId(88);
        player->set_TableId(1);
        player->set_ChairId(chair);
        player->set_NickName(sr::String::FromUtf8(name));
        GameCore::UserList::get_Instance()->Add(player);
        GameController::get_Instance()->Enter();
    }
    // As a base class member it exists before the derived fixtures' constructors run, so lines
    // logged while they add their components are recorded too.
    GamePlatform::LogRecorder log;
};

// Holds the four texts in the order Name, ValueA, ValueB, Count, which is also the order of the
// strings in each expected list. The panel is not handed the texts; their child names are the
// link.
class BaccaratBankerPanelTest : public BaccaratBoardsTest
{
protected:
    BaccaratBankerPanelTest()
    {
        KolviEngine::GameObject* object = NewObject("Banker");
        for (const char* name : {"Name", "ValueA", "ValueB", "Count"})
            texts.push_back(NewGraphic<KolviEngine::UI::Text>(name, object).Get());
        panel = Add<BaccaratBankerPanel>(object);
        // The indicator is needed because a banker info without a banker changes the phase as well
        // as the panel. Its children must be named Phase0 to Phase3.
        KolviEngine::GameObject* phases = NewObject("Phases");
        for (int32_t phase = 0; phase < BaccaratPhaseIndicator::kPhaseCount; ++phase)
            Child(phases, ("Phase" + std::to_string(phase)).c_str());
        Add<BaccaratPhaseIndicator>(phases);
    }
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (KolviEngine::UI::Text* text : texts)
            shown.push_back(TextOf(text));
        return shown;
    }
    // Fields not set here stay 0. The second amount is negative so that a lost sign would show in
    // the text.
    static sr::Ref<GameCore::GameEvent> Scene(int32_t chair, int32_t count)
    {
        BaccaratScene20 scene{};
        scene.Header.BankerChair = chair;
        scene.Header.BankerCount = count;
        scene.Header.BankerValueA = 5000;
        scene.Header.BankerValueB = -20;
        return sr::New<BaccaratScene20Event>(scene);
    }

    std::vector<KolviEngine::UI::Text*> texts;
    sr::Ref<BaccaratBankerPanel> panel;
};

TEST_F(BaccaratBankerPanelTest, TheSeatedBankersNameAmountsAndCountAndAnEmptyCountForZero)
{
    SeatPlayer(4, "Bank");
    Deliver(Scene(4, 12));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Bank", "5000", "-20", "12"}));
    // The count stays 0 in this message, so its text goes from "12" to empty and not to "0", while
    // the name for chair 4 remains.
    BaccaratBankerList list{};
    list.BankerChair = 4;
    list.BankerValueA = 1;
    list.BankerValueB = 2;
    Deliver(sr::New<BaccaratBankerListEvent>(list));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Bank", "1", "2", ""}));
}

TEST_F(BaccaratBankerPanelTest, ABankerInfoWithoutABankerClearsThePanelAndShowsTheWaitingPhase)
{
    SeatPlayer(4, "Bank");
    Deliver(Scene(4, 3));
    // The scene before this showed phase 1. Moving to phase 2 by hand makes sure that phase 0
    // below comes from the banker info.
    BaccaratPhaseIndicator::Current()->SetState(BaccaratPhaseIndicator::kDealing);
    // The nines stand where a banker's amounts and count would be; they would appear in the texts
    // if the panel wrote them without a banker.
    Deliver(sr::New<BaccaratBankerInfoEvent>(BaccaratBankerInfo{BaccaratBankerPanel::kNoBanker, 9, 9, 9}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"", "", "", ""}));
    EXPECT_TRUE(BaccaratPhaseIndicator::Current()->Phases->operator[](0)->get_activeSelf());
    EXPECT_FALSE(BaccaratPhaseIndicator::Current()->Phases->operator[](2)->get_activeSelf());
}

TEST_F(BaccaratBankerPanelTest, ABankerChairNobodySitsOnKeepsThePreviousTexts)
{
    SeatPlayer(4, "Bank");
    Deliver(Scene(4, 3));
    // Chair 6 is empty. Even the count 8, which could be shown without knowing the user, is not
    // written, so the panel does not mix two bankers. The banker info for the empty chair 2 below
    // follows the same rule.
    Deliver(Scene(6, 8));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Bank", "5000", "-20", "3"}));
    Deliver(sr::New<BaccaratBankerInfoEvent>(BaccaratBankerInfo{2, 1, 1, 1}));
    EXPECT_EQ(Shown(), (std::vector<std::string>{"Bank", "5000", "-20", "3"}));
}

// Two columns of twelve texts and the three limit texts, found by the board through their names.
class BaccaratHistoryBoardTest : public BaccaratBoardsTest
{
protected:
    BaccaratHistoryBoardTest()
    {
        KolviEngine::GameObject* object = NewObject("History");
        for (const char* name : {"LimitA", "LimitB", "LimitC"})
            limits.push_back(NewGraphic<KolviEngine::UI::Text>(name, object).Get());
        for (const char* column : {"ColumnA", "ColumnB"})
        {
            KolviEngine::GameObject* columnObject = Child(object, column);
            // The names count from 1 and the board's lists from 0: Row1 is index 0 and Row12 is
            // index 11.
            for (int32_t row = 1; row <= 12; ++row)
                NewGraphic<KolviEngine::UI::Text>(("Row" + std::to_string(row)).c_str(), columnObject);
        }
        board = Add<BaccaratHistoryBoard>(object);
    }
    // Row r of a column as "a/b".
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        for (int32_t row = 0; row < 12; ++row)
            rows.push_back(TextOf((*board->ColumnA)[row].Get()) + "/" + TextOf((*board->ColumnB)[row].Get()));
        return rows;
    }
    std::vector<KolviEngine::UI::Text*> limits;
    sr::Ref<BaccaratHistoryBoard> board;
};

// Row 11 is the newest entry and the entries get older towards row 0. With 31 results row 11 shows
// entry 30 and row 0 shows entry 19, so row r holds entry 19 + r.
TEST_F(BaccaratHistoryBoardTest, TheNewestValidEntryFillsTheRowsUpwardsAndRowsNotReachedKeepTheirTexts)
{
    ASSERT_EQ(board->ColumnA->Count(), 12);
    History history{};
    FillHistory(history, 31);
    BaccaratRoundEnd end{};
    std::copy(std::begin(history), std::end(history), end.History);
    Deliver(sr::New<BaccaratRoundEndEvent>(end));
    std::vector<std::string> expected;
    for (int32_t entry = 19; entry <= 30; ++entry)
        expected.push_back(std::to_string(entry) + "/" + std::to_string(entry + 100));
    EXPECT_EQ(Rows(), expected);

    // The same board gets a shorter history, so texts of the first one are still there to be kept.
    // The newest entry is now 5: row 11 shows it, row 7 shows entry 7 - 6 = 1, and entry 0 gets no
    // row, which leaves "25/125" in row 6.
    FillHistory(history, 6);
    board->ShowHistory(history);
    for (int32_t row = 7; row <= 11; ++row)
        expected[row] = std::to_string(row - 6) + "/" + std::to_string(row - 6 + 100);
    EXPECT_EQ(Rows(), expected) << "rows 11..7 show 5..1, rows 0..6 keep 19..25";
    EXPECT_EQ(BaccaratHistoryBoard::LastValidIndex(history), 5);
    // An empty history answers 0 as well, so the index alone does not tell whether entry 0 holds a
    // result.
    FillHistory(history, 0);
    EXPECT_EQ(BaccaratHistoryBoard::LastValidIndex(history), 0);
}

TEST_F(BaccaratHistoryBoardTest, LimitsOfAreasThreeZeroAndSixWithZeroShownAndMinusOneEmpty)
{
    BaccaratBetPlaced bet{};
    // Apart from areas 3 and 6, an area's limit is its own number, so a text reading the wrong
    // area would show which one it read. LimitA takes area 3, LimitB area 0 and LimitC area 6.
    const int64_t areaLimits[kAreaCount] = {0, 1, 2, 300, 4, 5, -1, 7};
    // The byte count is that of the local array, so AreaLimits has to hold kAreaCount values of 64
    // bits.
    std::memcpy(bet.AreaLimits, areaLimits, sizeof(areaLimits));
    Deliver(sr::New<BaccaratBetPlacedEvent>(bet));
    EXPECT_EQ(TextOf(limits[0]), "300");
    EXPECT_EQ(TextOf(limits[1]), "0");
    EXPECT_EQ(TextOf(limits[2]), "");
    EXPECT_EQ(board->get_ShownLimitA(), 300);
    // The board keeps the -1 as its value; the empty text is just how it is shown.
    EXPECT_EQ(board->get_ShownLimitC(), -1);
    Deliver(sr::New<BaccaratScene23Event>(BaccaratScene23{}));
    EXPECT_EQ(TextOf(limits[0]), "") << "a waiting scene knows no limits";
}

// A complete road of three rows with twelve cells, the three counts, both effects and both page
// buttons. Tests that need gaps in it must build their own.
class BaccaratRoadBoardTest : public BaccaratBoardsTest
{
protected:
    BaccaratRoadBoardTest()
    {
        KolviEngine::GameObject* object = NewObject("Road");
        // Cell names join row and column, RowA0 to RowC11. What the board switches is the marker
        // inside a cell, not the cell.
        for (const char* row : {"RowA", "RowB", "RowC"})
            for (int32_t column = 0; column < 12; ++column)
                Child(Child(object, (row + std::to_string(column)).c_str()), BaccaratRoadBoard::kMarkerName);
        for (const char* name : {"CountA", "CountB", "CountC"})
            counts.push_back(NewGraphic<KolviEngine::UI::Text>(name, object).Get());
        Child(object, "BackEffect");
        Child(object, "ForwardEffect");
        for (const char* name : {BaccaratRoadBoard::kBackButtonName, BaccaratRoadBoard::kForwardButtonName})
            Child(object, name)->AddComponent<KolviEngine::UI::Button>();
        road = Add<BaccaratRoadBoard>(object);
        // All three markers of a column start switched on, a state no result produces. A column
        // the board has not written yet therefore reads as '?' and differs from one it has
        // cleared, which reads as '-'.
        for (sr::List<sr::Ref<KolviEngine::GameObject>>* row : {road->RowAMarkers.Get(), road->RowBMarkers.Get(), road->RowCMarkers.Get()})
            for (int32_t column = 0; column < 12; ++column)
                (*row)[column]->SetActive(true);
        // Plays returns the sounds since its previous call, so this call drops whatever was played
        // during the setup.
        Plays();
    }
    // Column c as the result kind its markers show: "1" row A, "0" row B, "2" row C, "-" none.
    std::string Columns() const
    {
        std::string shown;
        for (int32_t column = 0; column < 12; ++column)
        {
            const bool a = (*road->RowAMarkers)[column]->get_activeSelf();
            const bool b = (*road->RowBMarkers)[column]->get_activeSelf();
            const bool c = (*road->RowCMarkers)[column]->get_activeSelf();
            // The sum of the three flags catches a column with more than one marker on before the
            // single kinds are looked at.
            shown += a + b + c > 1 ? '?' : a ? '1' : b ? '0' : c ? '2' : '-';
        }
        return shown;
    }
    std::vector<std::string> Counts() const { return {TextOf(counts[0]), TextOf(counts[1]), TextOf(counts[2])}; }
    // Only the limit sound has a clip: every play counted is the limit's.
    void OnlyTheLimitSounds()
    {
        road->pageClip = nullptr;
        road->limitClip = clip;
    }
    // Only the page sound has a clip.
    void OnlyThePageSounds()
    {
        road->pageClip = clip;
        road->limitClip = nullptr;
    }
    void Click(const char* button) const
    {
        // Goes through the button's own click event, so it fails if the board did not attach
        // itself to the button of that name.
        road->get_transform()->Find(Text(button))->GetComponent<KolviEngine::UI::Button>()->get_onClick()->Invoke();
    }
    bool EffectActive(const char* name) const
    {
        return road->get_transform()->Find(Text(name))->get_gameObject()->get_activeSelf();
    }

    std::vector<KolviEngine::UI::Text*> counts;
    sr::Ref<BaccaratRoadBoard> road;
};

TEST_F(BaccaratRoadBoardTest, HistoriesFillTheColumnsFromTheNewestResultAndCountAllFifty)
{
    // The cases share one road and must keep their order, because a case with few results leaves
    // older columns as they were. The first case puts entries 0 to 4 in columns 7 to 11; the empty
    // second case rewrites column 11 alone, so columns 7 to 10 still read "1020".
    struct Case
    {
        const char* name;
        std::vector<std::pair<int32_t, uint8_t>> outcomes; // entry, outcome; the rest 255
        int32_t newest;
        const char* columns; // columns 0..11 as left by the previous case
        std::vector<std::string> counts; // kind 1, kind 0, kind 2
    } const cases[] = {
        {"five results fill columns 11..7, the rest keep their markers", {{0, 1}, {1, 0}, {2, 2}, {3, 0}, {4, 1}}, 4,
         "???????10201", {"2", "2", "1"}},
        {"no result: newest 0, column 11 shows entry 0 empty", {}, 0, "???????1020-", {"0", "0", "0"}},
        {"a no-round outcome 3 inside the window clears its column uncounted", {{10, 2}, {11, 3}, {12, 1}, {13, 0}}, 13,
         "--------2-10", {"1", "1", "1"}},
        {"the newest at 49 shows 38..49", {{38, 0}, {44, 2}, {49, 1}}, 49, "0-----2----1", {"1", "1", "1"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BaccaratRoundEnd end{};
        // Both value bytes stay 0 while the outcome is empty, so the outcome alone has to decide
        // whether the road sees a result.
        for (BaccaratHistoryEntry& entry : end.History)
            entry = {0, 0, kNoChairEntry};
        // With the newest at 13, column c shows entry c + 2: entry 10 lands in column 8 and entry
        // 13 in column 11.
        for (const auto& [entry, outcome] : c.outcomes)
            end.History[entry].Outcome = outcome;
        Deliver(sr::New<BaccaratRoundEndEvent>(end));
        EXPECT_EQ(road->Newest, c.newest);
        EXPECT_EQ(road->ShownIndex, c.newest);
        EXPECT_EQ(Columns(), c.columns);
        EXPECT_EQ(Counts(), c.counts);
    }
    EXPECT_EQ(log.CountContaining("outside 0-2"), 0u) << "3 and 255 are the server's empty entries";
}

TEST_F(BaccaratRoadBoardTest, AnOutcomeOutsideTheThreeKindsIsOneLineAndShowsAnEmptyColumn)
{
    History history{};
    FillHistory(history, 12);
    // Entry 10 was kind 1. With twelve results the columns equal the entry numbers, so column 10
    // goes empty, and kind 1 falls from four entries (1, 4, 7, 10) to three.
    history[10].Outcome = 7;
    road->ShowLatest(history);
    EXPECT_EQ(Columns().substr(10), "-2");
    EXPECT_EQ(Counts(), (std::vector<std::string>{"3", "4", "4"})) << "entry 10 (kind 1) not counted";
    EXPECT_EQ(log.CountContaining("Baccarat road outcome 7 outside 0-2"), 1u);
}

TEST_F(BaccaratRoadBoardTest, WithFewerThanTwelveRoundsBothPageButtonsOnlyPlayTheLimitSound)
{
    History history{};
    FillHistory(history, 5);
    road->ShowLatest(history);
    const std::string columns = Columns();
    // The effects are switched off first, so that one set off by a refused page step would be
    // seen.
    road->BackEffect->SetActive(false);
    road->ForwardEffect->SetActive(false);
    OnlyTheLimitSounds();
    // The newest entry is 4, and a full window needs an entry 11 at its right end, so there is no
    // page to move to in either direction.
    road->NextPage();
    road->PreviousPage();
    EXPECT_EQ(Plays(), 2u);
    EXPECT_EQ(road->ShownIndex, 4);
    EXPECT_EQ(Columns(), columns);
    EXPECT_FALSE(EffectActive("BackEffect"));
    EXPECT_FALSE(EffectActive("ForwardEffect"));
}

TEST_F(BaccaratRoadBoardTest, PagingBackReachesTheOldestPageAndForwardReturnsToTheNewest)
{
    History history{};
    FillHistory(history, 50);
    road->ShowLatest(history);
    EXPECT_EQ(Columns(), "201201201201") << "entries 38..49";
    OnlyThePageSounds();
    road->BackEffect->SetActive(false);
    // A page step moves the window by one round, not by twelve: the right end goes from entry 49
    // to 48.
    road->PreviousPage();
    EXPECT_EQ(road->ShownIndex, 48);
    EXPECT_EQ(Columns(), "120120120120") << "entries 37..48";
    EXPECT_TRUE(EffectActive("BackEffect"));
    EXPECT_EQ(Plays(), 1u);
    // From 48 down to 11 takes 37 steps, the number of page sounds expected below. The other 23
    // hit the limit, whose clip is null here.
    for (int32_t step = 0; step < 60; ++step)
        road->PreviousPage();
    EXPECT_EQ(road->ShownIndex, 11);
    EXPECT_EQ(Columns(), "012012012012") << "entries 0..11";
    EXPECT_EQ(Plays(), 37u) << "the steps past the oldest page play no page sound";
    // 38 steps lead from 11 back to 49 and the rest change nothing. The counts cover the whole
    // history and not the window: 17 entries of kind 1, 17 of kind 0 and 16 of kind 2.
    for (int32_t step = 0; step < 60; ++step)
        road->NextPage();
    EXPECT_EQ(road->ShownIndex, 49);
    EXPECT_EQ(Columns(), "201201201201");
    EXPECT_EQ(Counts(), (std::vector<std::string>{"17", "17", "16"}));
}

TEST_F(BaccaratRoadBoardTest, ThePageButtonsClicksMoveTheWindowAsThePageCallsDo)
{
    History history{};
    FillHistory(history, 20);
    road->ShowLatest(history);
    OnlyThePageSounds();
    // Newest is 19. Two clicks back put entry 17 in column 11 and entry 6 in column 0, and the
    // click forward moves the end to 18.
    Click(BaccaratRoadBoard::kBackButtonName);
    Click(BaccaratRoadBoard::kBackButtonName);
    EXPECT_EQ(road->ShownIndex, 17);
    EXPECT_EQ(Columns(), "012012012012") << "entries 6..17";
    Click(BaccaratRoadBoard::kForwardButtonName);
    EXPECT_EQ(road->ShownIndex, 18);
    EXPECT_EQ(Plays(), 3u);
    EXPECT_EQ(ErrorCount("BaccaratRoadBoard"), 0u);
}

TEST_F(BaccaratRoadBoardTest, ASceneWhilePagedBackJumpsToTheNewestRound)
{
    History history{};
    FillHistory(history, 30);
    road->ShowLatest(history);
    for (int32_t step = 0; step < 5; ++step)
        road->PreviousPage();
    // Makes sure the window really is away from the newest round, 29 - 5 = 24; otherwise the jump
    // to 30 below would prove little.
    ASSERT_EQ(road->ShownIndex, 24);
    BaccaratScene21 scene{};
    FillHistory(scene.Header.History, 31);
    Deliver(sr::New<BaccaratScene21Event>(scene));
    EXPECT_EQ(road->ShownIndex, 30);
    EXPECT_EQ(Columns(), "120120120120") << "entries 19..30";
}

// Built on the plain board fixture, because the road fixture already adds a complete road in its
// constructor.
TEST_F(BaccaratBoardsTest, ARoadBoardMissingACellOrATextsComponentSaysWhichAndStillShows)
{
    KolviEngine::GameObject* object = NewObject("Road");
    for (const char* row : {"RowA", "RowB", "RowC"})
        for (int32_t column = 0; column < 12; ++column)
            if (std::string(row) != "RowB" || column != 3)
                Child(Child(object, (row + std::to_string(column)).c_str()), BaccaratRoadBoard::kMarkerName);
    NewGraphic<KolviEngine::UI::Text>("CountA", object);
    Child(object, "CountB");
    const sr::Ref<BaccaratRoadBoard> road = Add<BaccaratRoadBoard>(object);
    EXPECT_EQ(ErrorCount("BaccaratRoadBoard: no child RowB3/Marker"), 1u);
    EXPECT_EQ(ErrorCount("BaccaratRoadBoard: no component on CountB"), 1u);
    EXPECT_EQ(ErrorCount("BaccaratRoadBoard: no child CountC"), 1u);
    History history{};
    FillHistory(history, 12);
    // Entry 3 is kind 0, so its marker would be the missing RowB3. The refresh has to get past
    // that gap and past the two missing count texts and still fill the rest.
    road->ShowLatest(history);
    EXPECT_EQ(TextOf(road->CountTextA.Get()), "4");
    EXPECT_TRUE((*road->RowBMarkers)[0]->get_activeSelf()) << "entry 0, kind 0";
}

class BaccaratPhaseIndicatorTest : public BaccaratBoardsTest
{
protected:
    // Pass -1 to leave nothing out, as no phase has that number. A child left out is also absent
    // from the list, so the string from Active gets one character shorter.
    sr::Ref<BaccaratPhaseIndicator> NewIndicator(int32_t missing)
    {
        KolviEngine::GameObject* object = NewObject("Phases");
        for (int32_t phase = 0; phase < BaccaratPhaseIndicator::kPhaseCount; ++phase)
            if (phase != missing)
                children.push_back(Child(object, ("Phase" + std::to_string(phase)).c_str()));
        return Add<BaccaratPhaseIndicator>(object);
    }
    std::string Active() const
    {
        std::string active;
        for (KolviEngine::GameObject* child : children)
            active += child->get_activeSelf() ? '1' : '0';
        return active;
    }
    std::vector<KolviEngine::GameObject*> children;
};

TEST_F(BaccaratPhaseIndicatorTest, TheRoundsEventsShowTheirPhaseAndOtherValuesChangeNothing)
{
    const sr::Ref<BaccaratPhaseIndicator> indicator = NewIndicator(-1);
    // One indicator goes through the steps in turn, so each string is the state after that event.
    // Scene 22 and the win areas repeat the string before them: they must leave phase 2 showing.
    struct Step
    {
        sr::Ref<GameCore::GameEvent> event;
        const char* active;
    } const steps[] = {
        {sr::New<BaccaratScene23Event>(BaccaratScene23{}), "1000"},
        {sr::New<BaccaratBetStartEvent>(BaccaratBetStart{}), "0100"},
        {sr::New<BaccaratScene21Event>(BaccaratScene21{}), "0010"},
        {sr::New<BaccaratScene22Event>(BaccaratScene22{}), "0010"},
        {sr::New<BaccaratRoundEndEvent>(BaccaratRoundEnd{}), "0001"},
        {sr::New<BaccaratScene20Event>(BaccaratScene20{}), "0100"},
        {sr::New<BaccaratRoundResultEvent>(BaccaratRoundResult{}), "0010"},
        {sr::New<BaccaratWinAreasEvent>(BaccaratWinAreas{}), "0010"},
    };
    for (const Step& step : steps)
    {
        Deliver(step.event);
        EXPECT_EQ(Active(), step.active) << int(sr::Unbox<BaccaratEvent>(step.event->GetKey().Get()));
    }
    // 4 and -1 are the values just outside the phases 0 to 3; both are ignored and phase 2 stays.
    indicator->SetState(4);
    indicator->SetState(-1);
    EXPECT_EQ(Active(), "0010");
}

TEST_F(BaccaratPhaseIndicatorTest, WithAChildMissingEventsChangeNothing)
{
    NewIndicator(2);
    // With everything off, a phase switched on by an event would show. Scene 20 stands for phase 1
    // and the round end for phase 3, whose children both exist, yet neither comes on while Phase2
    // is missing.
    for (KolviEngine::GameObject* child : children)
        child->SetActive(false);
    Deliver(sr::New<BaccaratScene20Event>(BaccaratScene20{}));
    Deliver(sr::New<BaccaratRoundEndEvent>(BaccaratRoundEnd{}));
    EXPECT_EQ(Active(), "000");
    EXPECT_EQ(ErrorCount("BaccaratPhaseIndicator: no child Phase2"), 1u);
}
} // namespace
} // namespace Baccarat
