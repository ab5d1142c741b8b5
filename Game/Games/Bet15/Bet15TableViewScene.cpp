/*
 * Keeps the betting table's labels, buttons and sliding bet panel in step with the shared
 * `Bet15State`. The event handlers copy an event's values into that state and the refresh methods
 * draw from the state, not from the event, so a handler has to write before it refreshes. Between
 * events `Update` counts the shared countdown down and plays the last two ticks' sounds. Listeners
 * are tied to enabling and disabling, while the instance is tied to waking and destruction. The
 * sound bank and the presenter are looked up again at each use, and the table goes on without
 * them.
 */
#include "Game/Games/Bet15/Bet15TableViewScene.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Common/ServerAmounts.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15Labels.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15SoundBank.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Games/Bet15/GameController.h"
#include "Game/Hall/Services/HallServices.h"
#include "Host/Tween/Tween.h"
#include "ScriptAPI/Core/Services.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kTableViewTag = "Bet15TableView";

// Switches the whole object that carries the component, so a field may hold a component of any
// type there. An unset field is passed over.
void ShowObject(KolviEngine::Component* component, bool shown)
{
    if (component)
        component->get_gameObject()->SetActive(shown);
}

// Looks the bank up on each call instead of keeping it, so a table without a bank loses its sounds
// and gains a log line, while the caller's other steps still run.
template<class Play>
void WithSounds(Play play)
{
    if (Bet15SoundBank* bank = Bet15SoundBank::get_Instance())
        play(*bank);
    else
        GameCore::Log("no sound bank, the table plays nothing", kTableViewTag);
}

// Gives null in two cases: no child at the path, which is logged, and a child without a `T`, which
// is not. Callers have to expect null in both.
template<class T>
sr::Ref<T> ChildWidget(KolviEngine::Transform& parent, const char* path)
{
    const sr::Ref<KolviEngine::Transform> child = parent.Find(sr::Autorelease(sr::String::FromUtf8(path)));
    if (!child)
    {
        GameCore::Log(std::string("no ") + path + " under the table view", kTableViewTag);
        return nullptr;
    }
    return child->GetComponent<T>();
}

// Takes only panel methods without arguments. A step that passes a value, such as
// `SetLeaveInteractable(false)`, calls `With` directly with its own lambda.
void WithPlayerPanel(const char* step, void (Bet15::Bet15PlayerPanel::*call)())
{
    Bet15::Bet15PlayerPanel::With(step, [call](Bet15::Bet15PlayerPanel& panel) { (panel.*call)(); });
}
} // namespace

// The table holds the fields, the engine's life-cycle methods, the refreshes and the event
// handlers. Helpers such as `BindChildren`, `SlideTo` and `IsBeyondTable` are not in it and are
// reached through plain C++ calls only.
KV_REFLECT(Bet15TableView, "Kolvi.Game.Bet15", "Bet15TableView", GameCore::kGameAssembly)
{
    KV_F(freeObject);
    KV_F(bettingObject);
    KV_F(betPanel);
    KV_F(scoreText);
    KV_F(bankerNameText);
    KV_F(bankerScoreText);
    KV_F(queueText);
    KV_F(tableTotalText);
    KV_F(areaTotalTexts);
    KV_F(myBetTexts);
    KV_F(freeAnchor);
    KV_F(bettingAnchor);
    KV_F(chipButtons);
    KV_F(applyButton);
    KV_F(leaveButton);
    KV_F(betButton1);
    KV_F(betButton2);
    KV_F(countdownText);
    KV_F(tickTime);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Update);
    KV_M(RefreshAreaNumbers);
    KV_M(RefreshAreas);
    KV_M(RefreshTotals);
    KV_M(RefreshInfo);
    KV_M(RefreshBanker);
    KV_M(ShowApplyButton);
    KV_M(ShowCancelButton);
    KV_M(DisableBetting);
    KV_M(EnableBetting);
    KV_M(SlideToFree);
    KV_M(SlideToBetting);
    KV_M(HighlightChip);
    KV_M(ResetChipScales);
    KV_M(RefreshCountdown);
    KV_M(HideBetPanelObject);
    KV_M(ShowBetPanelObject);
    KV_M(OnFreeTime);
    KV_M(OnRoundStart);
    KV_M(OnBetResult);
}

// Chip 0 can be highlighted this early because `chipButtons` is a field of the view and needs no
// look-up of a child by name.
void Bet15TableView::Awake()
{
    set_Instance(this);
    HighlightChip(0);
}

// A loaded scene's script components answer a look-up only once their own objects have woken,
// which the view's children do after it: the children found by name are looked up at the start.
// The area numbers are shown from then on (the built-in ones until a status scene brings others).
void Bet15TableView::Start()
{
    BindChildren();
    RefreshAreaNumbers();
}

void Bet15TableView::OnDestroy()
{
    // A view that has registered itself since must stay registered, so only the current holder
    // clears the instance.
    if (get_Instance() == this)
        set_Instance(nullptr);
}

void Bet15TableView::BindChildren()
{
    KolviEngine::Transform& own = *get_transform();
    countdownText = ChildWidget<KolviEngine::UI::Text>(own, kCountdownPath);
    betButton1 = ChildWidget<KolviEngine::UI::Button>(own, kBetButton1Path);
    betButton2 = ChildWidget<KolviEngine::UI::Button>(own, kBetButton2Path);
}

// The one list of event and handler pairs. Adding and removing both walk it, so a handler added
// here is also removed on disable; a pair registered elsewhere would outlive the view's active
// time.
template<class Visit>
void Bet15TableView::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(Bet15EventId::BetResult, EventCallback::Bind<&Bet15TableView::OnBetResult>(this));
    visit(Bet15EventId::RoundStart, EventCallback::Bind<&Bet15TableView::OnRoundStart>(this));
    visit(Bet15EventId::FreeTime, EventCallback::Bind<&Bet15TableView::OnFreeTime>(this));
}

void Bet15TableView::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void Bet15TableView::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

// Finds the labels by name on each call and keeps no references to them, so it can run again
// whenever the state's numbers change.
void Bet15TableView::RefreshAreaNumbers()
{
    const Bet15State& state = Bet15State::get_Instance();
    KolviEngine::Transform& own = *get_transform();
    for (size_t i = 0; i < state.areaNumbers.size(); ++i)
    {
        // State indices start at 0 and the children's names at 1: index 0 looks for number 1,
        // index 14 for number 15.
        const std::string path = kAreaNumberPrefix + std::to_string(i + 1) + kAreaNumberSuffix;
        LabelNumber(ChildWidget<KolviEngine::UI::Text>(own, path.c_str()).Get(), state.areaNumbers[i]);
    }
}

void Bet15TableView::RefreshAreas()
{
    const Bet15State& state = Bet15State::get_Instance();
    // The own-stake list sets the length, capped at `kAreaCount` so the state arrays are never
    // read past their end. The totals list may be shorter and is checked for each index.
    const int32_t count = std::min<int32_t>(myBetTexts->Count(), int32_t(kAreaCount));
    for (int32_t i = 0; i < count; ++i)
    {
        if (i < areaTotalTexts->Count())
            LabelNumber((*areaTotalTexts)[i].Get(), state.areaTotals[size_t(i)]);
        // An area without an own stake is left blank instead of showing 0, while the total beside
        // it is drawn as a number whatever its value.
        const int64_t mine = state.myBets[size_t(i)];
        if (mine == 0)
            LabelText((*myBetTexts)[i].Get(), u"");
        else
            LabelNumber((*myBetTexts)[i].Get(), mine);
    }
}

// Unlike `RefreshInfo`, this sums the table total anew and writes it back to the state, so it
// belongs after any change to `areaTotals`. `RefreshInfo` shows the total stored last and adds the
// queue line.
void Bet15TableView::RefreshTotals()
{
    Bet15State& state = Bet15State::get_Instance();
    state.tableTotal = Bet15RoundLogic::SumAreaTotals();
    LabelNumber(scoreText.Get(), state.myScore);
    Bet15::Bet15PlayerPanel::With("player", [](Bet15::Bet15PlayerPanel& panel) { panel.RefreshPlayer(); });
    LabelNumber(tableTotalText.Get(), state.tableTotal);
    RefreshBanker();
}

void Bet15TableView::RefreshInfo()
{
    const Bet15State& state = Bet15State::get_Instance();
    LabelNumber(scoreText.Get(), state.myScore);
    LabelNumber(tableTotalText.Get(), state.tableTotal);
    LabelText(queueText.Get(), std::u16string(kQueuePrefix) + sr::Utf8ToUtf16(std::to_string(Bet15RoundLogic::CountBankerQueue())));
    RefreshBanker();
}

// The name and the score come from the controller's player at the banker chair, not from
// `state.bankerScore`.
void Bet15TableView::RefreshBanker()
{
    const uint8_t chair = Bet15State::get_Instance().bankerChair;
    const sr::Ref<GameController> controller = GameController::get_Instance();
    // The chair test comes first so that `kNoChair` is never used to ask for a player. An empty
    // chair or a missing controller falls through to the no-banker text as well.
    if (chair != kNoChair && controller && controller->IsChairOccupied(chair))
    {
        LabelText(bankerNameText.Get(), controller->GetPlayerName(chair));
        LabelNumber(bankerScoreText.Get(), controller->GetPlayerScore(chair));
        return;
    }
    LabelText(bankerNameText.Get(), kNoBankerName);
    LabelText(bankerScoreText.Get(), u"");
}

// Leave and apply exclude each other: each call sets both, so one is shown exactly when the other
// is hidden.
void Bet15TableView::ShowBankerButtons(bool leaveShown)
{
    ShowObject(leaveButton.Get(), leaveShown);
    ShowObject(applyButton.Get(), !leaveShown);
}

void Bet15TableView::ShowApplyButton()
{
    ShowBankerButtons(false);
    WithPlayerPanel("apply state", &Bet15::Bet15PlayerPanel::ShowApplyState);
}

void Bet15TableView::ShowCancelButton()
{
    ShowBankerButtons(true);
    WithPlayerPanel("cancel state", &Bet15::Bet15PlayerPanel::ShowCancelState);
}

// The two buttons are looked up by name in `Start` and may be null, before it runs or when a child
// is missing.
void Bet15TableView::SetBetButtonsInteractable(bool interactable)
{
    if (betButton2)
        betButton2->set_interactable(interactable);
    if (betButton1)
        betButton1->set_interactable(interactable);
}

void Bet15TableView::DisableBetting()
{
    for (const sr::Ref<KolviEngine::UI::Button>& chip : *chipButtons)
        if (chip)
            chip->set_interactable(false);
    SetBetButtonsInteractable(false);
}

// Only ever switches chips on; `DisableBetting` is the one that closes them. With 5000 coins a
// chip worth 1000 opens and one worth 5000 does not. The loop stops at the shorter of the button
// list and the value list, and the two bet buttons open whatever the score.
void Bet15TableView::EnableBetting()
{
    const Bet15State& state = Bet15State::get_Instance();
    // A chip the coins do not strictly exceed keeps whatever state it had.
    for (int32_t i = 0; i < chipButtons->Count() && size_t(i) < state.chipValues.size(); ++i)
        if ((*chipButtons)[i] && state.myScore > state.chipValues[size_t(i)])
            (*chipButtons)[i]->set_interactable(true);
    SetBetButtonsInteractable(true);
}

// Both ends are checked before the tween starts, because it reads the anchor's position at once.
// The target is that world position, so moving the anchor later does not redirect a running slide.
void Bet15TableView::SlideTo(KolviEngine::Transform* anchor)
{
    if (!betPanel || !anchor)
    {
        GameCore::Log("no bet panel or anchor to slide to", kTableViewTag);
        return;
    }
    Tweening::DOMove(betPanel->get_transform().Get(), anchor->get_position(), kSlideSeconds);
}

// Rebuilds the player panel's rows as part of the slide, so a caller that wants them empty has to
// clear them afterwards, as `OnFreeTime` does.
void Bet15TableView::SlideToFree()
{
    SlideTo(freeAnchor.Get());
    ShowObject(freeObject.Get(), true);
    ShowObject(bettingObject.Get(), false);
    WithPlayerPanel("rows", &Bet15::Bet15PlayerPanel::RebuildRows);
}

void Bet15TableView::SlideToBetting()
{
    SlideTo(bettingAnchor.Get());
    ShowObject(freeObject.Get(), false);
    ShowObject(bettingObject.Get(), true);
    // The areas and totals are redrawn from the state here, so stakes must already be cleared when
    // the slide is asked for.
    RefreshAreas();
    RefreshTotals();
}

void Bet15TableView::HighlightChip(int32_t index)
{
    // The reset starts a tween back to scale 1 on the chosen chip too, so the highlight has to
    // start after it. It also runs for a bad index, which leaves no chip highlighted.
    ResetChipScales();
    if (index < 0 || index >= chipButtons->Count() || !(*chipButtons)[index])
    {
        GameCore::Log("no chip button " + std::to_string(index), kTableViewTag);
        return;
    }
    Tweening::DOScale((*chipButtons)[index]->get_transform().Get(), KolviEngine::Vector3{kChipHighlightScale, kChipHighlightScale, 1.0f},
                      kChipScaleSeconds);
}

void Bet15TableView::ResetChipScales()
{
    for (const sr::Ref<KolviEngine::UI::Button>& chip : *chipButtons)
        if (chip)
            Tweening::DOScale(chip->get_transform().Get(), KolviEngine::Vector3{1, 1, 1}, kChipScaleSeconds);
}

// Writes the same text to the presenter's clock and to the view's own label, so the two cannot
// show different seconds.
void Bet15TableView::RefreshCountdown()
{
    const std::u16string text = sr::Utf8ToUtf16(std::to_string(Bet15State::get_Instance().countdown));
    if (Bet15TablePresenter* presenter = Bet15TablePresenter::get_Instance())
        LabelText(presenter->clockText.Get(), text);
    LabelText(countdownText.Get(), text);
}

void Bet15TableView::HideBetPanelObject()
{
    if (betPanel)
        betPanel->SetActive(false);
}

void Bet15TableView::ShowBetPanelObject()
{
    if (betPanel)
        betPanel->SetActive(true);
}

// Ticks once more than a second has gathered. After three seconds at 0, a round that sets 18 goes
// to 17 on the next frame.
void Bet15TableView::Update()
{
    tickTime += KolviEngine::Time::get_deltaTime();
    if (tickTime <= 1.0f)
        return;
    Bet15State& state = Bet15State::get_Instance();
    // At 0 the time keeps gathering, so the next phase's first tick comes at its first frame.
    if (state.countdown == 0)
        return;
    // The return at 0 above keeps this unsigned byte from wrapping to 255.
    state.countdown = uint8_t(state.countdown - 1);
    // The sounds are chosen after the subtraction and belong to the betting phase alone: going
    // from 2 to 1 plays the first, from 1 to 0 the second. In the free phase the same ticks are
    // silent.
    if (state.phase == 1 && state.countdown == 1)
        WithSounds([](Bet15SoundBank& bank) { bank.PlayCountdownOne(); });
    else if (state.phase == 1 && state.countdown == 0)
        WithSounds([](Bet15SoundBank& bank) { bank.PlayCountdownZero(); });
    RefreshCountdown();
    tickTime = 0.0f;
}

bool Bet15TableView::IsBeyondTable(uint8_t chair)
{
    if (chair == kNoChair)
        return false;
    // Before the room tells the chair count, the table is as large as its banker queue.
    const sr::Ref<GameController> controller = GameController::get_Instance();
    // Chairs count from 0, so with 8 chairs 7 is the last one at the table and 8 is beyond it.
    const int32_t chairs = controller && controller->get_ChairCount() > 0 ? controller->get_ChairCount() : int32_t(kQueueLength);
    return chair >= chairs;
}

void Bet15TableView::OnRoundStart(sr::Ref<GameCore::GameEvent> event)
{
    const Bet15RoundStart& start = GameCore::ExpectEvent<Bet15RoundStartEvent>(event).Value;
    WithSounds([](Bet15SoundBank& bank) { bank.PlayRoundStart(); });
    if (Bet15TablePresenter* presenter = Bet15TablePresenter::get_Instance())
        presenter->ShowRoundImage();
    Bet15State& state = Bet15State::get_Instance();
    state.phase = 1;
    // The length of betting comes from the state, not from the event. The free time, in contrast,
    // brings its own seconds.
    state.countdown = state.betSeconds;
    state.bankerRounds = start.bankerRounds;
    state.bankerQueue = CopyOf(start, &Bet15RoundStart::bankerQueue);
    state.bankerScore = start.bankerScore;
    if (IsBeyondTable(start.bankerChair))
        GameCore::Log("round start names banker chair " + std::to_string(start.bankerChair) + ", shown as none", kTableViewTag);
    else
        state.bankerChair = start.bankerChair;
    // Compares the chair now in the state, so this must follow the assignment above. A banker gets
    // no `EnableBetting`, and the leave buttons are locked until the next free time.
    if (GameCore::IsOwnChair(state.bankerChair, OwnChair()))
    {
        state.isBanker = true;
        WithPlayerPanel("cancel state", &Bet15::Bet15PlayerPanel::ShowCancelState);
        WithPlayerPanel("banker icon", &Bet15::Bet15PlayerPanel::ShowBankerIcon);
        if (leaveButton)
            leaveButton->set_interactable(false);
        Bet15::Bet15PlayerPanel::With("leave button", [](Bet15::Bet15PlayerPanel& panel) { panel.SetLeaveInteractable(false); });
    }
    else
    {
        EnableBetting();
        state.isBanker = false;
        // A player already waiting in the queue keeps the buttons shown so far, so the apply
        // button does not return while the application stands.
        if (!Bet15RoundLogic::IsInBankerQueue())
        {
            ShowBankerButtons(false);
            WithPlayerPanel("apply state", &Bet15::Bet15PlayerPanel::ShowApplyState);
        }
    }
    // Has to precede the slide, which redraws the areas and totals; the other way round the last
    // round's stakes would still be on the labels.
    Bet15RoundLogic::ClearAllBets();
    SlideToBetting();
    RefreshInfo();
}

void Bet15TableView::OnFreeTime(sr::Ref<GameCore::GameEvent> event)
{
    const Bet15FreeTime& free = GameCore::ExpectEvent<Bet15FreeTimeEvent>(event).Value;
    WithSounds([](Bet15SoundBank& bank) { bank.PlayFreeMusic(); });
    Bet15State& state = Bet15State::get_Instance();
    state.phase = 0;
    SlideToFree();
    state.myBets.fill(0);
    state.areaTotals.fill(0);
    // Follows `SlideToFree`, which has just rebuilt the rows; cleared before it, they would be
    // filled again.
    WithPlayerPanel("rows", &Bet15::Bet15PlayerPanel::ClearRows);
    if (Bet15TablePresenter* presenter = Bet15TablePresenter::get_Instance())
        presenter->ShowRoundImage();
    Bet15::Bet15ResultPanel::With("result panel", [](Bet15::Bet15ResultPanel& panel) { panel.Hide(); });
    state.freeSeconds = free.freeSeconds;
    state.bankerRounds = free.bankerRounds;
    state.bankerQueue = CopyOf(free, &Bet15FreeTime::bankerQueue);
    state.bankerScore = free.bankerScore;
    if (IsBeyondTable(free.bankerChair))
        GameCore::Log("free time names banker chair " + std::to_string(free.bankerChair) + ", shown as none", kTableViewTag);
    else
        state.bankerChair = free.bankerChair;
    RefreshInfo();
    // `isBanker` still holds what the last round start decided, so this reopens the leave buttons
    // that were locked then.
    if (state.isBanker)
    {
        if (leaveButton)
            leaveButton->set_interactable(true);
        Bet15::Bet15PlayerPanel::With("leave button", [](Bet15::Bet15PlayerPanel& panel) { panel.SetLeaveInteractable(true); });
    }
    state.countdown = state.freeSeconds;
}

void Bet15TableView::OnBetResult(sr::Ref<GameCore::GameEvent> event)
{
    const Bet15BetResult& result = GameCore::ExpectEvent<Bet15BetResultEvent>(event).Value;
    // Codes 1 to 3 pick tips 0 to 2, so code 2 shows `kRefusalTips[1]`. A refusal returns before
    // any state changes, and before the chair is looked at.
    if (result.code >= 1 && result.code <= 3)
    {
        GameHall::TipPanel::Show(sr::String::New(kRefusalTips[result.code - 1]).Get(), true, true, true, kTipSeconds);
        return;
    }
    if (IsBeyondTable(result.chair))
    {
        GameCore::Log("bet answer for chair " + std::to_string(result.chair) + " beyond the table, left out", kTableViewTag);
        return;
    }
    // Codes above 3 are applied as accepted, without the sound.
    if (result.code == 0)
        WithSounds([](Bet15SoundBank& bank) { bank.PlayBetAccepted(); });
    Bet15State& state = Bet15State::get_Instance();
    // The totals are taken over for every accepted answer, whoever placed the bet, while the own
    // stakes and coins change only for the own chair.
    state.areaTotals = CopyOf(result, &Bet15BetResult::areaTotals);
    if (GameCore::IsOwnChair(result.chair, OwnChair()))
    {
        state.myBets = CopyOf(result, &Bet15BetResult::chairBets);
        // The coins fall by the locally selected chip value, not by a figure from the answer:
        // 20000 with a chip of 1000 leaves 19000. This comes before `EnableBetting` and
        // `RefreshTotals`, which both read the new score.
        state.myScore = GameCore::SubtractAmounts(state.myScore, int64_t(state.chipValue), "Bet15 score after a bet");
        EnableBetting();
    }
    RefreshAreas();
    RefreshTotals();
}
} // namespace Bet15::Scene
