/*
 * Connects the slot scene's objects to the shared slot data and to the game controller. Waking
 * publishes the instance, starts the music and enters the game; while enabled, the panel listens
 * for the scene and notice events. The scene event resets the credits, stores the line count and
 * shows it, and a notice ends in `LeaveGame`. The values live in `SlotData`, so the credit and win
 * texts are copies that change only when `RefreshMeters` runs.
 */
#include "Game/Games/SlotMachine/SlotScene.h"

#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Common/ViewUtil.h"
#include "Game/Games/SlotMachine/GameController.h"
#include "Game/Games/SlotMachine/SlotData.h"
#include "Game/Games/SlotMachine/SlotEvents.h"
#include "Game/Games/SlotMachine/SlotSoundBoard.h"

namespace SlotMachine
{
KV_REFLECT(SlotScene, "Kolvi.Game.SlotMachine", "SlotScene", GameCore::kGameAssembly)
{
    KV_F(ViewA);
    KV_F(ViewB);
    KV_F(CreditText);
    KV_F(WinText);
    KV_F(ViewC);
    KV_F(ViewD);
    KV_F(AdminButton);
    KV_F(LineText);
    KV_M(Awake);
    KV_M(OnDestroy);
    KV_M(OnEnable);
    KV_M(OnDisable);
    KV_M(Update);
    KV_M(OnScene);
    KV_M(OnNotice);
    KV_M(RefreshMeters);
    KV_M(ShowAdminButton);
    KV_M(ResetRound);
    KV_M(LockControls);
    KV_M(ShowNotice);
    KV_M(LeaveGame);
    KV_M(ShowViewA);
    KV_M(HideViewA);
    KV_M(HideViewB);
    KV_M(ShowViewC);
    KV_M(HideViewC);
    KV_M(ShowViewD);
    KV_M(HideViewD);
}

// The one list of keys and handlers, walked for both adding and removing, so the two cannot drift
// apart. The callbacks are bound to this object and have to be removed before it goes.
template<class Visit>
void SlotScene::ForEachListener(Visit visit)
{
    using GameCore::EventCallback;
    visit(SlotEventId::Scene, EventCallback::Bind<&SlotScene::OnScene>(this));
    visit(SlotEventId::Notice, EventCallback::Bind<&SlotScene::OnNotice>(this));
}

void SlotScene::Awake()
{
    // Set first, so that code reached from `Enter` already finds this panel through `Instance`.
    s_Instance = this;
    WithSounds([](SlotSoundBoard& sounds) { sounds.PlayMusic(); });
    GameController::get_Instance()->Enter();
}

void SlotScene::OnDestroy()
{
    // Only the current owner clears the pointer; if another scene panel has woken since, its
    // registration stays.
    if (s_Instance == this)
        s_Instance = nullptr;
}

void SlotScene::OnEnable()
{
    GameCore::AddSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void SlotScene::OnDisable()
{
    GameCore::RemoveSceneListeners([this](auto visit) { ForEachListener(visit); });
}

void SlotScene::Update()
{
    // Picks up a flag set after the scene event was handled. The active check avoids a repeated
    // `SetActive` on each frame.
    if (SlotData::get_Instance().AdminFlag && AdminButton && !AdminButton->get_activeSelf())
        AdminButton->SetActive(true);
}

void SlotScene::OnScene(sr::Ref<GameCore::GameEvent> event)
{
    const SlotSceneRecord& scene = GameCore::ExpectEvent<SceneEvent>(event).Value;
    SlotData& data = SlotData::get_Instance();
    data.Credits = 0;
    data.LineCount = scene.lineCount;
    // The flag comes from the shared data, not from the record, so it has to be stored there
    // before this event arrives to take effect here; otherwise `Update` shows the button later.
    ShowAdminButton(data.AdminFlag);
    GameCore::ShowText(LineText.Get(), std::to_string(data.LineCount));
}

void SlotScene::OnNotice(sr::Ref<GameCore::GameEvent> event)
{
    GameCore::ExpectEvent<NoticeEvent>(event);
    ShowNotice();
}

void SlotScene::RefreshMeters()
{
    const SlotData& data = SlotData::get_Instance();
    GameCore::ShowText(CreditText.Get(), std::to_string(data.Credits));
    GameCore::ShowText(WinText.Get(), std::to_string(data.Win));
}

void SlotScene::ShowAdminButton(bool allowed)
{
    // False is ignored rather than hiding the button, which is what keeps it once shown.
    if (allowed)
        GameCore::SetActiveIfDifferent(AdminButton.Get(), true);
}

void SlotScene::ResetRound() { SlotData::ResetRound(); }

void SlotScene::LockControls()
{
    SlotData& data = SlotData::get_Instance();
    // State 1 is the layout with all nine controls off. Clearing `ButtonsFresh` makes the layout
    // watcher apply it on its next update.
    data.State = 1;
    data.ButtonsFresh = false;
}

void SlotScene::ShowNotice()
{
    GameCore::Log("The slot machine is closed to this player: leaving the game", "SlotScene");
    LeaveGame();
}

void SlotScene::LeaveGame()
{
    // The controller leaves first, then the event that leads the player out is posted.
    GameController::get_Instance()->Exit();
    GameCore::GameBase::PostLeaveEvent();
}

void SlotScene::ShowViewA() { GameCore::SetActiveIfDifferent(ViewA.Get(), true); }
void SlotScene::HideViewA() { GameCore::SetActiveIfDifferent(ViewA.Get(), false); }
void SlotScene::HideViewB() { GameCore::SetActiveIfDifferent(ViewB.Get(), false); }
void SlotScene::ShowViewC() { GameCore::SetActiveIfDifferent(ViewC.Get(), true); }
void SlotScene::HideViewC() { GameCore::SetActiveIfDifferent(ViewC.Get(), false); }
void SlotScene::ShowViewD() { GameCore::SetActiveIfDifferent(ViewD.Get(), true); }
void SlotScene::HideViewD() { GameCore::SetActiveIfDifferent(ViewD.Get(), false); }

// Lets other code refresh the meters without holding the panel; with no scene panel awake it does
// nothing.
void RefreshSceneMeters()
{
    if (SlotScene* scene = SlotScene::Instance())
        scene->RefreshMeters();
}
} // namespace SlotMachine
