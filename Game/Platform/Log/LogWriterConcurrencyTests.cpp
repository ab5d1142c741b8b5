/*
 * Runs the logger with its real writer thread against a fake engine and checks what ends up in the
 * log file and on the engine's console. Results that depend on the thread are polled up to a
 * deadline, because nothing else tells a test when a pass is done. In each test the engine is
 * declared before the writer, so it is destroyed after it and outlives the thread that calls into
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

#include "Game/Platform/Log/LogTestSupport.h"

namespace GamePlatform {
namespace {

using LogTest::FakeEngine;

// How long a test waits for the writer thread before it gives up: far beyond what a busy machine takes.
constexpr auto kLogWriterWait = std::chrono::seconds(30);

// Turns each byte into one UTF-16 unit, which is right for ASCII text only.
std::u16string Ascii(const std::string& text)
{
    return std::u16string(text.begin(), text.end());
}

// Waits, within a bound, until the file holds the line.
bool WaitForLine(const FakeEngine& engine, const std::u16string& line)
{
    const auto deadline = std::chrono::steady_clock::now() + kLogWriterWait;
    while (std::chrono::steady_clock::now() < deadline)
    {
        // Reads the whole file afresh on each round; a line the thread has not yet written is
        // found on a later one.
        const auto lines = engine.FileLines();
        if (std::find(lines.begin(), lines.end(), line) != lines.end())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

TEST(LogWriterConcurrency, TheWriterThreadWritesQueuedLinesWithoutAFlushCall)
{
    FakeEngine engine;
    LogWriter writer(engine.Environment(8, /*writerThread=*/true));
    writer.Log(u"from the game");
    // The stamp is the fake engine's fixed time, so the full line can be compared.
    EXPECT_TRUE(WaitForLine(engine, u"[9:5:3.7] from the game"));
}

TEST(LogWriterConcurrency, LinesFromManyThreadsAndTheEngineArriveWholeAndOnce)
{
    constexpr int kThreads = 4, kLinesEach = 200, kEngineLines = 100;
    FakeEngine engine;
    {
        LogWriter writer(engine.Environment(8, /*writerThread=*/true));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&writer, t] {
                for (int i = 0; i < kLinesEach; ++i)
                    writer.Log(Ascii("line " + std::to_string(t) + "-" + std::to_string(i)), u"T");
            });
        threads.emplace_back([&engine] {
            for (int i = 0; i < kEngineLines; ++i)
                engine.Log(LogWriter::kEngineWarning, Ascii("engine " + std::to_string(i)), u"");
        });
        for (std::thread& thread : threads)
            thread.join();
        writer.Close();
    }
    std::multiset<std::u16string> lines;
    // Empty lines only end batches, and how many batches the thread makes depends on timing, so
    // they are left out of the count.
    for (const std::u16string& line : engine.FileLines())
        if (!line.empty())
            lines.insert(line);
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kLinesEach; ++i)
            EXPECT_EQ(lines.count(Ascii("[9:5:3.7][T] line " + std::to_string(t) + "-" + std::to_string(i))), 1u);
    for (int i = 0; i < kEngineLines; ++i)
        EXPECT_EQ(lines.count(Ascii("engine " + std::to_string(i))), 1u);
    // 4 * 200 + 100 = 900. The counts above prove each line arrived once; the total proves there
    // is nothing else, such as a torn piece or the logger's own start line.
    EXPECT_EQ(lines.size(), static_cast<size_t>(kThreads * kLinesEach + kEngineLines));
}

TEST(LogWriterConcurrency, AfterCloseTheWriterThreadClosesTheFileAndLogsItsEnd)
{
    FakeEngine engine;
    LogWriter writer(engine.Environment(8, /*writerThread=*/true));
    writer.Log(u"last");
    writer.Close();
    const auto deadline = std::chrono::steady_clock::now() + kLogWriterWait;
    // The end line comes from the writer thread, possibly after Close has returned, so the console
    // is polled for it.
    auto ended = [&] {
        const auto console = engine.Console();
        return std::any_of(console.begin(), console.end(),
                           [](const LogTest::ConsoleMessage& m) { return m.text == LogWriter::kEndLine; });
    };
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(ended());
    // The end line has been seen, so the file is closed and this engine line must not reach it.
    engine.Log(LogWriter::kEngineLog, u"after the end", u"");
    const auto lines = engine.FileLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"[9:5:3.7] last"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), u"after the end"), lines.end());
}

// Destroyed as the process ends, after the engine: the thread ends without reaching its console.
TEST(LogWriterConcurrency, ALoggerDestroyedWithoutCloseEndsItsThreadWithoutEchoingToTheConsole)
{
    FakeEngine engine;
    {
        LogWriter writer(engine.Environment(8, /*writerThread=*/true));
        writer.Log(u"last");
    }
    // One look without polling: it relies on the thread having ended by the time the destructor
    // returns.
    const auto console = engine.Console();
    EXPECT_TRUE(std::none_of(console.begin(), console.end(),
                             [](const LogTest::ConsoleMessage& m) { return m.text == LogWriter::kEndLine; }));
}

} // namespace
} // namespace GamePlatform
