// A game's downloader: ready bundles answered by events, a bundle another downloader fetches,
// a failed own download skipped, failure events reported, and the scrambling key.
#include <gtest/gtest.h>

#include <atomic>

#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Bundles/Testing/ContentPeerTestFixture.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"

namespace GameCore
{
namespace
{
class GameBundleDownloaderTest : public ContentPeerFixture
{
protected:
    void Prepare(const std::string& routes)
    {
        StartPeer(routes);
        ManifestText text;
        text.games = {{.id = 7, .enabled = true, .version = 2, .extras = 1}};
        for (auto* side : {&Loader().LocalVersions, &Loader().RemoteVersions})
        {
            *side = std::make_shared<VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
    }
    // Stores the bundle and records it downloaded at the server's version.
    void StoreReady(const std::string& name)
    {
        ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath(name), "stored");
        Loader().LocalVersions->SetDownloaded(name, true);
    }

    std::atomic<int> done{0};
};

const std::vector<std::string> kGame7 = {"games/7/interface", "games/7/main", "games/7/scene", "games/7/sound",
                                         "games/7/extra"};
} // namespace

TEST_F(GameBundleDownloaderTest, AGameWhoseBundlesAreAllReadyIsDoneAfterTheLastPresentEvent)
{
    Prepare("{}");
    for (const std::string& name : kGame7)
        StoreReady(name);
    const auto downloader = GameBundleDownloader::Create();
    downloader->DownloadGame(7, [this] { ++done; });
    EXPECT_EQ(done.load(), 0) << "every name waits for its event";
    WaitFor([this] { return done.load() == 1; });
    EXPECT_TRUE(downloader->IsIdle());
    EXPECT_EQ(Count(PeerLog(), "\"path\""), 0u);
    downloader->Dispose();
}

TEST_F(GameBundleDownloaderTest, MissingBundlesAreDownloadedInOrderAndAFailedOneIsSkipped)
{
    Prepare(R"({"/content/ios/games/7/interface": {"size": 700}, "/content/ios/games/7/scene": {"size": 900}})");
    for (const char* name : {"games/7/main", "games/7/sound"})
        StoreReady(name);
    const auto downloader = GameBundleDownloader::Create();
    std::vector<std::string> errors;
    downloader->OnError = [&](const std::string& status) { errors.push_back(status); };
    downloader->DownloadGame(7, [this] { ++done; });
    WaitFor([this] { return done.load() == 1; });
    EXPECT_TRUE(Loader().IsDownloaded("games/7/interface"));
    EXPECT_TRUE(Loader().IsDownloaded("games/7/scene"));
    // The extra bundle is not served: its failed download is not recorded and the list moved on.
    EXPECT_FALSE(Loader().IsDownloaded("games/7/extra"));
    EXPECT_TRUE(errors.empty());
    const std::string requests = PeerLog();
    EXPECT_LT(requests.find("games/7/interface"), requests.find("games/7/scene"));
    downloader->Dispose();
}

TEST_F(GameBundleDownloaderTest, ItWaitsForAnotherDownloaderAndReportsItsFailureEvent)
{
    Prepare(R"({"/content/ios/games/7/main": {"size": 5000, "faults": [{}, {"hold": 1}]}})");
    const auto other = GameBundleDownloader::Create();
    other->DownloadOne("games/7/main", nullptr);
    WaitFor([] { return BundleDownloader::IsDownloading("games/7/main"); });

    const auto downloader = GameBundleDownloader::Create();
    std::vector<std::string> errors;
    downloader->OnError = [&](const std::string& status) { errors.push_back(status); };
    downloader->DownloadOne("games/7/main", [this] { ++done; });
    BundleDownloadedEvent::Post("games/7/main", false, true, "not found", nullptr, 9);
    WaitFor([&] { return errors.size() == 1; });
    EXPECT_EQ(errors.front(), "not found");
    EXPECT_EQ(done.load(), 0) << "it stays on the name";

    Release();
    WaitFor([] { return !BundleDownloader::IsDownloading("games/7/main"); });
    // The other downloader's download does not post; its success event does.
    BundleDownloadedEvent::Post("games/7/main", true, false, "", nullptr, 0);
    WaitFor([this] { return done.load() == 1; });
    other->Dispose();
    downloader->Dispose();
}

TEST(BundleScrambler, AOneCharacterKeyXorsEveryByteAndTwiceRestores)
{
    std::vector<uint8_t> bytes = {0x00, 0x41, 0xFF, 0x10};
    const std::vector<uint8_t> original = bytes;
    BundleScrambler::Descramble(bytes, u"\u0143");   // low 8 bits 0x43
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x43, 0x02, 0xBC, 0x53}));
    BundleScrambler::Descramble(bytes, u"\u0143");
    EXPECT_EQ(bytes, original);
    BundleScrambler::Descramble(bytes, u"ab");
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x61, 0x41 ^ 0x62, 0xFF ^ 0x61, 0x10 ^ 0x62}));
}

TEST(BundleScrambler, TheKeyConfigReplacesTheDefault)
{
    EXPECT_EQ(BundleScrambler::GetKey(), BundleScrambler::kDefaultKey);
    const sr::Ref<BundleKeyConfig> config = sr::New<BundleKeyConfig>();
    config->Key = sr::String::FromUtf8("build key");
    config->Apply();
    EXPECT_EQ(BundleScrambler::GetKey(), u"build key");
    BundleScrambler::SetKey(BundleScrambler::kDefaultKey);
}
} // namespace GameCore

namespace GameCore
{
TEST_F(GameBundleDownloaderTest, ReadinessComparesTheRecordedVersionWithTheServers)
{
    Prepare("{}");
    // Equal versions but not marked downloaded: no update needed, yet not ready.
    ContentTestEnvironment::WriteFile(BundlePaths::GetLocalPath("games/7/scene"), "stored");
    EXPECT_FALSE(Loader().NeedsUpdate("games/7/scene"));
    EXPECT_FALSE(BundleDownloader::IsReady("games/7/scene"));
    EXPECT_TRUE(BundlePaths::IsBundleFilePresent("games/7/scene"));
    // A stored file whose recorded version differs from the server's is deleted.
    StoreReady("games/7/main");
    EXPECT_TRUE(BundleDownloader::IsReady("games/7/main"));
    Loader().RemoteVersions->SetEntry("games/7/main", false, 3);
    EXPECT_TRUE(Loader().NeedsUpdate("games/7/main"));
    EXPECT_FALSE(BundleDownloader::IsReady("games/7/main"));
    EXPECT_FALSE(BundlePaths::IsBundleFilePresent("games/7/main"));
    // Without a device copy everything needs an update; without a server copy nothing does.
    Loader().LocalVersions = nullptr;
    EXPECT_TRUE(Loader().NeedsUpdate("games/7/scene"));
    EXPECT_TRUE(Loader().GetEnabledGameIds().empty());
    Loader().RemoteVersions = nullptr;
    EXPECT_FALSE(Loader().NeedsUpdate("games/7/scene"));
}

TEST_F(GameBundleDownloaderTest, TheGameListForwardsToTheDeviceCopy)
{
    Prepare("{}");
    EXPECT_EQ(Loader().GetEnabledGameIds(), std::vector<int32_t>{7});
    EXPECT_EQ(Loader().GetGameBundles(7), std::vector<std::string>{"games/7/extra"});
    Loader().SetGameEnabled(7, false);
    EXPECT_FALSE(Loader().IsGameEnabled(7));
    EXPECT_EQ(Loader().GetDisabledGameIds(), std::vector<int32_t>{7});
    EXPECT_TRUE(Loader().HasGameVersion(7));
    EXPECT_FALSE(Loader().HasGameVersion(8));
}
} // namespace GameCore

namespace GameCore
{
TEST_F(GameBundleDownloaderTest, TheFurtherFillersAddTheHallsBundlesAndEachEnabledGamesSceneAndSoundBundles)
{
    Prepare("{}");
    StoreReady("games/7/sound");
    BundleDownloader list;
    list.AddHallExtras();
    list.AddSceneBundles();
    // The interface bundle is appended again without a check; a ready bundle is skipped.
    list.AddSceneBundles();
    list.AddSoundBundles();
    EXPECT_EQ(list.Names(), (std::vector<std::string>{"hall/login", "hall/lobby", "common/interface", "games/7/scene",
                                                      "common/interface"}));
    EXPECT_EQ(BundlePaths::GetBundleKind("hall/login"), BundleKind::Other);
}
} // namespace GameCore
