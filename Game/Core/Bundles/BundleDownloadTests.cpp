// Downloads against the scripted content server: resume, error classes and retries, stopping,
// and the bookkeeping of a list download.
#include <gtest/gtest.h>

#include <atomic>

#include "Game/Core/Bundles/Testing/ContentPeerTestFixture.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GameCore
{
namespace
{
class BundleDownloadTest : public ContentPeerFixture
{
protected:
    // A direct download of the file route "/file" into "file.bin" of the test folder.
    std::shared_ptr<BundleDownload> Download(bool restartWhenComplete = false)
    {
        return BundleDownload::Start(FilePath(), ServerFile(), restartWhenComplete,
                                     [this](BundleDownload&) { ended = true; }, "");
    }
    std::string FilePath() const { return (environment.Root() / "file.bin").string(); }
    std::string ServerFile() const { return ContentEnvironment::Current().contentBaseAddress + "/file"; }
    bool LogHas(const std::string& part) const
    {
        for (const auto& line : log.Lines())
            if (line.text.find(part) != std::string::npos)
                return true;
        return false;
    }

    GamePlatform::LogRecorder log;
    std::atomic<bool> ended{false};
};

std::shared_ptr<VersionManager> DownloadManifest(double version)
{
    ManifestText text;
    text.games = {{.id = 7, .enabled = true, .version = version}};
    auto manager = std::make_shared<VersionManager>();
    manager->LoadXml(text.Text());
    manager->BuildIndex();
    return manager;
}
} // namespace

TEST(BundleDownloadDefaults, PerAttemptTimeoutsAndRetryPause)
{
    EXPECT_EQ(BundleDownload::FirstTimeoutMs.load(), 30000);
    EXPECT_EQ(BundleDownload::SecondTimeoutMs.load(), 60000);
    EXPECT_EQ(BundleDownload::RetryPauseMs.load(), 1000);
}

TEST_F(BundleDownloadTest, APartialFileResumesWithARangeFromItsLength)
{
    StartPeer(R"({"/file": {"size": 4000, "faults": [{}, {"hold": 1}]}})");
    ContentTestEnvironment::WriteFile(FilePath(), Pattern(1000));
    const auto download = Download();
    WaitFor([&] { return Count(PeerLog(), "\"path\"") >= 2; });
    EXPECT_FLOAT_EQ(download->get_Progress(), 0.25f);
    Release();
    WaitFor([&] { return ended.load(); });
    EXPECT_FALSE(download->Failed);
    EXPECT_EQ(download->ErrorCode.load(), DownloadError::None);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(FilePath()), Pattern(4000));
    const std::string requests = PeerLog();
    EXPECT_EQ(Count(requests, "\"range\": \"bytes=1000-\""), 1u) << requests;
    EXPECT_EQ(environment.NoBackup(), std::vector<std::string>{FilePath()});
}

TEST_F(BundleDownloadTest, NotFoundEndsAfterOneAttemptWithoutBackupMark)
{
    StartPeer(R"({})");
    const auto download = Download();
    WaitFor([&] { return ended.load(); });
    EXPECT_EQ(download->ErrorCode.load(), DownloadError::NotFound);
    EXPECT_EQ(download->Attempts.load(), 1);
    EXPECT_EQ(Count(PeerLog(), "\"path\""), 1u);
    EXPECT_TRUE(environment.NoBackup().empty());
}

TEST_F(BundleDownloadTest, WithoutADataFolderTheDownloadFailsAtOnceAndKeepsNothing)
{
    StartPeer(R"({"/file": {"size": 300}})");
    const auto download = BundleDownload::Start("", ServerFile(), false, [this](BundleDownload&) { ended = true; }, "");
    WaitFor([&] { return ended.load(); });
    EXPECT_TRUE(download->Failed);
    EXPECT_EQ(download->ErrorCode.load(), DownloadError::FileFailure);
    EXPECT_EQ(download->Attempts.load(), 1);
    EXPECT_EQ(Count(PeerLog(), "\"path\""), 0u);
    EXPECT_TRUE(LogHas("no data folder"));
    EXPECT_TRUE(environment.NoBackup().empty());
}

TEST_F(BundleDownloadTest, AServerErrorIsRetried)
{
    StartPeer(R"({"/file": {"size": 300, "faults": [{"status": 500}, {"status": 503}]}})");
    const auto download = Download();
    WaitFor([&] { return ended.load(); });
    EXPECT_FALSE(download->Failed);
    EXPECT_EQ(download->Attempts.load(), 3);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(FilePath()), Pattern(300));
}

TEST_F(BundleDownloadTest, ACutBodyIsIncompleteAndTheRetryResumesWhereItStopped)
{
    StartPeer(R"({"/file": {"size": 4000, "faults": [{}, {"cut_after": 2500}]}})");
    const auto download = Download();
    WaitFor([&] { return ended.load(); });
    EXPECT_TRUE(LogHas("code 8:"));
    EXPECT_FALSE(download->Failed);
    EXPECT_EQ(download->Attempts.load(), 2);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(FilePath()), Pattern(4000));
    EXPECT_EQ(Count(PeerLog(), "\"range\": \"bytes=2500-\""), 1u);
}

TEST_F(BundleDownloadTest, AServerIgnoringTheRangeIsASizeMismatchAndAFreshDownloadFollows)
{
    StartPeer(R"({"/file": {"size": 4000, "faults": [{}, {"ignore_range": 1}]}})");
    ContentTestEnvironment::WriteFile(FilePath(), Pattern(1000));
    const auto download = Download();
    WaitFor([&] { return ended.load(); });
    EXPECT_TRUE(LogHas("code 2:"));
    EXPECT_FALSE(download->Failed);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(FilePath()), Pattern(4000));
    const std::string requests = PeerLog();
    EXPECT_EQ(Count(requests, "\"range\": null"), 3u) << requests;
}

TEST_F(BundleDownloadTest, AServerLengthBelowTheBytesPresentIsASizeMismatchAndTheFileStartsAgain)
{
    StartPeer(R"({"/file": {"size": 500}})");
    ContentTestEnvironment::WriteFile(FilePath(), Pattern(1000));
    const auto download = Download();
    WaitFor([&] { return ended.load(); });
    EXPECT_TRUE(LogHas("code 2:"));
    EXPECT_FALSE(download->Failed);
    EXPECT_EQ(download->Attempts.load(), 2);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(FilePath()), Pattern(500));
    EXPECT_EQ(Count(PeerLog(), "\"range\": \"bytes=1000-\""), 0u) << "nothing is asked from past the server's end";
}

TEST_F(BundleDownloadTest, AConnectionClosedWithoutAnAnswerIsANetworkFailureAndIsRetried)
{
    StartPeer(R"({"/file": {"size": 600, "faults": [{"close": 1}]}})");
    const auto download = Download();
    WaitFor([&] { return ended.load(); });
    EXPECT_TRUE(LogHas("code 6:"));
    EXPECT_FALSE(download->Failed);
    EXPECT_EQ(download->Attempts.load(), 2);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(FilePath()), Pattern(600));
}

TEST_F(BundleDownloadTest, StopAllEndsATransferIncompleteWithoutARetryAndKeepsThePartialFile)
{
    StartPeer(R"({"/content/ios/games/7/scene": {"size": 40000, "faults": [{}, {"trickle": 5}]}})");
    Loader().LocalVersions = DownloadManifest(1);
    Loader().RemoteVersions = DownloadManifest(1);
    const auto owner = std::make_shared<BundleDownloader>();
    owner->Add("games/7/scene");
    owner->Start();
    std::shared_ptr<BundleDownload> download;
    WaitFor([&] {
        download = BundleDownloader::GetDownload("games/7/scene");
        return download && download->get_Progress() > 0;
    });
    ASSERT_TRUE(download);
    BundleDownloader::StopAll();
    WaitFor([&] { return download->Done.load() && BundleDownloader::InProgressCount() == 0; });
    EXPECT_EQ(download->ErrorCode.load(), DownloadError::Incomplete);
    EXPECT_TRUE(download->Failed);
    EXPECT_EQ(download->Attempts.load(), 1);
    EXPECT_EQ(Count(PeerLog(), "\"path\""), 2u) << "the length request and one transfer";
    const std::string partial = BundlePaths::GetLocalPath("games/7/scene");
    EXPECT_GT(std::filesystem::file_size(partial), 0u);
    EXPECT_LT(std::filesystem::file_size(partial), 40000u);
}

TEST_F(BundleDownloadTest, ACompleteFileIsFetchedAgainOnlyWhenAsked)
{
    StartPeer(R"({"/file": {"size": 500}})");
    ContentTestEnvironment::WriteFile(FilePath(), Pattern(500));
    const auto kept = Download(false);
    WaitFor([&] { return ended.load(); });
    EXPECT_FALSE(kept->Failed);
    EXPECT_EQ(Count(PeerLog(), "\"path\""), 1u);

    ended = false;
    const auto again = Download(true);
    WaitFor([&] { return ended.load(); });
    EXPECT_FALSE(again->Failed);
    EXPECT_EQ(again->Attempts.load(), 2);
    EXPECT_EQ(ContentTestEnvironment::ReadFile(FilePath()), Pattern(500));
}

TEST_F(BundleDownloadTest, AListDownloadRecordsNotDownloadedAtStartAndDownloadedAtTheEnd)
{
    StartPeer(R"({"/content/ios/games/7/main": {"size": 3000}, "/content/ios/games/7/scene": {"size": 40000,
                  "faults": [{}, {"trickle": 5}]}})");
    Loader().LocalVersions = DownloadManifest(1);
    Loader().RemoteVersions = DownloadManifest(2);
    Loader().LocalVersions->SetDownloaded("games/7/main", true);

    const auto owner = std::make_shared<BundleDownloader>();
    BundleDownloader& list = *owner;
    list.Add("games/7/main");
    list.Add("games/7/scene");
    list.Add("../escape");
    EXPECT_EQ(list.GetCount(), 3);
    list.Start();
    WaitFor([&] { return list.GetCurrentName() == "games/7/scene" && BundleDownloader::GetDownloadProgress("games/7/scene") > 0; });
    EXPECT_TRUE(Loader().IsDownloaded("games/7/main"));
    EXPECT_DOUBLE_EQ(Loader().LocalVersions->GetVersion("games/7/main"), 2);
    EXPECT_FALSE(Loader().IsDownloaded("games/7/scene"));
    EXPECT_DOUBLE_EQ(Loader().LocalVersions->GetVersion("games/7/scene"), 2);

    BundleDownloader::StopAll();
    WaitFor([&] { return BundleDownloader::InProgressCount() == 0 && list.GetCurrentName() == "../escape"; });
    const std::string partial = BundlePaths::GetLocalPath("games/7/scene");
    EXPECT_TRUE(std::filesystem::exists(partial));
    EXPECT_LT(std::filesystem::file_size(partial), 40000u);
    EXPECT_FALSE(Loader().IsDownloaded("games/7/scene"));
    const std::vector<std::string> marked = environment.NoBackup();
    EXPECT_NE(std::find(marked.begin(), marked.end(), BundlePaths::GetLocalPath("games/7/main")), marked.end());
    EXPECT_EQ(std::find(marked.begin(), marked.end(), partial), marked.end());
    EXPECT_FALSE(std::filesystem::exists(environment.Root() / "content" / "escape"));
}
} // namespace GameCore

namespace GameCore
{
// Each download of a list tells its end on the bus (0x80000006), after the list has moved on: the
// listener reads the name that follows, and the last one finds the list done.
TEST_F(BundleDownloadTest, EachDownloadOfAListTellsItsEndAfterTheListMovedOn)
{
    StartPeer(R"({"/content/ios/games/7/main": {"size": 3000}, "/content/ios/games/7/scene": {"size": 2000}})");
    Loader().LocalVersions = DownloadManifest(1);
    Loader().RemoteVersions = DownloadManifest(2);
    const auto owner = std::make_shared<BundleDownloader>();
    owner->Add("games/7/main");
    owner->Add("games/7/scene");
    struct Heard
    {
        std::string name;
        bool success;
        std::string next;
        bool done;
    };
    std::vector<Heard> heard;
    bus->AddListener(EventKey(EventId::BundleDownloaded).Get(),
                     EventCallback::FromLambda([&](sr::Ref<GameEvent> event) {
                         const auto& downloaded = ExpectEvent<BundleDownloadedEvent>(event);
                         heard.push_back({Utf8(downloaded.Name.Get()), downloaded.Success, owner->GetCurrentName(),
                                          owner->IsFinished()});
                     }).Get());
    owner->Start();
    WaitFor([&] { return heard.size() == 2; });
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].name, "games/7/main");
    EXPECT_TRUE(heard[0].success);
    EXPECT_EQ(heard[0].next, "games/7/scene");
    EXPECT_EQ(heard[1].name, "games/7/scene");
    EXPECT_TRUE(heard[1].done);
    EXPECT_TRUE(Loader().IsDownloaded("games/7/main"));
    EXPECT_TRUE(Loader().IsDownloaded("games/7/scene"));
}
} // namespace GameCore
