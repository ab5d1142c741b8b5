/*
 * Runs cached downloads from end to end against scripted connections and a real cache folder on
 * disk. The fixture builds one streamed bundle, and its helper plays the server for a cache miss;
 * the tests then look at the bundle, the stored item, the console and the number of connections.
 * That number is the main evidence for whether a download was served from the cache, fetched, or
 * tried again. Nothing moves unless frames are pumped, so each wait goes through PumpUntil with a
 * condition that also ends on failure.
 */
#include "Runtime/Serialize/Bundles/WWWCached.h"

#include <gtest/gtest.h>

#include "Runtime/Files/Bundles/SHA1.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/BundleDownloadTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// The uncompressed size expected of each block in a stored item except the last. The atlas text
// alone has 300 * 1024 + 3 = 307203 bytes, more than two such blocks.
constexpr uint32_t kChunk = 131072;
const Hash128 kVersion{{0xfeed, 0xbeef}};
constexpr const char* kUrl = "http://cdn.host/bundles/ui.bundle?token=7";

class WWWCachedTest : public BundleDownloadTest
{
protected:
    // The base set-up has to come first, because building the source needs the class system and
    // the test's file system. A test that changes m_Description afterwards must build m_Source
    // again.
    void SetUp() override
    {
        BundleDownloadTest::SetUp();
        m_Description.assets = {{"assets/ui/icon.png", 2, "icon pixels"},
                                {"assets/ui/atlas.txt", 3, std::string(300 * 1024, 'a') + "end"}};
        m_Source = MakeStreamedBundle(m_Description);
    }

    // A cached download whose inner download gets the bundle in uneven chunks; run to the end.
    WWWCached* DownloadIntoCache(const char* url = kUrl)
    {
        // The caller owns the returned download and must release it, also when the early return is
        // taken.
        WWWCached* download = new WWWCached(url, kVersion, 0);
        // The connection opens only after the cache lookup has missed, so the count at this point
        // is the index that it will get: 0 for a test's first download, 1 for the second.
        const size_t connection = m_Connections.Count();
        PumpUntil([&] { return download->IsDone() || m_Connections.Count() > connection; });
        EXPECT_GT(m_Connections.Count(), connection) << "a cache miss downloads";
        // Without a new connection there is nothing to answer, and the calls below would address
        // one that does not exist.
        if (m_Connections.Count() == connection)
            return download;
        m_Connections.Respond(connection, "HTTP/1.1 200 OK\r\n", int64_t(m_Source.size()));
        // Pieces as small as 1 and 7 bytes mean that the load cannot count on receiving any field
        // whole.
        m_Connections.SendInChunks(connection, m_Source, {1, 7, 5000, 13, 70000, 333});
        m_Connections.Finish(connection);
        EXPECT_TRUE(PumpUntil([&] { return download->IsDone(); }));
        return download;
    }

    // Keeps the lines in order, so that a comparison with a full list also catches extra or
    // swapped messages.
    static std::vector<std::string> ConsoleTexts(const LogCapture& log)
    {
        std::vector<std::string> texts;
        for (const CapturedConsoleLine& line : log.GetConsoleLines())
            texts.push_back(line.text);
        return texts;
    }

    TestBundleDescription m_Description;
    Bytes m_Source;
};
} // namespace

TEST_F(WWWCachedTest, AStreamedDownloadLandsInTheCacheAndLoadsFromThereNextTime)
{
    LogCapture log;
    WWWCached* download = DownloadIntoCache();
    EXPECT_EQ(m_Connections.Request(0).headers.at(kKolviVersionHeader), kEngineReleaseString);
    EXPECT_EQ(download->GetError(), "");
    AssetBundle* bundle = download->GetBundle();
    ASSERT_NE(bundle, nullptr);
    auto* icon = dynamic_cast<TextAsset*>(LoadAssetSync(*bundle, "icon", TextAsset::kClassID));
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->GetScript(), "icon pixels");
    EXPECT_FLOAT_EQ(download->GetProgress(), 1.0f);
    // A fresh download logs both lines, because its bundle is reported as loaded from the cache as
    // well. A later hit logs neither.
    EXPECT_EQ(ConsoleTexts(log), (std::vector<std::string>{std::string("starting www download: ") + kUrl + "\n",
                                                           std::string("loading from cache: ") + kUrl + "\n"}));

    // The item: named from the last path component without its query and the version.
    const std::string digestInput = "ui.bundle" + Hash128ToString(kVersion);
    const std::string entry = m_Paths.Shared() + "/" + SHA1ToHexString(digestInput.data(), digestInput.size());
    EXPECT_EQ(bundle->m_BackingPath, entry);
    // The whole record can be compared because its time comes from the fixture's fake clock.
    const Bytes record = ReadDiskFile(entry + "/__info");
    EXPECT_EQ(std::string(record.begin(), record.end()), "-1\n" + std::to_string(ScopedCacheStartUp::kNow) + "\n1\n__data\n");
    EXPECT_FALSE(FileExists((entry + "/__lock").c_str()));
    EXPECT_TRUE(m_Paths.TempIsEmpty());
    // The source was one LZMA block, so LZ4 blocks of the chunk size prove that the stream was
    // converted on its way into the item and not just copied.
    ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
    ASSERT_EQ(reader->Open((entry + "/__data").c_str(), 0), kArchiveResultOk);
    const std::vector<ArchiveBlock>& blocks = reader->GetBlockInfo().blocks;
    ASSERT_GE(blocks.size(), 2u);
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(blocks[i].GetCompression(), kCompressionLz4);
        // The last block holds what remains and may be shorter.
        if (i + 1 < blocks.size())
        {
            EXPECT_EQ(blocks[i].uncompressedSize, kChunk);
        }
    }
    reader->ReleaseFile();
    reader->Release();
    Cache& cache = GetCachingManager().GetCurrentCache();
    EXPECT_TRUE(cache.IsInUse(entry));

    // The item's in-use state follows the bundle and not the download: it ends with this unload
    // while the download is still alive.
    UnloadAssetBundle(*bundle, true);
    EXPECT_FALSE(cache.IsInUse(entry));
    download->Release();

    // The same address and version again: straight from the cache.
    log.Clear();
    WWWCached* again = new WWWCached(kUrl, kVersion, 0);
    // Read before any frame is pumped, so the load cannot have been integrated yet.
    EXPECT_FLOAT_EQ(again->GetProgress(), 0.0f) << "only the cache lookup runs";
    ASSERT_TRUE(PumpUntil([&] { return again->IsDone(); }));
    EXPECT_FLOAT_EQ(again->GetProgress(), 1.0f);
    AssetBundle* cached = again->GetBundle();
    ASSERT_NE(cached, nullptr);
    EXPECT_NE(LoadAssetSync(*cached, "assets/ui/atlas.txt", TextAsset::kClassID), nullptr);
    EXPECT_EQ(m_Connections.Count(), 1u) << "no download started";
    EXPECT_TRUE(ConsoleTexts(log).empty());
    EXPECT_TRUE(cache.IsInUse(entry));
    // The bundle is not unloaded here; the fixture's tear-down unloads those that are still
    // loaded.
    again->Release();
}

TEST_F(WWWCachedTest, OnlyTheBundleCanBeReadFromACachedDownload)
{
    WWWCached* download = DownloadIntoCache();
    LogCapture log;
    EXPECT_EQ(download->GetData(), nullptr);
    EXPECT_EQ(download->GetPartialData(), nullptr);
    EXPECT_EQ(download->GetSize(), 0u);
    EXPECT_EQ(download->GetPartialSize(), 0u);
    // One message for each of the four calls above.
    EXPECT_EQ(log.CountMessage(kWWWCachedDataError), 4u);
    EXPECT_EQ(download->GetType(), kWWWTypeCached);
    EXPECT_STREQ(download->GetUrl(), kUrl);
    EXPECT_NE(GetWWWAssetBundle(*download), nullptr);
    download->Release();
}

// A download cut off while storing is tried once more without storing; a cut of that one ends
// the cached download with the transfer's error, and the next start-up leaves no trace.
TEST_F(WWWCachedTest, ACutDownloadIsRetriedOnceAndLeavesNothingInTheCache)
{
    const std::string lost = "The network connection was lost.";
    WWWCached* download = new WWWCached(kUrl, kVersion, 0);
    // Waiting for either outcome keeps a download that ends too early from using up the whole pump
    // limit.
    ASSERT_TRUE(PumpUntil([&] { return download->IsDone() || m_Connections.Count() == 1; }));
    m_Connections.Send(0, m_Source.data(), m_Source.size() / 2);
    m_Connections.Finish(0, lost);
    ASSERT_TRUE(PumpUntil([&] { return m_Connections.Count() == 2 || download->IsDone(); }));
    ASSERT_EQ(m_Connections.Count(), 2u);
    // The first failure must stay hidden while a second attempt can still succeed.
    EXPECT_EQ(download->GetError(), "") << "the retry runs";
    m_Connections.Send(1, m_Source.data(), 100);
    m_Connections.Finish(1, lost);
    ASSERT_TRUE(PumpUntil([&] { return download->IsDone(); }));
    EXPECT_EQ(download->GetError(), lost);
    EXPECT_EQ(m_Connections.Count(), 2u);
    LogCapture log;
    EXPECT_FALSE(download->HasDownloadedData());
    // Counted before GetWWWAssetBundle, which calls HasDownloadedData again and could add a second
    // message.
    EXPECT_EQ(log.CountMessage("You are trying to load data from a www stream which had the following error when "
                               "downloading.\n" + lost),
              1u);
    EXPECT_EQ(GetWWWAssetBundle(*download), nullptr);
    download->Release();

    // The cut attempt may leave a temporary folder until the next start-up clears it, so the
    // folders are checked only after one.
    ScopedCacheStartUp::StartUpCache();
    EXPECT_TRUE(m_Paths.TempIsEmpty());
    EXPECT_FALSE(std::filesystem::exists(EntryPath(kUrl, kVersion)));
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().GetEntries().empty());
}

TEST_F(WWWCachedTest, ACacheItemOfTheWrongVersionEndsWithTheLoadsMessageAndDownloadsNothing)
{
    m_Description.runtimeCompatibility = 0;
    // The source from SetUp still has the default compatibility of 1, so it is built again with 0.
    m_Source = MakeStreamedBundle(m_Description);
    LogCapture log;
    WWWCached* first = DownloadIntoCache();
    // Copied, because the first download is released before the second one's error is compared
    // with it.
    const std::string error = first->GetError();
    EXPECT_EQ(error, std::string("The AssetBundle '") + kUrl +
                         "' could not be loaded because it is not compatible with this newer version of the Kolvi "
                         "runtime. Rebuild the AssetBundle to fix this error.");
    first->Release();

    WWWCached* second = new WWWCached(kUrl, kVersion, 0);
    ASSERT_TRUE(PumpUntil([&] { return second->IsDone(); }));
    EXPECT_EQ(second->GetError(), error);
    // The item stayed in the cache and opened, so the second error comes from the stored bundle.
    // An incompatible bundle is not treated like a damaged item, which would have opened
    // connection 1.
    EXPECT_EQ(m_Connections.Count(), 1u);
    EXPECT_EQ(GetWWWAssetBundle(*second), nullptr);
    second->Release();
}

TEST_F(WWWCachedTest, ADamagedItemIsDeletedAndDownloadedAgain)
{
    WWWCached* first = DownloadIntoCache();
    // Unloading first lets go of the item, so it is not in use when its record is overwritten.
    UnloadAssetBundle(*first->GetBundle(), true);
    first->Release();
    const std::string entry = EntryPath(kUrl, kVersion);
    // Only the first of the record's four lines is left, which makes the item incomplete although
    // its data is untouched. The lookup must then miss, and the helper expects a new connection.
    WriteDiskFile(entry + "/__info", std::string("-1\n"));

    WWWCached* second = DownloadIntoCache();
    EXPECT_EQ(m_Connections.Count(), 2u);
    EXPECT_NE(second->GetBundle(), nullptr);
    EXPECT_TRUE(IsCompleteCacheEntry(entry));
    second->Release();
}

TEST_F(WWWCachedTest, CancellingWhileTheCacheLoadRunsUnloadsItsBundle)
{
    WWWCached* first = DownloadIntoCache();
    // With this bundle gone, any AssetBundle found at the end can only come from the cancelled
    // load.
    UnloadAssetBundle(*first->GetBundle(), true);
    first->Release();

    WWWCached* cancelled = new WWWCached(kUrl, kVersion, 0);
    // No frame is pumped between construction and these checks, so Cancel has to bring the running
    // load to its end by itself.
    cancelled->Cancel();
    EXPECT_TRUE(cancelled->IsDone());
    dynamic_array<Object*> bundles(kMemTempAlloc);
    FindObjectsOfClass(AssetBundle::kClassID, bundles, true);
    EXPECT_TRUE(bundles.empty()) << "the bundle it loaded was unloaded";
    EXPECT_FALSE(GetCachingManager().GetCurrentCache().IsInUse(EntryPath(kUrl, kVersion)));
    cancelled->Release();
}
