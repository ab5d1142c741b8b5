#include "Game/Hall/Protocol/ClaimHandler.h"

#include <cstring>
#include <utility>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kClaimTag = "ClaimHandler";
constexpr const char* kRequestLine = "claim request";
constexpr int32_t kKindOne = 1;
constexpr int32_t kKindTwo = 2;

// The signed-in user's id and the hall client to send on; none when either is missing.
std::pair<int32_t, sr::Ref<HallClient>> Sender()
{
    const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
    if (!user)
    {
        GameCore::Log("no claim request without a signed-in user", kClaimTag);
        return {0, nullptr};
    }
    return {user->get_UserId(), HallClient::get_Instance()};
}
} // namespace

KV_REFLECT(ClaimHandler, "Kolvi.Game.Hall", "ClaimHandler", GameCore::kGameAssembly) {}

ClaimHandler& ClaimHandler::get_Instance() { return GamePlatform::Singleton<ClaimHandler>::get_Instance(); }

ClaimHandler::ClaimHandler()
{
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    if (!hall)
        return;
    const auto offer = [this](const GamePlatform::NetMessage& message) { OnOffer(message); };
    hall->RegisterHandler(kClaimMain, kOfferSub, offer);
    hall->RegisterHandler(kClaimMain, kOfferAgainSub, offer);
    hall->RegisterHandler(kClaimMain, kFlagSub, [this](const GamePlatform::NetMessage& message) { OnFlag(message); });
    hall->RegisterHandler(kExMain, kOfferExSub, [this](const GamePlatform::NetMessage& message) { OnOfferEx(message); });
    hall->RegisterHandler(kExMain, kFlagExSub, [this](const GamePlatform::NetMessage& message) { OnFlagEx(message); });
}

void ClaimHandler::SendQuery()
{
    GameCore::Log(kRequestLine, kClaimTag);
    if (const auto [userId, hall] = Sender(); hall)
        hall->SendStruct(kClaimMain, kQuerySub, MSG_GP_C_CLAIM_QUERY_REQ{userId});
}

void ClaimHandler::SendClaim(int32_t type, int32_t choice)
{
    int64_t amount = 0;
    if (type == kExClaimType)
        amount = AmountEx;
    else if (type == kKindClaimType)
        amount = choice == kSecondChoice ? AmountTwo : AmountOne;
    if (const auto [userId, hall] = Sender(); hall)
        hall->SendStruct(kClaimMain, kClaimSub, MSG_GP_C_CLAIM_REQ{userId, type, amount});
}

void ClaimHandler::SendFlag(int32_t type)
{
    GameCore::Log(kRequestLine, kClaimTag);
    if (type < 0 || type > 2)
        return;
    const auto [userId, hall] = Sender();
    if (!hall)
        return;
    if (type == 2)
        hall->SendStruct(kExMain, kFlagExSub, MSG_GP_CLAIM_FLAG_EX{userId, 1});
    else
        hall->SendStruct(kClaimMain, kFlagSub, MSG_GP_CLAIM_FLAG{userId, 1});
}

void ClaimHandler::Unregister()
{
    const sr::Ref<HallClient> hall = HallClient::PeekInstance();
    if (!hall)
        return;
    for (const int32_t sub : {kQuerySub, kClaimSub, kOfferSub, kOfferAgainSub, kFlagSub})
        hall->UnregisterHandler(kClaimMain, sub);
    for (const int32_t sub : {kExQuerySub, kOfferExSub, kFlagExSub})
        hall->UnregisterHandler(kExMain, sub);
}

void ClaimHandler::OnOffer(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_CLAIM_OFFER_RES>(message);
    if (!record)
        return;
    // The amount is kept whether or not the offer is available; the panel disables its button.
    const auto post = [&record](auto event) {
        event->Number = record->Number;
        event->Flag = record->Available;
        event->Value = record->Amount;
        PostIfDispatcherExists(event);
    };
    if (record->Kind == kKindTwo)
    {
        AmountTwo = record->Amount;
        post(sr::New<ClaimOfferTwoEvent>());
    }
    else if (record->Kind == kKindOne)
    {
        AmountOne = record->Amount;
        post(sr::New<ClaimOfferOneEvent>());
    }
}

void ClaimHandler::OnOfferEx(const GamePlatform::NetMessage& message)
{
    const auto record = SizedRecord<MSG_GP_S_CLAIM_OFFER_EX_RES>(message);
    if (!record)
        return;
    const sr::Ref<ClaimOfferExEvent> event = sr::New<ClaimOfferExEvent>();
    static_assert(sizeof *record == ClaimOfferExEvent::kRecordSize);
    std::memcpy(event->Record.data(), &*record, sizeof *record);
    AmountEx = record->Amount;
    PostIfDispatcherExists(event);
}

void ClaimHandler::OnFlag(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_CLAIM_FLAG>(message))
        PostValues<ClaimFlagEvent>({}, nullptr, record->Flag == 1);
}

void ClaimHandler::OnFlagEx(const GamePlatform::NetMessage& message)
{
    if (const auto record = SizedRecord<MSG_GP_CLAIM_FLAG_EX>(message))
        PostValues<ClaimFlagExEvent>({record->UserId}, nullptr, record->Flag == 1);
}
} // namespace GameHall
