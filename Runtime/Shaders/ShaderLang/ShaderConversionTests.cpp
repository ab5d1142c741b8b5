/*
 * Converts short shader texts and checks the resulting shader, the error list and the log.
 * ShaderText and RunnablePass assemble the text, the fixture's Convert runs it, and Messages turns
 * the collected errors into strings that can be compared. ConversionHooks answers use-pass lookups
 * from a table of texts, and FakeProgramSource plays the asset's compiled program data. Hooks,
 * name tables and graphics caps are global, so the fixture sets them up and resets them around
 * each test.
 */
#include "Runtime/Shaders/ShaderLang/ShaderConversion.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/ShaderAssetHooks.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/LogCapture.h"

namespace ShaderLang
{
namespace
{
// A pass whose vertex program carries the text and whose fragment program is the combined half.
std::string RunnablePass(const std::string& commands, const std::string& vertex = "\"code\"")
{
    // The vertex string goes unchecked between the braces of the sub-program, so a caller can add
    // commands after the code, or close the block and open a second variant.
    return "Pass { " + commands + " Program \"vp\" { SubProgram { " + vertex +
           " } } Program \"fp\" { SubProgram { \"\" } } }";
}

// The default name matters to the test of a shader that falls back to itself, whose fallback must
// spell the same name.
std::string ShaderText(const std::string& body, const std::string& name = "Test/Shader")
{
    return "Shader \"" + name + "\" { " + body + " }";
}

// Shaders found by name, converted from text on demand.
class ConversionHooks final : public ShaderAssetHooks
{
public:
    // Conversion calls none of these three, so they do nothing here.
    RuntimeShader* GetErrorShader() override { return nullptr; }
    void QueueForRevalidation(RuntimeShader&) override {}
    void QueueForReplacement(RuntimeShader&) override {}
    bool FindShaderForParse(const std::string& name, RuntimeShader*& shader) override
    {
        const auto found = texts.find(name);
        if (found == texts.end())
            return false;
        // Creates an empty entry on first use. References into a std::map survive later
        // insertions, so this one stays valid if converting the text looks up further shaders.
        std::unique_ptr<RuntimeShader>& converted = shaders[name];
        if (!converted)
        {
            // These messages are discarded; a text that fails shows only as a null shader with a
            // true result, as the interface asks. Nothing is cached for it, so the next lookup
            // converts again.
            ShaderErrors errors;
            std::unique_ptr<ParserShader> parsed;
            converted = ParseAndCreateShader(found->second.data(), found->second.size(), parsed, errors, 11, nullptr);
        }
        // The map keeps ownership and the caller borrows the pointer.
        shader = converted.get();
        return true;
    }

    // Shader text by name; a test fills it before converting.
    std::map<std::string, std::string> texts;
    // Owns the converted shaders, whose passes can be shared with the shader under test.
    std::map<std::string, std::unique_ptr<RuntimeShader>> shaders;
};

// Program data of fixed entries, as a shader asset hands it out.
class FakeProgramSource final : public ShaderProgramSource
{
public:
    // Hands out pointers into the entries, so these must not change while a conversion runs. An
    // index past the end is the "no such entry" case.
    bool GetSubProgramData(uint32_t index, const uint8_t*& data, size_t& size) const override
    {
        if (index >= entries.size())
            return false;
        data = entries[index].data();
        size = entries[index].size();
        return true;
    }
    const char* GetShaderDisplayName() const override { return "Test/Shader"; }
    // An arbitrary identifier; no test compares it.
    int32_t GetSourceInstanceID() const override { return 4242; }
    bool IsPersistentSource() const override { return persistent; }

    std::vector<std::vector<uint8_t>> entries;
    // Chooses between the two "not supported" messages.
    bool persistent = true;
};

class ShaderConversionTest : public ::testing::Test
{
protected:
    // The name tables come up before any text is converted, since conversion turns property and
    // tag names into ids.
    void SetUp() override
    {
        InitializeFastPropertyNames();
        InitializeShaderLang();
        SetShaderAssetHooks(&m_Hooks);
    }
    void TearDown() override
    {
        // The hooks are a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        SetShaderAssetHooks(nullptr);
        // Releases the shaders while the tables are still up; as members they would otherwise live
        // until after both cleanups.
        m_Hooks.shaders.clear();
        // Back to default caps, so that a test that changes them does not affect the next one.
        GetGraphicsCaps() = GraphicsCaps{};
        CleanupShaderLang();
        CleanupFastPropertyNames();
    }

    // The parsed tree is destroyed on return, so every check on the result also shows that the
    // runtime shader does not lean on it.
    std::unique_ptr<RuntimeShader> Convert(const std::string& text, const ShaderProgramSource* source = nullptr)
    {
        std::unique_ptr<ParserShader> parsed;
        // Starts a fresh list, so Messages reports the latest conversion only.
        m_Errors = ShaderErrors();
        // Renderer kind 11 differs from the kind that skips bindings, so channels and parameters
        // are converted and can be checked.
        return ParseAndCreateShader(text.data(), text.size(), parsed, m_Errors, 11, source);
    }
    // The suffix makes the severity part of the comparison: a warning turned into an error fails
    // the test even with the same text.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        for (const ShaderError& error : m_Errors)
            messages.push_back(error.message + (error.warning ? " (warning)" : " (error)"));
        return messages;
    }

    // Has to stay at the same address for the whole test, as the global hooks pointer refers to
    // it.
    ConversionHooks m_Hooks;
    ShaderErrors m_Errors;
};

// One row of the table: the text to convert, the exact messages in order, and the check to run on
// the shader.
struct ConversionCase
{
    const char* name;
    std::string text;
    std::vector<std::string> messages;
    // Null when the conversion must give no shader.
    std::function<void(RuntimeShader&)> check;
};

TEST_F(ShaderConversionTest, ParsedShadersBecomeRuntimeShaders)
{
    // The first sub-shader has one FORWARD pass and the second has two. A count of 1 in the
    // use-pass case therefore proves that only the first was searched; a search of both would give
    // 3.
    m_Hooks.texts["Other"] =
        ShaderText("SubShader { " + RunnablePass("Name \"FORWARD\"") + " " + RunnablePass("Name \"OTHER\"") +
                       " } SubShader { " + RunnablePass("Name \"FORWARD\"") + " " + RunnablePass("Name \"FORWARD\"") +
                       " }",
                   "Other");
    const ConversionCase cases[] = {
        {"a fallback to itself is dropped with a warning",
         ShaderText("SubShader { " + RunnablePass("") + " } Fallback \"Test/Shader\""),
         {"can't fallback to the same shader name 'Test/Shader' (warning)"},
         [](RuntimeShader& shader) { EXPECT_EQ(shader.fallbackName, ""); }},
        {"a fallback differing in letter case is kept",
         ShaderText("SubShader { " + RunnablePass("") + " } Fallback \"test/shader\""), {},
         [](RuntimeShader& shader) { EXPECT_EQ(shader.fallbackName, "test/shader"); }},
        {"a use-pass takes the matching passes of the other shader's first sub-shader only",
         ShaderText("SubShader { UsePass \"Other/FORWARD\" }"), {},
         [](RuntimeShader& shader) {
             ASSERT_EQ(shader.GetSubShaderCount(), 1);
             // OTHER sits in the same sub-shader and must not come along.
             ASSERT_EQ(shader.GetSubShader(0).GetPassCount(), 1);
             EXPECT_EQ(shader.GetSubShader(0).GetPass(0).name, "FORWARD");
             // Shared with the other shader.
             EXPECT_EQ(shader.GetSubShader(0).GetPass(0).GetRefCount(), 2);
         }},
        {"a use-pass of a missing shader drops its sub-shader silently",
         ShaderText("SubShader { UsePass \"Missing/FORWARD\" } SubShader { " + RunnablePass("") + " }"), {},
         [](RuntimeShader& shader) { EXPECT_EQ(shader.GetSubShaderCount(), 1); }},
        {"a use-pass without a usable slash is an error", ShaderText("SubShader { UsePass \"/FORWARD\" }"),
         {"UsePass: unable to separate shader/passname part in '/FORWARD' (error)",
          "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable) (warning)"},
         nullptr},
        {"a deferred pass is absent",
         ShaderText("SubShader { " + RunnablePass("Tags { \"LightMode\" = \"Deferred\" }") + " " +
                    RunnablePass("") + " }"),
         {}, [](RuntimeShader& shader) { EXPECT_EQ(shader.GetSubShader(0).GetPassCount(), 1); }},
        {"lighting on without a light mode gives the vertex light mode",
         ShaderText("SubShader { " + RunnablePass("Lighting On") + " " +
                    RunnablePass("Lighting On Tags { \"LightMode\" = \"ForwardBase\" }") + " }"),
         {},
         [](RuntimeShader& shader) {
             // The first pass names no light mode and gets the vertex one; the second keeps the
             // mode it declares.
             EXPECT_EQ(shader.GetSubShader(0).GetPass(0).FindTag(kTagLightMode), kTagVertex);
             EXPECT_EQ(GetTagName(shader.GetSubShader(0).GetPass(1).FindTag(kTagLightMode)), "ForwardBase");
         }},
        {"a shadow caster's offset 1, 1 becomes 0, 0; other offsets stay",
         ShaderText("Properties { _F (\"F\", Float) = 3 } SubShader { Tags { \"LightMode\" = \"ShadowCaster\" } " +
                    RunnablePass("Offset 1, 1") + " " + RunnablePass("Offset 2, 1") + " " +
                    RunnablePass("Offset [_F], 1") + " }"),
         {},
         [](RuntimeShader& shader) {
             // The light mode stands on the sub-shader, not on the passes, and still has to make
             // each of them a shadow caster.
             const SubShader& subShader = shader.GetSubShader(0);
             const PassState& zeroed = subShader.GetPass(0).GetState();
             EXPECT_EQ(zeroed.slopeDepthBias.value, 0.0f);
             EXPECT_EQ(zeroed.depthBias.value, 0.0f);
             // Offset 2, 1 misses the exact 1, 1 pair, so its factor stays.
             EXPECT_EQ(subShader.GetPass(1).GetState().slopeDepthBias.value, 2.0f);
             const PassState& bound = subShader.GetPass(2).GetState();
             EXPECT_EQ(bound.slopeDepthBias.property, PropertyNameToId("_F"));
             // A bound value is stored as 0 beside its property id; the default 3 of _F is not
             // copied into the state.
             EXPECT_EQ(bound.slopeDepthBias.value, 0.0f);
             // The constant half alone equals 1, yet it is kept because the other half is bound.
             EXPECT_EQ(bound.depthBias.value, 1.0f);
         }},
        {"a sub-program without bindings binds the position to component 0",
         ShaderText("SubShader { " + RunnablePass("") + " }"), {},
         [](RuntimeShader& shader) {
             // The text binds nothing, so these values come from the default binding of component
             // 0 to slot 0, which sets bit 0 in both masks.
             const ChannelAssignments& channels =
                 shader.GetSubShader(0).GetPass(0).GetState().GetProgram(kStageVertex)->GetSubProgram(0).GetChannels();
             EXPECT_EQ(channels.slotMask, 1u);
             EXPECT_EQ(channels.channelMask, 1u);
             EXPECT_EQ(channels.channels[0], 0);
         }},
        {"constant buffer sizes round up to 16 bytes",
         ShaderText("SubShader { " +
                    RunnablePass("", "\"code\" ConstBuffer \"CB\" 20 Vector 0 [_A] BindCB \"CB\" 1 BindCB \"CB\" 3") +
                    " }"),
         {},
         [](RuntimeShader& shader) {
             const GpuProgramParameters& parameters =
                 shader.GetSubShader(0).GetPass(0).GetState().GetProgram(kStageVertex)->GetSubProgram(0).GetParameters();
             // The buffer is bound twice, at 1 and at 3, but must appear only once.
             ASSERT_EQ(parameters.GetConstantBuffers().size(), 1u);
             // The declared 20 bytes become 32, the next multiple of 16.
             EXPECT_EQ(parameters.GetConstantBuffers()[0].size, 32);
             EXPECT_EQ(parameters.GetConstantBuffers()[0].values.size(), 1u);
         }},
        {"default properties fill the sheet in order",
         ShaderText("Properties { _Color (\"C\", Color) = (1, 0.5, 0, 1) _Level (\"L\", Range(0, 2)) = 1.5 "
                    "_MainTex (\"T\", 2D) = \"white\" {} } SubShader { " +
                    RunnablePass("") + " }"),
         {},
         [](RuntimeShader& shader) {
             ShaderPropertySheet& sheet = shader.GetDefaultProperties();
             const int32_t color = sheet.FindVector(PropertyNameToId("_Color"));
             // A negative result means the property is absent; asserting here keeps it from being
             // used as an index below.
             ASSERT_GE(color, 0);
             EXPECT_EQ(sheet.GetVector(color).y, 0.5f);
             const int32_t level = sheet.FindFloat(PropertyNameToId("_Level"));
             ASSERT_GE(level, 0);
             // The default of the range, not one of its limits 0 and 2.
             EXPECT_EQ(sheet.GetFloat(level), 1.5f);
             EXPECT_GE(sheet.FindProperty(PropertyNameToId("_MainTex")), 0);
         }},
        {"no usable sub-shader with fallback off gives null and no message",
         ShaderText("SubShader { UsePass \"Missing/P\" } Fallback Off"), {}, nullptr},
        {"a syntax error gives null", "Shader \"Broken\" { SubShader { } }", {"Parse error: syntax error (error)"},
         nullptr},
    };
    for (const ConversionCase& c : cases)
    {
        // Names the row in a failure, since all rows share the same assertions.
        SCOPED_TRACE(c.name);
        LogCapture capture;
        std::unique_ptr<RuntimeShader> shader = Convert(c.text);
        EXPECT_EQ(Messages(), c.messages);
        // Fatal, because a shader without a check, or a check without a shader, would make the
        // call below meaningless.
        ASSERT_EQ(shader != nullptr, c.check != nullptr);
        if (shader)
            c.check(*shader);
    }
}

// Runs the same two-variant text with and without native shadow maps, so that only the caps can
// explain the difference.
TEST_F(ShaderConversionTest, ASubProgramWithNativeShadowsIsDroppedWithoutNativeShadowMaps)
{
    // The vertex string closes the first sub-program after "a" and opens a second one, "b", that
    // carries the keyword.
    const std::string text =
        ShaderText("SubShader { " +
                   RunnablePass("", "\"a\" } SubProgram { \"b\" Keywords { \"SHADOWS_NATIVE\" }") + " }");
    for (const bool native : {false, true})
    {
        SCOPED_TRACE(native);
        // Set before the conversion, which reads the caps once for each program. TearDown restores
        // them.
        GetGraphicsCaps().hasNativeShadowMap = native;
        std::unique_ptr<RuntimeShader> shader = Convert(text);
        ASSERT_NE(shader, nullptr);
        // Without native shadow maps only "a" is left; with them both variants stay.
        EXPECT_EQ(shader->GetSubShader(0).GetPass(0).GetState().GetProgram(kStageVertex)->GetSubProgramCount(),
                  native ? 2u : 1u);
    }
}

// Covers the three outcomes of a program data index: an entry that decodes, one that is present
// but cut short, and one that does not exist. The last two fall back to the parsed text.
TEST_F(ShaderConversionTest, AProgramDataEntryReplacesTheParsedSubProgram)
{
    FakeProgramSource source;
    // Magic, type 5, three unread words, no keywords, the code "vc", no channels, groups or resources.
    source.entries.push_back({0xA6, 0xC8, 0x02, 0x0C, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                              2, 0, 0, 0, 'v', 'c', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // 24 bytes: a header without its code.
    source.entries.push_back(std::vector<uint8_t>(source.entries[0].begin(), source.entries[0].begin() + 24));
    struct Case
    {
        int32_t index;
        // Null when the log must stay empty.
        const char* warning;
        const char* code;
    };
    // The source has two entries, so index 7 lies past the end and gives the "find" warning, while
    // index 1 is found but fails to decode and gives the "load" warning.
    const Case cases[] = {
        {0, nullptr, "vc"},
        {1, "Failed to load GpuProgram from binary shader data in 'Test/Shader'.", "parsed"},
        {7, "Failed to find expected binary shader data in 'Test/Shader'.", "parsed"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.index);
        // Made anew for each row, so that warnings of an earlier row are not counted.
        LogCapture capture;
        std::unique_ptr<RuntimeShader> shader = Convert(
            ShaderText("SubShader { " +
                       RunnablePass("", "\"parsed\" GpuProgramIndex " + std::to_string(c.index)) + " }"),
            &source);
        ASSERT_NE(shader, nullptr);
        const SubProgram& subProgram =
            shader->GetSubShader(0).GetPass(0).GetState().GetProgram(kStageVertex)->GetSubProgram(0);
        // The code shows which side won: "vc" comes from the entry, "parsed" from the shader text.
        EXPECT_EQ(subProgram.GetCode(), c.code);
        // Exactly one, as only the vertex sub-program names an entry; the fragment half has no
        // index and must not add a warning.
        if (c.warning)
            EXPECT_EQ(capture.CountMessage(c.warning), 1u);
        else
            EXPECT_TRUE(capture.GetMessages().empty());
    }
}

// The missing use-pass removes the only sub-shader without a message, and the text does not say
// "Fallback Off", so the final warning is the only one expected.
TEST_F(ShaderConversionTest, AShaderMadeAtRunTimeGetsTheRunTimeMessage)
{
    FakeProgramSource source;
    // With the default of true the message about the GPU would appear instead.
    source.persistent = false;
    EXPECT_EQ(Convert(ShaderText("SubShader { UsePass \"Missing/P\" }"), &source), nullptr);
    EXPECT_EQ(Messages(), std::vector<std::string>{"Shader is not supported. Are you creating a fixed function shader "
                                                   "using Material(string) constructor? (warning)"});
}
} // namespace
} // namespace ShaderLang
