// The version check at start against the scripted content server: the start-up list and its
// event, the forced update, the content reset, unreadable server copies and a failed request.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Game/Core/Bundles/Testing/ContentPeerTestFixture.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
class VersionCheckTest : public ContentPeerFixture
{
protected:
    VersionCheckTest()
    {
        bus->AddListener(EventKey(EventId::VersionChecked).Get(),
                         EventCallback::FromLambda([this](sr::Ref<GameEvent>) { ++checked; }).Get());
    }
    // Serves the text as the server's copy and runs the check to its end (an event or a box).
    void Check(const std::string& served)
    {
        std::string escaped;
        for (const char c : served)
        {
            if (c == '"' || c == '\\')
                escaped += '\\';
            if (c == '\n')
                escaped += "\\n";
            else
                escaped += c;
        }
        StartPeer(R"({"/content/versions.xml": {"text": ")" + escaped + R"("}})");
        Loader().Initialize();
        WaitFor([this] { return checked > 0 || !environment.Messages().empty(); });
    }
    // Writes a device copy of the text (and of the downloaded marks given).
    void StoreDeviceCopy(const ManifestText& text, const std::vector<std::string>& downloaded = {})
    {
        VersionManager device;
        device.LoadXml(text.Text());
        device.BuildIndex();
        for (const std::string& name : downloaded)
        {
            device.SetDownloaded(name, true);
            ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath(name), "stored");
        }
        device.Save();
    }
    std::string DialogText() { return environment.Messages().empty() ? "" : environment.Messages().front().text; }

    int checked = 0;
};

ManifestText CheckedGames()
{
    ManifestText text;
    text.games = {{.id = 7, .enabled = true}, {.id = 9, .enabled = false}, {.id = 4, .enabled = true}};
    return text;
}
} // namespace

TEST_F(VersionCheckTest, EqualClientVersionPostsTheEventWithTheStartupListMinusReadyBundles)
{
    StoreDeviceCopy(CheckedGames(), {"common/fonts"});
    Check(CheckedGames().Text());
    EXPECT_EQ(checked, 1);
    EXPECT_TRUE(environment.Messages().empty());
    EXPECT_EQ(BundleDownloader::get_Instance()->Names(),
              (std::vector<std::string>{"ios", "hall/shared", "common/interface", "games/7/main", "games/4/main",
                                        "common/base"}));
}

TEST_F(VersionCheckTest, WithoutBundlesTheListHoldsTheManifestAlone)
{
    environment.SetUseBundles(false);
    ManifestText text = CheckedGames();
    text.clientVersion = "<ClientVersion>9</ClientVersion>";
    Check(text.Text());
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(BundleDownloader::get_Instance()->Names(), std::vector<std::string>{"ios"});
}

TEST_F(VersionCheckTest, AHigherClientVersionOpensTheUpdateDialogAndPostsNoEvent)
{
    for (const char* version : {R"(<ClientVersion Major="3" Minor="2" Value="3.2" />)", "<ClientVersion>4.0</ClientVersion>"})
    {
        SCOPED_TRACE(version);
        environment.messages.clear();
        ManifestText text = CheckedGames();
        text.clientVersion = version;
        Check(text.Text());
        EXPECT_EQ(checked, 0);
        ASSERT_EQ(environment.Messages().size(), 1u);
        EXPECT_NE(DialogText().find("(0)"), std::string::npos) << DialogText();
        // On first start the server copy became the device copy before the comparison.
        EXPECT_TRUE(std::filesystem::exists(BundlePaths::GetVersionFilePath("versions.xml", true)));
        environment.Messages().front().ok();
        EXPECT_EQ(environment.openedUrls, std::vector<std::string>{"https://update.test/kolvi"});
        environment.openedUrls.clear();
    }
}

TEST_F(VersionCheckTest, ANewerContentVersionDeletesTheStoredBundlesAndAdoptsTheServerCopy)
{
    StoreDeviceCopy(CheckedGames(), {"games/7/main"});
    ManifestText server = CheckedGames();
    server.contentVersion = "<ContentVersion>6</ContentVersion>";
    Check(server.Text());
    EXPECT_EQ(checked, 1);
    EXPECT_FALSE(std::filesystem::exists(BundlePaths::GetLocalPath("games/7/main")));
    EXPECT_EQ(Loader().LocalVersions, Loader().RemoteVersions);
}

TEST_F(VersionCheckTest, EqualOrZeroContentVersionsKeepTheStoredBundles)
{
    for (const char* content : {"<ContentVersion>5</ContentVersion>", "<ContentVersion>0</ContentVersion>"})
    {
        SCOPED_TRACE(content);
        checked = 0;
        StoreDeviceCopy(CheckedGames(), {"games/7/main"});
        ManifestText server = CheckedGames();
        server.contentVersion = content;
        Check(server.Text());
        EXPECT_EQ(checked, 1);
        EXPECT_TRUE(std::filesystem::exists(BundlePaths::GetLocalPath("games/7/main")));
        EXPECT_NE(Loader().LocalVersions, Loader().RemoteVersions);
    }
}

TEST_F(VersionCheckTest, AnUnreadableServerCopyOpensTheDialogWithOne)
{
    ManifestText duplicate = CheckedGames();
    duplicate.games.push_back({.id = 7});
    ManifestText noContent = CheckedGames();
    noContent.contentVersion = "";
    for (const std::string& served : {duplicate.Text(), noContent.Text(), std::string("<VersionManager")})
    {
        environment.messages.clear();
        Check(served);
        EXPECT_EQ(checked, 0);
        EXPECT_NE(DialogText().find("(1)"), std::string::npos) << DialogText();
    }
}

TEST_F(VersionCheckTest, AServerErrorShowsTheRetryBoxOnly)
{
    StartPeer(R"({"/content/versions.xml": {"text": "x", "faults": [{"status": 500}]}})");
    Loader().Initialize();
    WaitFor([this] { return !environment.Messages().empty(); });
    EXPECT_EQ(checked, 0);
    ASSERT_EQ(environment.Messages().size(), 1u);
    EXPECT_FALSE(environment.Messages().front().cancel) << "one button";
    EXPECT_FALSE(Loader().RemoteVersions);
    // Its button checks again; the second answer is served plainly (and is unreadable).
    environment.Messages().front().ok();
    WaitFor([this] { return environment.Messages().size() == 2; });
}

TEST_F(VersionCheckTest, AnUnreadableDeviceCopyIsDeletedWithTheStoredBundles)
{
    ContentTestEnvironment::WriteFile(BundlePaths::GetVersionFilePath("versions.xml", true), "<broken");
    ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath("games/7/main"), "stored");
    Check(CheckedGames().Text());
    EXPECT_EQ(checked, 1);
    EXPECT_FALSE(std::filesystem::exists(BundlePaths::GetLocalPath("games/7/main")));
    EXPECT_EQ(Loader().LocalVersions, Loader().RemoteVersions);
}
// Without a data folder the check still ends, and neither deletes nor writes any stored content
// (whose folder would otherwise be at the file system's root).
TEST_F(VersionCheckTest, WithoutADataFolderTheCheckKeepsAndDeletesNothing)
{
    ContentEnvironment::Current().persistentDataPath = [] { return std::string(); }; // the loader is made after
    GamePlatform::LogRecorder log;
    Check(CheckedGames().Text());
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(Loader().LocalVersions, Loader().RemoteVersions);
    EXPECT_EQ(log.CountContaining("deleting the stored bundles"), 0u);
    EXPECT_EQ(log.CountContaining("saved the version manifest"), 0u);
    EXPECT_TRUE(environment.NoBackup().empty());
}

// The failed check's request leaves the running list only after the box its callback showed: a
// retry pressed meanwhile waits for that request to end instead of being refused as a duplicate,
// and the main thread does not wait for it meanwhile.
TEST_F(VersionCheckTest, ARetryPressedWhileTheLastRequestIsEndingStillChecksAgain)
{
    StartPeer(R"({"/content/versions.xml": {"text": "x", "faults": [{"status": 500}]}})");
    Loader().Initialize();
    WaitFor([this] { return !environment.Messages().empty(); });
    const std::string address = BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, false);
    WaitFor([&] { return !GamePlatform::HttpRequest::IsRunning(address, ""); });
    // A request for the same address that ends only after the retry was pressed.
    const auto ending = GamePlatform::HttpRequest::CreateWithBody(address, [](GamePlatform::HttpRequest&) {}, "text/xml");
    ASSERT_NE(ending, nullptr);
    const auto pressed = std::chrono::steady_clock::now();
    environment.Messages().front().ok();
    // Without waiting for the request, which would take the whole ten-second limit here.
    EXPECT_LT(std::chrono::steady_clock::now() - pressed, std::chrono::seconds(5));
    EXPECT_EQ(environment.Messages().size(), 1u);
    ending->StartThread();
    WaitFor([this] { return environment.Messages().size() == 2; });
}
} // namespace GameCore
