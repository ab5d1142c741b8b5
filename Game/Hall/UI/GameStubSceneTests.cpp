// A demo game's stand-in scene: its back button restarts the hall through the application root,
// which loads the lobby through the loader; without the root the button does nothing.
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/GameStubScene.h"
#include "Game/Hall/UI/HallUiNames.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"

namespace GameHall::UI
{
namespace
{
class GameStubSceneTest : public HallUiTest
{
protected:
    GameStubSceneTest()
    {
        EngineRequests::Install();
        EngineRequests::scenes.clear();
        AppRoot::ResetForTests();
        Part<KolviEngine::UI::Button>(Names::kGameStubBackButton, stub);
    }
    ~GameStubSceneTest() override { AppRoot::ResetForTests(); }

    void TapBack()
    {
        const sr::Ref<GameStubScene> scene = stub->AddComponent<GameStubScene>();
        RunFrames(1);
        ASSERT_TRUE(scene->backButton);
        scene->backButton->get_onClick()->Invoke();
    }

    KolviEngine::GameObject* stub = NewRectObject("GameCanvas", canvas);
};

TEST_F(GameStubSceneTest, TheBackButtonRestartsTheHallBackToTheLobby)
{
    KolviEngine::GameObject* layer = NewRectObject("ExitLayer", canvas);
    BuildExitDialog(layer);
    layer->AddComponent<AppRoot>();
    RunFrames(1);
    TapBack();
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::kTransitionScene});
    EXPECT_EQ(SceneLoader::TargetScene(), SceneLoader::kLobbyScene);
    EXPECT_FALSE(SceneLoader::EnterGame());
}

TEST_F(GameStubSceneTest, WithoutTheApplicationRootTheBackButtonLoadsNothing)
{
    TapBack();
    EXPECT_TRUE(EngineRequests::scenes.empty());
}
} // namespace
} // namespace GameHall::UI
