// The lobby in the running engine: the hall view's binding and modes, the popup host's slots,
// the feature tags, the user badge and the notice list, over a lobby and popup prefabs built in
// the test and a private bus.
#include <algorithm>
#include <cctype>

#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Protocol/NoticeStore.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/Services/ScaleOutCloser.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/GameDownloadPanel.h"
#include "Game/Hall/UI/Lobby/LobbyTestFixture.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/LobbyWidgets.h"
#include "Game/Hall/UI/Lobby/NoticeListPanel.h"
#include "Game/Hall/UI/Lobby/PopupHost.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "UI/Controls/ScrollRect.h"
#include "UI/Testing/FakeDevice.h"
#include "UI/Testing/TestSprites.h"

namespace GameHall::UI
{
// A popup's panel that hides its object as it wakes, as the bank dialog does until it is shown.
class HiddenAsItWakes final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HiddenAsItWakes, KolviEngine::UserBehaviour)
public:
    // Hiding inside Awake undoes the active state the copy came with, so a popup carrying this
    // component ends up visible only if the host activates it after waking it.
    void Awake() { get_gameObject()->SetActive(false); }
};
KV_REFLECT(HiddenAsItWakes, "Kolvi.Game.Hall.Tests", "HiddenAsItWakes", GameCore::kGameAssembly)
{
    KV_M(Awake);
}

namespace
{
using KolviEngine::GameObject;
using KolviEngine::Transform;
using KolviEngine::UI::Button;

using LobbyTest = LobbyFixture;

// The fixture's constructor has already turned 901 off and 902 on, while 903 appears in no switch
// list. The table fixes the rule: one feature that is on is enough to show the widget, an id
// without a switch counts as on, and a tag without features has nothing that is on and hides its
// widget.
TEST_F(LobbyTest, AFeatureTagShowsItsWidgetWhenAnyOfItsFeaturesIsOn)
{
    const struct
    {
        std::vector<int32_t> features;
        bool shown;
    } cases[] = {
        {{kFeatureOff}, false},
        {{kFeatureOff, kFeatureOff}, false},
        {{kFeatureOff, kFeatureOn}, true},
        {{kFeatureUnknown}, true},
        {{}, false},
    };
    for (const auto& c : cases)
    {
        GameObject* widget = NewRectObject("Tagged", canvas);
        const sr::Ref<FeatureTag> tag = widget->AddComponent<FeatureTag>();
        for (const int32_t feature : c.features)
            tag->AddFeature(feature);
        // The ids are added after AddComponent returns, so the widget's state is read only once a
        // frame has run with the complete list.
        RunFrames(1);
        EXPECT_EQ(widget->get_activeSelf(), c.shown) << c.features.size() << " features";
        // True for one row, {901, 901}: the tag must then hold 1 id. The other rows keep their own
        // sizes of 2, 1, 1 and 0.
        const bool repeated = c.features.size() == 2 && c.features[0] == c.features[1];
        EXPECT_EQ(tag->Features().size(), repeated ? 1u : c.features.size()) << "an id added twice is kept once";
        KolviEngine::Object::DestroyImmediate(widget);
    }
}

// The ids switched off are exactly the nonzero features of HallView::kFirstBar and kSecondBar. The
// two entries with feature 0, the first of the first bar and the last of the second, get no tag
// and so must stay visible. A new feature id in either table has to be added to both lists here.
TEST_F(LobbyTest, TheBarsTagTheirButtonsAndUntaggedButtonsAlwaysShow)
{
    // Everything the bars carry off, then the view wakes and its tags start.
    SetSwitches({{3, false}, {5, false}, {7, false}, {2, false}, {1, false}, {9, false}, {8, false}, {11, false},
                 {13, false}, {6, false}});
    BuildLobby();
    RunFrames(1);
    // The ids go back on before the checks, since the settings are one shared instance that the
    // fixture's destructor leaves alone. The tagged buttons are still expected to be hidden, so a
    // tag does not follow a switch that changes after it has started.
    SetSwitches({{3, true}, {5, true}, {7, true}, {2, true}, {1, true}, {9, true}, {8, true}, {11, true}, {13, true}, {6, true}});
    for (int i = 1; i <= 6; ++i)
    {
        EXPECT_EQ(BarButton("Content/FirstBar", i)->get_gameObject()->get_activeSelf(), i == 1) << "first bar " << i;
        EXPECT_EQ(BarButton("Content/SecondBar", i)->get_gameObject()->get_activeSelf(), i == 6) << "second bar " << i;
    }
    EXPECT_FALSE(BarButton("Content/FirstBar", 1)->GetComponent<FeatureTag>());
    // Buttons are named from 1 and the tables are indexed from 0: button 2 is kFirstBar[1] = {3,
    // 3}, hence feature 3. Likewise button 5 of the second bar is kSecondBar[4] = {0, 6}, the
    // share button without a popup slot, which carries a tag all the same.
    EXPECT_EQ(BarButton("Content/FirstBar", 2)->GetComponent<FeatureTag>()->Features(), std::vector<int32_t>{3});
    EXPECT_EQ(BarButton("Content/SecondBar", 5)->GetComponent<FeatureTag>()->Features(), std::vector<int32_t>{6});
}

// Covers the state after the first frame: the views of home mode are on, the other three are off,
// and the gold comes from the balance of 123456789 that the fixture gives its user. The
// application root is added first because without it the lobby enters no mode.
TEST_F(LobbyTest, TheLobbyStartsInHomeModeWithTheBadgeShowingTheGold)
{
    AddAppRoot();
    AppRoot::SetState(AppState::LobbyHome);
    BuildLobby();
    ASSERT_TRUE(view);
    RunFrames(1);
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyHome);
    EXPECT_TRUE(Find(Names::kLobbyCarousel)->get_activeSelf());
    EXPECT_TRUE(Find(Names::kLobbyFirstBar)->get_activeSelf());
    EXPECT_TRUE(Find(Names::kLobbySecondBar)->get_activeSelf());
    EXPECT_TRUE(Find(Names::kLobbyNoticeStore)->get_activeSelf());
    EXPECT_TRUE(Find(Names::kLobbyHomeDecoration)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyRoomView)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyTableView)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyMatchView)->get_activeSelf());
    const sr::Ref<UserBadge> badge = UserBadge::get_Instance();
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->goldText->get_text()->ToUtf8(), "123456789");
    EXPECT_TRUE(view->get_NoticeStore());
    // Slot 2 is HallView::kBindPhoneSlot. The fixture's details hold a confirmed number, so the
    // check at wake-up has no reason to open it.
    EXPECT_FALSE(view->get_PopupHost()->PopupObject(2)) << "a bound phone opens no binding popup";
    // The return button sits on the bottom edge at -10 and opens the logout popup.
    auto* rect = sr::As<KolviEngine::RectTransform>(Find(Names::kLobbyReturnButton)->get_transform().Get());
    // Both vertical anchors at 0 tie the button to its parent's bottom edge, and its height must
    // still be the 80 it was built with: placing the button moves it without resizing it.
    EXPECT_EQ(rect->get_anchorMin().y, 0);
    EXPECT_EQ(rect->get_anchorMax().y, 0);
    EXPECT_EQ(rect->get_rect().height, 80);
    // The prefab may be added this late because the host looks it up when the slot is opened, not
    // when the lobby is built. Slot 6 is HallView::kHomeReturnSlot.
    AddPopupPrefab(6);
    Click(Find(Names::kLobbyReturnButton)->GetComponent<Button>().Get());
    EXPECT_TRUE(view->get_PopupHost()->PopupObject(6));
}

// Builds the lobby twice, once per platform, because the choice between video and static
// background is made while a lobby comes up and is not revisited afterwards in this test.
TEST_F(LobbyTest, TheWindowsPlayerShowsTheStaticBackgroundAndNoWebPageButton)
{
    namespace device = KolviEngine::UI::Testing;
    // The fake device has to be in place before the lobby is built, so that the view reads its
    // platform and not the real one.
    device::InstallFakeDevice();
    BuildLobby();
    RunFrames(1);
    EXPECT_TRUE(Find(Names::kLobbyVideoBackground)->get_activeSelf()) << "the phone plays the video";
    EXPECT_FALSE(Find(Names::kLobbyStaticBackground)->get_activeSelf());
    EXPECT_TRUE(BarButton("Content/FirstBar", 6)->get_gameObject()->get_activeSelf());
    // The first lobby must be gone before the second is built, because one view is live at a time.
    // BuildLobby assigns the member again, so it needs no null in between.
    KolviEngine::Object::DestroyImmediate(lobby);
    device::FakeDevice().platform = 2;
    BuildLobby();
    RunFrames(1);
    EXPECT_FALSE(Find(Names::kLobbyVideoBackground)->get_activeSelf());
    EXPECT_TRUE(Find(Names::kLobbyStaticBackground)->get_activeSelf());
    // This button is kFirstBar[5] = {13, 1}. It was visible in the first round with the same
    // switches, so the platform hides it here, not its feature tag.
    EXPECT_FALSE(BarButton("Content/FirstBar", 6)->get_gameObject()->get_activeSelf());
    // Takes the value 2 out of the fake device again once the checks are done.
    device::FakeDevice().platform = 8;
}

// The selected room is still empty right after the view has woken and is filled during the first
// frame. Code that needs it must therefore not run from another component's Awake. The pointers
// are compared, so the view has to hold the client's own room object and not a copy.
TEST_F(LobbyTest, BackFromAGameTheRoomClientsRoomIsTheSelectedOne)
{
    const sr::Ref<GameCore::RoomInfo> room = sr::New<GameCore::RoomInfo>();
    room->set_GameId(7);
    RoomClient::get_Instance()->SetRoom(room);
    BuildLobby();
    EXPECT_FALSE(view->get_SelectedRoom());
    RunFrames(1);
    EXPECT_EQ(view->get_SelectedRoom().Get(), room.Get());
    // The room client is a shared instance that the fixture does not dispose of. Left alive, it
    // would hand this room to the next lobby that is built.
    RoomClient::DisposeInstance();
}

// The fixture resets the root, which leaves the state at None. A lobby that starts without an
// AppRoot component must leave it there instead of recording home mode.
TEST_F(LobbyTest, WithoutTheApplicationRootTheModeIsNotEntered)
{
    BuildLobby();
    RunFrames(1);
    EXPECT_EQ(AppRoot::GetState(), AppState::None);
}

// The popup is asked for only when both conditions hold: the number is unconfirmed and none is
// stored. The second and third rows each lift one condition, and either is enough to keep the
// popup closed.
TEST_F(LobbyTest, AnUnconfirmedProfileWithoutANumberIsAskedToBindOne)
{
    const struct
    {
        bool confirmed;
        const char* phone;
        bool asked;
    } cases[] = {{false, "", true}, {false, "13800000000", false}, {true, "", false}};
    for (const auto& c : cases)
    {
        details->SetFlag(HallView::kPhoneConfirmedFlag, c.confirmed ? 1 : 0);
        details->SetText(HallView::kPhoneTextIndex, sr::String::FromUtf8(c.phone));
        // The prefab comes before the lobby because the binding popup opens while the view wakes:
        // the check below runs without a frame. Added later, the slot would stay empty even in the
        // row that expects it.
        AddPopupPrefab(2);
        BuildLobby();
        EXPECT_EQ(view->get_PopupHost()->PopupObject(2) != nullptr, c.asked) << c.confirmed << " " << c.phone;
        KolviEngine::Object::DestroyImmediate(lobby);
        // The fixture's destructor destroys whatever this member points to, so it must not keep
        // the address of a lobby that is already gone.
        lobby = nullptr;
        EXPECT_FALSE(HallView::get_Instance());
    }
}

// Walks home, room, table, match and home again in one lobby, so each step also shows that the
// mode before it was left properly.
TEST_F(LobbyTest, TheModesShowTheirViewsAndRecordTheState)
{
    AddAppRoot();
    BuildLobby();
    RunFrames(1);
    // Calls the completion directly instead of LoadRoomView, which keeps the loading of a room's
    // bundle out of the test.
    view->OnRoomViewLoaded();
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyRoom);
    EXPECT_TRUE(Find(Names::kLobbyRoomView)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyCarousel)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyFirstBar)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyNoticeStore)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyHomeDecoration)->get_activeSelf());
    // Outside home mode the return button hangs from the top edge, so its anchor goes from 0 to 1.
    // The inset then counts from that edge.
    auto* rect = sr::As<KolviEngine::RectTransform>(Find(Names::kLobbyReturnButton)->get_transform().Get());
    EXPECT_EQ(rect->get_anchorMin().y, 1) << "the top edge";
    view->OnTableViewLoaded();
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyTable);
    EXPECT_TRUE(Find(Names::kLobbyTableView)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyRoomView)->get_activeSelf());
    // The start time is only stored for the match view to read. 1234 has no meaning beyond coming
    // back unchanged from get_MatchStart.
    view->ShowDetail(1234);
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyMatch);
    EXPECT_TRUE(Find(Names::kLobbyMatchView)->get_activeSelf());
    EXPECT_EQ(view->get_MatchStart(), 1234);
    view->ShowHome();
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyHome);
    EXPECT_FALSE(Find(Names::kLobbyTableView)->get_activeSelf());
    EXPECT_FALSE(Find(Names::kLobbyMatchView)->get_activeSelf());
    EXPECT_TRUE(Find(Names::kLobbyCarousel)->get_activeSelf());
}

// The flag is static and outlives any single view. It is set by hand before each transition, so a
// false afterwards can only come from the view: first as it wakes, without a frame having run,
// then as it is destroyed.
TEST_F(LobbyTest, ThePopupFlagIsClearedWhenTheViewWakesAndGoes)
{
    GameHall::HallView::PopupOpen = true;
    BuildLobby();
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
    GameHall::HallView::PopupOpen = true;
    KolviEngine::Object::DestroyImmediate(lobby);
    lobby = nullptr;
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
    EXPECT_FALSE(HallView::get_Instance());
}

// Popups are made once and kept. Hiding the popup between the two calls shows that the second
// opening activates the kept object again, and a made count of 1 that no second copy was built and
// thrown away.
TEST_F(LobbyTest, ASlotOpenedTwiceMakesOnePopupAndShowsItAgain)
{
    BuildLobby();
    AddPopupPrefab(6);
    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    host->ShowLogout();
    const sr::Ref<GameObject> popup = host->PopupObject(6);
    ASSERT_TRUE(popup);
    popup->SetActive(false);
    host->ShowLogout();
    EXPECT_EQ(host->PopupObject(6).Get(), popup.Get());
    EXPECT_EQ(host->get_MadeCount(), 1);
    EXPECT_TRUE(popup->get_activeSelf());
    EXPECT_EQ(popup->get_transform()->get_parent().Get(), host->get_transform().Get());
    // Slot 6 carries the opening and closing components on its root, stretched over the host.
    EXPECT_TRUE(popup->GetComponent<PopupScaleIn>());
    EXPECT_TRUE(popup->GetComponent<ScaleOutCloser>());
    auto* rect = sr::As<KolviEngine::RectTransform>(popup->get_transform().Get());
    EXPECT_EQ(rect->get_anchorMin(), KolviEngine::Vector2(0, 0));
    EXPECT_EQ(rect->get_anchorMax(), KolviEngine::Vector2(1, 1));
}

// The first tap on a bar button shows its popup, also one whose panel hides it as it wakes; the
// private table popup alone is only made, for its data operation to open.
TEST_F(LobbyTest, APopupThatHidesItselfAsItWakesShowsOnItsFirstOpening)
{
    BuildLobby();
    // Prefabs out of the scene, as the resources hold them: they wake only as copies.
    parked->SetActive(false);
    AddPopupPrefab(6)->AddComponent<HiddenAsItWakes>();
    // The prefabs are active themselves and only their parent is not, so a copy placed under the
    // active host wakes at once and hides itself there. Slot 6 must be visible after that, while
    // slot 21 must stay as its Awake left it.
    AddPopupPrefab(21)->AddComponent<HiddenAsItWakes>();
    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    host->ShowLogout();
    ASSERT_TRUE(host->PopupObject(6));
    EXPECT_TRUE(host->PopupObject(6)->get_activeSelf());
    host->ShowPopup(21);
    ASSERT_TRUE(host->PopupObject(21));
    EXPECT_FALSE(host->PopupObject(21)->get_activeSelf());
}

TEST_F(LobbyTest, APopupWhoseClassIsNotInTheGameIsItsPrefabOnlyWithALogLine)
{
    BuildLobby();
    // The panels come one by one: take the first popup whose class the game does not hold yet.
    const PopupSlot* missing = nullptr;
    // Searches the table instead of naming a slot, so the test keeps working as classes are added.
    // Entries without a prefab are passed over because AddPopupPrefab would have no path to
    // register.
    for (const PopupSlot& entry : HallPopupHost::Slots())
        if (entry.prefab && !sr::FindClassAnywhere(kUiNamespace, entry.className))
        {
            missing = &entry;
            break;
        }
    if (!missing)
        GTEST_SKIP() << "every popup's class is in the game";
    AddPopupPrefab(missing->slot);
    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    host->ShowPopup(missing->slot);
    ASSERT_TRUE(host->PopupObject(missing->slot));
    // The object exists but has no panel component, so callers of PopupComponent must expect null
    // even for a slot that was opened.
    EXPECT_FALSE(host->PopupComponent(missing->slot));
    EXPECT_TRUE(Logged(std::string(missing->className) + " is not in the game: slot " + std::to_string(missing->slot)));
}

// The counterpart of slot 6: an entry with a standardChild puts the scaling components on that
// child and leaves the popup's own rectangle alone. AddPopupPrefab names the child from the same
// entry, so the Find below meets it.
TEST_F(LobbyTest, TheGoldExchangeCarriesItsOpeningAndClosingOnItsWindowAndIsNotStretched)
{
    BuildLobby();
    AddPopupPrefab(17);
    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    host->ShowGoldExchange();
    const sr::Ref<GameObject> popup = host->PopupObject(17);
    ASSERT_TRUE(popup);
    EXPECT_FALSE(popup->GetComponent<PopupScaleIn>());
    // Slots are numbered from 1 and the table is indexed from 0, so slot 17 is entry 16.
    const char* window = HallPopupHost::Slots()[16].standardChild;
    ASSERT_TRUE(window);
    EXPECT_TRUE(popup->get_transform()->Find(sr::String::FromUtf8(window).Get())->GetComponent<PopupScaleIn>());
    EXPECT_NE(sr::As<KolviEngine::RectTransform>(popup->get_transform().Get())->get_anchorMax(), KolviEngine::Vector2(1, 1));
}

// No prefab is registered for slot 5, entry 4 of the table. The opening must fail softly: the slot
// stays empty, so a later opening can try again, and the log names the path that was not found.
TEST_F(LobbyTest, AMissingPrefabIsLoggedAndLeavesTheSlotEmpty)
{
    BuildLobby();
    view->get_PopupHost()->ShowBank();
    EXPECT_FALSE(view->get_PopupHost()->PopupObject(5));
    EXPECT_TRUE(Logged(HallPopupHost::Slots()[4].prefab));
}

TEST_F(LobbyTest, TheBarsAndTheDecorationOpenTheirSlots)
{
    BuildLobby();
    RunFrames(1);
    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    // The rows follow HallView's tables: FirstBar 5 is kFirstBar[4] = {12, 2} and opens slot 12,
    // SecondBar 4 is kSecondBar[3] = {11, 13} and opens slot 11. The second bar's fifth button is
    // left out because its slot is 0 and it shares instead of opening a popup.
    const struct
    {
        const char* bar;
        int index;
        int32_t slot;
    } cases[] = {{"Content/FirstBar", 1, 7}, {"Content/FirstBar", 2, 3}, {"Content/FirstBar", 5, 12},
                 {"Content/SecondBar", 1, 18}, {"Content/SecondBar", 4, 11}, {"Content/SecondBar", 6, 9}};
    for (const auto& c : cases)
    {
        AddPopupPrefab(c.slot);
        Click(BarButton(c.bar, c.index));
        EXPECT_TRUE(host->PopupObject(c.slot)) << c.bar << " " << c.index;
    }
    // Slot 19 is the last entry of HallView::kDecorationSlots.
    AddPopupPrefab(19);
    Click(Find("HomeDecoration/Application")->GetComponent<Button>().Get());
    EXPECT_TRUE(host->PopupObject(19));
}

TEST_F(LobbyTest, AWheelOfferShowsTheWheelUnlessTakenOrEmpty)
{
    BuildLobby();
    RunFrames(1);
    // The prefab is registered before the offers that must be refused. The empty slot after them
    // then proves a refusal and not merely a missing prefab.
    AddPopupPrefab(HallPopupHost::kWheelSlot);
    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    // Only the first value is the amount the host judges here. Deliver posts the event and updates
    // the bus at once, so the host has reacted by the time the lambda returns.
    const auto offer = [this](bool taken, int64_t amount) {
        const sr::Ref<QueryOneEvent> event = sr::New<QueryOneEvent>();
        event->Flag = taken;
        event->Values = {amount, 0};
        Deliver(event);
    };
    // Each refused offer breaks one condition: the first is already taken, the other two have an
    // amount that is not above zero.
    offer(true, 500);
    offer(false, 0);
    offer(false, -5);
    EXPECT_FALSE(host->PopupObject(HallPopupHost::kWheelSlot));
    offer(false, 500);
    EXPECT_TRUE(host->PopupObject(HallPopupHost::kWheelSlot));
    host->HideLuckyWheel();
    // Hiding only deactivates the wheel. The slot keeps its object, which is why it can still be
    // read through here.
    EXPECT_FALSE(host->PopupObject(HallPopupHost::kWheelSlot)->get_activeSelf());
}

TEST_F(LobbyTest, TheBadgeShowsTheGoldAsPlainDigits)
{
    BuildLobby();
    const sr::Ref<UserBadge> badge = UserBadge::get_Instance();
    // 12345678901 does not fit into 32 bits, so it catches a narrowing of the 64-bit balance on
    // its way to the text. It would also catch digit grouping, and -42 a lost sign.
    for (const auto& [gold, shown] : std::vector<std::pair<int64_t, std::string>>{
             {0, "0"}, {12345678901, "12345678901"}, {-42, "-42"}})
    {
        user->set_Balance(gold);
        badge->RefreshGold();
        EXPECT_EQ(badge->goldText->get_text()->ToUtf8(), shown);
    }
}

// The balance is changed before each event, so the text tells whether the badge reacted: it goes
// to 5, stays at 5 while the badge is disabled, and reaches 6 on enabling without another event.
// That refresh makes up for the events missed in between.
TEST_F(LobbyTest, AMoneyEventRefreshesTheBadgeOnlyWhileItIsEnabled)
{
    BuildLobby();
    RunFrames(1);
    const sr::Ref<UserBadge> badge = UserBadge::get_Instance();
    user->set_Balance(5);
    Deliver(sr::New<GameCore::FeatureResultAEvent>());
    EXPECT_EQ(badge->goldText->get_text()->ToUtf8(), "5");
    badge->get_gameObject()->SetActive(false);
    user->set_Balance(6);
    Deliver(sr::New<GameCore::FeatureResultAEvent>());
    EXPECT_EQ(badge->goldText->get_text()->ToUtf8(), "5");
    badge->get_gameObject()->SetActive(true);
    EXPECT_EQ(badge->goldText->get_text()->ToUtf8(), "6") << "enabling shows the gold at once";
}

TEST_F(LobbyTest, APortraitInTheLoadersCacheBecomesTheHeadSpriteInStart)
{
    const sr::Ref<KolviEngine::Sprite> portrait = KolviEngine::UI::Testing::NewSprite(8, 8, 100);
    // Stored under 77, the id of the fixture's user, and before the lobby is built, since the
    // badge looks in the cache while it starts. The fixture's destructor clears the portraits
    // again.
    GameCore::UserList::get_Instance()->SetPortrait(77, portrait);
    BuildLobby();
    RunFrames(1);
    const sr::Ref<UserBadge> badge = UserBadge::get_Instance();
    EXPECT_EQ(badge->HeadSprite.Get(), portrait.Get());
    EXPECT_EQ(badge->headImage->get_sprite().Get(), portrait.Get());
    const sr::Ref<KolviEngine::Sprite> uploaded = KolviEngine::UI::Testing::NewSprite(4, 4, 100);
    // A head set later replaces the cached portrait on the image at once, without a frame.
    badge->SetHead(uploaded);
    EXPECT_EQ(badge->headImage->get_sprite().Get(), uploaded.Get());
}

TEST_F(LobbyTest, ATapOnTheBadgeOpensThePersonalPopup)
{
    BuildLobby();
    RunFrames(1);
    AddPopupPrefab(UserBadge::kPersonalSlot);
    const sr::Ref<GameCore::PointerEventRelay> relay =
        Find(Names::kLobbyBadge)->GetComponent<GameCore::PointerEventRelay>();
    ASSERT_TRUE(relay);
    // The click is handed straight to the relay with no event data, so the badge's handler must
    // not read any.
    relay->OnPointerClick(nullptr);
    EXPECT_TRUE(view->get_PopupHost()->PopupObject(UserBadge::kPersonalSlot));
}

TEST_F(LobbyTest, TheGameLogoIsTheBuiltInPictureInTheHallAndForAGameWithoutALogo)
{
    const sr::Ref<KolviEngine::Sprite> builtin = KolviEngine::UI::Testing::NewSprite(8, 8, 100);
    // AddPrefab registers any engine object under its lower-cased path, so it serves for a sprite
    // as well.
    AddPrefab(GameLogoImage::kBuiltinSprite, builtin.Get());
    // The first pair is the hall itself, the second a game entered as scene 7 that has no logo of
    // its own. Both must end with the same built-in sprite.
    for (const auto& [scene, enterGame] : std::vector<std::pair<const char*, bool>>{{"Lobby", false}, {"7", true}})
    {
        SceneLoader::LoadScene(sr::String::FromUtf8(scene).Get(), enterGame);
        GameObject* parent = NewRectObject("Frame", canvas);
        Place(parent, 0, 0, 300, 200);
        const sr::Ref<KolviEngine::UI::Image> image = Part<KolviEngine::UI::Image>("Logo", parent, 20, 20);
        image->get_gameObject()->AddComponent<GameLogoImage>();
        RunFrames(1);
        EXPECT_EQ(image->get_sprite().Get(), builtin.Get()) << scene;
        const KolviEngine::Rect stretched = sr::As<KolviEngine::RectTransform>(image->get_transform().Get())->get_rect();
        // The image is made 20 wide inside a parent of 300, so a width of 300 can only come from
        // the component stretching it.
        EXPECT_EQ(stretched.width, 300) << "stretched over its parent";
        KolviEngine::Object::DestroyImmediate(parent);
    }
    // The scene loader keeps the last scene beyond this test, so it is put back from game 7 to the
    // lobby.
    SceneLoader::LoadScene(sr::String::FromUtf8("Lobby").Get(), false);
}

TEST_F(LobbyTest, TheNoticeStoreKeepsOneNoticeAnIdInIdOrder)
{
    const sr::Ref<NoticeStore> store = NewRectObject("Store", canvas)->AddComponent<NoticeStore>();
    // 5 is put twice and the ids arrive out of order, one of them negative. Three entries must
    // remain, sorted as signed numbers: -2, 5, 9.
    for (const int64_t id : {5, -2, 9, 5})
        store->Put({id, u"title " + sr::Utf8ToUtf16(std::to_string(id)), u"", u""});
    store->Put({9, u"replaced", u"", u""});
    std::vector<int64_t> ids;
    for (const NoticeEntry& entry : store->Entries())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<int64_t>{-2, 5, 9}));
    EXPECT_EQ(store->Find(9)->title, u"replaced");
    EXPECT_FALSE(store->Find(6));
    store->Clear();
    EXPECT_EQ(store->Count(), 0);
}

TEST_F(LobbyTest, TheNoticeListPlacesItsRowsAndShowsANoticeByItsId)
{
    AddNoticePrefabs();
    BuildLobby();
    const sr::Ref<NoticeStore> store = view->get_NoticeStore();
    // Filled from 10 down to 1, so that rows in ascending order prove the store's sorting and not
    // the order of arrival.
    for (int64_t id = 10; id >= 1; --id)
        store->Put({id, u"title " + sr::Utf8ToUtf16(std::to_string(id)), u"text of " + sr::Utf8ToUtf16(std::to_string(id)), u"second"});
    const sr::Ref<HallPopupHost> host = view->get_PopupHost();
    host->ShowNoticeList();
    const sr::Ref<NoticeListPanel> panel = sr::Ref<NoticeListPanel>(sr::As<NoticeListPanel>(host->PopupComponent(15).Get()));
    ASSERT_TRUE(panel);
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    ASSERT_EQ(panel->listContent->get_childCount(), 10);
    for (int32_t i = 0; i < 10; ++i)
    {
        const sr::Ref<Transform> row = panel->listContent->GetChild(i);
        // Rows start at 180 and step down by 100: row 0 lies at 180, row 1 at 80 and row 9 at 180
        // - 900 = -720.
        EXPECT_EQ(row->get_localPosition().y, 180 - 100 * i);
        const sr::Ref<NoticeListItem> item = row->GetComponent<NoticeListItem>();
        EXPECT_EQ(item->get_NoticeId(), i + 1) << "in id order";
        EXPECT_EQ(item->titleText->get_text()->ToUtf8(), "title " + std::to_string(i + 1));
    }
    EXPECT_EQ(panel->listContent->GetChild(9)->get_localPosition().y, -720);
    // Child 2 is the third row and therefore holds id 3. The detail text below shows that the tap
    // passes on the notice's id and not the row's index.
    Click(panel->listContent->GetChild(2)->GetComponent<Button>().Get());
    EXPECT_TRUE(panel->IsShowingDetail());
    EXPECT_EQ(panel->detailText->get_text()->ToUtf8(), "text of 3");
    // One scroll area serves both faces, so its content must change along with them. If it kept
    // the list, dragging would move the hidden rows instead of the text.
    EXPECT_EQ(panel->scroll->get_content().Get(), panel->detailArea.Get());
    EXPECT_TRUE(panel->backButton->get_gameObject()->get_activeSelf());
    Click(panel->backButton.Get());
    EXPECT_FALSE(panel->IsShowingDetail());
    EXPECT_EQ(panel->scroll->get_content().Get(), panel->listContent.Get());
    // An id no longer held logs and leaves the list face.
    panel->ShowNotice(99);
    EXPECT_FALSE(panel->IsShowingDetail());
    EXPECT_TRUE(Logged("no notice with the id 99"));
    // Closing and opening again shows the list without building the rows again.
    panel->ShowNotice(1);
    panel->Close();
    // Close only begins the closing. The object is hidden and the popup flag cleared when it has
    // run out, so time must pass before the checks.
    RunSeconds(0.6f);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
    // The store now holds 11 notices, yet 10 rows are expected below: rows are built on the first
    // opening only, and a notice that arrives later gets none in this panel.
    store->Put({11, u"late", u"late", u"late"});
    host->ShowNoticeList();
    EXPECT_FALSE(panel->IsShowingDetail());
    EXPECT_EQ(panel->listContent->get_childCount(), 10);
}

// The row has a title but no subtitle. Bind must then stop before it adds the button, so a
// half-built row offers nothing to tap, and the log names the missing child.
TEST_F(LobbyTest, ARowWithoutItsTextsLogsAndIgnoresTaps)
{
    GameObject* row = NewRectObject("Row", canvas);
    TextPart(Names::kNoticeRowTitle, row);
    const sr::Ref<NoticeListItem> item = row->AddComponent<NoticeListItem>();
    item->Bind({5, u"title", u"text", u"second"});
    EXPECT_FALSE(item->IsInitialised());
    EXPECT_FALSE(row->GetComponent<Button>());
    EXPECT_TRUE(Logged(Names::kNoticeRowSubtitle));
}
// The lobby entered after a real sign-in against the scripted entry and hall servers: home mode
// (state 2), the badge with the signed-in gold, and the number lists asked for (136/4 with the
// user id).
class SignedInLobbyTest : public LobbyTest
{
protected:
    // This body runs before the event log member is destroyed and before the fixture's own
    // destructor, so the hall client goes while the log still exists. The configuration is reset
    // so that the next test does not keep the peer's port.
    ~SignedInLobbyTest() override
    {
        HallClient::DestroyInstance();
        ServerConfig::get_Instance() = ServerConfig{};
        GameCore::CurrentUser::get_Instance()->set_LoggedIn(false);
    }
    // The steps cannot be reordered, as each needs the result awaited before it: the entry
    // server's address event, then the hall connection, then the account result, then the logon.
    // It returns void because ASSERT_TRUE leaves a function with a plain return.
    void SignIn(const sr::Ref<HallClient>& hall)
    {
        namespace Script = Testing::SignInScript;
        hall->ConnectEntry();
        ASSERT_TRUE(Testing::PumpUntil(events, [&] { return events.Count<GameCore::ServerAddressEvent>() > 0; }));
        hall->Connect();
        ASSERT_TRUE(Testing::PumpUntil(events, [&] {
            return Testing::HasConnectionEvent<GameCore::ConnectionResultEvent>(events, true, ClientKind::Hall);
        }));
        LoginFields fields;
        fields.account = u"player01";
        fields.passwordDigest = sr::Utf8ToUtf16(Script::Digest());
        HallClient::LoginRequest(LoginKind::Account, fields);
        ASSERT_TRUE(Testing::PumpUntil(events, [&] { return events.Count<AccountResultEvent>() > 0; }));
        const Testing::EventLog::Texts& texts = events.TextsOf(events.Last<AccountResultEvent>().Get());
        // The logon is sent with the account and digest taken from the account result, not with
        // the fields typed in above.
        hall->SendLogon(texts.account, texts.digest);
        ASSERT_TRUE(Testing::PumpUntil(events, [&] { return events.Count<LogonResultEvent>() > 0; }));
        ASSERT_TRUE(events.Last<LogonResultEvent>()->Success);
    }

    Testing::EventLog events;
    Testing::InstalledGameVersions versions{Testing::SignInScript::kKindId};
};

TEST_F(SignedInLobbyTest, TheLobbyAfterSignInIsHomeWithTheBadgesGoldStartsThePrefetchAndAsksForTheNumberLists)
{
    namespace Script = Testing::SignInScript;
    HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
    // The peer plays both servers. After the sign-in steps, its single hall connection expects
    // command 136/4 carrying the user id, which the lobby has to send by itself.
    GamePlatform::PeerProcess peer("{\"time_limit\":30,\"listeners\":{\"entry\":{\"connections\":[" + Script::EntrySteps() +
                                   "]},\"hall\":{\"connections\":[[" + Script::HallSignInSteps() + "," +
                                   Testing::Expect(136, 4, Testing::HexI32(Script::kUserId)) + "]]}}}");
    // Only the entry server's port is configured, and it must be set before the client first
    // connects.
    ServerConfig::get_Instance().Port = peer.Port("entry");
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    SignIn(hall);
    // The sign-in replaced the fixture's user with the signed-in one.
    AddAppRoot();
    AppRoot::SetState(AppState::LobbyHome);
    const std::shared_ptr<GameCore::BundlePrefetcher> prefetcher = GameCore::BundlePrefetcher::Create();
    // Installed before the lobby is built, because the view's start is what sets its thread
    // running.
    GameCore::BundlePrefetcher::Install(prefetcher);
    BuildLobby();
    RunFrames(1);
    EXPECT_TRUE(prefetcher->IsThreadRunning()) << "the lobby's start starts the background prefetch (local-area network)";
    // A moment for the requests to reach the peer.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    // The condition is nothing but the deadline, so this pumps events for 300 ms. The result is
    // not checked, since running out of time is the normal end.
    Testing::PumpUntil(events, [until] { return std::chrono::steady_clock::now() >= until; });
    EXPECT_EQ(AppRoot::GetState(), AppState::LobbyHome);
    EXPECT_EQ(UserBadge::get_Instance()->goldText->get_text()->ToUtf8(), std::to_string(Script::kGold));
    // The peer is finished before its records are judged, so that the mismatches and headers are
    // complete.
    const std::vector<GamePlatform::PeerProcess::Header>& headers = peer.Finish();
    // The streamed message is evaluated only when the check fails, so front() is never called on
    // an empty list.
    EXPECT_TRUE(peer.Mismatches().empty()) << peer.Mismatches().front();
    const auto sent = [&headers](int32_t main, int32_t sub) {
        return std::any_of(headers.begin(), headers.end(), [main, sub](const GamePlatform::PeerProcess::Header& header) {
            return header.listener == "hall" && header.fields[1] == main && header.fields[2] == sub;
        });
    };
    EXPECT_TRUE(sent(136, 4));
    EXPECT_TRUE(sent(134, 1)) << "the popup host asks whether a wheel prize waits";
}
} // namespace
} // namespace GameHall::UI

namespace GameHall::UI
{
TEST_F(LobbyTest, TheLobbyMakesItsCarouselMarqueeWebFormAndContactPanelAndTheirOpenersShowThem)
{
    // Registered before the lobby is built, because the view makes these objects while it wakes:
    // the checks below run without a frame.
    AddLobbyObjectPrefabs();
    BuildLobby();
    // The carousel of the home mode, made in its place, opens a chosen game's popup.
    ASSERT_TRUE(view->carousel);
    EXPECT_EQ(view->carousel->get_transform()->get_parent(), Find(Names::kLobbyCarousel)->get_transform());
    EXPECT_TRUE(view->carousel->OnGameChosen);
    ASSERT_TRUE(view->marquee);
    EXPECT_TRUE(view->marquee->marqueeText);
    ASSERT_TRUE(view->webForm);
    ASSERT_TRUE(view->contact);
    EXPECT_FALSE(view->webForm->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(view->contact->get_gameObject()->get_activeSelf());
    EXPECT_EQ(view->contact->get_Anchor(), Find(Names::kLobbyContactAnchor)->get_transform());
    const std::string opener = std::string(Names::kLobbyHomeDecoration) + "/";
    Button* form = Find((opener + Names::kLobbyObjectButtons[0]).c_str())->GetComponent<Button>().Get();
    Click(form);
    EXPECT_TRUE(view->webForm->get_gameObject()->get_activeSelf());
    // The same button opens and closes the form, whereas the contact panel's button below only
    // shows its panel.
    Click(form);
    EXPECT_FALSE(view->webForm->get_gameObject()->get_activeSelf());
    // Cleared by hand so that the true expected below can only come from the contact panel and not
    // from the form used before it.
    GameHall::HallView::PopupOpen = false;
    Click(Find((opener + Names::kLobbyObjectButtons[1]).c_str())->GetComponent<Button>().Get());
    EXPECT_TRUE(view->contact->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
}

TEST_F(LobbyTest, TheDownloadPopupsStoredSelectionReloadsTheLobbysCarousel)
{
    // The carousel reads its stored selection.
    GamePlatform::PreferencesDouble preferences;
    AddLobbyObjectPrefabs();
    BuildLobby();
    AddPopupPrefab(1);
    view->get_PopupHost()->ShowGameDownload();
    const sr::Ref<GameDownloadPanel> panel = sr::Cast<GameDownloadPanel>(view->get_PopupHost()->PopupComponent(1));
    ASSERT_TRUE(panel);
    // The host has to connect both callbacks when it makes the panel. Only the second is invoked
    // here.
    ASSERT_TRUE(panel->onSelectionStored);
    ASSERT_TRUE(panel->onLobbyRefresh);
    // The carousel may already have logged the same line when the lobby came up. Clearing the log
    // leaves the callback as its only possible source.
    log.Clear();
    panel->onLobbyRefresh->Invoke();
    // The carousel read its entries again and showed them.
    EXPECT_TRUE(Logged("showing 0 games"));
}
} // namespace GameHall::UI
