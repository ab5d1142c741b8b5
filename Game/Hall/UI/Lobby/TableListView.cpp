#include "Game/Hall/UI/Lobby/TableListView.h"

#include <algorithm>

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundlePrefetcher.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Protocol/TableSeatService.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/CountdownText.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/MessageBox.h"
#include "Game/Hall/UI/UiUtil.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Sound/PoolHost.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;
using KolviEngine::Transform;
using KolviEngine::Vector3;
using GameCore::EventId;
constexpr const char* kTableListTag = "TableListView";

void ShowTableTip(const char* text, bool busyIcon)
{
    GameHall::TipPanel::Show(sr::String::FromUtf8(text).Get(), busyIcon, true, false, TableListView::kTipSeconds);
}

sr::Ref<GameCore::IRoomInfo> ShownRoom()
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    return view ? view->get_SelectedRoom() : nullptr;
}

sr::Ref<GamePlatform::SpawnPool> ItemPool()
{
    return GamePlatform::BehaviourSingleton<GamePlatform::PoolHost>::get_Instance()->get_Pool();
}
} // namespace

KV_REFLECT(TableListView, kUiNamespace, "TableListView", GameCore::kGameAssembly)
{
    KV_F(listContainer);
    KV_F(boardContainer);
    KV_F(singleContainer);
    KV_F(spacing);
    KV_F(prevButton);
    KV_F(nextButton);
    KV_F(requestButton);
    b.Trace(&TableListView::shownItems);
    b.Trace(&TableListView::newItems);
    KV_F(container);
    KV_F(itemPrefab);
    KV_F(perPage);
    KV_F(itemCount);
    KV_F(pageCount);
    KV_F(currentPage);
    KV_F(cursor);
    KV_F(busy);
    KV_F(tweenCount);
    KV_F(tweensDone);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Update);
    KV_M(Rebuild);
    KV_M(PrevPage);
    KV_M(NextPage);
    KV_M(SendTableRequest);
    KV_M(OnUserStatus);
    KV_M(OnRoomNotice);
    KV_M(OnUserLeft);
    KV_M(OnRoomConnectionClosed);
    KV_M(OnPageTweenDone);
}

TableListView::ItemPrefabSource& TableListView::ItemPrefabs()
{
    static ItemPrefabSource source = [](const std::string& prefabName, int32_t gameId) {
        return GameCore::ResourceLoader::get_Instance().LoadPrefabFromBundle(prefabName,
                                                                            GameCore::BundlePaths::GetBundlePathB(gameId));
    };
    return source;
}

std::string TableListView::ItemName(int32_t index)
{
    return Names::kTableItemNamePrefix + CountdownText::TwoDigits(index)->ToUtf8();
}

void TableListView::Awake()
{
    Transform* own = get_transform().Get();
    listContainer = TransformUtil::FindRequired(own, Names::kTableListContainer, kTableListTag);
    boardContainer = TransformUtil::FindRequired(own, Names::kTableBoardContainer, kTableListTag);
    singleContainer = boardContainer;
    sr::Ref<KolviEngine::UI::Button>* buttons[] = {&prevButton, &nextButton, &requestButton};
    for (size_t i = 0; i < 3; ++i)
        if (const sr::Ref<Transform> found = TransformUtil::FindRequired(own, Names::kTableButtons[i], kTableListTag))
            *buttons[i] = found->GetComponent<KolviEngine::UI::Button>();
}

void TableListView::Start()
{
    using Action = KolviEngine::EngineAction<>;
    if (prevButton)
        prevButton->get_onClick()->AddListener(Action::Bind<&TableListView::PrevPage>(this));
    if (nextButton)
        nextButton->get_onClick()->AddListener(Action::Bind<&TableListView::NextPage>(this));
    if (requestButton)
        requestButton->get_onClick()->AddListener(Action::Bind<&TableListView::SendTableRequest>(this));
}

void TableListView::AddListeners(bool add)
{
    if (!GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::Exists())
        return;
    const sr::Ref<GameCore::EventDispatcher> bus = GamePlatform::BehaviourSingleton<GameCore::EventDispatcher>::get_Instance();
    using Callback = GameCore::EventCallback;
    const std::pair<EventId, sr::Ref<Callback>> listeners[] = {
        {EventId::UserSat, Callback::Bind<&TableListView::OnUserStatus>(this)},
        {EventId::RoomMessage, Callback::Bind<&TableListView::OnRoomNotice>(this)},
        {EventId::UserStood, Callback::Bind<&TableListView::OnUserLeft>(this)},
        // The room link's loss is this view's to answer while it shows.
        {EventId::ConnectionClosed, Callback::Bind<&TableListView::OnRoomConnectionClosed>(this)},
    };
    for (const auto& [id, callback] : listeners)
    {
        if (add)
            bus->AddListener(GameCore::EventKey(id).Get(), callback.Get());
        else
            bus->RemoveListener(GameCore::EventKey(id).Get(), callback.Get());
    }
}

void TableListView::OnEnable()
{
    AddListeners(true);
}

void TableListView::OnDisable()
{
    currentPage = 1;
    busy = false;
    ClearItems();
    AddListeners(false);
}

void TableListView::ClearItems()
{
    for (Items* list : {&newItems, &shownItems})
    {
        for (const sr::Ref<TableItem>& item : *list)
            if (KolviEngine::Object::IsTruthy(item.Get()))
                KolviEngine::Object::Destroy(item->get_gameObject().Get());
        list->clear();
    }
    KolviEngine::Resources::UnloadUnusedAssets();
}

void TableListView::Rebuild()
{
    ClearItems();
    // A rebuild shows the first page even while the view stays enabled (table mode entered again).
    currentPage = 1;
    busy = false;
    tweenCount = 0;
    tweensDone = 0;
    const sr::Ref<GameCore::IRoomInfo> room = ShownRoom();
    if (!room)
    {
        GameCore::Log("no room is selected", kTableListTag);
        return;
    }
    itemCount = GameCore::TableStates::get_Instance()->get_Count();
    const int32_t chairs = room->get_ChairCount();
    container = nullptr;
    switch (chairs)
    {
    case 1:
    case TableSeatService::kOneTableChairs:
        container = listContainer;
        itemCount = room->get_TableCount() == 1 ? chairs : room->get_TableCount();
        perPage = std::min(kListPerPage, itemCount);
        spacing = kListSpacing;
        break;
    case 3:
    case 4:
    case 6:
        container = boardContainer;
        perPage = kBoardPerPage;
        spacing = kBoardSpacing;
        break;
    case 8:
        container = singleContainer;
        perPage = 1;
        break;
    default: break;
    }
    const int32_t gameId = room->get_GameId();
    itemPrefab = ItemPrefabs()(Names::kTableItemPrefabPrefix + std::to_string(gameId), gameId);
    if (!container)
    {
        GameCore::LogWithStack("no table container for " + std::to_string(chairs) + " chairs", kTableListTag);
        return;
    }
    if (!itemPrefab)
    {
        // Nothing can be spawned without it: the view stays empty.
        GameCore::LogWithStack("no table item prefab for " + std::to_string(chairs) + " chairs", kTableListTag);
        pageCount = 0;
        return;
    }
    pageCount = perPage > 0 ? (itemCount + perPage - 1) / perPage : 0;
    BuildPage(0, true);
    ShowIntro();
}

void TableListView::BuildPage(int32_t first, bool forward)
{
    shownItems = newItems;
    newItems.clear();
    if (forward)
    {
        const int32_t end = std::min(first + perPage, itemCount);
        GameCore::Log("page from " + std::to_string(first) + " forward to " + std::to_string(end) + " of " +
                          std::to_string(itemCount),
                      kTableListTag);
        int32_t i = first;
        for (; i < end; ++i)
        {
            const sr::Ref<TableItem> item = CreateItem(i, true);
            if (!item)
                break;
            newItems.push_back(item);
        }
        cursor = i;
    }
    else
    {
        for (int32_t j = std::max(0, first - perPage); j < first; ++j)
        {
            const sr::Ref<TableItem> item = CreateItem(j, false);
            if (!item)
                break;
            newItems.push_back(item);
        }
        cursor = first;
    }
    if (GameCore::IsLogWanted())
        GameCore::Log("cursor " + std::to_string(cursor) + (forward ? " forward" : " backward"), kTableListTag);
}

Vector3 TableListView::ItemPosition(bool forward) const
{
    const TableItem* reference = nullptr;
    if (!newItems.empty())
        reference = newItems.back().Get();
    else if (!shownItems.empty())
        reference = forward ? shownItems.back().Get() : shownItems.front().Get();
    if (!KolviEngine::Object::IsTruthy(const_cast<TableItem*>(reference)))
        return Vector3::get_zero();
    const Vector3 position = const_cast<TableItem*>(reference)->get_transform()->get_localPosition();
    const float step = static_cast<float>(forward ? spacing : -spacing);
    return Vector3(position.x + step, position.y, position.z);
}

sr::Ref<TableItem> TableListView::CreateItem(int32_t index, bool forward)
{
    if (index < 0 || index >= itemCount)
    {
        GameCore::Log("no item " + std::to_string(index) + " of " + std::to_string(itemCount), kTableListTag);
        return nullptr;
    }
    if (!itemPrefab || !container)
        return nullptr;
    const sr::Ref<Transform> spawned = ItemPool()->Spawn(itemPrefab->get_transform().Get());
    if (!spawned)
        return nullptr;
    spawned->SetParent(container.Get(), false);
    spawned->set_localPosition(Vector3::get_zero());
    spawned->set_localScale(Vector3::get_one());
    spawned->get_gameObject()->set_name(sr::String::FromUtf8(ItemName(index)).Get());
    spawned->set_localPosition(ItemPosition(forward));
    spawned->get_gameObject()->SetActive(true);
    const sr::Ref<TableItem> item = spawned->GetComponent<TableItem>();
    if (!item)
    {
        GameCore::LogWithStack("the table item prefab has no table item", kTableListTag);
        return nullptr;
    }
    item->tableIndex = index;
    item->InitSeats();
    item->ShowTableInfo();
    if (const std::optional<TableSeats> seats = TableSeatService::get_Instance().GetSeats(index))
        for (const auto& [chair, user] : seats->Seated)
        {
            item->SeatPlayer(user->get_UserId(), user->get_ChairId(), user->get_PortraitFlag());
            if (TableItem::IsCurrentUser(user->get_UserId()))
                StartEnteringGame();
        }
    if (GameCore::IsLogWanted())
        GameCore::Log("item " + std::to_string(index) + (forward ? " forward at " : " backward at ") +
                          std::to_string(spawned->get_localPosition().x),
                      kTableListTag);
    return item;
}

void TableListView::ShowIntro()
{
    if (!container || container.Get() != listContainer.Get())
        return;
    const Vector3 scale = container->get_localScale();
    const Vector3 position = container->get_localPosition();
    container->set_localScale(Vector3(kIntroScale, kIntroScale, kIntroScale));
    container->set_localPosition(Vector3(position.x, position.y + kIntroDrop, position.z));
    Tweening::DOLocalMoveY(container.Get(), position.y, kIntroSeconds);
    Tweening::DOScale(container.Get(), scale, kIntroSeconds);
}

void TableListView::TweenItemX(TableItem* item, float endX)
{
    const sr::Ref<Tweening::Tweener> tween = Tweening::DOLocalMoveX(item->get_transform().Get(), endX, kTurnSeconds);
    tween->SetDelay(static_cast<float>(tweenCount) * kTurnStagger);
    tween->SetEase(Tweening::Ease::InOutCubic);
    tween->OnComplete(Tweening::TweenCallback::Bind<&TableListView::OnPageTweenDone>(this));
    ++tweenCount;
}

void TableListView::NextPage()
{
    GameCore::Log("next page", kTableListTag);
    if (currentPage == pageCount)
    {
        busy = false;
        ShowTableTip(Names::kTableLastPageTip, false);
        return;
    }
    if (busy)
        return;
    ++currentPage;
    busy = true;
    BuildPage(cursor, true);
    tweenCount = 0;
    const float away = static_cast<float>(spacing * (perPage + kLeavingExtraItems));
    for (const sr::Ref<TableItem>& item : Items(shownItems))
        if (KolviEngine::Object::IsTruthy(item.Get()))
            TweenItemX(item.Get(), item->get_transform()->get_localPosition().x - away);
    const Items entering = newItems;
    for (size_t j = 0; j < entering.size(); ++j)
        TweenItemX(entering[j].Get(), static_cast<float>(j) * static_cast<float>(spacing));
    if (tweenCount == 0)
        busy = false;
}

void TableListView::PrevPage()
{
    GameCore::Log("previous page", kTableListTag);
    if (currentPage <= 1)
    {
        busy = false;
        ShowTableTip(Names::kTableFirstPageTip, false);
        return;
    }
    if (busy)
        return;
    --currentPage;
    busy = true;
    BuildPage(currentPage * perPage, false);
    tweenCount = 0;
    const float away = static_cast<float>(spacing * (perPage + kLeavingExtraItems));
    const Items leaving = shownItems;
    for (size_t k = leaving.size(); k-- > 0;)
        if (KolviEngine::Object::IsTruthy(leaving[k].Get()))
            TweenItemX(leaving[k].Get(), leaving[k]->get_transform()->get_localPosition().x + away);
    const Items entering = newItems;
    for (size_t n = entering.size(); n-- > 0;)
        TweenItemX(entering[n].Get(), static_cast<float>(n) * static_cast<float>(spacing));
    if (tweenCount == 0)
        busy = false;
}

void TableListView::OnPageTweenDone()
{
    ++tweensDone;
    if (GameCore::IsLogWanted())
        GameCore::Log("turn tweens " + std::to_string(tweensDone) + " of " + std::to_string(tweenCount) + ", cursor " +
                          std::to_string(cursor) + " of " + std::to_string(itemCount),
                      kTableListTag);
    if (tweensDone < tweenCount)
        return;
    const sr::Ref<GamePlatform::SpawnPool> pool = ItemPool();
    for (const sr::Ref<TableItem>& item : Items(shownItems))
    {
        if (!KolviEngine::Object::IsTruthy(item.Get()))
            continue;
        GameCore::Log("returning " + GameCore::Utf8(item->get_gameObject()->get_name().Get()), kTableListTag);
        pool->Despawn(item->get_transform().Get());
    }
    shownItems.clear();
    tweensDone = 0;
    busy = false;
}

void TableListView::Update()
{
    if (GameHall::HallView::PopupOpen || KolviEngine::Input::get_touchCount() == 0)
        return;
    const KolviEngine::Touch touch = KolviEngine::Input::GetTouch(0);
    if (touch.get_phase() != kTouchMoved)
        return;
    const float dx = touch.get_deltaPosition().x;
    if (dx > 1)
        PrevPage();
    else if (dx < -1)
        NextPage();
}

void TableListView::SendTableRequest()
{
    GameCore::Log("asking for a table", kTableListTag);
    if (const sr::Ref<RoomClient> room = RoomClient::get_Instance())
        room->SendTableRequest();
}

sr::Ref<TableItem> TableListView::FindItem(int32_t tableIndex) const
{
    for (const sr::Ref<TableItem>& item : newItems)
        if (KolviEngine::Object::IsTruthy(item.Get()) && item->tableIndex == tableIndex)
            return item;
    return nullptr;
}

void TableListView::OnUserStatus(sr::Ref<GameCore::GameEvent> event)
{
    const auto* sat = sr::As<GameCore::UserSatEvent>(event.Get());
    if (!sat)
        return;
    if (const sr::Ref<GameCore::IUserInfo> user = GameCore::UserList::get_Instance()->GetUser(sat->UserId))
        PlaceUser(user.Get());
}

void TableListView::PlaceUser(GameCore::IUserInfo* user)
{
    const int32_t userId = user->get_UserId();
    int32_t tableIndex = user->get_TableId();
    const bool isMe = TableItem::IsCurrentUser(userId);
    if (TableItem::RoomChairCount() == TableSeatService::kOneTableChairs)
    {
        const sr::Ref<AppRoot> root = AppRoot::get_Instance();
        tableIndex = isMe && root ? root->pendingChair : user->get_ChairId();
    }
    if (const sr::Ref<TableItem> item = FindItem(tableIndex))
        item->SeatPlayer(userId, user->get_ChairId(), user->get_PortraitFlag());
    if (isMe)
        StartEnteringGame();
}

void TableListView::OnUserLeft(sr::Ref<GameCore::GameEvent> event)
{
    const auto* stood = sr::As<GameCore::UserStoodEvent>(event.Get());
    if (!stood)
        return;
    if (TableItem::RoomChairCount() == TableSeatService::kOneTableChairs)
        RemoveUser(stood->UserId, stood->Chair, 0);
    else
        RemoveUser(stood->UserId, stood->TableId, stood->Chair);
}

void TableListView::RemoveUser(int32_t userId, int32_t tableIndex, int32_t chairIndex)
{
    GameCore::Log("a player left table " + std::to_string(tableIndex) + ", chair " + std::to_string(chairIndex), kTableListTag);
    if (const sr::Ref<TableItem> item = FindItem(tableIndex))
        item->ClearSeat(userId, chairIndex);
}

void TableListView::OnRoomNotice(sr::Ref<GameCore::GameEvent> event)
{
    const auto* notice = sr::As<GameCore::RoomMessageEvent>(event.Get());
    if (!notice || !notice->Message || notice->Message->Length() == 0)
        return;
    GameHall::TipPanel::Show(notice->Message.Get(), false, true, false, kTipSeconds);
}

void TableListView::OnRoomConnectionClosed(sr::Ref<GameCore::GameEvent> event)
{
    const auto* closed = sr::As<GameCore::ConnectionClosedEvent>(event.Get());
    if (!closed || closed->Kind != ClientKind::Room || closed->Success || !get_gameObject()->get_activeInHierarchy())
        return;
    MessageBox::ShowShared(
        sr::String::FromUtf8(Names::kTableConnectionLostText).Get(),
        [] {
            if (const sr::Ref<RoomClient> room = RoomClient::get_Instance())
                room->Connect();
        },
        [] {
            if (const sr::Ref<HallView> view = HallView::get_Instance())
                view->ShowHome();
        },
        false);
}

void TableListView::StartEnteringGame()
{
    const sr::Ref<GameCore::IRoomInfo> room = ShownRoom();
    if (!room)
        return;
    ShowTableTip(Names::kTableEnteringTip, true);
    StartCoroutine(EnterGameAfter(kEnterDelaySeconds, room->get_GameId()));
}

sr::Enumerator TableListView::EnterGameAfter(float delay, int32_t gameId)
{
    GameCore::BundlePrefetcher::StopExisting();
    if (const sr::Ref<RoomClient> room = RoomClient::get_Instance())
        GameHall::GameSession::get_Instance()->set_Connection(room);
    GameCore::ResourceLoader::LoadBundle(GameCore::BundlePaths::GetBundlePathC(gameId), nullptr);
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    GameHall::TipPanel::Hide();
    EnterGame();
}

void TableListView::EnterGame()
{
    const sr::Ref<GameCore::IRoomInfo> room = ShownRoom();
    if (!room)
        return;
    const std::string id = std::to_string(room->get_GameId());
    GameCore::Log("entering game " + id, kTableListTag);
    SceneLoader::LoadScene(sr::String::FromUtf8(id).Get(), true);
}
} // namespace GameHall::UI
