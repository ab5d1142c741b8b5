/*
 * Gives a test a preferences path of its own and, through the second class, makes a store over it
 * the one GetStandardUserDefaults returns. Only the path is chosen here; the folder itself appears
 * when something is first written to it.
 */
#pragma once
// A private folder for one test's preferences file, removed afterwards, and the store over it
// installed as the standard user defaults while the fixture lives.
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "Runtime/Player/Preferences/UserDefaults.h"

class PreferencesFolder
{
public:
    PreferencesFolder()
    {
        static std::atomic<int> counter{0};
        // Process id and counter keep parallel test processes and successive fixtures apart; the
        // removal below clears what an earlier process with the same id may have left.
        m_Folder = std::filesystem::temp_directory_path() /
                   ("kolvi-prefs-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(m_Folder);
    }
    ~PreferencesFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Folder, error);
    }
    PreferencesFolder(const PreferencesFolder&) = delete;
    PreferencesFolder& operator=(const PreferencesFolder&) = delete;

    std::string FilePath() const { return (m_Folder / "Preferences" / "PlayerPrefs.kvprefs").string(); }

private:
    std::filesystem::path m_Folder;
};

class InstalledUserDefaults
{
public:
    InstalledUserDefaults() : m_Defaults(std::make_unique<UserDefaults>(m_Folder.FilePath()))
    {
        SetStandardUserDefaults(m_Defaults.get());
    }
    ~InstalledUserDefaults() { SetStandardUserDefaults(nullptr); }
    InstalledUserDefaults(const InstalledUserDefaults&) = delete;
    InstalledUserDefaults& operator=(const InstalledUserDefaults&) = delete;

    UserDefaults& Get() { return *m_Defaults; }

private:
    // Declared before the store, whose construction needs the path; destruction runs in reverse,
    // so the store goes before its folder.
    PreferencesFolder m_Folder;
    std::unique_ptr<UserDefaults> m_Defaults;
};
