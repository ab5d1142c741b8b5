// Background prefetch: priorities, re-enqueueing, yielding to the hall's own downloads and the
// local-network rule.
#include <gtest/gtest.h>

#include "Game/Core/Bundles/Testing/ContentPeerTestFixture.h"
#include "Game/Core/Bundles/Testing/ManifestText.h"
#include "Game/Core/Common/GameLog.h"

namespace GameCore
{
namespace
{
// Adds to the peer fixture a small fixed manifest and a view of the queue's order.
class BundlePrefetcherTest : public ContentPeerFixture
{
protected:
    void Prepare(const std::string& routes)
    {
        StartPeer(routes);
        ManifestText text;
        // Game 7 is enabled and has one further bundle, which makes five bundles to prefetch. Game
        // 8 is disabled, so any of its names in the queue would be an error. The local and remote
        // sides load the same text.
        text.games = {{.id = 7, .enabled = true, .version = 1, .extras = 1}, {.id = 8, .enabled = false}};
        for (auto* side : {&Loader().LocalVersions, &Loader().RemoteVersions})
        {
            *side = std::make_shared<VersionManager>();
            (*side)->LoadXml(text.Text());
            (*side)->BuildIndex();
        }
    }
    // Names come in storage order, so the last one is the next to be taken.
    std::vector<std::string> QueuedNames() const
    {
        std::vector<std::string> names;
        for (const PrefetchItem& item : prefetcher->Queue())
            names.push_back(item.Name);
        return names;
    }
};
} // namespace

TEST_F(BundlePrefetcherTest, TheFullPassQueuesTheEnabledGamesAtTheLaterPriorities)
{
    Prepare("{}");
    prefetcher->EnqueueAll();
    const std::vector<PrefetchItem> queue = prefetcher->Queue();
    // Four fixed bundles and one extra of game 7. Both passes of EnqueueAll name each of them, so
    // a count of 5 also shows that the second pass added no duplicates.
    ASSERT_EQ(queue.size(), 5u);
    for (const PrefetchItem& item : queue)
    {
        EXPECT_GE(static_cast<int32_t>(item.Priority), 7) << item.ToString();
        EXPECT_EQ(item.Name.rfind("games/7/", 0), 0u) << item.ToString();
    }
    // Smallest last: the main bundle is taken first.
    EXPECT_EQ(queue.back().Name, "games/7/main");
    EXPECT_EQ(queue.back().ToString(), "games/7/main (MainLater)");
}

TEST_F(BundlePrefetcherTest, EnqueueingAQueuedNameChangesItsPriorityOnly)
{
    Prepare("{}");
    prefetcher->Enqueue("games/7/scene", PrefetchPriority::InterfaceFirst);
    prefetcher->Enqueue("games/7/sound", PrefetchPriority::MainFirst);
    prefetcher->Enqueue("games/7/scene", PrefetchPriority::Resumed);
    // After two calls the order is scene (5), sound (2). Raising scene to Resumed (1) moves it
    // behind sound, to the end that is served first, without a second entry.
    EXPECT_EQ(QueuedNames(), (std::vector<std::string>{"games/7/sound", "games/7/scene"}));
}

TEST_F(BundlePrefetcherTest, AFailedPrefetchDeletesItsFileAndPostsTheFailure)
{
    Prepare(R"({"/content/ios/games/7/scene": {"size": 800, "faults": [{}, {"status": 404}]}})");
    const std::string partial = BundlePaths::GetLocalPath("games/7/scene");
    // A file of 100 bytes lies there before the download, so the later check that it is gone
    // proves a deletion and not just that nothing was written.
    ContentTestEnvironment::WriteFile(partial, Pattern(100));
    prefetcher->Enqueue("games/7/scene", PrefetchPriority::MainFirst);
    // What each event carried, copied during delivery (the bus releases its texts afterwards).
    struct Heard
    {
        bool success, failed;
        int32_t code;
        std::string status;
    };
    std::vector<Heard> heard;
    bus->AddListener(EventKey(EventId::BundleDownloaded).Get(),
                     EventCallback::FromLambda([&](sr::Ref<GameEvent> event) {
                         const auto& downloaded = ExpectEvent<BundleDownloadedEvent>(event);
                         heard.push_back({downloaded.Success, downloaded.Failed, downloaded.Code,
                                          Utf8(downloaded.StatusText.Get())});
                     }).Get());
    ASSERT_TRUE(prefetcher->StartThread());
    WaitFor([&] { return !heard.empty(); });
    // Exactly one event: a failed prefetch is reported once and is not put back in the queue for
    // another try.
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_FALSE(heard[0].success);
    EXPECT_TRUE(heard[0].failed);
    EXPECT_EQ(heard[0].code, static_cast<int32_t>(DownloadError::NotFound));
    EXPECT_EQ(heard[0].status, BundleDownload::StatusText(DownloadError::NotFound));
    EXPECT_FALSE(std::filesystem::exists(partial));
    EXPECT_FALSE(Loader().IsDownloaded("games/7/scene"));
}

TEST_F(BundlePrefetcherTest, TheQueueRunsByPriorityOneDownloadAtATime)
{
    Prepare(R"({"/content/ios/games/7/main": {"size": 800}, "/content/ios/games/7/scene": {"size": 800},
                "/content/ios/games/7/sound": {"size": 800}})");
    // The priorities run against both the order of the calls and the usual rank of the kinds:
    // scene has 2, main 5 and sound 11, so only the given values can produce the expected order.
    prefetcher->Enqueue("games/7/main", PrefetchPriority::InterfaceFirst);
    prefetcher->Enqueue("games/7/scene", PrefetchPriority::MainFirst);
    prefetcher->Enqueue("games/7/sound", PrefetchPriority::ExtraLater);
    std::vector<std::string> heard;
    bus->AddListener(EventKey(EventId::BundleDownloaded).Get(),
                     EventCallback::FromLambda([&](sr::Ref<GameEvent> event) {
                         heard.push_back(Utf8(sr::Cast<BundleDownloadedEvent>(event)->Name.Get()));
                     }).Get());
    ASSERT_TRUE(prefetcher->StartThread());
    WaitFor([&] { return heard.size() == 3; });
    EXPECT_EQ(heard, (std::vector<std::string>{"games/7/scene", "games/7/main", "games/7/sound"}));
    for (const std::string& name : heard)
        EXPECT_TRUE(Loader().IsDownloaded(name)) << name;
    // The events show the order in which downloads ended; the peer's log shows the order in which
    // they were requested. Both are needed to show that the queue order was kept.
    const std::string requests = PeerLog();
    EXPECT_LT(requests.find("games/7/scene"), requests.find("games/7/main"));
    EXPECT_LT(requests.find("games/7/main"), requests.find("games/7/sound"));
}

TEST_F(BundlePrefetcherTest, AForegroundDownloadPausesThePrefetchWhichResumesFirstAfterIt)
{
    Prepare(R"({"/content/ios/games/7/main": {"size": 3000, "faults": [{}, {"hold": 1}]},
                "/content/ios/games/7/scene": {"size": 600}})");
    prefetcher->Enqueue("games/7/main", PrefetchPriority::MainFirst);
    ASSERT_TRUE(prefetcher->StartThread());
    // The second fault entry for main is the one that holds, so the test waits until the name has
    // appeared twice in the log. The prefetch is then surely still under way when the hall's
    // download begins.
    WaitFor([&] { return prefetcher->Current() == "games/7/main" && Count(PeerLog(), "games/7/main") == 2; });

    const auto hall = GameBundleDownloader::Create();
    std::atomic<bool> hallDone{false};
    // The checks below follow without waiting, so the prefetch has to be stopped and requeued
    // before DownloadOne returns. The requeued entry stays put because the worker starts nothing
    // while another download is in progress.
    hall->DownloadOne("games/7/scene", [&] { hallDone = true; });
    // The prefetch is stopped and queued again at the front.
    ASSERT_EQ(prefetcher->Queue().size(), 1u);
    EXPECT_EQ(prefetcher->Queue().back().Priority, PrefetchPriority::Resumed);
    EXPECT_TRUE(prefetcher->Current().empty());
    Release();
    WaitFor([&] { return hallDone.load(); });
    WaitFor([&] { return Loader().IsDownloaded("games/7/main"); });
    // The paused transfer was dropped and the resumed one started after the hall's download.
    const std::string requests = PeerLog();
    // The log holds main's requests from before the pause as well, so rfind is used to reach the
    // last one, which belongs to the resumed download.
    EXPECT_LT(requests.find("games/7/scene"), requests.rfind("games/7/main"));
    hall->Dispose();
}

TEST_F(BundlePrefetcherTest, OffTheLocalNetworkNothingStarts)
{
    Prepare("{}");
    environment.reachability = 1;
    // The network check comes before the running flag is set, so a refused start leaves the flag
    // false and a later call can try again.
    EXPECT_FALSE(prefetcher->StartThread());
    EXPECT_FALSE(prefetcher->IsThreadRunning());
    // No download is in progress here, so the answer comes from the network rule alone.
    EXPECT_TRUE(BundlePrefetcher::IsBusy());
    environment.reachability = 2;
    EXPECT_TRUE(BundleDownloader::CheckWifi());
}

// Entering a game stops the prefetch there is, and makes none where there is none.
TEST_F(BundlePrefetcherTest, StoppingTheExistingPrefetchEndsItsWorkerAndMakesNoneWhereThereIsNone)
{
    Prepare("{}");
    ASSERT_TRUE(prefetcher->StartThread());
    ASSERT_EQ(BundlePrefetcher::Existing(), prefetcher);
    BundlePrefetcher::StopExisting();
    // Only the flag is checked, and Stop clears it at once; the worker itself may still be
    // finishing a sleep.
    EXPECT_FALSE(prefetcher->IsThreadRunning());
    // With the instance removed, StopExisting has nothing to stop. It looks through Existing and
    // not get_Instance, which would make a new prefetcher and fill its queue.
    BundlePrefetcher::Install(nullptr);
    BundlePrefetcher::StopExisting();
    EXPECT_EQ(BundlePrefetcher::Existing(), nullptr);
}
} // namespace GameCore
