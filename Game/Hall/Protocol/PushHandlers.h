#pragma once
// Two small handlers of hall pushes that report through callbacks of their own instead of the
// event bus: `OfferQueryHandler` (header-only queries 143/0 and 143/1, replies of a flag and two
// amounts) and `ValueNoticeHandler` (the two notices of main 132, two numbers each). Each
// registers on the hall client of its making. `OfferQueryHandler` and the claim handler both
// serve 143/1, so the two are not registered on one hall client at a time.
#include <cstdint>
#include <string_view>

#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/Core/Delegate.h"
#include "Host/ScriptRuntime/Core/Object.h"

namespace GameHall
{
// True when the message came under the pair; otherwise logs a fixed line, the pair expected and
// the one received.
bool IsOwnPair(const GamePlatform::NetMessage& message, int32_t main, int32_t sub, std::string_view tag);

class OfferQueryHandler final : public sr::Object
{
    KV_CLASS(OfferQueryHandler, sr::Object)
public:
    static constexpr int32_t kOfferMain = 143;
    static constexpr int32_t kOfferSub = 0;
    static constexpr int32_t kOfferExSub = 1;
    using OfferResultCallback = sr::Func<void(bool available, int64_t first, int64_t second)>;
    using OfferExResultCallback = sr::Func<void(bool available, int64_t first, int64_t second)>;

    OfferQueryHandler();

    sr::Ref<OfferResultCallback> OfferArrived;
    sr::Ref<OfferExResultCallback> OfferExArrived;
    void add_OfferArrived(OfferResultCallback* listener);
    void add_OfferExArrived(OfferExResultCallback* listener);

    void Register();
    void Unregister();
    // Clears both callbacks, then unregisters.
    void Reset();
    void SendQuery();
    void SendQueryEx();

    void OnQueryResult(const GamePlatform::NetMessage& message);
    void OnQueryExResult(const GamePlatform::NetMessage& message);

private:
    void OnOffer(const GamePlatform::NetMessage& message, int32_t sub, const sr::Ref<OfferResultCallback>& chain,
                 std::string_view label);
};

class ValueNoticeHandler final : public sr::Object
{
    KV_CLASS(ValueNoticeHandler, sr::Object)
public:
    static constexpr int32_t kNoticeMain = 132;
    static constexpr int32_t kFirstSub = 1;
    static constexpr int32_t kSecondSub = 2;
    using NoticeCallback = sr::Func<void(int32_t first, int32_t second)>;

    ValueNoticeHandler();

    sr::Ref<NoticeCallback> FirstNotice;
    sr::Ref<NoticeCallback> SecondNotice;
    void add_FirstNotice(NoticeCallback* listener);
    void add_SecondNotice(NoticeCallback* listener);

    // Clears both callbacks and takes the two handlers off the hall client.
    void Dispose();
    void RequestFirst();
    void RequestSecond();

    void OnFirst(const GamePlatform::NetMessage& message);
    void OnSecond(const GamePlatform::NetMessage& message);

private:
    void OnNotice(const GamePlatform::NetMessage& message, int32_t sub, const sr::Ref<NoticeCallback>& chain,
                  std::string_view label);
};
} // namespace GameHall
