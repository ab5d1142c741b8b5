// The application form on a real canvas: the stored application's status as the scripted web
// server gives it, the form's checks, the photos picked from the album or downloaded (served in
// process) and bounded to 200 pixels high, and the submit with its parameters in order.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "Game/Core/Data/UserData.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ProtocolRecords.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/Services/HallServices.h"
#include "Game/Hall/UI/HallUiTestFixture.h"
#include "Game/Hall/UI/Lobby/ApplicationPanel.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "ScriptAPI/Application.h"

namespace GameHall::UI
{
namespace
{
using KolviEngine::UI::Button;
using KolviEngine::UI::Image;
using KolviEngine::UI::InputField;

// The same number as the user in kQueryParams and in the submit's parameters, where it is spelled
// as text; the scripted server matches on those, so all three change together.
constexpr int32_t kUser = 4242;

// Makes a JSON text fit inside a JSON string by putting a backslash before each quote and
// backslash: {"a":1} becomes {\"a\":1}. Line breaks and other control characters pass through
// unchanged, so a body must not hold them raw.
std::string Escaped(const std::string& json)
{
    std::string out;
    for (const char c : json)
        out += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    return out;
}
// Builds one entry of the server's script. The params and the order are pasted in as JSON and must
// be valid as they stand, while the body becomes a JSON string and is escaped here. An empty order
// leaves its key out, so the entry then says nothing about the sequence of the parameters.
std::string Route(const std::string& params, const std::string& body, const std::string& order = {})
{
    return "{\"path\":\"/" + sr::Utf16ToUtf8(HallWeb::kProfilePath) + "\",\"params\":" + params + ",\"body\":\"" +
           Escaped(body) + "\"" + (order.empty() ? "" : ",\"order\":" + order) + "}";
}
// A PNG of noise, which compresses little, as a photo does.
std::string NoisyPng(int32_t width, int32_t height)
{
    const sr::Ref<KolviEngine::Texture2D> texture =
        sr::New<KolviEngine::Texture2D>(width, height, KolviEngine::TextureFormat::RGBA32, false);
    const sr::Ref<sr::Array<KolviEngine::Color>> colors = sr::Array<KolviEngine::Color>::New(size_t(width * height));
    // A fixed start value gives the same noise, and so the same PNG, on every run.
    uint32_t state = 12345;
    for (KolviEngine::Color& color : *colors)
    {
        // A linear congruential step; the unsigned product wraps at 32 bits, which the language
        // defines.
        state = state * 1664525u + 1013904223u;
        // The colors come from the upper three bytes, since the low bits of such a generator
        // repeat after few steps and would compress better.
        color = KolviEngine::Color(float(state >> 24) / 255, float((state >> 16) & 255) / 255, float((state >> 8) & 255) / 255, 1);
    }
    texture->SetPixels(colors.Get());
    texture->Apply();
    const sr::Ref<sr::Array<uint8_t>> png = texture->EncodeToPNG();
    return std::string(png->begin(), png->end());
}
const std::string kQueryParams = R"({"action":"query","user":"4242"})";

class ApplicationPanelTest : public HallUiTest
{
protected:
    ApplicationPanelTest()
    {
        GamePlatform::RegisterEngineCallsOnce();
        // This thread becomes the main thread, the one on which Wait later pumps the dispatcher.
        GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
        GamePlatform::NativeGlueDouble::Clear();
        // A zeroed record with nothing but the id set is enough, as the requests name the user by
        // id.
        GameHall::MSG_GP_S_ROOM_USER me{};
        me.userId = kUser;
        GameCore::CurrentUser::get_Instance()->set_UserData(GameCore::UserData::FromUserRecord(me));
    }
    ~ApplicationPanelTest() override
    {
        // The panel goes first, so that no late answer reaches it. A test that destroyed the panel
        // itself sets the pointer to null, which keeps it from being destroyed twice.
        if (panelObject)
            KolviEngine::Object::DestroyImmediate(panelObject);
        // Both requests must end while the service address is still set, because ProfileUrl is
        // worked out from it on each call. The server is a member and is still up here. After a
        // timeout the cleanup goes on all the same.
        Wait([] { return !GamePlatform::HttpRequest::IsRunning(ProfileUrl(), HallWeb::kProfileQueryKey) &&
                         !GamePlatform::HttpRequest::IsRunning(ProfileUrl(), HallWeb::kProfileUpdateKey); });
        GameCore::CurrentUser::get_Instance()->set_UserData(nullptr);
        // The service addresses are shared by the whole process, so the defaults come back for the
        // next test.
        ServiceUrls::get_Instance() = ServiceUrls{};
        GamePlatform::NativeGlueDouble::Clear();
    }
    // Worked out afresh on each call, so it follows the newest Serve.
    static std::string ProfileUrl() { return sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetProfileUrl()); }
    // Starts a server with these routes and points the hall's services at it. A second call
    // replaces the server, its port and the address. The function returns void because a fatal
    // assertion of the test library demands it.
    void Serve(const std::vector<std::string>& routes)
    {
        std::string joined;
        for (const std::string& route : routes)
            joined += (joined.empty() ? "" : ",") + route;
        // In a file: the photos make the script longer than one argument may be.
        const std::filesystem::path script = std::filesystem::path(testing::TempDir()) /
                                             ("application_routes_" + std::to_string(getpid()) + ".json");
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before the server starts.
        std::ofstream(script) << "{\"routes\":[" + joined + "]}";
        web = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WEB_PEER, std::vector<std::string>{"@" + script.string()});
        // The server must have read its script by the time its constructor returns, since the file
        // goes right away.
        std::filesystem::remove(script);
        ASSERT_NE(web->Port(), 0);
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(web->Url("/"));
    }
    // The panel's widgets as the content writer names them; the panel wakes at once and starts in
    // the next frame, asking for the stored application.
    void Open()
    {
        panelObject = NewRectObject("Application", canvas);
        KolviEngine::GameObject* root = NewRectObject(ApplicationPanel::kRoot, panelObject);
        KolviEngine::GameObject* form = NewRectObject(ApplicationPanel::kForm, root);
        // The names come from the panel's own constants, so the test's tree follows a renamed
        // widget.
        for (int i = 0; i < 6; ++i)
            inputs[i] = Part<InputField>(ApplicationPanel::kInputNames[i], form);
        // The inner call runs first and makes the photo area; the pairs then hang beneath it.
        KolviEngine::GameObject* pairs = NewRectObject(ApplicationPanel::kPhotoPairs, NewRectObject(ApplicationPanel::kPhotoArea, root));
        for (int i = 0; i < 2; ++i)
        {
            KolviEngine::GameObject* pair = NewRectObject(ApplicationPanel::kPhotoNames[i], pairs);
            picks[i] = Part<Button>(ApplicationPanel::kPickButton, pair);
            photos[i] = Part<Image>(ApplicationPanel::kPhoto, pair);
        }
        KolviEngine::GameObject* status = NewRectObject(ApplicationPanel::kStatusArea, root);
        submit = Part<Button>(ApplicationPanel::kSubmitButton, status);
        // The caption is a child of the button, so it appears and disappears with it.
        caption = TextPart(ApplicationPanel::kSubmitCaption, submit->get_gameObject().Get());
        statusText = TextPart(ApplicationPanel::kStatusText, status);
        close = Part<Button>(ApplicationPanel::kCloseButton, root);
        // Added last: waking happens inside AddComponent, so the widgets it looks for must already
        // stand.
        panel = panelObject->AddComponent<ApplicationPanel>();
        RunFrames(1);
    }
    // Gives the panel main-thread work and frames until the condition holds, or returns false
    // after 20 seconds. The condition is first asked after one pump and one frame, so work queued
    // before the call has had a turn.
    bool Wait(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            RunFrames(1);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // The status query ended and its answer reached the panel.
    bool QueryAnswered()
    {
        // Call it after Open only: a request that was never started is not running either, and the
        // wait would end at once.
        return Wait([] { return !GamePlatform::HttpRequest::IsRunning(ProfileUrl(), HallWeb::kProfileQueryKey); });
    }
    static bool Tipped(const char16_t* text) { return TipPanel::Current().text == sr::Utf16ToUtf8(text); }
    // Writes all six inputs, in the order of ApplicationPanel::kInputNames; the other arrays of
    // six in these tests use the same order.
    void Fill(const std::array<std::u16string, 6>& texts)
    {
        for (int i = 0; i < 6; ++i)
            inputs[i]->set_text(sr::String::New(texts[size_t(i)]).Get());
    }
    // Reads the object's own flag, so a widget below a hidden parent still counts as shown.
    static bool Shown(KolviEngine::Component* component) { return component->get_gameObject()->get_activeSelf(); }
    // The picture's sprite size, or (0, 0) without one.
    std::pair<float, float> PhotoSize(int index)
    {
        const sr::Ref<KolviEngine::Sprite> sprite = photos[index]->get_sprite();
        return sprite ? std::pair(sprite->get_rect().width, sprite->get_rect().height) : std::pair(0.0f, 0.0f);
    }
    // The panel's PNG of a photo, decoded again: its size.
    std::pair<int32_t, int32_t> PngSize(int index)
    {
        const std::vector<uint8_t>& png = panel->get_PhotoPng(index);
        // LoadImage takes a script array, so the panel's bytes are copied into one.
        const sr::Ref<sr::Array<uint8_t>> bytes = sr::Array<uint8_t>::New(png.size());
        std::copy(png.begin(), png.end(), bytes->begin());
        // The 2 x 2 size is only a start; LoadImage gives the texture the size of the decoded
        // picture.
        const sr::Ref<KolviEngine::Texture2D> texture = sr::New<KolviEngine::Texture2D>(2, 2);
        return texture->LoadImage(bytes.Get()) ? std::pair(texture->get_width(), texture->get_height()) : std::pair(0, 0);
    }
    std::string PhotoUrl(const std::string& path) { return web->Url("/") + path; }
    // The service's answer with one stored application. A negative level leaves the key out
    // altogether, which is how the tests present an application without a status. The photos are
    // paths, which PhotoUrl turns into the addresses they are downloaded from.
    static std::string StoredReply(int level, const std::string& photo1, const std::string& photo2, int64_t number = 7)
    {
        return R"({"code":200,"data":[{"id":)" + std::to_string(number) +
               R"(,"real_name":"Ann","nick":"ann_01","address":"13800138000","phone":"Road 1","email":"123456789012345678",)"
               R"("id_card":"note","picture1":")" + photo1 + R"(","picture2":")" + photo2 + "\"" +
               (level < 0 ? std::string() : ",\"level\":" + std::to_string(level)) + "}]}";
    }

    // Members end in reverse order, so the recorder declared first outlives the server and the
    // panel reference and still takes what they log.
    GamePlatform::LogRecorder log{GamePlatform::LogLevel::Trace};
    GamePlatform::ServedDownloads served;
    std::unique_ptr<HttpTestPeer> web;
    KolviEngine::GameObject* panelObject = nullptr;
    sr::Ref<InputField> inputs[6];
    sr::Ref<Button> picks[2];
    sr::Ref<Image> photos[2];
    sr::Ref<Button> submit, close;
    sr::Ref<KolviEngine::UI::Text> caption, statusText;
    sr::Ref<ApplicationPanel> panel;
};

// Each case runs a fresh panel against a fresh server. Levels 1 and 2 lock the form, while level 3
// and an absent level leave it open with the same text.
TEST_F(ApplicationPanelTest, TheStatusLocksOrOpensTheForm)
{
    const struct
    {
        int level;
        int64_t number;
        std::u16string status;
        bool locked;
    } cases[] = {
        {1, 7, ApplicationPanel::kReviewText, true},
        {2, 0x100000005, std::u16string(ApplicationPanel::kAcceptedText) + u"5", true},
        {3, 7, ApplicationPanel::kEditableText, false},
        {-1, 7, ApplicationPanel::kEditableText, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.level);
        // One photo carries the marker path and the other an empty path; both must count as
        // missing.
        Serve({Route(kQueryParams, StoredReply(c.level, "photos/nophoto.png", "", c.number))});
        Open();
        // The status text proves that the answer was applied, so the checks below need no further
        // wait.
        ASSERT_TRUE(Wait([&] { return statusText->get_text()->View() == c.status; }));
        EXPECT_EQ(std::u16string(inputs[0]->get_text()->View()), u"Ann") << "the stored texts fill the form";
        EXPECT_EQ(std::u16string(inputs[4]->get_text()->View()), u"123456789012345678");
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(inputs[i]->get_interactable(), !c.locked) << i;
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(Shown(picks[i].Get()), !c.locked) << "a photo marked missing shows its pick button, unless locked";
            EXPECT_FALSE(Shown(photos[i].Get()));
        }
        EXPECT_EQ(Shown(submit.Get()), !c.locked);
        if (!c.locked)
        {
            EXPECT_EQ(std::u16string(caption->get_text()->View()), ApplicationPanel::kResubmitCaption);
        }
        // The next case builds its own panel and server. The null pointer tells the destructor
        // that nothing is left to destroy.
        KolviEngine::Object::DestroyImmediate(panelObject);
        panelObject = nullptr;
        web.reset();
    }
}

// The query ends with code 400 in the body, and the panel shows the body's text as it came.
TEST_F(ApplicationPanelTest, AFailedQueryShowsTheServicesMessage)
{
    Serve({Route(kQueryParams, R"({"code":400,"text":"no such user"})")});
    Open();
    ASSERT_TRUE(Wait([] { return TipPanel::Current().text == "no such user"; }));
    // Here flag2 is set, unlike in the tip of a running submit, which stays until the answer
    // comes.
    EXPECT_TRUE(TipPanel::Current().flag2);
}

TEST_F(ApplicationPanelTest, TheChecksStopAtTheFirstFailureInTheirOrder)
{
    Serve({});
    Open();
    // The query has to end first, so that whatever it reports comes before the first click and
    // cannot replace a tip under test.
    ASSERT_TRUE(QueryAnswered());
    // These sit on the limits. The first text may have 20 characters, so one more fails; the fifth
    // passes as 15 digits with X (16 in all) and as 18 digits with x (19 in all).
    const std::u16string a20(20, u'名'), e16 = u"123456789012345X", e19 = u"123456789012345678x";
    const struct
    {
        std::array<std::u16string, 6> texts;
        const char16_t* tip;
    } cases[] = {
        {{u"", u"ann_01", u"13800138000", u"d", e16, u"f"}, ApplicationPanel::kAEmptyText},
        {{a20 + u"名", u"ann_01", u"13800138000", u"d", e16, u"f"}, ApplicationPanel::kALongText},
        {{a20, u"ann", u"13800138000", u"d", e16, u"f"}, ApplicationPanel::kBText},
        {{a20, u"ann-01", u"13800138000", u"d", e16, u"f"}, ApplicationPanel::kBText},
        {{a20, u"ann_01", u"", u"d", e16, u"f"}, ApplicationPanel::kCEmptyText},
        {{a20, u"ann_01", u"1", u"", e16, u"f"}, ApplicationPanel::kDEmptyText},
        {{a20, u"ann_01", u"1", std::u16string(21, u'd'), e16, u"f"}, ApplicationPanel::kDLongText},
        {{a20, u"ann_01", u"1", u"d", u"12345678901234X", u"f"}, ApplicationPanel::kEText},
        {{a20, u"ann_01", u"1", u"d", u"12345678901234567890", u"f"}, ApplicationPanel::kEText},
        {{a20, u"ann_01", u"1", u"d", u"1234567890123A5X", u"f"}, ApplicationPanel::kEText},
        {{a20, u"ann_01", u"1", u"d", e16, u""}, ApplicationPanel::kFEmptyText},
        {{a20, u"ann_01", u"1", u"d", e19, std::u16string(21, u'f')}, ApplicationPanel::kFLongText},
        // Everything typed is good: the photos are asked for.
        {{a20, u"ann_01", u"1", u"d", e16, u"f"}, ApplicationPanel::kPhoto1Text},
        {{a20, u"ann_01", u"1", u"d", e19, std::u16string(20, u'f')}, ApplicationPanel::kPhoto1Text},
    };
    // No photo is ever loaded here, so each row also lacks both. A row that still gets the tip of
    // a text shows that the photos are checked last. The third text passes as "1", which means
    // that the submit refuses it only when empty; its pattern is checked elsewhere.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(sr::Utf16ToUtf8(c.tip));
        Fill(c.texts);
        Click(submit.Get());
        EXPECT_TRUE(Tipped(c.tip)) << TipPanel::Current().text;
        EXPECT_FALSE(TipPanel::Current().flag1) << "a plain tip";
    }
    // One logged request is the query sent on opening, so none of the clicks reached the server.
    EXPECT_EQ(log.CountContaining("request " + ProfileUrl()), 1u) << "the status query only";
}

TEST_F(ApplicationPanelTest, TheSecondPatternAndThePhoneCheck)
{
    EXPECT_TRUE(ApplicationPanel::MatchesB(u"abc_12"));
    // Twenty characters are still accepted and twenty-one are not; the accented letter below fails
    // although its text has an accepted length.
    EXPECT_TRUE(ApplicationPanel::MatchesB(std::u16string(20, u'a')));
    EXPECT_FALSE(ApplicationPanel::MatchesB(std::u16string(21, u'a')));
    EXPECT_FALSE(ApplicationPanel::MatchesB(u"abcdé1"));
    // Eleven digits beginning with 139 match; 129 at the start or a missing digit does not.
    EXPECT_TRUE(ApplicationPanel::MatchesC(u"13912345678"));
    EXPECT_FALSE(ApplicationPanel::MatchesC(u"12912345678"));
    EXPECT_FALSE(ApplicationPanel::MatchesC(u"1391234567"));
    Serve({});
    Open();
    ASSERT_TRUE(QueryAnswered());
    inputs[2]->set_text(sr::String::New(u"123").Get());
    // The check runs on the text standing in the field, without a submit.
    panel->CheckInputC();
    EXPECT_TRUE(Tipped(ApplicationPanel::kCPatternText));
}

TEST_F(ApplicationPanelTest, PhotosAreBoundedToTwoHundredPixelsHigh)
{
    const struct
    {
        // At 600 x 400 the height is halved to 200 and the width follows to 300. At 100 x 300 the
        // width would be 66.67 and is cut to 66. The height alone is bounded, so 900 x 150 stays,
        // and exactly 200 is within the bound.
        int32_t width, height, boundedWidth, boundedHeight;
    } cases[] = {{600, 400, 300, 200}, {100, 300, 66, 200}, {900, 150, 900, 150}, {200, 200, 200, 200}};
    for (const auto& c : cases)
        EXPECT_EQ(ApplicationPanel::BoundedSize(c.width, c.height), std::pair(c.boundedWidth, c.boundedHeight))
            << c.width << " x " << c.height;

    // Downloaded from their stored addresses, the first kept as it came, the second bounded.
    Serve({Route(kQueryParams, StoredReply(3, "photos/a.png", "photos/b.png"))});
    // The pictures are ready before the panel opens, because the answer to its query starts the
    // downloads.
    served.Serve(PhotoUrl("photos/a.png"), GamePlatform::EncodedPng(900, 150), "image/png");
    served.Serve(PhotoUrl("photos/b.png"), GamePlatform::EncodedPng(100, 300), "image/png");
    Open();
    ASSERT_TRUE(Wait([&] { return !panel->get_PhotoPng(0).empty() && !panel->get_PhotoPng(1).empty(); }));
    EXPECT_EQ(PhotoSize(0), std::pair(900.0f, 150.0f));
    EXPECT_EQ(PhotoSize(1), std::pair(66.0f, 200.0f));
    // The bytes kept for the submit are the reduced picture too, not just the sprite on screen.
    EXPECT_EQ(PngSize(1), std::pair(66, 200));
    EXPECT_TRUE(Shown(photos[0].Get()));
    EXPECT_FLOAT_EQ(photos[1]->get_rectTransform()->get_sizeDelta().x, 66) << "the picture takes its native size";
}

TEST_F(ApplicationPanelTest, APickedPhotoLoadsFromTheDataFolderAndAFailedOneKeepsThePrevious)
{
    Serve({Route(kQueryParams, StoredReply(3, "photos/nophoto.png", "photos/nophoto.png"))});
    Open();
    ASSERT_TRUE(QueryAnswered());
    // The bridge hands over a bare file name; the panel is expected to look for it in the data
    // folder under this address.
    const std::string picked = "file://" + KolviEngine::Application::get_persistentDataPath()->ToUtf8() + "/image.png";
    served.Serve(picked, GamePlatform::EncodedPng(600, 400), "image/png");
    Click(picks[0].Get());
    const std::vector<GamePlatform::NativeGlueDouble::Call> calls = GamePlatform::NativeGlueDouble::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().numbers, (std::vector<int64_t>{2, 0, 200, 200})) << "the album, no editing, 200 x 200";

    const sr::Ref<GamePlatform::NativeBridge> bridge = GamePlatform::NativeBridge::get_Instance();
    bridge->OpenPhotoCallback(sr::String::FromUtf8("").Get());
    // A few frames give a wrongly started download the time to show up before its absence is
    // checked.
    RunFrames(3);
    EXPECT_TRUE(panel->get_PhotoPng(0).empty()) << "an empty answer loads nothing";
    // This also shows that the stored marker paths were never requested.
    EXPECT_EQ(served.Requests().size(), 0u);

    // The callback carries no photo index, so the panel must remember which pick button was
    // clicked before it.
    bridge->OpenPhotoCallback(sr::String::FromUtf8("image.png").Get());
    ASSERT_TRUE(Wait([&] { return !panel->get_PhotoPng(0).empty(); }));
    // The picked 600 x 400 picture is bounded like a downloaded one.
    EXPECT_EQ(PngSize(0), std::pair(300, 200));
    EXPECT_TRUE(Tipped(ApplicationPanel::kLoadedText));
    // A copy of the bytes, to compare after the failure.
    const std::vector<uint8_t> first = panel->get_PhotoPng(0);

    // The same file is gone now: the download fails and the photo stays.
    GamePlatform::ServedDownloads nothing;
    Click(picks[0].Get());
    bridge->OpenPhotoCallback(sr::String::FromUtf8("image.png").Get());
    ASSERT_TRUE(Wait([] { return Tipped(ApplicationPanel::kLoadFailedText); }));
    EXPECT_EQ(panel->get_PhotoPng(0), first);
    EXPECT_EQ(PhotoSize(0), std::pair(300.0f, 200.0f));
    // Exactly one failure is logged, so neither the good load nor the empty answer counted as one.
    EXPECT_EQ(log.CountContaining("was not loaded"), 1u);
}

TEST_F(ApplicationPanelTest, ASubmitSendsTheTextsAndBothPhotosInOrder)
{
    Serve({Route(kQueryParams, StoredReply(3, "photos/a.png", "photos/b.png"))});
    // Noise keeps the PNGs large, which the length check below depends on; a plain picture would
    // shrink to little.
    served.Serve(PhotoUrl("photos/a.png"), NoisyPng(600, 400), "image/png");
    served.Serve(PhotoUrl("photos/b.png"), NoisyPng(900, 150), "image/png");
    Open();
    ASSERT_TRUE(Wait([&] { return !panel->get_PhotoPng(0).empty() && !panel->get_PhotoPng(1).empty(); }));
    // The server can match the photos only by the panel's own encoded bytes, and these exist only
    // after the download. So the submit gets a second server, scripted from them.
    const std::string photo1 = sr::Base64Encode(panel->get_PhotoPng(0)), photo2 = sr::Base64Encode(panel->get_PhotoPng(1));
    ASSERT_GT(photo1.size() + photo2.size(), 65536u) << "more than the standard server's request line";

    // A server of its own that knows the photos.
    const std::string params = R"({"action":"update","user":"4242","realname":"A&1","addr":"13912345678","idcard":"f",)"
                               R"("phone":"d","email":"123456789012345X","nick":"ann_01","picture1":")" +
                               photo1 + R"(","picture2":")" + photo2 + "\"}";
    // The sequence differs from that of the inputs: the sixth text goes out as idcard, before the
    // fourth as phone, the fifth as email and the second as nick.
    const std::string order = R"(["action","user","realname","addr","idcard","phone","email","nick","picture1","picture2"])";
    // The first server has done its work once both photos are in; it ends before the next one
    // starts.
    web.reset();
    Serve({Route(params, R"({"code":201,"text":"已提交"})", order)});
    // The third text arrives as addr and the fourth as phone. The ampersand has to be escaped in
    // the address, or the server would read a cut name and one parameter too many.
    Fill({u"A&1", u"ann_01", u"13912345678", u"d", u"123456789012345X", u"f"});
    Click(submit.Get());
    // No frame has run since the click, so the tip comes from the click itself.
    EXPECT_TRUE(Tipped(ApplicationPanel::kSubmittingText));
    EXPECT_TRUE(TipPanel::Current().flag1);
    EXPECT_FALSE(TipPanel::Current().flag2) << "it stays until the answer";
    // The text belongs to the route, so its arrival shows that the parameters and their order
    // matched.
    ASSERT_TRUE(Wait([] { return TipPanel::Current().text == "已提交"; }));
    EXPECT_EQ(log.CountContaining("in Base64"), 2u);
}

// The status line of the web server's answer to a GET whose request line is that long.
std::string StatusOfLongGet(int port, size_t length)
{
    // The request is written to a plain socket, so its line is exactly as long as asked and no
    // client library has a say in it.
    const int connection = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0)
    {
        const std::string request = "GET /hall/profile?photo=" + std::string(length, 'A') + " HTTP/1.1\r\nHost: peer\r\nConnection: close\r\n\r\n";
        // One send may take only a part of a long request, so the rest follows from where it
        // stopped.
        for (size_t sent = 0; sent < request.size();)
        {
            // The server may refuse and close before everything is sent. Without MSG_NOSIGNAL the
            // signal for a broken pipe would end the whole test process; with it, send reports an
            // error and the answer is still read.
            const ssize_t written = send(connection, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
            if (written <= 0)
                break;
            sent += size_t(written);
        }
        char buffer[256];
        // The status line comes first, so the start of the answer is enough.
        const ssize_t read = recv(connection, buffer, sizeof buffer, 0);
        // A failed read gives -1, which becomes an empty answer.
        answer.assign(buffer, size_t(std::max<ssize_t>(read, 0)));
    }
    close(connection);
    // Without a line end, find returns npos and the whole text is returned.
    return answer.substr(0, answer.find("\r\n"));
}

TEST_F(ApplicationPanelTest, TheWebServerReadsRequestLinesUpToOneMebibyte)
{
    // The route asks for the full 300000 letters, so a 200 means that nothing of the long line was
    // lost.
    Serve({R"({"path":"/hall/profile","params":{"photo":")" + std::string(300000, 'A') + R"("},"body":"{}"})"});
    EXPECT_EQ(StatusOfLongGet(web->Port(), 300000), "HTTP/1.1 200 OK") << "two photos' worth in the query";
    // 2 << 20 is 2097152 letters, twice the limit before the rest of the line is counted.
    EXPECT_EQ(StatusOfLongGet(web->Port(), 2u << 20), "HTTP/1.1 414 Request-URI Too Long") << "beyond the limit";
}

TEST_F(ApplicationPanelTest, CloseHidesThePanel)
{
    Serve({});
    Open();
    Click(close.Get());
    // The panel is hidden, not destroyed, and in the click itself, without another frame.
    EXPECT_FALSE(panelObject->get_activeSelf());
}
} // namespace
} // namespace GameHall::UI
