// The web form on a real canvas against the scripted web server: the checks in their order, the
// request and its reply's tips, a refused second submit and a reply that is no message; the money
// query that follows goes to the scripted hall server.
#include <chrono>
#include <thread>

#include "Game/Hall/Protocol/BankService.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/WebFormPanel.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::UI::InputField;

struct Inputs
{
    std::u16string first, confirmation, third, fourth;
};

class WebFormPanelTest : public HallUiTest
{
protected:
    WebFormPanelTest()
    {
        GamePlatform::RegisterEngineCallsOnce();
        GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
        panelObject = NewRectObject("WebForm", canvas);
        KolviEngine::GameObject* group = NewRectObject(WebFormPanel::kInputGroup, panelObject);
        for (int i = 0; i < 4; ++i)
            fields[i] = Part<InputField>(WebFormPanel::kInputNames[i], group);
        submit = Part<KolviEngine::UI::Button>(WebFormPanel::kSubmitButton, panelObject);
        panel = panelObject->AddComponent<WebFormPanel>();
    }
    ~WebFormPanelTest() override
    {
        // A reply still on its way is let through before the peer goes.
        Wait([] { return !GamePlatform::HttpRequest::IsRunning(FormUrl(), WebFormPanel::kActionValue); });
        HallClient::DestroyInstance();
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        ServiceUrls::get_Instance() = ServiceUrls{};
    }
    static std::string FormUrl() { return sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetFormUrl()); }
    // A web server whose one form route answers the values with the body after the delay.
    void Serve(const std::string& body, int delayMs = 0)
    {
        std::string escaped;
        for (const char c : body)
            escaped += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        const std::string route = "{\"path\":\"/" + sr::Utf16ToUtf8(HallWeb::kFormPath) +
                                  "\",\"params\":{\"action\":\"form_submit\",\"first\":\"card&7\",\"third\":\"三\","
                                  "\"fourth\":\"4\"},\"order\":[\"action\",\"first\",\"third\",\"fourth\"],\"body\":\"" +
                                  escaped + "\",\"delay_ms\":" + std::to_string(delayMs) + "}";
        web = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WEB_PEER, std::vector<std::string>{"{\"routes\":[" + route + "]}"});
        ASSERT_NE(web->Port(), 0);
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(web->Url("/"));
    }
    void Fill(const Inputs& inputs)
    {
        const std::u16string* texts[4] = {&inputs.first, &inputs.confirmation, &inputs.third, &inputs.fourth};
        for (int i = 0; i < 4; ++i)
            fields[i]->set_text(sr::String::New(*texts[i]).Get());
    }
    std::vector<std::u16string> Texts()
    {
        std::vector<std::u16string> texts;
        for (const sr::Ref<InputField>& field : fields)
            texts.emplace_back(field->get_text()->View());
        return texts;
    }
    // Pumps the main thread's jobs, the hall client and the bus until the condition holds.
    bool Wait(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            PumpHallClients();
            events.Deliver();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    static std::string TipText() { return TipPanel::Current().text; }
    static std::string Utf8(const char16_t* text) { return sr::Utf16ToUtf8(text); }
    size_t FormRequests() { return log.CountContaining("request " + FormUrl()); }

    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    Testing::EventLog events;
    KolviEngine::GameObject* panelObject = nullptr;
    sr::Ref<InputField> fields[4];
    sr::Ref<KolviEngine::UI::Button> submit;
    sr::Ref<WebFormPanel> panel;
    std::unique_ptr<HttpTestPeer> web;
};

TEST_F(WebFormPanelTest, TheChecksStopAtTheFirstFailingOneAndSendNothing)
{
    Serve(R"({"message":"never"})");
    const struct
    {
        Inputs inputs;
        const char16_t* tip;
    } cases[] = {
        {{u"", u"", u"", u""}, WebFormPanel::kFirstEmptyText},
        {{u"", u"x", u"3", u"4"}, WebFormPanel::kFirstEmptyText},
        {{u"abc", u"abd", u"3", u"4"}, WebFormPanel::kMismatchText},
        {{u"abc", u"ABC", u"3", u"4"}, WebFormPanel::kMismatchText},
        {{u"abc", u"abc", u"", u"4"}, WebFormPanel::kThirdEmptyText},
        {{u"abc", u"abc", u"3", u""}, WebFormPanel::kFourthEmptyText},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Utf8(c.tip));
        Fill(c.inputs);
        Click(submit.Get());
        EXPECT_EQ(TipText(), Utf8(c.tip));
        EXPECT_FALSE(TipPanel::Current().flag1) << "a plain tip";
        EXPECT_TRUE(TipPanel::Current().flag2) << "hidden by itself";
        EXPECT_FLOAT_EQ(TipPanel::Current().seconds, 3);
        EXPECT_EQ(Texts(), (std::vector<std::u16string>{c.inputs.first, c.inputs.confirmation, c.inputs.third, c.inputs.fourth}))
            << "the fields are kept";
    }
    EXPECT_EQ(FormRequests(), 0u);
}

TEST_F(WebFormPanelTest, AGoodFormIsSentTheBusyTipStaysUntilTheReplyAndTheMoneyIsQueried)
{
    GameHall::MSG_GP_S_ROOM_USER me{};
    me.userId = Testing::SignInScript::kUserId;
    GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    using namespace Testing;
    GamePlatform::PeerProcess hallPeer(
        "{\"listeners\":{\"hall\":{\"connections\":[" +
        Steps({Expect(121, 21, ""), Send({Message(121, 21, 0, {I32(0), I64(70), I64(80), Testing::Text(50, "t"), I32(1)})})}) +
        "]}}}");
    HallClient::SetDeviceIdSource([] { return std::u16string(u"device-0001"); });
    const sr::Ref<HallClient> hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", hallPeer.Port("hall"));
    hall->Connect();
    ASSERT_TRUE(Wait([&] { return hall->IsConnected(); }));

    Serve(R"({"message":"已到账 5"})", 500);
    // The typed "&" is escaped, so it stays in its value.
    Fill({u"card&7", u"card&7", u"三", u"4"});
    Click(submit.Get());
    EXPECT_EQ(Texts(), (std::vector<std::u16string>(4))) << "the fields are emptied at once";
    EXPECT_EQ(TipText(), Utf8(WebFormPanel::kSendingText));
    EXPECT_TRUE(TipPanel::Current().flag1) << "the busy icon";
    EXPECT_FALSE(TipPanel::Current().flag2) << "it stays until the reply";

    ASSERT_TRUE(Wait([] { return TipText() == "已到账 5"; }));
    EXPECT_FALSE(TipPanel::Current().flag1);
    EXPECT_TRUE(TipPanel::Current().flag2);
    EXPECT_FLOAT_EQ(TipPanel::Current().seconds, 3);
    EXPECT_EQ(FormRequests(), 1u);
    ASSERT_TRUE(Wait([&] { return events.Count<BankInfoEvent>() == 1; })) << "the reply is followed by 121/21";
    hall->Close();
    EXPECT_EQ(SentPairs(hallPeer.Finish()), (std::vector<std::string>{"121/21"}));
    EXPECT_TRUE(hallPeer.Mismatches().empty());
}

TEST_F(WebFormPanelTest, ASecondSubmitWhileOneRunsIsRefused)
{
    Serve(R"({"message":"done"})", 1000);
    Fill({u"card&7", u"card&7", u"三", u"4"});
    Click(submit.Get());
    Fill({u"card&7", u"card&7", u"三", u"4"});
    Click(submit.Get());
    EXPECT_EQ(log.CountContaining("a form is being sent already"), 1u);
    ASSERT_TRUE(Wait([] { return TipText() == "done"; }));
    EXPECT_EQ(FormRequests(), 1u);
}

TEST_F(WebFormPanelTest, ARepliesThatAreNoMessageOrFailHideTheBusyTipAndShowTheFailure)
{
    for (const char* body : {"not json", R"(["message"])", R"({"message":5})", R"({"text":"no message"})"})
    {
        SCOPED_TRACE(body);
        web.reset();
        Serve(body);
        const int32_t hidden = TipPanel::HiddenCount();
        Fill({u"card&7", u"card&7", u"三", u"4"});
        Click(submit.Get());
        ASSERT_TRUE(Wait([] { return TipText() == Utf8(WebFormPanel::kFailedText); }));
        EXPECT_EQ(TipPanel::HiddenCount(), hidden + 1) << "the busy tip went";
        EXPECT_TRUE(TipPanel::Current().flag2);
        ASSERT_TRUE(Wait([] { return !GamePlatform::HttpRequest::IsRunning(FormUrl(), WebFormPanel::kActionValue); }));
    }
    // A server that has no such route answers 404: the request failed.
    web.reset();
    Serve(R"({"message":"never"})");
    Fill({u"other", u"other", u"3", u"4"});
    Click(submit.Get());
    ASSERT_TRUE(Wait([] { return TipText() == Utf8(WebFormPanel::kFailedText); }));
    EXPECT_EQ(events.Count<BankInfoEvent>(), 0u) << "no money query after a failure";
}
} // namespace
} // namespace GameHall::UI
