#pragma once
// The slot scene's own controller: on waking it starts the music and the game on the controller;
// it applies the scene record (credits back to 0, the line count, the administration button,
// which once shown stays), shows the meters at the top of the machine, and leads out of the game
// on the server's notice. Main thread.
#include <cstdint>

#include "ScriptAPI/ScriptTypes.h"
#include "UI/Graphics/Text.h"

namespace GameCore
{
class GameEvent;
}

namespace SlotMachine
{
class SlotScene final : public KolviEngine::UserBehaviour
{
    KV_CLASS(SlotScene, KolviEngine::UserBehaviour)
public:
    static SlotScene* Instance() { return s_Instance; }

    // Starts the game: the controller attaches to the room and asks for the table.
    void Awake();
    void OnDestroy();
    void OnEnable();
    void OnDisable();
    void Update();

    void OnScene(sr::Ref<GameCore::GameEvent> event);
    // The server's notice leads out of the game.
    void OnNotice(sr::Ref<GameCore::GameEvent> event);
    void RefreshMeters();
    void ShowAdminButton(bool allowed);
    void ResetRound();
    void LockControls();
    // The hall asks whether to leave and takes the player back to the lobby.
    void ShowNotice();
    void LeaveGame();
    void ShowViewA();
    void HideViewA();
    void HideViewB();
    void ShowViewC();
    void HideViewC();
    void ShowViewD();
    void HideViewD();

    sr::Ref<KolviEngine::GameObject> ViewA;
    sr::Ref<KolviEngine::GameObject> ViewB;
    sr::Ref<KolviEngine::UI::Text> CreditText;
    sr::Ref<KolviEngine::UI::Text> WinText;
    sr::Ref<KolviEngine::GameObject> ViewC;
    sr::Ref<KolviEngine::GameObject> ViewD;
    sr::Ref<KolviEngine::GameObject> AdminButton;
    sr::Ref<KolviEngine::UI::Text> LineText;

private:
    template<class Visit>
    void ForEachListener(Visit visit);

    static inline SlotScene* s_Instance = nullptr;
};

// The scene panel's credit and win meters, when there is a scene panel.
void RefreshSceneMeters();
} // namespace SlotMachine
