// The room client's relay to the attached game, its voice and chat, and the life of the room
// links (closed by the client, lost, and the direct room client's keep-alive and leave).
#include "Game/Hall/Protocol/HallTestSupport.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Hall/Protocol/HallWire.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Bridge/VoiceMessages.h"

// The macro stands outside every namespace, so the type is named in full here.
KV_REFLECT(GameHall::Testing::RecordingGame, "Kolvi.Game.Tests", "RecordingGame", "KolviGameTests.dll") {}

namespace GameHall::Testing
{
namespace
{
// Builds a message from raw bytes, so a test can dispatch a payload that matches no record struct.
// Main and sub take the second and third header fields, the same places the tests below read as
// fields[1] and fields[2].
GamePlatform::NetMessage Framed(int32_t main, int32_t sub, std::vector<uint8_t> payload)
{
    return GamePlatform::NetMessage(GamePlatform::MessageHeader{0, main, sub, 0, 0}, payload);
}

// The port goes into number11, where RoomWire::Port looks for it, and the kind word into
// ruleFlags. With noticeEnabled set the record's private flag is 1, which RoomWire::NoticeEnabled
// reads and which 181/2 depends on. The two ids differ (61 and 610) because RoomWire sends one to
// the servers and files the room list under the other.
sr::Ref<GameCore::RoomInfo> LoopbackRoom(int port, uint32_t kindWord = 0, bool noticeEnabled = false)
{
    // Value-initialised, so a field not set below is zero and not leftover stack content.
    MSG_GP_S_ROOM_INFO record{};
    record.privateFlag = noticeEnabled ? 1 : 0;
    record.gameId = 61;
    record.roomId = 610;
    record.chairCount = 4;
    record.number11 = port;
    record.ruleFlags = static_cast<int32_t>(kindWord);
    CopyText(record.text1, u"127.0.0.1");
    return GameCore::RoomInfo::FromRecord(record);
}

class RoomRelayTest : public HallFixture
{
protected:
    sr::Ref<RecordingGame> game = sr::New<RecordingGame>();
};

// Needs no socket: Dispatch hands each message straight to the registered handlers, and the game's
// call list shows which of its methods was reached.
TEST_F(RoomRelayTest, GameMessagesReachTheAttachedGameUnchanged)
{
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    room->AttachGame(game.Get());
    // The payload holds a 0 and a 255, so a relay that treated it as text or as signed values
    // would change it.
    room->Dispatch(Framed(180, 7, {9, 8, 7, 0, 255}));
    EXPECT_EQ(game->calls.back(), "message 180/7");
    EXPECT_EQ(game->lastPayload, (std::vector<uint8_t>{9, 8, 7, 0, 255}));
    // The same main as above, but sub 2 reaches the game as a status call and not as a plain
    // message.
    room->Dispatch(Framed(180, 2, {1}));
    EXPECT_EQ(game->calls.back(), "status 180/2");
    // Byte 0 gives the 1, and the text starts at byte 4. The game gets the middle two values in
    // the opposite order to the wire: 2 comes before 3 in the payload, yet the call shows 3 and
    // then 2.
    room->Dispatch(Framed(150, 1, {1, 2, 3, 0, 'h', 'i'}));
    EXPECT_EQ(game->calls.back(), "text 1 3 2 hi");
    // Main 107 is relayed too, even with an empty payload. Sub 3 arrives as a message, while sub
    // 107 below arrives as a table call.
    room->Dispatch(Framed(107, 3, {}));
    EXPECT_EQ(game->calls.back(), "message 107/3");
    room->Dispatch(Framed(107, 107, {}));
    EXPECT_EQ(game->calls.back(), "table 107/107");
    room->DetachGame();
    room->Dispatch(Framed(180, 7, {1}));
    // Five dispatches reached the game while it was attached. The sixth came after DetachGame and
    // must leave the count as it was.
    EXPECT_EQ(game->calls.size(), 5u);
}

TEST_F(RoomRelayTest, VoiceWithoutAGamePostsItsTwoValuesAndChatKeepsTheSender)
{
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    room->Dispatch(GamePlatform::NetMessage(180, 200, 0, 0, MSG_GP_VOICE{31, 32}));
    MSG_GP_CHAT chat{};
    chat.SenderId = 777;
    chat.First = 1;
    chat.Second = 2;
    CopyText(chat.Text, u"hello");
    room->Dispatch(GamePlatform::NetMessage(103, 1, 0, 0, chat));
    // The events are handed out before the Last calls look for them.
    events.Deliver();
    const sr::Ref<VoiceMessageEvent> voice = events.Last<VoiceMessageEvent>();
    ASSERT_NE(voice, nullptr);
    EXPECT_EQ(voice->Values, (std::vector<int64_t>{31, 32}));
    const sr::Ref<RoomChatEvent> received = events.Last<RoomChatEvent>();
    ASSERT_NE(received, nullptr);
    // The order is sender, first value, second value. The flag below is false because the chat
    // came as 103/1, the table's line, and not as the room-wide 150/4.
    EXPECT_EQ(received->Values, (std::vector<int64_t>{777, 1, 2}));
    EXPECT_FALSE(received->Flag);
    EXPECT_EQ(events.TextsOf(received.Get()).text, u"hello");
}

TEST_F(RoomRelayTest, ChatGoesToTheTableOrTheRoomAndTheNoticeRequestsCarryTheirValues)
{
    // The user must be signed in before the chat goes out, since the record carries this id as its
    // sender.
    MSG_GP_S_ROOM_USER me{};
    me.userId = 4242;
    GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    // Spells the expected chat payload: a zero, the 16-bit text length with its low byte first,
    // the sender, the two values and the text in a field of 501 bytes. The length counts encoded
    // bytes, so "hi" gives 0200 and the two Chinese characters give 0400.
    const auto chatHex = [](int16_t length, int32_t first, int32_t second, const std::string& text) {
        char lengthHex[5];
        std::snprintf(lengthHex, sizeof lengthHex, "%02x%02x", length & 0xFF, (length >> 8) & 0xFF);
        return HexI32(0) + lengthHex + HexI32(4242) + HexI32(first) + HexI32(second) + HexText(text, 501);
    };
    PeerProcess peer("{\"listeners\":{\"room\":{\"connections\":[" +
                     Steps({Expect(100, 5, HexAny(66)), Expect(103, 1, chatHex(2, 1, 2, "hi")),
                            // "你好" is four bytes in code page 936.
                            Expect(150, 4, chatHex(4, -1, 7, "\xc4\xe3\xba\xc3")), Expect(181, 0, "0003" + HexI32(400)),
                            Expect(181, 1, HexI32(-7)), Expect(181, 2, HexI32(12))}) +
                     "]}}}");
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    room->SetRoomAndConnect(LoopbackRoom(peer.Port("room"), 0, true));
    ASSERT_TRUE(PumpUntil(events, [&] { return room->IsConnected() && events.Count<GameCore::ConnectionResultEvent>() > 0; }));
    room->SendChat(sr::String::New(u"hi").Get(), 1, 2, false);
    // One byte too long for the record: nothing goes out.
    room->SendChat(sr::String::New(std::u16string(502, u'x')).Get(), 1, 2, true);
    room->SendChat(sr::String::New(u"你好").Get(), -1, 7, true);
    // Leaves as 181/0: a zero byte, the table in one byte, then 400 in four. The table is cast to
    // uint8_t on the way, so a number above 255 would lose its high bits.
    room->RequestWithMyId(3, 400);
    room->Request4(-7);
    room->RequestTable(12);
    // A room without the notice feature sends no 181/2, but the pending flag still clears.
    room->Dispatch(GamePlatform::NetMessage(181, 3, 0, 0, MSG_GP_NOTICE_PAIR{1, 0, 0}));
    // Checked first, so that the false below is known to come from RequestTable and not from a
    // flag that was never set.
    ASSERT_TRUE(room->get_PendingNotice());
    room->SetRoom(LoopbackRoom(peer.Port("room")));
    room->RequestTable(13);
    EXPECT_FALSE(room->get_PendingNotice());
    room->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    // The full list also proves what stayed unsent: the overlong text would add a second 150/4 and
    // RequestTable(13) a second 181/2.
    EXPECT_EQ(SentPairs(headers), (std::vector<std::string>{"100/5", "103/1", "150/4", "181/0", "181/1", "181/2"}));
}

TEST_F(RoomRelayTest, TheSeatFlagGoesOutAsOneByteAndTheRoomsAnswerPostsTheUsersStatus)
{
    const std::string main = std::to_string(HallWire::kSeatFlagMain);
    // As the scripted room answers it: the guest's id and the byte the request carried.
    const std::string answer = R"({"on":{"main":)" + main + R"(,"sub":)" + std::to_string(HallWire::kSeatFlagSub) +
                               R"(},"times":3,"send":[{"main":)" + main + R"(,"sub":)" +
                               std::to_string(HallWire::kSeatFlagAnswerSub) + R"(,"fields":[["i32",4242],["request",0,1]]}]})";
    PeerProcess peer("{\"listeners\":{\"room\":{\"connections\":[" + Steps({Expect(100, 5, HexAny(66))}) +
                     "],\"rules\":[" + answer + "]}}}");
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    room->SetRoomAndConnect(LoopbackRoom(peer.Port("room")));
    ASSERT_TRUE(PumpUntil(events, [&] { return room->IsConnected() && events.Count<GameCore::ConnectionResultEvent>() > 0; }));
    room->SetSeatFlag(true);
    room->SetSeatFlag(false);
    ASSERT_TRUE(PumpUntil(events, [&] { return events.Count<RoomNoticeStateEvent>() >= 2; }));
    // A status notice one byte short is dropped.
    room->Dispatch(GamePlatform::NetMessage(HallWire::kSeatFlagMain, HallWire::kSeatFlagAnswerSub, 0, 0, MSG_GP_C_NOTICE_VALUE{4242}));
    // Delivered before counting; otherwise an event wrongly posted for the short notice could
    // still be waiting and the count of two would pass.
    events.Deliver();
    const sr::Vector<sr::Ref<RoomNoticeStateEvent>> states = events.All<RoomNoticeStateEvent>();
    ASSERT_EQ(states.size(), 2u);
    EXPECT_EQ(states[0]->Values, (std::vector<int64_t>{4242}));
    EXPECT_TRUE(states[0]->Flag);
    EXPECT_EQ(states[1]->Values, (std::vector<int64_t>{4242}));
    EXPECT_FALSE(states[1]->Flag);
    room->Close();
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    std::vector<std::string> flags;
    // The login is among the headers as well, so the seat flag requests are picked out by main and
    // sub.
    for (const PeerProcess::Header& header : headers)
        if (header.fields[1] == HallWire::kSeatFlagMain && header.fields[2] == HallWire::kSeatFlagSub)
            flags.push_back(header.payloadHex);
    EXPECT_EQ(flags, (std::vector<std::string>{"01", "00"}));
}

TEST_F(RoomRelayTest, TheVoiceServicesNoticeIsTheRoomClientsVoiceRequest)
{
    PeerProcess peer("{\"listeners\":{\"room\":{\"connections\":[" +
                     Steps({Expect(100, 5, HexAny(66)), Expect(180, 200, HexI32(1234) + HexI32(77))}) + "]}}}");
    // Making the client installs its voice notice, so this has to come before the first Notify.
    // The second value differs in each call (76, 77, 78), which lets the script tell which one
    // went out.
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    EXPECT_FALSE(GamePlatform::VoiceNoticeSender::Notify(1234, 76)) << "not connected: nothing goes out";
    room->SetRoomAndConnect(LoopbackRoom(peer.Port("room")));
    ASSERT_TRUE(PumpUntil(events, [&] { return room->IsConnected() && events.Count<GameCore::ConnectionResultEvent>() > 0; }));
    EXPECT_TRUE(GamePlatform::VoiceNoticeSender::Notify(1234, 77));
    // The test still holds a reference to the client, so the false below comes from the missing
    // instance and not from a destroyed object.
    RoomClient::DisposeInstance();
    EXPECT_FALSE(GamePlatform::VoiceNoticeSender::Notify(1234, 78)) << "no room client";
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    // The login and one voice request: neither refused Notify left a message.
    ASSERT_EQ(headers.size(), 2u);
    EXPECT_EQ(headers[1].fields[1], 180);
    EXPECT_EQ(headers[1].fields[2], 200);
}

TEST_F(RoomRelayTest, AClosedLinkIsAbsorbedALostOneReportedAndLeavingSendsItsMessage)
{
    // The first link stays open until the client leaves and closes it; the second is cut by the
    // server at once.
    PeerProcess peer("{\"listeners\":{\"room\":{\"connections\":[[" + Expect(100, 5, HexAny(66)) + "," + Expect(150, 3, "") +
                     "],[{\"close\":true}]]}}}");
    const sr::Ref<RoomClient> room = RoomClient::get_Instance();
    room->SetRoomAndConnect(LoopbackRoom(peer.Port("room")));
    ASSERT_TRUE(PumpUntil(events, [&] { return room->IsConnected() && events.Count<GameCore::ConnectionResultEvent>() > 0; }));
    // The script expects 150/3 alone on this link; the seated user in the direct client's test
    // also sends 102/1.
    room->LeaveRoom();
    room->Close();
    // Waits for the log line because a link closed by the client posts no closed event that could
    // be waited for.
    ASSERT_TRUE(PumpUntil(events, [&] { return log.CountContaining("the link closed by the client is down") > 0; }));
    EXPECT_FALSE(HasConnectionEvent<GameCore::ConnectionClosedEvent>(events, false, ClientKind::Room));

    // Reuses the room already set and takes the script's second connection. The closed event must
    // appear this time, so the mark left by the client's own Close may not carry over to a new
    // link.
    room->ConnectRoom();
    ASSERT_TRUE(PumpUntil(events, [&] { return HasConnectionEvent<GameCore::ConnectionClosedEvent>(events, false, ClientKind::Room); }));
    peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty());
}

TEST_F(RoomRelayTest, DirectRoomClientAnswersItsKeepAliveLogsInNeverAndLeavesSeated)
{
    // Seated: the leave stands the user up too.
    MSG_GP_S_ROOM_USER me{};
    me.userId = 4242;
    // Status 2 is above standing, the condition for the stand-up request 102/1.
    me.status = 2;
    GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    PeerProcess peer("{\"listeners\":{\"room\":{\"connections\":[" +
                     Steps({"{\"delay_ms\":50}", Send({Message(HallWire::kDirectKeepAliveMain, HallWire::kDirectKeepAliveSub, 0)}),
                            Expect(HallWire::kDirectKeepAliveMain, HallWire::kDirectKeepAliveSub, ""), Expect(150, 3, ""),
                            Expect(102, 1, "")}) +
                     "]}}}");
    const sr::Ref<DirectRoomClient> direct = DirectRoomClient::get_Instance();
    // The host and port are given directly, so the link comes up before any room record is set.
    direct->SetServer("127.0.0.1", peer.Port("room"));
    direct->Connect();
    // LastHeartbeat stays -1 until a keep-alive has come in, so leaving waits for that exchange.
    ASSERT_TRUE(PumpUntil(events, [&] { return direct->LastHeartbeat() != -1; }));
    const sr::Ref<GameCore::ConnectionResultEvent> ready = events.Last<GameCore::ConnectionResultEvent>();
    ASSERT_NE(ready, nullptr);
    EXPECT_EQ(ready->Kind, ClientKind::Fourth);
    direct->SetRoom(LoopbackRoom(peer.Port("room")));
    // Sends 150/3 and then 102/1, and also ends the link and disposes the client, so no Close
    // follows.
    direct->LeaveRoom();
    EXPECT_FALSE(direct->IsConnected());
    // Disposed: the room is forgotten and no handler is left, so the signal 4/2 reaches none.
    EXPECT_EQ(direct->get_Room(), nullptr);
    direct->Dispatch(Framed(4, 2, {}));
    EXPECT_EQ(log.CountContaining("no handler for (4, 2)"), 1u);
    const std::vector<PeerProcess::Header>& headers = peer.Finish();
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    std::vector<std::string> sent = SentPairs(headers);
    // The keep-alive answer leaves from the receive thread, so it may pass the leave's two.
    std::erase(sent, std::to_string(HallWire::kDirectKeepAliveMain) + "/" + std::to_string(HallWire::kDirectKeepAliveSub));
    EXPECT_EQ(sent, (std::vector<std::string>{"150/3", "102/1"}));
    // The erase above would hide a missing or repeated keep-alive answer; the total of three shows
    // there was exactly one, and that no login went out.
    EXPECT_EQ(headers.size(), 3u);
    EXPECT_EQ(peer.Closes(), (std::vector<PeerProcess::Closed>{{0, "room"}}));
}
} // namespace
} // namespace GameHall::Testing
