// The offer query handler and the value notices (their callbacks, the pairs they accept and the
// requests on the wire), and the table seat snapshots of the room client's room.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include "Game/Hall/Protocol/NoticeRecords.h"
#include "Game/Hall/Protocol/PushHandlers.h"
#include "Game/Hall/Protocol/TableSeatService.h"

namespace GameHall::Testing
{
namespace
{
using PushTest = HallFixture;

// Drives the offer handler through the hall's dispatch and once directly, collecting the calls in
// one list, so that the order between subscribers is checked too.
TEST_F(PushTest, OfferRepliesReachTheSubscribersInOrderAndOnlyUnderTheirOwnPair)
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    const sr::Ref<OfferQueryHandler> offers = sr::New<OfferQueryHandler>();
    std::vector<std::string> calls;
    const auto subscriber = [&calls](std::string name) {
        return OfferQueryHandler::OfferResultCallback::FromLambda([&calls, name](bool available, int64_t first, int64_t second) {
            calls.push_back(name + " " + (available ? "yes" : "no") + " " + std::to_string(first) + " " + std::to_string(second));
        });
    };
    offers->add_OfferArrived(subscriber("a").Get());
    offers->add_OfferArrived(subscriber("b").Get());
    offers->add_OfferExArrived(subscriber("ex").Get());
    // 1 << 40 does not fit 32 bits, so a value narrowed on the way would not come out as
    // 1099511627776.
    hall->Dispatch(Record(143, 0, 0, MSG_GP_S_OFFER_RES{0, 1, int64_t(1) << 40, -2}));
    // The second member is 2 here and must be reported as not available, where the 1 above gave
    // yes. It goes to the subscriber of the second pair alone.
    hall->Dispatch(Record(143, 1, 0, MSG_GP_S_OFFER_RES{0, 2, 3, 4}));
    // One byte short of the record's 24: the handler logs the length and calls nobody.
    hall->Dispatch(WithPayload(143, 0, 0, std::vector<uint8_t>(23, 0)));
    // A 143/1 reply handed to the 143/0 handler: three lines, no call.
    offers->OnQueryResult(Record(143, 1, 0, MSG_GP_S_OFFER_RES{0, 1, 5, 6}));
    // No call carries 5 and 6, so the misdirected reply was refused although its record had the
    // right size.
    EXPECT_EQ(calls, (std::vector<std::string>{"a yes 1099511627776 -2", "b yes 1099511627776 -2", "ex no 3 4"}));
    EXPECT_EQ(log.CountContaining("a message reached a handler of another pair"), 1u);
    EXPECT_EQ(log.CountContaining("expected 143/0"), 1u);
    EXPECT_EQ(log.CountContaining("received 143/1"), 1u);
    EXPECT_EQ(log.CountContaining("message length 23 differs from 24"), 1u);
    EXPECT_EQ(log.CountContaining("second offer available 0 first 3 second 4"), 1u);

    offers->Reset();
    EXPECT_FALSE(offers->OfferArrived);
    hall->Dispatch(Record(143, 0, 0, MSG_GP_S_OFFER_RES{0, 1, 7, 8}));
    // Still the three calls from before, since the reply sent after Reset found no handler.
    EXPECT_EQ(calls.size(), 3u) << "reset: unregistered and unsubscribed";
}

TEST_F(PushTest, ValueNoticesReachTheirListenersOrOnlyTheLogAndOtherPairsAreRefused)
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    const sr::Ref<ValueNoticeHandler> notices = sr::New<ValueNoticeHandler>();
    // The two leading nines do not show up in the log line; the notice's values are the last two
    // members.
    hall->Dispatch(Record(132, 1, 0, MSG_GP_S_VALUE_NOTICE{9, 9, 1, 2}));
    EXPECT_EQ(log.CountContaining("first notice 1 2"), 1u) << "with no listeners only the log line";
    std::vector<std::pair<int32_t, int32_t>> first, second;
    notices->add_FirstNotice(
        ValueNoticeHandler::NoticeCallback::FromLambda([&](int32_t a, int32_t b) { first.emplace_back(a, b); }).Get());
    notices->add_SecondNotice(
        ValueNoticeHandler::NoticeCallback::FromLambda([&](int32_t a, int32_t b) { second.emplace_back(a, b); }).Get());
    hall->Dispatch(Record(132, 1, 0, MSG_GP_S_VALUE_NOTICE{0, 0, -3, 4}));
    hall->Dispatch(Record(132, 2, 0, MSG_GP_S_VALUE_NOTICE{0, 0, 5, 6}));
    // Of the wrong size, so it must add nothing to the second list.
    hall->Dispatch(WithPayload(132, 2, 0, std::vector<uint8_t>(17, 0)));
    // Called directly, past the dispatch that would have chosen OnSecond, so the handler's own
    // check of the pair is what has to refuse it.
    notices->OnFirst(Record(132, 2, 0, MSG_GP_S_VALUE_NOTICE{0, 0, 7, 8}));
    EXPECT_EQ(first, (std::vector<std::pair<int32_t, int32_t>>{{-3, 4}}));
    EXPECT_EQ(second, (std::vector<std::pair<int32_t, int32_t>>{{5, 6}}));
    EXPECT_EQ(log.CountContaining("expected 132/1"), 1u);
    EXPECT_EQ(log.CountContaining("received 132/2"), 1u);
    notices->Dispose();
    hall->Dispatch(Record(132, 2, 0, MSG_GP_S_VALUE_NOTICE{0, 0, 5, 6}));
    // The list keeps its single pair: after Dispose the same notice reaches nobody.
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(PushTest, TheQueriesAreHeaderOnly)
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    // The peer's script names the four messages in the order they must arrive, each with an empty
    // payload.
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(143, 0, ""), Expect(143, 1, ""), Expect(132, 1, ""), Expect(132, 2, "")}) + "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    // The connection is made while events are pumped, so the test waits for it before sending; the
    // assert ends the test if it never comes.
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    const sr::Ref<OfferQueryHandler> offers = sr::New<OfferQueryHandler>();
    offers->SendQuery();
    offers->SendQueryEx();
    offers->Unregister();
    const sr::Ref<ValueNoticeHandler> notices = sr::New<ValueNoticeHandler>();
    notices->RequestFirst();
    notices->RequestSecond();
    notices->Dispose();
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    // The streamed part is evaluated just when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"143/0", "143/1", "132/1", "132/2"}));
}

sr::Ref<GameCore::UserData> SeatedUser(int32_t id, uint8_t table, uint8_t chair)
{
    MSG_GP_S_ROOM_USER record{};
    record.userId = id;
    record.tableId = table;
    record.chairId = chair;
    record.status = 2;
    return GameCore::UserData::FromUserRecord(record);
}

class TableSeatTest : public HallFixture
{
protected:
    void EnterRoom(int32_t chairs)
    {
        MSG_GP_S_ROOM_INFO record{};
        record.chairCount = chairs;
        record.number13 = 148;
        record.number14 = -152;
        record.number15 = 156;
        RoomClient::get_Instance()->SetRoom(GameCore::RoomInfo::FromRecord(record));
    }
    // Packs chair and user into one number, chair * 1000 + id, so one comparison checks both and
    // their order: user 12 on chair 2 gives 2012. The ids must stay below 1000 to remain readable.
    static std::vector<int32_t> SeatedIds(const TableSeats& seats)
    {
        std::vector<int32_t> ids;
        for (const auto& [chair, user] : seats.Seated)
            ids.push_back(chair * 1000 + user->get_UserId());
        return ids;
    }
    GameCore::UserList* users = GameCore::UserList::get_Instance();
};

TEST_F(TableSeatTest, ASnapshotListsTheTablesUsersByChairAndTheFreeChairsInOrder)
{
    // Asked before EnterRoom, so there is no room to take a snapshot of and the result is empty.
    EXPECT_FALSE(TableSeatService::get_Instance().GetSeats(1)) << "no room client in a room";
    EnterRoom(4);
    users->Add(SeatedUser(11, 3, 0));
    users->Add(SeatedUser(12, 3, 2));
    users->Add(SeatedUser(13, 3, 2)); // a second user reported on chair 2
    users->Add(SeatedUser(14, 4, 1));
    const std::optional<TableSeats> seats = TableSeatService::get_Instance().GetSeats(3);
    ASSERT_TRUE(seats);
    EXPECT_EQ(seats->Table, 3);
    EXPECT_EQ(seats->RoomValues, (std::array<int32_t, 3>{148, -152, 156}));
    EXPECT_EQ(seats->ChairCount, 4);
    // Counts all three users of table 3, the second one on chair 2 included, while the seated list
    // keeps just the first user of that chair. User 14 sits at table 4 and is left out.
    EXPECT_EQ(seats->UserCount, 3);
    EXPECT_EQ(SeatedIds(*seats), (std::vector<int32_t>{11, 2012}));
    EXPECT_EQ(seats->FreeChairs, (std::vector<int32_t>{1, 3}));
    const std::optional<TableSeats> empty = TableSeatService::get_Instance().GetSeats(7);
    EXPECT_EQ(empty->UserCount, 0);
    // A table without users still yields a snapshot, with each of the room's four chairs free.
    EXPECT_EQ(empty->FreeChairs, (std::vector<int32_t>{0, 1, 2, 3}));
}

// In the room of 180 chairs the number passed to GetSeats selects a chair, not a table: both users
// are at table 0, yet asking for 9 finds the one on chair 9.
TEST_F(TableSeatTest, ARoomWithoutChairsHasNoFreeChairsAndA180ChairRoomIsAskedByChair)
{
    EnterRoom(0);
    EXPECT_TRUE(TableSeatService::get_Instance().GetSeats(0)->FreeChairs.empty());
    EnterRoom(180);
    users->Add(SeatedUser(21, 0, 3));
    users->Add(SeatedUser(22, 0, 9));
    const TableSeats nobody = *TableSeatService::get_Instance().GetSeats(7);
    EXPECT_TRUE(nobody.Seated.empty());
    EXPECT_EQ(nobody.FreeChairs.size(), 180u);
    // Both users are counted although neither sits on chair 7, so in such a room the count covers
    // more than the seated list.
    EXPECT_EQ(nobody.UserCount, 2);
    const TableSeats chairNine = *TableSeatService::get_Instance().GetSeats(9);
    EXPECT_EQ(SeatedIds(chairNine), (std::vector<int32_t>{9022}));
    // One chair of the 180 is taken by user 22. User 21 on chair 3 is not part of this snapshot,
    // so that chair counts as free.
    EXPECT_EQ(chairNine.FreeChairs.size(), 179u);
}
} // namespace
} // namespace GameHall::Testing
