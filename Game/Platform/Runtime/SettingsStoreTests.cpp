// The checked settings store over an in-memory preferences store: values that were edited or
// whose check entry went missing read as the caller's default, and the check value is the one a
// separate Python script computes from the store's published constants.
#include "Game/Platform/Runtime/SettingsStore.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/TestSupport/PreferencesDouble.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "ScriptAPI/Platform/PlayerPrefs.h"

namespace GamePlatform {
namespace {

class SettingsStoreTest : public ScriptApiTesting::EngineTest
{
protected:
    // Reads the in-memory entries directly, past the store's checks, and prints whichever type an
    // entry holds as text.
    static std::string Stored(const std::string& key, std::string_view suffix = {})
    {
        const auto found = PreferencesDouble::Entries().find(key + std::string(suffix));
        if (found == PreferencesDouble::Entries().end())
            return "<missing>";
        return std::visit(
            [](const auto& value) {
                std::ostringstream text;
                text << value;
                return text.str();
            },
            found->second);
    }

    // Has to exist before a test builds its SettingsStore, whose constructor already reads and
    // writes preferences.
    PreferencesDouble m_Preferences;
    LogRecorder m_Lines;
};

TEST_F(SettingsStoreTest, AnIntegerEditedOutsideTheStoreReadsAsTheDefault)
{
    // Built directly and not through GetInstance, so the constructor's first-run step runs for
    // each test and not once per process.
    SettingsStore store;
    store.SetInt(u"coins", 5);
    EXPECT_EQ(store.GetInt(u"coins", -1), 5);
    // Changes the value alone. The digest beside it still belongs to 5, so the read gives -1.
    PreferencesDouble::Entries()["coins"] = int32_t(6);
    EXPECT_EQ(store.GetInt(u"coins", -1), -1);
    store.SetInt(u"coins", 6);
    EXPECT_EQ(store.GetInt(u"coins", -1), 6) << "written again through the store it is valid";
    EXPECT_EQ(store.GetInt(u"never", -3), -3);
}

TEST_F(SettingsStoreTest, DeletingOnlyTheCheckEntryGivesTheDefault)
{
    SettingsStore store;
    store.SetInt(u"level", 9);
    store.SetString(u"name", u"Ada");
    // The values and the salt indexes stay; only the digests go.
    PreferencesDouble::Entries().erase("level_chk");
    PreferencesDouble::Entries().erase("name_chk");
    EXPECT_EQ(store.GetInt(u"level", -1), -1);
    EXPECT_EQ(store.GetString(u"name", u"none"), u"none");
    // One line, though two settings failed: GetInt falls back without logging.
    EXPECT_EQ(m_Lines.CountContaining("the setting name failed its check"), 1u);
}

TEST_F(SettingsStoreTest, AFloatChecksWhileItStaysWithinOneScaleStep)
{
    SettingsStore store;
    store.SetFloat(u"volume", 0.5f);
    EXPECT_EQ(store.GetFloat(u"volume", -1.0f), 0.5f);
    // The check entry is left as SetFloat wrote it, for the text "500".
    PreferencesDouble::Entries()["volume"] = 0.5004f; // floor(500.4) is still 500
    EXPECT_EQ(store.GetFloat(u"volume", -1.0f), 0.5004f);
    PreferencesDouble::Entries()["volume"] = 0.5011f; // 501: a step crossed
    EXPECT_EQ(store.GetFloat(u"volume", -1.0f), -1.0f);
}

TEST_F(SettingsStoreTest, TextsAreStoredEscapedAndReadBackUnchanged)
{
    SettingsStore store;
    // Covers the characters that escaping changes, an empty text, non-ASCII text, and a percent
    // sign followed by a single hex digit, which is no complete escape.
    for (const char16_t* text : {u"a %b+c", u"", u"\u73a9\u5bb6 100%", u"x%4"})
    {
        store.SetString(u"text", text);
        // The default differs from every text in the list, so an empty text read back correctly is
        // told apart from a failed check.
        EXPECT_EQ(store.GetString(u"text", u"default"), text);
    }
    store.SetString(u"text", u"a %b+c");
    // The space becomes a plus, so a real plus has to be escaped as well; the hex digits are
    // lowercase.
    EXPECT_EQ(Stored("text"), "a+%25b%2bc");
}

TEST_F(SettingsStoreTest, AnIndexOutsideTheSaltTableFailsTheCheck)
{
    SettingsStore store;
    store.SetInt(u"seat", 3);
    // The table has forty salts, 0 to 39, so 40 is the first index past it. Value and digest are
    // untouched, and the range test alone rejects the setting.
    PreferencesDouble::Entries()["seat_idx"] = int32_t(40);
    EXPECT_EQ(store.GetInt(u"seat", -1), -1);
    PreferencesDouble::Entries()["seat_idx"] = int32_t(-1);
    EXPECT_EQ(store.GetInt(u"seat", -1), -1);
}

TEST_F(SettingsStoreTest, TheFirstRunWritesBothVolumesOnce)
{
    {
        SettingsStore store;
        EXPECT_EQ(store.GetFloat(u"Settings.MusicVolume", 0.0f), 1.0f);
        EXPECT_EQ(store.GetFloat(u"Settings.EffectVolume", 0.0f), 1.0f);
        EXPECT_EQ(store.GetInt(u"Settings.FirstRun", 0), 1);
        // A volume other than 1.0 shows whether a later store runs the first-run step again.
        store.SetFloat(u"Settings.MusicVolume", 0.25f);
    }
    SettingsStore again;
    EXPECT_EQ(again.GetFloat(u"Settings.MusicVolume", 0.0f), 0.25f) << "no first run the second time";
    // An MD5 digest has 32 hex digits, so "0" cannot match any value's check.
    PreferencesDouble::Entries()["Settings.FirstRun_chk"] = std::string("0");
    SettingsStore afterTampering;
    EXPECT_EQ(afterTampering.GetFloat(u"Settings.MusicVolume", 0.0f), 1.0f)
        << "a failed first-run flag counts as a first run";
    // The first store and the one after the edit each log a first run; the store between them logs
    // none.
    EXPECT_EQ(m_Lines.CountContaining("first run"), 2u);
}

TEST_F(SettingsStoreTest, IntArraysRoundTripAndAnEmptyArrayKeepsThePreviousValue)
{
    SettingsStore store;
    EXPECT_TRUE(store.GetIntArray(u"seats").empty());
    store.SetIntArray(u"seats", {1, 2, 3});
    EXPECT_EQ(store.GetIntArray(u"seats"), (std::vector<int32_t>{1, 2, 3}));
    // Returns before anything is written, so the old value and its digest still match.
    store.SetIntArray(u"seats", {});
    EXPECT_EQ(store.GetIntArray(u"seats"), (std::vector<int32_t>{1, 2, 3}));
    // The digest covers the joined text "1,2,3", so one changed number rejects the whole array and
    // not just that element.
    PreferencesDouble::Entries()["seats"] = std::string("1,2,4");
    EXPECT_TRUE(store.GetIntArray(u"seats").empty());
}

TEST_F(SettingsStoreTest, BooleansAreTheIntegersOneAndZero)
{
    SettingsStore store;
    store.SetBool(u"sound", true);
    EXPECT_TRUE(store.GetBool(u"sound"));
    // A boolean is stored with the integer kind, so the integer getter accepts its check.
    EXPECT_EQ(store.GetIntOrZero(u"sound"), 1);
    store.SetBool(u"sound", false);
    EXPECT_FALSE(store.GetBool(u"sound"));
}

TEST(Md5HexTest, DigestsAreLowercaseHexOfTheEncodedBytes)
{
    // "中" is D6 D0 in code page 936.
    EXPECT_EQ(Md5HexGbk(u"\u4e2d"), "5301da37e5ffca1823a5cef67488d4bf");
}

// Escapes quotes and backslashes only. Control characters would pass through unchanged, so callers
// give it text without them; UTF-8 bytes stay as they are.
std::string JsonString(std::string_view text)
{
    std::string quoted = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted + "\"";
}

// Hands the constants, three value texts and the stored indexes and digests to a script as JSON.
// The value texts are spelled out by hand and not taken from the store, so the way it forms them
// is tested as well: 0.73 must be checked as "730".
TEST_F(SettingsStoreTest, AnIndependentScriptRecomputesTheStoredChecks)
{
    SettingsStore store;
    store.SetInt(u"coins", -42);
    store.SetFloat(u"volume", 0.73f);
    store.SetString(u"name", u"a %b+c \u738b");

    std::ostringstream document;
    document << "{\"constants\":{\"check\":" << JsonString(SettingsStore::kCheckText)
             << ",\"separator\":" << JsonString(SettingsStore::kSeparator) << ",\"kinds\":{\"int\":"
             << JsonString(SettingsStore::kIntKind) << ",\"float\":" << JsonString(SettingsStore::kFloatKind)
             << ",\"string\":" << JsonString(SettingsStore::kStringKind) << "},\"salts\":[";
    // All the salts go along, because the index is drawn at random on each write and may be any of
    // them.
    for (size_t i = 0; i < SettingsStore::kSalts.size(); ++i)
        document << (i ? "," : "") << JsonString(SettingsStore::kSalts[i]);
    // The value texts as the formula defines them: decimal integer, floor(value x scale), the text.
    const std::array<std::array<std::string, 3>, 3> cases{{
        {"int", "coins", "-42"},
        {"float", "volume", "730"},
        {"string", "name", "a %b+c \xE7\x8E\x8B"},
    }};
    document << "]},\"cases\":[";
    // The index goes in as a bare JSON number, the digest as a quoted text.
    for (size_t i = 0; i < cases.size(); ++i)
        document << (i ? "," : "") << "{\"kind\":" << JsonString(cases[i][0]) << ",\"value\":" << JsonString(cases[i][2])
                 << ",\"index\":" << Stored(cases[i][1], SettingsStore::kIndexSuffix)
                 << ",\"stored\":" << JsonString(Stored(cases[i][1], SettingsStore::kHashSuffix)) << "}";
    document << "]}";

    // The process id keeps test processes that run at the same time from writing the same file.
    const std::string path = "/tmp/kolvi-settings-check-" + std::to_string(::getpid()) + ".json";
    // The temporary stream is destroyed at the end of this statement, so the file is complete and
    // closed before the script opens it.
    std::ofstream(path) << document.str();
    const std::string command = std::string(KOLVI_PYTHON) + " " + KOLVI_SETTINGS_CHECK + " " + path;
    // Owned by a unique_ptr, so the pipe is closed on every way out; for a null pipe pclose is not
    // called.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
    ASSERT_TRUE(pipe);
    std::string output;
    std::array<char, 256> chunk{};
    // Each call reads at most 255 characters, so longer output is joined from several pieces.
    while (std::fgets(chunk.data(), int(chunk.size()), pipe.get()))
        output += chunk.data();
    // Closing waits for the script to end, so the file is removed only when it is no longer
    // needed.
    pipe.reset();
    std::remove(path.c_str());
    // One line per case, in the order int, float, string.
    EXPECT_EQ(output, "match\nmatch\nmatch\n");
}

} // namespace
} // namespace GamePlatform
