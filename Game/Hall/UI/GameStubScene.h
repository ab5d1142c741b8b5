#pragma once
// The stand-in of a game's own scene (scene "<game id>" of the hall's data, for the demo games):
// on the scene's canvas, it shows the game's name and binds the back button, which restarts the
// hall through the application root (back to the lobby). Main thread.
#include "ScriptAPI/ScriptTypes.h"
#include "UI/Controls/Button.h"

namespace GameHall::UI
{
class GameStubScene final : public KolviEngine::UserBehaviour
{
    KV_CLASS(GameStubScene, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kTag = "GameStubScene";

    void Start();
    // The back button: `AppRoot::Restart`; logged and nothing more without the root.
    void OnBack();

    sr::Ref<KolviEngine::UI::Button> backButton;
};
} // namespace GameHall::UI
