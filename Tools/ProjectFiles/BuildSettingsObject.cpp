/*
 * Edits the named settings held in an object's settings dictionary, each stored as one text or as
 * a list of texts. The adders for whole lists pick a setting name and quoting rules and pass
 * through AddValues, which turns the setting into a list, quotes the value if asked and appends it
 * when it is not there yet. AddSettingValue takes its own route, with notices and no quoting.
 * Writers reach the dictionary through Settings, which creates it when missing, while GetSettings
 * adds nothing and gives a dictionary back as a sorted copy.
 */
#include "Tools/ProjectFiles/BuildSettingsObject.h"

#include <algorithm>
#include <string>

#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Core/Logging.h"
#include "Tools/ProjectFiles/PlistTexts.h"
#include "Tools/ProjectFiles/ProjectTexts.h"
#include "Tools/ProjectFiles/ToolSupport.h"

namespace KolviProjectFiles {

namespace {

constexpr std::string_view kSecondListNotice = "Library folders added to the build settings: ";
constexpr std::string_view kAddValueNotice = "Adding to the build setting ";
constexpr std::string_view kSettingsCreatedNotice = "The build settings object had no settings; they are made";
constexpr std::string_view kSettingCreatedNotice = "A new build setting: ";
constexpr std::string_view kValueAddedNotice = "Build setting ";
constexpr std::string_view kValueAddedSeparator = " now holds ";

// Folds the letters A to Z and nothing else, so an accented capital keeps its case and compares by
// its own code unit.
char16_t Folded(char16_t c)
{
    return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c;
}

// Letters without case first; on a tie lower case sorts first, then the shorter text.
bool SettingKeyLess(std::u16string_view a, std::u16string_view b)
{
    // Three passes decide the order: folded characters, then length, then case. Folding puts 'B'
    // at 98, after '_' at 95, so "A_B" sorts before "AB".
    const size_t common = std::min(a.size(), b.size());
    for (size_t i = 0; i < common; ++i)
        if (Folded(a[i]) != Folded(b[i]))
            return Folded(a[i]) < Folded(b[i]);
    // Length is settled before case, so "AB" comes before "abc", and the last pass sees only texts
    // of equal length.
    if (a.size() != b.size())
        return a.size() < b.size();
    for (size_t i = 0; i < common; ++i)
        if (a[i] != b[i])
            return a[i] > b[i]; // 'a' (97) before 'A' (65)
    // Only identical texts get here, so two keys that differ just in case remain separate entries.
    return false;
}

} // namespace

void SortedSettings::AddAll(PlistDict* dictionary)
{
    if (!dictionary)
        sr::ThrowNullReference();
    dictionary->ForEach([&](sr::Ref<sr::String>& key, sr::Ref<sr::Object>& value) {
        // The binary search needs m_Entries sorted by SettingKeyLess, which holds because each
        // entry is inserted at the place found. Adding b, A, a gives b, then A b, then a A b.
        const auto at = std::lower_bound(m_Entries.begin(), m_Entries.end(), key->View(),
                                         [](const auto& entry, std::u16string_view k) {
                                             return SettingKeyLess(entry.first->View(), k);
                                         });
        // An equal key can only sit at the place found, since the order ties on identical texts
        // alone. Entries added before the exception stay in the snapshot.
        if (at != m_Entries.end() && at->first->View() == key->View())
            sr::Throw<sr::ArgumentException>("An item with the same key has already been added.");
        m_Entries.insert(at, {key, value});
    });
}

sr::Ref<PlistDict> BuildSettingsObject::Settings()
{
    // The new dictionary is stored at once, so a call that ends up adding no value can still leave
    // empty settings behind.
    if (!HasProperty(kSettingsKey))
        AddProperty(kSettingsKey, sr::New<PlistDict>());
    return sr::Cast<PlistDict>(GetProperty(kSettingsKey));
}

sr::Ref<sr::Object> BuildSettingsObject::GetSettings()
{
    if (!HasProperty(kSettingsKey))
        return nullptr;
    const sr::Ref<sr::Object> settings = GetProperty(kSettingsKey);
    if (PlistDict* dictionary = sr::As<PlistDict>(settings.Get()))
    {
        // The copy has its own order but holds the same value objects as the dictionary.
        sr::Ref<SortedSettings> sorted = sr::New<SortedSettings>();
        sorted->AddAll(dictionary);
        return sorted;
    }
    return sr::Cast<SortedSettings>(settings);
}

void BuildSettingsObject::AddValues(PlistArray* values, std::u16string_view name, bool quoting, bool quote,
                                    bool keepEmptyText)
{
    if (!values)
        sr::ThrowNullReference();
    const sr::Ref<PlistDict> settings = Settings();
    const sr::Ref<sr::String> key = KeyText(name);
    for (sr::Ref<sr::Object>& item : *values)
    {
        std::u16string value(sr::Cast<sr::String>(item)->View());
        // The setting becomes a list with the first value and stays one, so these branches act at
        // most once per call; with no values the setting is not touched. An empty single text
        // becomes a list item only with keepEmptyText.
        if (!settings->ContainsKey(key.Get()))
            settings->Add(key, sr::New<PlistArray>());
        else if (const sr::Ref<sr::String> single = sr::Ref<sr::String>(sr::As<sr::String>(settings->Get(key.Get()).Get())))
            settings->Set(key, keepEmptyText || !single->View().empty() ? sr::New<PlistArray>(single)
                                                                        : sr::New<PlistArray>());
        if (quoting)
        {
            // The parameter itself carries the decision to the next value: starting from false,
            // the values a, b c and d give a plain, then b c and d quoted.
            quote = quote || value.find(u' ') != std::u16string::npos;
            if (quote)
            {
                // A value ending in kQuoteEndText gets every occurrence of it replaced, not just
                // the last, and kQuoteText in front only. With E for the end text, R for its
                // replacement and Q for the quote, xEyE becomes QxRyR.
                if (value.ends_with(kQuoteEndText))
                {
                    std::u16string replaced;
                    for (size_t at = 0;;)
                    {
                        const size_t found = value.find(kQuoteEndText, at);
                        // Without a further match, npos as the length takes the rest of the value,
                        // which is empty after a match at the very end.
                        replaced += value.substr(at, found == std::u16string::npos ? found : found - at);
                        if (found == std::u16string::npos)
                            break;
                        replaced += kQuoteEndReplacement;
                        at = found + kQuoteEndText.size();
                    }
                    value = std::u16string(kQuoteText) + replaced;
                }
                else
                    value = std::u16string(kQuoteText) + value + std::u16string(kQuoteText);
            }
        }
        const sr::Ref<PlistArray> list = sr::Cast<PlistArray>(settings->Get(key.Get()));
        // The check runs on the finished text, so a quoted value and the same value without quotes
        // count as different.
        if (!list->ContainsText(value))
            list->Add(sr::String::New(value));
    }
}

void BuildSettingsObject::AddSettingValues(PlistArray* values, sr::String* name, bool, bool quote)
{
    if (!name)
        sr::ThrowNullReference();
    // The unnamed bool has no effect. Passing quote as true quotes from the first value on, with
    // or without a space in it.
    AddValues(values, name->View(), true, quote, true);
}

void BuildSettingsObject::AddOneSettingValue(sr::String* value, sr::String* name)
{
    AddSettingValues(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get(), name, false, false);
}

void BuildSettingsObject::AddFirstListValues(PlistArray* values)
{
    AddValues(values, kFirstListSetting, true, false, true);
}

void BuildSettingsObject::AddSecondListValues(PlistArray* values)
{
    // Checked here because Describe is called on values before AddValues makes its own check.
    if (!values)
        sr::ThrowNullReference();
    Notice(std::string(kSecondListNotice) + values->Describe()->ToUtf8());
    AddValues(values, kSecondListSetting, true, false, true);
}

void BuildSettingsObject::AddThirdListValues(PlistArray* values)
{
    AddValues(values, kThirdListSetting, true, false, true);
}

void BuildSettingsObject::AddFixedA(PlistArray* values)
{
    // Quoting is off, so a value with spaces goes in as it stands.
    AddValues(values, kFixedSettingA, false, false, true);
}

void BuildSettingsObject::AddOneFixedA(sr::String* value)
{
    AddFixedA(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get());
}

void BuildSettingsObject::AddFixedB(PlistArray* values)
{
    AddValues(values, kFixedSettingB, false, false, false);
}

void BuildSettingsObject::AddOneFixedB(sr::String* value)
{
    AddFixedB(sr::New<PlistArray>(sr::Ref<sr::String>(value)).Get());
}

bool BuildSettingsObject::AddSettingValue(sr::String* name, sr::String* value)
{
    if (!name || !value)
        sr::ThrowNullReference();
    Notice(std::string(kAddValueNotice) + name->ToUtf8() + " " + value->ToUtf8());
    // Asked before Settings runs, since that call adds the key and the notice would then never
    // appear.
    if (!HasProperty(kSettingsKey))
        Notice(std::string(kSettingsCreatedNotice));
    const sr::Ref<PlistDict> settings = Settings();
    const sr::Ref<sr::String> key(name);
    if (!settings->ContainsKey(key.Get()))
    {
        Notice(std::string(kSettingCreatedNotice) + name->ToUtf8());
        settings->Add(key, sr::New<PlistArray>());
    }
    else if (sr::As<sr::String>(settings->Get(key.Get()).Get()))
        settings->Set(key, sr::New<PlistArray>());
    const sr::Ref<PlistArray> list = sr::Cast<PlistArray>(settings->Get(key.Get()));
    // False means that nothing was changed: a list made just above is empty, so only a list that
    // was there before can hold the value.
    if (list->ContainsText(value->View()))
        return false;
    Notice(std::string(kValueAddedNotice) + name->ToUtf8() + std::string(kValueAddedSeparator) + value->ToUtf8());
    list->Add(sr::Ref<sr::String>(value));
    return true;
}

KV_REFLECT(SortedSettings, kProjectFilesNamespace, "SortedSettings", kProjectFilesAssembly)
{
    b.Trace(&SortedSettings::m_Entries);
}
KV_REFLECT(BuildSettingsObject, kProjectFilesNamespace, "BuildSettingsObject", kProjectFilesAssembly) {}

} // namespace KolviProjectFiles
