// The lobby's match mode in the running engine: the stored room settings shown, the countdown on
// the local clock, the sign-up results, the stored sign-up's start, and the room server's match
// events; the sign-up and the way in over the scripted room server.
#include <algorithm>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/Lobby/MatchRoomView.h"
#include "Game/Hall/UI/Lobby/MatchRoomViewTestFixture.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Platform/Runtime/SettingsStore.h"

namespace GameHall::UI
{
namespace
{

using MatchRoomViewTest = MatchRoomViewFixture;

TEST_F(MatchRoomViewTest, TheStoredSettingsFillThePrizesValuesAndCounts)
{
    // The first list holds the sign-up count and then the four values in the order B, C, D, A, so
    // the trailing 15 lands in ValueA. The second list is the prizes and the third their units,
    // where 1 gives the first prize its "元".
    StoreSettings({3, 12, 13, 14, 15}, {500, 200}, {1});
    ShowMatch(AddRoom({.ruleFlags = kSignUpFlags, .requiredPlayers = 8}));
    EXPECT_EQ(TextOf("Prizes/First"), "500元");
    EXPECT_EQ(TextOf("Prizes/Second"), "200金币") << "a unit list too short gives the second unit";
    EXPECT_EQ(TextOf("Prizes/Third"), "0金币") << "a prize list too short gives 0";
    EXPECT_EQ(TextOf("Prizes/ValueA"), "15");
    EXPECT_EQ(TextOf("Values/ValueB"), "12");
    EXPECT_EQ(TextOf("Values/ValueC"), "13");
    EXPECT_EQ(TextOf("Values/ValueD"), "14");
    EXPECT_EQ(TextOf("Count"), "已报名：3人");
    EXPECT_TRUE(Shown("Missing"));
    EXPECT_EQ(TextOf("Missing"), "还差5人") << "required minus signed up";
    EXPECT_FALSE(Shown("Start"));
    EXPECT_FALSE(Shown("Countdown"));
    EXPECT_EQ(Label(), MatchRoomView::kSignUpLabelText);
    // A live count replaces the stored one: 6 signed up of 8 required leaves 2 missing. The same
    // event's flag sets the view's open state, which was not part of the stored settings.
    Deliver([] {
        const sr::Ref<TableNoticeDEvent> update = sr::New<TableNoticeDEvent>();
        update->Values = {6};
        update->Flag = true;
        return update;
    }());
    EXPECT_EQ(TextOf("Count"), "已报名：6人");
    EXPECT_EQ(TextOf("Missing"), "还差2人");
    EXPECT_TRUE(Match()->open);
}

TEST_F(MatchRoomViewTest, AScheduledRoomShowsItsStartAndCountsDownOnTheLocalClock)
{
    StoreSettings({3, 0, 0, 0, 0}, {}, {});
    // More than a day ahead on purpose: the 26 hours show that the text carries the hours
    // component and not the total.
    const int64_t start = Now() + 26 * 3600 + 3 * 60 + 4;
    ShowMatch(AddRoom({.ruleFlags = kScheduledFlags, .requiredPlayers = 8}), start);
    EXPECT_FALSE(Shown("Missing")) << "a scheduled room shows no missing count";
    EXPECT_TRUE(Shown("Start"));
    EXPECT_EQ(TextOf("Start"), "开赛时间：" + MatchRoomView::FormatStart(start));
    EXPECT_TRUE(Shown("Countdown"));
    RunFrames(1);
    EXPECT_EQ(TextOf("Countdown"), "") << "the first tick comes after 0.1 s";
    RunFrames(2);
    // 0.15 s passed, within the same second: 26 h shows the hours component 2.
    EXPECT_EQ(TextOf("Countdown"), "距开赛 02:03:04");
    // The clock jumps, but the label changes only on a tick. Eight frames bring the run to 0.55 s,
    // just short of the tick at 0.6 s; two more pass it, and the text is worked out anew from the
    // clock as 4 - 2 = 2 seconds.
    localTime += std::chrono::seconds(2);
    RunFrames(8);
    EXPECT_EQ(TextOf("Countdown"), "距开赛 02:03:04") << "no tick before 0.5 s";
    RunFrames(2);
    EXPECT_EQ(TextOf("Countdown"), "距开赛 02:03:02");

    // Past the start: the started tip on every tick.
    localTime += std::chrono::hours(27);
    // The 27 hours outrun the 26 hours and 3 minutes that were left. The counter is read here so
    // that the checks measure growth and do not depend on tips shown earlier.
    const int32_t shown = GameHall::TipPanel::ShownCount();
    RunFrames(10);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    EXPECT_EQ(GameHall::TipPanel::Current().text, MatchRoomView::kStartedTip);
    // Twenty frames are one second, which holds two ticks, so the total grows from 1 to 3.
    RunFrames(20);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 3) << "again every 0.5 s";
    // Leaving the mode must stop the tick, otherwise the started tip would go on appearing over
    // the home view.
    view->ShowHome();
    RunFrames(20);
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 3) << "the tick ends with the view";
}

TEST_F(MatchRoomViewTest, TheCountdownTextTakesTheHoursComponent)
{
    // Whole days drop out: 26 h and 5 s is one day plus 02:00:05. Below a day the component and
    // the total agree, as the next line shows at its upper end.
    EXPECT_EQ(MatchRoomView::CountdownText(26 * 3600 + 5), "距开赛 02:00:05");
    EXPECT_EQ(MatchRoomView::CountdownText(23 * 3600 + 59 * 60 + 59), "距开赛 23:59:59");
    EXPECT_EQ(MatchRoomView::CountdownText(1), "距开赛 00:00:01");
}

TEST_F(MatchRoomViewTest, TheStartIsWrittenAndReadBackAndOtherTextsAreNoStart)
{
    const LocalDateTime time{2026, 12, 20, 9, 5, 7};
    // The expected seconds come from the same local-time conversion the view's clock helpers use,
    // so the round trip holds in whatever time zone the test runs.
    const int64_t seconds = HallClocks::WallSeconds(time);
    EXPECT_EQ(MatchRoomView::FormatStart(seconds), "2026-12-20 09:05:07");
    EXPECT_EQ(MatchRoomView::ParseStart("2026-12-20 09:05:07"), seconds);
    // A missing time, a month out of range and trailing characters each make the whole text
    // unusable. The parser answers 0 for them and does not keep the part it could read.
    for (const char* text : {"", "2026-12-20", "2026-13-01 00:00:00", "2026-12-20 09:05:07x", "garbage"})
        EXPECT_EQ(MatchRoomView::ParseStart(text), 0) << text;
}

// One row of the sign-up table: the result code and the state before it, then the tip, state and
// stored text expected after it.
struct SignUpCase
{
    int32_t code;
    // Chooses the rule flags of the row's room. Only a scheduled room writes or clears the stored
    // text.
    bool scheduled;
    // Written into the view before the click, since the refused and unknown results are expected
    // to leave it as it is.
    bool signedUpBefore;
    // Empty: no tip.
    std::string tip;
    bool signedUpAfter;
    // What the user-and-room text holds after (a marker for the start's text).
    std::string stored;
};

// Runs every result through one path: click, lock, deliver, then compare the tip, the state, the
// stored text, the button and its label.
TEST_F(MatchRoomViewTest, EachSignUpResultShowsItsTipAndSetsTheState)
{
    const int64_t start = Now() + 3600;
    const std::string startText = MatchRoomView::FormatStart(start);
    const std::string signedUpAt = std::string("报名成功，比赛将于") + startText + "开始";
    // Codes 1 and 3 end signed up and 2 ends not signed up. Codes 4 to 8 keep the state and take
    // the refusal tip at index code - 4, so 6 shows kRefusedTips[2]. Codes 9 and 0 have no tip,
    // yet the button must still come back.
    const std::vector<SignUpCase> cases = {
        {1, true, false, signedUpAt, true, startText},
        {1, false, false, MatchRoomView::kSignedUpTip, true, "old"},
        {2, true, true, MatchRoomView::kCancelledTip, false, ""},
        {2, false, true, MatchRoomView::kCancelledTip, false, "old"},
        {3, false, false, MatchRoomView::kAlreadySignedUpTip, true, "old"},
        {4, false, true, MatchRoomView::kRefusedTips[0], true, "old"},
        {5, false, false, MatchRoomView::kRefusedTips[1], false, "old"},
        {6, false, false, MatchRoomView::kRefusedTips[2], false, "old"},
        {7, false, true, MatchRoomView::kRefusedTips[3], true, "old"},
        {8, false, false, MatchRoomView::kRefusedTips[4], false, "old"},
        {9, false, true, "", true, "old"},
        {0, false, false, "", false, "old"},
    };
    // Each row gets a room id of its own, so its stored text has its own key and no row reads what
    // an earlier one left.
    int32_t roomId = 1;
    for (const SignUpCase& row : cases)
    {
        SCOPED_TRACE("result " + std::to_string(row.code) + (row.scheduled ? " scheduled" : ""));
        const sr::Ref<GameCore::IRoomInfo> room = AddRoom({.roomId = roomId++, .ruleFlags = row.scheduled ? kScheduledFlags : kSignUpFlags});
        // A text that is no start: it leaves the state as it was and shows what was not written.
        GamePlatform::SettingsStore::GetInstance().SetString(MatchRoomView::SignUpKey(77, room->get_GameId(), room->get_RoomId()), u"old");
        const sr::Ref<MatchRoomView> match = ShowMatch(room, start);
        // Set after ShowMatch, because showing the room is where a stored sign-up is read and the
        // flag may change.
        match->signedUp = row.signedUpBefore;
        Click(SignUpButton());
        EXPECT_FALSE(SignUpButton()->IsInteractable()) << "locked until the result";
        // Counted after the click, so that only tips raised by the result are measured.
        const int32_t shown = GameHall::TipPanel::ShownCount();
        DeliverResult(row.code);
        if (row.tip.empty())
        {
            EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown);
        }
        else
        {
            EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
            EXPECT_EQ(GameHall::TipPanel::Current().text, row.tip);
            EXPECT_EQ(GameHall::TipPanel::Current().seconds, MatchRoomView::kTipSeconds);
        }
        EXPECT_EQ(match->signedUp, row.signedUpAfter);
        // For an unscheduled room "old" must survive even a successful sign-up or cancel. For a
        // scheduled one it gives way to the start's text on code 1 and is emptied on code 2.
        EXPECT_EQ(sr::Utf16ToUtf8(StoredSignUp(room)), row.stored);
        EXPECT_TRUE(SignUpButton()->IsInteractable()) << "the button returns";
        EXPECT_EQ(Label(), row.signedUpAfter ? MatchRoomView::kCancelLabelText : MatchRoomView::kSignUpLabelText);
    }
}

// The stored text is the start time of the match that was signed up for, and it counts only when
// it equals the start now shown. Without that comparison a sign-up would carry over to the room's
// next match.
TEST_F(MatchRoomViewTest, OnlyASignUpStoredForThisStartCounts)
{
    const sr::Ref<GameCore::IRoomInfo> room = AddRoom({.ruleFlags = kScheduledFlags});
    const int64_t start = Now() + 7200;
    GamePlatform::SettingsStore& store = GamePlatform::SettingsStore::GetInstance();
    const std::u16string key = MatchRoomView::SignUpKey(77, room->get_GameId(), room->get_RoomId());
    // The key's exact form is pinned because texts already stored on a player's device are found
    // again only through it.
    EXPECT_EQ(sr::Utf16ToUtf8(key), "match_77_" + std::to_string(room->get_GameId()) + "_" + std::to_string(room->get_RoomId()));
    store.SetString(key, sr::Utf8ToUtf16(MatchRoomView::FormatStart(start)));
    ShowMatch(room, start);
    EXPECT_TRUE(Match()->signedUp);
    EXPECT_EQ(Label(), MatchRoomView::kCancelLabelText);
    view->ShowHome();
    // The next match of the room starts a day later: the old sign-up does not count.
    ShowMatch(room, start + 86400);
    EXPECT_FALSE(Match()->signedUp);
    EXPECT_EQ(Label(), MatchRoomView::kSignUpLabelText);
    view->ShowHome();
    store.SetString(key, u"");
    // The flag was false after the last showing, so it is turned on by hand: a view that reset it
    // while reading the text would be caught.
    Match()->signedUp = true;
    ShowMatch(room, start + 86400);
    EXPECT_TRUE(Match()->signedUp) << "an empty text leaves the state unchanged";
}

TEST_F(MatchRoomViewTest, AClosedRoomAsksToGoHomeWithoutACancel)
{
    // The message layer has to exist before the box is asked for, since the rest of the test works
    // through MessageBox::get_instance().
    BuildMessageLayer(NewRectObject("MessageLayer", canvas));
    ShowMatch(AddRoom({.ruleFlags = kSignUpFlags}));
    const sr::Ref<MessageBox> box = MessageBox::get_instance();
    ASSERT_TRUE(box);
    // Only the third value varies between the two events, so the difference in outcome can come
    // from nothing else.
    const auto state = [](int64_t third) {
        const sr::Ref<TableNoticeEEvent> event = sr::New<TableNoticeEEvent>();
        event->Values = {77, 1, third};
        return event;
    };
    Deliver(state(0));
    EXPECT_FALSE(box->IsShown()) << "only a third value of -1 closes the room";
    Deliver(state(-1));
    ASSERT_TRUE(box->IsShown());
    EXPECT_EQ(box->message->get_text()->ToUtf8(), std::string(MatchRoomView::kRoomClosedText) + "\n");
    // With no cancel button the player has one answer. The lobby stays in match mode until it is
    // given, and OnOk is what moves it to home and hides the match view.
    EXPECT_FALSE(box->cancelButton->get_gameObject()->get_activeSelf());
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyMatch);
    box->OnOk();
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyHome);
    EXPECT_FALSE(Find(Names::kLobbyMatchView)->get_activeSelf());
}

TEST_F(MatchRoomViewTest, TheGameStartWithItsFlagEntersTheGameAfterATip)
{
    AddAppRoot();
    ShowMatch(AddRoom({.ruleFlags = kSignUpFlags}));
    // Both events carry the same values and differ in the flag alone.
    const auto started = [](bool flag) {
        const sr::Ref<TableSnapshotEvent> event = sr::New<TableSnapshotEvent>();
        event->Values = {3};
        event->Flag = flag;
        return event;
    };
    const int32_t shown = GameHall::TipPanel::ShownCount();
    Deliver(started(false));
    // Longer than the 2 s delay before a game is entered, so a start wrongly scheduled by the
    // unflagged event would show up here.
    RunSeconds(2.5f);
    EXPECT_TRUE(EngineRequests::scenes.empty()) << "no game without the flag";
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown);
    Deliver(started(true));
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown + 1);
    // The two runs stand on either side of the delay: 1.8 s is too early, and 1.8 + 0.4 = 2.2 s is
    // past it.
    RunSeconds(1.8f);
    EXPECT_TRUE(EngineRequests::scenes.empty()) << "the game follows after 2 s";
    RunSeconds(0.4f);
    ASSERT_FALSE(EngineRequests::scenes.empty());
    // The scene to load is named by the game's id written as text.
    EXPECT_EQ(SceneLoader::TargetScene(), std::to_string(kGameId));
    EXPECT_TRUE(Logged("match game start"));
}

// Two conditions guard the way in, and each half of the test breaks just one: first the flag is
// closed, then it is open but the player is signed up. In both, the open notice must leave the
// lobby in match mode.
TEST_F(MatchRoomViewTest, TheRoomOpensOnlyForAPlayerNotSignedUpWhileOpen)
{
    ShowMatch(AddRoom({.ruleFlags = kSignUpFlags}));
    const auto count = [](bool openFlag) {
        const sr::Ref<TableNoticeDEvent> event = sr::New<TableNoticeDEvent>();
        event->Values = {1};
        event->Flag = openFlag;
        return event;
    };
    Deliver(count(false));
    Deliver(sr::New<GameCore::RoomNoticeCEvent>());
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyMatch) << "not open";
    Deliver(count(true));
    Match()->signedUp = true;
    Deliver(sr::New<GameCore::RoomNoticeCEvent>());
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyMatch) << "signed up";
}

// Over the scripted room server: the room login, a sign-up and its cancel with their results,
// then the count with the open flag and the open notice lead into the room.
TEST_F(MatchRoomViewTest, SignUpCancelAndTheOpenRoomGoOverTheRoomServer)
{
    using namespace GameHall::Testing;
    EventLog events;
    user->set_UserId(SignInScript::kUserId);
    // The first chair is held by another user and the loop fills the remaining chairs with three
    // zeros each, so the snapshot has one triple per chair after its leading value.
    std::vector<std::string> snapshot{I32(1), I32(SignInScript::kOtherUserId), I32(7), I32(8)};
    for (int chair = 1; chair < SignInScript::kChairs; ++chair)
        snapshot = Join(snapshot, {I32(0), I32(0), I32(0)});
    // The script runs in order and each Expect holds back the sends after it. Message 102/24
    // carries the user id and then 0 for a sign-up or 1 for a cancel; the 103/17 replies carry the
    // result codes 1 and 2. Then 103/21 brings the open flag and the count 4, and 103/20 opens the
    // room.
    GamePlatform::PeerProcess peer(
        "{\"listeners\":{\"room\":{\"connections\":[" +
        Steps({Expect(100, 5, HexAny(16) + HexText("", 50)),
               Send({Message(100, 2, 0), Message(101, 1, 0, UserRecordFields(SignInScript::kUserId, SignInScript::kAccount)),
                     Message(101, 3, 3, {U8(0), U8(4), U8(0)}), Message(102, 13, 0, snapshot), Message(100, 4, 0)}),
               Expect(102, 24, HexI32(SignInScript::kUserId) + HexI32(0)), Send({Message(103, 17, 0, {I32(1)})}),
               Expect(102, 24, HexI32(SignInScript::kUserId) + HexI32(1)), Send({Message(103, 17, 0, {I32(2)})}),
               Send({Message(103, 21, 0, {I32(1), I32(4)}), Message(103, 20, 0)}), Expect(102, 1, "")}) +
        "]}}}");
    // The peer must already be running, because the room takes its port from it. The chair count
    // matches the snapshot built above.
    const sr::Ref<GameCore::IRoomInfo> room =
        AddRoom({.chairs = SignInScript::kChairs, .ruleFlags = kSignUpFlags, .requiredPlayers = 6, .port = peer.Port("room")});
    // The login has to finish before the match is shown and clicked, as the script answers a
    // sign-up only after it.
    RoomClient::get_Instance()->SetRoomAndConnect(room);
    ASSERT_TRUE(PumpUntil(events, [] { return RoomClient::get_Instance()->get_IsLoggedIn(); }));
    ShowMatch(room);
    const sr::Ref<MatchRoomView> match = Match();
    // The way in asks for the user's status above standing.
    GameCore::CurrentUser::get_Instance()->get_UserData()->set_Status(2);

    Click(SignUpButton());
    EXPECT_FALSE(SignUpButton()->IsInteractable());
    // The button unlocks only when a result arrives, which makes it the signal that the reply was
    // handled.
    ASSERT_TRUE(PumpUntil(events, [&] { return SignUpButton()->IsInteractable(); }));
    EXPECT_TRUE(match->signedUp);
    EXPECT_EQ(GameHall::TipPanel::Current().text, MatchRoomView::kSignedUpTip);
    EXPECT_EQ(Label(), MatchRoomView::kCancelLabelText);

    Click(SignUpButton());
    // Waits for the state as well as the button, so that the check below sees the cancel's result.
    ASSERT_TRUE(PumpUntil(events, [&] { return !match->signedUp && SignUpButton()->IsInteractable(); }));
    EXPECT_EQ(GameHall::TipPanel::Current().text, MatchRoomView::kCancelledTip);

    // The open room leads into the room mode: the lobby asks for the room view's bundle.
    const std::string roomBundle = GameCore::BundlePaths::GetBundlePath(kGameId);
    // The peer sends the count and the open notice right after the cancel's result, with no
    // further click. The player is then not signed up and the room is open, which are the two
    // conditions for entering.
    ASSERT_TRUE(PumpUntil(events, [&] { return Logged(roomBundle); })) << "the open room leads into the room";
    EXPECT_TRUE(Logged("match room open: entering"));
    EXPECT_EQ(TextOf("Count"), "已报名：4人");
    RoomClient::get_Instance()->Close();
    const std::vector<GamePlatform::PeerProcess::Header>& headers = peer.Finish();
    // Every mismatch becomes a failure of its own, so one run reports all the steps that went
    // wrong.
    for (const std::string& mismatch : peer.Mismatches())
        ADD_FAILURE() << mismatch;
    const std::vector<std::string> sent = SentPairs(headers);
    // One 102/24 for the sign-up and one for the cancel: a click sent twice would raise this
    // count. The single 102/1 is the request that follows the open notice.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "102/24"), 2);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "102/1"), 1);
}
} // namespace
} // namespace GameHall::UI
