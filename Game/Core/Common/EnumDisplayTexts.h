#pragma once
// The four enumerations whose members carry a display text (`EnumDescription`): the gem game's
// kinds, the animal game's results, the payment channels and the answers to a sit request. The
// texts are read through the hall's enumeration text lookup.
#include <cstdint>
#include <optional>

#include "Host/ScriptRuntime/Core/Declare.h"

namespace GameCore
{
// The drill and the fifteen gems (2 to 16: the gem game indexes its sprites by kind - 2).
enum class GemKind : int32_t
{
    Drill = 1,
    WhiteJade = 2,
    Jasper,
    BlackJade,
    Agate,
    Amber,
    Emerald,
    CatsEye,
    Amethyst,
    Jadeite,
    Pearl,
    RedGem,
    GreenGem,
    YellowGem,
    BlueGem,
    Diamond,
};
KV_ENUM_DECL(GemKind);

// The fifteen bet areas as a game's result; 0 is no result and has no text.
enum class AnimalResult : uint8_t
{
    RedRabbit = 1,
    GreenRabbit,
    YellowRabbit,
    RedMonkey,
    GreenMonkey,
    YellowMonkey,
    RedPanda,
    GreenPanda,
    YellowPanda,
    RedLion,
    GreenLion,
    YellowLion,
    Banker,
    Tie,
    Player,
};
KV_ENUM_DECL(AnimalResult);

enum class PayChannel : int32_t
{
    Alipay = 0,
    WeChat,
    PointCard,
    DinPay,
    AppStore,
};
KV_ENUM_DECL(PayChannel);

// The native bridge's payment type of a channel; none for point cards, which start no native
// payment.
std::optional<int32_t> NativePaymentType(PayChannel channel);

// The room server's answers to a sit request, numbered in this order from 0.
enum class SitResult : int32_t
{
    Success = 0,
    GameStarted,
    SeatTaken,
    WrongPassword,
    SameIp,
    HighDisconnectRate,
    ExperienceTooLow,
    ExperienceTooHigh,
    Unwelcome,
    NotEnoughExperience,
    CannotLeave,
    WrongSeat,
    MatchOver,
    GoldTooLow,
    MatchQueueNotice,
    SameIpPrefix3,
    SameIpPrefix4,
    NoSpectators,
    BaccaratTableFull,
    QuickSitFailed,
};
KV_ENUM_DECL(SitResult);
} // namespace GameCore
