/*
 * Keeps each setting as three preference entries: the value under its key, a digest under the key
 * with the check suffix, and the salt's index under the key with the index suffix. A setter writes
 * the value and then calls WriteCheck. A getter reads the value, turns it into text the way the
 * setter did and lets Verify compute the digest again, so both sides must form that text
 * identically. Integer arrays travel as one comma-joined string setting.
 */
#include "Game/Platform/Runtime/SettingsStore.h"

#include <charconv>
#include <cmath>
#include <memory>

#include "Game/Platform/Text/Gbk936Encoding.h"
#include "Game/Platform/Threads/PlatformLog.h"
#include "Host/ScriptRuntime/ClassLib/ByteText.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Platform/PlayerPrefs.h"

namespace GamePlatform {
namespace {

using KolviEngine::PlayerPrefs;

sr::Ref<sr::String> ScriptText(std::u16string_view text)
{
    return sr::String::New(text);
}
// Widens the suffix char by char, which is right for ASCII only. "coins" with the check suffix
// becomes "coins_chk".
sr::Ref<sr::String> ScriptText(std::u16string_view key, std::string_view suffix)
{
    std::u16string whole(key);
    whole.append(suffix.begin(), suffix.end());
    return sr::String::New(whole);
}

std::string Utf8(std::u16string_view text)
{
    return sr::Utf16ToUtf8(text);
}

} // namespace

std::string Md5HexGbk(std::u16string_view text)
{
    const std::vector<uint8_t> bytes = Gbk936Encoding().GetBytes(text);
    return sr::Md5Hex({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, sr::HexCase::Lower);
}

// The order of the parts belongs to the stored format: after a change to it, existing checks no
// longer match and their settings read as defaults. The salt index is used as it comes, so callers
// keep it within 0 to 39; WriteCheck clamps it and Verify tests it.
std::string SettingsStore::CheckText(std::string_view kind, int saltIndex, std::string_view valueText)
{
    std::string text;
    text.append(kind).append(kSeparator).append(kCheckText).append(kSeparator);
    text.append(kSalts[size_t(saltIndex)]).append(kSeparator).append(valueText);
    return text;
}

std::string SettingsStore::CheckValue(std::string_view kind, int saltIndex, std::string_view valueText)
{
    return sr::Md5Hex(CheckText(kind, saltIndex, valueText), sr::HexCase::Lower);
}

std::string SettingsStore::FloatValueText(float value)
{
    // Rounds down and not toward zero: 0.5 gives 500, -0.0005 gives -1.
    const float scaled = std::floor(value * kFloatScale);
    // A value outside the 64-bit range (or not a number) checks as 0, like the integer cast.
    if (!(std::fabs(scaled) < 9.2e18f))
        return "0";
    // The value is below 9.2e18 in size here, so it fits a 64-bit integer, whose limit is about
    // 9.22e18.
    return std::to_string(static_cast<int64_t>(scaled));
}

SettingsStore& SettingsStore::GetInstance()
{
    // Never deleted, so the store stays usable while other static objects are destroyed at exit.
    static SettingsStore* const store = new SettingsStore();
    return *store;
}

SettingsStore::SettingsStore()
{
    const std::u16string firstRunKey(kFirstRunKey.begin(), kFirstRunKey.end());
    // The default of 0 stands for a missing flag and for one that fails its check, so both lead to
    // a first run.
    if (GetInt(firstRunKey, 0) != 0)
        return;
    WriteLog(LogLevel::Info, kTag, "first run: the volumes start at full");
    SetFloat(std::u16string(kMusicVolumeKey.begin(), kMusicVolumeKey.end()), 1.0f);
    SetFloat(std::u16string(kEffectVolumeKey.begin(), kEffectVolumeKey.end()), 1.0f);
    // Written last: a start broken off before this line counts as a first run again.
    SetInt(firstRunKey, 1);
}

void SettingsStore::WriteCheck(std::string_view kind, std::u16string_view key, std::string_view valueText)
{
    // A random value of 0.5 picks salt 20. A value of exactly 1.0 would give 40, one past the
    // table, and is clamped to 39.
    const int index = std::clamp(static_cast<int>(std::floor(KolviEngine::Random::get_value() * 40.0f)), 0, 39);
    const sr::Ref<sr::String> check = sr::String::FromUtf8(CheckValue(kind, index, valueText));
    PlayerPrefs::SetString(ScriptText(key, kHashSuffix).Get(), check.Get());
    // Verify needs this index to find the salt again, so digest and index must be written as a
    // pair.
    PlayerPrefs::SetInt(ScriptText(key, kIndexSuffix).Get(), index);
}

bool SettingsStore::Verify(std::u16string_view key, std::string_view kind, std::string_view valueText)
{
    const int index = PlayerPrefs::GetInt(ScriptText(key, kIndexSuffix).Get(), 0);
    // The index comes from the stored preferences, so its range is tested before it reaches the
    // salt table.
    if (index < 0 || index >= int(kSalts.size()))
        return false;
    const sr::Ref<sr::String> hashKey = ScriptText(key, kHashSuffix);
    if (!PlayerPrefs::HasKey(hashKey.Get()))
        return false;
    const sr::Ref<sr::String> stored = PlayerPrefs::GetString(hashKey.Get());
    return stored && stored->ToUtf8() == CheckValue(kind, index, valueText);
}

void SettingsStore::SetInt(std::u16string_view key, int32_t value)
{
    PlayerPrefs::SetInt(ScriptText(key).Get(), value);
    WriteCheck(kIntKind, key, std::to_string(value));
}

int32_t SettingsStore::GetInt(std::u16string_view key, int32_t defaultValue)
{
    // For a setting never written, this 0 only feeds the check. Verify then finds no digest and
    // the caller's default is returned.
    const int32_t value = PlayerPrefs::GetInt(ScriptText(key).Get(), 0);
    return Verify(key, kIntKind, std::to_string(value)) ? value : defaultValue;
}

void SettingsStore::SetFloat(std::u16string_view key, float value)
{
    PlayerPrefs::SetFloat(ScriptText(key).Get(), value);
    WriteCheck(kFloatKind, key, FloatValueText(value));
}

float SettingsStore::GetFloat(std::u16string_view key, float defaultValue)
{
    // The float is returned in full precision; only its check text is cut to thousandths.
    const float value = PlayerPrefs::GetFloat(ScriptText(key).Get(), 0.0f);
    return Verify(key, kFloatKind, FloatValueText(value)) ? value : defaultValue;
}

void SettingsStore::SetString(std::u16string_view key, std::u16string_view value)
{
    const sr::Ref<sr::String> text = ScriptText(value);
    PlayerPrefs::SetString(ScriptText(key).Get(), KolviEngine::WWW::EscapeURL(text.Get()).Get());
    WriteCheck(kStringKind, key, Utf8(value));
}

std::u16string SettingsStore::GetString(std::u16string_view key, std::u16string_view defaultValue)
{
    const sr::Ref<sr::String> stored = PlayerPrefs::GetString(ScriptText(key).Get());
    // Unescaped before the check, because SetString took the digest from the plain text. A null
    // result is checked as an empty text.
    const sr::Ref<sr::String> text = KolviEngine::WWW::UnEscapeURL(stored.Get());
    const std::u16string value = text ? std::u16string(text->View()) : std::u16string();
    if (Verify(key, kStringKind, Utf8(value)))
        return value;
    // Also reached for a string never written, while the int and float getters fall back without a
    // log line.
    WriteLog(LogLevel::Info, kTag, "the setting " + Utf8(key) + " failed its check; the default is used");
    return std::u16string(defaultValue);
}

void SettingsStore::SetIntArray(std::u16string_view key, const std::vector<int32_t>& values)
{
    if (values.empty())
        return;
    std::u16string joined;
    for (size_t i = 0; i < values.size(); ++i)
    {
        if (i)
            joined.push_back(kArraySeparator);
        const std::string number = std::to_string(values[i]);
        joined.append(number.begin(), number.end());
    }
    SetString(key, joined);
}

std::vector<int32_t> SettingsStore::GetIntArray(std::u16string_view key)
{
    std::vector<int32_t> values;
    // Without this test, an array never written would go through GetString and log a failed check.
    if (!PlayerPrefs::HasKey(ScriptText(key).Get()))
        return values;
    const std::string text = Utf8(GetStringOrEmpty(key));
    if (text.empty())
        return values;
    size_t start = 0;
    for (;;)
    {
        // After the last separator find returns npos, which min turns into the text's end; that
        // ends the loop below.
        const size_t end = std::min(text.find(char(kArraySeparator), start), text.size());
        int32_t value = 0;
        const auto [last, error] = std::from_chars(text.data() + start, text.data() + end, value);
        // A part counts only when all of it is a number in the 32-bit range. "1,,3" gives 1, 0, 3,
        // and "7x" or 99999999999 gives 0.
        values.push_back(error == std::errc() && last == text.data() + end ? value : 0);
        if (end == text.size())
            break;
        start = end + 1;
    }
    return values;
}

} // namespace GamePlatform
