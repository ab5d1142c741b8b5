#pragma once
// The other seats in 2D: the seat panel at the top of the screen (one entry per other seat with
// the player's name, avatar and an amount that counts smoothly to its target) and the table's
// seat board (one free-seat marker per display slot). The table camera hides both away from the
// overview. Main thread.
#include <cstdint>

#include "Game/Core/Data/Portraits.h"
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Image.h"
#include "UI/Graphics/Text.h"

namespace Roulette
{
class TableSeat;

class SeatPanelEntry final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SeatPanelEntry, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kNameName = "Name";
    static constexpr const char* kAmountName = "Amount";
    static constexpr const char* kBadgeName = "Badge";
    static constexpr const char* kExtraName = "Extra";
    static constexpr const char* kAvatarName = "Avatar";
    // What the amount shows: the gold, the paid winnings, or the round's bets in the seat's colour.
    static constexpr int32_t kGoldMode = 0;
    static constexpr int32_t kWinningsMode = 1;
    static constexpr int32_t kBetMode = 2;
    // Gaps up to this are closed at once; larger ones close by this share of a second each frame.
    static constexpr int64_t kStepAtOnce = 10;
    static constexpr float kRate = 30;

    void Awake();
    // The seat of the entry's view index, its name and avatar, the entry shown.
    void Bind();
    // Bound while the chair is occupied, else hidden.
    void Refresh();
    void OnAvatar(sr::Ref<GameCore::PortraitEntry> result);
    void Update();
    void StepDisplay(float dt);
    // A negative amount is a line (it is still shown).
    void SetDisplayValue(int64_t value);
    void Apply();
    void WriteText();
    int64_t TargetAmount() const;
    KolviEngine::Color TargetColor() const;
    static KolviEngine::Color ColorOfIndex(int32_t index);
    void MarkTextCurrent() { textValue = displayValue; }

    int32_t viewIndex = 0;
    int32_t userId = 0;
    sr::Ref<TableSeat> seat;
    sr::Ref<KolviEngine::UI::Text> nameText;
    sr::Ref<KolviEngine::UI::Text> amountText;
    sr::Ref<KolviEngine::GameObject> badge;
    sr::Ref<KolviEngine::GameObject> extra;
    sr::Ref<KolviEngine::UI::Image> avatar;
    bool frozen = false;
    int64_t textValue = -1;
    bool visible = true;
    int64_t displayValue = 0;
    KolviEngine::Color textColor = KolviEngine::Color(1, 1, 1, 1);
    int32_t amountMode = kGoldMode;
    bool alwaysUpdate = false;
};

class SeatPanel final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SeatPanel, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kEntryPrefix = "Entry";
    static constexpr int32_t kEntryCount = 5;

    // Entry i serves view index i on the child "Entry<i>"; a missing child is a line.
    void Awake();
    void HidePanel();
    void ShowPanel();
    // Null for the own seat (0) and outside 1-5.
    SeatPanelEntry* Entry(int32_t viewIndex) const;
    void Show(int32_t viewIndex);
    void Hide(int32_t viewIndex);
    void SetAmountMode(int32_t viewIndex, int32_t mode);
    void MarkTextCurrent(int32_t viewIndex);

    sr::Vector<sr::Ref<SeatPanelEntry>> entries;
};

// The free-seat markers on the table, one a display slot of the other seats.
class SeatBoard final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SeatBoard, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kSlotCount = 5;

    // The children named "0" to "4"; a missing one is a line.
    void Awake();
    void HideBoard();
    void ShowBoard();
    // Null for 0 and outside 1-5.
    KolviEngine::GameObject* Slot(int32_t k) const;
    void HideSlot(int32_t k);
    void ShowSlot(int32_t k);

    sr::Vector<sr::Ref<KolviEngine::GameObject>> slots;
};
} // namespace Roulette
