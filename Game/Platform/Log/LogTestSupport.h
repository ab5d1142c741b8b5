/*
 * Runs a real LogWriter against a FakeEngine and reads back what it did. The environment's
 * functions point into the FakeEngine, so it must outlive any writer that uses them. Console
 * output of the writer is recorded and then passed to the added receivers, so it returns to the
 * writer as an engine message and lands in the file as well. The file is read from the temporary
 * folder, as raw bytes or as records.
 */
#pragma once
// Test doubles of the logger's environment: a temporary data folder, a fixed clock and an engine
// log that records console messages and passes them to its receivers, as the engine does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Game/Platform/Log/LogWriter.h"

namespace GamePlatform::LogTest {

// A file that cannot be opened gives no bytes, the same as an empty one.
inline std::vector<uint8_t> ReadLogBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The records of a log file after its byte-order mark, split at line feeds.
inline std::vector<std::u16string> ReadLogLines(const std::filesystem::path& file)
{
    const std::vector<uint8_t> bytes = ReadLogBytes(file);
    std::vector<std::u16string> lines;
    std::u16string line;
    // Starts behind the two bytes of the mark and takes whole pairs; an odd last byte is left out.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
    {
        // The low byte comes first: 5B 00 gives 0x005B, the opening bracket.
        const char16_t unit = static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
        if (unit == u'\n')
            lines.push_back(std::exchange(line, {}));
        else
            line += unit;
    }
    // A last record without a line feed still counts, while a file that ends in a line feed gets
    // no extra empty record.
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

struct ConsoleMessage
{
    int type;
    std::u16string text;
};

class FakeEngine
{
public:
    // Has to be made while a test runs, since the folder's name uses the current test's name and
    // there is none outside a test.
    FakeEngine()
        : m_Folder(std::filesystem::temp_directory_path() /
                   ("kolvi-log-" + std::to_string(::getpid()) + "-" +
                    testing::UnitTest::GetInstance()->current_test_info()->name()))
    {
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
    }
    ~FakeEngine() { std::filesystem::remove_all(m_Folder); }

    // LogFile looks directly in the folder, which is where the writer puts its file for platforms
    // 8 and 11; the others take a different path.
    LogEnvironment Environment(int platform = 8, bool writerThread = false)
    {
        LogEnvironment environment;
        environment.platform = [platform] { return platform; };
        environment.persistentDataPath = [this] { return m_Folder.string(); };
        environment.dataPath = [this] { return (m_Folder / "Data").string(); };
        environment.consoleLog = [this](int type, std::u16string_view text) { Log(type, text, u"stack of the call"); };
        environment.addLogReceiver = [this](LogEnvironment::LogReceiver receiver) {
            std::lock_guard lock(m_Lock);
            m_Receivers.push_back(std::move(receiver));
        };
        // A fixed time makes the records predictable: the writer does not pad, so each begins with
        // [9:5:3.7].
        environment.localTime = [] { return LocalTimeOfDay{9, 5, 3, 7}; };
        environment.writerThread = writerThread;
        return environment;
    }

    // A message of the engine's own log, from any thread.
    void Log(int type, std::u16string_view text, std::u16string_view stackTrace)
    {
        // The receivers are called from a copy after the lock is released, so one that logs or
        // asks for the console in turn does not block on it.
        std::vector<LogEnvironment::LogReceiver> receivers;
        {
            std::lock_guard lock(m_Lock);
            m_Console.push_back({type, std::u16string(text)});
            receivers = m_Receivers;
        }
        for (const auto& receiver : receivers)
            receiver(text, stackTrace, type);
    }

    std::vector<ConsoleMessage> Console()
    {
        std::lock_guard lock(m_Lock);
        return m_Console;
    }
    size_t ReceiverCount()
    {
        std::lock_guard lock(m_Lock);
        return m_Receivers.size();
    }
    std::filesystem::path LogFile() const { return m_Folder / LogWriter::kFileName; }

    std::vector<uint8_t> FileBytes() const { return ReadLogBytes(LogFile()); }
    std::vector<std::u16string> FileLines() const { return ReadLogLines(LogFile()); }

private:
    std::filesystem::path m_Folder;
    std::mutex m_Lock;
    std::vector<LogEnvironment::LogReceiver> m_Receivers;
    std::vector<ConsoleMessage> m_Console;
};

} // namespace GamePlatform::LogTest
