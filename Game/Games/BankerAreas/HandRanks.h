#pragma once
// A round's outcome at the banker table: the model of the round's cards, hand-rank codes and area
// results, the five hands' rank labels ("Root/Hand<i>" with its image "Root/Hand<i>/Image" and
// special mark "Root/Hand<i>Top"; labels and voices from `TableResources`) and the four areas' win
// marks ("Mark<a>"). Main thread.
#include <array>
#include <cstdint>
#include <optional>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"

namespace BankerAreas
{
// One card of the deal: its slot (0-4) in its hand, the card byte, its deal order (0-24) and the
// seconds after the deal's start at which its animation begins.
struct DealtCardPlan
{
    int32_t slot;
    int32_t hand;
    uint8_t card;
    int32_t order;
    float delay;
    bool operator==(const DealtCardPlan&) const = default;
};

class RoundResult final : public GamePlatform::SimpleSingleton<RoundResult>
{
public:
    static constexpr float kCardStep = 0.15f;
    static constexpr float kFifthStep = 0.5f;
    static constexpr int32_t kFifthOrderShift = 13;

    // The deal round-robin from the start hand (0-4), slot by slot: the first four slots of every
    // hand start 0.15 s apart, the fifth cards at (order - 13) * 0.5 s.
    static std::array<DealtCardPlan, kHandCount * 5> DealPlan(const std::array<uint8_t, kHandCount * 5>& cards, int32_t startHand);
    // The hands in the order their fifth cards turn: from the start hand on, after 4 comes 0.
    static std::array<int32_t, kHandCount> RevealOrder(int32_t startHand);
    // Seconds from the deal's start to a card's animation.
    static float DelayOf(int32_t order, int32_t slot);

    void Set(const SendCardsRecord& record);
    // The 25 cards to the card table by the plan, the fifth cards forgotten first.
    void DealAll();
    // The hand-rank codes to the labels.
    void ShowRanks() const;

    std::array<uint8_t, kHandCount * 5> cards{};
    std::array<int32_t, kAreaCount> areaResults{};
    std::array<int32_t, kHandCount> handRanks{};
    int32_t dealCounter = 0;
};

class HandRankView final : public KolviEngine::UserBehaviour
{
    KV_CLASS(HandRankView, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kFirstCode = 1000;
    static constexpr int32_t kTopIndex = 10;

    // The label of a code: code - 1000, at most 10; none for a code below 1000.
    static std::optional<int32_t> RankIndex(int32_t code);

    void Start();
    // Shows the root and each hand's label picture; a code below 1000 is one line and no picture.
    void SetRanks(const std::array<int32_t, kHandCount>& codes);
    // The hand's label, and for the top rank its special mark.
    void ShowRank(int32_t hand);
    void PlayRankVoice(int32_t hand);
    // Hides the root, the labels and marks, and forgets the fifth cards.
    void HideAll();

    sr::Ref<KolviEngine::GameObject> root;
    sr::Vector<sr::Ref<KolviEngine::UI::Image>> images = sr::Vector<sr::Ref<KolviEngine::UI::Image>>(kHandCount);
    sr::Vector<sr::Ref<KolviEngine::GameObject>> labels = sr::Vector<sr::Ref<KolviEngine::GameObject>>(kHandCount);
    sr::Vector<sr::Ref<KolviEngine::GameObject>> specials = sr::Vector<sr::Ref<KolviEngine::GameObject>>(kHandCount);
    std::array<int32_t, kHandCount> codes{};
};

class AreaWinMarks final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AreaWinMarks, KolviEngine::UserBehaviour)
public:
    void Start();
    // Replays the mark of a won area; a lost one stays hidden.
    void SetMark(int32_t area, bool won);
    sr::Vector<sr::Ref<KolviEngine::GameObject>> marks = sr::Vector<sr::Ref<KolviEngine::GameObject>>(kAreaCount);
};
} // namespace BankerAreas
