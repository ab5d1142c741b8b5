/*
 * Checks the logger's file format, naming, batching and console echo against a fake engine with a
 * fixed clock, in most tests without the writer thread. Lines given to Log wait in the queue until
 * the test calls Flush or Close, so the exact file content can be compared, including the empty
 * line that ends each batch. Lines the engine logs take the other path, through the receiver
 * straight into the file, and are read back without a Flush.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "Game/Platform/Log/LogTestSupport.h"
#include "Testing/ThreadCreationRefused.h"

namespace GamePlatform {
namespace {

using Lines = std::vector<std::u16string>;
using LogTest::FakeEngine;

TEST(LogWriter, TheFileStartsWithTheByteOrderMarkAndHoldsUtf16LittleEndianText)
{
    FakeEngine engine;
    LogWriter writer(engine.Environment());
    writer.Log(u"牌局 A");
    writer.Flush();
    const std::vector<uint8_t> bytes = engine.FileBytes();
    ASSERT_GE(bytes.size(), 2u);
    // FF FE is the byte order mark of UTF-16 little-endian; a big-endian file would begin FE FF.
    EXPECT_EQ(bytes[0], 0xFF);
    EXPECT_EQ(bytes[1], 0xFE);
    EXPECT_EQ(engine.FileLines(), (Lines{u"[9:5:3.7] 牌局 A", u""}));
    // Low byte first: U+5C40, the second ideograph, is 40 5C, then the space 20 00, 'A' 41 00 and
    // the newline 0A 00.
    const std::vector<uint8_t> expectedTail{0x40, 0x5C, 0x20, 0x00, 0x41, 0x00, 0x0A, 0x00};
    // The slice below starts ten bytes from the end; without this check a short file would put its
    // iterator before the beginning.
    ASSERT_GE(bytes.size(), expectedTail.size() + 2);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 10, bytes.end() - 2), expectedTail); // before the batch's empty line
}

TEST(LogWriter, EachStartBeginsANewFile)
{
    FakeEngine engine;
    for (const char16_t* text : {u"first run", u"second run"})
    {
        LogWriter writer(engine.Environment());
        writer.Log(text);
        writer.Close();
    }
    // Only the second run's line is left: opening the same name again emptied what the first run
    // wrote.
    EXPECT_EQ(engine.FileLines(), (Lines{u"[9:5:3.7] second run", u""}));
}

// Runs side by side: while one writes its log, a second start neither empties nor joins that file
// but writes the next numbered name; once the first has ended, a start takes the first name again.
TEST(LogWriter, ARunStartedWhileAnotherWritesTakesTheNextFreeNameAndLeavesTheFirstWhole)
{
    FakeEngine engine;
    const std::filesystem::path second = engine.LogFile().parent_path() / "GameLog-2.txt";
    {
        LogWriter first(engine.Environment());
        first.Log(u"first run");
        first.Flush();
        {
            // Another process's engine: its console does not reach the first run's receiver.
            LogEnvironment otherProcess = engine.Environment();
            // With the console left in place, the second writer's start line would go through the
            // shared fake engine into the first writer's file and break the exact comparison
            // below.
            otherProcess.consoleLog = nullptr;
            LogWriter beside(std::move(otherProcess));
            EXPECT_EQ(beside.FilePath(), second.string());
            beside.Log(u"second run");
            beside.Flush();
            // The first run writes again while the second is open, so a line landing in the wrong
            // file would show in one of the two comparisons.
            first.Log(u"first run again");
            first.Flush();
            EXPECT_EQ(LogTest::ReadLogLines(second), (Lines{u"[9:5:3.7] second run", u""}));
        }
        EXPECT_EQ(engine.FileLines(), (Lines{u"[9:5:3.7] first run", u"", u"[9:5:3.7] first run again", u""}));
    }
    // Both earlier writers are destroyed by now and their locks released, so the search for a name
    // starts again at the unnumbered one and empties that file.
    LogWriter later(engine.Environment());
    EXPECT_EQ(later.FilePath(), engine.LogFile().string());
    later.Log(u"later run");
    later.Flush();
    EXPECT_EQ(engine.FileLines(), (Lines{u"[9:5:3.7] later run", u""}));
}

// Every name held: the run keeps no file and drops its lines, writing into none of the others.
TEST(LogWriter, ARunFindingEveryNameHeldKeepsNoFile)
{
    FakeEngine engine;
    // Keeps all the writers alive together; a destroyed one would give its name back and the extra
    // run would find it free.
    std::vector<std::unique_ptr<LogWriter>> running;
    for (int run = 0; run < LogWriter::kMaxConcurrentRuns; ++run)
    {
        running.push_back(std::make_unique<LogWriter>(engine.Environment()));
        ASSERT_FALSE(running.back()->FilePath().empty()) << "run " << run;
    }
    // The seventeenth run, one more than kMaxConcurrentRuns allows.
    LogWriter extra(engine.Environment());
    EXPECT_TRUE(extra.FilePath().empty());
    extra.Log(u"dropped");
    extra.Flush();
    // Searches for the text instead of comparing whole files, since the start lines of later
    // writers can reach earlier files through the shared engine.
    for (const std::unique_ptr<LogWriter>& writer : running)
        for (const std::u16string& line : LogTest::ReadLogLines(writer->FilePath()))
            EXPECT_EQ(line.find(u"dropped"), std::u16string::npos) << writer->FilePath();
}

// An empty tag is left out along with its brackets, so a second tag given alone stands directly
// after the time. The stamp 9:5:3.7 means 09:05:03.007: the 7 is milliseconds, not tenths of a
// second.
TEST(LogWriter, LinesCarryTheTimeWithoutPaddingAndOnlyTheTagsGiven)
{
    FakeEngine engine;
    LogWriter writer(engine.Environment());
    const std::u16string value = u"42";
    struct Case
    {
        std::function<void()> log;
        std::u16string line;
    };
    // LogWithStack adds no further line here because GetStackText returns an empty text. The last
    // case shows that an empty message still writes the stamp and the space after it.
    const Case cases[] = {
        {[&] { writer.Log(u"text"); }, u"[9:5:3.7] text"},
        {[&] { writer.Log(u"text", u"", {}); }, u"[9:5:3.7] text"},
        {[&] { writer.Info(u"text", u"Hall"); }, u"[9:5:3.7][Hall] text"},
        {[&] { writer.Log(u"text", u"", u"Net"); }, u"[9:5:3.7][Net] text"},
        {[&] { writer.LogWithStack(u"text", u"Hall", u"Net"); }, u"[9:5:3.7][Hall][Net] text"},
        {[&] { writer.LogException(u"failed", &value); }, u"[9:5:3.7][42] failed"},
        {[&] { writer.LogException(u"failed", nullptr); }, u"[9:5:3.7][null] failed"},
        {[&] { writer.Log({}); }, u"[9:5:3.7] "},
    };
    for (const Case& c : cases)
    {
        c.log();
        // Each case is flushed as a batch of its own, which puts an empty line after each one; the
        // loop below drops those before comparing.
        writer.Flush();
    }
    Lines written;
    for (const std::u16string& line : engine.FileLines())
        if (!line.empty())
            written.push_back(line);
    Lines expected;
    for (const Case& c : cases)
        expected.push_back(c.line);
    EXPECT_EQ(written, expected);
}

TEST(LogWriter, ThreeLinesBetweenTwoPassesAreOneBatchEndedByAnEmptyLine)
{
    FakeEngine engine;
    LogWriter writer(engine.Environment());
    // Were this pass to write its batch end regardless, the file would begin with an empty line
    // and the comparison would fail.
    writer.Flush(); // an empty queue writes nothing
    for (const char16_t* text : {u"one", u"two", u"three"})
        writer.Log(text);
    writer.Flush();
    writer.Log(u"four");
    // Close drains the queue as Flush does, so "four" becomes a second batch with its own empty
    // line.
    writer.Close();
    EXPECT_EQ(engine.FileLines(),
              (Lines{u"[9:5:3.7] one", u"[9:5:3.7] two", u"[9:5:3.7] three", u"", u"[9:5:3.7] four", u""}));
}

// Engine lines carry no time stamp and no closing empty line. Type 1, an assert, is written
// without its stack trace, unlike types 0 and 4.
TEST(LogWriter, EngineErrorsAndExceptionsAlsoWriteTheirStackTrace)
{
    struct Case
    {
        int type;
        Lines lines;
    };
    const Case cases[] = {
        {LogWriter::kEngineError, {u"message", u"stack"}},
        {LogWriter::kEngineException, {u"message", u"stack"}},
        {LogWriter::kEngineWarning, {u"message"}},
        {LogWriter::kEngineLog, {u"message"}},
        {1, {u"message"}},
    };
    for (const Case& c : cases)
    {
        // A new engine and writer for each case, so the file holds only that case's lines.
        FakeEngine engine;
        LogWriter writer(engine.Environment());
        ASSERT_EQ(engine.ReceiverCount(), 1u);
        engine.Log(c.type, u"message", u"stack");
        EXPECT_EQ(engine.FileLines(), c.lines) << "type " << c.type;
    }
}

// Echoing does not write to the file itself: the text goes to the engine's console, and the engine
// hands it back through the receiver. Level 1 is logged as an ordinary line, type 3, although
// engine type 1 is an assert.
TEST(LogWriter, EchoToConsoleLogsAtTheLevelsTypeAndReachesTheFileThroughTheEngine)
{
    struct Case
    {
        int level;
        int type; // -1: nothing logged
    };
    const Case cases[] = {{0, LogWriter::kEngineError}, {1, LogWriter::kEngineLog}, {2, LogWriter::kEngineWarning},
                          {3, LogWriter::kEngineLog},   {5, -1},                     {-1, -1}};
    for (const Case& c : cases)
    {
        FakeEngine engine;
        LogWriter writer(engine.Environment());
        // The writer has already put its start line on the console, so only the growth from here
        // counts.
        const size_t before = engine.Console().size();
        writer.EchoToConsole(u"echo", c.level);
        const std::vector<LogTest::ConsoleMessage> console = engine.Console();
        if (c.type < 0)
        {
            EXPECT_EQ(console.size(), before) << "level " << c.level;
            // The file is quite empty here, which also shows that the writer's own start line is
            // not written to it.
            EXPECT_TRUE(engine.FileLines().empty()) << "level " << c.level;
            continue;
        }
        ASSERT_EQ(console.size(), before + 1) << "level " << c.level;
        EXPECT_EQ(console.back().type, c.type);
        EXPECT_EQ(console.back().text, u"echo");
        EXPECT_EQ(engine.FileLines().front(), u"echo");
    }
}

TEST(LogWriter, APlatformWithoutALogPathDropsItsLines)
{
    FakeEngine engine;
    LogWriter writer(engine.Environment(/*platform=*/9));
    writer.Log(u"dropped");
    writer.Close();
    EXPECT_TRUE(writer.FilePath().empty());
    EXPECT_FALSE(std::filesystem::exists(engine.LogFile()));
    // No receiver is registered when no file is open, so the engine's lines are not sent to a
    // closed logger.
    EXPECT_EQ(engine.ReceiverCount(), 0u);
    ASSERT_FALSE(engine.Console().empty());
    // The start line goes to the console even on a platform that gets no file.
    EXPECT_EQ(engine.Console().front().text, LogWriter::kStartLine);
}

TEST(LogWriter, APhoneWithoutADataFolderKeepsNoFile)
{
    FakeEngine engine;
    LogEnvironment environment = engine.Environment(/*platform=*/8);
    // The platform has a log path, but the folder it is built from comes back empty; the writer
    // then stays closed just as on an unknown platform.
    environment.persistentDataPath = [] { return std::string(); };
    LogWriter writer(std::move(environment));
    writer.Log(u"dropped");
    writer.Close();
    EXPECT_TRUE(writer.FilePath().empty());
    EXPECT_FALSE(std::filesystem::exists(engine.LogFile()));
    EXPECT_EQ(engine.ReceiverCount(), 0u);
}

TEST(LogWriter, TheDesktopPlayerLogsNextToTheDataFolderWhenAskedTo)
{
    FakeEngine engine;
    // The flag is static and read by every writer in the process, so it is set before the
    // constructor chooses its path and put back at the end for the tests that follow.
    LogWriter::useRelativeFolderOnDesktop = false;
    {
        LogWriter writer(engine.Environment(/*platform=*/2));
        EXPECT_EQ(writer.FilePath(),
                  (engine.LogFile().parent_path() / LogWriter::kRelativeFolder / LogWriter::kFileName).string());
        writer.Log(u"desktop");
        writer.Flush();
        // Opened while the writer still holds the file, which proves only that it exists at that
        // path and can be read.
        std::ifstream in(writer.FilePath(), std::ios::binary);
        EXPECT_TRUE(in.good());
    }
    LogWriter::useRelativeFolderOnDesktop = true;
}

TEST(LogWriter, AWriterTheSystemGivesNoThreadSaysSoKeepsItsLinesForFlushAndItsReceiverOutlivesItSafely)
{
    FakeEngine engine;
    {
        // Declared outside the inner scope so that the writer lives on after thread creation works
        // again; only its constructor meets the refusal.
        std::unique_ptr<LogWriter> writer;
        {
            ThreadCreationRefused refused;
            writer = std::make_unique<LogWriter>(engine.Environment(8, /*writerThread=*/true));
        }
        const auto console = engine.Console();
        EXPECT_TRUE(std::any_of(console.begin(), console.end(), [](const auto& message) {
            return message.text.find(u"thread could not start") != std::u16string::npos;
        }));
        writer->Log(u"kept for the flush");
        writer->Flush();
        // Looks for the one line instead of comparing the file, as the notice about the thread may
        // have come in through the engine's receiver too.
        const Lines lines = engine.FileLines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), u"[9:5:3.7] kept for the flush"), lines.end());
    }
    // The engine's receivers outlive the writer; a line through them reaches nothing that is gone.
    engine.Log(1, u"after the writer", u"");
    // The count is still 1: destroying the writer does not remove the receiver from the engine, it
    // only cuts what the receiver calls through.
    EXPECT_EQ(engine.ReceiverCount(), 1u);
}

} // namespace
} // namespace GamePlatform
