#pragma once
// Localization documents: one language's text keys and display texts (XML, root element
// "TZLocalization"), read into a table that answers both ways, and the manager that keeps one
// table per language and stores the language choice as a setting. Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Platform/Runtime/TwoWayMap.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
enum class Language : int32_t
{
    ChineseSimplified = 0,
    ChineseTraditional = 1,
    English = 2,
};

// The member's name, as documents and the setting write it; an unknown value gives its number.
std::string LanguageName(Language language);

struct LocalizationEntry
{
    std::string key;
    std::string text;
};

class LocalizationTable
{
public:
    static constexpr const char* kRootElement = "TZLocalization";
    static constexpr const char* kEntriesElement = "entries";
    static constexpr const char* kEntryElement = "LocalizationEntry";
    // Documents are bounded before they are parsed.
    static constexpr size_t kMaxDocumentBytes = 8u << 20;
    static constexpr const char* kUnknownKeyText = "LocalizationTable has no text for the key: ";
    static constexpr const char* kUnknownTextText = "LocalizationTable has no key for the text: ";
    static constexpr const char* kConflictText = "LocalizationTable keeps the first pairing; skipped: ";

    // Raises std::runtime_error for a document that is not a table (not XML, another root, an
    // unknown language, an entry without its key or text, or one over the size limit).
    static LocalizationTable Read(std::string_view document);

    // Pairs each entry's key and text once; an entry whose key or text is already paired with
    // another is logged and skipped, so the first pairing stays.
    void BuildIndex();
    bool HasKey(const std::string& key) const { return m_Index.ContainsKey(key); }
    bool HasText(const std::string& text) const { return m_Index.ContainsValue(text); }
    // Unknown: the empty text and one log line each time.
    std::string GetText(const std::string& key) const;
    std::string GetKey(const std::string& text) const;
    void Release();

    Language language = Language::ChineseSimplified;
    std::vector<LocalizationEntry> entries;

private:
    GamePlatform::TwoWayMap<std::string, std::string> m_Index;
};

class LocalizationManager
{
public:
    static constexpr const char* kBundleAssetName = "localization";
    static constexpr std::u16string_view kLanguageSetting = u"Settings.Language";
    static constexpr const char* kDuplicateText = "An item with the same key has already been added: ";

    static LocalizationManager& GetInstance();

    void SetLanguage(Language value);
    // Reads the bundle's text asset "localization"; a missing asset raises std::runtime_error.
    void LoadFromBundle(KolviEngine::AssetBundle* bundle);
    // A UTF-8 file (a byte-order mark is skipped); an unreadable one raises std::runtime_error.
    void LoadFromFile(const std::string& path);
    // Reads, indexes and adds the table under its language; a language already held raises
    // std::invalid_argument and keeps the first table.
    void LoadFromText(std::string_view document);
    // The table of the language, or none.
    const LocalizationTable* Find(Language value) const;

    Language language = Language::ChineseSimplified;
    Language previousLanguage = Language::ChineseSimplified;

private:
    std::map<int32_t, std::unique_ptr<LocalizationTable>> m_Tables;
};
} // namespace GameCore
