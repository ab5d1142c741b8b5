#pragma once
// What the bank dialog and the gold exchange share: their widget look-up, the numbers they show,
// the amounts they parse, and what they read of the signed-in user and of the exchange results. The protocol posts each exchange reply as its 32-bit words, so a 64-bit balance is
// put back together from its low and high words.
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallEvents.h"
#include "Game/Hall/UI/UiUtil.h"
#include "UI/Graphics/Text.h"

namespace GameHall::UI
{
// The exchange's two requests (main 136, `HallClient::SendAmountRequest`).
inline constexpr int32_t kGoldToPointsSub = 6;
inline constexpr int32_t kPointsToGoldSub = 7;

// The component of the child at the path; a missing child logs one error naming the owner.
template<class T>
sr::Ref<T> FindWidget(KolviEngine::Transform* transform, const char* path, const char* owner)
{
    const sr::Ref<KolviEngine::Transform> child = TransformUtil::FindRequired(transform, path, owner);
    return child ? child->GetComponent<T>() : nullptr;
}

// The value's decimal text, when there is a text.
inline void SetNumber(KolviEngine::UI::Text* text, int64_t value)
{
    if (text)
        text->set_text(sr::String::FromUtf8(std::to_string(value)).Get());
}

using GameCore::ParseWhole;

// The amount of a bank input: a whole positive 64-bit decimal, none otherwise.
inline std::optional<int64_t> ParsePositiveAmount(std::u16string_view text)
{
    const std::optional<int64_t> amount = ParseWhole<int64_t>(text);
    return amount && *amount > 0 ? amount : std::nullopt;
}

// A user id: digits only, within 32 bits; none otherwise.
inline std::optional<int32_t> ParseUserId(std::u16string_view text)
{
    if (text.empty() || text.front() == u'-')
        return std::nullopt;
    return ParseWhole<int32_t>(text);
}

// The signed-in user's gold in hand, bank balance and points (the wallet's 32-bit second
// balance); zeros without a user.
struct HallBalances
{
    int64_t gold = 0;
    int64_t bank = 0;
    int64_t points = 0;

    static HallBalances OfCurrentUser()
    {
        HallBalances balances;
        const sr::Ref<GameCore::IUserInfo> user = GameCore::CurrentUser::get_Instance()->get_UserData();
        if (!user)
            return balances;
        balances.gold = user->get_Balance();
        balances.bank = user->get_SecondBalance();
        if (auto* wallet = dynamic_cast<GameCore::IUserExtra*>(user.Get()))
            balances.points = wallet->get_Number16();
        return balances;
    }
};

// The 64-bit value of two of the event's 32-bit words, low first.
inline int64_t WideValue(const std::vector<int64_t>& words, size_t low)
{
    const uint64_t lowBits = static_cast<uint32_t>(words[low]);
    const uint64_t highBits = static_cast<uint64_t>(static_cast<uint32_t>(words[low + 1])) << 32;
    return static_cast<int64_t>(highBits | lowBits);
}

// 0x8000003A: the 20-byte record, a word not used here, the points at 4, the gold at 12.
struct ExchangeBalances
{
    int64_t points = 0;
    int64_t gold = 0;

    static std::optional<ExchangeBalances> FromRecord(GameCore::GameEvent* event)
    {
        auto* record = sr::As<PushSevenEvent>(event);
        if (!record || record->Values.size() < 5)
            return std::nullopt;
        return ExchangeBalances{WideValue(record->Values, 1), WideValue(record->Values, 3)};
    }
};

// 0x8000003B: the result code, the gold (64-bit) and the points (32-bit).
struct ExchangeOutcome
{
    int64_t code = 0;
    int64_t gold = 0;
    int64_t points = 0;

    static std::optional<ExchangeOutcome> FromEvent(GameCore::GameEvent* event)
    {
        auto* result = sr::As<PushSixEvent>(event);
        if (!result || result->Values.size() < 4)
            return std::nullopt;
        return ExchangeOutcome{result->Values[0], WideValue(result->Values, 1), result->Values[3]};
    }
};
} // namespace GameHall::UI
