/*
 * Shows one table of the selected room with its seats, and turns touches on a seat into a request
 * to sit down. TableItem gives each seat its index and owner and passes players on to it;
 * TableSeat draws the avatar, marker and highlight. Picture names and their bundle both follow
 * from the game id of the room selected in HallView, so a room has to be selected before anything
 * is drawn. InitSeats has to run before a seat is tapped, since the tap works out table and chair
 * from the index and owner set there.
 */
#include "Game/Hall/UI/Lobby/TableItem.h"

#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Protocol/TableSeatService.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/Lobby/HallView.h"
#include "Game/Hall/UI/UiUtil.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kTableSeatTag = "TableSeat";

// False for null and also for an engine object that was destroyed while a reference to it is still
// held, which a plain pointer test would miss.
bool IsLiveTablePart(KolviEngine::Object* object)
{
    return KolviEngine::Object::IsTruthy(object);
}

void SetTablePartActive(KolviEngine::Component* component, bool active)
{
    if (IsLiveTablePart(component))
        component->get_gameObject()->SetActive(active);
}

void LogSeatError(const std::string& text)
{
    KolviEngine::Debug::LogError(sr::String::FromUtf8(text).Get());
}

// In these rooms SetHighlight takes the highlight's picture from the game's bundle; in others it
// shows the picture already there, together with the sit hint.
bool IsListedRoom(int32_t chairCount)
{
    return chairCount == 1 || chairCount == TableSeatService::kOneTableChairs;
}
} // namespace

// Unhighlight is started by its name as text from OnRelease, so its entry here and
// kUnhighlightMethod belong together.
KV_REFLECT(TableSeat, kUiNamespace, "TableSeat", GameCore::kGameAssembly)
{
    KV_F(avatar);
    KV_F(seatPicture);
    KV_F(ownSeatMarker);
    KV_F(highlight);
    KV_F(sitHint);
    KV_F(seatNumberText);
    KV_F(owner);
    KV_F(seatIndex);
    KV_F(hitArea);
    KV_F(highlighted);
    KV_M(Start);
    KV_M(Unhighlight);
}

KV_REFLECT(TableItem, kUiNamespace, "TableItem", GameCore::kGameAssembly)
{
    KV_F(tableNumberText);
    KV_F(tablePicture);
    KV_F(ownTableMarker);
    KV_F(tableIndex);
    KV_F(seats);
}

int32_t TableItem::RoomGameId()
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    const sr::Ref<GameCore::IRoomInfo> room = view ? view->get_SelectedRoom() : nullptr;
    // 0 stands for no hall view or no selected room. The name builders accept it and give a name
    // ending in 0.
    return room ? room->get_GameId() : 0;
}

int32_t TableItem::RoomChairCount()
{
    const sr::Ref<HallView> view = HallView::get_Instance();
    const sr::Ref<GameCore::IRoomInfo> room = view ? view->get_SelectedRoom() : nullptr;
    return room ? room->get_ChairCount() : 0;
}

bool TableItem::IsCurrentUser(int32_t userId)
{
    GameCore::CurrentUser* current = GameCore::CurrentUser::get_Instance();
    const sr::Ref<GameCore::IUserInfo> me = current ? current->get_UserData() : nullptr;
    // False while no user data is present, so nobody is then shown as the player's own.
    return me && me->get_UserId() == userId;
}

sr::Ref<KolviEngine::Sprite> TableItem::LoadTableSprite(const std::string& name)
{
    return GameCore::ResourceLoader::get_Instance().LoadSpriteFromBundle(name,
                                                                         GameCore::BundlePaths::GetBundlePathB(RoomGameId()));
}

void TableItem::SetSprite(KolviEngine::UI::Image* image, KolviEngine::Sprite* sprite)
{
    // A null sprite is allowed and takes the picture away, which ClearSeat uses for the table
    // marker.
    if (!IsLiveTablePart(image))
        return;
    image->set_sprite(sprite);
    image->SetNativeSize();
}

std::string TableItem::NumberText(int32_t number)
{
    return std::to_string(number) + Names::kTableNumberSuffix;
}

std::string TableItem::TablePictureName(int32_t gameId)
{
    return Names::kTablePicturePrefix + std::to_string(gameId);
}

std::string TableItem::OwnMarkerName(int32_t gameId)
{
    return Names::kTableOwnMarkerPrefix + std::to_string(gameId);
}

std::string TableItem::AvatarName(bool gender, int32_t seatIndex, int32_t gameId)
{
    // For gender true, seat 2 and game 7 the name is the prefix, the first gender word and then
    // "_2_7". No separator goes between prefix and word.
    return std::string(Names::kTableAvatarPrefix) + (gender ? Names::kTableGenderWords[0] : Names::kTableGenderWords[1]) + "_" +
           std::to_string(seatIndex) + "_" + std::to_string(gameId);
}

std::string TableItem::HighlightName(int32_t gameId)
{
    return Names::kTableHighlightPrefix + std::to_string(gameId);
}

sr::Ref<TableSeat> TableItem::SeatAt(int32_t chairIndex) const
{
    // The range is checked on the signed value, because the cast below would turn a negative index
    // into a huge one. Null means either no such chair or a seat that has been destroyed, and
    // callers treat both alike.
    if (chairIndex < 0 || chairIndex >= SeatCount())
        return nullptr;
    const sr::Ref<TableSeat> seat = (*seats)[uintptr_t(chairIndex)];
    return IsLiveTablePart(seat.Get()) ? seat : nullptr;
}

void TableItem::InitSeats()
{
    for (int32_t i = 0; i < SeatCount(); ++i)
    {
        const sr::Ref<TableSeat> seat = SeatAt(i);
        if (!seat)
            continue;
        // Index and owner have to be set before Init, which computes the seat's number from them.
        // The owner's tableIndex must be in place by then as well.
        seat->seatIndex = i;
        seat->owner = this;
        SetTablePartActive(seat->avatar.Get(), false);
        seat->Init();
    }
}

void TableItem::ShowTableInfo()
{
    // tableIndex counts from 0 and the label from 1, so index 4 shows as 5 followed by the suffix.
    if (IsLiveTablePart(tableNumberText.Get()))
        tableNumberText->set_text(sr::String::FromUtf8(NumberText(tableIndex + 1)).Get());
    if (IsLiveTablePart(tablePicture.Get()))
        SetSprite(tablePicture.Get(), LoadTableSprite(TablePictureName(RoomGameId())).Get());
}

void TableItem::SeatPlayer(int32_t userId, int32_t chairIndex, bool gender)
{
    if (IsCurrentUser(userId) && IsLiveTablePart(ownTableMarker.Get()))
        SetSprite(ownTableMarker.Get(), LoadTableSprite(OwnMarkerName(RoomGameId())).Get());
    // In such a room each item stands for a single chair of the one table, so the player goes on
    // the item's first seat whatever chair number came in. OnTap makes the matching translation
    // the other way round.
    if (RoomChairCount() == TableSeatService::kOneTableChairs)
        chairIndex = 0;
    const sr::Ref<TableSeat> seat = SeatAt(chairIndex);
    if (!seat)
    {
        LogSeatError("no seat to place a player on: " + std::to_string(chairIndex));
        return;
    }
    seat->ShowPlayer(userId, gender);
}

void TableItem::ClearSeat(int32_t userId, int32_t chairIndex)
{
    // Only the picture is removed; the marker object itself stays active and is given a sprite
    // again when the player sits down.
    if (IsCurrentUser(userId) && IsLiveTablePart(ownTableMarker.Get()))
        SetSprite(ownTableMarker.Get(), nullptr);
    const sr::Ref<TableSeat> seat = SeatAt(chairIndex);
    if (!seat)
    {
        LogSeatError("no seat to clear: " + std::to_string(chairIndex));
        return;
    }
    seat->Clear();
}

void TableSeat::Start()
{
    // Without a hit area the seat still shows players but gets no touches.
    if (!IsLiveTablePart(hitArea.Get()))
        return;
    const sr::Ref<GameCore::PointerEventRelay> relay = GameCore::ComponentUtil::GetOrAddComponent(hitArea.Get());
    // The relay sits on the seat's own prefab and goes with it; a destroyed seat ignores touches.
    TableSeat* self = this;
    // Press, release and click are separate events: the first two only drive the highlight, and
    // the click alone asks for the seat.
    relay->Combine(GameCore::PointerEventRelay::Down,
                   GameCore::ObjectCallback::FromLambda([self](sr::Ref<KolviEngine::GameObject>) {
                       if (IsLiveTablePart(self))
                           self->OnPress();
                   }).Get());
    relay->Combine(GameCore::PointerEventRelay::Up,
                   GameCore::ObjectCallback::FromLambda([self](sr::Ref<KolviEngine::GameObject>) {
                       if (IsLiveTablePart(self))
                           self->OnRelease();
                   }).Get());
    relay->Combine(GameCore::PointerEventRelay::Click,
                   GameCore::ObjectCallback::FromLambda([self](sr::Ref<KolviEngine::GameObject>) {
                       if (IsLiveTablePart(self))
                           self->OnTap();
                   }).Get());
}

void TableSeat::Init()
{
    if (IsLiveTablePart(seatPicture.Get()))
        TableItem::SetSprite(seatPicture.Get(), TableItem::LoadTableSprite(TableItem::TablePictureName(TableItem::RoomGameId())).Get());
    if (IsLiveTablePart(seatNumberText.Get()))
    {
        // A seat without a living owner is numbered as if it were at the first table.
        const int32_t table = IsLiveTablePart(owner.Get()) ? owner->tableIndex : 0;
        // Seats are numbered through the whole room, not per table. With 4 chairs per table, seat
        // index 1 at table index 2 gives 1 + 2 * 4 + 1 = 10.
        const int32_t number = seatIndex + table * TableItem::RoomChairCount() + 1;
        seatNumberText->set_text(sr::String::FromUtf8(TableItem::NumberText(number)).Get());
    }
}

// Works from the seat's own index, not from a chair number passed in, so the avatar fits the
// position on the table.
void TableSeat::ShowPlayer(int32_t userId, bool gender)
{
    SetTablePartActive(avatar.Get(), true);
    if (IsLiveTablePart(sitHint.Get()))
        sitHint->SetActive(false);
    const int32_t gameId = TableItem::RoomGameId();
    const std::string avatarName = TableItem::AvatarName(gender, seatIndex, gameId);
    const sr::Ref<KolviEngine::Sprite> sprite = TableItem::LoadTableSprite(avatarName);
    // A missing sprite is logged but does not stop the method: the image is set to null and the
    // own-seat marker below is still handled.
    if (!sprite)
        LogSeatError("no avatar sprite " + avatarName);
    TableItem::SetSprite(avatar.Get(), sprite.Get());
    // Other players' seats end here; the marker is only for the current user.
    if (!TableItem::IsCurrentUser(userId) || !IsLiveTablePart(ownSeatMarker.Get()))
        return;
    const std::string markerName = TableItem::OwnMarkerName(gameId);
    const sr::Ref<KolviEngine::Sprite> marker = TableItem::LoadTableSprite(markerName);
    if (!marker)
        LogSeatError("no seat marker sprite " + markerName);
    SetTablePartActive(ownSeatMarker.Get(), true);
    TableItem::SetSprite(ownSeatMarker.Get(), marker.Get());
}

// The avatar is hidden but keeps its sprite, which the next ShowPlayer replaces.
void TableSeat::Clear()
{
    SetTablePartActive(avatar.Get(), false);
    // The marker shows only once it was given its picture.
    if (IsLiveTablePart(ownSeatMarker.Get()) && ownSeatMarker->get_sprite())
        SetTablePartActive(ownSeatMarker.Get(), false);
}

void TableSeat::SetHighlight(bool show)
{
    if (!IsLiveTablePart(highlight.Get()))
        return;
    // Switching off does not look at the kind of room and hides the hint and the highlight alike,
    // so it works even if the selected room has changed since the press.
    if (!show)
    {
        if (IsLiveTablePart(sitHint.Get()))
            sitHint->SetActive(false);
        SetTablePartActive(highlight.Get(), false);
        return;
    }
    const int32_t chairs = TableItem::RoomChairCount();
    if (IsListedRoom(chairs))
    {
        const std::string name = TableItem::HighlightName(TableItem::RoomGameId());
        const sr::Ref<KolviEngine::Sprite> sprite = TableItem::LoadTableSprite(name);
        // Returning before the activation keeps a highlight without the right picture hidden.
        if (!sprite)
        {
            GameCore::Log("no highlight sprite " + name, kTableSeatTag);
            return;
        }
        TableItem::SetSprite(highlight.Get(), sprite.Get());
        SetTablePartActive(highlight.Get(), true);
        return;
    }
    SetTablePartActive(highlight.Get(), true);
    if (IsLiveTablePart(sitHint.Get()) && !sitHint->get_activeSelf())
        sitHint->SetActive(true);
}

void TableSeat::OnPress()
{
    // The flag spares a second sprite lookup when the seat is pressed again before it was
    // unhighlighted. It is set even if the sprite was missing, so the lookup is not repeated until
    // Unhighlight has cleared it.
    if (!highlighted)
        SetHighlight(true);
    highlighted = true;
    // Drops the delayed Unhighlight of an earlier release; otherwise it would put out the
    // highlight while the seat is held down again.
    CancelInvoke(sr::String::FromUtf8(kUnhighlightMethod).Get());
}

void TableSeat::OnRelease()
{
    // The highlight outlasts the touch by this delay, which leaves time for OnPress to cancel it
    // on a quick second press.
    Invoke(sr::String::FromUtf8(kUnhighlightMethod).Get(), kUnhighlightSeconds);
}

void TableSeat::Unhighlight()
{
    SetHighlight(false);
    highlighted = false;
}

void TableSeat::OnTap()
{
    GameCore::Log("seat tapped", kTableSeatTag);
    const int32_t ownerIndex = IsLiveTablePart(owner.Get()) ? owner->tableIndex : 0;
    // In a one-table room the item's index is the chair and the table is 0; elsewhere the index is
    // the table. Seat 1 of item 3 is therefore table 0, chair 3 in the first case and table 3,
    // chair 1 in the second.
    const bool oneTable = TableItem::RoomChairCount() == TableSeatService::kOneTableChairs;
    const int32_t table = oneTable ? 0 : ownerIndex;
    const int32_t chair = oneTable ? ownerIndex : seatIndex;
    // Somebody found at that place means the seat is taken, so the player gets a tip and no
    // request is sent.
    if (GameCore::UserList::get_Instance()->FindInTable(table, chair))
    {
        GameHall::TipPanel::Show(sr::String::FromUtf8(Names::kTableSeatTakenTip).Get(), false, true, false, 3.0f);
        return;
    }
    // The room server numbers tables and chairs in one byte each.
    if (table < 0 || table > 255 || chair < 0 || chair > 255)
    {
        LogSeatError("no such seat to ask for: " + std::to_string(table) + "/" + std::to_string(chair));
        return;
    }
    GameCore::Log("sitting down at table " + std::to_string(table) + ", chair " + std::to_string(chair), kTableSeatTag);
    // The wanted place is noted before the request goes out, so it is already there when an answer
    // arrives. Without an AppRoot the request is still sent.
    if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
    {
        root->pendingChair = chair;
        root->pendingTable = table;
    }
    if (const sr::Ref<RoomClient> room = RoomClient::get_Instance())
        room->SitDown(static_cast<uint8_t>(table), static_cast<uint8_t>(chair));
}
} // namespace GameHall::UI
