// The event dispatcher's blocks, filled on the main thread while its job saves and hands on a
// dispatched block on the queue's worker: every entry is uploaded exactly once.
#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <string>

#include "Runtime/Files/FilesTestSupport.h"
#include "Runtime/Network/CloudWebServices.h"

namespace
{
using namespace CloudService;

struct CollectingUploader final : BlockUploader
{
    void Upload(const EventBlock& block) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const CloudService::EventEntry& entry : block.entries)
            uploaded.push_back(entry.text);
    }
    std::mutex mutex;
    std::vector<std::string> uploaded;
};

using CloudEventsConcurrencyTest = FileSystemTest;

TEST_F(CloudEventsConcurrencyTest, EntriesAddedWhileABlockIsDispatchedAreUploadedOnce)
{
    CollectingUploader uploader;
    EventDispatcher dispatcher(m_Root, 0, &uploader);
    int added = 0;
    double now = 0.0;
    for (int round = 0; round < 40; ++round)
    {
        for (int i = 0; i < 25; ++i)
            dispatcher.AddEntry("entry " + std::to_string(added++));
        dispatcher.Step(now += 1.0);
        dispatcher.Step(now += 1.0); // quiet: the block is handed to the worker
        for (int i = 0; i < 25; ++i)
            dispatcher.AddEntry("entry " + std::to_string(added++)); // while the worker may run
        if (round % 4 == 3)
            dispatcher.WaitForJobs();
    }
    for (int i = 0; i < 4; ++i)
    {
        dispatcher.Step(now += 1.0);
        dispatcher.Step(now += 1.0);
        dispatcher.WaitForJobs();
    }
    std::lock_guard<std::mutex> lock(uploader.mutex);
    EXPECT_EQ(uploader.uploaded.size(), size_t(added));
    EXPECT_EQ(std::set<std::string>(uploader.uploaded.begin(), uploader.uploaded.end()).size(), size_t(added));
}
} // namespace
