// The personal popup's upload reply crosses from the request's thread to the main thread: a panel
// destroyed while the reply is on the way is reached by nothing (no number, no file, no tip), and
// one that lives handles it on the main thread while the request's thread waits.
#include <chrono>
#include <filesystem>
#include <thread>

#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Data/Portraits.h"
#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/PersonalPanel.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
namespace
{
constexpr int32_t kUploader = 5150;

class PersonalPanelThreadsTest : public HallUiTest
{
protected:
    PersonalPanelThreadsTest()
    {
        GamePlatform::RegisterEngineCallsOnce();
        GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
        user = sr::New<GameCore::UserData>();
        user->set_UserId(kUploader);
        user->set_FaceId(1);
        GameCore::CurrentUser::get_Instance()->set_UserData(user);
        picture = sr::New<KolviEngine::Texture2D>(6, 4);
        const sr::Ref<sr::Array<uint8_t>> png = picture->EncodeToPNG();
        // The reply waits, so the panel can go before it comes.
        const std::string route = "{\"path\":\"/" + sr::Utf16ToUtf8(HallWeb::kAvatarUploadPath) +
                                  "\",\"params\":{\"action\":\"upload\",\"user\":\"5150\",\"picture\":\"" +
                                  sr::Base64Encode(std::vector<uint8_t>(png->begin(), png->end())) +
                                  "\"},\"delay_ms\":300,\"body\":\"{\\\"user\\\":\\\"5150\\\",\\\"face\\\":\\\"9\\\"}\"}";
        web = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WEB_PEER, std::vector<std::string>{"{\"routes\":[" + route + "]}"});
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(web->Url("/"));
    }
    ~PersonalPanelThreadsTest() override
    {
        std::filesystem::remove(NewFile());
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        ServiceUrls::get_Instance() = ServiceUrls{};
    }
    static std::filesystem::path NewFile()
    {
        return GameCore::PortraitFiles::LocalPath(KolviEngine::Application::get_persistentDataPath()->ToUtf8(),
                                                  GameCore::PortraitFiles::FileName(kUploader, 9));
    }
    static bool UploadRunning()
    {
        return GamePlatform::HttpRequest::IsRunning(sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetAvatarUploadUrl()), "");
    }
    // Pumps the main thread's jobs and frames until the upload has ended.
    bool WaitForUpload()
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            RunFrames(1);
            if (!UploadRunning())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // A panel of its window and portrait only: no grid to fill.
    KolviEngine::GameObject* NewPanel()
    {
        KolviEngine::GameObject* object = NewRectObject("Personal", canvas);
        KolviEngine::GameObject* window = NewRectObject(Names::kPersonalRoot, object);
        Part<KolviEngine::UI::Image>("Avatar", NewRectObject("AvatarArea", window));
        object->AddComponent<PersonalPanel>();
        RunFrames(1);
        return object;
    }

    // The portrait cache lives in this test's own data folder.
    GameCore::ContentTestEnvironment environment;
    ScopedDocumentsFolder documents{environment.Root() / "Documents"};
    sr::Ref<GameCore::UserData> user;
    sr::Ref<KolviEngine::Texture2D> picture;
    std::unique_ptr<HttpTestPeer> web;
};

TEST_F(PersonalPanelThreadsTest, APanelDestroyedBeforeItsReplyIsReachedByNothing)
{
    KolviEngine::GameObject* object = NewPanel();
    object->GetComponent<PersonalPanel>()->Upload(picture);
    ASSERT_TRUE(UploadRunning());
    KolviEngine::Object::DestroyImmediate(object);
    ASSERT_TRUE(WaitForUpload());
    RunFrames(2);
    EXPECT_EQ(user->get_FaceId(), 1) << "the reply reached no panel";
    EXPECT_FALSE(std::filesystem::exists(NewFile()));
    EXPECT_NE(TipPanel::Current().text, sr::Utf16ToUtf8(PersonalPanel::kUploadedTip));
}

TEST_F(PersonalPanelThreadsTest, ALivingPanelHandlesItsReplyOnTheMainThread)
{
    KolviEngine::GameObject* object = NewPanel();
    object->GetComponent<PersonalPanel>()->Upload(picture);
    // The request's thread waits for the main thread, which handles the reply in a pump.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (user->get_FaceId() != 9 && std::chrono::steady_clock::now() < end)
    {
        EXPECT_FALSE(std::filesystem::exists(NewFile())) << "nothing is written off the main thread's pump";
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(user->get_FaceId(), 9);
    EXPECT_TRUE(std::filesystem::exists(NewFile()));
    EXPECT_EQ(TipPanel::Current().text, sr::Utf16ToUtf8(PersonalPanel::kUploadedTip));
    ASSERT_TRUE(WaitForUpload());
    KolviEngine::Object::DestroyImmediate(object);
}
} // namespace
} // namespace GameHall::UI
