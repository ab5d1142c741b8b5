/*
 * Swaps a fake content environment in on construction and puts the previous one back on
 * destruction, so nested instances must end in reverse order. The installed callbacks point back
 * to this object and read its public fields when called, which lets a test change the platform or
 * reachability midway. Recorded lists are filled under one mutex and handed out as copies.
 */
#pragma once
// A content environment for one test: a fresh folder as the persistent data folder, platform 8,
// a server address, and records of every no-backup mark, opened address and message box.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "Game/Core/Bundles/BundleNames.h"

namespace GameCore
{
class ContentTestEnvironment
{
public:
    struct Message
    {
        std::string text;
        std::function<void()> ok;
        std::function<void()> cancel;
    };

    explicit ContentTestEnvironment(std::string server = "http://127.0.0.1:1")
    {
        static int counter = 0;
        // Process id and counter keep folders apart between parallel test processes and between
        // tests of one process; the second instance in process 70 gets "kolvi-content-70-2".
        m_Root = std::filesystem::temp_directory_path() /
                 ("kolvi-content-" + std::to_string(getpid()) + "-" + std::to_string(++counter));
        // A process id can be reused, so leftovers of an earlier run under the same name are
        // removed first.
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
        ContentEnvironment environment;
        environment.platform = [this] { return platform; };
        environment.persistentDataPath = [root = m_Root.string()] { return root; };
        environment.contentBaseAddress = std::move(server);
        environment.setNoBackupFlag = [this](const std::string& path) { Record(noBackup, path); };
        environment.openUrl = [this](const std::string& url) { Record(openedUrls, url); };
        environment.internetReachability = [this] { return reachability; };
        environment.showMessage = [this](const std::string& text, std::function<void()> ok,
                                         std::function<void()> cancel) {
            std::lock_guard<std::mutex> hold(m_Lock);
            // The box is only recorded; neither callback runs until the test calls it from a
            // recorded message.
            messages.push_back({text, std::move(ok), std::move(cancel)});
        };
        environment.quit = [this] { ++quits; };
        m_Previous = ContentEnvironment::Install(std::move(environment));
    }
    ~ContentTestEnvironment()
    {
        // Restored before the folder is deleted, so the installed environment no longer names a
        // folder that is going away.
        ContentEnvironment::Install(std::move(m_Previous));
        std::error_code error;
        // The error code form keeps a failed delete from throwing out of the destructor, which
        // would end the process.
        std::filesystem::remove_all(m_Root, error);
    }
    // A copy would share the folder, and the installed callbacks would still point at the
    // original.
    ContentTestEnvironment(const ContentTestEnvironment&) = delete;
    ContentTestEnvironment& operator=(const ContentTestEnvironment&) = delete;

    const std::filesystem::path& Root() const { return m_Root; }
    void SetServer(std::string address) { ContentEnvironment::Current().contentBaseAddress = std::move(address); }
    void SetUseBundles(bool use) { ContentEnvironment::Current().useBundles = use; }

    // Writes a file below the persistent data folder, making its folders.
    static void WriteFile(const std::string& path, const std::string& bytes)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // Replaces existing content. The temporary stream closes at the end of this statement, so
        // the file can be read back as soon as the function returns.
        std::ofstream(path, std::ios::binary) << bytes;
    }
    static std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        // A file that cannot be opened reads as an empty string, the same as an empty file.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::vector<std::string> NoBackup() { return Copy(noBackup); }
    std::vector<Message> Messages()
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return messages;
    }

    int32_t platform = 8;
    int32_t reachability = 2;
    int32_t quits = 0;
    std::vector<std::string> noBackup;
    std::vector<std::string> openedUrls;
    std::vector<Message> messages;

private:
    void Record(std::vector<std::string>& list, const std::string& value)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        list.push_back(value);
    }
    std::vector<std::string> Copy(const std::vector<std::string>& list)
    {
        std::lock_guard<std::mutex> hold(m_Lock);
        return list;
    }

    std::mutex m_Lock;
    std::filesystem::path m_Root;
    ContentEnvironment m_Previous;
};
} // namespace GameCore
