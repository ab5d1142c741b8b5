// The log writer in the running engine: its environment comes from the script API's real calls,
// the platform library's lines reach it through the platform log sink, and the engine's errors
// reach the file through the application's log event.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Game/Platform/Log/LogTestSupport.h"
#include "Game/Platform/Log/ScriptLogEnvironment.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Host/ScriptRuntime/ClassLib/DateTime.h"
#include "Runtime/Core/Utilities/DocumentsFolderTestSupport.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/InternalCalls.h"

namespace GamePlatform {
namespace {

using KolviEngine::Application;

// 09:05:03.007 on the first day of the calendar, with no offset to local time.
int64_t FixedUtcTicks()
{
    // (9 * 60 + 5) * 60 + 3 = 32703 seconds since midnight, plus 7 milliseconds; the log stamps
    // this as [9:5:3.7].
    return ((9 * 60 + 5) * 60 + 3) * sr::TimeSpan::kTicksPerSecond + 7 * sr::TimeSpan::kTicksPerMillisecond;
}
// With a zero offset local time equals UTC, so the stamp is the same in whatever zone the test
// machine is set to.
int64_t NoLocalOffset(int64_t)
{
    return 0;
}

// Isolates state that belongs to the whole process: the platform log sink, the clock behind
// DateTime, the application's log handler and the documents folder. The constructor and member
// initialisers replace it, and the destructor puts it back or clears it.
class ScriptLogEnvironmentTest : public ScriptApiTesting::EngineTest
{
protected:
    ScriptLogEnvironmentTest()
    {
        // Process ids are reused, so a folder left by an earlier run could have the same name.
        std::filesystem::remove_all(m_Documents.Path());
        sr::SetDateTimeSources(&FixedUtcTicks, &NoLocalOffset);
    }
    ~ScriptLogEnvironmentTest() override
    {
        SetLogSink(std::move(m_PreviousSink));
        // Drops the receivers the test registered, which would otherwise be called by engine lines
        // of later tests.
        Application::s_LogCallbackHandler = nullptr;
        KolviEngine::InternalCalls::Application_SetLogCallbackDefined(false);
        sr::SetDateTimeSources(nullptr, nullptr);
        // Members are destroyed after this body, so m_Documents can still give its path.
        std::filesystem::remove_all(m_Documents.Path());
    }

    // Without the thread, queued lines reach the file only when a test calls Flush, and no pass
    // runs between a test's steps.
    static LogEnvironment WithoutWriterThread()
    {
        LogEnvironment environment = ScriptLogEnvironment();
        environment.writerThread = false;
        return environment;
    }
    // The file's lines, read as the log writer's own tests read them.
    std::vector<std::u16string> FileLines(const LogWriter& writer) const
    {
        return LogTest::ReadLogLines(writer.FilePath());
    }

    // Takes the current sink out before the constructor's body runs and keeps it for the
    // destructor, so each test starts with none.
    LogSink m_PreviousSink = SetLogSink(nullptr);
    // The process id keeps test processes running side by side out of each other's folder.
    ScopedDocumentsFolder m_Documents{std::filesystem::temp_directory_path() /
                                      ("kolvi-script-log-" + std::to_string(::getpid()))};
};

TEST_F(ScriptLogEnvironmentTest, TheFileLivesInTheApplicationsPersistentFolder)
{
    LogWriter writer(WithoutWriterThread());
    // The expected path below holds only for this platform, so another value stops the test here.
    ASSERT_EQ(Application::get_platform(), 8) << "the phone platform keeps its log in the persistent folder";
    EXPECT_EQ(std::filesystem::path(writer.FilePath()),
              std::filesystem::path(Application::get_persistentDataPath()->ToUtf8()) / LogWriter::kFileName);
    EXPECT_TRUE(std::filesystem::exists(writer.FilePath()));
    EXPECT_NE(m_Log.CountMessage("Game log started"), 0u)
        << "the writer's own console line goes to the engine's log";
}

TEST_F(ScriptLogEnvironmentTest, PlatformLinesReachTheFileStampedWithTheClassLibrarysLocalTime)
{
    LogWriter writer(WithoutWriterThread());
    writer.InstallAsPlatformLogSink();
    // 25 bytes do not divide into whole MessageHeader records, so the conversion fails and logs a
    // line, which the sink passes to the writer with its source as the tag.
    const uint8_t threeRecordsAndAHalf[25] = {};
    EXPECT_FALSE(MessageSerializer::BytesToStructArray<MessageHeader>(threeRecordsAndAHalf).has_value());
    // Platform lines are queued like the game's own, unlike engine lines, and need this pass to
    // reach the file.
    writer.Flush();

    const std::vector<std::u16string> lines = FileLines(writer);
    ASSERT_FALSE(lines.empty());
    // rfind with position 0 can match only at the start, so this checks the prefix and leaves the
    // rest of the wording open.
    EXPECT_EQ(lines.front().rfind(u"[9:5:3.7][MessageSerializer] 25 bytes", 0), 0u)
        << sr::Utf16ToUtf8(lines.front());
}

TEST_F(ScriptLogEnvironmentTest, AnEngineErrorWritesItsMessageAndItsStackLine)
{
    std::u16string engineStack;
    // The stack text depends on the engine, so the test records what the engine hands out and
    // compares the file with that. The filter keeps other lines, such as the writer's start line,
    // from overwriting it.
    Application::add_logMessageReceived(KolviEngine::LogCallback::FromLambda(
        [&](sr::Ref<sr::String> text, sr::Ref<sr::String> stack, int32_t) {
            if (text->View() == u"the table is gone")
                engineStack = std::u16string(stack->View());
        }));
    LogWriter writer(WithoutWriterThread());
    KolviEngine::Debug::LogError(Text("the table is gone"));

    const std::vector<std::u16string> lines = FileLines(writer);
    const auto message = std::find(lines.begin(), lines.end(), u"the table is gone");
    ASSERT_NE(message, lines.end()) << "an engine line is written at once, before any writer pass";
    ASSERT_NE(message + 1, lines.end());
    EXPECT_EQ(*(message + 1), engineStack);
}

TEST_F(ScriptLogEnvironmentTest, LinesAfterTheWriterIsGoneAreDroppedSafely)
{
    {
        LogWriter writer(WithoutWriterThread());
        writer.InstallAsPlatformLogSink();
    }
    // The first late line goes to the platform sink, the second to the engine's receiver: the two
    // ways into a writer that is gone.
    WriteLog(LogLevel::Error, "NetClient", "a late line");
    KolviEngine::Debug::LogError(Text("a late engine line"));
    // The engine's own log still gets the line; only the way into the file has ended.
    EXPECT_NE(m_Log.CountMessage("a late engine line"), 0u);
}

} // namespace
} // namespace GamePlatform
