// The personal popup in the running engine, made by the lobby's popup host from its prefab: the
// built-in avatar grid, the account's texts, an avatar upload against the scripted web server
// (the Base64 PNG it sends, the reply's new number renaming the portrait cache file, the badge
// and the portrait memory cache; refusals and bad replies changing nothing), a photo from the
// picker's double, and the unbind against the scripted hall.
#include "Game/Hall/UI/Lobby/PersonalPanel.h"

#include <filesystem>
#include <fstream>
#include <memory>

#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Data/Portraits.h"
#include "Game/Hall/Protocol/AccountService.h"
#include "Game/Hall/Protocol/HallTestSupport.h"
#include "Game/Hall/Protocol/HallNetwork.h"
#include "Game/Hall/Protocol/HallWebNames.h"
#include "Game/Hall/Protocol/ServerClient.h"
#include "Game/Hall/UI/Lobby/LobbyTestFixture.h"
#include "Game/Hall/UI/Lobby/UserBadge.h"
#include "Game/Platform/Bridge/NativeBridge.h"
#include "Game/Platform/Bridge/NativeGlueDouble.h"
#include "Game/Platform/Runtime/JsonReader.h"
#include "Game/Platform/TestSupport/EngineCalls.h"
#include "Game/Platform/TestSupport/PeerProcess.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/Http/Testing/HttpTestPeer.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "ScriptAPI/Application.h"
#include "UI/Testing/TestSprites.h"

namespace GameHall::UI
{
namespace
{
using namespace GameHall::Testing;
using KolviEngine::GameObject;
using KolviEngine::UI::Button;
using KolviEngine::UI::Image;

// The account number every expectation is built on: the cache file names and the unbind message
// use this constant, while Route and the id text check spell it out as 77, so a change here must
// be made there too.
constexpr int32_t kUser = 77;
// The avatar number before an upload. The successful reply names 7, so the old and the new cache
// file have different names and the test can tell a replacement from an overwrite.
constexpr uint8_t kOldFace = 2;

// Expected uploads are made with the engine's own encoder and compared byte for byte, so this
// relies on one texture encoding to the same bytes twice.
std::vector<uint8_t> PngOf(KolviEngine::Texture2D* texture)
{
    const sr::Ref<sr::Array<uint8_t>> png = texture->EncodeToPNG();
    return std::vector<uint8_t>(png->begin(), png->end());
}

// A missing file gives an empty vector instead of an error, so a comparison with a real PNG simply
// fails. Binary mode keeps the bytes unchanged on platforms that translate line ends.
std::vector<uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The engine's calls of the web requests and downloads, registered before the fixture's own
// (its frame clock among them), which must win.
struct EngineCallsFirst
{
    EngineCallsFirst() { GamePlatform::RegisterEngineCallsOnce(); }
};

// Bases are constructed from left to right, so EngineCallsFirst has to stay in front of
// LobbyFixture. Registering in the constructor's body instead would come after the fixture's own
// calls and replace them.
class PersonalPanelTest : private EngineCallsFirst, public LobbyFixture
{
protected:
    PersonalPanelTest()
    {
        // Jobs posted by the request's thread run where Pump is called, and Wait pumps on the
        // test's thread, so that thread is recorded as the main one before anything can post.
        GamePlatform::MainThreadDispatcher::Shared().CaptureMainThread();
        GamePlatform::NativeGlueDouble::Clear();
        user->set_NickName(sr::String::New(u"Player1"));
        user->set_AccountName(sr::String::New(u"player_01"));
        // This value returns as the balance text "4321" in the first test. The gold, the gender
        // and the phone number are not set here and come from the base fixture.
        user->set_Number16(4321);
        user->set_FaceId(kOldFace);
        user->set_PortraitFlag(1);
        // The shared bundle's twelve avatars: discs of their own colour.
        realSprites = GameCore::UserList::DefaultPortraitSource();
        // The first argument runs from 8 to 19, so no two sprites are made with the same
        // arguments: number 3 gets 11 and number 5 gets 13. The upload tests need pictures that
        // can be told apart.
        for (int32_t i = 0; i < Names::kPersonalAvatarCount; ++i)
            avatars.push_back(KolviEngine::UI::Testing::NewSprite(8 + i, 8, 100));
        // The source answers by name: the prefix followed by 3 gives avatars[3], and an unknown
        // name gives a null sprite. It captures this fixture, so the destructor has to put the
        // real source back before the members are gone.
        GameCore::UserList::DefaultPortraitSource() = [this](const std::string& name, const std::string& bundle) {
            EXPECT_EQ(bundle, GameCore::DefaultPortraits::kBundle);
            for (size_t i = 0; i < avatars.size(); ++i)
                if (name == Names::kPersonalAvatarPrefix + std::to_string(i))
                    return avatars[i];
            return sr::Ref<KolviEngine::Sprite>();
        };
        AddPersonalPrefab();
        BuildLobby();
        RunFrames(1);
        host = view->get_PopupHost();
        // Several checks rest on a cache file being present or absent, so each test starts without
        // the folder. The data folder is already the test's own here, because members are
        // constructed before this body runs.
        std::filesystem::remove_all(CacheFolder());
    }
    ~PersonalPanelTest() override
    {
        // An upload still under way would hand its reply to a fixture that is being taken apart.
        // The wait comes before ServiceUrls is reset, because UploadUrl is built from it and would
        // otherwise ask about a different address. After 20 seconds teardown goes on regardless.
        Wait([] { return !GamePlatform::HttpRequest::IsRunning(UploadUrl(), ""); });
        GameCore::UserList::DefaultPortraitSource() = realSprites;
        AccountService::get_Instance().Release();
        HallClient::DestroyInstance();
        ServiceUrls::get_Instance() = ServiceUrls{};
        GamePlatform::NativeGlueDouble::Clear();
        TipPanel::InstallLive({});
        std::filesystem::remove_all(CacheFolder());
        // The path is empty in tests that never called Serve, and there is then no log to remove.
        if (!webLog.empty())
            std::filesystem::remove(webLog);
    }
    // Built anew on each call because Serve points the services at the newly started peer. A
    // stored address would go stale as soon as a test serves twice.
    static std::string UploadUrl() { return sr::Utf16ToUtf8(ServiceUrls::get_Instance().GetAvatarUploadUrl()); }
    static std::filesystem::path CacheFolder()
    {
        return std::filesystem::path(KolviEngine::Application::get_persistentDataPath()->ToUtf8()) /
               GameCore::PortraitFiles::kCacheFolder;
    }
    // The path comes from the same PortraitFiles functions the game uses, so a change of naming
    // scheme needs no change here. Faces 2 and 7 of user 77 give the two files the rename test
    // looks at.
    static std::filesystem::path CacheFile(int32_t face)
    {
        return GameCore::PortraitFiles::LocalPath(KolviEngine::Application::get_persistentDataPath()->ToUtf8(),
                                                  GameCore::PortraitFiles::FileName(kUser, face));
    }
    // The prefab as the content writer makes it: the window at scale zero over its areas.
    void AddPersonalPrefab()
    {
        GameObject* prefab = NewRectObject("PersonalPanel", parked);
        GameObject* window = NewRectObject(Names::kPersonalRoot, prefab);
        TransformOf(window)->set_localScale(KolviEngine::Vector3::get_zero());
        GameObject* avatarArea = NewRectObject("AvatarArea", window);
        Part<Image>("Avatar", avatarArea);
        TextPart("IdText", avatarArea);
        GameObject* info = NewRectObject("Info", window);
        for (const char* name : {"AccountText", "NickText", "GenderText", "GoldText", "BalanceText", "PhoneText"})
            TextPart(name, info);
        for (const char* name : {"PhotoButton", "BindButton", "UnbindButton"})
            Part<Button>(name, info);
        Part<Button>("CloseButton", window);
        Part<Button>("PasswordButton", window);
        // The template is itself a child of the grid and stays there, which is why the grid counts
        // one child more than there are avatars.
        Part<Image>("Template", NewRectObject("AvatarGrid", window));
        AddPrefab(Names::kPersonalPanelPrefab, prefab);
    }
    // Can be called again after the panel was closed, as the last test does. A failed ASSERT_TRUE
    // here leaves only this helper, not the calling test, so the test would go on with a null
    // panel.
    void Open()
    {
        host->ShowPopup(UserBadge::kPersonalSlot);
        panel = sr::Ref<PersonalPanel>(sr::As<PersonalPanel>(host->PopupComponent(UserBadge::kPersonalSlot).Get()));
        ASSERT_TRUE(panel);
        RunFrames(1);
    }
    // Starts a web peer with the given routes and points the services at it. Two routes A and B
    // become {"routes":[A,B]}; an empty list gives a server that answers no upload but still logs
    // what it receives.
    void Serve(const std::vector<std::string>& routes)
    {
        std::string joined;
        for (const std::string& route : routes)
            joined += (joined.empty() ? "" : ",") + route;
        // The process number in both file names keeps test processes running side by side from
        // overwriting each other's script and log.
        const std::filesystem::path script =
            std::filesystem::path(testing::TempDir()) / ("personal_routes_" + std::to_string(getpid()) + ".json");
        // The stream is a temporary, so it is flushed and closed at the end of this statement. A
        // named stream would still be open when the peer starts and could leave it a partly
        // written script.
        std::ofstream(script) << "{\"routes\":[" + joined + "]}";
        webLog = std::filesystem::path(testing::TempDir()) / ("personal_requests_" + std::to_string(getpid()) + ".log");
        // Every call in this process uses the same log path, so requests from an earlier Serve
        // would otherwise be counted by SentPictures.
        std::filesystem::remove(webLog);
        web = std::make_unique<HttpTestPeer>(KOLVI_PYTHON, KOLVI_WEB_PEER,
                                             std::vector<std::string>{"@" + script.string(), "--log", webLog.string()});
        // Removing the script at this point relies on the peer having read it by the time its
        // constructor returns.
        std::filesystem::remove(script);
        ASSERT_NE(web->Port(), 0);
        ServiceUrls::get_Instance().Text2 = sr::Utf8ToUtf16(web->Url("/"));
    }
    // Describes one upload the server answers: the fields, their order and this exact picture. A
    // panel that sends another sprite or other fields does not fit the route, and the test then
    // misses the reply it waits for.
    static std::string Route(const std::vector<uint8_t>& png, const std::string& body)
    {
        std::string escaped;
        // The body is a JSON text placed inside a JSON string, so its quotes and backslashes need
        // a backslash: {"user":"77"} is written as {\"user\":\"77\"}. Control characters are not
        // escaped, so a body must not contain line breaks. Base64 uses no character that needs
        // escaping.
        for (const char c : body)
            escaped += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
        return "{\"path\":\"/" + sr::Utf16ToUtf8(HallWeb::kAvatarUploadPath) +
               "\",\"params\":{\"action\":\"upload\",\"user\":\"77\",\"picture\":\"" + sr::Base64Encode(png) +
               "\"},\"order\":[\"action\",\"user\",\"picture\"],\"body\":\"" + escaped + "\"}";
    }
    // The pictures the web server was sent, decoded from their Base64.
    std::vector<std::vector<uint8_t>> SentPictures()
    {
        std::vector<std::vector<uint8_t>> pictures;
        // A log that does not exist yet reads as no lines, so the result is empty, the same as
        // when nothing was sent.
        std::ifstream in(webLog);
        for (std::string line; std::getline(in, line);)
        {
            // A line without its end is one the peer is still writing: a later poll reads it whole.
            if (in.eof())
                break;
            const GamePlatform::JsonValue request = GamePlatform::JsonReader::Parse(std::u16string_view(sr::Utf8ToUtf16(line)));
            // The log keeps the parameters as a list of name and value pairs, such as
            // ["user","77"], and not as an object, so the loop searches for the name. A line
            // without such a list would be dereferenced as null.
            const GamePlatform::JsonArray* params = request.Find(u"params")->As<GamePlatform::JsonArray>();
            for (const GamePlatform::JsonValue& pair : *params)
            {
                const GamePlatform::JsonArray& both = *pair.As<GamePlatform::JsonArray>();
                if (*both[0].AsText() == u"picture")
                {
                    const std::string text = sr::Utf16ToUtf8(*both[1].AsText());
                    // Text that is not valid Base64 still adds an empty picture. The request is
                    // therefore counted, and the comparison with the expected PNG fails.
                    pictures.push_back(sr::Base64Decode(text).value_or(std::vector<uint8_t>{}));
                }
            }
        }
        return pictures;
    }
    // Runs the main thread's work until the condition holds or 20 seconds have passed. The
    // condition is tested after a pump and a frame, so at least one round always runs. A timeout
    // only returns false, so a test has to assert the result.
    bool Wait(const std::function<bool()>& done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end)
        {
            // The upload's reply is handled inside this pump while the request's thread waits for
            // it. A loop that only slept would never see the reply take effect.
            GamePlatform::MainThreadDispatcher::Shared().Pump();
            PumpHallClients();
            RunFrames(1);
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }
    // True whenever no request to the upload address is running, which includes the case that none
    // was started. It is meaningful only after the click that begins an upload.
    bool UploadEnded()
    {
        return Wait([] { return !GamePlatform::HttpRequest::IsRunning(UploadUrl(), ""); });
    }
    // Finds a grid item by its name, the prefix followed by the index, and gives null when there
    // is none. The check that no thirteenth avatar exists depends on that null.
    GameObject* Item(int32_t index)
    {
        const sr::Ref<KolviEngine::Transform> item = panel->avatarGrid->Find(
            sr::String::FromUtf8(Names::kPersonalAvatarPrefix + std::to_string(index)).Get());
        return item ? item->get_gameObject().Get() : nullptr;
    }
    void Choose(int32_t index)
    {
        ASSERT_TRUE(Item(index));
        // The click goes straight to the item's relay with null event data, so no pointer position
        // or raycast is involved.
        Item(index)->GetComponent<GameCore::PointerEventRelay>()->OnPointerClick(nullptr);
    }
    // The content is deliberately no picture: the tests look only at whether this file exists, and
    // its bytes can't be mistaken for an uploaded PNG.
    void WriteOldCacheFile()
    {
        std::filesystem::create_directories(CacheFile(kOldFace).parent_path());
        std::ofstream(CacheFile(kOldFace), std::ios::binary) << "old";
    }
    // Compares with the tip that is current now, whoever showed it. A test that repeats an upload
    // hides the tip first, so that an earlier one is not counted.
    static bool Tipped(const char16_t* text) { return TipPanel::Current().text == sr::Utf16ToUtf8(text); }
    static std::string TextOf(const sr::Ref<KolviEngine::UI::Text>& text) { return text->get_text()->ToUtf8(); }
    // Reads the object's own active flag, so a button counts as shown even while a parent is
    // inactive.
    static bool Shown(KolviEngine::Component* component) { return component->get_gameObject()->get_activeSelf(); }

    std::function<sr::Ref<KolviEngine::Sprite>(const std::string&, const std::string&)> realSprites;
    sr::Vector<sr::Ref<KolviEngine::Sprite>> avatars;
    // Has to be declared before the documents folder below, whose path is taken from its root.
    // Destruction runs the other way round, so the folder override ends while the environment
    // still exists.
    GameCore::ContentTestEnvironment environment;
    // The portrait cache lives in this test's own data folder.
    ScopedDocumentsFolder documents{environment.Root() / "Documents"};
    GamePlatform::ServedDownloads served;
    std::unique_ptr<HttpTestPeer> web;
    std::filesystem::path webLog;
    sr::Ref<HallPopupHost> host;
    sr::Ref<HallClient> hall;
    sr::Ref<PersonalPanel> panel;
};

TEST_F(PersonalPanelTest, TheGridHoldsTheTwelveAvatarsAtScaleOneAndTheTextsShowTheAccount)
{
    Open();
    EXPECT_FALSE(panel->avatarTemplate->get_activeSelf()) << "the template stays hidden";
    // Twelve avatars and the hidden template make 13 children.
    EXPECT_EQ(panel->avatarGrid->get_childCount(), Names::kPersonalAvatarCount + 1);
    for (int32_t i = 0; i < Names::kPersonalAvatarCount; ++i)
    {
        SCOPED_TRACE(i);
        GameObject* item = Item(i);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->get_activeSelf());
        EXPECT_EQ(TransformOf(item)->get_localScale(), KolviEngine::Vector3::get_one());
        EXPECT_EQ(item->GetComponent<Image>()->get_sprite().Get(), avatars[size_t(i)].Get());
    }
    EXPECT_FALSE(Item(Names::kPersonalAvatarCount)) << "no thirteenth";
    EXPECT_EQ(TextOf(panel->idText), "77");
    EXPECT_EQ(TextOf(panel->accountText), "player_01");
    EXPECT_EQ(TextOf(panel->nickText), "Player1");
    EXPECT_EQ(TextOf(panel->genderText), sr::Utf16ToUtf8(PersonalPanel::kMaleText));
    EXPECT_EQ(TextOf(panel->goldText), "123456789");
    EXPECT_EQ(TextOf(panel->balanceText), "4321");
    EXPECT_EQ(TextOf(panel->phoneText), "13800000000");
    EXPECT_TRUE(Shown(panel->unbindButton.Get()));
    EXPECT_FALSE(Shown(panel->bindButton.Get()));
    EXPECT_TRUE(GameHall::HallView::PopupOpen);
    // The opening scale takes 0.5 seconds. Running 0.6 gets past its last step, so the window can
    // be compared with exactly one.
    RunSeconds(PersonalPanel::kScaleSeconds + 0.1f);
    EXPECT_EQ(panel->root->get_localScale(), KolviEngine::Vector3::get_one());
    Click(panel->closeButton.Get());
    RunSeconds(PersonalPanel::kScaleSeconds + 0.1f);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(GameHall::HallView::PopupOpen);
}

TEST_F(PersonalPanelTest, AChosenAvatarIsUploadedAndTheRepliedNumberRenamesTheCachedPortrait)
{
    const std::vector<uint8_t> png = PngOf(avatars[3]->get_texture().Get());
    // The reply's 7 differs from both the old number 2 and the chosen index 3, so the new number
    // can only have come from the reply.
    Serve({Route(png, R"({"user":"77","face":"7"})")});
    WriteOldCacheFile();
    Open();
    Choose(3);
    EXPECT_TRUE(Tipped(PersonalPanel::kUploadingTip));
    EXPECT_TRUE(TipPanel::Current().flag1) << "a busy tip";
    // The condition is read between pumps, so once the number is 7 the handler that set it has
    // returned. The file, tip, badge and cache checks below therefore need no further waiting.
    ASSERT_TRUE(Wait([&] { return user->get_FaceId() == 7; }));
    ASSERT_EQ(SentPictures().size(), 1u);
    EXPECT_EQ(SentPictures()[0], png) << "the Base64 is that sprite's PNG";
    EXPECT_FALSE(std::filesystem::exists(CacheFile(kOldFace))) << "the old avatar's file is gone";
    EXPECT_EQ(FileBytes(CacheFile(7)), png);
    EXPECT_TRUE(Tipped(PersonalPanel::kUploadedTip));
    const sr::Ref<UserBadge> badge = UserBadge::get_Instance();
    ASSERT_TRUE(badge && badge->HeadSprite);
    // Textures are compared because the badge gets a sprite of its own over the uploaded texture.
    // The two checks after the cache lookup then show that the cache and the popup hold that very
    // sprite.
    EXPECT_EQ(badge->HeadSprite->get_texture().Get(), avatars[3]->get_texture().Get());
    const sr::Ref<GameCore::PortraitEntry> cached = GameCore::UserList::get_Instance()->FindPortrait(kUser);
    ASSERT_TRUE(cached && cached->Sprite);
    EXPECT_EQ(cached->Sprite.Get(), badge->HeadSprite.Get()) << "the next portrait request answers from memory with it";
    EXPECT_EQ(panel->avatarImage->get_sprite().Get(), badge->HeadSprite.Get());
}

TEST_F(PersonalPanelTest, ARefusedOrUnreadableReplyChangesNothing)
{
    const std::vector<uint8_t> png = PngOf(avatars[5]->get_texture().Get());
    // The first reply carries a usable number, yet the failure marker outweighs it. The others
    // lack the marker and change nothing without a failure tip: one has no number, one has 300,
    // which doesn't fit a byte and would wrap to 44, and one has "7x", which a parser stopping at
    // the first bad character would read as 7.
    const struct
    {
        const char* reply;
        bool failureTip;
    } cases[] = {
        {R"({"user":"77","face":"7","result":"upload failed"})", true},
        // The marker first counts as well.
        {R"(failed)", true},
        {R"({"user":"77"})", false},
        {R"({"user":"77","face":"300"})", false},
        {R"({"user":"77","face":"7x"})", false},
        {R"(not json)", false},
    };
    WriteOldCacheFile();
    Open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        Serve({Route(png, c.reply)});
        TipPanel::Hide();
        Choose(5);
        ASSERT_TRUE(UploadEnded());
        // Two more frames give a late change to the account, the files or the portrait the chance
        // to show before the checks.
        RunFrames(2);
        EXPECT_EQ(Tipped(PersonalPanel::kUploadFailedTip), c.failureTip);
        EXPECT_FALSE(Tipped(PersonalPanel::kUploadedTip));
        EXPECT_EQ(user->get_FaceId(), kOldFace);
        EXPECT_TRUE(std::filesystem::exists(CacheFile(kOldFace)));
        const sr::Ref<GameCore::PortraitEntry> cached = GameCore::UserList::get_Instance()->FindPortrait(kUser);
        // A portrait may be in the memory cache or not; it only must not be the refused picture.
        // Textures are compared because a sprite could have been newly made around the same one.
        EXPECT_FALSE(cached && cached->Sprite && cached->Sprite->get_texture().Get() == avatars[5]->get_texture().Get());
        // The old peer goes before the next Serve starts another on the same log path. Assigning
        // to web alone would construct the new peer while the old one still exists.
        web.reset();
    }
    // A request that fails (no route answers) shows the failure tip too.
    Serve({});
    TipPanel::Hide();
    Choose(5);
    ASSERT_TRUE(Wait([] { return Tipped(PersonalPanel::kUploadFailedTip); }));
    EXPECT_EQ(user->get_FaceId(), kOldFace);
}

TEST_F(PersonalPanelTest, APickedPhotoIsUploadedAndAnEmptyAnswerOrAMissingFileSendsNothing)
{
    // No route is needed, since this test reads only what was sent. The peer must run all the
    // same, because its log is the evidence both for silence and for the one upload.
    Serve({});
    Open();
    Click(panel->photoButton.Get());
    const std::vector<GamePlatform::NativeGlueDouble::Call> calls = GamePlatform::NativeGlueDouble::Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back().numbers, (std::vector<int64_t>{1, 1, 200, 200})) << "album or camera, editing, 200 x 200";
    const sr::Ref<GamePlatform::NativeBridge> bridge = GamePlatform::NativeBridge::get_Instance();
    bridge->OpenPhotoCallback(sr::String::FromUtf8("").Get());
    // The photo is loaded by a coroutine, so a few frames are run before concluding that nothing
    // goes out.
    RunFrames(3);
    EXPECT_TRUE(SentPictures().empty()) << "an empty answer uploads nothing";

    // The picked file is missing: nothing goes out.
    bridge->OpenPhotoCallback(sr::String::FromUtf8("image.png").Get());
    ASSERT_TRUE(Wait([] { return Tipped(PersonalPanel::kUploadFailedTip); }));
    EXPECT_TRUE(SentPictures().empty());

    // The address has to match the one the panel builds from the data folder and the picker's file
    // name, or the served picture is not found and the failure tip appears as above.
    const std::string picked = "file://" + KolviEngine::Application::get_persistentDataPath()->ToUtf8() + "/image.png";
    // 600 x 400 is larger than the picker's hint of 200, so the size checks below show that the
    // photo is sent as it is and not scaled down to the hint.
    served.Serve(picked, GamePlatform::EncodedPng(600, 400), "image/png");
    Click(panel->photoButton.Get());
    bridge->OpenPhotoCallback(sr::String::FromUtf8("image.png").Get());
    ASSERT_TRUE(Wait([this] { return !SentPictures().empty(); }));
    const std::vector<uint8_t> sent = SentPictures()[0];
    // The sent picture is decoded and measured, not compared with the served bytes, because the
    // panel uploads a PNG encoded again from its texture.
    const sr::Ref<sr::Array<uint8_t>> bytes = sr::Array<uint8_t>::New(sent.size());
    std::copy(sent.begin(), sent.end(), bytes->begin());
    // The 2 x 2 size is only a start: LoadImage replaces it with the size of the decoded picture.
    const sr::Ref<KolviEngine::Texture2D> decoded = sr::New<KolviEngine::Texture2D>(2, 2);
    ASSERT_TRUE(decoded->LoadImage(bytes.Get()));
    EXPECT_EQ(decoded->get_width(), 600);
    EXPECT_EQ(decoded->get_height(), 400);
    EXPECT_FLOAT_EQ(panel->avatarImage->get_sprite()->get_rect().width, 600) << "the photo shows while it uploads";
}

TEST_F(PersonalPanelTest, UnbindSendsTheBoundNumberAndASuccessShowsTheBindButton)
{
    // The hall expects one 112/1 message with the user 77, the flag 0 and the bound number, and
    // answers on 112/1 with the values 1 and 0, which the panel takes as a success.
    auto peer = std::make_unique<GamePlatform::PeerProcess>(
        "{\"listeners\":{\"hall\":{\"connections\":[" +
        Steps({Expect(112, 1, HexI32(kUser) + HexI32(0) + HexText("13800000000", 50)), Send({Message(112, 1, 0, {I64(1), I64(0)})})}) +
        "]}}}");
    hall = HallClient::get_Instance();
    hall->SetServer("127.0.0.1", peer->Port("hall"));
    hall->Connect();
    ASSERT_TRUE(Wait([&] { return hall->IsConnected(); }));
    AccountService::get_Instance().Register();
    Open();
    Click(panel->unbindButton.Get());
    EXPECT_TRUE(Tipped(PersonalPanel::kUnbindingTip));
    // The bind button appears only once the hall's answer was handled, so this wait also covers
    // the text, flag and tip checks that follow.
    ASSERT_TRUE(Wait([&] { return Shown(panel->bindButton.Get()); }));
    EXPECT_FALSE(Shown(panel->unbindButton.Get()));
    EXPECT_EQ(TextOf(panel->phoneText), sr::Utf16ToUtf8(PersonalPanel::kNotBoundText));
    EXPECT_FALSE(details->IsFlagOne(HallView::kPhoneConfirmedFlag));
    EXPECT_TRUE(Tipped(PersonalPanel::kUnboundTip));
    hall->Close();
    // Differences from the script are collected by the peer and fail nothing by themselves, so
    // they are read after it has finished and each is reported as a failure.
    peer->Finish();
    for (const std::string& mismatch : peer->Mismatches())
        ADD_FAILURE() << mismatch;

    // A refusal leaves the phone bound.
    details->SetFlag(HallView::kPhoneConfirmedFlag, 1);
    // The handler is called directly because the hall connection is already closed. The flag was
    // set back to 1 first, since the success above had cleared it and a refusal could not be seen
    // to keep it.
    panel->OnUnbindReply(false);
    EXPECT_TRUE(Tipped(PersonalPanel::kUnbindFailedTip));
    EXPECT_TRUE(Shown(panel->unbindButton.Get()));
    EXPECT_TRUE(details->IsFlagOne(HallView::kPhoneConfirmedFlag));
}

TEST_F(PersonalPanelTest, TheBindAndPasswordButtonsCloseThePanelForTheirPopups)
{
    // Both buttons lead to other popups, so the host needs a prefab for each slot: the phone
    // binding's and slot 8 for the password button.
    AddPopupPrefab(HallView::kBindPhoneSlot);
    AddPopupPrefab(8);
    // Set before the panel opens, because the base fixture's account has a bound phone, and with
    // it the bind button would be hidden.
    details->SetFlag(HallView::kPhoneConfirmedFlag, 0);
    Open();
    EXPECT_EQ(TextOf(panel->phoneText), sr::Utf16ToUtf8(PersonalPanel::kNotBoundText));
    Click(panel->bindButton.Get());
    // The other popup exists directly after the click, while the panel is still scaling down; the
    // panel is inactive only after the closing time has run.
    EXPECT_TRUE(host->PopupObject(HallView::kBindPhoneSlot));
    RunSeconds(PersonalPanel::kScaleSeconds + 0.1f);
    EXPECT_FALSE(panel->get_gameObject()->get_activeSelf());
    Open();
    Click(panel->otherPopupButton.Get());
    EXPECT_TRUE(host->PopupObject(8));
}
} // namespace
} // namespace GameHall::UI
