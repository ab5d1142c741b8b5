#pragma once
// Betting at the banker table: the six chip buttons and their highlights, the four area buttons
// that send one bet of the selected chip, and what each bet answer (the own and everyone else's)
// changes: the per-area own and total texts, the own gold shown and a chip flying onto the area.
// Views bind their children by fixed names at start (a missing one is one error line). Main thread.
#include <array>
#include <cstdint>
#include <map>

#include "Game/Games/BankerAreas/BankerRecords.h"
#include "Game/Platform/Runtime/Singleton.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace BankerAreas
{
inline constexpr int32_t kNoChipKind = -1;
// The chip amounts of kinds 0 to 5.
inline constexpr std::array<int32_t, kChipCount> kChipAmounts{100, 1000, 10000, 100000, 1000000, 10000000};

class ChipSelector
{
public:
    // A chip button: the selection and its highlight; an index outside 0-5 is one line.
    static void Select(int32_t index);
};

// A chip's button: pressing it selects its chip.
class ChipButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipButton, KolviEngine::UserBehaviour)
public:
    // Binds the object's button to `Press`.
    void Start();
    void Press() { ChipSelector::Select(index); }
    int32_t index = 0;
};

// The six highlights ("Highlight0" to "Highlight5").
class ChipHighlight final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipHighlight, KolviEngine::UserBehaviour)
public:
    void Start();
    void ShowOnly(int32_t index);
    sr::Vector<sr::Ref<KolviEngine::GameObject>> highlights = sr::Vector<sr::Ref<KolviEngine::GameObject>>(kChipCount);
};

// One area's touch entry; its marker ("Marker") replays after each own bet sent.
class AreaBetButton final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AreaBetButton, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kClickClip = "Sound/chip_click";
    static constexpr const char16_t* kBankerNoBet = u"庄家不能下注";
    static constexpr const char16_t* kNotEnoughGold = u"金币不足，不能下注";

    // Finds the marker and binds the object's button, when it has one, to `Press`.
    void Start();
    // A touch through the table: nothing while the pointer is over a panel.
    void OnTouch();
    // The area's own button: the press is on the panel, so it bets.
    void Press();

    int32_t area = 0;
    sr::Ref<KolviEngine::GameObject> marker;

private:
    void Bet(bool overUi);
};

class BetDisplayModel final : public GamePlatform::SimpleSingleton<BetDisplayModel>
{
public:
    // The kind of a chip amount, -1 for any other.
    static int32_t ChipKind(int64_t amount);
    // The bet listener's step: a valid answer stores its gold and round value in the table data,
    // then shows itself; an answer with an area outside 0-3, a chip index outside 0-5 or an amount
    // of no chip is one line and changes nothing. False for such an answer.
    bool TakeAnswer(const PlaceBetRecord& record);
    // The texts, the own sum and gold, and the chip of one answer.
    void OnPlaceBet(const PlaceBetRecord& record);
    void AddChip(int32_t amount, int32_t area, int32_t chair);

    // Area → kind → chips landed.
    std::map<int32_t, std::map<int32_t, int32_t>> chipCounts;
    int32_t lastKind = kNoChipKind;
    int32_t lastArea = -1;
    PlaceBetRecord lastRecord{};
    std::array<int64_t, kAreaCount> shownRow{};
};

// Per area i: "Area<i>", its own bet "Area<i>/Own/Value" and its total "Area<i>/Total/Value"; a
// value of 0 or less empties its text and hides the text's parent.
class AreaBetTexts final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AreaBetTexts, KolviEngine::UserBehaviour)
public:
    void Start();
    void Update(const std::array<int64_t, kAreaCount + 1>& areaSums, const std::array<int64_t, kAreaCount>& row, bool isOwn);
    void Clear();

    sr::Vector<sr::Ref<KolviEngine::GameObject>> areaObject = sr::Vector<sr::Ref<KolviEngine::GameObject>>(kAreaCount);
    sr::Vector<sr::Ref<KolviEngine::UI::Text>> ownText = sr::Vector<sr::Ref<KolviEngine::UI::Text>>(kAreaCount);
    sr::Vector<sr::Ref<KolviEngine::UI::Text>> totalText = sr::Vector<sr::Ref<KolviEngine::UI::Text>>(kAreaCount);
};

// The chips: templates "Chip<k>", per area a landing spot per kind "Area<a>/Slot<k>", the first
// stop "Fly<a>", the chips' parent "Chips" and four starts of other players' chips "Start<r>".
class ChipLayer final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ChipLayer, KolviEngine::UserBehaviour)
public:
    static constexpr float kFlySeconds = 0.5f;
    static constexpr float kLandSeconds = 0.3f;
    static constexpr const char* kOwnMarkChild = "Mine";
    // Children of an area whose names hold one of these stay when the areas are cleared.
    static constexpr std::array<const char*, 7> kKeptNames{"Slot", "Decor", "Frame", "Light", "Label", "Spot", "Keep"};

    void Start();
    void Fly(int32_t kind, int32_t area, int32_t chair);
    void ClearAreas();

    sr::Vector<sr::Ref<KolviEngine::GameObject>> chipTemplates = sr::Vector<sr::Ref<KolviEngine::GameObject>>(kChipCount);
    sr::Vector<sr::Ref<KolviEngine::Transform>> areaSlots = sr::Vector<sr::Ref<KolviEngine::Transform>>(kAreaCount * kChipCount);
    sr::Vector<sr::Ref<KolviEngine::Transform>> flyTargets = sr::Vector<sr::Ref<KolviEngine::Transform>>(kAreaCount);
    sr::Ref<KolviEngine::Transform> chipParent;
    sr::Vector<sr::Ref<KolviEngine::Transform>> otherStarts = sr::Vector<sr::Ref<KolviEngine::Transform>>(kAreaCount);
};
} // namespace BankerAreas
