/*
 * Exercises the typed preference calls against a store in a temporary folder. The fixture installs
 * that store as the standard one, so the free functions reach it, while m_Defaults.Get() gives the
 * tests the same store directly, to plant type codes the setters never write and to see keys as
 * they are stored. Each test gets a new fixture and so starts without entries.
 */
#include <gtest/gtest.h>

#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Preferences/PreferencesTestSupport.h"

namespace
{
class PlayerPrefsTest : public ::testing::Test
{
protected:
    InstalledUserDefaults m_Defaults;
};
} // namespace

TEST_F(PlayerPrefsTest, EachKindReadsBackThroughItsOwnGetter)
{
    EXPECT_TRUE(PlayerPrefsSetInt("coins", -12));
    EXPECT_TRUE(PlayerPrefsSetFloat("volume", 0.75f));
    EXPECT_TRUE(PlayerPrefsSetString("name", "Ada"));
    EXPECT_EQ(PlayerPrefsGetInt("coins", 0), -12);
    EXPECT_EQ(PlayerPrefsGetFloat("volume", 0.0f), 0.75f);
    EXPECT_EQ(PlayerPrefsGetString("name", "none"), "Ada");
}

TEST_F(PlayerPrefsTest, AValueOfAnotherKindReadsAsTheDefault)
{
    PlayerPrefsSetFloat("float", 1.5f);
    PlayerPrefsSetInt("int", 3);
    PlayerPrefsSetString("text", "12");
    // 'f' is not among the integer codes and 'i' is not a real one, so neither number is
    // converted, although 3 would fit a float exactly.
    EXPECT_EQ(PlayerPrefsGetInt("float", -1), -1);
    EXPECT_EQ(PlayerPrefsGetFloat("int", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefsGetInt("text", -1), -1);
    EXPECT_EQ(PlayerPrefsGetFloat("text", -1.0f), -1.0f);
    EXPECT_EQ(PlayerPrefsGetString("int", "default"), "default");
    EXPECT_EQ(PlayerPrefsGetInt("missing", 42), 42);
}

TEST_F(PlayerPrefsTest, AYesNoPreferenceIsTheTextYesOrNoAndAnythingElseTheDefault)
{
    SetYesNoPreference("sent", true);
    SetYesNoPreference("asked", false);
    EXPECT_EQ(PlayerPrefsGetString("sent", ""), "yes");
    EXPECT_EQ(PlayerPrefsGetString("asked", ""), "no");
    PlayerPrefsSetString("shouted", "YES");
    // This entry is a number, so the text getter behind the yes/no read already falls back to its
    // own default.
    PlayerPrefsSetInt("number", 1);
    struct Case
    {
        const char* key;
        bool defaultValue;
        bool expected;
    };
    // The stored answers are paired with the opposite default, so a read that wrongly returned the
    // default would show.
    const Case cases[] = {{"sent", false, true},     {"asked", true, false},   {"shouted", false, false},
                          {"number", false, false}, {"missing", true, true}};
    for (const Case& c : cases)
        EXPECT_EQ(GetYesNoPreference(c.key, c.defaultValue), c.expected) << c.key;
}

TEST_F(PlayerPrefsTest, AtSignsInKeysAreStoredAsUnderscores)
{
    PlayerPrefsSetInt("user@mail@host", 5);
    EXPECT_EQ(PlayerPrefsGetInt("user_mail_host", 0), 5);
    EXPECT_EQ(PlayerPrefsGetInt("user@mail_host", 0), 5);
    EXPECT_TRUE(PlayerPrefsHasKey("user@mail@host"));
    EXPECT_TRUE(PlayerPrefsHasKey("user_mail_host"));
    EXPECT_TRUE(m_Defaults.Get().Contains("user_mail_host"));
    EXPECT_FALSE(m_Defaults.Get().Contains("user@mail@host"));
    EXPECT_FALSE(PlayerPrefsHasKey("never-written"));
}

TEST_F(PlayerPrefsTest, IntegerReadAcceptsEveryIntegerTypeCodeAndCutsWideValues)
{
    for (const char code : std::string("cCiIsSlLqQ"))
    {
        m_Defaults.Get().SetInteger("n", 1, code);
        EXPECT_EQ(PlayerPrefsGetInt("n", -5), 1) << code;
    }
    m_Defaults.Get().SetInteger("bool", 0, 'c');
    EXPECT_EQ(PlayerPrefsGetInt("bool", -5), 0);
    // 2^32 + 7 has 7 in its low 32 bits, which is all the int read keeps.
    m_Defaults.Get().SetInteger("wide", (int64_t(1) << 32) + 7, 'q');
    EXPECT_EQ(PlayerPrefsGetInt("wide", 0), 7);
    m_Defaults.Get().SetInteger("unknown code", 1, 'B');
    EXPECT_EQ(PlayerPrefsGetInt("unknown code", -5), -5);
    m_Defaults.Get().SetReal("double", 2.5, 'd');
    // 2.5 is exact in both double and float, so equality holds after the narrowing.
    EXPECT_EQ(PlayerPrefsGetFloat("double", 0.0f), 2.5f);
    EXPECT_EQ(PlayerPrefsGetInt("double", -5), -5);
}

TEST_F(PlayerPrefsTest, SyncWritesTheValuesForTheNextRun)
{
    PlayerPrefsSetString("yes/no", "yes");
    PlayerPrefsSync();
    // A second store over the same path reads the file afresh, so it sees only what the sync
    // wrote.
    UserDefaults nextRun(m_Defaults.Get().GetPath());
    ASSERT_TRUE(nextRun.Get("yes/no"));
    EXPECT_EQ(nextRun.Get("yes/no")->text, "yes");
}
