#pragma once
// The game's logger: stamps each line with the local time and up to two tags, queues it, and a
// background writer thread appends the queued lines to a UTF-16LE log file made fresh at each
// start. Every message of the engine's log goes to the same file at once. A run holds its file
// locked while it writes: a second run at the same time takes the next free numbered name
// ("GameLog-2.txt", ...) rather than emptying or joining the first run's file.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "Game/Platform/Threads/PlatformLog.h"

namespace GamePlatform {

// The local time of day a line is stamped with.
struct LocalTimeOfDay
{
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// What the logger asks of the engine. Every member may be left empty; a test fills them with its
// own doubles.
struct LogEnvironment
{
    // The engine's log receiver: message, stack trace, log type (0 error, 1 assert, 2 warning,
    // 3 log, 4 exception).
    using LogReceiver = std::function<void(std::u16string_view message, std::u16string_view stackTrace, int type)>;

    std::function<int()> platform;                  // 8 iPhone, 11 Android, 2 desktop player, 0 and 7 editors
    std::function<std::string()> persistentDataPath; // no trailing separator
    std::function<std::string()> dataPath;
    std::function<void(int type, std::u16string_view text)> consoleLog; // the engine's own log
    std::function<void(LogReceiver)> addLogReceiver;
    std::function<LocalTimeOfDay()> localTime;       // empty: the system's local time
    // Without the writer thread the lines wait for Flush or Close (tests drive the passes).
    bool writerThread = true;
};

class LogWriter
{
public:
    static constexpr const char* kFileName = "GameLog.txt";
    static constexpr const char* kRelativeFolder = "Logs";
    // How many runs at once may log into one folder, each under its own name.
    static constexpr int kMaxConcurrentRuns = 16;
    static constexpr int kEngineError = 0, kEngineWarning = 2, kEngineLog = 3, kEngineException = 4;

    // Opens the log for the environment's platform (Init); a platform without a log path leaves
    // the logger closed, and its lines are dropped.
    explicit LogWriter(LogEnvironment environment);
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // The process-wide logger; the first call creates it over the environment set before (the
    // script API's by default) and installs it as the platform log sink.
    static LogWriter& GetInstance();
    static void SetEnvironment(LogEnvironment environment);
    // On the desktop player, log to the editors' relative folder (set initially).
    static inline std::atomic<bool> useRelativeFolderOnDesktop{true};

    void Log(std::u16string_view text, std::u16string_view tag1 = {}, std::u16string_view tag2 = {});
    void Info(std::u16string_view text, std::u16string_view tag1 = {}, std::u16string_view tag2 = {});
    void LogWithStack(std::u16string_view text, std::u16string_view tag1 = {}, std::u16string_view tag2 = {});
    // The value's text is the first tag; a null value (nullptr) is written as kNullValueText.
    void LogException(std::u16string_view text, const std::u16string* valueText);
    void Write(std::u16string_view text, std::u16string_view tag1, std::u16string_view tag2, bool withStack);

    // Levels 0 error, 2 warning, 1 and 3 log; any other level does nothing.
    void EchoToConsole(std::u16string_view text, int level);

    // Drains the queue into the file as one batch followed by an empty line.
    void Flush();
    // Flushes on the caller's thread, then lets the writer thread close the file and end.
    void Close();
    static std::u16string GetStackText() { return {}; }

    // The engine's log receiver: the message, and for errors and exceptions the stack trace.
    void OnEngineLog(std::u16string_view message, std::u16string_view stackTrace, int type);

    // Makes this logger the sink of the platform library's lines at `lowest` and above, each
    // tagged with its source; error lines carry the stack text. The logger lets go of the sink
    // (and of the engine's receiver) when it is destroyed, so late lines are dropped, never
    // written through a dead logger.
    void InstallAsPlatformLogSink(LogLevel lowest = LogLevel::Info);
    void OnPlatformLine(LogLevel level, std::string_view tag, std::string_view text);

    // The path of the log file this run writes; empty when the platform has none or every name
    // is held by another run.
    const std::string& FilePath() const { return m_Path; }

    static constexpr std::u16string_view kNullValueText = u"null";
    static constexpr std::u16string_view kStartLine = u"Game log started";
    static constexpr std::u16string_view kEndLine = u"Game log ended";

private:
    struct CallbackTarget;

    std::string ChoosePath() const;
    void Open();
    void CloseFile();
    void WriteDirect(std::u16string_view text);
    void WriterLoop();
    LocalTimeOfDay Now() const;
    void ConsoleLog(int type, std::u16string_view text) const;

    LogEnvironment m_Environment;
    std::string m_Path;
    std::atomic<bool> m_Running{false};
    // Cleared when the logger is destroyed rather than closed: that happens as the process ends,
    // after the engine whose console the echo would reach has gone.
    std::atomic<bool> m_ConsoleOpen{true};

    std::mutex m_FileLock; // serialises every write to the file
    int m_File = -1;       // the open log, locked for this run while it is open

    std::mutex m_QueueLock;
    std::condition_variable m_QueueChanged;
    std::deque<std::u16string> m_Queue;
    bool m_HasQueue = false;

    std::thread m_WriterThread;
    // What the engine's receiver and the platform sink call through; cleared first at destruction.
    std::shared_ptr<CallbackTarget> m_CallbackTarget;
};

} // namespace GamePlatform
