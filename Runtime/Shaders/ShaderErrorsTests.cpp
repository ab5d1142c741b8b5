/*
 * Checks that equal entries collapse into one, that errors iterate before warnings, and that the
 * removal keeps program errors only.
 */
#include "Runtime/Shaders/ShaderErrors.h"

#include <gtest/gtest.h>

namespace
{
TEST(ShaderErrorsTest, EqualEntriesAreOneAndErrorsSortFirst)
{
    ShaderErrors errors;
    errors.AddShaderError("unused value", 4, true);
    errors.AddShaderError("unused value", 4, true);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_FALSE(errors.HasErrors());

    // Same text and line as the warning, yet a separate entry, because the warning flag is part of
    // the comparison.
    errors.AddShaderError("unused value", 4, false);
    errors.AddShaderError("b later line", 9, false);
    errors.AddShaderError("a later line", 9, false);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_TRUE(errors.HasErrors());
    std::vector<std::pair<std::string, bool>> order;
    for (const ShaderError& entry : errors)
        order.emplace_back(entry.message, entry.warning);
    EXPECT_EQ(order, (std::vector<std::pair<std::string, bool>>{
                         {"unused value", false}, {"a later line", false}, {"b later line", false}, {"unused value", true}}));
}

TEST(ShaderErrorsTest, RemovingNonProgramErrorsKeepsOnlyProgramErrors)
{
    ShaderErrors errors;
    errors.AddShaderError("syntax error", 1, false);
    errors.AddShaderError("warning", 2, true);
    errors.RemoveNonProgramErrors();
    EXPECT_EQ(errors.size(), 0u);
    EXPECT_FALSE(errors.HasErrors());
    // The fourth argument marks a program error, the kind the removal keeps.
    errors.AddShaderError("compile failed", 3, false, true);
    errors.RemoveNonProgramErrors();
    EXPECT_EQ(errors.size(), 1u);
}
} // namespace
