#include "Game/Platform/Runtime/FileLoadTask.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "Game/Platform/TestSupport/LogRecorder.h"

namespace GamePlatform {
namespace {

class FileLoadTaskTest : public ::testing::Test
{
protected:
    FileLoadTaskTest() { std::filesystem::create_directories(m_Folder); }
    ~FileLoadTaskTest() override { std::filesystem::remove_all(m_Folder); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_Folder / name).string();
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    struct Seen
    {
        bool isError;
        std::optional<std::vector<uint8_t>> data;
    };
    static void Join(const std::shared_ptr<FileLoadTask>& task)
    {
        ASSERT_TRUE(task->Thread());
        EXPECT_TRUE(task->Thread()->JoinFor(std::chrono::seconds(10)));
    }

    std::filesystem::path m_Folder =
        std::filesystem::temp_directory_path() / ("kolvi-file-load-" + std::to_string(::getpid()));
    LogRecorder m_Lines;
};

TEST_F(FileLoadTaskTest, TwoLoadsOfOnePathShareOneThreadAndOneCallback)
{
    // The first load is under way only until its thread has read the file and freed the path, which
    // a busy machine may let it do before the second start; such a round shows nothing and is run
    // again on a path of its own.
    for (int round = 0; round < 100; ++round)
    {
        const std::string path = Write("bundle" + std::to_string(round) + ".bin", "ABC");
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        std::vector<Seen> seen;
        int secondCalls = 0;
        auto first = FileLoadTask::Start(path, [&](FileLoadTask& task) {
            released.wait();
            seen.push_back({task.IsError, task.Data});
        });
        auto second = FileLoadTask::Start(path, [&](FileLoadTask&) { ++secondCalls; });
        EXPECT_EQ(FileLoadTask::GetProgress(path), 0.0f);
        if (second->Thread())
        {
            release.set_value();
            Join(first);
            Join(second);
            continue;
        }
        // The second start found the path under way: it never runs, the first caller's callback
        // serves the path.
        release.set_value();
        Join(first);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_FALSE(seen[0].isError);
        EXPECT_EQ(seen[0].data, (std::vector<uint8_t>{'A', 'B', 'C'}));
        EXPECT_EQ(secondCalls, 0);
        EXPECT_FALSE(second->Thread()) << "the second task never runs";
        EXPECT_FALSE(FileLoadTask::IsLoading(path));
        EXPECT_FALSE(first->Data) << "the bytes are the callback's to take";
        EXPECT_EQ(FileLoadTask::GetProgress(path), 0.0f);
        return;
    }
    FAIL() << "in no round was the first load still under way when the second started";
}

// A load finishing wakes whoever waits for it, and that one may load the path again at once.
TEST_F(FileLoadTaskTest, ALoadOfThePathStartedFromTheCallbackIsANewLoadThatCallsBack)
{
    const std::string path = Write("bundle.bin", "ABC");
    std::shared_ptr<FileLoadTask> again;
    std::promise<bool> secondCalledBack;
    auto first = FileLoadTask::Start(path, [&](FileLoadTask&) {
        EXPECT_FALSE(FileLoadTask::IsLoading(path)) << "the path is free once its load has ended";
        again = FileLoadTask::Start(path, [&](FileLoadTask& task) { secondCalledBack.set_value(!task.IsError); });
    });
    Join(first);
    ASSERT_TRUE(again);
    ASSERT_TRUE(again->Thread()) << "the second load runs";
    std::future<bool> result = secondCalledBack.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    EXPECT_TRUE(result.get());
    Join(again);
}

TEST_F(FileLoadTaskTest, AMissingFileIsAnErrorAndAnEmptyFileIsEmptyData)
{
    std::vector<Seen> seen;
    std::mutex lock;
    auto record = [&](FileLoadTask& task) {
        std::lock_guard guard(lock);
        seen.push_back({task.IsError, task.Data});
    };
    auto missing = FileLoadTask::Start((m_Folder / "missing.bin").string(), record);
    Join(missing);
    auto empty = FileLoadTask::Start(Write("empty.bin", ""), record);
    Join(empty);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(seen[0].isError);
    EXPECT_FALSE(seen[0].data);
    EXPECT_FALSE(seen[1].isError);
    ASSERT_TRUE(seen[1].data);
    EXPECT_TRUE(seen[1].data->empty());
    EXPECT_EQ(m_Lines.CountContaining("no file to load at"), 1u);
    EXPECT_FALSE(FileLoadTask::IsLoading((m_Folder / "missing.bin").string()));
}

} // namespace
} // namespace GamePlatform
