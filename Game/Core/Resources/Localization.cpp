#include "Game/Core/Resources/Localization.h"

#include <pugixml.hpp>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Runtime/SettingsStore.h"
#include "Game/Platform/Runtime/Singleton.h"

namespace GameCore
{
namespace
{
constexpr const char* kLocalizationTag = "Localization";
constexpr const char* kLanguageNames[] = {"ChineseSimplified", "ChineseTraditional", "English"};

Language ParseLanguage(std::string_view name)
{
    for (int32_t i = 0; i < int32_t(std::size(kLanguageNames)); ++i)
        if (name == kLanguageNames[i])
            return Language(i);
    throw std::runtime_error("the localization document's language \"" + std::string(name) + "\" is unknown");
}

} // namespace

std::string LanguageName(Language language)
{
    const int32_t value = int32_t(language);
    return value >= 0 && value < int32_t(std::size(kLanguageNames)) ? kLanguageNames[value] : std::to_string(value);
}

LocalizationTable LocalizationTable::Read(std::string_view document)
{
    if (document.size() > kMaxDocumentBytes)
        throw std::runtime_error("the localization document is larger than " + std::to_string(kMaxDocumentBytes) +
                                 " bytes");
    pugi::xml_document xml;
    const pugi::xml_parse_result parsed = xml.load_buffer(document.data(), document.size());
    if (!parsed)
        throw std::runtime_error(std::string("the localization document is not XML: ") + parsed.description());
    const pugi::xml_node root = xml.child(kRootElement);
    if (!root)
        throw std::runtime_error(std::string("the localization document has no root element ") + kRootElement);
    LocalizationTable table;
    table.language = ParseLanguage(root.attribute("language").as_string());
    for (const pugi::xml_node item : root.child(kEntriesElement).children(kEntryElement))
    {
        const pugi::xml_attribute key = item.attribute("key"), text = item.attribute("text");
        if (!key || !text)
            throw std::runtime_error("a localization entry lacks its key or its text");
        table.entries.push_back({key.as_string(), text.as_string()});
    }
    return table;
}

void LocalizationTable::BuildIndex()
{
    for (const LocalizationEntry& entry : entries)
    {
        if (m_Index.Contains(entry.key, entry.text))
            continue;
        if (m_Index.ContainsKey(entry.key) || m_Index.ContainsValue(entry.text))
        {
            Log(kConflictText + entry.key + " = " + entry.text, kLocalizationTag);
            continue;
        }
        m_Index.Add(entry.key, entry.text);
    }
}

std::string LocalizationTable::GetText(const std::string& key) const
{
    if (m_Index.ContainsKey(key))
        return m_Index.GetValue(key);
    Log(kUnknownKeyText + key, kLocalizationTag);
    return {};
}

std::string LocalizationTable::GetKey(const std::string& text) const
{
    if (m_Index.ContainsValue(text))
        return m_Index.GetKey(text);
    Log(kUnknownTextText + text, kLocalizationTag);
    return {};
}

void LocalizationTable::Release()
{
    m_Index.Clear();
    entries.clear();
}

LocalizationManager& LocalizationManager::GetInstance()
{
    return GamePlatform::Singleton<LocalizationManager>::get_Instance();
}

void LocalizationManager::SetLanguage(Language value)
{
    previousLanguage = language;
    language = value;
    GamePlatform::SettingsStore::GetInstance().SetString(kLanguageSetting, sr::Utf8ToUtf16(LanguageName(value)));
}

void LocalizationManager::LoadFromBundle(KolviEngine::AssetBundle* bundle)
{
    const sr::Ref<KolviEngine::TextAsset> asset =
        bundle->LoadAsset<KolviEngine::TextAsset>(sr::String::FromUtf8(kBundleAssetName).Get());
    if (!KolviEngine::Object::IsTruthy(asset.Get()))
        throw std::runtime_error(std::string("the bundle has no text asset ") + kBundleAssetName);
    LoadFromText(Utf8(asset->get_text().Get()));
}

void LocalizationManager::LoadFromFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("the localization file " + path + " cannot be read");
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    if (size < 0 || size_t(size) > LocalizationTable::kMaxDocumentBytes)
        throw std::runtime_error("the localization file " + path + " is too large");
    file.seekg(0);
    std::string text(size_t(size), '\0');
    file.read(text.data(), size);
    std::string_view document = text;
    if (document.starts_with("\xEF\xBB\xBF"))
        document.remove_prefix(3);
    LoadFromText(document);
}

void LocalizationManager::LoadFromText(std::string_view document)
{
    auto table = std::make_unique<LocalizationTable>(LocalizationTable::Read(document));
    table->BuildIndex();
    const int32_t key = int32_t(table->language);
    if (m_Tables.count(key))
        throw std::invalid_argument(kDuplicateText + LanguageName(table->language));
    m_Tables.emplace(key, std::move(table));
}

const LocalizationTable* LocalizationManager::Find(Language value) const
{
    const auto found = m_Tables.find(int32_t(value));
    return found == m_Tables.end() ? nullptr : found->second.get();
}
} // namespace GameCore
