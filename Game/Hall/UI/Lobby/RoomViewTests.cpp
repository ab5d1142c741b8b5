// The lobby's room mode in the running engine: stepping through a game's rooms with the arrows
// and the swipe, the entry prefab and class chosen by the chair count, the entries' intro, reset
// positions, swap and touch feedback, the art retried until it is there, and the checks of a tap
// on the room before anything is sent.
#include <cmath>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/Lobby/RoomViewTestFixture.h"
#include "Host/Tween/Ease.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::RectTransform;
using KolviEngine::Transform;
using KolviEngine::Vector3;

using RoomViewTest = RoomViewFixture;

// Swipe spends one frame on the press and one on the release, both given in the room view's local
// units, so the distances checked here do not depend on how the canvas is scaled. The step needs
// strictly more than kSwipeUnits.
TEST_F(RoomViewTest, ASwipeOfMoreThan250LocalUnitsStepsAndRightGoesBack)
{
    AddArt();
    const sr::Ref<GameCore::IRoomInfo> first = AddRoom({.roomId = 1});
    AddRoom({.roomId = 2});
    AddRoom({.roomId = 3});
    OpenRooms(first);
    ASSERT_EQ(ShownRoomId(), 1);
    // 300 to 50 is a move of -250, right on the limit, and the next swipe ends one unit further.
    // Together they would catch a comparison that changed from "more than" to "at least".
    Swipe(300, 50);
    EXPECT_EQ(ShownRoomId(), 1) << "exactly 250 units does not step";
    Swipe(300, 49);
    EXPECT_EQ(ShownRoomId(), 2) << "251 units to the left steps on";
    Swipe(0, 251);
    EXPECT_EQ(ShownRoomId(), 1) << "to the right goes back";
    Swipe(0, 251);
    EXPECT_EQ(ShownRoomId(), 3) << "back from the first wraps to the last";
    EXPECT_EQ(view->get_SelectedRoom()->get_RoomId(), 3) << "the step selects the room in the lobby view";
    // The swipe that follows covers 300 units, well over the limit, so the open popup is the one
    // thing that can hold the room at 3.
    GameHall::HallView::PopupOpen = true;
    Swipe(300, 0);
    EXPECT_EQ(ShownRoomId(), 3) << "no swipe while a popup is open";
}

// Rooms 1 and 3 are visible, 2 and 4 hidden. Next goes from 1 past 2 to 3, then past 4 and round
// the end to 1, then to 3 again. Previous goes from 3 back past 2 to 1, which gives 3, 1, 3, 1.
TEST_F(RoomViewTest, TheArrowsSkipHiddenRoomsAndWrap)
{
    AddArt();
    const sr::Ref<GameCore::IRoomInfo> first = AddRoom({.roomId = 1});
    AddRoom({.roomId = 2, .hidden = true});
    AddRoom({.roomId = 3});
    AddRoom({.roomId = 4, .hidden = true});
    const sr::Ref<RoomView> rooms = OpenRooms(first);
    EXPECT_TRUE(Find("Content/Views/RoomView/Switch")->get_activeSelf()) << "two visible rooms show the arrows";
    // Raw pointers are enough here: the buttons belong to the lobby's objects, which stay in place
    // for the length of the test.
    auto* next = Find("Content/Views/RoomView/Switch/Next")->GetComponent<KolviEngine::UI::Button>().Get();
    auto* previous = Find("Content/Views/RoomView/Switch/Previous")->GetComponent<KolviEngine::UI::Button>().Get();
    std::vector<int32_t> shown;
    for (int i = 0; i < 3; ++i)
    {
        Click(next);
        shown.push_back(ShownRoomId());
    }
    Click(previous);
    shown.push_back(ShownRoomId());
    EXPECT_EQ(shown, (std::vector<int32_t>{3, 1, 3, 1}));
}

// The step's search has to end in two special lists: one where the sole visible room is the one
// shown, and one with no visible room at all.
TEST_F(RoomViewTest, OneVisibleRoomHidesTheArrowsAndAStepLandsOnItAgain)
{
    AddArt();
    const sr::Ref<GameCore::IRoomInfo> only = AddRoom({.roomId = 5});
    AddRoom({.roomId = 6, .hidden = true});
    const sr::Ref<RoomView> rooms = OpenRooms(only);
    EXPECT_FALSE(Find("Content/Views/RoomView/Switch")->get_activeSelf());
    // The swipe is long enough to step. It passes hidden room 6, wraps and arrives at room 5
    // again, so hiding the arrows does not switch the swipe off.
    Swipe(300, 0);
    EXPECT_EQ(ShownRoomId(), 5);
    // A list without a visible room keeps the room shown.
    GameCore::RoomList::get_Instance()->Clear();
    AddRoom({.roomId = 8, .hidden = true});
    // By now the list holds hidden room 8 alone, and the shown room 5 is no longer in it. The
    // search must still stop after finding nothing and leave currentRoom as it was.
    rooms->NextRoom();
    EXPECT_EQ(ShownRoomId(), 5);
}

// Prefab and entry class are two separate choices made from the same number. Chair counts 1, 8 and
// 180 share prefab A, yet 8 gets the bundle entry while 1 and 180 get the preset one.
TEST_F(RoomViewTest, TheChairCountChoosesThePrefabAndTheEntryClass)
{
    AddArt();
    const struct
    {
        int32_t chairs;
        const char* prefab;
        bool preset;
    } cases[] = {{1, "RoomEntryA", true},  {3, "RoomEntryB", false}, {4, "RoomEntryB", false},
                 {6, "RoomEntryB", false}, {8, "RoomEntryA", false}, {180, "RoomEntryA", true}};
    BuildLobby();
    for (const auto& c : cases)
    {
        // Cleared for each case so that the count below covers this opening alone. The cases with
        // 3, 4 and 6 chairs follow each other on prefab B, and each must ask for it once more.
        prefabAsks.clear();
        view->ShowHome();
        // The id is built from the chair count (101, 103 up to 280), so each case adds a room of
        // its own to the list instead of updating an earlier one.
        const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({.roomId = 100 + c.chairs, .chairs = c.chairs}));
        ASSERT_TRUE(rooms->entryView) << c.chairs;
        EXPECT_EQ(prefabAsks[c.prefab], 1) << c.chairs;
        EXPECT_EQ(bool(sr::As<PresetRoomEntryView>(rooms->entryView.Get())), c.preset) << c.chairs;
        EXPECT_EQ(rooms->entryView->get_transform()->get_parent().Get(), TransformOf(Find("Content/Views/RoomView/EntryHost")));
    }
    // A missing prefab leaves the view without entry; the next show asks again.
    entryPrefabs.erase("RoomEntryA");
    // Cleared again after the prefab was taken away, so that the last check counts just the two
    // failed asks: one from opening the room and one from the step back.
    prefabAsks.clear();
    // Room 300 is added last, which is what makes a step back from the first room end on it.
    const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({.roomId = 300, .chairs = 8}));
    EXPECT_FALSE(rooms->entryView);
    // The steps start from the game's first room: back from it wraps to this one.
    rooms->PreviousRoom();
    EXPECT_EQ(ShownRoomId(), 300);
    EXPECT_FALSE(rooms->entryView);
    EXPECT_EQ(prefabAsks["RoomEntryA"], 2);
}

// Edges are computed as local position plus the rect's own minimum or maximum. That gives the edge
// in the parent's space whatever the pivot is, so it can be compared with the parent rect
// directly.
TEST_F(RoomViewTest, TheBundleEntryStartsWithItsWingsOneWidthOutsideAndAWideBanner)
{
    AddArt();
    const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({.chairs = 8}));
    auto* entry = sr::As<BundleRoomEntryView>(rooms->entryView.Get());
    ASSERT_TRUE(entry);
    // The entry stretches over its host; its intro has not moved anything yet.
    Tweening::TweenManager::KillAll();
    // Called after the running tweens are stopped. Otherwise the intro begun by OpenRooms could
    // move the pieces again between the reset and the measurements.
    entry->ResetIntro();
    const KolviEngine::Rect parent = entry->ownRect->get_rect();
    EXPECT_EQ(parent.width, 1440);
    // The prefab's banner is built 1200 wide, so this width comes from the entry and not from the
    // prefab.
    EXPECT_EQ(entry->banner->get_rect().width, BundleRoomEntryView::kBannerWidth);
    const float bannerHeight = entry->banner->get_rect().height;
    // With a banner 300 high, its top edge belongs 450 units below the parent's top edge.
    EXPECT_NEAR(entry->banner->get_localPosition().y + entry->banner->get_rect().get_yMax(), parent.get_yMax() - 1.5f * bannerHeight, 0.01f)
        << "the banner's top lies 1.5 heights below the top edge";
    // 240 is the width the wings are built with and 310 is a different one. The second round shows
    // that the reset reads the wing's present width rather than a remembered one.
    for (const float width : {240.0f, 310.0f})
    {
        entry->leftWing->SetSizeWithCurrentAnchors(0, width);
        entry->rightWing->SetSizeWithCurrentAnchors(0, width);
        entry->ResetIntro();
        const KolviEngine::Rect leftParent = sr::As<RectTransform>(entry->leftWing->get_parent().Get())->get_rect();
        const KolviEngine::Rect rightParent = sr::As<RectTransform>(entry->rightWing->get_parent().Get())->get_rect();
        // The left wing's right edge lies on the parent's left edge, so a wing 310 wide starts
        // exactly 310 units outside. The right wing mirrors this.
        EXPECT_NEAR(entry->leftWing->get_localPosition().x + entry->leftWing->get_rect().get_xMax(), leftParent.get_xMin(), 0.01f) << width;
        EXPECT_NEAR(entry->rightWing->get_localPosition().x + entry->rightWing->get_rect().get_xMin(), rightParent.get_xMax(), 0.01f) << width;
        // The reset may move a wing but must not resize it, or the next reset would work from a
        // wrong width.
        EXPECT_EQ(entry->leftWing->get_rect().width, width);
    }
    EXPECT_EQ(entry->badge->get_transform()->get_localPosition(), Vector3(0, -500, 0));
}

// The moments (seconds after the show) at which each piece first moved.
struct IntroTimes
{
    // -1 stands for "not moved yet". Frames are counted from 1, so a recorded time is above zero
    // and cannot be mistaken for it.
    float banner = -1, wings = -1, badge = -1;
};

// A room with 180 chairs gets the preset entry, whose start positions are fixed numbers, so the
// timing can be read from the first frame on which a position differs from its start.
TEST_F(RoomViewTest, TheIntroRunsArtFirstSlideAndLastATenthOfASecondApartWithItsEases)
{
    AddArt();
    const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({.chairs = 180}));
    auto* entry = sr::As<PresetRoomEntryView>(rooms->entryView.Get());
    ASSERT_TRUE(entry);
    // Art applied: sprite 1 to every banner image, 2 and 3 to the wings, 4 to the placeholder.
    ASSERT_EQ(entry->bannerImages->Count(), 2) << "the plain child is skipped";
    // Sprites are compared by identity: AddArt makes a separate object for each name, so a piece
    // of art put on the wrong image would show up here.
    EXPECT_EQ((*entry->bannerImages)[0]->get_sprite().Get(), sprites["7_banner"].Get());
    EXPECT_EQ((*entry->bannerImages)[1]->get_sprite().Get(), sprites["7_banner"].Get());
    EXPECT_EQ(entry->leftWingImage->get_sprite().Get(), sprites["7_left"].Get());
    EXPECT_EQ(entry->rightWingImage->get_sprite().Get(), sprites["7_right"].Get());
    EXPECT_EQ((*entry->placeholderImages)[0]->get_sprite().Get(), sprites["7_hold"].Get());
    EXPECT_EQ(entry->nameText->get_text()->ToUtf8(), "Room1");
    // 100 is the default minimumGold of RoomSpec, which AddRoom puts into the record.
    EXPECT_EQ(entry->amountText->get_text()->ToUtf8(), std::string("100") + RoomEntryView::kAmountSuffix);

    // Again from the preset's start positions, timed from the show.
    Tweening::TweenManager::KillAll();
    entry->RestartIntro();
    Transform* banner = entry->banner->get_transform().Get();
    Transform* left = entry->leftWing->get_transform().Get();
    Transform* right = entry->rightWing->get_transform().Get();
    Transform* badge = entry->badge->get_transform().Get();
    EXPECT_EQ(badge->get_localPosition(), Vector3(0, -500, 0));
    EXPECT_EQ(banner->get_localPosition(), Vector3(0, -600, 0));
    EXPECT_EQ(right->get_localPosition(), Vector3(500, 0, 0));
    // The left wing starts at z 1, unlike the other pieces. The end check expects that 1 to be
    // still there, which it would not be if the tween wrote the whole position.
    EXPECT_EQ(left->get_localPosition(), Vector3(-500, 0, 1));
    entry->Show(entry->room, true);
    IntroTimes moved;
    std::vector<float> bannerY;
    // 30 frames of 0.05 s make 1.5 s, enough for a one-second move that starts 0.2 s after the
    // first one to reach its end, as the position checks after the loop need.
    for (int frame = 1; frame <= 30; ++frame)
    {
        RunFrames(1);
        const float now = frame * kFrameSeconds;
        bannerY.push_back(banner->get_localPosition().y);
        // An exact comparison works because the start position was checked to be exactly -600. The
        // test for a negative time keeps the first moment and ignores later frames.
        if (moved.banner < 0 && banner->get_localPosition().y != -600)
            moved.banner = now;
        if (moved.wings < 0 && left->get_localPosition().x != -500)
            moved.wings = now;
        if (moved.badge < 0 && badge->get_localPosition().y != -500)
            moved.badge = now;
    }
    ASSERT_GT(moved.banner, 0);
    // The steps' waits of 0.1 s, to a frame (the kit's first step of a tween may fall a frame later).
    EXPECT_NEAR(moved.wings - moved.banner, 0.1f, kFrameSeconds + 0.001f);
    // A wait of 0.1 s is two frames. The tolerance allows one frame either way, and the extra
    // 0.001 absorbs float rounding.
    EXPECT_NEAR(moved.badge - moved.wings, 0.1f, kFrameSeconds + 0.001f);
    EXPECT_NEAR(moved.badge - moved.banner, 0.2f, kFrameSeconds + 0.001f);
    // InOutCubic starts slowly: the banner's first frame covers 4 t^3 of 600 (a linear move 30
    // units a frame), and the banner is half way half a second on.
    const size_t first = size_t(std::lround(moved.banner / kFrameSeconds)) - 1;
    // The limit allows for t up to 0.1: 600 * 4 * 0.001 is 2.4 units, plus 0.01 for rounding. At t
    // = 0.05 the curve has covered only 0.3 units, so a linear move of 30 fails clearly.
    EXPECT_LT(bannerY[first] + 600, 600 * 4 * 0.1f * 0.1f * 0.1f + 0.01f);
    // If the first moving frame is at t = 0.05, nine frames later t is 0.5, the middle of the
    // curve, where the banner is at -300. The allowance is 36 units.
    EXPECT_NEAR(bannerY[first + 9], -300, 600 * 0.06f);
    // Compared exactly, so each tween has to finish on its target value and not merely near it.
    EXPECT_EQ(banner->get_localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(badge->get_localPosition(), Vector3(0, 0, 0));
    EXPECT_EQ(left->get_localPosition(), Vector3(0, 0, 1)) << "the wings move on x only";
    EXPECT_EQ(right->get_localPosition(), Vector3(0, 0, 0));
}

// This is the end of the bundle entry's intro, whose start is checked in the reset test: the
// banner's top goes from 1.5 heights below the parent's top to 0.5, a lift of one height, and each
// wing moves inwards by its own width.
TEST_F(RoomViewTest, TheBundleIntroLiftsTheBannerAndBringsEachWingInByItsSize)
{
    AddArt();
    const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({.chairs = 4}));
    auto* entry = sr::As<BundleRoomEntryView>(rooms->entryView.Get());
    ASSERT_TRUE(entry);
    RunSeconds(1.5f);
    const KolviEngine::Rect leftParent = sr::As<RectTransform>(entry->leftWing->get_parent().Get())->get_rect();
    const KolviEngine::Rect rightParent = sr::As<RectTransform>(entry->rightWing->get_parent().Get())->get_rect();
    // The wing's outer edge now meets the parent's edge, where its inner edge was at the start.
    EXPECT_NEAR(entry->leftWing->get_localPosition().x + entry->leftWing->get_rect().get_xMin(), leftParent.get_xMin(), 0.01f);
    EXPECT_NEAR(entry->rightWing->get_localPosition().x + entry->rightWing->get_rect().get_xMax(), rightParent.get_xMax(), 0.01f);
    const KolviEngine::Rect parent = entry->ownRect->get_rect();
    const float height = entry->banner->get_rect().height;
    EXPECT_NEAR(entry->banner->get_localPosition().y + entry->banner->get_rect().get_yMax(), parent.get_yMax() - 0.5f * height, 0.01f);
    EXPECT_NEAR(entry->badge->get_transform()->get_localPosition().y, 0, 0.001f);
    // A step swaps: the placeholder for 0.3 s, then the art again.
    AddRoom({.roomId = 2, .chairs = 4});
    // The new room also has 4 chairs. The step shows it in the entry already there, and the checks
    // below go on using the same entry pointer.
    rooms->NextRoom();
    RunFrames(1);
    EXPECT_FALSE(entry->banner->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(entry->placeholder->get_activeSelf());
    // One frame has already run since the step, so this reaches 0.35 s, just past the 0.3 s swap.
    RunSeconds(0.3f);
    EXPECT_TRUE(entry->banner->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(entry->leftWing->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(entry->placeholder->get_activeSelf());
    EXPECT_EQ(entry->nameText->get_text()->ToUtf8(), "Room2");
}

// Loading is all or nothing: while one of the four sprites is missing, neither the art nor the
// intro appears, and the entry goes on by itself once the last sprite is there.
TEST_F(RoomViewTest, MissingArtIsAskedForEachFrameAndHoldsTheIntroUntilItComes)
{
    AddArt();
    // The reference is kept before the name is erased, so the same sprite can be handed out later
    // and recognised by identity.
    const sr::Ref<KolviEngine::Sprite> right = sprites["7_right"];
    sprites.erase("7_right");
    const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({.chairs = 180}));
    auto* entry = sr::As<PresetRoomEntryView>(rooms->entryView.Get());
    ASSERT_TRUE(entry);
    Tweening::TweenManager::KillAll();
    entry->RestartIntro();
    const int before = artAsks["7_right"];
    // Ten frames should bring ten asks. The check accepts nine, which leaves room for a frame lost
    // at the start.
    RunFrames(10);
    EXPECT_GE(artAsks["7_right"] - before, 9) << "once a frame";
    EXPECT_EQ(entry->banner->get_transform()->get_localPosition(), Vector3(0, -600, 0)) << "the intro waits";
    // The preset applies the base's art: nothing before the load, then all four at once.
    EXPECT_EQ(entry->rightWingImage->get_sprite().Get(), nullptr);
    // The left wing's sprite was available all the time. It is still unset because the preset
    // applies nothing until the whole set is loaded.
    EXPECT_EQ(entry->leftWingImage->get_sprite().Get(), nullptr);
    sprites["7_right"] = right;
    // No new show or restart is called after the sprite returns. The time covers the next frame's
    // ask and the intro that was waiting for it.
    RunSeconds(1.5f);
    EXPECT_TRUE(entry->ArtLoaded());
    EXPECT_EQ(entry->rightWingImage->get_sprite().Get(), right.Get());
    EXPECT_EQ(entry->banner->get_transform()->get_localPosition(), Vector3(0, 0, 0));
}

// The hide comes 0.1 s after the release, which is two frames of 0.05 s. One frame is therefore
// too early for it and three frames are past it.
TEST_F(RoomViewTest, TheHighlightStaysFromPressUntilATenthAfterReleaseAndANewPressKeepsIt)
{
    AddArt();
    const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({}));
    RoomEntryView* entry = rooms->entryView.Get();
    ASSERT_TRUE(entry);
    EXPECT_FALSE(entry->highlight->get_activeSelf());
    const sr::Ref<GameCore::PointerEventRelay> relay = entry->hitArea->get_gameObject()->GetComponent<GameCore::PointerEventRelay>();
    ASSERT_TRUE(relay);
    // The relay's handlers are called directly, with no event data, so the test does not depend on
    // where the pointer is on screen.
    relay->OnPointerDown(nullptr);
    EXPECT_TRUE(entry->highlight->get_activeSelf());
    relay->OnPointerUp(nullptr);
    RunFrames(1);
    EXPECT_TRUE(entry->highlight->get_activeSelf()) << "0.05 s after the release";
    relay->OnPointerDown(nullptr);
    // These three frames go beyond the moment at which the first release would have hidden the
    // highlight, so it stays lit only if the second press dropped that hide.
    RunFrames(3);
    EXPECT_TRUE(entry->highlight->get_activeSelf()) << "the second press cancelled the pending hide";
    relay->OnPointerUp(nullptr);
    RunFrames(3);
    EXPECT_FALSE(entry->highlight->get_activeSelf());
}

// The capacity is chairs times tables, 8 * 10 = 80 with RoomSpec's defaults. A balance of 500
// passes a minimum of 500 but not 501, and a room with 79 players online still takes one more
// while 80 and 81 are full.
TEST_F(RoomViewTest, ATapChecksGoldAndCapacityBeforeAnythingIsSent)
{
    AddArt();
    user->set_Balance(500);
    const struct
    {
        int32_t minimumGold;
        int32_t online;
        const char* tip;
    } cases[] = {
        {501, 0, RoomView::kNotEnoughGoldTip},
        {500, 80, RoomView::kRoomFullTip},
        {500, 81, RoomView::kRoomFullTip},
        {500, 79, RoomView::kConnectingTip},
    };
    BuildLobby();
    int32_t id = 1;
    for (const auto& c : cases)
    {
        view->ShowHome();
        // Each case gets a new id and so a room of its own. The check of the client's room below
        // can then tell this tap's room from an earlier one.
        const sr::Ref<GameCore::IRoomInfo> room = AddRoom({.roomId = id++, .minimumGold = c.minimumGold, .online = c.online});
        const sr::Ref<RoomView> rooms = OpenRooms(room);
        const sr::Ref<GameCore::PointerEventRelay> relay =
            rooms->entryView->hitArea->get_gameObject()->GetComponent<GameCore::PointerEventRelay>();
        relay->OnPointerClick(nullptr);
        EXPECT_EQ(GameHall::TipPanel::Current().text, c.tip) << c.minimumGold << " " << c.online;
        // Peeking does not require a client to exist: after a refused tap there may be none, and
        // the null check below counts that as not connecting.
        const sr::Ref<RoomClient> client = RoomClient::PeekInstance();
        const bool connecting = client && client->get_Room().Get() == room.Get();
        // This compares pointers, not text. It works because the table holds the kConnectingTip
        // constant itself; the same words typed in again as a literal would not be sure to match.
        EXPECT_EQ(connecting, c.tip == RoomView::kConnectingTip) << c.minimumGold << " " << c.online;
    }
    // The last case leaves the shared client with a room set, so it is disposed of before another
    // test can find it.
    RoomClient::DisposeInstance();
}

TEST_F(RoomViewTest, RoomEventsAnswerWithTipsAndAReadyRuleRoomWaitsForItsSchedule)
{
    AddArt();
    // A rule room (bit 20): ready, it loads no tables (the tables' load of a plain room is not
    // run here: the bundle system's load outlives the test).
    const sr::Ref<RoomView> rooms = OpenRooms(AddRoom({.ruleFlags = 0x100000}));
    // Builds a close event for either client. For the room's client, the flag selects the tip:
    // true gives the reconnecting one, false the final failure.
    const auto closed = [](bool flag, ClientKind kind) {
        const sr::Ref<GameCore::ConnectionClosedEvent> event = sr::New<GameCore::ConnectionClosedEvent>();
        event->Success = flag;
        event->Kind = kind;
        return sr::Ref<GameCore::GameEvent>(event);
    };
    // Counted before the first event because an ignored event leaves no other trace: the tip's
    // text alone could not show that nothing new was shown.
    const int shown = GameHall::TipPanel::ShownCount();
    Deliver(closed(true, ClientKind::Hall));
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shown) << "another client's close is not the room's";
    Deliver(closed(true, ClientKind::Room));
    EXPECT_EQ(GameHall::TipPanel::Current().text, RoomView::kRoomLinkLostTip);
    EXPECT_TRUE(GameHall::TipPanel::Current().flag1) << "a waiting tip";
    Deliver(closed(false, ClientKind::Room));
    EXPECT_EQ(GameHall::TipPanel::Current().text, RoomView::kRoomLinkFailedTip);

    const sr::Ref<RoomLoginResultEvent> login = sr::New<RoomLoginResultEvent>();
    login->Success = true;
    Deliver(login);
    EXPECT_TRUE(rooms->loggedIn);
    const int hidden = GameHall::TipPanel::HiddenCount();
    Deliver(sr::New<GameCore::RoomUserUpdatedEvent>());
    EXPECT_EQ(GameHall::TipPanel::HiddenCount(), hidden + 1);
    EXPECT_FALSE(rooms->IsLoadingTables());

    // The room settings land in the store: values four to eight and the two lists.
    const sr::Ref<RoomDetailEvent> detail = sr::New<RoomDetailEvent>();
    // Counted from 0, positions 3 to 7 hold the settings 4 to 8, positions 8 to 10 the first list
    // and positions 11 to 13 the second. The first three values are not stored as settings.
    detail->Values = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 21, 22, 23};
    Deliver(detail);
    GamePlatform::SettingsStore& store = GamePlatform::SettingsStore::GetInstance();
    EXPECT_EQ(store.GetInt(RoomView::kSettingKeys[0], 0), 4);
    EXPECT_EQ(store.GetInt(RoomView::kSettingKeys[4], 0), 8);
    EXPECT_EQ(store.GetIntArray(RoomView::kSettingListKeys[1]), (std::vector<int32_t>{21, 22, 23}));
    // Listeners go with the view.
    view->ShowHome();
    // Counted after the change to home mode, so a tip shown by that change itself would not
    // disturb the comparison. The event delivered next is one that did show a tip while the view
    // was enabled.
    const int shownAfter = GameHall::TipPanel::ShownCount();
    Deliver(closed(true, ClientKind::Room));
    EXPECT_EQ(GameHall::TipPanel::ShownCount(), shownAfter);
    RoomClient::DisposeInstance();
}
TEST_F(RoomViewTest, RuleRoomsAskTheHallForTheirTimeAndDetailWithTheRoomsRecord)
{
    using namespace GameHall::Testing;
    AddArt();
    EventLog events;
    // 0x800000 is bit 23, the scheduled start, and 0x100000 is bit 20. The 0x4 of the third room
    // is neither, so it counts as a plain room. The first two share the values 9 and 4, so one
    // expected record serves both.
    const sr::Ref<GameCore::IRoomInfo> scheduled = AddRoom({.roomId = 1, .ruleFlags = 0x800000, .requiredPlayers = 4, .number8 = 9});
    const sr::Ref<GameCore::IRoomInfo> ruled = AddRoom({.roomId = 2, .ruleFlags = 0x100000, .requiredPlayers = 4, .number8 = 9});
    const sr::Ref<GameCore::IRoomInfo> plain = AddRoom({.roomId = 3, .ruleFlags = 0x4});
    // The user, the game, position 13 and the players a table needs.
    const std::string record = HexI32(77) + HexI32(kGameId) + HexI32(9) + HexI32(4);
    // The scheduled room sends two queries, 52/1 for its time and then 51/0 for its detail. The
    // room with bit 20 sends 51/0 alone, which makes three in all.
    GamePlatform::PeerProcess peer("{\"listeners\":{\"hall\":{\"connections\":[" +
                                   Steps({Expect(52, 1, record), Expect(51, 0, record), Expect(51, 0, record)}) + "]}}}");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", peer.Port("hall"));
    hall->Connect();
    // The connection must stand before the rooms are opened, because showing a room is what sends
    // its queries.
    ASSERT_TRUE(PumpUntil(events, [&] { return hall->IsConnected(); }));
    const sr::Ref<RoomView> rooms = OpenRooms(scheduled);
    rooms->NextRoom();
    rooms->NextRoom();
    EXPECT_EQ(ShownRoomId(), plain->get_RoomId());
    (void)ruled;
    // The condition is never met, so this pumps for the full second. That gives the last queries
    // time to go out, and a wrong query from the plain room time to appear.
    PumpUntil(events, [] { return false; }, std::chrono::seconds(1));
    hall->Close();
    const std::vector<GamePlatform::PeerProcess::Header>& headers = peer.Finish();
    for (const std::string& mismatch : peer.Mismatches())
        ADD_FAILURE() << mismatch;
    // The room queries among the lobby's own requests, in order: the plain room sends none.
    std::vector<std::string> queries;
    for (const std::string& pair : SentPairs(headers))
        if (pair.starts_with("51/") || pair.starts_with("52/"))
            queries.push_back(pair);
    EXPECT_EQ(queries, (std::vector<std::string>{"52/1", "51/0", "51/0"}));
    // The hall client is shared between tests, so it goes before the next test can reuse this
    // connection.
    HallClient::DestroyInstance();
}
TEST_F(RoomViewTest, ATapConnectsAndLogsInAndTheFinishedLoginOfARuleRoomOpensTheMatchView)
{
    using namespace GameHall::Testing;
    AddArt();
    EventLog events;
    // Set before the login is sent, because the scripted peer expects this user id inside the
    // request.
    user->set_UserId(SignInScript::kUserId);
    // One leading value, then three for chair 0, which another user holds. The loop starts at
    // chair 1 and adds three zeros for each remaining chair, so the message has 1 + 3 * kChairs
    // values.
    std::vector<std::string> snapshot{I32(1), I32(SignInScript::kOtherUserId), I32(7), I32(8)};
    for (int chair = 1; chair < SignInScript::kChairs; ++chair)
        snapshot = Join(snapshot, {I32(0), I32(0), I32(0)});
    GamePlatform::PeerProcess peer(
        "{\"listeners\":{\"room\":{\"connections\":[" +
        Steps({Expect(100, 5, HexI32(kGameId) + HexI32(SignInScript::kUserId) + HexI32(0) + HexI32(0) + HexText("", 50)),
               Send({Message(100, 2, 0),
                     Message(101, 1, 0, UserRecordFields(SignInScript::kUserId, SignInScript::kAccount)),
                     Message(101, 3, 3, {U8(0), U8(4), U8(0)}), Message(102, 13, 0, snapshot), Message(100, 4, 0)})}) +
        "]}}}");
    // The room is added after the peer is built because its record needs the port the peer listens
    // on. Bit 20 makes it a rule room, so the finished login leads to the match view and no second
    // bundle is loaded.
    const sr::Ref<GameCore::IRoomInfo> room =
        AddRoom({.chairs = SignInScript::kChairs, .ruleFlags = 0x100000, .port = peer.Port("room")});
    const sr::Ref<RoomView> rooms = OpenRooms(room);
    const int hidden = GameHall::TipPanel::HiddenCount();
    rooms->Enter();
    // Checked before any pumping, so Enter itself must have shown the tip, ahead of any answer
    // from the peer.
    EXPECT_EQ(GameHall::TipPanel::Current().text, RoomView::kConnectingTip);
    // An expectation rather than an assertion: if the match view does not come, the test still
    // closes the client and reports the peer's mismatches, which help to explain why.
    EXPECT_TRUE(PumpUntil(events, [&] { return AppRoot::GetState() == AppState::LobbyMatch; })) << "the match view shows";
    EXPECT_TRUE(rooms->loggedIn);
    // More than one event during the login may hide a tip, so the count is only required to grow.
    EXPECT_GT(GameHall::TipPanel::HiddenCount(), hidden) << "the ready room hides the connecting tip";
    EXPECT_FALSE(rooms->IsLoadingTables());
    EXPECT_EQ(view->get_SelectedRoom().Get(), room.Get());
    RoomClient::get_Instance()->Close();
    const std::vector<GamePlatform::PeerProcess::Header>& headers = peer.Finish();
    for (const std::string& mismatch : peer.Mismatches())
        ADD_FAILURE() << mismatch;
    const std::vector<std::string> sent = SentPairs(headers);
    // front() on an empty vector is undefined, so the test stops here if the peer received
    // nothing.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.front(), "100/5");
    RoomClient::DisposeInstance();
}
} // namespace
} // namespace GameHall::UI
