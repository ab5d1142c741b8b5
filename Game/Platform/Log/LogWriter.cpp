/*
 * Collects log lines from any thread and writes them to one UTF-16 file per run, each with a time
 * and optional tags. Write formats a line and queues it; Flush, called by the writer thread or by
 * a caller, empties the queue into the file. Engine messages come in through a receiver and go
 * straight to the file. The queue and the file have a lock each, and the two are never held
 * together. Receivers and the log sink reach the writer through a shared target that the
 * destructor empties.
 */
#include "Game/Platform/Log/LogWriter.h"

#include "Game/Platform/Log/ScriptLogEnvironment.h"
#include "Host/ScriptRuntime/Core/String.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace GamePlatform {
namespace {

// Write does not wake the writer thread, so an empty queue is looked at again after this wait; a
// new line can lie there for about 30 ms.
constexpr auto kIdleWait = std::chrono::milliseconds(30);
// The pause after a batch, in which new lines gather for the next one.
constexpr auto kBusyWait = std::chrono::milliseconds(5);
constexpr char16_t kOpeningMark = u'[';
constexpr char16_t kClosingMark = u']';
constexpr char16_t kTimeSeparator = u':';
constexpr char16_t kMillisecondSeparator = u'.';
constexpr char16_t kTextSeparator = u' ';
constexpr char16_t kLineFeed = u'\n';

// Unscoped, so that the values can stand as cases for the plain int the environment gives.
enum Platform
{
    kEditor = 0,
    kDesktopPlayer = 2,
    kOtherEditor = 7,
    kPhone = 8,
    kAndroid = 11,
};

// Adds no leading zeros: 7 gives "7", not "007".
void AppendNumber(std::u16string& line, int value)
{
    for (char digit : std::to_string(value))
        line += static_cast<char16_t>(digit);
}

// An empty tag adds nothing, not even a pair of brackets.
void AppendTag(std::u16string& line, std::u16string_view tag)
{
    if (tag.empty())
        return;
    line += kOpeningMark;
    line += tag;
    line += kClosingMark;
}

LocalTimeOfDay SystemLocalTime()
{
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    // The variant that fills the caller's own structure, since lines are formatted on several
    // threads at once.
    localtime_r(&seconds, &local);
    const auto sinceEpoch = now.time_since_epoch();
    const int millisecond =
        static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count() % 1000);
    return {local.tm_hour, local.tm_min, local.tm_sec, millisecond};
}

// False when the file took less than all of it.
bool WriteUtf16Le(int file, std::u16string_view text)
{
    std::string bytes;
    bytes.reserve(2 * text.size());
    for (char16_t unit : text)
    {
        // Low byte first: the mark U+FEFF becomes FF FE.
        bytes += static_cast<char>(unit & 0xFF);
        bytes += static_cast<char>(unit >> 8);
    }
    for (size_t written = 0; written < bytes.size();)
    {
        // One call may take only part of the bytes, so the loop goes on from where it stopped. A
        // call broken off by a signal is repeated; a result of zero counts as failure, since
        // repeating it might never end.
        const ssize_t step = ::write(file, bytes.data() + written, bytes.size() - written);
        if (step < 0 && errno == EINTR)
            continue;
        if (step <= 0)
            return false;
        written += static_cast<size_t>(step);
    }
    return true;
}

// The log's name for the run that finds the earlier names held: "GameLog.txt", "GameLog-2.txt", ...
std::string NumberedPath(const std::string& path, int number)
{
    if (number == 1)
        return path;
    // For "logs/run.txt" and 3, the stem, "-3" and the extension give "logs/run-3.txt" in the same
    // folder.
    const std::filesystem::path first(path);
    return (first.parent_path() / (first.stem().string() + "-" + std::to_string(number) + first.extension().string())).string();
}

// Guards both pointers below.
std::mutex g_InstanceLock;
std::unique_ptr<LogEnvironment> g_Environment;
std::unique_ptr<LogWriter> g_Instance;

} // namespace

// Receivers and the sink are not taken back when the writer goes, so they share this target
// instead of holding the writer itself. Once its pointer is null, their calls do nothing.
struct LogWriter::CallbackTarget
{
    explicit CallbackTarget(LogWriter* target) : writer(target) {}

    std::mutex lock;
    LogWriter* writer;

    // The lock is held during the call, so the destructor waits for a call in progress. The call
    // must not come back here on the same thread, as it would by logging to the engine or the
    // platform log.
    template<class Call>
    void With(Call&& call)
    {
        std::lock_guard guard(lock);
        if (writer)
            call(*writer);
    }
};

LogWriter::LogWriter(LogEnvironment environment)
    : m_Environment(std::move(environment)), m_CallbackTarget(std::make_shared<CallbackTarget>(this))
{
    // Sent before the receiver is added, so this line goes to the console and not through the
    // receiver into the file.
    ConsoleLog(kEngineLog, kStartLine);
    // Set before the thread starts, since its loop ends as soon as it finds this false.
    m_Running = true;
    m_Path = ChoosePath();
    // Without a file the writer stays usable but keeps nothing: m_HasQueue is set further down,
    // and Write drops lines until then.
    if (m_Path.empty())
        return;
    Open();
    if (m_Path.empty())
        return;
    if (m_Environment.addLogReceiver)
        m_Environment.addLogReceiver(
            [target = m_CallbackTarget](std::u16string_view message, std::u16string_view stackTrace, int type) {
                target->With([&](LogWriter& writer) { writer.OnEngineLog(message, stackTrace, type); });
            });
    {
        std::lock_guard lock(m_QueueLock);
        m_HasQueue = true;
    }
    if (!m_Environment.writerThread)
        return;
    // A writer the system gives no thread (its threads spent) keeps its lines for Flush and Close;
    // a constructor that threw would leave the receivers above pointing at a writer that is gone.
    try
    {
        // Started last, when the file and the queue the loop works on are ready.
        m_WriterThread = std::thread([this] { WriterLoop(); });
    }
    catch (const std::system_error&)
    {
        ConsoleLog(kEngineError, u"The log writer's thread could not start; its lines are written when it is flushed");
    }
}

// Does not flush: a caller that wants the queued lines in the file calls Flush or Close first.
LogWriter::~LogWriter()
{
    m_ConsoleOpen = false;
    {
        // Waits for a callback that is running now; later ones find no writer.
        std::lock_guard guard(m_CallbackTarget->lock);
        m_CallbackTarget->writer = nullptr;
    }
    {
        // Changed under the queue lock, so the thread cannot miss it between testing the condition
        // and going to sleep.
        std::lock_guard lock(m_QueueLock);
        m_Running = false;
    }
    m_QueueChanged.notify_all();
    if (m_WriterThread.joinable())
        m_WriterThread.join();
    // Needed when no thread ran; after one that did, the file is closed already and this does
    // nothing.
    CloseFile();
}

// The lock is held while the writer is constructed, so the environment's functions must not ask
// for the instance during that time.
LogWriter& LogWriter::GetInstance()
{
    std::lock_guard lock(g_InstanceLock);
    if (!g_Instance)
    {
        g_Instance = std::make_unique<LogWriter>(g_Environment ? *g_Environment : ScriptLogEnvironment());
        g_Instance->InstallAsPlatformLogSink();
    }
    return *g_Instance;
}

// Takes effect only before the first GetInstance; a writer already made keeps its own environment.
void LogWriter::SetEnvironment(LogEnvironment environment)
{
    std::lock_guard lock(g_InstanceLock);
    g_Environment = std::make_unique<LogEnvironment>(std::move(environment));
}

void LogWriter::InstallAsPlatformLogSink(LogLevel lowest)
{
    SetLogSink(
        [target = m_CallbackTarget](LogLevel level, std::string_view tag, std::string_view text) {
            target->With([&](LogWriter& writer) { writer.OnPlatformLine(level, tag, text); });
        },
        lowest);
}

void LogWriter::OnPlatformLine(LogLevel level, std::string_view tag, std::string_view text)
{
    Write(sr::Utf8ToUtf16(text), sr::Utf8ToUtf16(tag), {}, level == LogLevel::Error);
}

std::string LogWriter::ChoosePath() const
{
    namespace fs = std::filesystem;
    // With no platform function, -1 matches no case and the log has no file.
    const int platform = m_Environment.platform ? m_Environment.platform() : -1;
    const auto relativePath = [] {
        // A folder that could not be made shows up in Open, where opening the file fails and
        // leaves the path empty.
        std::error_code ignored;
        fs::create_directories(kRelativeFolder, ignored);
        return (fs::path(kRelativeFolder) / kFileName).string();
    };
    switch (platform)
    {
    case kPhone:
    case kAndroid:
    {
        // Without a data folder the log is kept nowhere, rather than at the file system's root.
        const std::string folder = m_Environment.persistentDataPath ? m_Environment.persistentDataPath() : "";
        if (folder.empty())
            return {};
        return folder + "/" + kFileName;
    }
    case kEditor:
    case kOtherEditor:
        return relativePath();
    case kDesktopPlayer:
        // A data path of "/app/Data" puts the log folder into "/app".
        if (useRelativeFolderOnDesktop || !m_Environment.dataPath)
            return relativePath();
        else
        {
            // The folder sits next to the data folder, inside the data folder's parent.
            const fs::path folder = fs::path(m_Environment.dataPath()).parent_path() / kRelativeFolder;
            std::error_code ignored;
            fs::create_directories(folder, ignored);
            return (folder / kFileName).string();
        }
    default:
        return {};
    }
}

void LogWriter::Open()
{
    std::lock_guard lock(m_FileLock);
    const std::string first = m_Path;
    // Cleared first, so that each way out without a file leaves it empty, which the constructor
    // takes as having no log.
    m_Path.clear();
    for (int number = 1; number <= kMaxConcurrentRuns; ++number)
    {
        const std::string path = NumberedPath(first, number);
        // Opened without truncating, because the file may belong to a run that is still writing;
        // it is emptied only once the lock is held. O_CLOEXEC keeps the descriptor, and the lock
        // with it, from a program this process starts.
        const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (file < 0)
            return;
        // Held by a run still writing it: its lines stay, this run takes the next name.
        if (::flock(file, LOCK_EX | LOCK_NB) != 0)
        {
            ::close(file);
            continue;
        }
        // A file no run holds is an earlier run's, and this start begins it afresh.
        if (::ftruncate(file, 0) != 0 || !WriteUtf16Le(file, u"\uFEFF"))
        {
            ::close(file);
            return;
        }
        // Stays open for the writer's life, as closing it gives up the lock on the name.
        m_File = file;
        m_Path = path;
        return;
    }
}

void LogWriter::CloseFile()
{
    std::lock_guard lock(m_FileLock);
    if (m_File >= 0)
        ::close(m_File);
    // The value that tells WriteDirect and the writer loop there is no file any more.
    m_File = -1;
}

void LogWriter::Log(std::u16string_view text, std::u16string_view tag1, std::u16string_view tag2)
{
    Write(text, tag1, tag2, false);
}

void LogWriter::Info(std::u16string_view text, std::u16string_view tag1, std::u16string_view tag2)
{
    Write(text, tag1, tag2, false);
}

void LogWriter::LogWithStack(std::u16string_view text, std::u16string_view tag1, std::u16string_view tag2)
{
    Write(text, tag1, tag2, true);
}

// The value's text takes the place of the first tag, with a fixed text for null.
void LogWriter::LogException(std::u16string_view text, const std::u16string* valueText)
{
    Write(text, valueText ? std::u16string_view(*valueText) : kNullValueText, {}, true);
}

void LogWriter::Write(std::u16string_view text, std::u16string_view tag1, std::u16string_view tag2, bool withStack)
{
    const LocalTimeOfDay time = Now();
    std::u16string line;
    // The longest time mark, [23:59:59.999], has 14 characters; two pairs of brackets and the
    // space make 19, within the 24. A stack text is not counted and may make the string grow.
    line.reserve(24 + tag1.size() + tag2.size() + text.size());
    line += kOpeningMark;
    AppendNumber(line, time.hour);
    line += kTimeSeparator;
    AppendNumber(line, time.minute);
    line += kTimeSeparator;
    AppendNumber(line, time.second);
    line += kMillisecondSeparator;
    AppendNumber(line, time.millisecond);
    line += kClosingMark;
    AppendTag(line, tag1);
    AppendTag(line, tag2);
    line += kTextSeparator;
    line += text;
    if (withStack)
        line += GetStackText();
    {
        // Taken only now, so that formatting and collecting the stack do not hold up other
        // threads.
        std::lock_guard lock(m_QueueLock);
        if (!m_HasQueue)
            return;
        m_Queue.push_back(std::move(line));
    }
}

// Goes to the console alone and queues nothing; a level outside 0 to 3 is dropped.
void LogWriter::EchoToConsole(std::u16string_view text, int level)
{
    switch (level)
    {
    case 0:
        ConsoleLog(kEngineError, text);
        break;
    case 2:
        ConsoleLog(kEngineWarning, text);
        break;
    case 1:
    case 3:
        ConsoleLog(kEngineLog, text);
        break;
    default:
        break;
    }
}

void LogWriter::Flush()
{
    std::u16string batch;
    {
        std::lock_guard lock(m_QueueLock);
        // Without this, an empty queue would still write a line feed.
        if (m_Queue.empty())
            return;
        while (!m_Queue.empty())
        {
            batch += m_Queue.front();
            batch += kLineFeed;
            m_Queue.pop_front();
        }
    }
    // Written after the queue lock is released, so threads that log do not wait for the disk.
    // WriteDirect adds its own line feed, so a batch of "a" and "b" is followed by an empty line.
    WriteDirect(batch);
}

void LogWriter::Close()
{
    // Comes before m_Running is cleared, because the writer loop does not empty the queue on its
    // way out.
    Flush();
    {
        std::lock_guard lock(m_QueueLock);
        m_Running = false;
    }
    m_QueueChanged.notify_all();
}

// Passes the queue by, so an engine message can stand in the file before lines that were logged
// earlier but are still queued.
void LogWriter::OnEngineLog(std::u16string_view message, std::u16string_view stackTrace, int type)
{
    WriteDirect(message);
    if (type == kEngineError || type == kEngineException)
        WriteDirect(stackTrace);
}

void LogWriter::WriteDirect(std::u16string_view text)
{
    std::lock_guard lock(m_FileLock);
    if (m_File < 0)
        return;
    // Text and line feed go out in one piece under the file lock, so records of different threads
    // do not mix.
    std::u16string line(text);
    line += kLineFeed;
    WriteUtf16Le(m_File, line);
}

void LogWriter::WriterLoop()
{
    // Takes the file lock for the check alone and gives it back before the queue lock is taken.
    const auto fileOpen = [this] {
        std::lock_guard lock(m_FileLock);
        return m_File >= 0;
    };
    while (m_Running && fileOpen())
    {
        std::unique_lock lock(m_QueueLock);
        if (m_Queue.empty())
        {
            // Ends early only when the writer stops; new lines are found by the next round of the
            // loop.
            m_QueueChanged.wait_for(lock, kIdleWait, [this] { return !m_Running; });
            continue;
        }
        // Flush takes the queue lock itself, so it has to be free here.
        lock.unlock();
        Flush();
        lock.lock();
        m_QueueChanged.wait_for(lock, kBusyWait, [this] { return !m_Running; });
    }
    CloseFile();
    // Reaches the console after Close, but not during destruction, where m_ConsoleOpen is already
    // false.
    ConsoleLog(kEngineLog, kEndLine);
}

LocalTimeOfDay LogWriter::Now() const
{
    return m_Environment.localTime ? m_Environment.localTime() : SystemLocalTime();
}

void LogWriter::ConsoleLog(int type, std::u16string_view text) const
{
    if (m_Environment.consoleLog && m_ConsoleOpen)
        m_Environment.consoleLog(type, text);
}

} // namespace GamePlatform
