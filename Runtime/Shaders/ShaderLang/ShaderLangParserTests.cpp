/*
 * Checks the scanner and the parser against tables of small inputs. A scan case drives the scanner
 * directly and compares each token in turn; a parse case runs ParseShader and hands the resulting
 * tree to a lambda. Both kinds also compare the complete list of reported messages, so a case that
 * lists none fails as soon as one is reported. The fixture sets up the name tables before each
 * test, because the parsed text and the checks both look up property and tag ids.
 */
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"

#include <gtest/gtest.h>

#include <functional>

#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangLexer.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
class ShaderLangTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Property names come up first and go down last; TearDown mirrors this order.
        InitializeFastPropertyNames();
        InitializeShaderLang();
    }
    void TearDown() override
    {
        // googletest runs this even when an ASSERT has left the test body early, so the next test
        // starts from fresh tables.
        CleanupShaderLang();
        CleanupFastPropertyNames();
    }
};

using Messages = std::vector<std::pair<std::string, int32_t>>;
// Keeps the message and line of each error, in order of reporting, so that one vector comparison
// covers text, line, order and count.
Messages MessagesOf(const ShaderErrors& errors)
{
    Messages messages;
    for (const ShaderError& error : errors)
        messages.emplace_back(error.message, error.line);
    return messages;
}

// An expected token: its kind, and its integer, number or text where it has one; line -1 is
// not checked.
struct ExpectedToken
{
    // For a single character the token is the character's own code, as in Word('+') or Word(0xEF).
    int32_t token;
    // Compared for the kinds in the range the loop tests; for a kind outside it, a value given
    // here has no effect.
    int32_t integer = 0;
    float number = 0.0f;
    // When set, the text is what gets compared, and the integer and number are ignored.
    const char* text = nullptr;
    // The mark for "not checked" is -1 and not 0, because 0 is a real expectation: a "#line"
    // without digits makes the following line number 0.
    int32_t line = -1;
};
ExpectedToken Word(int32_t token, int32_t value = 0)
{
    return {token, value};
}
ExpectedToken Number(float value, int32_t line = -1)
{
    return {kTokenNumber, 0, value, nullptr, line};
}
ExpectedToken Text(int32_t token, const char* text, int32_t line = -1)
{
    // Holds the pointer without copying, which is enough for the string literals used in the
    // tables.
    return {token, 0, 0.0f, text, line};
}

struct ScanCase
{
    const char* name;
    std::string input;
    std::vector<ExpectedToken> tokens;
    // Left out, it means that the scan must report nothing.
    Messages messages = {};
};

// Many words change their token with the command around them. Inside the Stencil braces "Pass" is
// kTokenStencilPass and "Zero" is operation 1; after the closing brace the same words give
// kTokenPass and blend factor 0. The inputs therefore hold whole commands and not lone words.
TEST_F(ShaderLangTest, ScannerTokens)
{
    const ScanCase cases[] = {
        {"keywords ignore case", "SHADER shader sHaDeR Shaders",
         {Word(kTokenShader), Word(kTokenShader), Word(kTokenShader), Text(kTokenIdentifier, "Shaders")}},
        {"line directive renumbers", "a\n#line 12\nb\nc",
         {Text(kTokenIdentifier, "a", 1), Text(kTokenIdentifier, "b", 12), Text(kTokenIdentifier, "c", 13)}},
        {"line directive without digits", "#line\n12", {Number(12, 0)}},
        {"directive words need a name end", "#pragma #line5",
         {Text(kTokenIdentifier, "#pragma"), Text(kTokenIdentifier, "#line5")}},
        {"numbers have no exponent", "1.5e3", {Number(1.5f), Text(kTokenIdentifier, "e3")}},
        {"number forms", "-.5 +1 5.", {Number(-0.5f), Word('+'), Number(1), Number(5)}},
        {"nested block comments", "/* a /* b */ c */ x", {Text(kTokenIdentifier, "x")}},
        {"closing slash opens a level", "/* a /* b */* c */ */ x", {Text(kTokenIdentifier, "x")}},
        {"comment ends at first close", "/* a */*/", {Word('*'), Word('/')}},
        {"line comment", "a // b\nc", {Text(kTokenIdentifier, "a", 1), Text(kTokenIdentifier, "c", 2)}},
        {"colour masks", "ColorMask RGB ColorMask RGBX ColorMask 0 ColorMask a",
         {Word(kTokenColorMask), Word(kTokenColorMaskBits, 14), Word(kTokenColorMask),
          Text(kTokenIdentifier, "RGBX"), Word(kTokenColorMask), Word(kTokenColorMaskBits, 0), Word(kTokenColorMask),
          Word(kTokenColorMaskBits, 1)}},
        {"strings have no escapes", "\"a\\\" b \"x\ny\" z",
         {Text(kTokenString, "a\\"), Text(kTokenIdentifier, "b"), Text(kTokenString, "x\ny", 2),
          Text(kTokenIdentifier, "z", 2)}},
        {"bracketed names", "[_Color] [MyAttr(1, 2)] [ _Color ]",
         {Text(kTokenBracketed, "_Color"), Text(kTokenBracketed, "MyAttr(1, 2)"), Word('['),
          Text(kTokenIdentifier, "_Color"), Word(']')}},
        {"combiner sources with one space", "SetTexture Previous Alpha Previous  Alpha",
         {Word(kTokenSetTexture), Word(kTokenCombinerSource, 4), Word(kTokenCombinerSource, 0),
          Text(kTokenIdentifier, "Alpha")}},
        {"stencil words", "Stencil { Pass Zero Comp Less } Pass Zero",
         {Word(kTokenStencil), Word('{'), Word(kTokenStencilPass), Word(kTokenStencilOperation, 1), Word(kTokenComp),
          Word(kTokenCompareFunction, 2), Word('}'), Word(kTokenPass), Word(kTokenBlendFactor, 0)}},
        {"bind channels", "Bind \"a\", Color Color",
         {Word(kTokenBind), Text(kTokenString, "a"), Word(','), Word(kTokenChannel, 1), Word(kTokenColor)}},
        {"fog words", "Fog { Mode Off } Off", {Word(kTokenFog), Word('{'), Word(kTokenMode), Word(kTokenFogMode, 0),
                                               Word('}'), Word(kTokenOff)}},
        {"colour material skips other bytes", "ColorMaterial x\ny AmbientAndDiffuse z",
         {Word(kTokenColorMaterial), Word(kTokenColorMaterialMode, 2), Text(kTokenIdentifier, "z", 1)}},
        {"line ends of every kind", "a\r\nb\n\rc\rd\ne",
         {Text(kTokenIdentifier, "a", 1), Text(kTokenIdentifier, "b", 2), Text(kTokenIdentifier, "c", 3),
          Text(kTokenIdentifier, "d", 4), Text(kTokenIdentifier, "e", 5)}},
        {"warning directive", "#warning look here\nx",
         {Text(kTokenIdentifier, "x")},
         {{"look here", 1}}},
        {"unterminated comment", "x /* a", {Text(kTokenIdentifier, "x")},
         {{"Parse error: Block comment not closed (EOF in comment)", 1}}},
        {"error directive without text", "#error\nx", {}, {{"Parse error: #error not terminated", 1}}},
        {"byte-order mark bytes are single tokens", "\xEF\xBB", {Word(0xEF), Word(0xBB)}},
    };
    for (const ScanCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new list for each case keeps the messages of one input out of the next comparison.
        ShaderErrors errors;
        // Handed to the scanner by pointer, like the error list, so both are declared here to live
        // until EndScan.
        StackAllocator texts(4096, kMemTempOverflow, "test texts");
        BeginScan(c.input.data(), c.input.size(), &texts, &errors);
        for (const ExpectedToken& expected : c.tokens)
        {
            const int32_t token = NextToken();
            // Fatal, because after one wrong kind the remaining expectations would be out of step
            // with the input.
            ASSERT_EQ(token, expected.token);
            const TokenValue& value = GetTokenValue();
            if (expected.text)
            {
                EXPECT_STREQ(value.text, expected.text);
            }
            else if (token == kTokenNumber)
            {
                EXPECT_FLOAT_EQ(value.number, expected.number);
            }
            else if (token >= kTokenCullMode && token <= kTokenColorMaterialMode)
            {
                // Every kind numbered between the two bounds is taken to carry an integer. A token
                // kind inserted into that stretch of the enum is compared here too, against 0
                // unless its case gives a value.
                EXPECT_EQ(value.integer, expected.integer);
            }
            if (expected.line != -1)
            {
                EXPECT_EQ(GetCurrentLine(), expected.line);
            }
        }
        EXPECT_EQ(NextToken(), kTokenEnd);
        EXPECT_EQ(MessagesOf(errors), c.messages);
        EndScan();
    }
}

// at() throws when there is no sub-shader or pass, which fails the test. The cast is unchecked, so
// use this where the first pass is an ordinary one; the grab pass case tests the kind itself.
const ParserPass& FirstPass(const ParserShader& shader)
{
    return static_cast<const ParserPass&>(*shader.subShaders.at(0)->passes.at(0));
}
std::string ProgramText(const ParserSubProgram& subProgram)
{
    // Built from the byte range, so the program text needs no terminator.
    return std::string(subProgram.programText.begin(), subProgram.programText.end());
}
// A shader of one sub-shader holding the given body.
std::string InSubShader(const std::string& body)
{
    return "Shader \"S\" {\nSubShader {\n" + body + "\n}\n}";
}

struct ParseCase
{
    const char* name;
    std::string text;
    // Can be non-empty for a parse that succeeds, since some errors are reported without ending
    // it.
    Messages messages;
    // Null for a parse that fails.
    std::function<void(const ParserShader&)> check;
    // No case below sets it, so all of them parse for kind 0.
    int32_t rendererKind = 0;
};

TEST_F(ShaderLangTest, ParsedTree)
{
    // The cases fall into three groups: text that parses silently, text that parses but leaves
    // messages, and text that gives a syntax error and no shader.
    const ParseCase cases[] = {
        {"byte-order mark skipped", "\xEF\xBB\xBFShader \"Bom\" { }", {},
         [](const ParserShader& s) { EXPECT_EQ(s.name, "Bom"); }},
        {"byte-order mark elsewhere", "Shader \"Bom\" { \xEF\xBB\xBF }", {{"Parse error: syntax error", 1}}, nullptr},
        {"sub-shader without passes", "Shader \"S\" {\nSubShader {\n}\n}", {{"Parse error: syntax error", 3}},
         nullptr},
        {"sub-shader ending in a state command", InSubShader("Pass { }\nZWrite Off"),
         {{"Parse error: syntax error", 5}}, nullptr},
        {"blend pair sets the alpha pair", InSubShader("Pass { Blend SrcAlpha OneMinusSrcAlpha }"), {},
         [](const ParserShader& s) {
             const ParserShaderState& state = FirstPass(s).state;
             EXPECT_EQ(state.blendSource.value, 5);
             EXPECT_EQ(state.blendDestination.value, 10);
             // With one pair given, the alpha factors follow the colour factors. The initial 1 and
             // 0 would still be here if they did not.
             EXPECT_EQ(state.blendSourceAlpha.value, 5);
             EXPECT_EQ(state.blendDestinationAlpha.value, 10);
         }},
        {"blend with its own alpha pair, then off in a later pass",
         InSubShader("Pass { Blend SrcAlpha OneMinusSrcAlpha, One [_Dst] }\nBlend DstColor Zero\nPass { Blend Off }"),
         {},
         [](const ParserShader& s) {
             const ParserShaderState& first = FirstPass(s).state;
             EXPECT_EQ(first.blendSourceAlpha.value, 1);
             EXPECT_EQ(first.blendDestinationAlpha.property, PropertyNameToId("_Dst"));
             // This pass starts from a copy of the sub-shader's state, which by now holds DstColor
             // Zero. The source factor shows that Blend Off took effect; the destination is 0
             // either way.
             const auto& second = static_cast<const ParserPass&>(*s.subShaders[0]->passes[1]).state;
             EXPECT_EQ(second.blendSource.value, 1);
             EXPECT_EQ(second.blendDestination.value, 0);
         }},
        {"alpha test with a property reference", InSubShader("Pass { AlphaTest Greater [_Cutoff] }"), {},
         [](const ParserShader& s) {
             const ParserShaderState& state = FirstPass(s).state;
             EXPECT_EQ(state.alphaTestFunction, 5);
             EXPECT_EQ(state.alphaTestReference.property, PropertyNameToId("_Cutoff"));
         }},
        {"alpha test with a property function", InSubShader("Pass { AlphaTest [_Func] 0.5 }"), {},
         [](const ParserShader& s) {
             const ParserShaderState& state = FirstPass(s).state;
             // The function is a plain integer with no place for a property id, so a bracketed
             // name leaves it at 0, while the literal reference is still read.
             EXPECT_EQ(state.alphaTestFunction, 0);
             EXPECT_FLOAT_EQ(state.alphaTestReference.value, 0.5f);
             EXPECT_EQ(state.alphaTestReference.property, -1);
         }},
        {"two vertex programs keep the second",
         InSubShader("Pass {\nProgram \"vp\" { SubProgram { \"first\" } }\nProgram \"vp\" { SubProgram { \"second\" } "
                     "}\n}"),
         {{"Shader program of type 'vp' already exists", 5}},
         [](const ParserShader& s) {
             const ParserPass& pass = FirstPass(s);
             ASSERT_TRUE(pass.programs[1]);
             // The later program replaces the earlier one; its sub-programs are not appended to
             // the same slot.
             ASSERT_EQ(pass.programs[1]->size(), 1u);
             EXPECT_EQ(ProgramText(*pass.programs[1]->at(0)), "second");
         }},
        {"unknown program type", InSubShader("Pass {\nProgram \"xp\" { SubProgram { \"a\" } }\n}"),
         {{"Shader program had errors", 4}},
         [](const ParserShader& s) {
             // The unknown type is reported, the parse goes on, and no slot is filled.
             for (const auto& slot : FirstPass(s).programs)
                 EXPECT_FALSE(slot);
         }},
        {"pass tags cannot override outer tags",
         InSubShader("Tags { \"Queue\"=\"Geometry\" }\nPass { Tags { \"Queue\"=\"Transparent\" \"LightMode\"=\"A\" "
                     "\"LightMode\"=\"B\" } }"),
         {},
         [](const ParserShader& s) {
             const TagMap& tags = FirstPass(s).state.tags;
             // The value set by the sub-shader wins over the pass's own. Within one Tags block the
             // last duplicate wins, hence "B" for LightMode.
             EXPECT_EQ(tags.at(GetTagId("Queue")), GetTagId("Geometry"));
             EXPECT_EQ(tags.at(GetTagId("LightMode")), GetTagId("B"));
             // The pass's tags went into its own copy of the state, so the sub-shader still has
             // just Queue.
             EXPECT_EQ(s.subShaders[0]->tags.size(), 1u);
         }},
        {"category state reaches nested passes, not later sub-shaders",
         "Shader \"S\" { Category { Cull Off ZTest Always ColorMask RGB SubShader { Pass { Name \"first\" } } } "
         "SubShader { LOD 200 Pass { } } }",
         {},
         [](const ParserShader& s) {
             // A Category leaves no node in the tree: its sub-shader sits in the same list as the
             // one outside.
             ASSERT_EQ(s.subShaders.size(), 2u);
             const ParserPass& first = FirstPass(s);
             // Pass names are stored in upper case.
             EXPECT_EQ(first.name, "FIRST");
             EXPECT_EQ(first.state.cull.value, 0);
             EXPECT_EQ(first.state.zTest.value, 8);
             EXPECT_EQ(first.state.colorMask.value, 14);
             const auto& second = static_cast<const ParserPass&>(*s.subShaders[1]->passes[0]);
             // Back to the initial values, since the Category's copy of the state ended with its
             // block.
             EXPECT_EQ(second.state.cull.value, 2);
             EXPECT_EQ(second.state.colorMask.value, 15);
             EXPECT_EQ(s.subShaders[1]->lod, 200);
         }},
        {"properties",
         "Shader \"P\" { Properties {\n[HideInInspector] [MyAttr] _V (\"v\", Float) = (1, 2, 3, 4)\n"
         "_C (\"c\", Color) = (0.5, 0.25, 0)\n_R (\"r\", Range(0, 2)) = 1.5\n"
         "[sRGB] _T (\"t\", Cube) = \"white\" { 2D TexGen CubeNormal }\n} }",
         {{"Fixed function TexGen used; it doesn't do anything now", 5}},
         [](const ParserShader& s) {
             ASSERT_EQ(s.properties.size(), 4u);
             const ParserProperty& v = s.properties[0];
             // Declared as Float, but the default of four numbers turns it into a vector.
             EXPECT_EQ(v.kind, kParserPropertyVector);
             // A known attribute becomes a flag, and an unknown one stays in the attribute list as
             // text.
             EXPECT_EQ(v.flags, kPropertyHideInInspector);
             EXPECT_EQ(v.attributes, std::vector<std::string>{"MyAttr"});
             EXPECT_EQ(v.defaultValue[3], 4);
             EXPECT_EQ(s.properties[1].kind, kParserPropertyColor);
             // The default has three numbers, so the fourth component is filled with 1.
             EXPECT_EQ(s.properties[1].defaultValue[3], 1);
             const ParserProperty& r = s.properties[2];
             EXPECT_EQ(r.kind, kParserPropertyRange);
             EXPECT_EQ(r.defaultValue[0], 1.5f);
             // A range keeps its default at index 0 and its upper limit at index 2.
             EXPECT_EQ(r.defaultValue[2], 2);
             const ParserProperty& t = s.properties[3];
             EXPECT_EQ(t.kind, kParserPropertyTexture);
             EXPECT_EQ(t.textureDimension, 4);
             EXPECT_EQ(t.defaultTexture, "white");
             EXPECT_EQ(t.flags, kPropertyGamma);
             EXPECT_EQ(r.textureDimension, 5);
         }},
        {"texture default without braces keeps the texture words",
         "Shader \"P\" { Properties { _T (\"t\", 2D) = \"white\"\n_C (\"c\", Color) = (1, 1, 1, 1) } }",
         {{"Parse error: syntax error", 2}}, nullptr},
        {"grab pass and use pass",
         InSubShader("GrabPass { Name \"grab\" \"_Screen\" Tags { \"A\"=\"B\" } }\nUsePass \"Other/BASE\""), {},
         [](const ParserShader& s) {
             const auto& passes = s.subShaders[0]->passes;
             ASSERT_EQ(passes.size(), 2u);
             // Fatal, because the downcast that follows relies on this kind.
             ASSERT_EQ(passes[0]->kind, ParserBasePass::kGrabPass);
             const auto& grab = static_cast<const ParserGrabPass&>(*passes[0]);
             EXPECT_EQ(grab.name, "GRAB");
             EXPECT_EQ(grab.textureName, "_Screen");
             EXPECT_EQ(grab.tags.at(GetTagId("A")), GetTagId("B"));
             ASSERT_EQ(passes[1]->kind, ParserBasePass::kUsePass);
             // Kept as written, unlike the upper-cased GRAB, which came from a Name command.
             EXPECT_EQ(passes[1]->name, "Other/BASE");
         }},
        {"fallback with a number, dependency, editor",
         "Shader \"F\" { Fallback \"Other\", 1 Dependency \"Base\" = \"B\" CustomEditor \"E\" }", {},
         [](const ParserShader& s) {
             // The number after the comma is accepted and does not change the result.
             EXPECT_EQ(s.fallbackName, "Other");
             EXPECT_EQ(s.fallbackOff, 0);
             ASSERT_EQ(s.dependencies.size(), 1u);
             EXPECT_EQ(s.dependencies[0].second, "B");
             EXPECT_EQ(s.customEditor, "E");
         }},
        {"fallback off", "Shader \"F\" { Fallback Off }", {},
         [](const ParserShader& s) {
             EXPECT_TRUE(s.fallbackName.empty());
             // The flag tells "Fallback Off" from a shader with no Fallback command, since the
             // name is empty in both.
             EXPECT_EQ(s.fallbackOff, 1);
         }},
        {"sub-programs of another renderer are parsed and dropped",
         InSubShader("Pass { Program \"vp\" { SubProgram \"d3d9 \" { \"x\" GpuProgramIndex 3 } SubProgram \"opengl \" "
                     "{ \"y\" } SubProgram { GpuProgramIndex -2 Keywords { \"SPOT\" } } } }"),
         {},
         [](const ParserShader& s) {
             const ParserProgram& program = *FirstPass(s).programs[1];
             // The d3d9 sub-program is dropped for kind 0, though its body must still parse. The
             // opengl one and the one without a platform remain.
             ASSERT_EQ(program.size(), 2u);
             EXPECT_EQ(ProgramText(*program[0]), "y");
             // The text says -2; a negative index comes out as 0, not as the initial -1.
             EXPECT_EQ(program[1]->gpuProgramIndex, 0);
             EXPECT_TRUE(program[1]->keywords.IsEnabled(0));
         }},
        {"sub-program parameters",
         InSubShader("Pass { Program \"fp\" { SubProgram { Vector 0 [_A] Float 1 [_B] ConstBuffer \"CB\" 32 "
                     "Matrix 2 [_M] 3 SetTexture 0 [_T0] 2D SetTexture 1 [_T1] 2D 4 SetTexture [_T2] Cube } } }"),
         {},
         [](const ParserShader& s) {
             const ParserSubProgram& sub = *FirstPass(s).programs[2]->at(0);
             // These two precede ConstBuffer and so land in the sub-program's own list; the matrix
             // after it goes to the buffer.
             ASSERT_EQ(sub.values.size(), 2u);
             EXPECT_EQ(sub.values[0].dimension, 4);
             EXPECT_EQ(sub.values[1].dimension, 1);
             ASSERT_EQ(sub.constantBuffers.size(), 1u);
             ASSERT_EQ(sub.constantBuffers[0].matrices.size(), 1u);
             EXPECT_EQ(sub.constantBuffers[0].matrices[0].dimension, 3);
             EXPECT_EQ(sub.constantBuffers[0].size, 32);
             ASSERT_EQ(sub.textures.size(), 3u);
             // The number after the dimension sets the sampler separately from the texture index
             // 1.
             EXPECT_EQ(sub.textures[1].samplerIndex, 4);
             // No index is written, so the texture gets 2, following 0 and 1, and its sampler
             // takes the same number.
             EXPECT_EQ(sub.textures[2].index, 2);
             EXPECT_EQ(sub.textures[2].samplerIndex, 2);
             EXPECT_EQ(sub.textures[2].dimension, 4);
         }},
        {"channel bindings", InSubShader("BindChannels { Bind \"Vertex\", Vertex Bind \"Normal\", Color }\nPass { }"),
         {{"Invalid channel binding (1 to 1)", 0}},
         [](const ParserShader& s) {
             const ParserChannelBindings& channels = FirstPass(s).state.channels;
             // The rejected Normal binding leaves no bit behind, so the mask holds bit 0 for
             // Vertex alone.
             EXPECT_EQ(channels.boundMask, 1u);
             EXPECT_EQ(channels.source[0], 0);
         }},
        {"stencil and texture stages",
         InSubShader("Pass { Stencil { Ref 2 Comp Equal PassFront Replace } SetTexture [_MainTex] { Combine texture "
                     "* primary Double, One - texture } }"),
         {},
         [](const ParserShader& s) {
             const ParserPass& pass = FirstPass(s);
             EXPECT_EQ(pass.state.stencilReference.value, 2);
             // Comp without a face suffix goes to the shared record, while PassFront goes to the
             // front one.
             EXPECT_EQ(pass.state.stencilBoth.compare.value, 3);
             EXPECT_EQ(pass.state.stencilFront.pass.value, 2);
             ASSERT_EQ(pass.textureStages.size(), 1u);
             // The part before the comma sets the colour combiner and the part after it the alpha
             // combiner. Both values differ from the initial ones, so an unparsed stage would fail
             // here.
             EXPECT_EQ(pass.textureStages[0].colorCombiner, 0x02010103u);
             EXPECT_EQ(pass.textureStages[0].alphaCombiner, 0x010D0004u);
         }},
    };
    for (const ParseCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ShaderErrors errors;
        std::unique_ptr<ParserShader> shader = ParseShader(c.text.data(), c.text.size(), c.rendererKind, errors);
        // Compared before the result is looked at, so a failing parse has its messages checked
        // too.
        EXPECT_EQ(MessagesOf(errors), c.messages);
        if (!c.check)
        {
            EXPECT_EQ(shader, nullptr);
            continue;
        }
        // Stops the test before a null shader is dereferenced.
        ASSERT_NE(shader, nullptr);
        // An ASSERT inside the lambda returns from the lambda alone, so the cases after it still
        // run.
        c.check(*shader);
    }
}

// Nesting is bounded by the parser's stack, and running out must end as an ordinary reported error
// with a null result.
TEST_F(ShaderLangTest, DeepCategoriesExhaustTheStack)
{
    std::string text = "Shader \"Deep\" {";
    for (int32_t i = 0; i < 4000; ++i)
        text += " Category {";
    ShaderErrors errors;
    EXPECT_EQ(ParseShader(text.data(), text.size(), 0, errors), nullptr);
    EXPECT_EQ(MessagesOf(errors), (Messages{{"Parse error: memory exhausted", 1}}));
}
} // namespace
} // namespace ShaderLang
