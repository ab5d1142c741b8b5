/*
 * Checks what PlayerPrefs does when the engine's store fails it. The fixture registers rows that
 * refuse every write and hold no text, so each setter must raise and the text getter must fall
 * back on its default.
 */
#include "ScriptAPI/Platform/PlayerPrefs.h"

#include <gtest/gtest.h>

#include "ScriptAPI/EngineTestFixture.h"

namespace KolviEngine {
namespace {

// A store that refuses every value and holds nothing.
bool RefuseInt(sr::String*, int32_t)
{
    return false;
}
bool RefuseFloat(sr::String*, float)
{
    return false;
}
bool RefuseString(sr::String*, sr::String*)
{
    return false;
}
// Echoes the default, so a test sees exactly what the getter passed down.
sr::String* NoString(sr::String*, sr::String* defaultValue)
{
    return defaultValue;
}

class PlayerPrefsTest : public ScriptApiTesting::EngineTest
{
protected:
    PlayerPrefsTest()
    {
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::TrySetInt", &RefuseInt);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::TrySetFloat", &RefuseFloat);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::TrySetSetString", &RefuseString);
        sr::RegisterInternalCall("KolviEngine.PlayerPrefs::GetString", &NoString);
    }
    // Runs the call and returns the message of the exception it raises. Another exception type
    // fails the check inside, but its message is still returned.
    template <class F>
    static std::string RaisedMessage(F&& call)
    {
        try
        {
            call();
        }
        catch (const sr::ManagedException& error)
        {
            EXPECT_NE(error.As<PreferenceStoreException>(), nullptr) << error.what();
            return error.Object()->MessageUtf8();
        }
        // Differs from the expected message, so a setter that returns normally fails the
        // comparison in the test.
        return "<nothing raised>";
    }
};

TEST_F(PlayerPrefsTest, EverySetterOfARefusingStoreRaisesTheSameError)
{
    sr::String* key = Text("key");
    EXPECT_EQ(RaisedMessage([&] { PlayerPrefs::SetInt(key, 1); }), PreferenceStoreException::kMessage);
    EXPECT_EQ(RaisedMessage([&] { PlayerPrefs::SetFloat(key, 1.0f); }), PreferenceStoreException::kMessage);
    EXPECT_EQ(RaisedMessage([&] { PlayerPrefs::SetString(key, Text("v")); }), PreferenceStoreException::kMessage);
}

TEST_F(PlayerPrefsTest, TheOneArgumentTextGetterDefaultsToTheEmptyText)
{
    const sr::Ref<sr::String> text = PlayerPrefs::GetString(Text("never set"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->Length(), 0);
}

} // namespace
} // namespace KolviEngine
