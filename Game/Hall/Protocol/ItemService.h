#pragma once
// The player's items and the broadcasts. `ItemStore` keeps the items by id; `ItemService` asks
// for them (140/1), buys (140/3) and uses (140/11) them on the hall client, and sends a
// broadcast, a short coloured text that costs one item, to the hall (140/7, whose replies and the
// other players' broadcasts come back on the same pair) or to the table (160/8 on the room).
#include <cstdint>
#include <map>
#include <optional>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/ItemRecords.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
// 0x80000019 ItemBought: `Success`, `Message`.
using ItemBoughtEvent = GameCore::HallStatusMessageEvent;
// 0x8000001A BroadcastReceived: `Success`, `Message`, `SenderId`, `Colour`, `SenderName`, `Text`.
using BroadcastReceivedEvent = GameCore::UserDataChangedEvent;

// A broadcast's colour; its code is third × 65280 + second × 256 + first (65280 is the agreed
// factor, not 65536).
struct BroadcastStyle
{
    uint8_t First = 255, Second = 255, Third = 255;
    int32_t GetCode() const { return Third * 65280 + Second * 256 + First; }
};

class ItemStore
{
public:
    static ItemStore& get_Instance();

    // A new id is added; a known one takes only the count and the state value of the new record.
    void Put(const MSG_GP_ITEM& item);
    // 0 (none for the name) for an id not stored.
    int32_t GetCount(int32_t itemId) const;
    int32_t GetPrice(int32_t itemId) const;
    int32_t GetSecondPrice(int32_t itemId) const;
    sr::Ref<sr::String> GetName(int32_t itemId) const;
    // Never below 0; an id not stored stays absent.
    void AddCount(int32_t itemId, int32_t delta);
    void Clear() { m_Items.clear(); }

private:
    const MSG_GP_ITEM* Find(int32_t itemId) const;
    std::map<int32_t, MSG_GP_ITEM> m_Items;
};

class ItemService final : public sr::Object
{
    KV_CLASS(ItemService, sr::Object)
public:
    static constexpr int32_t kItemMain = 140;
    static constexpr int32_t kItemsSub = 1;
    static constexpr int32_t kBuySub = 3;
    static constexpr int32_t kBroadcastSub = 7;
    static constexpr int32_t kUseSub = 11;
    static constexpr int32_t kRoomBroadcastMain = 160;
    static constexpr int32_t kRoomBroadcastSub = 8;
    static constexpr int32_t kToHall = 1;
    static constexpr int32_t kToRoom = 2;
    static constexpr int32_t kDoneParam = 80;
    static constexpr int32_t kDoneQuietParam = 81;
    static constexpr int32_t kRefusedParam = 20;

    static ItemService& get_Instance();

    // Main thread. The replies come to this service's handlers. A text of more than 256 code page
    // 936 bytes, or a destination other than the hall (1) or the room (2), sends nothing.
    void SendBroadcast(const std::u16string& text, std::optional<BroadcastStyle> style, int32_t destination);
    void RequestItems();
    // The unit price is the second price while the user's second-price period lasts.
    void BuyItem(int32_t itemId, int32_t count);
    void UseItem(int32_t itemId, int32_t param);

    void OnItem(const GamePlatform::NetMessage& message);
    void OnBuyReply(const GamePlatform::NetMessage& message);
    void OnUseReply(const GamePlatform::NetMessage& message);
    void OnBroadcast(const GamePlatform::NetMessage& message);
};
} // namespace GameHall
