#pragma once
// The hall's claims: the server offers amounts of three kinds (144/2 and 144/3 of kinds 1 and 2,
// 143/1), a claim sends the last offer of its kind back (144/1), and two flag requests (144/4,
// 143/2) come back in their own layout. Made on first use (when the claim panel opens), it
// registers its reply handlers on the hall client of that moment.
#include <cstdint>

#include "Game/Core/Events/CoreEvents.h"
#include "Game/Hall/Protocol/ClaimRecords.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
// 0x8000000E: the 143/1 record, copied whole.
using ClaimOfferExEvent = GameCore::FirstNoticeEvent;
// 0x8000000F and 0x80000010: an offer of kind 1 or 2 (the record's first value, the available
// flag, the amount).
using ClaimOfferOneEvent = GameCore::SecondNoticeEvent;
using ClaimOfferTwoEvent = GameCore::ThirdNoticeEvent;

class ClaimHandler final : public sr::Object
{
    KV_CLASS(ClaimHandler, sr::Object)
public:
    static constexpr int32_t kClaimMain = 144;
    static constexpr int32_t kQuerySub = 0;
    static constexpr int32_t kClaimSub = 1;
    static constexpr int32_t kOfferSub = 2;
    static constexpr int32_t kOfferAgainSub = 3;
    static constexpr int32_t kFlagSub = 4;
    static constexpr int32_t kExMain = 143;
    static constexpr int32_t kExQuerySub = 0;
    static constexpr int32_t kOfferExSub = 1;
    static constexpr int32_t kFlagExSub = 2;
    static constexpr int32_t kExClaimType = 2;
    static constexpr int32_t kKindClaimType = 3;
    // A kind claim's choice: the first or the second kind's offer.
    static constexpr int32_t kFirstChoice = 1;
    static constexpr int32_t kSecondChoice = 2;

    static ClaimHandler& get_Instance();
    ClaimHandler();

    // The last offer of each kind (0 before one), which a claim of that kind sends back.
    int64_t AmountEx = 0;
    int64_t AmountOne = 0;
    int64_t AmountTwo = 0;

    // Main thread, while a player is signed in on the hall.
    void SendQuery();
    // Type 2 claims the 143/1 offer; type 3 the kind-2 offer for choice 2, else the kind-1 offer;
    // any other type is sent with amount 0.
    void SendClaim(int32_t type, int32_t choice);
    // Types 0 and 1 send 144/4, type 2 sends 143/2 (flag 1); any other type sends nothing.
    void SendFlag(int32_t type);
    // Takes the claim pairs off the hall client: 144/0 to 144/4, then 143/0 to 143/2.
    void Unregister();

    void OnOffer(const GamePlatform::NetMessage& message);
    void OnOfferEx(const GamePlatform::NetMessage& message);
    void OnFlag(const GamePlatform::NetMessage& message);
    void OnFlagEx(const GamePlatform::NetMessage& message);
};
} // namespace GameHall
