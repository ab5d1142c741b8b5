/*
 * Runs the lobby screen: waking binds the children found by path, and afterwards the view moves
 * between home, room, table and match modes by showing one set of objects and hiding others. Each
 * mode switch also sets the application state and replaces the return button's action. The room
 * and table loaders fetch a bundle for the selected room first, and the load's callback makes the
 * switch. One static reference holds the live view, and callbacks without a target of their own go
 * through it. Start relies on the bindings made in Awake, because it may re-enter a mode at once.
 */
#include "Game/Hall/UI/Lobby/HallView.h"

#include <string>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameCatalog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/RemoteSettings.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/GameCarousel.h"
#include "Game/Hall/UI/Lobby/GameIcon.h"
#include "Game/Hall/UI/Lobby/LobbyWidgets.h"
#include "Game/Hall/UI/Lobby/MatchRoomView.h"
#include "Game/Hall/UI/Lobby/RoomView.h"
#include "Game/Hall/UI/Lobby/TableListView.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Hall/UI/ScenePrefab.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Bridge/PlatformUtil.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::Transform;
using Action = KolviEngine::EngineAction<>;

// The parent edges of `SetInsetAndSizeFromParentEdge`.
constexpr int32_t kEdgeTop = 2;
constexpr int32_t kEdgeBottom = 3;

// Made on first use, so it does not depend on the order in which static objects are set up.
sr::StaticRef<HallView>& LiveView()
{
    static sr::StaticRef<HallView> view;
    return view;
}

// Skips null and destroyed objects, so the mode switches can pass parts that were not found
// without testing each one.
void SetActive(GameObject* object, bool active)
{
    if (KolviEngine::Object::IsTruthy(object))
        object->SetActive(active);
}
} // namespace

KV_REFLECT(HallView, kUiNamespace, "HallView", GameCore::kGameAssembly)
{
    KV_F(gameCarousel);
    KV_F(carousel);
    KV_F(marquee);
    KV_F(webForm);
    KV_F(contact);
    KV_F(roomView);
    KV_F(tableView);
    KV_F(matchView);
    KV_F(returnButton);
    KV_F(popupHost);
    KV_F(selectedRoom);
    KV_F(noticeStore);
    KV_F(videoPlayer);
    KV_F(staticBackground);
    KV_F(secondBar);
    KV_F(firstBar);
    KV_F(homeDecoration);
    KV_F(matchStart);
    KV_F(videoPrepared);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(ShowHome);
    KV_M(LoadRoomView);
    KV_M(OnRoomViewLoaded);
    KV_M(LoadTableView);
    KV_M(OnTableViewLoaded);
    KV_M(RefreshMoney);
    KV_M(ReloadCarousel);
    KV_M(ReloadAndRefreshCarousel);
    KV_M(ToggleWebForm);
    KV_M(ShowContact);
    KV_M(OnHomeReturn);
    KV_M(OnShare);
}

sr::Ref<HallView> HallView::get_Instance()
{
    // The static reference can outlast the engine object, so a destroyed view is reported as null
    // rather than handed out.
    HallView* view = LiveView().Get();
    return KolviEngine::Object::IsTruthy(view) ? sr::Ref<HallView>(view) : nullptr;
}

void HallView::Awake()
{
    // Set before the children are bound, so that components waking during the binding can already
    // find this view.
    LiveView() = this;
    // The flag is static and outlasts a view; clearing it here and in OnDestroy keeps an earlier
    // lobby's popup from counting as open. The full name is needed because HallView alone means
    // the UI class in this namespace.
    GameHall::HallView::PopupOpen = false;
    // A game's rooms, once its first bundle is loaded, open the room mode on the chosen room.
    GameIcon::OnRoomsReady() = [](sr::Ref<GameCore::IRoomInfo> room) {
        // The handler is static too, so it looks up the live view at call time instead of
        // capturing one. With no lobby present the call does nothing.
        if (const sr::Ref<HallView> view = get_Instance())
        {
            // The room is stored before the switch, because a later bundle load takes its game id
            // from the selection. The switch skips LoadRoomView since the bundle is already there.
            view->set_SelectedRoom(std::move(room));
            view->OnRoomViewLoaded();
        }
    };
    // Must come before the phone check, which needs the popup host bound here.
    BindChildren();
    // A profile without a confirmed phone and without a number is asked to bind one first.
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    const sr::Ref<GameCore::AccountDetails> details = current ? current->get_AccountDetails() : nullptr;
    if (!details || !popupHost)
        return;
    const sr::Ref<sr::String> phone = details->GetText(kPhoneTextIndex);
    // Null and empty text both count as no number. A stored number is enough to skip the prompt,
    // even when the confirmed flag is not set.
    if (!details->IsFlagOne(kPhoneConfirmedFlag) && (!phone || phone->Length() == 0))
        popupHost->ShowBindPhone(false);
}

sr::Ref<GameObject> HallView::FindObject(const char* path)
{
    // A child that is not found gives null, so each caller checks the result before using it.
    const sr::Ref<Transform> found = TransformUtil::FindRequired(get_transform().Get(), path, kTag);
    return found ? found->get_gameObject() : nullptr;
}

void HallView::BindChildren()
{
    const sr::Ref<GameObject> video = FindObject(Names::kLobbyVideoBackground);
    staticBackground = FindObject(Names::kLobbyStaticBackground);
    // Exactly one of the two backgrounds is switched on. Without video the player reference stays
    // null, and PlayVideo then does nothing.
    if (PlaysVideo())
    {
        SetActive(video.Get(), true);
        SetActive(staticBackground.Get(), false);
        if (video)
            videoPlayer = video->GetComponent<GamePlatform::VideoTexturePlayer>();
    }
    else
    {
        SetActive(video.Get(), false);
        SetActive(staticBackground.Get(), true);
    }
    if (const sr::Ref<GameObject> decoration = FindObject(Names::kLobbyHomeDecoration))
        homeDecoration = decoration->get_transform();
    // The host must be added before the bars and the decoration are bound, because their buttons
    // take their actions from it.
    if (const sr::Ref<GameObject> host = FindObject(Names::kLobbyPopupHost))
        popupHost = host->AddComponent<HallPopupHost>();
    if (const sr::Ref<GameObject> store = FindObject(Names::kLobbyNoticeStore))
        noticeStore = store->AddComponent<NoticeStore>();
    if (const sr::Ref<GameObject> button = FindObject(Names::kLobbyReturnButton))
        returnButton = button->GetComponent<KolviEngine::UI::Button>();
    firstBar = FindObject(Names::kLobbyFirstBar);
    if (firstBar)
        BindBar(firstBar->get_transform().Get(), kFirstBar);
    // The web page button has no place on the Windows player.
    if (firstBar && GamePlatform::PlatformUtil::IsWindowsPlayer())
        if (const sr::Ref<Transform> web = firstBar->get_transform()->Find(sr::String::FromUtf8(Names::kLobbyBarButtons[5]).Get()))
            web->get_gameObject()->SetActive(false);
    // Both bars use the same six child names; only the table of slots and features differs.
    secondBar = FindObject(Names::kLobbySecondBar);
    if (secondBar)
        BindBar(secondBar->get_transform().Get(), kSecondBar);
    // Both calls depend on the home decoration found above, and this one on the popup host as
    // well.
    BindDecoration();
    BindLobbyObjects();
    if (const sr::Ref<GameObject> badge = FindObject(Names::kLobbyBadge))
        badge->AddComponent<UserBadge>();
    gameCarousel = FindObject(Names::kLobbyCarousel);
    BindCarousel();
    roomView = FindObject(Names::kLobbyRoomView);
    if (roomView)
        roomView->AddComponent<RoomView>();
    // The table and match views are only located here. Their behaviours are added when each is
    // first shown, unlike the room view's, which is added at once.
    tableView = FindObject(Names::kLobbyTableView);
    matchView = FindObject(Names::kLobbyMatchView);
}

void HallView::BindCarousel()
{
    if (!gameCarousel)
        return;
    // The lobby's place holds the carousel prefab's copy, made here unless it is there already.
    carousel = gameCarousel->GetComponentInChildren<GameCarousel>(true);
    if (!carousel)
        if (const sr::Ref<GameObject> made = ScenePrefab::MakeUnder(Names::kCarouselPrefab, gameCarousel->get_transform().Get(), false))
            carousel = made->AddComponent<GameCarousel>();
    if (!carousel)
        return;
    // A chosen game opens its popup, which enters the game through the icon.
    carousel->OnGameChosen = [](GameIcon& icon) {
        // The live view is looked up at the moment of the choice, so nothing is kept alive by the
        // carousel's callback. Without a popup host the choice is ignored.
        if (const sr::Ref<HallView> view = get_Instance(); view && view->popupHost)
            view->popupHost->ShowWithData(&icon);
    };
}

void HallView::BindLobbyObjects()
{
    if (const sr::Ref<GameObject> strip = FindObject(Names::kLobbyMarquee))
        marquee = strip->AddComponent<NoticeMarquee>();
    const sr::Ref<GameObject> holder = FindObject(Names::kLobbyObjects);
    if (!holder)
        return;
    Transform* parent = holder->get_transform().Get();
    if (const sr::Ref<GameObject> form = ScenePrefab::MakeUnder(Names::kWebFormPanelPrefab, parent, false))
    {
        webForm = form->AddComponent<WebFormPanel>();
        // Hidden only after the component is added, so the panel has been active once before
        // ToggleWebForm brings it up.
        form->SetActive(false);
    }
    if (const sr::Ref<GameObject> panel = ScenePrefab::MakeUnder(Names::kContactPanelPrefab, parent, false))
    {
        // It wakes (binding its entries and anchor) and waits hidden for its opener.
        contact = panel->AddComponent<ContactPanel>();
        panel->SetActive(false);
    }
    // The two panels are made even without the decoration; only their opener buttons live on it.
    if (!homeDecoration)
        return;
    // The order must match kLobbyObjectButtons: index 0 toggles the web form, index 1 shows the
    // contact panel.
    const sr::Ref<Action> openers[2] = {Action::Bind<&HallView::ToggleWebForm>(this), Action::Bind<&HallView::ShowContact>(this)};
    for (int index = 0; index < 2; ++index)
    {
        const sr::Ref<Transform> child =
            TransformUtil::FindRequired(homeDecoration.Get(), Names::kLobbyObjectButtons[index], kTag);
        if (const sr::Ref<KolviEngine::UI::Button> button = child ? child->GetComponent<KolviEngine::UI::Button>() : nullptr)
            button->get_onClick()->AddListener(openers[index]);
    }
}

void HallView::ToggleWebForm()
{
    // One button both opens and closes the form, going by the object's own active flag.
    if (KolviEngine::Object::IsTruthy(webForm.Get()))
        webForm->get_gameObject()->SetActive(!webForm->get_gameObject()->get_activeSelf());
}

void HallView::ShowContact()
{
    if (!KolviEngine::Object::IsTruthy(contact.Get()))
        return;
    // Activated first, so that Show runs on an object that is already active.
    contact->get_gameObject()->SetActive(true);
    contact->Show();
}

void HallView::ReloadCarousel()
{
    // The truth test also covers a carousel whose object was destroyed while the reference is
    // still held.
    if (KolviEngine::Object::IsTruthy(carousel.Get()))
        carousel->Reload();
}

void HallView::ReloadAndRefreshCarousel()
{
    if (!KolviEngine::Object::IsTruthy(carousel.Get()))
        return;
    carousel->Reload();
    carousel->Refresh();
}

// Entry and child name are paired by index, so reordering one list without the other would give
// buttons the wrong actions.
void HallView::BindBar(Transform* bar, const BarButton (&buttons)[6])
{
    for (int index = 0; index < 6; ++index)
    {
        const sr::Ref<Transform> child = TransformUtil::FindRequired(bar, Names::kLobbyBarButtons[index], kTag);
        const sr::Ref<KolviEngine::UI::Button> button = child ? child->GetComponent<KolviEngine::UI::Button>() : nullptr;
        // A missing button drops only its own entry, including the feature tag, and the loop goes
        // on.
        if (!button)
            continue;
        const BarButton& entry = buttons[index];
        // Slot 0 stands for sharing, which this view handles itself; other slots are operations of
        // the popup host. Without a host such a button gets no action, but it can still get its
        // feature tag.
        const sr::Ref<Action> action = entry.slot == 0 ? Action::Bind<&HallView::OnShare>(this)
                                                       : (popupHost ? popupHost->Operation(entry.slot) : nullptr);
        if (action)
            button->get_onClick()->AddListener(action);
        // Feature 0 means the button is not tied to a feature and gets no tag.
        if (entry.feature != 0)
            child->get_gameObject()->AddComponent<FeatureTag>()->AddFeature(entry.feature);
    }
}

void HallView::BindDecoration()
{
    // The four buttons sit on the decoration and act through the popup host, so without either
    // there is nothing to bind. Button and slot are paired by index.
    if (!homeDecoration || !popupHost)
        return;
    for (int index = 0; index < 4; ++index)
    {
        const sr::Ref<Transform> child =
            TransformUtil::FindRequired(homeDecoration.Get(), Names::kLobbyDecorationButtons[index], kTag);
        if (const sr::Ref<KolviEngine::UI::Button> button = child ? child->GetComponent<KolviEngine::UI::Button>() : nullptr)
            button->get_onClick()->AddListener(popupHost->Operation(kDecorationSlots[index]));
    }
}

void HallView::Start()
{
    // A room the client already holds becomes the selection. This must precede RestoreLobbyMode,
    // since loading the room or table view stops early when no room is selected.
    if (const sr::Ref<RoomClient> room = RoomClient::PeekInstance())
        if (const sr::Ref<GameCore::IRoomInfo> current = room->get_Room())
            selectedRoom = current;
    // The delayed call goes by name, so its target must be registered in the reflection block
    // under that same name. It is scheduled before the check below and so does not depend on an
    // application root.
    Invoke(sr::String::FromUtf8(kMoneyCall).Get(), kMoneyCallSeconds);
    if (!AppRoot::get_Instance())
        return;
    AppRoot::RestoreLobbyMode();
    GameCore::BundlePrefetcher::get_Instance()->StartThread();
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        hall->RequestNumberLists();
}

void HallView::OnDestroy()
{
    GameHall::HallView::PopupOpen = false;
    // Cleared only if it still points here, so a newer view that has already registered itself is
    // left in place.
    if (LiveView().Get() == this)
        LiveView() = nullptr;
    roomView = nullptr;
    tableView = nullptr;
    matchView = nullptr;
    gameCarousel = nullptr;
    carousel = nullptr;
    marquee = nullptr;
    webForm = nullptr;
    contact = nullptr;
    returnButton = nullptr;
    noticeStore = nullptr;
    videoPlayer = nullptr;
    homeDecoration = nullptr;
}

// Home mode shows this group, room and table modes hide it. The home decoration is not part of it
// and is switched separately.
void HallView::SetHomeObjectsActive(bool active)
{
    SetActive(gameCarousel.Get(), active);
    SetActive(secondBar.Get(), active);
    SetActive(firstBar.Get(), active);
    if (noticeStore)
        SetActive(noticeStore->get_gameObject().Get(), active);
}

void HallView::PlaceReturnButton(int32_t edge, float inset)
{
    if (!returnButton)
        return;
    auto* rect = sr::As<KolviEngine::RectTransform>(returnButton->get_transform().Get());
    // The present height is passed back as the size, so only the position changes: a button 80
    // high with a top inset of 10 sits 10 below its parent's top edge and stays 80 high.
    if (rect)
        rect->SetInsetAndSizeFromParentEdge(edge, inset, rect->get_rect().height);
}

void HallView::SetReturnAction(sr::Ref<Action> action)
{
    if (!returnButton)
        return;
    // The old action must go first, or one press would also run the previous mode's return. A null
    // action leaves the button without effect.
    returnButton->get_onClick()->RemoveAllListeners();
    if (action)
        returnButton->get_onClick()->AddListener(action);
}

void HallView::ShowHome()
{
    SetActive(roomView.Get(), false);
    SetActive(tableView.Get(), false);
    SetActive(matchView.Get(), false);
    SetHomeObjectsActive(true);
    PlaceReturnButton(kEdgeBottom, kHomeReturnInset);
    AppRoot::SetState(AppState::LobbyHome);
    if (homeDecoration)
        homeDecoration->get_gameObject()->SetActive(true);
    // Going home also gives up the room on the client, if there is a client. The view's own
    // selection is not cleared.
    if (const sr::Ref<RoomClient> room = RoomClient::PeekInstance())
        room->LeaveRoom();
    // Home has no mode to go back to, so its return button opens a popup instead.
    SetReturnAction(Action::Bind<&HallView::OnHomeReturn>(this));
    PlayVideo(kHomeVideo, true);
}

void HallView::OnHomeReturn()
{
    if (popupHost)
        popupHost->ShowPopup(kHomeReturnSlot);
}

void HallView::LoadRoomBundle(bool tableBundle)
{
    // The bundle path is built from the room's game id, so without a selection there is nothing to
    // load and the current mode stays.
    if (!selectedRoom)
    {
        GameCore::Log("no room is selected", kTag);
        return;
    }
    const int32_t gameId = selectedRoom->get_GameId();
    // A game has separate bundle paths for its table view and its room view; the flag picks the
    // path here and the matching switch in the callback.
    const std::string bundle = tableBundle ? GameCore::BundlePaths::GetBundlePathB(gameId)
                                           : GameCore::BundlePaths::GetBundlePath(gameId);
    // The captured reference keeps the view's memory valid while the load is pending. The lobby
    // may still be destroyed meanwhile, which the truth test in the callback catches.
    const sr::Ref<HallView> self(this);
    GameCore::ResourceLoader::LoadBundle(bundle, [self, tableBundle] {
        if (!KolviEngine::Object::IsTruthy(self.Get()))
            return;
        if (tableBundle)
            self->OnTableViewLoaded();
        else
            self->OnRoomViewLoaded();
    });
}

void HallView::LoadRoomView()
{
    LoadRoomBundle(false);
}

void HallView::LoadTableView()
{
    LoadRoomBundle(true);
}

void HallView::OnRoomViewLoaded()
{
    SetActive(roomView.Get(), true);
    SetActive(tableView.Get(), false);
    SetActive(matchView.Get(), false);
    SetHomeObjectsActive(false);
    PlaceReturnButton(kEdgeTop, kRoomReturnInset);
    AppRoot::SetState(AppState::LobbyRoom);
    // The room view handles its own return when it is present; otherwise the button leads straight
    // home.
    const sr::Ref<RoomView> rooms = roomView ? roomView->GetComponent<RoomView>() : nullptr;
    SetReturnAction(rooms ? Action::Bind<&RoomView::Return>(rooms.Get()) : Action::Bind<&HallView::ShowHome>(this));
    if (homeDecoration)
        homeDecoration->get_gameObject()->SetActive(false);
    GameCore::Log("room mode", kTag);
    PlayVideo(kRoomVideo, false);
}

void HallView::OnTableViewLoaded()
{
    SetActive(roomView.Get(), false);
    SetActive(matchView.Get(), false);
    SetHomeObjectsActive(false);
    if (popupHost)
        popupHost->HideLuckyWheel();
    PlaceReturnButton(kEdgeTop, kRoomReturnInset);
    if (homeDecoration)
        homeDecoration->get_gameObject()->SetActive(false);
    AppRoot::SetState(AppState::LobbyTable);
    // Shown before the behaviour is looked up or added, so a list added on the first visit wakes
    // at once and is ready for Rebuild.
    SetActive(tableView.Get(), true);
    if (KolviEngine::Object::IsTruthy(tableView.Get()))
    {
        // The behaviour is added once and reused later, while Rebuild runs on each entry so that
        // the list is made anew.
        sr::Ref<TableListView> tables = tableView->GetComponent<TableListView>();
        if (!tables)
            tables = tableView->AddComponent<TableListView>();
        tables->Rebuild();
    }
    // The way back goes through the bundle load again, so the rooms appear when its callback runs
    // and not directly on the press.
    SetReturnAction(Action::Bind<&HallView::LoadRoomView>(this));
    GameCore::Log("table mode", kTag);
    PlayVideo(kRoomVideo, false);
}

void HallView::ShowDetail(int64_t scheduledStart)
{
    SetActive(roomView.Get(), false);
    // Only the carousel is hidden here; when the match view is entered from room mode, the bars
    // and the notice store are already off.
    SetActive(gameCarousel.Get(), false);
    AppRoot::SetState(AppState::LobbyMatch);
    // Stored before the match view is activated, so the start time is in place when its behaviour
    // wakes.
    matchStart = scheduledStart;
    // The match view's behaviour comes with its first showing, and wakes with it.
    if (KolviEngine::Object::IsTruthy(matchView.Get()) && !matchView->GetComponent<MatchRoomView>())
        matchView->AddComponent<MatchRoomView>();
    SetActive(matchView.Get(), true);
    SetReturnAction(Action::Bind<&HallView::LoadRoomView>(this));
}

// The background choice and PlayVideo both ask this, so the video object is on exactly where a
// film may be played.
bool HallView::PlaysVideo() const
{
    return GamePlatform::PlatformUtil::IsMobilePlatform() || GamePlatform::PlatformUtil::IsEditor();
}

void HallView::PlayVideo(const char* file, bool prepare)
{
    if (!PlaysVideo() || !videoPlayer)
        return;
    // The running film is closed before the path changes, and the new one is opened from the new
    // path.
    videoPlayer->Close();
    videoPlayer->Path = sr::String::FromUtf8(file);
    // Create runs at most once for a view: the first home showing sets the flag, and later ones go
    // straight to Open.
    if (prepare && !videoPrepared)
    {
        videoPlayer->Create();
        videoPrepared = true;
    }
    videoPlayer->Open();
}

void HallView::RequestMoney()
{
    // The balance request is made only when a hall client is there.
    if (HallClient::PeekInstance())
        BankService::get_Instance().RequestInfo();
}

void HallView::OpenHomePage()
{
    const sr::Ref<sr::String> address = sr::String::New(ServiceUrls::get_Instance().Text1);
    KolviEngine::Application::OpenURL(address.Get());
}

void HallView::ShareApp()
{
    // Sharing is tied to the lobby, so without a live view the call ends here.
    if (!get_Instance())
        return;
    const RemoteSettings& settings = RemoteSettings::get_Instance();
    const std::vector<int32_t> platforms;
    GamePlatform::SocialShare::ShowShareMenu(&platforms, settings.get_ShareTitle(), u"", settings.get_ShareTitle(),
                                             settings.get_ShareLink(), nullptr);
}
} // namespace GameHall::UI

namespace GameHall::UI
{
// The lobby re-enters the mode the application was in when its view starts.
void AppRoot::RestoreLobbyMode()
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    if (!view)
        return;
    // Table and room modes go through their bundle load, so they appear later, while home is shown
    // at once. Any other state, LobbyMatch among them, leaves the lobby as it was bound.
    switch (GetState())
    {
    case AppState::LobbyTable: view->LoadTableView(); break;
    case AppState::LobbyRoom: view->LoadRoomView(); break;
    case AppState::LobbyHome: view->ShowHome(); break;
    default: break;
    }
}
} // namespace GameHall::UI
