// The logout panel in the running engine: what it takes at its first show, the popup flag, the
// close's scale-out and the way back to the login screen through the application root.
#include <thread>

#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallClient.h"
#include "Game/Hall/Protocol/RoomClient.h"
#include "Game/Hall/Services/GameSession.h"
#include "Game/Hall/Services/HallView.h"
#include "Game/Hall/UI/AppRoot.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Loading/SceneLoader.h"
#include "Game/Hall/UI/Lobby/LogoutPanel.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "UI/Testing/TestSprites.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::GameObject;

// Builds the panel from bare objects, with the static state it reads set up beforehand and cleared
// again afterwards. The object stays inactive until Show, so a test decides when the first show
// happens.
class LogoutPanelTest : public HallUiTest
{
protected:
    LogoutPanelTest()
    {
        EngineRequests::Install();
        AppRoot::ResetForTests();
        GameHall::HallView::PopupOpen = false;
        me->set_NickName(sr::String::New(u"玩家一"));
        GameCore::CurrentUser::get_Instance()->set_UserData(me);
        // The lambda reads the member at call time, so a test can swap avatar later and the source
        // gives the new sprite. It captures this, which is why the destructor has to unset it.
        LobbyAvatar::headSprite = [this] { return avatar; };
        GameObject* exitLayer = NewRectObject("ExitLayer", canvas);
        BuildExitDialog(exitLayer);
        root = exitLayer->AddComponent<AppRoot>();
        RunFrames(1);

        panelObject = NewRectObject("LogoutPanel", canvas);
        // Deactivated before the component is added, so the panel does not start against a
        // half-set scene.
        panelObject->SetActive(false);
        GameObject* frame = NewRectObject("Frame", panelObject);
        // The part names here have to match those LogoutPanel::Awake searches for, or its fields
        // stay empty.
        nickname = TextPart("Nickname", frame);
        avatarImage = Part<KolviEngine::UI::Image>("Avatar", frame);
        cancel = Part<KolviEngine::UI::Button>("CancelButton", frame);
        confirm = Part<KolviEngine::UI::Button>("ConfirmButton", frame);
        panel = panelObject->AddComponent<LogoutPanel>();
    }
    ~LogoutPanelTest() override
    {
        LobbyAvatar::headSprite = nullptr;
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        // Confirm starts a reconnect on another thread; it is ended here so that it does not run
        // on into the next test.
        GamePlatform::ThreadManager::Shared().AbortAll();
        AppRoot::ResetForTests();
    }
    void Show()
    {
        panelObject->SetActive(true);
        // A finished close leaves the scale at 0, so a second show has to restore it. The frame
        // that follows lets Start run.
        panelObject->get_transform()->set_localScale(KolviEngine::Vector3::get_one());
        RunFrames(1);
    }

    sr::Ref<GameCore::UserData> me = sr::New<GameCore::UserData>();
    sr::Ref<KolviEngine::Sprite> avatar = KolviEngine::UI::Testing::NewSprite(64, 64, 100);
    sr::Ref<AppRoot> root;
    GameObject* panelObject = nullptr;
    sr::Ref<LogoutPanel> panel;
    sr::Ref<KolviEngine::UI::Text> nickname;
    sr::Ref<KolviEngine::UI::Image> avatarImage;
    sr::Ref<KolviEngine::UI::Button> cancel, confirm;
};

TEST_F(LogoutPanelTest, TheNicknameAndAvatarAreTakenAtTheFirstShowOnly)
{
    Show();
    EXPECT_EQ(nickname->get_text()->ToUtf8(), "玩家一");
    EXPECT_EQ(avatarImage->get_sprite().Get(), avatar.Get());

    // Keeps the first sprite for the last check, since avatar is replaced on the next line. Both
    // sources now give new values, so unchanged text and image prove that the second show read
    // nothing.
    const sr::Ref<KolviEngine::Sprite> first = avatar;
    avatar = KolviEngine::UI::Testing::NewSprite(32, 32, 100);
    me->set_NickName(sr::String::New(u"改名"));
    panelObject->SetActive(false);
    Show();
    EXPECT_EQ(nickname->get_text()->ToUtf8(), "玩家一");
    EXPECT_EQ(avatarImage->get_sprite().Get(), first.Get());
}

TEST_F(LogoutPanelTest, CloseScalesThePopupOutInAFifthOfASecondAndClearsTheFlag)
{
    Show();
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    Click(cancel.Get());
    RunFrames(2); // 0.1 s
    EXPECT_TRUE(panelObject->get_activeSelf());
    EXPECT_GT(panelObject->get_transform()->get_localScale().x, 0.0f);
    // Two frames make 0.1 s, so a frame is 0.05 s. Three more bring the total to 0.25 s, past the
    // 0.2 s of the animation.
    RunFrames(3);
    EXPECT_FALSE(panelObject->get_activeSelf());
    EXPECT_FLOAT_EQ(panelObject->get_transform()->get_localScale().x, 0.0f);
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}

TEST_F(LogoutPanelTest, ConfirmReconnectsTheHallOnItsThreadAndLoadsTheLoginScreen)
{
    // Makes sure a room client exists first; without one the final check would pass with nothing
    // released.
    ASSERT_TRUE(RoomClient::get_Instance());
    Show();
    Click(confirm.Get());
    // The whole list is compared, so a second scene load would fail the test too.
    EXPECT_EQ(EngineRequests::scenes, std::vector<std::string>{SceneLoader::kStartScene});
    EXPECT_EQ(std::string(SceneLoader::kStartScene), "Login");
    // The reconnect thread releases the room client.
    for (int i = 0; i < 200 && RoomClient::PeekInstance(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop above waits at most 200 times 10 ms, about 2 s, and stops early once the client is
    // gone.
    EXPECT_FALSE(RoomClient::PeekInstance());
}
} // namespace
} // namespace GameHall::UI
