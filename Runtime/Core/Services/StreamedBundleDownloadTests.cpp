#include "Runtime/Core/Services/StreamedBundleDownload.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
// A load operation that counts its references and records what it was told.
class OperationDouble : public StreamedBundleOperation
{
public:
    explicit OperationDouble(std::string name) : name(std::move(name)) { s_Live.push_back(this); }
    ~OperationDouble() override { std::erase(s_Live, this); }

    void Release() override
    {
        if (--references == 0)
            delete this;
    }
    void SetCachePath(const std::string& path) override { cachePath = path; }
    void SetExpectedCRC(uint32_t crc) override { expectedCRC = crc; }
    void SetConvertOnWorkerThread(bool convert) override { convertOnWorker = convert; }
    void SetPriority(int32_t value) override { priority = value; }
    bool FeedStream(const void*, size_t size) override
    {
        fed += size;
        return !refuseChunks;
    }
    bool FinishStream() override
    {
        finished = true;
        // What another thread may do between the operation's end and the record's verdict.
        if (whileFinishing)
            whileFinishing();
        return !failFinish;
    }
    bool IsDone() const override { return finished; }
    bool HasCachePath() const override { return !cachePath.empty(); }
    std::string GetErrorText() const override { return "CRC Mismatch"; }
    uint64_t GetArchiveFileSize() const override { return fed; }
    int32_t GetAssetBundleInstanceID() const override { return 4711; }

    std::string name;
    int32_t references = 2;
    std::string cachePath;
    uint32_t expectedCRC = 0;
    bool convertOnWorker = false;
    int32_t priority = 0;
    size_t fed = 0;
    bool finished = false;
    bool refuseChunks = false;
    bool failFinish = false;
    std::function<void()> whileFinishing;

    static inline std::vector<OperationDouble*> s_Live;
};

class StreamedBundleDownloadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetStreamedBundleServices({[](const std::string& url) -> StreamedBundleOperation* { return new OperationDouble(url); },
                                   [](const std::string& url, const Hash128& version) {
                                       return "/Caches/" + url + "/" + std::to_string(version.u64[0]);
                                   }});
        CreateStreamedBundleDownloadList();
    }
    void TearDown() override
    {
        DestroyStreamedBundleDownloadList();
        SetStreamedBundleServices({});
    }

    static StreamedBundleDownload* Make(bool useCache = false)
    {
        return StreamedBundleDownload::Create("http://host/a.bundle", Hash128{{7, 0}}, 0x1234, useCache);
    }
    static OperationDouble& LastOperation() { return *OperationDouble::s_Live.back(); }
};

TEST_F(StreamedBundleDownloadTest, ARecordIsListedFromConstructionAndItsLastReleaseDestroysIt)
{
    StreamedBundleDownload* record = Make();
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(record->IsListed());
    EXPECT_EQ(record->GetReferenceCount(), 0);
    OperationDouble& operation = LastOperation();
    EXPECT_EQ(operation.name, "http://host/a.bundle");
    EXPECT_EQ(operation.expectedCRC, 0x1234u);
    EXPECT_TRUE(operation.convertOnWorker);
    EXPECT_TRUE(operation.cachePath.empty());

    record->Retain();
    record->Retain();
    record->Release();
    EXPECT_TRUE(record->IsListed());
    EXPECT_EQ(record->GetReferenceCount(), 1);
    record->Release();
    // The operation nobody else retained went with both of the record's references.
    EXPECT_TRUE(OperationDouble::s_Live.empty());
}

TEST_F(StreamedBundleDownloadTest, AFinishedDownloadIsMarkedReadyAndHandsOutItsBundleOnce)
{
    StreamedBundleDownload* record = Make(true);
    record->Retain();
    OperationDouble& operation = LastOperation();
    EXPECT_EQ(operation.cachePath, "/Caches/http://host/a.bundle/7");
    operation.references += 1; // a script still holds the operation
    record->Feed("abcd", 4, 0);
    record->Feed("ef", 2, 1);
    EXPECT_EQ(record->GetReceivedBytes(), 6);
    EXPECT_TRUE(record->HasStreamEnded());
    EXPECT_TRUE(record->IsCached());
    EXPECT_FALSE(record->IsDone());

    UpdateStreamedBundleDownloads();
    EXPECT_TRUE(record->IsReady());
    EXPECT_FALSE(record->IsListed());
    EXPECT_TRUE(record->IsDone());
    EXPECT_EQ(record->GetAssetBundleInstanceID(), 4711);
    EXPECT_FALSE(record->HoldsOperation());
    EXPECT_EQ(operation.references, 1);
    EXPECT_EQ(record->GetAssetBundleInstanceID(), 4711);
    // Unlisted and without its operation: the release touches neither.
    record->Release();
    EXPECT_EQ(operation.references, 1);
    operation.Release();
}

TEST_F(StreamedBundleDownloadTest, ARefusedChunkOrFailedFinishFailsTheRecordWithTheOperationsText)
{
    for (bool refuseChunk : {true, false})
    {
        StreamedBundleDownload* record = Make(true);
        record->Retain();
        LastOperation().refuseChunks = refuseChunk;
        LastOperation().failFinish = !refuseChunk;
        record->Feed("xyz", 3, refuseChunk ? 0 : 1);
        EXPECT_TRUE(record->IsFailed());
        EXPECT_TRUE(record->IsDone());
        EXPECT_FALSE(record->IsCached());
        EXPECT_EQ(record->GetErrorText(), "CRC Mismatch");
        // A failed record stays listed.
        UpdateStreamedBundleDownloads();
        EXPECT_TRUE(record->IsListed());
        record->Release();
    }
    EXPECT_TRUE(OperationDouble::s_Live.empty());
}

// The frame poll may run while the feeding thread finishes the stream; a load that is about to
// fail must not be marked ready, or the download would count as done without its error.
TEST_F(StreamedBundleDownloadTest, AFramePollDuringAFailingFinishLeavesTheRecordUndoneUntilItFails)
{
    StreamedBundleDownload* record = Make(true);
    record->Retain();
    OperationDouble& operation = LastOperation();
    operation.failFinish = true;
    bool doneDuringFinish = true;
    operation.whileFinishing = [&] {
        UpdateStreamedBundleDownloads();
        doneDuringFinish = record->IsDone();
    };
    record->Feed("xyz", 3, 1);
    EXPECT_FALSE(doneDuringFinish);
    EXPECT_FALSE(record->IsReady());
    EXPECT_TRUE(record->IsFailed());
    EXPECT_EQ(record->GetErrorText(), "CRC Mismatch");
    record->Release();
}

TEST_F(StreamedBundleDownloadTest, WithoutTheCacheTheCachedFlagEndsFalse)
{
    StreamedBundleDownload* record = Make(false);
    record->Retain();
    record->Feed("a", 1, 1);
    EXPECT_TRUE(LastOperation().cachePath.empty());
    EXPECT_FALSE(record->IsCached());
    EXPECT_FALSE(record->IsFailed());
    record->Release();
}

TEST_F(StreamedBundleDownloadTest, CleanUpReleasesEveryListedRecordOnceAndUnlistsTheSurvivors)
{
    StreamedBundleDownload* once = Make();
    StreamedBundleDownload* twice = Make();
    once->Retain();
    twice->Retain();
    twice->Retain();
    DestroyStreamedBundleDownloadList();
    EXPECT_FALSE(StreamedBundleDownloadListExists());
    ASSERT_EQ(OperationDouble::s_Live.size(), 1u);
    EXPECT_FALSE(twice->IsListed());
    EXPECT_EQ(twice->GetReferenceCount(), 1);
    EXPECT_EQ(Make(), nullptr);
    twice->Release();
    EXPECT_TRUE(OperationDouble::s_Live.empty());
}
} // namespace
