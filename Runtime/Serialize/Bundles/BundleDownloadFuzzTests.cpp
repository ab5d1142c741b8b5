// A fuzzing driver for bundle downloads that builds with GCC: valid bundles (one streamed LZMA
// block, and LZ4 chunks as our writer packs them) and deterministic mutations of them (cut
// off at a random byte, flipped bytes, the download dropped half way as a killed process
// would) are fed to caching downloads in random chunk sizes. Every download must end with a
// bundle or an error and never crash, and after the next start-up the cache may hold only
// complete items that open, with nothing left in Temp; the sanitizer runs check the buffers.
#include <random>

#include "Runtime/Files/FileOperations.h"
#include "Runtime/Serialize/Bundles/BundleDownloadTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr int kMutationsPerInput = 12;
const Hash128 kFuzzVersion{{0x51, 0x52}};

enum class Fate
{
    Complete,
    CutOff,
    Flipped,
    Abandoned,
};

class BundleDownloadFuzzTest : public BundleDownloadTest
{
protected:
    // Feeds the bytes to a caching download in random chunks; an abandoned one is released
    // before its transfer ends. The bundle, if one loaded, is unloaded again.
    void Download(const Bytes& bytes, bool endTransfer, std::mt19937& random, bool& loaded)
    {
        const std::string url = "http://host/fuzz/b" + std::to_string(m_Downloads++) + ".bundle";
        WWW* download = CreateWWW(url.c_str(), nullptr, 0, {}, 1, kFuzzVersion, 0);
        const size_t connection = m_Connections.Count() - 1;
        std::uniform_int_distribution<size_t> chunk(1, 40000);
        for (size_t position = 0; position < bytes.size();)
        {
            const size_t size = std::min(chunk(random), bytes.size() - position);
            m_Connections.Send(connection, bytes.data() + position, size);
            position += size;
        }
        loaded = false;
        if (endTransfer)
        {
            m_Connections.Finish(connection);
            EXPECT_TRUE(PumpUntil([&] { return download->IsDone(); }));
            if (AssetBundle* bundle = GetWWWAssetBundle(*download))
            {
                loaded = true;
                UnloadAssetBundle(*bundle, true);
            }
        }
        download->Release();
    }

    // The next start-up: nothing in Temp, and every item left is whole and opens.
    void ExpectOnlyWholeItems()
    {
        Cache& cache = ScopedCacheStartUp::StartUpCache();
        EXPECT_TRUE(m_Paths.TempIsEmpty());
        std::set<std::string> listed;
        GetFolderContents(m_Paths.Shared().c_str(), 0, listed);
        size_t items = 0;
        for (const std::string& item : listed)
        {
            if (!DirectoryExists(item.c_str()))
                continue;
            ++items;
            EXPECT_TRUE(IsCompleteCacheEntry(item)) << item;
            ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
            EXPECT_EQ(reader->Open((item + "/__data").c_str(), 0), kArchiveResultOk) << item;
            reader->Release();
        }
        EXPECT_EQ(cache.GetEntries().size(), items);
    }

    int m_Downloads = 0;
};

Bytes Mutate(const Bytes& input, Fate fate, std::mt19937& random)
{
    Bytes mutated = input;
    if (fate == Fate::CutOff || fate == Fate::Abandoned)
        mutated.resize(random() % input.size());
    if (fate == Fate::Flipped)
    {
        for (int flips = 1 + int(random() % 3); flips > 0; --flips)
            mutated[random() % mutated.size()] ^= uint8_t(1u << (random() % 8));
    }
    return mutated;
}
} // namespace

TEST_F(BundleDownloadFuzzTest, CutDamagedAndAbandonedStreamsNeverLeaveAnItemThatLoadsAsValid)
{
    TestBundleDescription description;
    description.assets = {{"assets/a.txt", 2, std::string(150000, 'x') + "tail"}, {"assets/b.txt", 3, "b"}};
    std::vector<Bytes> corpus = {MakeStreamedBundle(description)};
    description.nodeName = "CAB-lz4";
    corpus.push_back(MakeBundleArchive(description));

    LogCapture quiet;
    std::mt19937 random(20261216);
    for (const Bytes& input : corpus)
    {
        bool loaded = false;
        Download(input, true, random, loaded);
        EXPECT_TRUE(loaded) << "the corpus itself loads";
        for (int i = 0; i < kMutationsPerInput; ++i)
        {
            const Fate fate = Fate(1 + int(random() % 3));
            Download(Mutate(input, fate, random), fate != Fate::Abandoned, random, loaded);
            if (fate == Fate::CutOff)
            {
                EXPECT_FALSE(loaded) << "a cut-off bundle never loads";
            }
        }
    }
    ExpectOnlyWholeItems();
}

// Cut-offs swept over the whole stream of a small bundle: every byte of the header region and
// evenly spaced ones after it. None loads, and the next start-up finds no item and nothing in Temp.
TEST_F(BundleDownloadFuzzTest, ADownloadCutOffAtAnyByteLeavesNoItem)
{
    TestBundleDescription description;
    const Bytes input = MakeStreamedBundle(description);
    LogCapture quiet;
    std::mt19937 random(7);
    const size_t step = std::max<size_t>(1, input.size() / 100);
    for (size_t cut = 0; cut < input.size(); cut += cut < 160 ? 1 : step)
    {
        SCOPED_TRACE(cut);
        bool loaded = true;
        Download(Bytes(input.begin(), input.begin() + std::ptrdiff_t(cut)), true, random, loaded);
        EXPECT_FALSE(loaded);
    }
    ExpectOnlyWholeItems();
    EXPECT_TRUE(GetCachingManager().GetCurrentCache().GetEntries().empty());
}

