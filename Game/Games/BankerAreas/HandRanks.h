#pragma once
// A round's outcome at the banker table: the model of the round's cards, hand-rank codes and area
// results, the five hands' rank labels ("Root/Hand<i>" with its image "Root/Hand<i>Image" and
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
class RoundResult final : public GamePlatform::SimpleSingleton<RoundResult>
{
public:
    void Set(const SendCardsRecord& record);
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
