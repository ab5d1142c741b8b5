#include "Runtime/Shaders/ShaderPropertyNames.h"

#include <gtest/gtest.h>

namespace
{
// Two built-in values, as the graphics device would answer for them.
bool FindTestBuiltin(std::string_view name, int32_t& identifier)
{
    if (name == "_Time")
        identifier = int32_t(70u | kShaderPropertyBuiltinVector);
    else if (name == "kolvi_MatrixV")
        identifier = int32_t(0u | kShaderPropertyBuiltinMatrix);
    else
        return false;
    return true;
}

class ShaderPropertyNamesTest : public ::testing::Test
{
protected:
    void SetUp() override { InitializeFastPropertyNames(&FindTestBuiltin); }
    void TearDown() override { CleanupFastPropertyNames(); }
};

TEST_F(ShaderPropertyNamesTest, ANullStringNamesNoPropertyAndAddsNothing)
{
    EXPECT_EQ(ScriptingStringToPropertyID(nullptr), -1);
    FastPropertyName unnamed;
    unnamed.Init(nullptr);
    EXPECT_FALSE(unnamed.IsValid());
    EXPECT_EQ(GetFastPropertyNameTable()->GetNameCount(), 0u);
    EXPECT_STREQ(GetFastPropertyNameTable()->GetName(-1), "<noninit>");
}

TEST_F(ShaderPropertyNamesTest, UserNamesAreNumberedOnceInTheOrderFirstSeen)
{
    const int32_t mainTex = ScriptingStringToPropertyID("_MainTex");
    const int32_t color = ScriptingStringToPropertyID("_Color");
    EXPECT_EQ(mainTex, 0);
    EXPECT_EQ(color, 1);
    EXPECT_EQ(ScriptingStringToPropertyID("_MainTex"), mainTex);
    EXPECT_EQ(ScriptingStringToPropertyID(""), 2);
    EXPECT_STREQ(GetFastPropertyNameTable()->GetName(color), "_Color");
    EXPECT_STREQ(GetFastPropertyNameTable()->GetName(17), "<noninit>");
}

TEST_F(ShaderPropertyNamesTest, BuiltinNamesGetTheirKindAndIndexAndKeepTheirName)
{
    const int32_t time = ScriptingStringToPropertyID("_Time");
    EXPECT_EQ(uint32_t(time), 70u | kShaderPropertyBuiltinVector);
    EXPECT_EQ(uint32_t(ScriptingStringToPropertyID("kolvi_MatrixV")), kShaderPropertyBuiltinMatrix);
    // Built-in names take no user number.
    EXPECT_EQ(ScriptingStringToPropertyID("_Other"), 0);
    FastPropertyName property;
    property.Init("_Time");
    EXPECT_EQ(property.index, time);
    EXPECT_STREQ(property.GetName(), "_Time");
}

TEST(FastPropertyNameTest, RequestsBeforeTheTableExistAreAnsweredWhenItIsMade)
{
    FastPropertyName early;
    early.Init("_EarlyName");
    EXPECT_EQ(early.index, -1);
    EXPECT_EQ(ScriptingStringToPropertyID("_Late"), -1);
    InitializeFastPropertyNames(nullptr);
    EXPECT_EQ(early.index, 0);
    EXPECT_STREQ(early.GetName(), "_EarlyName");
    CleanupFastPropertyNames();
    EXPECT_EQ(GetFastPropertyNameTable(), nullptr);
    EXPECT_STREQ(early.GetName(), "<noninit>");
}
} // namespace
