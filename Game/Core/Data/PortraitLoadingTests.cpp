// Portrait loading in the running engine: numbered portraits through the platform's image loader
// and users' own pictures through the engine's download, both served by an in-process server of
// fixed answers; the memory and file caches, the one load a user, the default pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Core/Data/UserList.h"
#include "Game/Platform/Images/ImageLoader.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PictureBytes.h"
#include "Game/Platform/TestSupport/ServedDownloads.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"

namespace GameCore
{
namespace
{
// The file name takes the place of "{0}"; since the mark stands at the very end, Numbered can
// build the same address by appending.
constexpr const char* kFormat = "http://faces.test/face/{0}";

// What a portrait callback was given: the entries in order (null for none).
struct Answers
{
    // Empty means the callback has not run, while one null entry means it ran without a portrait.
    // The tests need both to tell a dropped request from an unknown user.
    sr::Vector<sr::Ref<PortraitEntry>> entries;
    sr::Ref<PortraitCallback> Callback()
    {
        // The lambda holds a pointer to this object, so an Answers must outlive any load it was
        // passed to.
        return PortraitCallback::FromLambda([this](sr::Ref<PortraitEntry> entry) { entries.push_back(entry); });
    }
};

// Gives the sprite's size as text such as "40x24", so one comparison checks both that a picture
// came and which one; a missing entry or sprite gives "(none)".
std::string SizeOf(const sr::Ref<PortraitEntry>& entry)
{
    if (!entry || !entry->Sprite)
        return "(none)";
    const KolviEngine::Rect rect = entry->Sprite->get_rect();
    return std::to_string(int(rect.width)) + "x" + std::to_string(int(rect.height));
}

// Swaps the global source of default pictures for one that makes 5 by 5 sprites and undoes this in
// the destructor. None of the served pictures has that size, so "5x5" in a test means the default.
class PortraitLoadingTest : public BundleEngineTest
{
protected:
    PortraitLoadingTest()
    {
        users->PortraitAddressFormat = kFormat;
        realDefaults = UserList::DefaultPortraitSource();
        // Makes a sprite the first time a name is asked for and hands out the same one afterwards,
        // which lets tests compare pointers. The map slot is taken by reference, so the assignment
        // below stores the sprite.
        UserList::DefaultPortraitSource() = [this](const std::string& name, const std::string& bundle) {
            EXPECT_EQ(bundle, DefaultPortraits::kBundle);
            sr::Ref<KolviEngine::Sprite>& sprite = defaults[name];
            if (!sprite)
            {
                const sr::Ref<KolviEngine::Texture2D> texture = sr::New<KolviEngine::Texture2D>(5, 5);
                sprite = GamePlatform::ImageLoader::WholeSprite(texture.Get());
            }
            return sprite;
        };
    }
    ~PortraitLoadingTest() override
    {
        // The replaced source captures this fixture, so it has to go before the members it uses
        // are destroyed.
        UserList::DefaultPortraitSource() = realDefaults;
        defaults.clear();
        // The current user is shared by the whole process; a record left here would still answer
        // for its id in the next test.
        CurrentUser::get_Instance()->set_UserData(nullptr);
        GamePlatform::BehaviourSingleton<GamePlatform::ImageLoader>::Install(nullptr);
    }

    // The user must be in the list before his portrait is requested. With an empty address he has
    // no picture of his own, whatever his face id.
    sr::Ref<UserData> AddUser(int32_t id, uint8_t faceId, uint8_t flag, const std::string& address = "")
    {
        const sr::Ref<UserData> user = sr::New<UserData>();
        user->set_UserId(id);
        user->set_FaceId(faceId);
        user->set_PortraitFlag(flag);
        user->set_PortraitUrl(sr::String::FromUtf8(address));
        users->Add(user);
        return user;
    }
    // The folder name is written out instead of taken from PortraitFiles::kCacheFolder, so
    // changing the constant makes the file checks fail.
    std::filesystem::path LocalFile(const std::string& name) const { return m_Documents.Path() / "portraits" / name; }
    ScopedDocumentsFolder m_Documents{environment.Root() / "Documents"};
    static std::string Numbered(const std::string& name) { return std::string("http://faces.test/face/") + name; }
    size_t RequestsOf(const std::string& address)
    {
        const std::vector<std::string> requests = served.Requests();
        return size_t(std::count(requests.begin(), requests.end(), address));
    }
    // The result is settled before the three extra frames. Those give a second answer or a
    // repeated request time to show up, so that the counts checked afterwards mean something.
    bool RunUntilAnswered(const Answers& answers)
    {
        const bool answered = RunFramesUntil([&] { return !answers.entries.empty(); });
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        return answered;
    }
    // Null until the replaced source has been asked for this name.
    sr::Ref<KolviEngine::Sprite> DefaultFor(const char* name) { return defaults[name]; }

    sr::Ref<UserList> users = sr::New<UserList>();
    GamePlatform::ServedDownloads served;
    sr::Map<std::string, sr::Ref<KolviEngine::Sprite>> defaults;
    // The resource loader's source the fixture replaces.
    std::function<sr::Ref<KolviEngine::Sprite>(const std::string&, const std::string&)> realDefaults;
};

TEST_F(PortraitLoadingTest, ANumberedPortraitIsFetchedOnceKeptOnDiskAndThenAnsweredFromMemory)
{
    AddUser(5, 3, 0);
    served.Serve(Numbered("5_3.png"), GamePlatform::EncodedPng(40, 24), "image/png");
    Answers first, second, later;
    users->GetPortrait(5, first.Callback());
    // No frame has run since the first call, so that load is still pending. The user keeps his one
    // pending entry, and this second callback is dropped, not queued.
    users->GetPortrait(5, second.Callback());
    EXPECT_EQ(users->get_PendingPortraits().Count(), 1);
    ASSERT_TRUE(RunUntilAnswered(first));

    ASSERT_EQ(first.entries.size(), 1u);
    EXPECT_EQ(first.entries[0]->UserId, 5);
    EXPECT_EQ(SizeOf(first.entries[0]), "40x24");
    EXPECT_TRUE(second.entries.empty()) << "a request while the load runs is dropped";
    EXPECT_EQ(RequestsOf(Numbered("5_3.png")), 1u);
    EXPECT_EQ(users->get_PendingPortraits().Count(), 0);
    const std::string kept = ContentTestEnvironment::ReadFile(LocalFile("5_3.png").string());
    EXPECT_TRUE(GamePlatform::ImageLoader::IsPictureFile(kept));

    // No frame runs between this call and the check, so the answer cannot come from a new load; it
    // is even the same entry object.
    users->GetPortrait(5, later.Callback());
    ASSERT_EQ(later.entries.size(), 1u) << "the memory cache answers before the call returns";
    EXPECT_EQ(later.entries[0].Get(), first.entries[0].Get());

    // A later run finds the file and asks nobody.
    const sr::Ref<UserList> nextRun = sr::New<UserList>();
    // A new list starts with an empty memory cache. The right size together with a request count
    // still at 1 shows that the picture came from the file.
    nextRun->PortraitAddressFormat = kFormat;
    nextRun->Add(users->GetUser(5));
    Answers fromFile;
    nextRun->GetPortrait(5, fromFile.Callback());
    ASSERT_TRUE(RunUntilAnswered(fromFile));
    EXPECT_EQ(SizeOf(fromFile.entries.at(0)), "40x24");
    EXPECT_EQ(RequestsOf(Numbered("5_3.png")), 1u);
}

// A failed load is not tried again: the default is stored as the user's portrait, the second
// request gets it at once, and the server still counts one request.
TEST_F(PortraitLoadingTest, AFailedLoadGivesTheDefaultOfTheFlagWhichIsThenCached)
{
    struct Case
    {
        const char* what;
        uint8_t flag;
        const char* reply; // null: not served (404)
        const char* expectedDefault;
    };
    const Case cases[] = {
        {"404, flag set", 1, nullptr, DefaultPortraits::kFlagged},
        {"404, flag clear", 0, nullptr, DefaultPortraits::kPlain},
        {"a page instead of a picture", 0, "<html>moved</html>", DefaultPortraits::kPlain},
    };
    int32_t id = 20;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Each case needs a fresh user, as a default cached for the previous one would answer
        // without a load. The ids run from 21 to 23, the first file being 21_4.png.
        ++id;
        const std::string file = std::to_string(id) + "_4.png";
        AddUser(id, 4, c.flag);
        if (c.reply)
            served.Serve(Numbered(file), c.reply, "text/html");
        Answers answers, again;
        users->GetPortrait(id, answers.Callback());
        ASSERT_TRUE(RunUntilAnswered(answers));
        ASSERT_EQ(answers.entries.size(), 1u);
        // Both defaults measure 5 by 5, so only the pointer tells the flagged one from the plain
        // one.
        EXPECT_EQ(answers.entries[0]->Sprite.Get(), DefaultFor(c.expectedDefault).Get());
        // In the third case a reply does arrive, but its body is no picture; if it were kept,
        // later runs would find it in place of a portrait.
        EXPECT_FALSE(std::filesystem::exists(LocalFile(file))) << "no picture, no file";

        users->GetPortrait(id, again.Callback());
        ASSERT_EQ(again.entries.size(), 1u) << "the default is the cached portrait";
        EXPECT_EQ(again.entries[0]->Sprite.Get(), DefaultFor(c.expectedDefault).Get());
        EXPECT_EQ(RequestsOf(Numbered(file)), 1u);
    }
}

// A user's own address is used when his face id is 1 and the address is not empty; otherwise the
// numbered picture is fetched. Only the numbered one is written to disk.
TEST_F(PortraitLoadingTest, AUsersOwnPictureComesFromHisAddressAndIsNotKeptOnDisk)
{
    struct Case
    {
        const char* what;
        uint8_t faceId;
        const char* address;
        bool served;
        const char* requested;
        std::string size; // "(none)": the default
    };
    const Case cases[] = {
        {"his own picture", 1, "http://pictures.test/me.png", true, "http://pictures.test/me.png", "16x12"},
        {"his own address fails", 1, "http://pictures.test/gone.png", false, "http://pictures.test/gone.png", "5x5"},
        {"face 1 without an address is numbered", 1, "", true, "http://faces.test/face/32_1.png", "16x12"},
        {"another face ignores the address", 2, "http://pictures.test/other.png", true,
         "http://faces.test/face/33_2.png", "16x12"},
    };
    // Raised before use, so the cases get ids 30 to 33. The expected addresses with 32 and 33
    // depend on this, and reordering the cases means changing them.
    int32_t id = 29;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ++id;
        AddUser(id, c.faceId, 0, c.address);
        if (c.served)
            served.Serve(c.requested, GamePlatform::EncodedPng(16, 12), "image/png");
        Answers answers;
        users->GetPortrait(id, answers.Callback());
        ASSERT_TRUE(RunUntilAnswered(answers));
        ASSERT_EQ(answers.entries.size(), 1u);
        EXPECT_EQ(SizeOf(answers.entries[0]), c.size);
        EXPECT_EQ(RequestsOf(c.requested), 1u);
        // The host of the expected address tells the two kinds apart; a file is expected only for
        // a numbered picture that was really served.
        const bool numbered = std::string(c.requested).starts_with("http://faces.test/");
        const std::string file = std::to_string(id) + "_" + std::to_string(c.faceId) + ".png";
        EXPECT_EQ(std::filesystem::exists(LocalFile(file)), numbered && c.served);
    }
    // One request for each of the four cases. The total also rules out a fallback: after the
    // failed own address nobody asks for 31_1.png.
    EXPECT_EQ(served.Requests().size(), 4u);
}

TEST_F(PortraitLoadingTest, AnUnknownUserGetsNoneAtOnceAndThePlayersOwnRecordServesHisId)
{
    Answers unknown;
    users->GetPortrait(999, unknown.Callback());
    ASSERT_EQ(unknown.entries.size(), 1u);
    EXPECT_EQ(unknown.entries[0], nullptr);

    // This record is never added to the list, so id 77 can be found only through CurrentUser.
    const sr::Ref<UserData> me = sr::New<UserData>();
    me->set_UserId(77);
    me->set_FaceId(2);
    CurrentUser::get_Instance()->set_UserData(me);
    served.Serve(Numbered("77_2.png"), GamePlatform::EncodedPng(8, 6), "image/png");
    Answers mine;
    users->GetPortrait(77, mine.Callback());
    ASSERT_TRUE(RunUntilAnswered(mine));
    EXPECT_EQ(SizeOf(mine.entries.at(0)), "8x6");
    // The total of one also shows that the unknown id 999 caused no request.
    EXPECT_EQ(served.Requests().size(), 1u);
}

// Nothing is served for user 41, so the load fails and the default goes to a callback that throws.
// The exception must neither leave the load pending nor lose the portrait.
TEST_F(PortraitLoadingTest, ACallerThatFailsDoesNotBlockTheUsersLaterLoads)
{
    AddUser(41, 3, 0);
    int calls = 0;
    users->GetPortrait(41, PortraitCallback::FromLambda([&calls](sr::Ref<PortraitEntry>) {
                           // Counted before the throw, or the loop below would never see the call.
                           ++calls;
                           sr::Throw<sr::InvalidOperationException>("the panel is gone");
                       }));
    RunFramesUntil([&calls] { return calls > 0; });
    EXPECT_EQ(calls, 1);
    // A leftover pending entry would make later requests for this user be dropped as if a load
    // were running.
    EXPECT_EQ(users->get_PendingPortraits().Count(), 0);
    EXPECT_EQ(SizeOf(users->FindPortrait(41)), "5x5");
}

TEST_F(PortraitLoadingTest, TheDefaultPictureIsAskedOfTheResourceLoaderByFlagFromTheSharedBundle)
{
    // The fixture's source would make up a sprite and never reach the resource loader.
    UserList::DefaultPortraitSource() = realDefaults;
    LoadManifest({{DefaultPortraits::kBundle, {}}});
    StoreBundle(DefaultPortraits::kBundle);
    loader->LoadBundle(DefaultPortraits::kBundle);
    // Loading takes frames. Waiting for it ensures that the lookup fails because the sprite is
    // missing, not because the bundle is.
    ASSERT_TRUE(RunFramesUntil([&] { return loader->IsLoaded(DefaultPortraits::kBundle); }));
    GamePlatform::LogRecorder lines;
    for (const bool flag : {true, false})
    {
        EXPECT_EQ(UserList::DefaultPortrait(flag), nullptr) << "the bundle holds no such sprite";
        const std::string name = flag ? DefaultPortraits::kFlagged : DefaultPortraits::kPlain;
        EXPECT_EQ(lines.CountContaining("the sprite " + name + " is not in the bundle hall/shared"), 1u) << name;
    }
}
} // namespace
} // namespace GameCore
