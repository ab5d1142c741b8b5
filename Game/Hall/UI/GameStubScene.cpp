/*
 * Connects the scene's back button to a restart of the application root. Start must have run
 * before a click has any effect.
 */
#include "Game/Hall/UI/GameStubScene.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/UiUtil.h"
#include "ScriptAPI/Core/Services.h"

namespace GameHall::UI
{
KV_REFLECT(GameStubScene, kUiNamespace, "GameStubScene", GameCore::kGameAssembly)
{
    KV_F(backButton);
    KV_M(Start);
    KV_M(OnBack);
}

// In Start: a scene's behaviours wake in the file's order, the canvas's before its children's.
void GameStubScene::Start()
{
    if (const sr::Ref<KolviEngine::Transform> back =
            TransformUtil::FindRequired(get_transform().Get(), Names::kGameStubBackButton, kTag))
        backButton = back->GetComponent<KolviEngine::UI::Button>();
    // The button is still null if the found transform carries no Button component; the scene then
    // runs without a back action.
    if (backButton)
        backButton->get_onClick()->AddListener(KolviEngine::EngineAction<>::Bind<&GameStubScene::OnBack>(this));
}

void GameStubScene::OnBack()
{
    // The root is looked up at each click, so one that appears after Start is still found.
    if (const sr::Ref<AppRoot> root = AppRoot::get_Instance())
        root->Restart();
    else
        GameCore::Log("no application root to go back to", kTag);
}
} // namespace GameHall::UI
