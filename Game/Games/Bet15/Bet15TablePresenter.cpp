/*
 * Carries the table's events into Bet15State and then has the views redraw. The scene handlers
 * share ApplyScene, which sets the phase where one is given and hands the record to
 * ApplySceneRecord. A round's result is stored in one event and put on show by a later one, the
 * reveal, so the two handlers depend on each other through the state. Throughout, the state is
 * written before a view is asked to refresh. The listeners are bound while the presenter is
 * enabled, and the widgets are looked up separately at the start.
 */
#include "Game/Games/Bet15/Bet15TablePresenter.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15RoundLogic.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15Views.h"
#include "Game/Games/Bet15/GameController.h"

namespace Bet15
{
namespace
{
constexpr const char* kPresenterTag = "Bet15";

// Event names the concrete event that wraps the scene record. The phase is stored first because
// ApplySceneRecord ends by refreshing views, which should not meet the previous phase. An empty
// phase leaves the state's current one as it is.
template<class Event>
void ApplyScene(sr::Ref<GameCore::GameEvent> event, std::optional<int32_t> phase)
{
    const Bet15SceneRecord& record = GameCore::ExpectEvent<Event>(event).Value;
    if (phase)
        Bet15State::get_Instance().phase = *phase;
    Bet15TablePresenter::ApplySceneRecord(record);
}

void RedrawHistory()
{
    Bet15HistoryBar::With("history", [](Bet15HistoryBar& bar) { bar.Refresh(); });
}
} // namespace

KV_REFLECT(Bet15TablePresenter, "Kolvi.Game.Bet15", "Bet15TablePresenter", GameCore::kGameAssembly)
{
    KV_F(settingsOpen);
    KV_F(clockText);
    KV_F(roundImage);
    KV_M(Awake);
    KV_M(Start);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(ShowRoundImage);
    KV_M(HideRoundImage);
    KV_M(ToggleSettings);
    KV_M(OnSceneIdle);
    KV_M(OnSceneFree);
    KV_M(OnSceneBetting);
    KV_M(OnSceneResult);
    KV_M(OnRoundResult);
    KV_M(OnResultReveal);
    KV_M(OnBankerCleared);
}

void Bet15TablePresenter::Awake() { s_Instance = this; }

// The clock and the round picture are script components of later objects of the scene, which a
// look-up finds only once they have woken: they are looked up at the start.
void Bet15TablePresenter::Start() { FindWidgets(); }

void Bet15TablePresenter::FindWidgets()
{
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    // Searches among the presenter's siblings, through their common parent. Without a parent both
    // searches give null, and each logs its own line.
    const auto find = [&parent](const char* name) -> sr::Ref<KolviEngine::Transform> {
        const sr::Ref<KolviEngine::Transform> child = parent ? parent->FindChild(sr::String::FromUtf8(name).Get()) : nullptr;
        if (!child)
            GameCore::LogWithStack(std::string("Bet15: no ") + name + " beside the presenter", kPresenterTag);
        return child;
    };
    const sr::Ref<KolviEngine::Transform> clock = find(kClockTextName);
    clockText = clock ? clock->GetComponent<KolviEngine::UI::Text>() : nullptr;
    const sr::Ref<KolviEngine::Transform> image = find(kRoundImageName);
    roundImage = image ? image->GetComponent<KolviEngine::UI::Image>() : nullptr;
}

void Bet15TablePresenter::SetRoundImageActive(bool active)
{
    // The image is null until FindWidgets has run, and stays null when the scene has none; showing
    // or hiding it then does nothing.
    if (roundImage)
        roundImage->get_gameObject()->SetActive(active);
}

// The single list of events and their handlers. AddListeners and RemoveListeners both walk it with
// a different visitor, so an entry added here is bound and unbound alike, and none can outlive the
// presenter's active time by being left out of one side.
template<class Visit>
void Bet15TablePresenter::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(Bet15EventId::SceneBetting, EventCallback::Bind<&Bet15TablePresenter::OnSceneBetting>(this));
    visit(Bet15EventId::SceneResult, EventCallback::Bind<&Bet15TablePresenter::OnSceneResult>(this));
    visit(Bet15EventId::SceneIdle, EventCallback::Bind<&Bet15TablePresenter::OnSceneIdle>(this));
    visit(Bet15EventId::SceneFree, EventCallback::Bind<&Bet15TablePresenter::OnSceneFree>(this));
    visit(Bet15EventId::BankerCleared, EventCallback::Bind<&Bet15TablePresenter::OnBankerCleared>(this));
    visit(Bet15EventId::RoundResult, EventCallback::Bind<&Bet15TablePresenter::OnRoundResult>(this));
    visit(Bet15EventId::ResultReveal, EventCallback::Bind<&Bet15TablePresenter::OnResultReveal>(this));
}

void Bet15TablePresenter::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void Bet15TablePresenter::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void Bet15TablePresenter::ApplySceneRecord(const Bet15SceneRecord& record)
{
    Bet15State& state = Bet15State::get_Instance();
    // Without user data the name and score keep their earlier values. The balance stored here is
    // provisional: RefreshMyScore, at the end of this method, replaces it with the score the
    // controller holds for the own chair.
    if (const sr::Ref<GameCore::IUserInfo> me = GameCore::CurrentUser::get_Instance()->get_UserData())
    {
        state.myScore = me->get_Balance();
        const sr::Ref<sr::String> name = me->get_NickName();
        state.myName = name ? std::u16string(name->View()) : std::u16string();
    }
    state.betSeconds = record.betSeconds;
    state.freeSeconds = record.freeSeconds;
    state.countdown = record.countdown;
    state.resultSeconds = record.resultSeconds;
    state.bankerChair = record.bankerChair;
    state.statusFlag = record.statusFlag;
    state.bankerRounds = record.bankerRounds;
    state.statusCount = record.statusCount;
    state.statusValue = record.statusValue;
    state.bankerScore = record.bankerScore;
    state.bankerValue = record.bankerValue;
    state.historyKinds = CopyOf(record, &Bet15SceneRecord::historyKinds);
    state.historyValues = CopyOf(record, &Bet15SceneRecord::historyValues);
    state.bankerQueue = CopyOf(record, &Bet15SceneRecord::bankerQueue);
    // The redraws come last, so that a view reading the state finds the whole record there and not
    // a mix of two scenes.
    RedrawHistory();
    RefreshMyScore();
}

void Bet15TablePresenter::RefreshMyScore()
{
    // The score is stored before the panel refreshes. The table information follows on every call,
    // so callers need not ask for it separately.
    Bet15State::get_Instance().myScore = GameController::get_Instance()->GetPlayerScore(OwnChair());
    Bet15PlayerPanel::With("player", [](Bet15PlayerPanel& panel) { panel.RefreshPlayer(); });
    Bet15RoundLogic::RefreshTableInfo();
}

void Bet15TablePresenter::ToggleSettings()
{
    // The flag turns over inside the callback, together with the move it describes. If the
    // callback does not run, settingsOpen keeps its value and the next toggle tries the same
    // direction again.
    Bet15SettingsPanel::With("settings", [this](Bet15SettingsPanel& panel) {
        if (settingsOpen)
            panel.Close();
        else
            panel.Open();
        settingsOpen = !settingsOpen;
    });
}

// The idle scene gives no phase and so keeps the current one; free, betting and result set 0, 1
// and 2. Phase 3 comes only from OnResultReveal.
void Bet15TablePresenter::OnSceneIdle(sr::Ref<GameCore::GameEvent> event) { ApplyScene<Bet15SceneIdleEvent>(event, std::nullopt); }
void Bet15TablePresenter::OnSceneFree(sr::Ref<GameCore::GameEvent> event) { ApplyScene<Bet15SceneFreeEvent>(event, 0); }
void Bet15TablePresenter::OnSceneBetting(sr::Ref<GameCore::GameEvent> event) { ApplyScene<Bet15SceneBettingEvent>(event, 1); }
void Bet15TablePresenter::OnSceneResult(sr::Ref<GameCore::GameEvent> event) { ApplyScene<Bet15SceneResultEvent>(event, 2); }

void Bet15TablePresenter::OnRoundResult(sr::Ref<GameCore::GameEvent> event)
{
    const Bet15RoundResult& result = GameCore::ExpectEvent<Bet15RoundResultEvent>(event).Value;
    Bet15State& state = Bet15State::get_Instance();
    state.historyKinds = CopyOf(result, &Bet15RoundResult::historyKinds);
    state.historyValues = CopyOf(result, &Bet15RoundResult::historyValues);
    // Each pair is split over two fields by index: a pairB of 40 and 41 becomes resultB1 40 and
    // resultB2 41. These wait in the state, since the figures are shown only at the reveal.
    state.bankerValue = result.pairA[0];
    state.bankerScore = result.pairA[1];
    state.resultB1 = result.pairB[0];
    state.resultB2 = result.pairB[1];
    state.resultC1 = result.pairC[0];
    state.resultC2 = result.pairC[1];
    // The bar keeps showing the previous results until the reveal.
    Bet15HistoryBar::With("last result", [](Bet15HistoryBar& bar) { bar.UpdateLastResultKind(); });
}

void Bet15TablePresenter::OnResultReveal(sr::Ref<GameCore::GameEvent>)
{
    // The reveal carries nothing this handler reads: it shows what OnRoundResult stored, so that
    // event has to come first. Setting the phase ahead of the redraws lets the views see the round
    // as revealed.
    Bet15State::get_Instance().phase = 3;
    RedrawHistory();
    Bet15ResultPanel::With("result figures", [](Bet15ResultPanel& panel) { panel.ShowFigures(); });
    RefreshMyScore();
}

void Bet15TablePresenter::OnBankerCleared(sr::Ref<GameCore::GameEvent>)
{
    // The chair is emptied before the view refreshes, or the view could still draw the old banker.
    Bet15State::get_Instance().bankerChair = kNoChair;
    Bet15TableView::With("banker", [](Bet15TableView& view) {
        view.RefreshBanker();
        view.ShowApplyButton();
    });
}
} // namespace Bet15
