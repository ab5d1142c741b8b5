// The hall's items and broadcasts: the item store's rules, what the replies keep and post, and
// the requests on the wire against the scripted hall server.
#include "Game/Hall/Protocol/HallTestSupport.h"

#include <climits>

#include "Game/Hall/Protocol/ItemService.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall::Testing
{
namespace
{
constexpr int32_t kItemUser = SignInScript::kUserId;
constexpr int32_t kOtherUser = SignInScript::kOtherUserId;

// The two default prices differ so that a test can tell which one was used.
MSG_GP_ITEM Item(int32_t id, int32_t count, const char16_t* name, int32_t price = 10, int32_t secondPrice = 7)
{
    MSG_GP_ITEM item{};
    item.ItemId = id;
    item.Count = count;
    CopyText(item.Name, name);
    item.State = count * 100;
    item.Price = price;
    item.SecondPrice = secondPrice;
    return item;
}

// Length stays 0, which the receiving handler does not read. The colour is the code of the style
// 1, 2, 3.
MSG_GP_BROADCAST Broadcast(int32_t itemId, int32_t sender, const char16_t* text)
{
    MSG_GP_BROADCAST record{};
    record.ItemId = itemId;
    record.SenderId = sender;
    record.Colour = 196'353;
    CopyText(record.SenderName, u"发送者");
    CopyText(record.Text, text);
    return record;
}

class ItemTest : public HallFixture
{
protected:
    // The store is shared by the whole process, so it is emptied before and after each test. The
    // current user is set because the handlers compare sender ids with it.
    ItemTest()
    {
        MSG_GP_S_ROOM_USER me{};
        me.userId = kItemUser;
        CopyText(me.nickName, u"me");
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
        store.Clear();
    }
    ~ItemTest() override
    {
        store.Clear();
        // The handlers hold a plain pointer to this test's service while the hall client outlives
        // it, so they are removed before the members are released.
        for (const int32_t sub : {1, 3, 7, 11})
            hall->UnregisterHandler(ItemService::kItemMain, sub);
    }

    sr::Ref<HallClient> hall = HallClient::get_Instance();
    sr::Ref<ItemService> items = sr::New<ItemService>();
    ItemStore& store = ItemStore::get_Instance();
};

TEST(BroadcastStyleTest, TheColourCodeUsesTheAgreedFactors)
{
    // 3 × 65280 + 2 × 256 + 1 = 195840 + 512 + 1 = 196353.
    EXPECT_EQ((BroadcastStyle{1, 2, 3}.GetCode()), 196'353);
    // 255 × 65280 + 255 × 256 + 255 = 16646400 + 65280 + 255 = 16711935.
    EXPECT_EQ(BroadcastStyle{}.GetCode(), 16'711'935) << "the style of a broadcast sent without one";
}

TEST_F(ItemTest, TheStoreKeepsTheFirstRecordOfAnIdButItsLatestCountAndStateAndNeverCountsBelowZero)
{
    EXPECT_EQ(store.GetCount(1), 0);
    EXPECT_EQ(store.GetName(1), nullptr);
    store.Put(Item(1, 0, u"喇叭", 10, 7));
    // Every field but the id differs from the first record, so the checks below show which ones
    // were taken over.
    store.Put(Item(1, 3, u"other", 99, 98));
    EXPECT_EQ(store.GetCount(1), 3);
    EXPECT_EQ(store.GetName(1)->ToUtf8(), "喇叭");
    EXPECT_EQ(store.GetPrice(1), 10);
    EXPECT_EQ(store.GetSecondPrice(1), 7);
    // 3 - 5 would be -2; the store keeps 0.
    store.AddCount(1, -5);
    EXPECT_EQ(store.GetCount(1), 0);
    store.AddCount(1, -1);
    EXPECT_EQ(store.GetCount(1), 0) << "adding -1 at 0 stays 0";
    store.AddCount(2, 4);
    EXPECT_EQ(store.GetCount(2), 0);
    EXPECT_EQ(store.GetName(2), nullptr) << "an id not stored stays absent";
}

TEST_F(ItemTest, BuyAndUseRepliesKeepTheItemOnSuccessAndOnlyTheBuyPostsItsOutcome)
{
    struct Case
    {
        int32_t param;
        bool ok;
        bool withMessage;
    };
    // In order: done with a message, done quietly, refused, and a param with no meaning of its
    // own, which gets the general failure text.
    const Case cases[] = {{80, true, true}, {81, true, false}, {20, false, true}, {5, false, true}};
    std::vector<std::u16string> failures;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.param);
        // Without this the items stored for 80 would still be there for 20 and 5, and their
        // expected count of 0 would fail.
        store.Clear();
        events.Clear();
        // Buy and use carry different ids, so each handler's effect on the store is seen
        // separately.
        items->OnBuyReply(Record(140, 3, c.param, Item(9, 2, u"buy")));
        items->OnUseReply(Record(140, 11, c.param, Item(8, 1, u"use")));
        events.Deliver();
        EXPECT_EQ(store.GetCount(9), c.ok ? 2 : 0);
        EXPECT_EQ(store.GetCount(8), c.ok ? 1 : 0);
        // Both handlers ran, so exactly one event also proves that the use posted none.
        ASSERT_EQ(events.Count<ItemBoughtEvent>(), 1u);
        EXPECT_EQ(events.Last<ItemBoughtEvent>()->Success, c.ok);
        const std::u16string message = events.TextsOf(events.Last<ItemBoughtEvent>().Get()).message;
        EXPECT_EQ(message.empty(), !c.withMessage);
        if (!c.ok)
            failures.push_back(message);
    }
    EXPECT_NE(failures[0], failures[1]) << "code 20 has a message of its own";
    // Only the use with 80 writes this line; 81 stores the item without it.
    EXPECT_EQ(log.CountContaining("item 8 used"), 1u);
    events.Clear();
    // The param says done, but 81 bytes is one short of the 82-byte item record.
    items->OnBuyReply(WithPayload(140, 3, 80, std::vector<uint8_t>(81, 0)));
    events.Deliver();
    EXPECT_EQ(events.Count<ItemBoughtEvent>(), 0u) << "a wrong-sized record changes nothing";
}

TEST_F(ItemTest, AnOwnBroadcastCostsAnItemOnlyWhenDoneAndOthersArriveWhateverTheirParam)
{
    store.Put(Item(5, 2, u"喇叭"));
    // No handler is registered yet, so this message is lost. Had it been handled, four events
    // would arrive below instead of three.
    hall->Dispatch(Record(140, 7, 0, Broadcast(5, kItemUser, u"refused")));
    items->OnBroadcast(Record(140, 7, 0, Broadcast(5, kItemUser, u"refused")));
    items->OnBroadcast(Record(140, 7, 80, Broadcast(5, kItemUser, u"大家好")));
    items->OnBroadcast(Record(140, 7, 3, Broadcast(5, kOtherUser, u"others")));
    events.Deliver();
    // From 2, the refused broadcast takes nothing, the done one takes 1, and the other player's
    // takes nothing.
    EXPECT_EQ(store.GetCount(5), 1);
    const auto received = events.All<BroadcastReceivedEvent>();
    ASSERT_EQ(received.size(), 3u) << "nothing listens on 140/7 before the first broadcast";
    EXPECT_FALSE(received[0]->Success);
    EXPECT_FALSE(events.TextsOf(received[0].Get()).message.empty());
    EXPECT_TRUE(received[1]->Success);
    EXPECT_TRUE(received[2]->Success);
    // The texts are disposed after delivery; the posted line shows every field.
    EXPECT_EQ(log.CountContaining("Posted: UserDataChanged True \"\" 4242 196353 \"发送者\" \"大家好\""), 1u);
    EXPECT_EQ(log.CountContaining("Posted: UserDataChanged True \"\" 5151 196353 \"发送者\" \"others\""), 1u);
}

TEST_F(ItemTest, TheRequestsCarryTheirRecordsAndTheBuyPaysTheSecondPriceWithinItsPeriod)
{
    const std::string text(256, 't');
    // The peer checks the payloads in this order. The buys expect 3 × 10 = 30 and then 3 × 7 = 21.
    // Lengths are little-endian, so 256 is written 0001 and 1 is written 0100. In the item sent,
    // the 12 zero bytes cover Kept62 and State.
    PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                     Steps({Expect(140, 1, HexI32(kItemUser)),
                            Send({Message(140, 1, 0, {I32(0), I32(5), I32(2), Text(50, "horn"), Zeros(12), I32(10), I32(7)})}),
                            Expect(140, 3, HexI32(kItemUser) + HexI32(5) + HexI32(30) + HexI32(3) + "00"),
                            Expect(140, 3, HexI32(kItemUser) + HexI32(5) + HexI32(21) + HexI32(3) + "00"),
                            Expect(140, 11, HexI32(kItemUser) + HexI32(5) + HexI32(0) + HexI32(1) + "01"),
                            Expect(140, 7, HexI32(5) + HexI32(kItemUser) + HexI32(196'353) + "0001" + HexText("me", 32) +
                                               HexText(text, 256)),
                            Send({Message(140, 7, 80, {I32(5), I32(kItemUser), I32(0), {"[\"i16\",2]"}, Text(32, "me"),
                                                       Text(256, "ok")})}),
                            Expect(140, 7, HexI32(5) + HexI32(kItemUser) + HexI32(16'711'935) + "0100" + HexText("me", 32) +
                                               HexText("b", 256))}) +
                     "]}}}");
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    items->RequestItems();
    // The buy takes its price from the store, so the item has to arrive first.
    ASSERT_TRUE(PumpUntil(events, [&] { return store.GetCount(5) == 2; }));
    items->BuyItem(5, 3);
    GameCore::CurrentUser::get_Instance()->get_UserData()->set_Number6(INT32_MAX); // the period ends in 2038
    items->BuyItem(5, 3);
    items->UseItem(5, 42);
    // One byte over the limit, so nothing is sent; the next call's 256 bytes fill the field
    // exactly and pass.
    items->SendBroadcast(std::u16string(257, u't'), BroadcastStyle{1, 2, 3}, ItemService::kToHall);
    items->SendBroadcast(std::u16string(text.begin(), text.end()), BroadcastStyle{1, 2, 3}, ItemService::kToHall);
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<BroadcastReceivedEvent>() == 1; }));
    // The buys and the use got no reply, so the count was still 2 until this broadcast took one.
    EXPECT_EQ(store.GetCount(5), 1) << "the own broadcast was done";
    // 3 is neither destination, so this call must leave no message on the hall.
    items->SendBroadcast(u"b", std::nullopt, 3);
    items->SendBroadcast(u"b", std::nullopt, ItemService::kToRoom); // no room connection: nothing on the hall
    items->SendBroadcast(u"b", std::nullopt, ItemService::kToHall);
    hall->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"140/1", "140/3", "140/3", "140/11", "140/7", "140/7"}));
    // Stops the test here if messages are lacking, since the next check indexes the fourth header,
    // the use.
    ASSERT_EQ(headers.size(), 6u);
    EXPECT_EQ(headers[3].fields[3], 42) << "the use carries its param";
}
} // namespace
} // namespace GameHall::Testing
