/*
 * Checks the life of the parser's state stack and the copy-on-block rule. The fixture starts the
 * property names and then the runtime for each test, and stops them in reverse. The tests push
 * states, nest a copy with PushStateCopy, change it and look at what is left after the pops.
 */
#include "Runtime/Shaders/ShaderLang/ParserState.h"

#include <gtest/gtest.h>

#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
class ParserStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeFastPropertyNames();
        InitializeShaderLang();
    }
    void TearDown() override
    {
        CleanupShaderLang();
        CleanupFastPropertyNames();
    }
};

TEST_F(ParserStateTest, TheStackLivesWhileTheRuntimeIsStarted)
{
    ASSERT_NE(GetParserStateStack(), nullptr);
    EXPECT_EQ(GetParserStateStack()->Size(), 0u);
    CleanupShaderLang();
    EXPECT_EQ(GetParserStateStack(), nullptr);
    // Without a stack the block operations do nothing.
    EXPECT_FALSE(PushStateCopy());
    PopState();
    // Started again so that TearDown's cleanup finds a running runtime.
    InitializeShaderLang();
    EXPECT_NE(GetParserStateStack(), nullptr);
}

TEST_F(ParserStateTest, TheDefaultStateBindsFogToItsBuiltIns)
{
    const std::unique_ptr<ParserShaderState> state = MakeDefaultParserState();
    const std::pair<int32_t, const char*> fog[] = {{state->fogStart.property, "kolvi_FogStart"},
                                                   {state->fogEnd.property, "kolvi_FogEnd"},
                                                   {state->fogDensity.property, "kolvi_FogDensity"},
                                                   {state->fogColor.property, "kolvi_FogColor"}};
    for (const auto& [property, name] : fog)
    {
        // An unbound value would be -1, so this shows that a binding was made before the next line
        // compares it.
        EXPECT_NE(property, -1) << name;
        EXPECT_EQ(property, PropertyNameToId(name)) << name;
    }
}

TEST_F(ParserStateTest, ABlockWorksOnACopyAndItsEndRestoresTheEnclosingState)
{
    ParserStateStack& stack = *GetParserStateStack();
    stack.Push(MakeDefaultParserState());
    // This raw pointer stays valid while the stack grows: the vector moves owning pointers, not
    // the states they own.
    ParserShaderState* bottom = stack.Top();
    bottom->cull = {1.0f, -1};
    bottom->tags[3] = 7;

    ASSERT_TRUE(PushStateCopy());
    ASSERT_EQ(stack.Size(), 2u);
    ParserShaderState* block = stack.Top();
    ASSERT_NE(block, bottom);
    EXPECT_EQ(block->cull.value, 1.0f);
    EXPECT_EQ(block->tags, (std::map<int32_t, int32_t>{{3, 7}}));
    // Changes a plain value, a map and a string, so a copy that shared storage with the enclosing
    // state would show up below.
    block->cull = {0.0f, -1};
    block->tags[4] = 8;
    block->name = "inner";

    PopState();
    ASSERT_EQ(stack.Top(), bottom);
    EXPECT_EQ(bottom->cull.value, 1.0f);
    EXPECT_EQ(bottom->tags.size(), 1u);
    EXPECT_TRUE(bottom->name.empty());

    // Pop hands over ownership, so the state is still alive for the comparison although the stack
    // is now empty.
    std::unique_ptr<ParserShaderState> popped = stack.Pop();
    EXPECT_EQ(popped.get(), bottom);
    EXPECT_EQ(stack.Pop(), nullptr);
    EXPECT_FALSE(PushStateCopy());
    PopState();
    EXPECT_EQ(stack.Size(), 0u);
}

TEST_F(ParserStateTest, CleanupDropsWhatAParseLeftOnTheStack)
{
    GetParserStateStack()->Push(MakeDefaultParserState());
    ASSERT_TRUE(PushStateCopy());
    GetParserStateStack()->Clear();
    EXPECT_EQ(GetParserStateStack()->Size(), 0u);
    GetParserStateStack()->Push(MakeDefaultParserState());
    // Cleanup with a state still pushed destroys it with the stack; the sanitizer build checks
    // nothing leaks.
    CleanupShaderLang();
    InitializeShaderLang();
    EXPECT_EQ(GetParserStateStack()->Size(), 0u);
}
} // namespace
} // namespace ShaderLang
