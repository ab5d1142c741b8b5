/*
 * Shows the other seats' amounts, names and avatars by polling: each entry holds a reference to a
 * table seat and, on every Update, moves its displayed number toward that seat's current value,
 * then writes the text if the number changed. SeatPanel and SeatBoard look up their children by
 * name in Awake and afterwards reach them through 1-based indexes, where a null result turns the
 * call into a no-op. An entry needs Bind, or a seat set directly, before Update does anything.
 * Missing scene parts stay null and are checked at each use.
 */
#include "Game/Games/Roulette/SeatPanel.h"

#include <cmath>
#include <limits>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Games/Roulette/GameController.h"
#include "Game/Games/Roulette/RouletteTable.h"
#include "Game/Games/Roulette/TableSeat.h"
#include "ScriptAPI/Core/Services.h"

namespace Roulette
{
KV_REFLECT(SeatPanelEntry, "Kolvi.Game.Roulette", "SeatPanelEntry", GameCore::kGameAssembly)
{
    KV_F(viewIndex);
    KV_F(userId);
    KV_F(seat);
    KV_F(nameText);
    KV_F(amountText);
    KV_F(badge);
    KV_F(extra);
    KV_F(avatar);
    KV_F(frozen);
    KV_F(textValue);
    KV_F(visible);
    KV_F(displayValue);
    KV_F(amountMode);
    KV_F(alwaysUpdate);
    KV_M(Awake);
    KV_M(Update);
}

KV_REFLECT(SeatPanel, "Kolvi.Game.Roulette", "SeatPanel", GameCore::kGameAssembly)
{
    b.Trace(&SeatPanel::entries);
    KV_M(Awake);
}

KV_REFLECT(SeatBoard, "Kolvi.Game.Roulette", "SeatBoard", GameCore::kGameAssembly)
{
    b.Trace(&SeatBoard::slots);
    KV_M(Awake);
}

namespace
{
constexpr const char* kSeatPanelTag = "SeatPanel";

// Passes a missing child on as null, so the callers' later null checks cover it.
sr::Ref<KolviEngine::GameObject> ObjectOf(const sr::Ref<KolviEngine::Transform>& found)
{
    return found ? found->get_gameObject() : nullptr;
}
} // namespace

void SeatPanelEntry::Awake()
{
    KolviEngine::Transform* own = get_transform().Get();
    nameText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, kNameName, kSeatPanelTag);
    amountText = GameCore::FindChildComponentLogged<KolviEngine::UI::Text>(own, kAmountName, kSeatPanelTag);
    avatar = GameCore::FindChildComponentLogged<KolviEngine::UI::Image>(own, kAvatarName, kSeatPanelTag);
    badge = ObjectOf(GameCore::FindChildLogged(own, kBadgeName, kSeatPanelTag));
    extra = ObjectOf(GameCore::FindChildLogged(own, kExtraName, kSeatPanelTag));
    if (nameText)
        nameText->set_bestFit(true);
    if (amountText)
        amountText->set_bestFit(true);
    if (extra)
        extra->SetActive(false);
}

// Calling this again for a new player replaces seat, name and portrait request but keeps
// displayValue, so the amount goes on from the number last shown.
void SeatPanelEntry::Bind()
{
    const RouletteTable* table = RouletteTable::get_Instance();
    seat = table ? table->SeatAt(viewIndex) : nullptr;
    // Shown first: an entry that starts hidden finds its parts as it wakes.
    get_gameObject()->SetActive(true);
    GameCore::ShowText(nameText.Get(), seat ? seat->DisplayName() : std::string());
    const sr::Ref<GameController> game = GameController::get_Instance();
    // Stored before the portrait is requested, because OnAvatar accepts only an answer whose
    // UserId equals this one. Without a controller it is 0.
    userId = game ? game->GetChairUserId(game->ViewToServerChair(viewIndex)) : 0;
    if (GameCore::UserList* users = GameCore::UserList::get_Instance())
        users->GetPortrait(userId, GameCore::PortraitCallback::Bind<&SeatPanelEntry::OnAvatar>(this));
}

void SeatPanelEntry::Refresh()
{
    const sr::Ref<GameController> game = GameController::get_Instance();
    if (game && game->IsChairOccupied(game->ViewToServerChair(viewIndex)))
        Bind();
    else
        get_gameObject()->SetActive(false);
}

// A result without a sprite changes nothing, so the avatar keeps the picture it had.
void SeatPanelEntry::OnAvatar(sr::Ref<GameCore::PortraitEntry> result)
{
    // A late answer for the chair's previous player is dropped.
    if (result && result->Sprite && result->UserId == userId && avatar)
        avatar->set_sprite(result->Sprite.Get());
}

void SeatPanelEntry::Update()
{
    // Returning here leaves the last number, colour and badge as they were; an emptied seat does
    // not count down to 0.
    if (frozen || !seat || seat->isEmpty || (!alwaysUpdate && seat->IsOwn()))
        return;
    StepDisplay(KolviEngine::Time::get_deltaTime());
    Apply();
}

void SeatPanelEntry::StepDisplay(float dt)
{
    int64_t target = TargetAmount();
    textColor = TargetColor();
    const int64_t gap = target - displayValue;
    // A rise counts up by a frame's share, at most the largest int32 a frame; a fall, a small gap
    // or a slow frame shows the target at once.
    if (gap > kStepAtOnce && dt * kRate < 1)
    {
        // With a gap of 1000 at 60 frames a second the share is 30/60, so the step is 500.
        // Rounding up keeps a small fraction moving: a gap of 125 gives 62.5, shown as 63.
        const float step = std::ceil(dt * kRate * float(gap));
        // The limit is tested before the cast because converting a float beyond int32 is
        // undefined. As a float the largest int32 rounds up to 2147483648, hence >= and not >.
        int32_t share = step >= float(std::numeric_limits<int32_t>::max()) ? std::numeric_limits<int32_t>::max() : int32_t(step);
        // The gap is above 10 here, so only a negative dt leads to this line.
        if (share < 0)
            GameCore::LogWithStack("seat " + std::to_string(viewIndex) + "'s amount step is negative", kSeatPanelTag);
        target = displayValue + share;
    }
    SetDisplayValue(target);
}

void SeatPanelEntry::SetDisplayValue(int64_t value)
{
    displayValue = value;
    if (value < 0)
        GameCore::LogWithStack("seat " + std::to_string(viewIndex) + " shows a negative amount " + std::to_string(value), kSeatPanelTag);
}

void SeatPanelEntry::Apply()
{
    // textValue starts at -1 and displayValue at 0, so the first Apply writes the text even for an
    // amount of 0. After MarkTextCurrent the two are equal and the text is left alone until the
    // number changes.
    if (textValue != displayValue)
        WriteText();
    get_gameObject()->SetActive(visible);
    if (badge && seat)
        badge->SetActive(seat->isMarked);
}

void SeatPanelEntry::WriteText()
{
    // Recorded before the null check, so an entry without an amount text does not come back here
    // each frame for the same number.
    textValue = displayValue;
    if (!amountText)
        return;
    // The colour is written only along with a new number.
    amountText->set_color(textColor);
    GameCore::ShowNumber(amountText.Get(), displayValue);
}

int64_t SeatPanelEntry::TargetAmount() const
{
    if (!seat || seat->isEmpty)
        return 0;
    switch (amountMode)
    {
    case kWinningsMode:
        return seat->shownWinnings;
    case kBetMode:
        return seat->betTotal;
    // Gold mode and any unknown mode both end here.
    default:
        return seat->gold;
    }
}

KolviEngine::Color SeatPanelEntry::TargetColor() const
{
    if (!seat || seat->isEmpty)
        return KolviEngine::Color(1, 1, 1, 1);
    switch (amountMode)
    {
    case kBetMode:
        return ColorOfIndex(seat->AmountColorIndex());
    case kWinningsMode:
        return KolviEngine::Color(255 / 255.0f, 180 / 255.0f, 0, 1);
    default:
        return KolviEngine::Color(1, 1, 1, 1);
    }
}

KolviEngine::Color SeatPanelEntry::ColorOfIndex(int32_t index)
{
    constexpr int32_t kColours[][3] = {{242, 17, 56}, {0, 179, 0}, {0, 162, 255}, {255, 144, 0}, {204, 0, 255}};
    // An index outside the table gives white instead of reading past the five rows.
    if (index < 0 || index >= int32_t(std::size(kColours)))
        return KolviEngine::Color(1, 1, 1, 1);
    const int32_t* c = kColours[index];
    return KolviEngine::Color(float(c[0]) / 255, float(c[1]) / 255, float(c[2]) / 255, 1);
}

void SeatPanel::Awake()
{
    // Cleared first, so a second run would not append a second set behind the first.
    entries.clear();
    for (int32_t i = 1; i <= kEntryCount; ++i)
    {
        const sr::Ref<KolviEngine::Transform> child =
            GameCore::FindChildLogged(get_transform().Get(), kEntryPrefix + std::to_string(i), kSeatPanelTag);
        sr::Ref<SeatPanelEntry> entry;
        if (child)
        {
            entry = child->get_gameObject()->AddComponent<SeatPanelEntry>();
            // Set after AddComponent, so the entry's own Awake cannot rely on viewIndex; Bind and
            // Refresh read it later.
            entry->viewIndex = i;
        }
        // A missing child still adds a null, which keeps view index i at position i - 1 for Entry.
        entries.push_back(entry);
    }
}

void SeatPanel::HidePanel() { get_gameObject()->SetActive(false); }

void SeatPanel::ShowPanel() { get_gameObject()->SetActive(true); }

SeatPanelEntry* SeatPanel::Entry(int32_t viewIndex) const
{
    return viewIndex >= 1 && viewIndex <= int32_t(entries.size()) ? entries[size_t(viewIndex - 1)].Get() : nullptr;
}

void SeatPanel::Show(int32_t viewIndex)
{
    if (SeatPanelEntry* entry = Entry(viewIndex))
        entry->Bind();
}

void SeatPanel::Hide(int32_t viewIndex)
{
    if (SeatPanelEntry* entry = Entry(viewIndex))
        entry->get_gameObject()->SetActive(false);
}

void SeatPanel::SetAmountMode(int32_t viewIndex, int32_t mode)
{
    // Only the target changes here. The next Update steps from the number on screen: 1000 gold to
    // 250 winnings drops at once, while a larger rise counts up.
    if (SeatPanelEntry* entry = Entry(viewIndex))
        entry->amountMode = mode;
}

void SeatPanel::MarkTextCurrent(int32_t viewIndex)
{
    if (SeatPanelEntry* entry = Entry(viewIndex))
        entry->MarkTextCurrent();
}

void SeatBoard::Awake()
{
    slots.clear();
    // Names start at 0 and slots at 1, so slot 3 is the child "2". A missing child is stored as
    // null to keep the later positions right.
    for (int32_t i = 0; i < kSlotCount; ++i)
        slots.push_back(ObjectOf(GameCore::FindChildLogged(get_transform().Get(), std::to_string(i), "SeatBoard")));
}

void SeatBoard::HideBoard() { get_gameObject()->SetActive(false); }

void SeatBoard::ShowBoard() { get_gameObject()->SetActive(true); }

KolviEngine::GameObject* SeatBoard::Slot(int32_t k) const
{
    return k >= 1 && k <= int32_t(slots.size()) ? slots[size_t(k - 1)].Get() : nullptr;
}

void SeatBoard::HideSlot(int32_t k)
{
    if (KolviEngine::GameObject* slot = Slot(k))
        slot->SetActive(false);
}

void SeatBoard::ShowSlot(int32_t k)
{
    if (KolviEngine::GameObject* slot = Slot(k))
        slot->SetActive(true);
}
} // namespace Roulette
