// The lobby's table mode: paging through a room's tables (or a one-table room's chairs), the
// items' numbers and seats, the seat tap against the scripted room server, and the way into the
// game once the player is seated.
#include <chrono>
#include <string>
#include <vector>

#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/RoomList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Testing/WaitUntil.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/TableListViewTestFixture.h"
#include "Game/Hall/UI/Lobby/TableItem.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "UI/Testing/FakeInput.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::UI::Testing::FakeInput;

// Each case enters a room, turns through to its last page and then takes the room down by hand,
// because all four rooms share one test body.
TEST_F(TableListViewTest, TheRoomsChairsChooseThePageAndTheGamesPrefab)
{
    struct Case
    {
        int32_t chairs, tables, seats;
        int32_t itemCount, perPage, pageCount, lastPageItems;
    };
    // With one table every chair is an item, otherwise every table is. 180 chairs at 8 a page fill
    // 22 pages with 176 items, and the 4 left over make page 23; five tables at 2 a page leave one
    // item on page 3.
    const Case cases[] = {
        {8, 10, 8, 10, 1, 10, 1},
        {180, 1, 1, 180, 8, 23, 4},
        {1, 10, 1, 10, 8, 2, 2},
        {4, 5, 4, 5, 2, 3, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.chairs) + " chairs, " + std::to_string(c.tables) + " tables");
        Enter(c.chairs, c.tables, c.seats);
        EXPECT_EQ(askedPrefab, "TableItem12");
        EXPECT_EQ(askedGame, kTableGameId);
        EXPECT_EQ(AppRoot::GetState(), AppState::LobbyTable);
        EXPECT_EQ(tables_->itemCount, c.itemCount);
        EXPECT_EQ(tables_->perPage, c.perPage);
        EXPECT_EQ(tables_->pageCount, c.pageCount);
        // The range is inclusive. Every case has at least perPage items, so its first page is
        // full.
        EXPECT_EQ(ShownNames(), Names_(0, c.perPage - 1));
        // Page 1 is already on screen, so reaching page 23 takes 22 turns.
        for (int32_t page = 1; page < c.pageCount; ++page)
            Turn(true);
        EXPECT_EQ(tables_->currentPage, c.pageCount);
        // For 180 chairs the last page runs from 180 - 4 = 176 to 179.
        EXPECT_EQ(ShownNames(), Names_(c.itemCount - c.lastPageItems, c.itemCount - 1));
        EXPECT_TRUE(tables_->shownItems.empty()) << "the page left went back to the pool";
        // The room client and the table states are reached through singletons and would carry this
        // room into the next case, so they go together with the lobby before Enter runs again.
        KolviEngine::Object::DestroyImmediate(lobby);
        lobby = nullptr;
        RoomClient::DisposeInstance();
        GameCore::TableStates::get_Instance()->Clear();
    }
}

// Ten one-chair tables put items 0 to 7 on page 1 and items 8 and 9 on page 2, so both a full and
// a short page take part in the slide.
TEST_F(TableListViewTest, ATurnSlidesBothPagesAsAStaggeredWaveAndIgnoresASecondTurn)
{
    Enter(1, 10, 1);
    // Kept in a reference of its own, because newItems holds the second page's items once the turn
    // has begun.
    const sr::Ref<TableItem> first = tables_->newItems.front();
    tables_->NextPage();
    EXPECT_TRUE(tables_->busy);
    // Every moving item has one tween: eight leave and two come in.
    EXPECT_EQ(tables_->tweenCount, 8 + 2);
    tables_->NextPage();
    EXPECT_EQ(tables_->currentPage, 2) << "a turn while one runs is ignored";
    // One second is longer than the whole wave, so the positions below are final ones.
    RunSeconds(1.0f);
    EXPECT_FALSE(tables_->busy);
    EXPECT_EQ(ShownNames(), Names_(8, 9));
    EXPECT_FLOAT_EQ(tables_->newItems[0]->get_transform()->get_localPosition().x, 0);
    // Neighbouring items stand 170 apart, and the second slot is therefore at 170.
    EXPECT_FLOAT_EQ(tables_->newItems[1]->get_transform()->get_localPosition().x, 170);
    // The item started at 0 and went 8 + 3 = 11 steps of 170 to the left, which is -1870.
    EXPECT_FLOAT_EQ(first->get_transform()->get_localPosition().x, 0 - 170 * (8 + 3)) << "the first item left by the page and three";
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf()) << "despawned into the pool";

    Turn(false);
    EXPECT_EQ(ShownNames(), Names_(0, 7)) << "back from items 8 and 9";
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(tables_->newItems[i]->get_transform()->get_localPosition().x, 170.0f * float(i));
}

// Loading the table view again must reset the page by itself, without help from the view being
// disabled and enabled.
TEST_F(TableListViewTest, ARebuildWhileTheViewStaysEnabledStartsAgainFromTheFirstPage)
{
    // Eight-chair tables come one to a page, so three tables make three pages and two turns reach
    // the last.
    Enter(8, 3, 8);
    Turn(true);
    Turn(true);
    ASSERT_EQ(tables_->currentPage, 3);
    view->OnTableViewLoaded();
    EXPECT_EQ(tables_->currentPage, 1);
    EXPECT_EQ(ShownNames(), Names_(0, 0));
    // A page number left at 3 would answer this turn with the tip and stay where it is; reaching
    // page 2 shows that the number was reset along with the items.
    Turn(true);
    EXPECT_EQ(tables_->currentPage, 2) << "not the last page's tip";
    EXPECT_EQ(ShownNames(), Names_(1, 1));
}

TEST_F(TableListViewTest, TheFirstAndLastPagesAnswerATurnBeyondThemWithATip)
{
    Enter(8, 2, 8);
    // The panel's counter is static, so the test compares with the count before the turn, not with
    // zero.
    const int32_t tips = GameHall::TipPanel::ShownCount();
    tables_->PrevPage();
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, Names::kTableFirstPageTip);
    EXPECT_FALSE(GameHall::TipPanel::Current().flag1);
    // A refused turn must leave busy unset, since a set flag makes the view ignore the turns that
    // follow.
    EXPECT_FALSE(tables_->busy);
    Turn(true);
    tables_->NextPage();
    EXPECT_EQ(GameHall::TipPanel::Current().text, Names::kTableLastPageTip);
    EXPECT_FALSE(tables_->busy);
    EXPECT_EQ(tables_->currentPage, 2);
}

// The limit itself is excluded: a movement of exactly 1 either way does nothing. A movement to the
// left goes forward and one to the right goes back.
TEST_F(TableListViewTest, ASwipeTurnsOnlyBeyondOnePoint)
{
    Enter(8, 3, 8);
    struct Swipe
    {
        float dx;
        int32_t page;
    };
    // The swipes build on each other: -1 and 1 stay on page 1, -1.5 goes to page 2, 0.5 stays
    // there and 2 returns to page 1.
    for (const Swipe& swipe : {Swipe{-1, 1}, Swipe{1, 1}, Swipe{-1.5f, 2}, Swipe{0.5f, 2}, Swipe{2, 1}})
    {
        FakeInput().EndFrame();
        FakeInput().AddTouch(500, 400, TableListView::kTouchMoved);
        FakeInput().touches.back().m_PositionDelta = KolviEngine::Vector2(swipe.dx, 0);
        RunFrames(1);
        // The touch is ended after one frame, so that it is not read again during the second in
        // which the slide finishes.
        FakeInput().EndFrame();
        RunSeconds(1.0f);
        EXPECT_EQ(tables_->currentPage, swipe.page) << "dx " << swipe.dx;
    }
}

TEST_F(TableListViewTest, ItemsAreNumberedThroughTheRoomAndShowTheirPlayers)
{
    // The player takes chair 1 of table 2 before the room is entered, so the item has to show them
    // when it is built, with no seat event to help.
    Seated(500, 2, 1);
    Enter(4, 5, 4);
    // Four-chair tables come two to a page, so item 2 is the first one on page 2.
    Turn(true);
    const sr::Ref<TableItem> table = tables_->FindItem(2);
    ASSERT_TRUE(table);
    // Names count from 0 and are padded to two digits, while the number on the table counts from
    // 1: item 2 is prefix02 and shows 3.
    EXPECT_EQ(GameCore::Utf8(table->get_gameObject()->get_name().Get()), "prefix02");
    EXPECT_EQ(TextOfItem(table->tableNumberText.Get()), "3");
    // Seat numbers run on through the room. Two tables of four chairs come before this one, so its
    // chairs are 9 to 12.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(TextOfItem(table->SeatAt(i)->seatNumberText.Get()), std::to_string(9 + i));
    EXPECT_TRUE(table->SeatAt(1)->avatar->get_gameObject()->get_activeSelf()) << "the player already there";
    EXPECT_FALSE(table->SeatAt(0)->avatar->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(table->SeatAt(1)->sitHint->get_activeSelf());

    // The user leaves the list before the event is delivered, so the chair is already free in the
    // data when the item hears of it.
    GameCore::UserList::get_Instance()->RemoveById(500);
    const sr::Ref<GameCore::UserStoodEvent> stood = sr::New<GameCore::UserStoodEvent>();
    stood->Set(500, 2, 1, 0);
    Deliver(stood);
    EXPECT_FALSE(table->SeatAt(1)->avatar->get_gameObject()->get_activeSelf()) << "the seat event clears the chair";
    EXPECT_EQ(TableListView::ItemName(10), "prefix10");
}

TEST_F(TableListViewTest, APressHighlightsUntilAFifthOfASecondAfterTheLastRelease)
{
    Enter(4, 1, 4);
    const sr::Ref<TableSeat> seat = tables_->newItems.front()->SeatAt(0);
    // Switched off first, so that the check below can pass by the press alone.
    seat->highlight->get_gameObject()->SetActive(false);
    seat->OnPress();
    EXPECT_TRUE(seat->highlight->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(seat->sitHint->get_activeSelf());
    seat->OnRelease();
    RunSeconds(0.1f);
    seat->OnPress();
    // The first release would have taken effect 0.1 s after this press. A highlight that still
    // shows after 0.3 s means the press cancelled it.
    RunSeconds(0.3f);
    EXPECT_TRUE(seat->highlight->get_gameObject()->get_activeSelf()) << "a new press cancels the pending release";
    seat->OnRelease();
    RunSeconds(0.3f);
    EXPECT_FALSE(seat->highlight->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(seat->highlighted);
}

TEST_F(TableListViewTest, TheSeatEventForThePlayerEntersTheGameTwoSecondsLater)
{
    Enter(8, 3, 8);
    AddAppRoot();
    // The seat is filled in the data first and the event follows, the same order as in the
    // stand-up test.
    Seated(user->get_UserId(), 0, 3);
    const sr::Ref<GameCore::UserSatEvent> sat = sr::New<GameCore::UserSatEvent>();
    sat->Set(user->get_UserId(), 0, 3, 0);
    Deliver(sat);
    const sr::Ref<TableItem> table = tables_->FindItem(0);
    ASSERT_TRUE(table);
    EXPECT_TRUE(table->SeatAt(3)->avatar->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(table->SeatAt(3)->ownSeatMarker->get_gameObject()->get_activeSelf()) << "the player's own marker";
    EXPECT_EQ(GameHall::TipPanel::Current().text, Names::kTableEnteringTip);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "with the busy icon";
    // Being seated also hands the room client to the game session as its connection. Both sides
    // are compared as IGameConnection pointers, hence the cast.
    EXPECT_EQ(GameSession::get_Instance()->get_Connection().Get(), static_cast<IGameConnection*>(RoomClient::PeekInstance().Get()));
    // 1.8 s and then 0.4 s more put the two checks on either side of the two-second delay.
    RunSeconds(1.8f);
    EXPECT_TRUE(EngineRequests::scenes.empty()) << "not before two seconds";
    RunSeconds(0.4f);
    // The game's scene is named by its id written as a number.
    EXPECT_EQ(SceneLoader::TargetScene(), std::to_string(kTableGameId));
    EXPECT_TRUE(SceneLoader::EnterGame());
}

TEST_F(TableListViewTest, AChairBeyondOneByteIsRefusedAndNotRemembered)
{
    Enter(8, 300, 8);
    AddAppRoot();
    // With one table to a page, 256 turns from page 1 reach page 257, which shows item 256.
    for (int page = 0; page < 256; ++page)
        Turn(true);
    const sr::Ref<TableItem> table = tables_->FindItem(256);
    ASSERT_TRUE(table);
    table->SeatAt(0)->OnTap();
    EXPECT_EQ(AppRoot::get_Instance()->pendingTable, 0);
    EXPECT_EQ(RoomClient::get_Instance()->get_RequestedTable(), 0) << "no sit-down for table 256";
    Turn(false);
    // 255 is the largest number one byte holds, so this table is still accepted and remembered.
    tables_->FindItem(255)->SeatAt(1)->OnTap();
    EXPECT_EQ(AppRoot::get_Instance()->pendingTable, 255);
    EXPECT_EQ(RoomClient::get_Instance()->get_RequestedTable(), 255);
}

// The chairs' taps against the scripted room: a taken chair only tips, a free one asks for
// (table, chair) and is remembered for a reconnect; a one-table room's item 57 is chair 57.
TEST_F(TableListViewTest, AFreeChairAsksTheRoomServerAndATakenOneOnlyTips)
{
    // The peer expects two sit-down requests whose bodies begin with the table and the chair, one
    // byte each in hex: 01 03 is table 1, chair 3, and 00 39 is table 0, chair 57.
    PeerProcess peer("{\"time_limit\":30,\"listeners\":{\"room\":{\"connections\":[" +
                     Steps({Expect(102, 2, "0103" + HexText("", 61)), Expect(102, 2, "0039" + HexText("", 61))}) + "]}}}");
    Enter(4, 5, 4);
    AddAppRoot();
    RoomClient::get_Instance()->SetServer("127.0.0.1", peer.Port("room"));
    RoomClient::get_Instance()->Connect();
    // The clients are pumped on each try, as the test has no running lobby loop to rely on for the
    // connection's progress.
    ASSERT_TRUE(WaitUntil([] {
        PumpHallClients();
        return RoomClient::get_Instance()->IsConnected();
    }));
    Seated(500, 0, 2);
    const int32_t tips = GameHall::TipPanel::ShownCount();
    tables_->newItems[0]->SeatAt(2)->OnTap();
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), tips + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, Names::kTableSeatTakenTip);
    tables_->newItems[1]->SeatAt(3)->OnTap();
    EXPECT_EQ(AppRoot::get_Instance()->pendingTable, 1);
    EXPECT_EQ(AppRoot::get_Instance()->pendingChair, 3);
    EXPECT_EQ(RoomClient::get_Instance()->get_RequestedTable(), 1);

    // The one-table room of 180 chairs: item 57 on page 8.
    GameCore::RoomRecord record{};
    record.gameId = kTableGameId;
    record.chairCount = 180;
    record.tableCount = 1;
    // The view and the client both have to know the new room before Rebuild lays out its chairs.
    view->set_SelectedRoom(GameCore::RoomInfo::FromRecord(record));
    RoomClient::get_Instance()->SetRoom(view->get_SelectedRoom());
    tables_->Rebuild();
    // At eight items a page, page 8 holds items 56 to 63.
    for (int i = 0; i < 7; ++i)
        Turn(true);
    const sr::Ref<TableItem> chair = tables_->FindItem(57);
    ASSERT_TRUE(chair);
    // An item of a one-table room has its single chair at index 0; the request carries the item's
    // number as the chair and 0 as the table.
    chair->SeatAt(0)->OnTap();
    EXPECT_EQ(AppRoot::get_Instance()->pendingTable, 0);
    EXPECT_EQ(AppRoot::get_Instance()->pendingChair, 57);
    // The requests go out on the client's own thread: give them a moment before the peer ends.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    while (std::chrono::steady_clock::now() < until)
        PumpHallClients();
    RoomClient::get_Instance()->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    std::vector<std::string> seats;
    for (const std::string& pair : SentPairs(headers))
        if (pair.rfind("102/", 0) == 0)
            seats.push_back(pair);
    EXPECT_EQ(seats, (std::vector<std::string>{"102/2", "102/2"})) << "the taken chair sent nothing";
}
} // namespace
} // namespace GameHall::UI
