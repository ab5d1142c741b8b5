/*
 * Cuts shader text into tokens for a parser by trying several rules at the current byte and taking
 * the longest match. BeginScan copies the text into one process-wide scanner; each NextToken call
 * then skips blanks, comments and directives, matches, stores the token's value and moves on.
 * Keywords come from tables chosen by the scan state, and a matched keyword may switch that state,
 * so the meaning of a word depends on the words before it. Scan errors go to the error list given
 * to BeginScan and end the token stream with 0. EndScan drops the buffer and both borrowed
 * pointers, so token texts must be released before it.
 */
#include "Runtime/Shaders/ShaderLang/ShaderLangLexer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Shaders/ShaderErrors.h"

namespace ShaderLang
{
namespace
{
// Lies outside ScanState, whose values start at 0, so it cannot be mistaken for a switch to
// kScanInitial.
constexpr int32_t kNoStateChange = -1;

// One keyword row: when the text matches, NextToken returns the token, stores the value and enters
// the next state.
struct Word
{
    // Compared byte by byte, so a space in it stands for exactly one space in the shader text.
    const char* text;
    int32_t token;
    // Stored on each word match, so even a plain keyword overwrites the previous integer, with 0.
    int32_t value;
    int32_t nextState;
};

// Keywords of the five general states ("Color" apart: the bind state reads it as a channel).
const Word kGeneralWords[] = {
    {"Properties", kTokenProperties, 0, kNoStateChange},
    {"Range", kTokenRange, 0, kNoStateChange},
    {"BindChannels", kTokenBindChannels, 0, kNoStateChange},
    {"Tags", kTokenTags, 0, kNoStateChange},
    {"LOD", kTokenLOD, 0, kNoStateChange},
    {"Shader", kTokenShader, 0, kNoStateChange},
    {"SubShader", kTokenSubShader, 0, kNoStateChange},
    {"Category", kTokenCategory, 0, kNoStateChange},
    {"Fallback", kTokenFallback, 0, kNoStateChange},
    {"Dependency", kTokenDependency, 0, kNoStateChange},
    {"CustomEditor", kTokenCustomEditor, 0, kNoStateChange},
    {"SeparateSpecular", kTokenSeparateSpecular, 0, kNoStateChange},
    {"Offset", kTokenOffset, 0, kNoStateChange},
    {"Name", kTokenName, 0, kNoStateChange},
    {"ZWrite", kTokenZWrite, 0, kNoStateChange},
    {"AlphaToMask", kTokenAlphaToMask, 0, kNoStateChange},
    {"Cull", kTokenCull, 0, kNoStateChange},
    {"Material", kTokenMaterial, 0, kNoStateChange},
    {"Ambient", kTokenAmbient, 0, kNoStateChange},
    {"Diffuse", kTokenDiffuse, 0, kNoStateChange},
    {"Specular", kTokenSpecular, 0, kNoStateChange},
    {"Emission", kTokenEmission, 0, kNoStateChange},
    {"Shininess", kTokenShininess, 0, kNoStateChange},
    {"Lighting", kTokenLighting, 0, kNoStateChange},
    {"GpuProgramID", kTokenGpuProgramID, 0, kNoStateChange},
    {"On", kTokenOn, 0, kNoStateChange},
    {"True", kTokenOn, 0, kNoStateChange},
    {"Off", kTokenOff, 0, kNoStateChange},
    {"False", kTokenOff, 0, kNoStateChange},
    {"Bind", kTokenBind, 0, kScanBind},
    {"ZTest", kTokenZTest, 0, kScanCompare},
    {"AlphaTest", kTokenAlphaTest, 0, kScanCompare},
    {"ColorMask", kTokenColorMask, 0, kScanColorMask},
    {"Fog", kTokenFog, 0, kScanFog},
    {"Stencil", kTokenStencil, 0, kScanStencil},
    {"ColorMaterial", kTokenColorMaterial, 0, kScanColorMaterial},
    {"Blend", kTokenBlend, 0, kScanInitial},
    {"BlendOp", kTokenBlendOp, 0, kScanInitial},
    {"Pass", kTokenPass, 0, kScanInitial},
    {"GrabPass", kTokenGrabPass, 0, kScanInitial},
    {"UsePass", kTokenUsePass, 0, kScanInitial},
    {"Program", kTokenProgram, 0, kScanInitial},
    {"SubProgram", kTokenSubProgram, 0, kScanInitial},
    // Value words of the general states.
    {"Front", kTokenCullMode, 1, kNoStateChange},
    {"Back", kTokenCullMode, 2, kNoStateChange},
    {"Zero", kTokenBlendFactor, 0, kNoStateChange},
    {"One", kTokenBlendFactor, 1, kNoStateChange},
    {"DstColor", kTokenBlendFactor, 2, kNoStateChange},
    {"SrcColor", kTokenBlendFactor, 3, kNoStateChange},
    {"OneMinusDstColor", kTokenBlendFactor, 4, kNoStateChange},
    {"SrcAlpha", kTokenBlendFactor, 5, kNoStateChange},
    {"OneMinusSrcColor", kTokenBlendFactor, 6, kNoStateChange},
    {"DstAlpha", kTokenBlendFactor, 7, kNoStateChange},
    {"OneMinusDstAlpha", kTokenBlendFactor, 8, kNoStateChange},
    {"SrcAlphaSaturate", kTokenBlendFactor, 9, kNoStateChange},
    {"OneMinusSrcAlpha", kTokenBlendFactor, 10, kNoStateChange},
    {"ConstantColor", kTokenBlendFactor, 1, kNoStateChange},
    {"OneMinusConstantColor", kTokenBlendFactor, 0, kNoStateChange},
    {"ConstantAlpha", kTokenBlendFactor, 1, kNoStateChange},
    {"OneMinusConstantAlpha", kTokenBlendFactor, 0, kNoStateChange},
    {"Add", kTokenBlendOperation, 0, kNoStateChange},
    {"Sub", kTokenBlendOperation, 1, kNoStateChange},
    {"RevSub", kTokenBlendOperation, 2, kNoStateChange},
    {"Min", kTokenBlendOperation, 3, kNoStateChange},
    {"Max", kTokenBlendOperation, 4, kNoStateChange},
    {"LogicalClear", kTokenBlendOperation, 5, kNoStateChange},
    {"LogicalSet", kTokenBlendOperation, 6, kNoStateChange},
    {"LogicalCopy", kTokenBlendOperation, 7, kNoStateChange},
    {"LogicalCopyInverted", kTokenBlendOperation, 8, kNoStateChange},
    {"LogicalNoop", kTokenBlendOperation, 9, kNoStateChange},
    {"LogicalInvert", kTokenBlendOperation, 10, kNoStateChange},
    {"LogicalAnd", kTokenBlendOperation, 11, kNoStateChange},
    {"LogicalNand", kTokenBlendOperation, 12, kNoStateChange},
    {"LogicalOr", kTokenBlendOperation, 13, kNoStateChange},
    {"LogicalNor", kTokenBlendOperation, 14, kNoStateChange},
    {"LogicalXor", kTokenBlendOperation, 15, kNoStateChange},
    {"LogicalEquiv", kTokenBlendOperation, 16, kNoStateChange},
    {"LogicalAndReverse", kTokenBlendOperation, 17, kNoStateChange},
    {"LogicalAndInverted", kTokenBlendOperation, 18, kNoStateChange},
    {"LogicalOrReverse", kTokenBlendOperation, 19, kNoStateChange},
    {"LogicalOrInverted", kTokenBlendOperation, 20, kNoStateChange},
    {"Multiply", kTokenBlendOperation, 21, kNoStateChange},
    {"Screen", kTokenBlendOperation, 22, kNoStateChange},
    {"Overlay", kTokenBlendOperation, 23, kNoStateChange},
    {"Darken", kTokenBlendOperation, 24, kNoStateChange},
    {"Lighten", kTokenBlendOperation, 25, kNoStateChange},
    {"ColorDodge", kTokenBlendOperation, 26, kNoStateChange},
    {"ColorBurn", kTokenBlendOperation, 27, kNoStateChange},
    {"HardLight", kTokenBlendOperation, 28, kNoStateChange},
    {"SoftLight", kTokenBlendOperation, 29, kNoStateChange},
    {"Difference", kTokenBlendOperation, 30, kNoStateChange},
    {"Exclusion", kTokenBlendOperation, 31, kNoStateChange},
    {"HSLHue", kTokenBlendOperation, 32, kNoStateChange},
    {"HSLSaturation", kTokenBlendOperation, 33, kNoStateChange},
    {"HSLColor", kTokenBlendOperation, 34, kNoStateChange},
    {"HSLLuminosity", kTokenBlendOperation, 35, kNoStateChange},
};
// The bind state searches kGeneralWords before kChannelWords, and the first row listed wins a tie.
// A "Color" row among the general words would therefore hide the channel of that name.
const Word kColorWord[] = {{"Color", kTokenColor, 0, kNoStateChange}};

// Words of the initial and texture states.
const Word kProgramWords[] = {
    {"SetTexture", kTokenSetTexture, 0, kScanTexture},
    {"Float", kTokenFloat, 0, kNoStateChange},
    {"Int", kTokenFloat, 0, kNoStateChange},
    {"Vector", kTokenVector, 0, kNoStateChange},
    {"Matrix", kTokenMatrix, 0, kNoStateChange},
    {"MatrixHalf", kTokenMatrixHalf, 0, kNoStateChange},
    {"Keywords", kTokenKeywords, 0, kNoStateChange},
    {"ConstBuffer", kTokenConstBuffer, 0, kNoStateChange},
    {"BindCB", kTokenBindCB, 0, kNoStateChange},
    {"SetBuffer", kTokenSetBuffer, 0, kNoStateChange},
    {"GpuProgramIndex", kTokenGpuProgramIndex, 0, kNoStateChange},
    {"VectorInt", kTokenVectorInt, 0, kNoStateChange},
    {"ScalarInt", kTokenScalarInt, 0, kNoStateChange},
    {"VectorBool", kTokenVectorBool, 0, kNoStateChange},
    {"ScalarBool", kTokenScalarBool, 0, kNoStateChange},
    {"VectorHalf", kTokenVectorHalf, 0, kNoStateChange},
    {"ScalarHalf", kTokenScalarHalf, 0, kNoStateChange},
    {"VectorShort", kTokenVectorShort, 0, kNoStateChange},
    {"ScalarShort", kTokenScalarShort, 0, kNoStateChange},
    {"2D", kTokenTextureDimension, 2, kScanTexture},
    {"3D", kTokenTextureDimension, 3, kScanTexture},
    {"Cube", kTokenTextureDimension, 4, kScanTexture},
    {"Rect", kTokenTextureDimension, 2, kScanTexture},
    {"Any", kTokenTextureDimension, 5, kScanTexture},
};

// The parameter is the state to enter after the word. "ZTest LEqual" yields 4 and must drop back
// to the initial state, while "Comp LEqual" in a stencil block yields the same 4 but has to stay
// in the block.
#define KV_COMPARE_WORDS(next)                                                                                         \
    {"Never", kTokenCompareFunction, 1, next}, {"Less", kTokenCompareFunction, 2, next},                              \
        {"Equal", kTokenCompareFunction, 3, next}, {"LEqual", kTokenCompareFunction, 4, next},                        \
        {"Greater", kTokenCompareFunction, 5, next}, {"NotEqual", kTokenCompareFunction, 6, next},                    \
        {"GEqual", kTokenCompareFunction, 7, next}, {"Always", kTokenCompareFunction, 8, next}
const Word kCompareWords[] = {KV_COMPARE_WORDS(kScanInitial)};

// Each channel word returns to the initial state, so every further channel needs its own "Bind".
// "TexCoord" (3) and "TexCoord0" (4) are different channels, while "Color" and "Color0" are the
// same one. "Attr10" is not read as "Attr1" plus "0", because the longer row wins.
const Word kChannelWords[] = {
    {"Vertex", kTokenChannel, 0, kScanInitial},      {"Color", kTokenChannel, 1, kScanInitial},
    {"Color0", kTokenChannel, 1, kScanInitial},      {"Normal", kTokenChannel, 2, kScanInitial},
    {"TexCoord", kTokenChannel, 3, kScanInitial},    {"TexCoord0", kTokenChannel, 4, kScanInitial},
    {"TexCoord1", kTokenChannel, 5, kScanInitial},   {"TexCoord2", kTokenChannel, 6, kScanInitial},
    {"TexCoord3", kTokenChannel, 7, kScanInitial},   {"TexCoord4", kTokenChannel, 8, kScanInitial},
    {"TexCoord5", kTokenChannel, 9, kScanInitial},   {"TexCoord6", kTokenChannel, 10, kScanInitial},
    {"TexCoord7", kTokenChannel, 11, kScanInitial},  {"Attr0", kTokenChannel, 12, kScanInitial},
    {"Attr1", kTokenChannel, 13, kScanInitial},      {"Attr2", kTokenChannel, 14, kScanInitial},
    {"Attr3", kTokenChannel, 15, kScanInitial},      {"Attr4", kTokenChannel, 16, kScanInitial},
    {"Attr5", kTokenChannel, 17, kScanInitial},      {"Attr6", kTokenChannel, 18, kScanInitial},
    {"Attr7", kTokenChannel, 19, kScanInitial},      {"Attr8", kTokenChannel, 20, kScanInitial},
    {"Attr9", kTokenChannel, 21, kScanInitial},      {"Attr10", kTokenChannel, 22, kScanInitial},
    {"Attr11", kTokenChannel, 23, kScanInitial},     {"Attr12", kTokenChannel, 24, kScanInitial},
    {"Attr13", kTokenChannel, 25, kScanInitial},     {"Attr14", kTokenChannel, 26, kScanInitial},
    {"Attr15", kTokenChannel, 27, kScanInitial},
};

// The rows share value 0, so the token tells that a mode was given but not which one. They return
// to the texture state because "TexGen" is a keyword only there.
const Word kTexGenWords[] = {
    {"SphereMap", kTokenTexGenMode, 0, kScanTexture},   {"EyeLinear", kTokenTexGenMode, 0, kScanTexture},
    {"CubeReflect", kTokenTexGenMode, 0, kScanTexture}, {"CubeNormal", kTokenTexGenMode, 0, kScanTexture},
    {"ObjectLinear", kTokenTexGenMode, 0, kScanTexture},
};

// The texture state does not search kGeneralWords, so these rows redefine some of its words:
// "Bind" does not enter the bind state here, and "One" is kTokenOneMinus instead of a blend
// factor. "Texture Alpha" with one space is a single token of value 5; with two spaces it becomes
// "Texture" (1) and an identifier.
const Word kTextureWords[] = {
    {"Bind", kTokenBind, 0, kNoStateChange},
    {"ConstantColor", kTokenConstantColor, 0, kNoStateChange},
    {"Combine", kTokenCombine, 0, kNoStateChange},
    {"One", kTokenOneMinus, 0, kNoStateChange},
    {"Quad", kTokenQuad, 0, kNoStateChange},
    {"Double", kTokenDouble, 0, kNoStateChange},
    {"Lerp", kTokenLerp, 0, kNoStateChange},
    {"Dot3", kTokenDot3, 0, kNoStateChange},
    {"Dot3rgba", kTokenDot3rgba, 0, kNoStateChange},
    {"LightmapMode", kTokenLightmapMode, 0, kNoStateChange},
    {"TexGen", kTokenTexGen, 0, kScanTexGen},
    {"Previous", kTokenCombinerSource, 0, kNoStateChange},
    {"Texture", kTokenCombinerSource, 1, kNoStateChange},
    {"Constant", kTokenCombinerSource, 2, kNoStateChange},
    {"Primary", kTokenCombinerSource, 3, kNoStateChange},
    {"Previous Alpha", kTokenCombinerSource, 4, kNoStateChange},
    {"Texture Alpha", kTokenCombinerSource, 5, kNoStateChange},
    {"Constant Alpha", kTokenCombinerSource, 6, kNoStateChange},
    {"Primary Alpha", kTokenCombinerSource, 7, kNoStateChange},
};

// Searched alone in the fog state, so "Off" is fog mode 0 here rather than kTokenOff. "Exp2" beats
// "Exp" by length, and "Global" is the one mode with a negative value.
const Word kFogWords[] = {
    {"Color", kTokenColor, 0, kNoStateChange},  {"Mode", kTokenMode, 0, kNoStateChange},
    {"Density", kTokenDensity, 0, kNoStateChange}, {"Range", kTokenRange, 0, kNoStateChange},
    {"Off", kTokenFogMode, 0, kNoStateChange},  {"Linear", kTokenFogMode, 1, kNoStateChange},
    {"Exp", kTokenFogMode, 2, kNoStateChange},  {"Exp2", kTokenFogMode, 3, kNoStateChange},
    {"Global", kTokenFogMode, -1, kNoStateChange},
};

// Searched alone in the stencil state, so "Pass" and "Zero" lose their general meanings until the
// closing brace. No row changes the state, which lets the block hold many settings in a row.
const Word kStencilWords[] = {
    {"Ref", kTokenRef, 0, kNoStateChange},
    {"ReadMask", kTokenReadMask, 0, kNoStateChange},
    {"WriteMask", kTokenWriteMask, 0, kNoStateChange},
    {"Comp", kTokenComp, 0, kNoStateChange},
    {"CompFront", kTokenCompFront, 0, kNoStateChange},
    {"CompBack", kTokenCompBack, 0, kNoStateChange},
    {"Pass", kTokenStencilPass, 0, kNoStateChange},
    {"Fail", kTokenFail, 0, kNoStateChange},
    {"ZFail", kTokenZFail, 0, kNoStateChange},
    {"PassFront", kTokenPassFront, 0, kNoStateChange},
    {"FailFront", kTokenFailFront, 0, kNoStateChange},
    {"ZFailFront", kTokenZFailFront, 0, kNoStateChange},
    {"PassBack", kTokenPassBack, 0, kNoStateChange},
    {"FailBack", kTokenFailBack, 0, kNoStateChange},
    {"ZFailBack", kTokenZFailBack, 0, kNoStateChange},
    KV_COMPARE_WORDS(kNoStateChange),
    {"Keep", kTokenStencilOperation, 0, kNoStateChange},
    {"Zero", kTokenStencilOperation, 1, kNoStateChange},
    {"Replace", kTokenStencilOperation, 2, kNoStateChange},
    {"IncrSat", kTokenStencilOperation, 3, kNoStateChange},
    {"DecrSat", kTokenStencilOperation, 4, kNoStateChange},
    {"Invert", kTokenStencilOperation, 5, kNoStateChange},
    {"IncrWrap", kTokenStencilOperation, 6, kNoStateChange},
    {"DecrWrap", kTokenStencilOperation, 7, kNoStateChange},
};
#undef KV_COMPARE_WORDS

// Each row must name a real next state: NextColorMaterialToken casts it without testing for
// kNoStateChange.
const Word kColorMaterialWords[] = {
    {"Emission", kTokenColorMaterialMode, 1, kScanInitial},
    {"AmbientAndDiffuse", kTokenColorMaterialMode, 2, kScanInitial},
};

// A view of a static array; it owns nothing.
struct WordTable
{
    const Word* words;
    size_t count;
};
template <size_t N>
constexpr WordTable Table(const Word (&words)[N])
{
    // N is deduced from the array, so rows can be added to a table without keeping a count by
    // hand.
    return {words, N};
}

// The word tables each state searches, at most four.
struct StateWords
{
    WordTable tables[4];
    // Slots from here on are null and must not be searched. It is written by hand in kStateWords,
    // so it has to change together with the list of tables.
    size_t count;
};
// Indexed by ScanState, so the rows must keep the order of that enum. Within a row the order of
// the tables decides ties.
const StateWords kStateWords[] = {
    {{Table(kGeneralWords), Table(kColorWord), Table(kProgramWords)}, 3},  // initial
    {{Table(kGeneralWords), Table(kColorWord), Table(kCompareWords)}, 3},  // compare
    {{Table(kGeneralWords), Table(kColorWord)}, 2},                        // colour-mask (+ mask words)
    {{Table(kGeneralWords), Table(kChannelWords)}, 2},                     // bind
    {{Table(kGeneralWords), Table(kColorWord), Table(kTexGenWords)}, 3},   // texgen
    {{Table(kTextureWords), Table(kProgramWords)}, 2},                     // texture
    {{Table(kFogWords)}, 1},                                               // fog
    {{Table(kStencilWords)}, 1},                                           // stencil
    {{Table(kColorMaterialWords)}, 1},                                     // colour-material
};

// Plain ranges instead of the C library's character tests keep the result independent of the
// locale, and negative char values simply fail.
bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool IsNameStart(char c)
{
    // "#" counts as a name start so that "#LINE", "#warning" and "#error" are first matched as
    // names.
    return IsLetter(c) || c == '_' || c == '#';
}
bool IsNameChar(char c)
{
    return IsNameStart(c) || IsDigit(c);
}
char LowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}
bool IsColorMaskChar(char c)
{
    const char lower = LowerAscii(c);
    // "0" belongs to a mask but sets no bit, which gives a way to write an empty mask.
    return lower == 'r' || lower == 'g' || lower == 'b' || lower == 'a' || c == '0';
}

// position and end point into buffer, so they hold only as long as the buffer is neither resized
// nor replaced.
struct Scanner
{
    // The matchers look ahead, as in p[1], without checking the end. The NULs match no rule, so
    // they stop such reads inside the buffer.
    std::vector<char> buffer; // the text and two NUL bytes
    const char* position = nullptr;
    const char* end = nullptr; // the first NUL of the two
    int32_t line = 1;
    ScanState state = kScanInitial;
    // A token writes only its own field and the others keep what earlier tokens left, so the token
    // kind decides which field may be read.
    TokenValue value;
    // Borrowed from the caller, as is the error list.
    BaseAllocator* textAllocator = nullptr;
    ShaderErrors* errors = nullptr;
};
Scanner g_Scanner;

// The length of the word at p when it is one (ASCII case-insensitively), else 0.
size_t MatchWord(const char* p, const char* word)
{
    size_t length = 0;
    // No word boundary is checked: "Color" also matches at the start of "ColorMap". NextToken
    // settles that by length, since the identifier is longer. A NUL in the text differs from every
    // word character and ends the comparison.
    for (; word[length]; ++length)
        if (LowerAscii(p[length]) != LowerAscii(word[length]))
            return 0;
    return length;
}

// The longest word of the state's tables at p (first listed on a tie).
const Word* LongestWord(const char* p, ScanState state, size_t& matched)
{
    const Word* best = nullptr;
    matched = 0;
    const StateWords& words = kStateWords[state];
    for (size_t t = 0; t < words.count; ++t)
        for (size_t i = 0; i < words.tables[t].count; ++i)
        {
            const size_t length = MatchWord(p, words.tables[t].words[i].text);
            // The strict comparison keeps the first row on a tie, and leaves best null when
            // nothing matched.
            if (length > matched)
            {
                matched = length;
                best = &words.tables[t].words[i];
            }
        }
    return best;
}

size_t MatchName(const char* p)
{
    if (!IsNameStart(*p))
        return 0;
    // The first character is already accepted; digits are allowed only from the second one on.
    size_t length = 1;
    while (IsNameChar(p[length]))
        ++length;
    return length;
}

size_t MatchNumber(const char* p)
{
    // A minus counts only when digits or a fraction follow: "-1.5" gives 4 and "-" alone gives 0.
    // A plus is never part of the number and comes back as its own byte.
    size_t length = (*p == '-') ? 1 : 0;
    if (IsDigit(p[length]))
    {
        while (IsDigit(p[length]))
            ++length;
        // The digits after the point are optional here, so "3." is a number of length 2.
        if (p[length] == '.')
            for (++length; IsDigit(p[length]);)
                ++length;
        return length;
    }
    // Without leading digits the point needs a digit after it: ".5" gives 2, while a lone "."
    // gives 0 and is returned as a byte.
    if (p[length] == '.' && IsDigit(p[length + 1]))
    {
        for (++length; IsDigit(p[length]);)
            ++length;
        return length;
    }
    return 0;
}

bool IsAttributeSeparator(char c)
{
    return c == ' ' || c == '(' || c == ')' || c == ',' || c == '.';
}

// "[" name "]" or "[" name separator {separator or name character} "]".
size_t MatchBracketed(const char* p)
{
    if (*p != '[')
        return 0;
    const size_t name = MatchName(p + 1);
    if (name == 0)
        return 0;
    // Counts the opening bracket and the name. For "[Toggle(FOO)]" this is 7, the loop below takes
    // "(FOO)" to reach 12, and the closing bracket makes 13.
    size_t length = 1 + name;
    if (IsAttributeSeparator(p[length]))
        while (IsAttributeSeparator(p[length]) || IsNameChar(p[length]))
            ++length;
    // Another character, such as the minus in "[Range(-1)]", makes the whole match fail; the "["
    // is then returned as a byte and the rest is scanned as ordinary tokens.
    return p[length] == ']' ? length + 1 : 0;
}

size_t MatchString(const char* p, const char* end)
{
    if (*p != '"')
        return 0;
    // The search is bounded by the end of the text and passes over line breaks. A backslash does
    // not protect a quote, so the next quote always closes the string. An unclosed string gives 0,
    // and its quote comes back as a byte.
    const char* close = static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - (p + 1))));
    return close ? size_t(close - p) + 1 : 0;
}

char* CopyText(const char* text, size_t length)
{
    // One byte more than the text for the NUL, so an empty string still gets a block of its own.
    char* copy = static_cast<char*>(g_Scanner.textAllocator->Allocate(length + 1, 1));
    if (!copy)
    {
        std::fputs("ShaderLang scanner: out of text memory\n", stderr);
        // Ends the process, so callers never receive null and do not test for it.
        std::exit(2);
    }
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

bool AtEndOfText(const char* p)
{
    // A NUL byte inside the text also counts as the end for directives and comments.
    return p >= g_Scanner.end || *p == '\0';
}

// After "#LINE": blanks skipped anywhere, up to 255 digits; the first other byte ends it.
bool ScanLineDirective()
{
    // A reference, so every step moves the scanner itself.
    const char*& p = g_Scanner.position;
    std::string digits;
    // Blanks between digits are dropped too, so "1 2" is read as 12.
    for (;; ++p)
    {
        if (*p == ' ' || *p == '\t')
            continue;
        if (IsDigit(*p) && digits.size() < 255)
        {
            digits += *p;
            continue;
        }
        break;
    }
    // The number needs a byte after it: a text that ends right behind the digits is reported as an
    // error.
    if (AtEndOfText(p))
    {
        ReportParseError("EOF in #LINE directive");
        return false;
    }
    ++p;
    g_Scanner.line = digits.empty() ? 0 : int32_t(std::strtol(digits.c_str(), nullptr, 10));
    return true;
}

bool ScanDiagnosticDirective(bool warning)
{
    const char* notTerminated = warning ? "#warning not terminated" : "#error not terminated";
    const char*& p = g_Scanner.position;
    while (*p == ' ' || *p == '\t')
        ++p;
    const char* start = p;
    while (!AtEndOfText(p) && *p != '\n' && *p != '\r')
        ++p;
    // Both an empty message and a message cut off by the end of the text are rejected, since the
    // message must be closed by a line break.
    if (p == start || AtEndOfText(p))
    {
        ReportParseError(notTerminated);
        return false;
    }
    // Only records the message. The scan goes on after "#error" as well, so the parser learns of
    // it through the error list and not through a token.
    g_Scanner.errors->AddShaderError(std::string(start, p), g_Scanner.line, warning);
    ++p;
    return true;
}

// After "/*"; nested comments count their depth.
bool ScanBlockComment()
{
    const char*& p = g_Scanner.position;
    int32_t depth = 1;
    while (!AtEndOfText(p))
    {
        const char c = *p++;
        if (c == '\n')
            ++g_Scanner.line;
        else if (c == '\r')
        {
            ++g_Scanner.line;
            if (AtEndOfText(p))
                break;
            // The byte after the carriage return is taken with it, so a CR LF pair counts as one
            // line and two carriage returns count as two.
            if (*p++ == '\r')
                ++g_Scanner.line;
        }
        else if (c == '*')
        {
            while (*p == '*')
                ++p;
            if (AtEndOfText(p))
                break;
            if (*p == '/')
            {
                if (--depth == 0)
                {
                    ++p;
                    return true;
                }
                // The closing "/" may open a new level.
                if (p[1] == '*')
                {
                    ++depth;
                    p += 2;
                }
                else
                    ++p;
            }
            else
                ++p;
        }
        else if (c == '/' && *p == '*')
        {
            ++depth;
            ++p;
        }
    }
    ReportParseError("Block comment not closed (EOF in comment)");
    return false;
}

// Skips bytes up to one of the state's two words.
int32_t NextColorMaterialToken()
{
    const char*& p = g_Scanner.position;
    // Bytes that start neither word are passed over, whatever they are, so no other token can come
    // out of this state.
    for (; p < g_Scanner.end; ++p)
    {
        size_t matched = 0;
        if (const Word* word = LongestWord(p, kScanColorMaterial, matched))
        {
            p += matched;
            g_Scanner.value.integer = word->value;
            g_Scanner.state = ScanState(word->nextState);
            return word->token;
        }
    }
    // The position is now at the end, so later calls return the end token too.
    return kTokenEnd;
}

// Names the rule that holds the longest match so far. The order of the values has no weight; ties
// depend on the order in which NextToken tries the rules.
enum Rule
{
    // Nothing matched, so the single byte becomes the token.
    kRuleNone,
    kRuleWord,
    kRuleColorMask,
    kRuleNumber,
    kRuleBracketed,
    kRuleIdentifier,
    kRuleString,
};
} // namespace

void BeginScan(const char* text, size_t length, BaseAllocator* textAllocator, ShaderErrors* errors)
{
    // The scan works on this copy, so the caller's text is not needed once BeginScan returns.
    g_Scanner.buffer.assign(text, text + length);
    g_Scanner.buffer.push_back('\0');
    g_Scanner.buffer.push_back('\0');
    // Taken only after the NULs are appended, because push_back may move the storage.
    g_Scanner.position = g_Scanner.buffer.data();
    g_Scanner.end = g_Scanner.buffer.data() + length;
    g_Scanner.line = 1;
    g_Scanner.state = kScanInitial;
    // Clears the text pointer without releasing the text it pointed to.
    g_Scanner.value = TokenValue{};
    g_Scanner.textAllocator = textAllocator;
    g_Scanner.errors = errors;
}

void EndScan()
{
    // Frees the buffer and clears the allocator and error pointers. Token texts live in the
    // allocator and are not freed here.
    g_Scanner = Scanner{};
}

const TokenValue& GetTokenValue()
{
    // Refers to the live slot, so a value that is needed later must be copied before the next call
    // to NextToken.
    return g_Scanner.value;
}
int32_t GetCurrentLine()
{
    // The line the scanner has reached, which lies behind the last token; after a string with line
    // feeds inside, it is the string's last line.
    return g_Scanner.line;
}
ScanState GetScanState()
{
    return g_Scanner.state;
}
void ReleaseTokenText(char* text)
{
    // After EndScan the allocator is null, and the call does nothing.
    if (text && g_Scanner.textAllocator)
        g_Scanner.textAllocator->Deallocate(text);
}
void ReportParseError(const char* message)
{
    // Outside a scan there is no list, and the message is dropped.
    if (g_Scanner.errors)
        g_Scanner.errors->AddShaderError(std::string("Parse error: ") + message, g_Scanner.line, false);
}

int32_t NextToken()
{
    Scanner& s = g_Scanner;
    const char*& p = s.position;
    for (;;)
    {
        if (p >= s.end)
            return kTokenEnd;
        // Tested before blanks and comments, so in this state comments and directives are not
        // recognised but searched like other bytes.
        if (s.state == kScanColorMaterial)
            return NextColorMaterialToken();
        const char c = *p;
        if (c == ' ' || c == '\t')
        {
            ++p;
            continue;
        }
        if (c == '\r' || c == '\n')
        {
            ++p;
            // Two different break bytes in a row, CR LF or LF CR, are one line break. Two equal
            // ones are two breaks, and the second is left for the next round.
            if ((*p == '\r' || *p == '\n') && *p != c)
                ++p;
            ++s.line;
            continue;
        }
        if (c == '/' && p[1] == '/')
        {
            // Stops in front of the line break, so that the branch above counts it.
            while (p < s.end && *p != '\r' && *p != '\n')
                ++p;
            continue;
        }
        if (c == '/' && p[1] == '*')
        {
            p += 2;
            if (!ScanBlockComment())
                return kTokenEnd;
            continue;
        }

        size_t wordLength = 0;
        const Word* word = LongestWord(p, s.state, wordLength);
        Rule rule = word ? kRuleWord : kRuleNone;
        size_t length = wordLength;
        // A candidate must be strictly longer to win, so the order of the calls settles ties.
        // "Pass" matches both as a word and as a name of length 4 and stays a keyword, while
        // "PassX" is a name of length 5 and becomes an identifier.
        auto consider = [&](Rule candidate, size_t candidateLength) {
            if (candidateLength > length)
            {
                rule = candidate;
                length = candidateLength;
            }
        };
        // Has to be tried before numbers and names: "RGB" is also a name and "0" also a number of
        // the same length, and the first one tried wins. "RGBX" is longer as a name and so is an
        // identifier.
        if (s.state == kScanColorMask)
        {
            size_t mask = 0;
            while (IsColorMaskChar(p[mask]))
                ++mask;
            consider(kRuleColorMask, mask);
        }
        consider(kRuleBracketed, MatchBracketed(p));
        consider(kRuleNumber, MatchNumber(p));
        const size_t nameLength = MatchName(p);
        consider(kRuleIdentifier, nameLength);
        consider(kRuleString, MatchString(p, s.end));

        // The directives are names of their own (so "#line5" stays an identifier).
        if (rule == kRuleIdentifier)
        {
            // The length test demands the whole name, and MatchWord ignores case, so "#line" works
            // as well. A directive yields no token; the loop goes on behind it.
            const bool line = nameLength == 5 && MatchWord(p, "#LINE");
            const bool warning = nameLength == 8 && MatchWord(p, "#warning");
            const bool error = nameLength == 6 && MatchWord(p, "#error");
            if (line || warning || error)
            {
                p += nameLength;
                if (!(line ? ScanLineDirective() : ScanDiagnosticDirective(warning)))
                    return kTokenEnd;
                continue;
            }
        }

        // Keeps the beginning of the match, since p moves before the text is copied.
        const char* start = p;
        switch (rule)
        {
        case kRuleWord:
            p += length;
            s.value.integer = word->value;
            if (word->nextState != kNoStateChange)
                s.state = ScanState(word->nextState);
            return word->token;
        case kRuleColorMask: {
            // One bit for each letter: "RGB" gives 8 + 4 + 2 = 14, "A" gives 1 and "0" gives 0.
            // Order and repeated letters make no difference.
            int32_t bits = 0;
            for (; p < start + length; ++p)
                switch (LowerAscii(*p))
                {
                case 'r': bits |= 8; break;
                case 'g': bits |= 4; break;
                case 'b': bits |= 2; break;
                case 'a': bits |= 1; break;
                default: break;
                }
            s.value.integer = bits;
            // One mask completes the setting; without this, names such as "bag" would go on being
            // read as masks.
            s.state = kScanInitial;
            return kTokenColorMaskBits;
        }
        case kRuleNumber:
            p += length;
            s.value.number = StringToFloat(start, nullptr);
            return kTokenNumber;
        case kRuleBracketed:
            p += length;
            // Leaves out the two brackets: "[Foo]" has length 5, and the 3 characters after the
            // first are copied.
            s.value.text = CopyText(start + 1, length - 2);
            return kTokenBracketed;
        case kRuleIdentifier:
            p += length;
            s.value.text = CopyText(start, length);
            return kTokenIdentifier;
        case kRuleString:
            p += length;
            // The match ran over the line feeds without counting them, so they are added here to
            // keep later messages on the right line.
            for (const char* q = start; q < p; ++q)
                if (*q == '\n')
                    ++s.line;
            s.value.text = CopyText(start + 1, length - 2);
            return kTokenString;
        case kRuleNone:
            break;
        }
        // Always takes one byte, so an unknown character cannot hold up the scan.
        ++p;
        // These states last for a block, and the first closing brace ends them, since braces are
        // not counted. After "2D" in a property, for example, the texture state lasts until the
        // next "}".
        if (s.state == kScanTexture || s.state == kScanFog || s.state == kScanStencil)
            if (c == '}')
                s.state = kScanInitial;
        // Going through unsigned char keeps bytes above 127 positive, so the result stays below
        // 256 and apart from the named tokens.
        return int32_t(static_cast<unsigned char>(c));
    }
}
} // namespace ShaderLang
