// The application form's answers cross from the request's thread to the main thread: a panel
// destroyed while its status query is on the way is reached by nothing, and one that lives gets
// its answer on the main thread while the request's thread waits.
#include <chrono>
#include <thread>

#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/ApplicationPanel.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"

namespace GameHall::UI
{
namespace
{
// Signs in user 4242 and points the service at a local HTTP peer that holds the profile answer
// back for 300 ms, long enough for a test to act while the query runs.
class ApplicationPanelThreadsTest : public HallUiTest
{
protected:
    ApplicationPanelThreadsTest()
    {
        GamePlatform::RegisterEngineCallsOnce();
        // The test's own thread becomes the main thread, so jobs from the request's thread run
        // when WaitForQuery pumps the dispatcher.
        GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
        GameHall::MSG_GP_S_ROOM_USER me{};
        me.userId = 4242;
        // The user must be set before a panel starts, since Start sends no query without one.
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
        // The answer waits, so the panel can go before it comes.
        const std::string route = "{\"path\":\"/" + sr::Utf16ToUtf8(HallWeb::kProfilePath) +
                                  "\",\"params\":{\"action\":\"query\",\"user\":\"4242\"},\"delay_ms\":300,"
                                  "\"body\":\"{\\\"code\\\":200,\\\"data\\\":[{\\\"level\\\":1}]}\"}";
        web = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WEB_PEER, std::vector<std::string>{"{\"routes\":[" + route + "]}"});
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(web->Url("/"));
    }
    ~ApplicationPanelThreadsTest() override
    {
        // User and addresses are shared by the whole process and are reset so that they do not
        // leak into the next test.
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        ServiceUrls::get_Instance() = ServiceUrls{};
    }
    static bool QueryRunning()
    {
        // A request is looked up by its address and key together.
        return GamePlatform::HttpRequest::IsRunning(sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetProfileUrl()),
                                                    HallWeb::kProfileQueryKey);
    }
    // Pumps the main thread's jobs and frames until the status query has ended.
    bool WaitForQuery()
    {
        // The limit of 20 seconds is far above the 300 ms delay, so a stuck query ends in false
        // instead of hanging the test.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            // The request's thread waits until its job has run here, so without this pump a query
            // with an answer to deliver could not end.
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            RunFrames(1);
            if (!QueryRunning())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // Builds just the window, the status area and the status text. The other widgets stay missing,
    // so the panel also has to cope with null references. The frame at the end lets Start send the
    // query before the object is returned.
    KolviEngine::GameObject* NewPanel()
    {
        KolviEngine::GameObject* object = NewRectObject("Application", canvas);
        KolviEngine::GameObject* root = NewRectObject(ApplicationPanel::kRoot, object);
        NewRectObject(ApplicationPanel::kStatusArea, root);
        TextPart(ApplicationPanel::kStatusText, TransformOf(root)->FindChild(Text(ApplicationPanel::kStatusArea))->get_gameObject().Get());
        object->AddComponent<ApplicationPanel>();
        RunFrames(1);
        return object;
    }

    std::unique_ptr<HttpTestPeer> web;
};

TEST_F(ApplicationPanelThreadsTest, APanelDestroyedBeforeItsAnswerIsReachedByNothing)
{
    KolviEngine::GameObject* panel = NewPanel();
    // If the query had already ended, destroying the panel would prove nothing about a late
    // answer.
    ASSERT_TRUE(QueryRunning());
    KolviEngine::Object::DestroyImmediate(panel);
    // OnStatusResult begins with TipPanel::Hide, so an answer that reached the panel would raise
    // this count. It is read after the destruction, which keeps hides from before that out of the
    // comparison.
    const int32_t hidden = TipPanel::HiddenCount();
    ASSERT_TRUE(WaitForQuery());
    EXPECT_EQ(TipPanel::HiddenCount(), hidden) << "the answer reached no panel";
}

TEST_F(ApplicationPanelThreadsTest, ALivingPanelGetsItsAnswerOnTheMainThread)
{
    KolviEngine::GameObject* panel = NewPanel();
    ASSERT_TRUE(WaitForQuery());
    const sr::Ref<KolviEngine::Transform> status = TransformOf(panel)->FindChild(Text("Window/Status/StatusText"));
    // ShowStatus writes this text for state 0, so finding it shows that the answer went all the
    // way from the peer to the widget.
    EXPECT_EQ(std::u16string(status->GetComponent<KolviEngine::UI::Text>()->get_text()->View()), ApplicationPanel::kReviewText);
    KolviEngine::Object::DestroyImmediate(panel);
}
} // namespace
} // namespace GameHall::UI
