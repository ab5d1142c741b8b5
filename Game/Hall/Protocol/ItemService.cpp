/*
 * Keeps the player's item records in one shared store and exchanges item and broadcast messages
 * with the servers. A hall request builds a packed record for the current user and names the
 * handler that takes the reply on the same main and sub pair. The handlers check a reply before
 * they change the store, and buys and broadcasts then post an event. Purchase totals come from the
 * stored prices, so the item replies have to arrive before a buy. A broadcast's item is taken off
 * when the server returns it as done, not when it is sent.
 */
#include "Game/Hall/Protocol/ItemService.h"

#include <algorithm>
#include <ctime>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kItemTag = "ItemService";
constexpr const char16_t* kBoughtText = u"购买成功";
constexpr const char16_t* kRefusedText = u"余额不足，购买失败";
constexpr const char16_t* kFailedText = u"操作失败";
constexpr const char16_t* kBroadcastFailedText = u"广播发送失败";

// The message of a failed buy or use by its param.
const char16_t* FailureText(int32_t param) { return param == ItemService::kRefusedParam ? kRefusedText : kFailedText; }

// The user's second-price period ends this many seconds after the start of 1970 in the local zone;
// the zone's offset holds for both moments, so it is compared with the seconds since then now.
bool InSecondPricePeriod(const sr::Ref<GameCore::IUserInfo>& user)
{
    // The comparison is strict, so the period is already over in the second that equals Number6.
    // Without user data the first price applies.
    return user && static_cast<int64_t>(user->get_Number6()) > static_cast<int64_t>(std::time(nullptr));
}
} // namespace

ItemStore& ItemStore::get_Instance()
{
    static ItemStore store;
    return store;
}

// The pointer leads into the map's node: later insertions leave it valid, Clear does not.
const MSG_GP_ITEM* ItemStore::Find(int32_t itemId) const
{
    const auto found = m_Items.find(itemId);
    return found == m_Items.end() ? nullptr : &found->second;
}

void ItemStore::Put(const MSG_GP_ITEM& item)
{
    GameCore::Log("item " + std::to_string(item.ItemId) + " count " + std::to_string(item.Count), kItemTag);
    // try_emplace leaves a known id's record untouched, so its name and prices stay those of the
    // first record.
    const auto [stored, added] = m_Items.try_emplace(item.ItemId, item);
    if (added)
        return;
    // The count is replaced, not added to: the server's record carries the new total.
    stored->second.Count = item.Count;
    stored->second.State = item.State;
}

int32_t ItemStore::GetCount(int32_t itemId) const
{
    const MSG_GP_ITEM* item = Find(itemId);
    return item ? item->Count : 0;
}

int32_t ItemStore::GetPrice(int32_t itemId) const
{
    const MSG_GP_ITEM* item = Find(itemId);
    return item ? item->Price : 0;
}

int32_t ItemStore::GetSecondPrice(int32_t itemId) const
{
    const MSG_GP_ITEM* item = Find(itemId);
    return item ? item->SecondPrice : 0;
}

sr::Ref<sr::String> ItemStore::GetName(int32_t itemId) const
{
    const MSG_GP_ITEM* item = Find(itemId);
    return item ? GameCore::RecordText(item->Name) : nullptr;
}

void ItemStore::AddCount(int32_t itemId, int32_t delta)
{
    const auto found = m_Items.find(itemId);
    // The sum is taken in 64 bits before the clamp: count 2 with delta -5 gives -3 and is stored
    // as 0.
    if (found != m_Items.end())
        found->second.Count = static_cast<int32_t>(std::max<int64_t>(0, int64_t(found->second.Count) + delta));
}

KV_REFLECT(ItemService, "Kolvi.Game.Hall", "ItemService", GameCore::kGameAssembly) {}

ItemService& ItemService::get_Instance() { return GamePlatform::Singleton<ItemService>::get_Instance(); }

void ItemService::SendBroadcast(const std::u16string& text, std::optional<BroadcastStyle> style, int32_t destination)
{
    if (destination != kToHall && destination != kToRoom)
        return;
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    MSG_GP_BROADCAST record{};
    record.ItemId = destination == kToHall ? MSG_GP_BROADCAST::kHallItem : MSG_GP_BROADCAST::kRoomItem;
    record.SenderId = CurrentUserId();
    record.Colour = style.value_or(BroadcastStyle{}).GetCode();
    // Counted in encoded bytes, not UTF-16 units. The copy below refuses more than 256 bytes, so a
    // length that is sent fits 16 bits.
    record.Length = static_cast<int16_t>(GamePlatform::MessageSerializer::StringToBytes(text).size());
    // A nickname too long for its 32 bytes also stops the send. Without user data the name stays
    // all zeros and the broadcast still goes out.
    if (!CopyText(record.Text, text) ||
        (user && !CopyText(record.SenderName, user->get_NickName() ? user->get_NickName()->View() : u"")))
        return;
    if (destination == kToHall)
    {
        // The handler stays on 140/7 for later messages too, which is how other players'
        // broadcasts reach OnBroadcast.
        if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
            hall->SendAndListen(kItemMain, kBroadcastSub, record,
                                [this](const GamePlatform::NetMessage& message) { OnBroadcast(message); });
    }
    else if (const sr::Ref<RoomClient> room = RoomClient::get_Instance())
        room->SendStruct(kRoomBroadcastMain, kRoomBroadcastSub, record);
}

void ItemService::RequestItems()
{
    // Each reply carries one item and goes through OnItem. The store is not cleared first, so an
    // id the server leaves out keeps its old record.
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendAndListen(kItemMain, kItemsSub, MSG_GP_C_USER_ID_REQ{CurrentUserId()},
                            [this](const GamePlatform::NetMessage& message) { OnItem(message); });
}

void ItemService::BuyItem(int32_t itemId, int32_t count)
{
    const ItemStore& store = ItemStore::get_Instance();
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    // With prices 10 and 7, three items cost 30 outside the period and 21 within it.
    const int32_t unitPrice = InSecondPricePeriod(user) ? store.GetSecondPrice(itemId) : store.GetPrice(itemId);
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendAndListen(kItemMain, kBuySub, MSG_GP_C_ITEM_REQ{CurrentUserId(), itemId, count * unitPrice, count, 0},
                            [this](const GamePlatform::NetMessage& message) { OnBuyReply(message); });
}

void ItemService::UseItem(int32_t itemId, int32_t param)
{
    // The param travels in the message header, beside the record. The stored count changes only
    // when the reply arrives.
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendWithParamAndListen(kItemMain, kUseSub, param, MSG_GP_C_ITEM_REQ{CurrentUserId(), itemId, 0, 1, 1},
                                     [this](const GamePlatform::NetMessage& message) { OnUseReply(message); });
}

void ItemService::OnItem(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_ITEM>(message))
        ItemStore::get_Instance().Put(*record);
}

void ItemService::OnBuyReply(const GamePlatform::NetMessage& message)
{
    const int32_t param = message.Param();
    // Tested before the record is read, so a refusal is reported whatever its payload.
    if (param != kDoneParam && param != kDoneQuietParam)
        return PostResult<ItemBoughtEvent>(false, FailureText(param));
    const auto record = SizedRecord<MSG_GP_ITEM>(message);
    if (!record)
        return;
    // Stored before the event is posted, so a listener that reads the count gets the new one.
    ItemStore::get_Instance().Put(*record);
    PostResult<ItemBoughtEvent>(true, param == kDoneParam ? kBoughtText : u"");
}

void ItemService::OnUseReply(const GamePlatform::NetMessage& message)
{
    const int32_t param = message.Param();
    if (param != kDoneParam && param != kDoneQuietParam)
    {
        // A failed use is only logged; no event tells the interface.
        GameCore::Log("item use failed: " + sr::Utf16ToUtf8(FailureText(param)), kItemTag);
        return;
    }
    const auto record = SizedRecord<MSG_GP_ITEM>(message);
    if (!record)
        return;
    ItemStore::get_Instance().Put(*record);
    if (param == kDoneParam)
        GameCore::Log("item " + std::to_string(record->ItemId) + " used", kItemTag);
}

void ItemService::OnBroadcast(const GamePlatform::NetMessage& message)
{
    // The size is checked before the param because the sender's id, needed to tell an own
    // broadcast from another's, is in the record.
    const auto record = SizedRecord<MSG_GP_BROADCAST>(message);
    if (!record)
        return;
    const bool own = record->SenderId == CurrentUserId();
    // For an own broadcast only 80 means done; 81 counts as a failure here, unlike in the buy and
    // use replies. Another player's param is ignored.
    if (own && message.Param() != kDoneParam)
        return PostResult<BroadcastReceivedEvent>(false, kBroadcastFailedText);
    if (own)
        ItemStore::get_Instance().AddCount(record->ItemId, -1);
    const sr::Ref<BroadcastReceivedEvent> event = sr::New<BroadcastReceivedEvent>(true, sr::String::Empty());
    event->SenderId = record->SenderId;
    event->Colour = static_cast<uint32_t>(record->Colour);
    event->SenderName = GameCore::RecordText(record->SenderName);
    event->Text = GameCore::RecordText(record->Text);
    PostIfDispatcherExists(event);
}
} // namespace GameHall
