/*
 * Checks the asynchronous read service through its process-wide functions: ranges, failures,
 * polling, the file cache, requests from several threads, and running without a read thread. The
 * fixture creates the service before each test and destroys it afterwards, so a test starts with
 * an empty cache. Two tests remove a file's name while the service holds the file open, which
 * tells a cached file from a newly opened one; this relies on POSIX removal.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FilesTestSupport.h"
#include "Testing/LogCapture.h"
#include "Testing/ThreadCreationRefused.h"

namespace
{
class AsyncReadManagerTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        CreateAsyncReadManager();
    }
    void TearDown() override
    {
        // Destroyed before the base fixture is torn down, so the service has closed its files by
        // then.
        DestroyAsyncReadManager();
        FileSystemTest::TearDown();
    }

    std::string MakeFile(const std::string& name, const std::string& text)
    {
        const std::string path = m_Root + "/" + name;
        WriteDiskFile(path, text);
        return path;
    }

    // Queues a read and waits for it; the status it completed with.
    int32_t Read(const std::string& path, uint64_t offset, uint64_t size, std::string* text = nullptr)
    {
        // The buffer and the command can be locals because the wait returns only when the service
        // has finished with both.
        std::vector<char> buffer(size_t(size), '\0');
        AsyncReadCommand command;
        command.path = path;
        command.buffer = buffer.data();
        command.offset = offset;
        command.size = size;
        AsyncReadRequest(command);
        AsyncReadWaitDone(command);
        if (text)
            text->assign(buffer.begin(), buffer.end());
        return command.status;
    }
};
} // namespace

TEST_F(AsyncReadManagerTest, ReadsTheRangeAndWaitingAgainReturnsAtOnce)
{
    const std::string path = MakeFile("a.bin", "0123456789");
    std::vector<char> buffer(4);
    AsyncReadCommand command;
    EXPECT_EQ(command.status, kAsyncReadNeverQueued);
    command.path = path;
    command.buffer = buffer.data();
    // Offset 3 and size 4 select the bytes at 3 to 6, which are "3456".
    command.offset = 3;
    command.size = 4;
    AsyncReadRequest(command);
    AsyncReadWaitDone(command);
    EXPECT_EQ(command.status, kAsyncReadCompleted);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "3456");
    // The status is no longer queued, so this wait returns before it reaches the semaphore. It
    // would block there, since a completion signals at most once.
    AsyncReadWaitDone(command);
    EXPECT_EQ(command.status, kAsyncReadCompleted);
    EXPECT_FALSE(command.waiting);
}

TEST_F(AsyncReadManagerTest, APolledStatusMovesFromQueuedToItsResult)
{
    const std::string path = MakeFile("b.bin", "0123456789");
    std::vector<char> buffer(20);
    AsyncReadCommand command;
    command.path = path;
    command.buffer = buffer.data();
    // Asks for 20 bytes of a 10-byte file, so the polling must end in a failure.
    command.size = 20;
    AsyncReadRequest(command);
    // Nobody waits, so Complete sends no signal and the status alone tells that the command is
    // done.
    while (AsyncReadGetStatus(command) == kAsyncReadQueued)
        std::this_thread::yield();
    EXPECT_EQ(AsyncReadGetStatus(command), kAsyncReadFailed);
}

TEST_F(AsyncReadManagerTest, ShortReadsMissingFilesAndUnknownOperationsFail)
{
    const std::string path = MakeFile("a.bin", std::string(200, 'x'));
    // Only 50 of the 100 bytes lie before the end of the 200-byte file.
    EXPECT_EQ(Read(path, 150, 100), kAsyncReadFailed);

    LogCapture capture;
    EXPECT_EQ(Read(m_Root + "/missing.bin", 0, 1), kAsyncReadFailed);
    EXPECT_EQ(capture.CountMessage("Could not open file " + m_Root + "/missing.bin for read"), 1u);

    AsyncReadCommand command;
    // No operation has the value 7, so Execute takes its default case and never looks at the path
    // or the buffer.
    command.operation = 7;
    AsyncReadRequest(command);
    AsyncReadWaitDone(command);
    EXPECT_EQ(command.status, kAsyncReadFailed);
}

TEST_F(AsyncReadManagerTest, ReadsOfOnePathKeepItsFileOpenUntilItIsClosed)
{
    const std::string path = MakeFile("a.bin", "kept open");
    ASSERT_EQ(Read(path, 0, 4), kAsyncReadCompleted);
    // The open file outlives its name, so a second read only succeeds through the cache.
    std::remove(path.c_str());
    std::string text;
    EXPECT_EQ(Read(path, 5, 4, &text), kAsyncReadCompleted);
    EXPECT_EQ(text, "open");

    // Closing drops the open file, so the next read must open the path by its name, which no
    // longer exists.
    AsyncReadCloseFile(path);
    LogCapture capture;
    EXPECT_EQ(Read(path, 0, 4), kAsyncReadFailed);
}

TEST_F(AsyncReadManagerTest, TheSixthFileReplacesTheLeastRecentlyUsed)
{
    std::vector<std::string> paths;
    for (int i = 0; i < 6; ++i)
        paths.push_back(MakeFile("f" + std::to_string(i), "file " + std::to_string(i)));
    // The first five paths fill the entries with stamps 1 to 5; the sixth replaces paths[0], which
    // has stamp 1.
    for (const std::string& path : paths)
        ASSERT_EQ(Read(path, 0, 6), kAsyncReadCompleted);
    std::remove(paths[0].c_str());
    std::remove(paths[1].c_str());
    LogCapture capture;
    // paths[1] must be read first. A read of paths[0] frees the oldest entry before its open
    // fails, and that entry would be the one of paths[1].
    EXPECT_EQ(Read(paths[1], 0, 6), kAsyncReadCompleted);
    EXPECT_EQ(Read(paths[0], 0, 6), kAsyncReadFailed);
}

TEST_F(AsyncReadManagerTest, CommandsFromSeveralThreadsAllComplete)
{
    const std::string path = MakeFile("shared.bin", "abcdefghijklmnopqrstuvwxyz");
    constexpr int kThreads = 3;
    constexpr int kReadsPerThread = 40;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        threads.emplace_back([&, t] {
            // The service keeps the address of each queued command, so the commands live on the
            // heap, where growth of the vector does not move them. The buffer has its full size
            // from the start for the same reason.
            std::vector<std::unique_ptr<AsyncReadCommand>> commands;
            std::vector<char> buffer(kReadsPerThread);
            for (int i = 0; i < kReadsPerThread; ++i)
            {
                auto command = std::make_unique<AsyncReadCommand>();
                command->path = path;
                command->buffer = &buffer[size_t(i)];
                // The offset wraps around the alphabet: command 30 reads offset 4 and expects 'e'.
                command->offset = uint64_t(i % 26);
                command->size = 1;
                AsyncReadRequest(*command);
                commands.push_back(std::move(command));
            }
            // Waiting starts only after all 40 commands are queued, so requests of the three
            // threads can mix in the queue, and a wait may meet a command that is already
            // complete.
            for (int i = 0; i < kReadsPerThread; ++i)
            {
                AsyncReadWaitDone(*commands[size_t(i)]);
                if (commands[size_t(i)]->status != kAsyncReadCompleted || buffer[size_t(i)] != char('a' + i % 26))
                    ++failures[size_t(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
}

TEST_F(AsyncReadManagerTest, WithoutItsThreadReadsRunOnTheirCallersAfterOneError)
{
    const std::string path = MakeFile("inline.bin", "abcdefghijklmnopqrstuvwxyz");
    // SetUp has already made a service, and CreateAsyncReadManager would return that one instead
    // of trying to start a thread again.
    DestroyAsyncReadManager();
    LogCapture log;
    {
        // The refusal is limited to this scope, because the test starts threads of its own further
        // down.
        ThreadCreationRefused refused;
        CreateAsyncReadManager();
    }
    EXPECT_EQ(log.CountMessage("Error creating thread 'AsyncReadManager': " + std::to_string(EAGAIN)), 1u);
    EXPECT_EQ(log.GetMessages().size(), 1u);

    // Completed before Request returns, in order, and from several callers at once.
    std::string text;
    EXPECT_EQ(Read(path, 2, 3, &text), kAsyncReadCompleted);
    EXPECT_EQ(text, "cde");
    constexpr int kThreads = 3;
    std::vector<int> failures(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i)
            {
                char byte = 0;
                AsyncReadCommand command;
                command.path = path;
                command.buffer = &byte;
                command.offset = uint64_t(i % 26);
                command.size = 1;
                AsyncReadRequest(command);
                if (command.status != kAsyncReadCompleted || byte != char('a' + i % 26))
                    ++failures[size_t(t)];
                // The command has already run inside the request, so this wait must return at once
                // instead of blocking for a signal.
                AsyncReadWaitDone(command);
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(kThreads, 0));
    // The close runs on this thread as well. The count after it is still 1, so neither the reads
    // nor the close logged anything more.
    AsyncReadCloseFile(path);
    EXPECT_EQ(log.GetMessages().size(), 1u);
}
