/*
 * Receives two families of hall messages and hands their numbers to plain callbacks, and sends the
 * header-only requests made under the same pairs. The public entry points add their sub number and
 * callback chain, then go through one private method per class that checks the pair, reads the
 * record, raises the chain and logs. The handlers are registered on the shared hall client as
 * lambdas holding a bare `this`, so an object must be taken off the client before it is destroyed.
 */
#include "Game/Hall/Protocol/PushHandlers.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/NoticeRecords.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"

namespace GameHall
{
namespace
{
constexpr std::string_view kOfferTag = "OfferQueryHandler";
constexpr std::string_view kNoticeTag = "ValueNoticeHandler";

// Used for the log lines: 143 and 1 become "143/1".
std::string Pair(int32_t main, int32_t sub) { return std::to_string(main) + "/" + std::to_string(sub); }

// The result is stored back into the field because Combine returns the joined chain; the first
// listener is joined to a null chain.
template<class Callback>
void Combine(sr::Ref<Callback>& chain, Callback* listener)
{
    chain = Callback::Combine(chain, sr::Ref<Callback>(listener));
}

// Calls every subscriber in subscription order (none when nobody subscribed).
template<class Callback, class... A>
void Raise(const sr::Ref<Callback>& chain, A... args)
{
    // `chain` refers to the handler's own field, and a listener may clear that field through Reset
    // or Dispose. The local reference keeps the list alive until the call is over.
    if (const sr::Ref<Callback> listeners = chain)
        listeners->Invoke(args...);
}

void RegisterOn(int32_t main, int32_t sub, GamePlatform::MessageHandler handler)
{
    // Without a client the registration is skipped silently, and the handler then hears nothing.
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->RegisterHandler(main, sub, std::move(handler));
}

void UnregisterFrom(int32_t main, std::initializer_list<int32_t> subs)
{
    // Peeks for the client, since with none there is nothing to take the handlers off.
    if (const sr::Ref<HallClient> hall = HallClient::PeekInstance())
        for (const int32_t sub : subs)
            hall->UnregisterHandler(main, sub);
}

void SendEmptyOn(int32_t main, int32_t sub)
{
    // The request is dropped without a log line when no client is returned.
    if (const sr::Ref<HallClient> hall = HallClient::get_Instance())
        hall->SendEmpty(main, sub);
}
} // namespace

bool IsOwnPair(const GamePlatform::NetMessage& message, int32_t main, int32_t sub, std::string_view tag)
{
    if (message.MainId() == main && message.SubId() == sub)
        return true;
    // Three lines are logged for a mismatch: a 143/1 message in the 143/0 handler gives "expected
    // 143/0" and "received 143/1".
    GameCore::Log("a message reached a handler of another pair", tag);
    GameCore::Log("expected " + Pair(main, sub), tag);
    GameCore::Log("received " + Pair(message.MainId(), message.SubId()), tag);
    return false;
}

KV_REFLECT(OfferQueryHandler, "Kolvi.Game.Hall", "OfferQueryHandler", GameCore::kGameAssembly)
{
    KV_F(OfferArrived);
    KV_F(OfferExArrived);
}

// A new object is already registered, so listeners can be added right away.
OfferQueryHandler::OfferQueryHandler() { Register(); }

void OfferQueryHandler::add_OfferArrived(OfferResultCallback* listener) { Combine(OfferArrived, listener); }
void OfferQueryHandler::add_OfferExArrived(OfferExResultCallback* listener) { Combine(OfferExArrived, listener); }

void OfferQueryHandler::Register()
{
    RegisterOn(kOfferMain, kOfferSub, [this](const GamePlatform::NetMessage& message) { OnQueryResult(message); });
    RegisterOn(kOfferMain, kOfferExSub, [this](const GamePlatform::NetMessage& message) { OnQueryExResult(message); });
}

void OfferQueryHandler::Unregister() { UnregisterFrom(kOfferMain, {kOfferSub, kOfferExSub}); }

// Afterwards the object hears nothing until Register is called again, and earlier listeners have
// to be added anew.
void OfferQueryHandler::Reset()
{
    OfferArrived = nullptr;
    OfferExArrived = nullptr;
    Unregister();
}

void OfferQueryHandler::SendQuery() { SendEmptyOn(kOfferMain, kOfferSub); }
void OfferQueryHandler::SendQueryEx() { SendEmptyOn(kOfferMain, kOfferExSub); }

void OfferQueryHandler::OnQueryResult(const GamePlatform::NetMessage& message)
{
    OnOffer(message, kOfferSub, OfferArrived, "offer");
}

void OfferQueryHandler::OnQueryExResult(const GamePlatform::NetMessage& message)
{
    OnOffer(message, kOfferExSub, OfferExArrived, "second offer");
}

// One method can serve both queries because the two callback aliases name the same function type.
// `sub` has to match the entry point the message came through, or the check rejects it.
void OfferQueryHandler::OnOffer(const GamePlatform::NetMessage& message, int32_t sub,
                                const sr::Ref<OfferResultCallback>& chain, std::string_view label)
{
    if (!IsOwnPair(message, kOfferMain, sub, kOfferTag))
        return;
    const auto record = SizedRecord<MSG_GP_S_OFFER_RES>(message);
    if (!record)
        return;
    // Exactly 1 counts as available; 0 or 2 is passed on as false. Listeners run before the log
    // line and on the calling thread, so a slow one holds up the message's handling.
    Raise(chain, record->Available == 1, record->First, record->Second);
    GameCore::Log(std::string(label) + " available " + std::to_string(record->Available == 1) + " first " +
                      std::to_string(record->First) + " second " + std::to_string(record->Second),
                  kOfferTag);
}

KV_REFLECT(ValueNoticeHandler, "Kolvi.Game.Hall", "ValueNoticeHandler", GameCore::kGameAssembly)
{
    KV_F(FirstNotice);
    KV_F(SecondNotice);
}

// Registration happens here alone, so after Dispose a new object is needed to hear the notices
// again.
ValueNoticeHandler::ValueNoticeHandler()
{
    RegisterOn(kNoticeMain, kFirstSub, [this](const GamePlatform::NetMessage& message) { OnFirst(message); });
    RegisterOn(kNoticeMain, kSecondSub, [this](const GamePlatform::NetMessage& message) { OnSecond(message); });
}

void ValueNoticeHandler::add_FirstNotice(NoticeCallback* listener) { Combine(FirstNotice, listener); }
void ValueNoticeHandler::add_SecondNotice(NoticeCallback* listener) { Combine(SecondNotice, listener); }

void ValueNoticeHandler::Dispose()
{
    FirstNotice = nullptr;
    SecondNotice = nullptr;
    UnregisterFrom(kNoticeMain, {kFirstSub, kSecondSub});
}

void ValueNoticeHandler::RequestFirst() { SendEmptyOn(kNoticeMain, kFirstSub); }
void ValueNoticeHandler::RequestSecond() { SendEmptyOn(kNoticeMain, kSecondSub); }

void ValueNoticeHandler::OnFirst(const GamePlatform::NetMessage& message)
{
    OnNotice(message, kFirstSub, FirstNotice, "first notice");
}

void ValueNoticeHandler::OnSecond(const GamePlatform::NetMessage& message)
{
    OnNotice(message, kSecondSub, SecondNotice, "second notice");
}

// Follows the same order as OnOffer: pair, record, callbacks, log. A message that fails either of
// the first two steps reaches no listener.
void ValueNoticeHandler::OnNotice(const GamePlatform::NetMessage& message, int32_t sub,
                                  const sr::Ref<NoticeCallback>& chain, std::string_view label)
{
    if (!IsOwnPair(message, kNoticeMain, sub, kNoticeTag))
        return;
    const auto record = SizedRecord<MSG_GP_S_VALUE_NOTICE>(message);
    if (!record)
        return;
    Raise(chain, record->First, record->Second);
    GameCore::Log(std::string(label) + " " + std::to_string(record->First) + " " + std::to_string(record->Second), kNoticeTag);
}
} // namespace GameHall
