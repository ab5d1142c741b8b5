// The update downloader against the scripted content server: the package's place, its progress,
// the finishing step, and the folder's clean-up.
#include "Game/Core/Resources/AppUpdateDownloader.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "Game/Core/Bundles/Testing/ContentPeerTestFixture.h"
#include "Game/Hall/Services/AppRoot.h"
#include "Game/Platform/Bridge/AndroidBridge.h"

namespace GameCore
{
namespace
{
class AppUpdateDownloaderTest : public ContentPeerFixture
{
protected:
    AppUpdateDownloaderTest()
    {
        AppUpdateDownloader::Install(downloader);
        GamePlatform::AndroidBridge::get_Instance().ClearInstallRequests();
        UpdateHost host;
        host.setProgress = [this](float fraction) { progress.push_back(fraction); };
        host.dataPath = [this] { return (environment.Root() / "Game.app" / "Data").string(); };
        host.quit = [this] { ++quits; };
        AppUpdateDownloader::SetHost(std::move(host));
    }
    ~AppUpdateDownloaderTest() override
    {
        WaitUntil([this] { return !downloader->IsDownloading(); });
        AppUpdateDownloader::SetHost({});
        AppUpdateDownloader::Install(nullptr);
        GameHall::AppRoot::SetQuitting(false);
        GamePlatform::AndroidBridge::get_Instance().ClearInstallRequests();
    }
    std::string Address(const std::string& path) const
    {
        return ContentEnvironment::Current().contentBaseAddress + path;
    }
    // Frames (the downloader's Update, then the main thread's work) until the condition holds.
    bool PlayUntil(const std::function<bool()>& condition)
    {
        return WaitUntil([&] {
            downloader->Update();
            return condition();
        });
    }

    sr::Ref<AppUpdateDownloader> downloader = sr::New<AppUpdateDownloader>();
    std::vector<float> progress;
    int quits = 0;
};

TEST_F(AppUpdateDownloaderTest, ThePackageLandsBesideTheDataFolderUnderItsNameThenIsOpenedAndTheGameQuits)
{
    environment.platform = 2;
    StartPeer(R"({"/update/v3/game.apk": {"size": 60000, "faults": [{}, {"trickle": 2}]}})");
    const std::string folder = (environment.Root() / "Game.app" / "AppUpdate").string();
    EXPECT_EQ(AppUpdateDownloader::GetDownloadFolder(), folder);
    AppUpdateDownloader::DownloadUpdate(Address("/update/v3/game.apk"));
    EXPECT_TRUE(downloader->IsDownloading());
    EXPECT_EQ(downloader->get_PackagePath(), folder + "/game.apk");
    ASSERT_TRUE(PlayUntil([this] { return !environment.openedUrls.empty(); }));

    EXPECT_TRUE(downloader->IsFinished());
    EXPECT_FALSE(downloader->IsDownloading());
    EXPECT_EQ(ContentTestEnvironment::ReadFile(folder + "/game.apk"), Pattern(60000));
    EXPECT_EQ(environment.openedUrls, (std::vector<std::string>{folder + "/game.apk"}));
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(GameHall::AppRoot::IsQuitting()) << "the quitting flag is set before the quit";
    ASSERT_GE(progress.size(), 2u);
    EXPECT_LT(progress.front(), 1.0f) << "the panel follows the download";
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(downloader->get_Progress(), 0.0f) << "no download is held once it ended";
}

TEST_F(AppUpdateDownloaderTest, OnAndroidThePackageGoesToThePersistentFolderAndIsInstalledWithoutQuitting)
{
    environment.platform = AppUpdateDownloader::kAndroid;
    StartPeer(R"({"/game.apk": {"size": 3000}})");
    const std::string folder = (environment.Root() / "AppUpdate").string();
    EXPECT_EQ(AppUpdateDownloader::GetDownloadFolder(), folder);
    downloader->StartDownload(Address("/game.apk"));
    const GamePlatform::AndroidBridge& bridge = GamePlatform::AndroidBridge::get_Instance();
    ASSERT_TRUE(PlayUntil([&bridge] { return !bridge.InstallRequests().empty(); }));
    EXPECT_EQ(bridge.InstallRequests(), (std::vector<std::string>{folder + "/game.apk"}));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(folder + "/game.apk"), Pattern(3000));
    EXPECT_TRUE(environment.openedUrls.empty());
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(GameHall::AppRoot::IsQuitting());
}

TEST_F(AppUpdateDownloaderTest, OnAndroidWithoutADataFolderNothingIsDownloadedOrKept)
{
    environment.platform = AppUpdateDownloader::kAndroid;
    ContentEnvironment::Current().persistentDataPath = [] { return std::string(); };
    StartPeer(R"({"/game.apk": {"size": 3000}})");
    EXPECT_EQ(AppUpdateDownloader::GetDownloadFolder(), "");
    AppUpdateDownloader::ClearDownloadFolder();
    downloader->StartDownload(Address("/game.apk"));
    EXPECT_FALSE(downloader->IsDownloading());
    EXPECT_EQ(downloader->get_PackagePath(), "");
    EXPECT_EQ(Count(PeerLog(), "\"path\""), 0u);
    EXPECT_TRUE(GamePlatform::AndroidBridge::get_Instance().InstallRequests().empty());
}

TEST_F(AppUpdateDownloaderTest, APackageThatDoesNotArriveIsNeitherOpenedNorQuitsTheGame)
{
    environment.platform = 2;
    StartPeer(R"({})");
    downloader->StartDownload(Address("/missing.apk"));
    ASSERT_TRUE(PlayUntil([this] { return !downloader->IsDownloading(); }));
    for (int frame = 0; frame < 10; ++frame)
    {
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        downloader->Update();
    }
    EXPECT_FALSE(downloader->IsFinished());
    EXPECT_EQ(environment.openedUrls, std::vector<std::string>{});
    EXPECT_EQ(quits, 0);
    EXPECT_FALSE(GameHall::AppRoot::IsQuitting());
}

TEST_F(AppUpdateDownloaderTest, AnAddressWithoutAFileNameStartsNothing)
{
    environment.platform = 2;
    for (const char* address : {"http://127.0.0.1:1/update/", "http://127.0.0.1:1/update/..", "", "."})
    {
        downloader->StartDownload(address);
        EXPECT_FALSE(downloader->IsDownloading()) << address;
        EXPECT_EQ(downloader->get_PackagePath(), "") << address;
    }
    EXPECT_FALSE(std::filesystem::exists(AppUpdateDownloader::GetDownloadFolder()));
}

TEST_F(AppUpdateDownloaderTest, ClearingDeletesTheFilesOfTheFolderButNotItsFoldersAndAMissingFolderIsFine)
{
    environment.platform = 2;
    const std::string folder = AppUpdateDownloader::GetDownloadFolder();
    AppUpdateDownloader::ClearDownloadFolder();
    EXPECT_FALSE(std::filesystem::exists(folder));
    std::filesystem::create_directories(folder + "/kept");
    ContentTestEnvironment::WriteFile(folder + "/game.apk", "old package");
    ContentTestEnvironment::WriteFile(folder + "/partial.apk", "part");
    ContentTestEnvironment::WriteFile(folder + "/kept/inner.txt", "inner");
    AppUpdateDownloader::ClearDownloadFolder();
    EXPECT_FALSE(std::filesystem::exists(folder + "/game.apk"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/partial.apk"));
    EXPECT_TRUE(std::filesystem::exists(folder + "/kept/inner.txt"));
}
} // namespace
} // namespace GameCore
