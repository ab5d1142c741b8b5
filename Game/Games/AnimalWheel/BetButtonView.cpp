/*
 * Turns pointer events on one bet area into stakes in the bet book. Start binds the children and
 * registers with the bet panel; after that a press, a hold seen by Update, or the panel's bet on
 * all areas ends in PlaceBet, which asks CanBet, takes the shown gold and adds the bet. The
 * `bound` flag guards the whole path, since the texts and the area index are only known to be
 * usable once binding has succeeded.
 */
#include "Game/Games/AnimalWheel/BetButtonView.h"

#include <string>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/BetBook.h"
#include "Game/Games/AnimalWheel/BetPanelView.h"
#include "Game/Games/AnimalWheel/RoundFlow.h"
#include "Game/Games/AnimalWheel/WheelGameData.h"
#include "ScriptAPI/Core/Services.h"

namespace AnimalWheel::Scene
{
namespace
{
constexpr const char* kButtonTag = "WheelBetButton";
// Game time is a float: a frame exactly one interval on reads a hair past it, and must not count
// as past it, or a hold at 60 frames a second would bet every sixth frame instead of every seventh.
constexpr float kClockNoise = 1e-4f;
} // namespace

KV_REFLECT(WheelBetButton, "Kolvi.Game.AnimalWheel", "WheelBetButton", GameCore::kGameAssembly)
{
    KV_F(areaIndex);
    KV_F(ownBetText);
    KV_F(areaTotalText);
    KV_F(highlight);
    KV_F(ownBet);
    KV_F(repeatInterval);
    KV_F(held);
    KV_F(lastBetTime);
    KV_F(chipValue);
    KV_F(stakeBeforeBet);
    KV_F(highlightShown);
    KV_M(Start);
    KV_M(Update);
    KV_M(OnDestroy);
}

bool WheelBetButton::BindChildren()
{
    if (areaIndex < 0 || areaIndex >= int32_t(kAreaCount))
    {
        GameCore::LogWithStack("Bet button of area " + std::to_string(areaIndex) + " outside 0 to 14: inert", kButtonTag);
        return false;
    }
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    for (const char* name : {kOwnBetName, kAreaTotalName, kHighlightName})
    {
        const sr::Ref<KolviEngine::GameObject> child = FindChildObject(own.Get(), name);
        const sr::Ref<KolviEngine::UI::Text> text = child ? child->GetComponent<KolviEngine::UI::Text>() : nullptr;
        // The highlight is only switched on and off, so it alone may lack a text.
        if (!child || (name != kHighlightName && !text))
        {
            GameCore::LogWithStack(std::string("Bet button ") + std::to_string(areaIndex) + " without its " + name +
                                       (child ? " text" : " child") + ": inert",
                                   kButtonTag);
            return false;
        }
        // Comparing pointers is enough here because the loop runs over these very constants; names
        // from any other source would need a comparison of their characters.
        if (name == kOwnBetName)
            ownBetText = text;
        else if (name == kAreaTotalName)
            areaTotalText = text;
        else
            highlight = child;
    }
    return true;
}

void WheelBetButton::Start()
{
    bound = BindChildren();
    if (!bound)
        return;
    // Only a bound button registers, so the panel's loops do not meet an inert one.
    if (WheelBetPanel* panel = WheelBetPanel::Current())
        panel->AddButton(this);
    RefreshOwnBet();
    // Switched off directly: `highlightShown` starts false, so HideHighlight would do nothing and
    // a highlight left on in the scene would stay lit.
    highlight->SetActive(false);
    highlightShown = false;
    RefreshAreaTotal();
    const sr::Ref<GameCore::PointerEventRelay> relay = GameCore::ComponentUtil::GetOrAddComponent(get_gameObject().Get());
    // The relay lives on the button's own object, so it never outlives the button.
    WheelBetButton* self = this;
    const auto on = [&relay](GameCore::PointerEventRelay::Slot slot, auto handler) {
        relay->Combine(slot, GameCore::ObjectCallback::FromLambda([handler](sr::Ref<KolviEngine::GameObject>) { handler(); }).Get());
    };
    on(GameCore::PointerEventRelay::Down, [self] { self->OnPress(); });
    on(GameCore::PointerEventRelay::Enter, [self] { self->OnEnter(); });
    // Sliding off must also end the hold, because Update looks at `held` alone and not at where
    // the finger is.
    on(GameCore::PointerEventRelay::Exit, [self] {
        self->OnExit();
        self->OnRelease();
    });
    on(GameCore::PointerEventRelay::Up, [self] { self->OnRelease(); });
}

void WheelBetButton::OnDestroy()
{
    if (WheelBetPanel* panel = WheelBetPanel::Current())
        panel->RemoveButton(this);
}

// Refreshes `stakeBeforeBet` and `chipValue` as a side effect, also when called for the highlight,
// so PlaceBet calls it immediately before using them. With a limit of 1000, a stake of 950 and a
// chip of 100, the chip becomes 50; at a stake of 1000 it becomes 0 and is refused.
bool WheelBetButton::CanBet()
{
    BetBook& book = BetBook::Instance();
    stakeBeforeBet = book.GetBet(areaIndex);
    const WheelBetPanel* panel = WheelBetPanel::Current();
    chipValue = panel ? panel->selectedChip : 0;
    const int32_t limit = WheelGameData::Instance().areaLimit;
    // Summed in 64 bits so that a large stake plus a chip cannot overflow before the comparison.
    if (int64_t(stakeBeforeBet) + chipValue > limit)
        chipValue = limit - stakeBeforeBet;
    const RoundFlow* flow = RoundFlow::Instance();
    // A chip of no value (a bad chip table) is refused like a full area.
    return flow && flow->bettingOpen && stakeBeforeBet < limit && chipValue > 0;
}

void WheelBetButton::PlaceBet()
{
    if (!bound)
        return;
    if (!CanBet())
    {
        PlayWheelEffect(WheelBetPanel::kRefuseSound);
        return;
    }
    BetBook& book = BetBook::Instance();
    const int64_t balance = book.GetShownGold();
    // A chip equal to the whole balance still passes and leaves 0.
    if (balance - chipValue < 0)
        return;
    // The gold is taken before AddBet, which sends the new list at once.
    book.SetShownGold(balance - chipValue);
    book.AddBet(areaIndex, chipValue);
    RefreshOwnBet();
    PlayWheelEffect(WheelBetPanel::kBetSound);
}

void WheelBetButton::RefreshOwnBet()
{
    if (!bound)
        return;
    ownBet = BetBook::Instance().GetBet(areaIndex);
    ShowNumber(ownBetText.Get(), ownBet);
    if (WheelInfoPanel* info = WheelInfoPanel::Instance())
        info->RefreshTotalBet();
}

void WheelBetButton::RefreshAreaTotal()
{
    // Binding has checked `areaIndex`, which makes it a valid index into the totals.
    if (bound)
        ShowNumber(areaTotalText.Get(), WheelGameData::Instance().shownAreaTotals[size_t(areaIndex)]);
}

void WheelBetButton::RefreshAll()
{
    RefreshAreaTotal();
    RefreshOwnBet();
}

void WheelBetButton::ShowHighlight()
{
    if (highlight && !highlightShown)
    {
        highlight->SetActive(true);
        highlightShown = true;
    }
}

void WheelBetButton::HideHighlight()
{
    if (highlight && highlightShown)
    {
        highlight->SetActive(false);
        highlightShown = false;
    }
}

void WheelBetButton::OnPress()
{
    PlaceBet();
    // Set even when the first chip was refused, so a hold keeps trying at each interval.
    held = true;
    // Lies one second ahead, which keeps the difference in Update negative during the delay. At 60
    // frames a second and an interval of 0.1 the first repeat falls on frame 67 after the press,
    // then every seventh frame: eight repeats within 120 frames, nine bets with the press.
    lastBetTime = KolviEngine::Time::get_time() + kHoldDelay;
}

void WheelBetButton::OnEnter()
{
    if (bound && CanBet())
        ShowHighlight();
}

void WheelBetButton::OnExit()
{
    if (bound && CanBet())
        HideHighlight();
}

void WheelBetButton::Update()
{
    if (!held)
        return;
    const float now = KolviEngine::Time::get_time();
    if (now - lastBetTime <= repeatInterval + kClockNoise)
        return;
    PlaceBet();
    lastBetTime = now;
}
} // namespace AnimalWheel::Scene
