#pragma once
// Test support of the bundle downloads: the bundle load fixture with the download list, the
// download services, the scripted connection layer and a fresh download cache on a fake clock;
// a bundle archive re-packed as one streamed LZMA block, as servers send them; and a frame pump
// that runs what the player loop would until a condition holds.
#include <chrono>
#include <functional>
#include <thread>

#include "Runtime/Core/Services/StreamedBundleDownload.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Files/Bundles/ConverterTestSupport.h"
#include "Runtime/Files/Downloads/DownloadCacheTestSupport.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Serialize/Bundles/BundleDownloadOperations.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Runtime/Serialize/Bundles/WWWCached.h"
#include "Testing/PollUntil.h"

class BundleDownloadTest : public AssetBundleLoadTest
{
protected:
    void SetUp() override
    {
        AssetBundleLoadTest::SetUp();
        m_Paths.root = m_Root;
        m_Cache.emplace();
        CreateStreamedBundleDownloadList();
        InstallBundleDownloadServices();
        WWWCached::SetSleepFunction([](double) { std::this_thread::yield(); });
    }

    void TearDown() override
    {
        WWWCached::SetSleepFunction(nullptr);
        DestroyStreamedBundleDownloadList();
        SetStreamedBundleServices({});
        m_Cache.reset();
        AssetBundleLoadTest::TearDown();
    }

    // The bundle's nodes in one streamed LZMA block.
    Bytes MakeStreamedBundle(const TestBundleDescription& description)
    {
        const Bytes packed = MakeBundleArchive(description);
        const std::string path = PathOf("repack.kolvi");
        WriteDiskFile(path, packed);
        ArchiveStorageReader* reader = KV_NEW(ArchiveStorageReader, kMemFile);
        std::vector<TestNode> nodes;
        if (reader->Open(path.c_str(), 0) == kArchiveResultOk)
        {
            for (const ArchiveNode& node : reader->GetNodes())
            {
                TestNode copy{node.path, Bytes(node.size), node.flags};
                uint64_t got = 0;
                EXPECT_TRUE(reader->Read(node.offset, node.size, copy.bytes.data(), &got));
                nodes.push_back(std::move(copy));
            }
            reader->ReleaseFile();
        }
        reader->Release();
        EXPECT_FALSE(nodes.empty());
        return MakeStreamedLzmaArchive(nodes);
    }

    // One frame of what drives downloads and loads: the background jobs, the loading queue's
    // integration and the bundle streams' poll.
    static void PumpFrame()
    {
        FinishBackgroundJobs();
        GetPreloadManager().UpdatePreloading();
        UpdateStreamedBundleDownloads();
    }

    // How long frames are pumped for what background threads do: far beyond what a busy machine
    // takes. A count of frames would not do, as a frame takes next to no time.
    static constexpr auto kPumpLimit = std::chrono::seconds(30);

    // Pumps frames until the condition holds; false when it still does not after the limit.
    static bool PumpUntil(const std::function<bool()>& condition)
    {
        return PollUntil(
            condition,
            [] {
                PumpFrame();
                std::this_thread::yield();
            },
            kPumpLimit);
    }

    std::string EntryPath(const std::string& url, const Hash128& version) const
    {
        return m_Paths.Shared() + "/" + Cache::GetEntryName(url, version);
    }

    ScriptedWebConnections m_Connections;
    CacheTestPaths m_Paths;
    std::optional<ScopedCacheStartUp> m_Cache;
};
