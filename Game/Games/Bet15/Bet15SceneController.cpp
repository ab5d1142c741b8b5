/*
 * Turns the result event into a timed show and passes the scene's buttons on to the views that act
 * on them. OnResult writes the result into the shared Bet15State and keeps the two piece numbers
 * in fields, because ShowResult is called later by name and takes no arguments. The strip that
 * ShowResult starts calls back into ResetResultPieces through the Bet15Scene interface once its
 * run is over. Views are looked up at each use, so the controller keeps no pointers to them. The
 * back button is decided by the state's phase alone.
 */
#include "Game/Games/Bet15/Bet15SceneController.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Data/GameBase.h"
#include "Game/Games/Bet15/Bet15Events.h"
#include "Game/Games/Bet15/Bet15ScrollStrip.h"
#include "Game/Games/Bet15/Bet15SoundBank.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/Bet15TablePresenter.h"
#include "Game/Games/Bet15/GameController.h"

namespace Bet15::Scene
{
namespace
{
constexpr const char* kSceneTag = "Bet15Scene";

// Runs play on the registered sound bank before returning; without a bank it logs and returns, so
// the caller's remaining steps still run.
template<class Play>
void WithSceneSounds(Play play)
{
    if (Bet15SoundBank* bank = Bet15SoundBank::get_Instance())
        play(*bank);
    else
        GameCore::Log("no sound bank, the show plays nothing", kSceneTag);
}

template<class Call>
void WithSettings(const char* step, Call call)
{
    // The inner lambda borrows call by reference, so it is valid only while WithSettings is
    // running.
    Bet15::Bet15SettingsPanel::With(step, [&call](Bet15::Bet15SettingsPanel& panel) { call(panel); });
}
} // namespace

KV_REFLECT(Bet15Scene, "Kolvi.Game.Bet15", "Bet15Scene", GameCore::kGameAssembly)
{
    KV_F(busyNotice);
    KV_F(resultLow);
    KV_F(resultHigh);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(OnResult);
    KV_M(StartResultShow);
    KV_M(ShowResult);
    KV_M(ResetResultPieces);
    KV_M(ToggleSettings);
    KV_M(MusicOff);
    KV_M(MusicOn);
    KV_M(EffectsOff);
    KV_M(EffectsOn);
    KV_M(OnBackPressed);
    KV_M(LeaveTable);
    KV_M(ShowBusyNotice);
    KV_M(HideBusyNotice);
}

void Bet15Scene::Awake()
{
    set_Instance(this);
    GameController::get_Instance()->Enter();
    WithSceneSounds([](Bet15SoundBank& bank) { bank.PlayFreeMusic(); });
    BindChildren();
}

void Bet15Scene::OnDestroy()
{
    // The slot is cleared only while it still points here, so a scene that registered itself later
    // keeps its place when this one is destroyed.
    if (get_Instance() == this)
        set_Instance(nullptr);
}

// The notice is a sibling, so the search goes through the parent. A missing parent and a missing
// child both leave busyNotice null, and SetBusyNotice then does nothing.
void Bet15Scene::BindChildren()
{
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    const sr::Ref<KolviEngine::Transform> notice =
        parent ? parent->Find(sr::Autorelease(sr::String::FromUtf8(kBusyNoticePath))) : nullptr;
    if (!notice)
        GameCore::Log(std::string("no ") + kBusyNoticePath + " beside the scene controller", kSceneTag);
    busyNotice = notice ? notice->get_gameObject() : nullptr;
}

void Bet15Scene::AddListeners()
{
    GameCore::AddSceneListeners([this](auto visit) {
        visit(Bet15EventId::ResultShow, GameCore::EventCallback::Bind<&Bet15Scene::OnResult>(this));
    });
}

// Has to visit the same event and method pairs as AddListeners; an entry kept in only one of the
// two would unbalance enabling and disabling.
void Bet15Scene::RemoveListeners()
{
    GameCore::RemoveSceneListeners([this](auto visit) {
        visit(Bet15EventId::ResultShow, GameCore::EventCallback::Bind<&Bet15Scene::OnResult>(this));
    });
}

void Bet15Scene::OnResult(sr::Ref<GameCore::GameEvent> event)
{
    const Bet15ResultShow& result = GameCore::ExpectEvent<Bet15ResultShowEvent>(event).Value;
    Bet15State& state = Bet15State::get_Instance();
    state.countdown = state.resultSeconds;
    // Any phase other than 0 counts as a round for OnBackPressed, so from here the back button
    // shows the busy notice.
    state.phase = 2;
    if (Bet15TablePresenter* presenter = Bet15TablePresenter::get_Instance())
        presenter->HideRoundImage();
    Bet15::Bet15TableView::With("close betting", [](Bet15::Bet15TableView& view) {
        view.DisableBetting();
        view.SlideToFree();
    });
    // The two piece numbers are carried to the pieces; nothing shown depends on them.
    resultLow = result.pieceNumbers & 0x0F;
    resultHigh = result.pieceNumbers >> 4;
    state.resultMoves = CopyOf(result, &Bet15ResultShow::resultMoves);
    state.resultSlots = CopyOf(result, &Bet15ResultShow::resultSlots);
    // Comes after the fields are stored, since ShowResult reads them when the delay is over.
    StartResultShow();
}

void Bet15Scene::StartResultShow()
{
    Bet15::Bet15ResultMarkerSet::With("markers ready", [](Bet15::Bet15ResultMarkerSet& markers) { markers.PrepareMarkers(); });
    // The method is found by its name, so kShowMethod has to change together with ShowResult.
    Invoke(sr::Autorelease(sr::String::FromUtf8(kShowMethod)), kShowDelaySeconds);
}

void Bet15Scene::ShowResult()
{
    WithSceneSounds([](Bet15SoundBank& bank) {
        // Stopping comes first; after PlayResultLoop it would cut off the loop that has just
        // begun.
        bank.StopEffects();
        bank.PlayResultLoop();
        bank.PlayResultMusic();
    });
    Bet15::Bet15ResultPieceSet::With("pieces", [this](Bet15::Bet15ResultPieceSet& pieces) { pieces.PlayPieces(resultLow, resultHigh); });
    // The strip also times the end of the show, as its closing coroutine is what calls
    // ResetResultPieces.
    if (Bet15ScrollStrip* strip = Bet15ScrollStrip::get_Instance())
        strip->StartScroll();
    else
        GameCore::Log("no result strip, the show has no strip", kSceneTag);
}

void Bet15Scene::ResetResultPieces()
{
    Bet15::Bet15ResultPieceSet::With("pieces reset", [](Bet15::Bet15ResultPieceSet& pieces) { pieces.ResetPieces(); });
    Bet15::Bet15ResultMarkerSet::With("markers reset", [](Bet15::Bet15ResultMarkerSet& markers) { markers.ResetMarkers(); });
}

void Bet15Scene::ToggleSettings()
{
    if (Bet15TablePresenter* presenter = Bet15TablePresenter::get_Instance())
        presenter->ToggleSettings();
    else
        GameCore::Log("no table presenter, the settings stay as they are", kSceneTag);
}

void Bet15Scene::MusicOff() { WithSettings("music off", [](Bet15::Bet15SettingsPanel& panel) { panel.MusicOff(); }); }
void Bet15Scene::MusicOn() { WithSettings("music on", [](Bet15::Bet15SettingsPanel& panel) { panel.MusicOn(); }); }
void Bet15Scene::EffectsOff() { WithSettings("effects off", [](Bet15::Bet15SettingsPanel& panel) { panel.EffectsOff(); }); }
void Bet15Scene::EffectsOn() { WithSettings("effects on", [](Bet15::Bet15SettingsPanel& panel) { panel.EffectsOn(); }); }

void Bet15Scene::OnBackPressed()
{
    // Phase 0 is the free phase. With phase 1 or 2 the notice appears and no leave event is
    // posted.
    if (Bet15State::get_Instance().phase != 0)
    {
        ShowBusyNotice();
        return;
    }
    LeaveTable();
}

void Bet15Scene::LeaveTable() { GameCore::GameBase::PostLeaveEvent(); }

void Bet15Scene::SetBusyNotice(bool shown)
{
    if (busyNotice)
        busyNotice->SetActive(shown);
}
} // namespace Bet15::Scene
