/*
 * Shows one room of the list at a time, lets the player step through the list by arrows or swipes,
 * and takes the player into the shown room. Enabling the view shows the hall's selected room and
 * adds the event listeners; disabling it removes them and destroys the entry. A click on the entry
 * runs Enter, which checks gold and space, then connects, logs in or loads the tables, depending
 * on how far the room client has come. The rest of the way is driven by events: ordinary rooms
 * load their tables when the room is ready, rule rooms go to the detail page after login. The
 * current room, login flag and start time are shared by all these steps.
 */
#include "Game/Hall/UI/Lobby/RoomView.h"

#include <vector>

#include "Game/Core/Bundles/BundleLoadSequence.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Core/Sound/GameSoundManager.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/HallClocks.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Lobby/RoomEntryViews.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "ScriptAPI/Core/Logging.h"

namespace GameHall::UI
{
namespace
{
using GameCore::EventId;
using KolviEngine::GameObject;
using KolviEngine::Transform;
using Action = KolviEngine::EngineAction<>;

sr::Ref<sr::String> RoomText(const std::string& text)
{
    return sr::String::FromUtf8(text);
}

// A short tip: no icon, hides itself.
void ShortRoomTip(const char* text)
{
    GameHall::TipPanel::Show(RoomText(text).Get(), false, true, false, RoomView::kTipSeconds);
}

// A waiting tip: the busy icon, stays until hidden.
void WaitingRoomTip(const char* text)
{
    GameHall::TipPanel::Show(RoomText(text).Get(), true, false, false, RoomView::kTipSeconds);
}

void RoomLogError(const std::string& text)
{
    KolviEngine::Debug::LogError(RoomText(text).Get());
}

// Null when there is no current user or it has no data yet; Enter then treats the player as
// lacking gold.
GameCore::IUserInfo* CurrentUserInfo()
{
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    return current ? current->get_UserData().Get() : nullptr;
}
} // namespace

KV_REFLECT(RoomView, kUiNamespace, "RoomView", GameCore::kGameAssembly)
{
    KV_F(switchGroup);
    KV_F(currentRoom);
    KV_F(entryHost);
    KV_F(roomIndex);
    KV_F(entryView);
    KV_F(startPassed);
    KV_F(scheduledStart);
    KV_F(loggedIn);
    KV_F(pressX);
    KV_F(pressed);
    KV_F(m_PreviousArrow).Private();
    KV_F(m_NextArrow).Private();
    KV_M(Awake);
    KV_M(OnEnable);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDisable);
    KV_M(OnDestroy);
    KV_M(Enter);
    KV_M(Return);
    KV_M(NextRoom);
    KV_M(PreviousRoom);
    KV_M(OnConnectionClosed);
    KV_M(OnRoomLogin);
    KV_M(OnRoomReady);
    KV_M(OnRoomSettings);
    KV_M(OnRoomSchedule);
}

// Returns the shared source by reference, so assigning to it changes where every room view gets
// its prefabs. An empty source counts as a missing prefab in MakeEntryView.
RoomView::PrefabSource& RoomView::EntryPrefabs()
{
    static PrefabSource source = [](const std::string& name) {
        return GameCore::ResourceLoader::get_Instance().LoadPrefabFromBundle(name, GameCore::BundleNames::kSharedBundleName);
    };
    return source;
}

// Three, four or six chairs give prefab B and any other count prefab A, so 2 gives A and 4 gives
// B. MakeEntryView picks the component separately, from the same chair count.
const char* RoomView::EntryPrefabName(int32_t chairCount)
{
    return chairCount == 3 || chairCount == 4 || chairCount == 6 ? Names::kRoomEntryPrefabB : Names::kRoomEntryPrefabA;
}

bool RoomView::IsRuleRoom(GameCore::IRoomInfo& room)
{
    return RoomKindTest::IsSpecial(RoomWire::KindWord(room));
}

bool RoomView::IsLoadingTables() const
{
    return m_BundleLoader && m_BundleLoader->IsBusy();
}

// The loader lives from here to OnDestroy, so a table load isn't dropped just because the view is
// disabled.
void RoomView::Awake()
{
    FindChildren();
    m_BundleLoader = GameCore::BundleLoadSequence::Create();
}

void RoomView::FindChildren()
{
    Transform* own = get_transform().Get();
    if (const sr::Ref<Transform> group = TransformUtil::FindRequired(own, Names::kRoomSwitchGroup, kLogTag))
        switchGroup = group->get_gameObject();
    entryHost = TransformUtil::FindRequired(own, Names::kRoomEntryHost, kLogTag);
    m_PreviousArrow = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kRoomPreviousArrow, kLogTag);
    m_NextArrow = TransformUtil::FindRequiredComponent<KolviEngine::UI::Button>(own, Names::kRoomNextArrow, kLogTag);
    // The arrows are hooked up here and not in OnEnable, so showing the view repeatedly doesn't
    // make one tap step several times.
    if (m_PreviousArrow)
        m_PreviousArrow->get_onClick()->AddListener(Action::Bind<&RoomView::PreviousRoom>(this));
    if (m_NextArrow)
        m_NextArrow->get_onClick()->AddListener(Action::Bind<&RoomView::NextRoom>(this));
}

// Without a selected room nothing is shown and no listeners are added. Otherwise the entry is
// built as a first show, with the intro, and any room the client was still in is left.
void RoomView::OnEnable()
{
    const sr::Ref<HallView> hall = HallView::get_Instance();
    const sr::Ref<GameCore::IRoomInfo> selected = hall ? hall->get_SelectedRoom() : nullptr;
    if (!selected)
    {
        GameCore::Log("room mode without a selected room", kLogTag);
        return;
    }
    ShowRoom(selected, true);
    GameCore::RoomList* rooms = GameCore::RoomList::get_Instance();
    roomIndex = rooms->FindIndexByGameId(selected->get_GameId());
    // With a single public room, a step would come round to that same room, so the switch controls
    // are hidden.
    if (switchGroup)
        switchGroup->SetActive(rooms->CountPublicRooms() > 1);
    AddListeners();
    if (const sr::Ref<RoomClient> client = RoomClient::PeekInstance())
        client->LeaveRoom();
}

// Gives an entry view that is already there the same click action that MakeEntryView sets.
void RoomView::Start()
{
    if (entryView)
        entryView->clickAction = [this] { Enter(); };
}

// Destroying the entry makes the next enabling build one that suits the chair count of the room
// selected then. Clearing the press keeps a later release from being taken for the end of an old
// swipe.
void RoomView::OnDisable()
{
    roomIndex = -1;
    pressed = false;
    RemoveListeners();
    if (entryView)
        KolviEngine::Object::Destroy(entryView->get_gameObject().Get());
    entryView = nullptr;
}

void RoomView::OnDestroy()
{
    if (m_BundleLoader)
        m_BundleLoader->Dispose();
    m_BundleLoader = nullptr;
}

// The entry is made once per enabling and reused for the rooms stepped to afterwards. If it
// couldn't be made, the next call tries again. A null room is stored, but the entry is left as it
// is.
void RoomView::ShowRoom(sr::Ref<GameCore::IRoomInfo> room, bool firstShow)
{
    currentRoom = std::move(room);
    if (!currentRoom)
        return;
    QueryRoomRules();
    if (!entryView)
        MakeEntryView();
    if (entryView)
        entryView->Show(currentRoom, firstShow);
}

void RoomView::MakeEntryView()
{
    const int32_t chairs = currentRoom->get_ChairCount();
    const sr::Ref<GameObject> prefab = EntryPrefabs() ? EntryPrefabs()(EntryPrefabName(chairs)) : nullptr;
    if (!prefab)
    {
        RoomLogError(kNoPrefab + std::to_string(currentRoom->get_GameId()));
        return;
    }
    const sr::Ref<GameObject> made = KolviEngine::Object::Instantiate<GameObject>(prefab.Get());
    const sr::Ref<Transform> transform = made->get_transform();
    transform->SetParent(entryHost.Get());
    // Position and scale are set after the parent, since changing the parent can alter the local
    // values.
    transform->set_localPosition(KolviEngine::Vector3::get_zero());
    transform->set_localScale(KolviEngine::Vector3::get_one());
    // Both branches are converted to the base reference because the conditional needs one common
    // type.
    const sr::Ref<RoomEntryView> added = UsesPresetEntry(chairs) ? sr::Ref<RoomEntryView>(made->AddComponent<PresetRoomEntryView>())
                                                                : sr::Ref<RoomEntryView>(made->AddComponent<BundleRoomEntryView>());
    if (!added)
    {
        RoomLogError(kNoEntryComponent);
        return;
    }
    entryView = added;
    entryView->clickAction = [this] { Enter(); };
}

// Walks the list in the given direction, 1 or -1, and shows the first room that isn't private. In
// a list of five, stepping forward from 4 wraps to 0 and stepping back from 0 wraps to 4. An index
// of -1, as OnDisable leaves it, leads to 0 going forward and to the last room going back. At most
// one full round is made, so a list with no public room ends the search and leaves the index
// unchanged.
void RoomView::Step(int32_t direction)
{
    GameCore::RoomList* rooms = GameCore::RoomList::get_Instance();
    const int32_t count = rooms->get_Count();
    if (count == 0)
        return;
    int32_t index = roomIndex;
    for (int32_t tried = 0; tried < count; ++tried)
    {
        index += direction;
        if (index >= count)
            index = 0;
        if (index < 0)
            index = count - 1;
        const sr::Ref<GameCore::IRoomInfo> record = rooms->GetAt(index);
        if (!record || record->get_IsPrivate())
            continue;
        roomIndex = index;
        // The hall's selection follows each step, so leaving and enabling this view again comes
        // back to the room last shown.
        if (const sr::Ref<HallView> hall = HallView::get_Instance())
            hall->set_SelectedRoom(record);
        ShowRoom(record, false);
        return;
    }
}

void RoomView::NextRoom()
{
    Step(1);
}

void RoomView::PreviousRoom()
{
    Step(-1);
}

void RoomView::Update()
{
    // Touches aren't read while a popup is open, so dragging on the popup can't switch the room
    // behind it.
    if (GameHall::HallView::PopupOpen)
        return;
    if (KolviEngine::Input::GetMouseButtonDown(0))
    {
        // The press is kept in the view's local units and not in pixels, so the swipe distance
        // scales with the view.
        pressX = get_transform()->InverseTransformPoint(KolviEngine::Input::get_mousePosition()).x;
        pressed = true;
    }
    if (KolviEngine::Input::GetMouseButtonUp(0) && pressed)
    {
        pressed = false;
        // A drag of exactly the threshold does nothing in either direction; it has to be exceeded.
        const float dx = get_transform()->InverseTransformPoint(KolviEngine::Input::get_mousePosition()).x - pressX;
        // Dragging to the right goes back.
        if (dx > kSwipeUnits)
            PreviousRoom();
        else if (dx < -kSwipeUnits)
            NextRoom();
    }
}

// Cheap local checks come first, so a player without enough gold, or facing a full room, causes no
// connection. The amount itself is enough: with an entry amount of 500, a balance of 500 passes
// and 499 is turned away.
void RoomView::Enter()
{
    GameCore::GameSoundManager::PlayCommonEffect();
    if (!currentRoom)
        return;
    GameCore::IUserInfo* user = CurrentUserInfo();
    if (!user || user->get_Balance() < int64_t(currentRoom->get_Number14()))
    {
        ShortRoomTip(kNotEnoughGoldTip);
        return;
    }
    // Compared as unsigned numbers, so a count of -1 becomes 4294967295 and reads as full for any
    // smaller capacity. A capacity of 0 is full at any count.
    if (uint32_t(currentRoom->get_Number5()) >= uint32_t(currentRoom->get_Capacity()))
    {
        ShortRoomTip(kRoomFullTip);
        return;
    }
    const sr::Ref<RoomClient> client = RoomClient::get_Instance();
    if (!client)
        return;
    const bool connected = client->IsConnected();
    GameCore::Log(currentRoom->Describe() + " connected " + (connected ? "yes" : "no") + " logged in " + (loggedIn ? "yes" : "no"),
                  kLogTag);
    // The rooms are compared as objects, not by game id, so another record of the same game goes
    // the way of a new connection.
    if (client->get_Room().Get() == currentRoom.Get() && connected)
    {
        if (loggedIn)
        {
            GameCore::Log("the room is ready: loading its tables", kLogTag);
            LoadAndEnter();
        }
        else
        {
            client->SendRoomLogin();
        }
        return;
    }
    const sr::Ref<HallView> hall = HallView::get_Instance();
    if (hall)
        hall->set_SelectedRoom(currentRoom);
    // The tip has no time limit; it stays until a later event hides or replaces it, such as
    // OnRoomReady or a failed login.
    WaitingRoomTip(kConnectingTip);
    client->SetRoomAndConnect(currentRoom);
}

// Loads the one table bundle of the current game and then hands over to the hall. It does nothing
// without a room or after the loader has been disposed.
void RoomView::LoadAndEnter()
{
    if (!currentRoom || !m_BundleLoader)
        return;
    const sr::Ref<RoomView> self(this);
    m_BundleLoader->LoadList(
        {GameCore::BundlePaths::GetBundlePathB(currentRoom->get_GameId())},
        [] {
            if (const sr::Ref<HallView> hall = HallView::get_Instance())
                hall->OnTableViewLoaded();
        },
        nullptr,
        [self](const std::string& text) {
            // The captured reference keeps the script object in memory, but the engine may have
            // destroyed it in the meantime, hence this test before it is used.
            if (KolviEngine::Object::IsTruthy(self.Get()))
                self->OnBundleLoadFailed(text);
        });
}

// Puts the loader's text in place of the format's "%s", skipping its two characters. The format
// must contain that marker. The text is joined in as it is, so percent signs in it have no special
// meaning. Confirming the box leads back to the home page.
void RoomView::OnBundleLoadFailed(const std::string& text)
{
    const std::string format = kBundleErrorFormat;
    const size_t marker = format.find("%s");
    const std::string message = format.substr(0, marker) + text + format.substr(marker + 2);
    MessageBox::ShowShared(
        RoomText(message).Get(),
        [] {
            if (const sr::Ref<HallView> hall = HallView::get_Instance())
                hall->ShowHome();
        },
        nullptr, true);
}

// The view is switched off first, so its listeners are gone before the client leaves the room. The
// list is cleared as well, which means it has to be filled again before this view can step through
// rooms.
void RoomView::Return()
{
    get_gameObject()->SetActive(false);
    if (const sr::Ref<HallView> hall = HallView::get_Instance())
        hall->ShowHome();
    GameCore::RoomList::get_Instance()->Clear();
    if (const sr::Ref<RoomClient> client = RoomClient::PeekInstance())
        client->LeaveRoom();
}

// Ordinary rooms ask for nothing. Rule rooms ask for their detail, and those with bit 23 also for
// their time; OnRoomSettings and OnRoomSchedule take these records in when they come as events.
void RoomView::QueryRoomRules()
{
    if (!currentRoom || !IsRuleRoom(*currentRoom))
        return;
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (!hall)
        return;
    if (RoomKindTest::HasBit23(RoomWire::KindWord(*currentRoom)))
        hall->RequestRoomTime(*currentRoom);
    hall->RequestRoomDetail(*currentRoom);
}

// One table serves both adding and removing, so the two can't drift apart. A new event belongs
// here, with its handler bound to this object in both passes.
template<class Visit>
void RoomView::VisitListeners(Visit visit)
{
    visit(EventId::ConnectionClosed, GameCore::EventCallback::Bind<&RoomView::OnConnectionClosed>(this));
    visit(EventId::RoomLoginResult, GameCore::EventCallback::Bind<&RoomView::OnRoomLogin>(this));
    visit(EventId::RoomUserUpdated, GameCore::EventCallback::Bind<&RoomView::OnRoomReady>(this));
    visit(EventId::HallTableNotice, GameCore::EventCallback::Bind<&RoomView::OnRoomSettings>(this));
    visit(EventId::HallTimeNotice, GameCore::EventCallback::Bind<&RoomView::OnRoomSchedule>(this));
}

void RoomView::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) { VisitListeners(visit); });
}

void RoomView::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) { VisitListeners(visit); });
}

// Ignores connections other than the room's. A close marked as successful shows the lasting tip
// with the busy icon, the other case a short one that goes away by itself.
void RoomView::OnConnectionClosed(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<GameCore::ConnectionClosedEvent> closed = sr::Cast<GameCore::ConnectionClosedEvent>(event);
    if (!closed || closed->Kind != ClientKind::Room)
        return;
    if (closed->Success)
        WaitingRoomTip(kRoomLinkLostTip);
    else
        ShortRoomTip(kRoomLinkFailedTip);
}

// Every login result updates the login flag that Enter reads. A finished login sends rule rooms on
// to their detail page, while ordinary rooms stop here and wait for OnRoomReady. An unfinished one
// that succeeded needs nothing more; one that failed shows the server's message and takes down the
// waiting tip.
void RoomView::OnRoomLogin(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<RoomLoginResultEvent> login = sr::Cast<RoomLoginResultEvent>(event);
    if (!login)
        return;
    loggedIn = login->Success;
    const sr::Ref<HallView> hall = HallView::get_Instance();
    if (login->Finished)
    {
        if (hall)
            hall->set_SelectedRoom(currentRoom);
        if (!currentRoom || !IsRuleRoom(*currentRoom))
            return;
        // A timed room whose start has gone by turns the player back to the home page. The flag is
        // used up here, so it doesn't affect the next login.
        if (startPassed && RoomKindTest::HasBit23(RoomWire::KindWord(*currentRoom)))
        {
            startPassed = false;
            ShortRoomTip(kAlreadyStartedTip);
            if (const sr::Ref<RoomClient> client = RoomClient::PeekInstance())
                client->LeaveRoom();
            if (hall)
                hall->ShowHome();
        }
        else if (hall)
        {
            hall->ShowDetail(scheduledStart);
        }
        return;
    }
    if (login->Success)
        return;
    MessageBox::ShowShared(login->Message.Get(), nullptr, nullptr, false);
    GameHall::TipPanel::Hide();
}

void RoomView::OnRoomReady(sr::Ref<GameCore::GameEvent> event)
{
    if (!sr::Cast<GameCore::RoomUserUpdatedEvent>(event))
        return;
    GameHall::TipPanel::Hide();
    // Rule rooms are left out because their login already opens the detail page; loading here
    // would take the player past it.
    if (currentRoom && !IsRuleRoom(*currentRoom))
        LoadAndEnter();
}

void RoomView::OnRoomSettings(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<RoomDetailEvent> detail = sr::Cast<RoomDetailEvent>(event);
    // Eight values and two lists of three; a shorter record stores nothing.
    constexpr size_t kExpected = 8 + 2 * kSettingListLength;
    if (!detail || detail->Values.size() < kExpected)
        return;
    GamePlatform::SettingsStore& store = GamePlatform::SettingsStore::GetInstance();
    // Five consecutive values go into one setting each, starting at the first setting's index.
    // That start may be 3 at most, or the run would reach into the lists, which begin at 8.
    for (int index = 0; index < 5; ++index)
        store.SetInt(kSettingKeys[index], int32_t(detail->Values[size_t(kSettingFirst + index)]));
    for (int list = 0; list < 2; ++list)
    {
        std::vector<int32_t> values;
        // The lists lie one after the other: the first takes values 8 to 10, the second 11 to 13.
        for (int item = 0; item < kSettingListLength; ++item)
            values.push_back(int32_t(detail->Values[size_t(8 + list * kSettingListLength + item)]));
        store.SetIntArray(kSettingListKeys[list], values);
    }
}

// Works out, for the later login, whether the room has already started, and keeps the start time
// for the detail page. A record that arrives with no current room is dropped.
void RoomView::OnRoomSchedule(sr::Ref<GameCore::GameEvent> event)
{
    const sr::Ref<RoomTimeEvent> schedule = sr::Cast<RoomTimeEvent>(event);
    if (!schedule || !currentRoom)
        return;
    // For rooms with bit 20 the time in the record is ignored and a passed start no longer bars
    // the player.
    if (RoomKindTest::HasBit20(RoomWire::KindWord(*currentRoom)))
    {
        startPassed = false;
        return;
    }
    const int64_t start = HallClocks::WallSeconds(schedule->Time);
    // A start equal to the present second still counts as ahead: at 1000, a start of 999 has
    // passed and a start of 1000 is stored.
    if (start < HallClocks::LocalWallSeconds())
        startPassed = true;
    else
        scheduledStart = start;
}
} // namespace GameHall::UI
