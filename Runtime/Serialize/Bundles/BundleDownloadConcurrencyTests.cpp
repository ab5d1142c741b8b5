#include <gtest/gtest.h>

#include <thread>

#include "Runtime/Serialize/Bundles/BundleDownloadTestSupport.h"

namespace
{
class BundleDownloadConcurrencyTest : public BundleDownloadTest
{
};
} // namespace

// The connection's thread streams a bundle into a new cache item (the converter writing on a
// thread of its own) while the main thread reads the download's state and runs the per-frame
// poll; the bundle then loads from the item.
TEST_F(BundleDownloadConcurrencyTest, ABundleStreamsIntoTheCacheWhileTheMainThreadPolls)
{
    TestBundleDescription description;
    description.assets = {{"assets/big.txt", 2, std::string(200000, 'z')}};
    const Bytes source = MakeStreamedBundle(description);
    const Hash128 version{{9, 9}};
    WWW* download = CreateWWW("http://host/threads.bundle", nullptr, 0, {}, 1, version, 0);
    std::thread transfer([&] {
        m_Connections.SendInChunks(0, source, {3, 1000, 17, 9000});
        m_Connections.Finish(0);
    });
    while (!download->IsDone())
    {
        const float progress = download->GetProgress();
        EXPECT_TRUE(progress >= 0.0f && progress <= 1.0f);
        EXPECT_EQ(download->GetError(), "");
        UpdateStreamedBundleDownloads();
        std::this_thread::yield();
    }
    transfer.join();
    EXPECT_TRUE(download->IsStoredInCache());
    AssetBundle* bundle = GetWWWAssetBundle(*download);
    ASSERT_NE(bundle, nullptr);
    EXPECT_TRUE(bundle->m_BackingPathIsCacheEntry);
    EXPECT_EQ(bundle->m_BackingPath, EntryPath("http://host/threads.bundle", version));
    UnloadAssetBundle(*bundle, true);
    download->Release();
}

// Downloads cut and released while the converter's thread may still be choosing their
// cache folder: the converter stops before the download's cache writer goes, so its thread never
// writes into a writer being destroyed (ThreadSanitizer reports the race; without it, the folder
// name was left behind as a leak).
TEST_F(BundleDownloadConcurrencyTest, ADownloadReleasedWhileItsConverterPreparesTheCacheLeavesNothingBehind)
{
    TestBundleDescription description;
    description.assets = {{"assets/cut.txt", 2, std::string(50000, 'c')}};
    const Bytes source = MakeStreamedBundle(description);
    const Hash128 version{{7, 7}};
    for (size_t attempt = 0; attempt < 40; ++attempt)
    {
        const std::string url = "http://host/cut" + std::to_string(attempt) + ".bundle";
        WWW* download = CreateWWW(url.c_str(), nullptr, 0, {}, 1, version, 0);
        m_Connections.Send(attempt, source.data(), source.size() / 2);
        m_Connections.Finish(attempt, "The network connection was lost.");
        download->Release();
    }
    for (int frame = 0; frame < 10; ++frame)
        PumpFrame();
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().GetEntries().empty());
}
