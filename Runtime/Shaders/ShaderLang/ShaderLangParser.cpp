/*
 * Turns ShaderLab-style shader text into a ParserShader tree by recursive descent, looking one
 * token ahead. ParseShader sets up the scan, the text allocator and a state stack with one default
 * state, then lets the parser run and turns its two exceptions into reported errors and a null
 * result. State commands write to the top of the stack; categories, sub-shaders and passes each
 * push a copy, so nested blocks inherit settings and their own changes end with them. Programs
 * take another path: they collect in slots beside the stack, which the finished pass takes over.
 * Errors of meaning are added to the error list while parsing continues, so a returned tree may
 * still come with errors.
 */
#include "Runtime/Shaders/ShaderLang/ShaderLangParser.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderErrors.h"
#include "Runtime/Shaders/ShaderLang/ShaderLangLexer.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"

namespace ShaderLang
{
namespace
{
// The parser's stacks may hold this many entries; every nested category takes three.
constexpr int32_t kMaxStackEntries = 10000;
// With 8 entries at the start and 3 per category, 3330 nested categories reach 9998 and pass; one
// more gives 10001 and stops the parse.
constexpr int32_t kEntriesPerCategory = 3;
constexpr int32_t kBaseStackEntries = 8;
constexpr size_t kTextAllocatorSize = 32 * 1024;

// Thrown at the first token that does not fit the grammar. It carries no data because ParseShader
// reports it while the scan is still open, and there is no recovery: the whole parse ends.
struct SyntaxError
{
};
// Kept apart from SyntaxError so that ParseShader can report too deep nesting with its own
// message.
struct StackExhausted
{
};

bool EqualsIgnoringCase(const std::string& a, const char* b)
{
    // The lengths are compared first, so the loop can index both strings with one counter. The
    // casts matter because std::tolower is undefined for negative char values.
    const size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Changes only a to z, whatever the locale, and leaves other bytes alone, so multi-byte characters
// in a name survive.
std::string ToUpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

// Drops the fraction, so 2.9 gives 2 and -2.9 gives -2. NaN, infinities and magnitudes from
// 2147483520 up, the largest float below 2^31, give 0, because converting an out-of-range float to
// an integer is undefined.
int32_t Truncate(float value)
{
    return std::isfinite(value) && std::fabs(value) < 2147483520.0f ? int32_t(value) : 0;
}

// The line is the one the scanner has reached. As the parser reads one token ahead, that can be
// the line of the token after the construct complained about.
void AddError(ShaderErrors& errors, const char* message, bool warning = false)
{
    errors.AddShaderError(message, GetCurrentLine(), warning);
}

const char* const kTextureMatrixWarning = "Fixed function texture matrix '%s' used; they don't do anything now";

// Shared by all parses: SetSubProgramPlatformNames replaces it and SkipSubProgramForRenderer reads
// it for each sub-program of the renderer kinds that need it.
std::vector<std::string> g_SubProgramPlatformNames;

// Between calls m_Token is the first token not yet consumed and m_Value belongs to it. Each parse
// method starts with that token in place and leaves the one after its construct.
class Parser
{
public:
    // Holds references, so the error list, state stack and shader must outlive the parser. The
    // stack must already contain a state, since the first category or sub-shader copies its top.
    Parser(int32_t rendererKind, ShaderErrors& errors, ParserStateStack& states, ParserShader& shader)
        : m_RendererKind(rendererKind), m_Errors(errors), m_States(states), m_Shader(shader)
    {
    }

    void Run()
    {
        // Loads the first token; every test below looks at m_Token, so nothing may be checked
        // before this.
        Advance();
        Expect(kTokenShader);
        m_Shader.name = ExpectText(kTokenString);
        SetCurrentShaderName(m_Shader.name);
        Expect('{');
        // Properties are accepted at this one place, before all other items. A later Properties
        // block reaches ParseShaderItem, which rejects it.
        if (m_Token == kTokenProperties)
            ParseProperties();
        // A missing closing brace cannot loop forever: the end token is no shader item, so
        // ParseShaderItem throws.
        while (m_Token != '}')
            ParseShaderItem();
        Expect('}');
        // Text after the closing brace of the shader is a syntax error.
        Expect(kTokenEnd);
    }

private:
    void Advance()
    {
        // The value is fetched right after its token and overwrites the previous one, so callers
        // copy what they need from m_Value before advancing.
        m_Token = NextToken();
        m_Value = GetTokenValue();
    }
    // Consumes the token only on a match, which lets callers try alternatives in turn. Text tokens
    // should go through ExpectText instead, as this neither returns nor releases their text.
    bool Accept(int32_t token)
    {
        if (m_Token != token)
            return false;
        Advance();
        return true;
    }
    void Expect(int32_t token)
    {
        if (!Accept(token))
            throw SyntaxError{};
    }
    // The text of an identifier, string or bracketed token, released from the text allocator.
    std::string ExpectText(int32_t token)
    {
        if (m_Token != token)
            throw SyntaxError{};
        // The order matters: copy the text, release it to the allocator, then advance, because
        // advancing replaces m_Value and with it the pointer to release.
        std::string text = m_Value.text;
        ReleaseTokenText(m_Value.text);
        Advance();
        return text;
    }
    float ExpectNumber()
    {
        if (m_Token != kTokenNumber)
            throw SyntaxError{};
        const float number = m_Value.number;
        Advance();
        return number;
    }
    // Many keywords share one token class, and the token's integer says which of them was read.
    // The class alone decides whether the word fits here.
    int32_t ExpectWord(int32_t wordClass)
    {
        if (m_Token != wordClass)
            throw SyntaxError{};
        const int32_t value = m_Value.integer;
        Advance();
        return value;
    }
    ParserShaderState& State() { return m_States.Top(); }

    // Operands.
    BoundFloat ParseBracketedFloat() { return {0.0f, PropertyNameToId(ExpectText(kTokenBracketed).c_str())}; }
    // A literal is stored with property -1, a bracketed name with value 0 and the property's id.
    // So 0.5 becomes {0.5, -1}, and a reader tells the two apart by the id.
    BoundFloat ParseValue()
    {
        if (m_Token == kTokenBracketed)
            return ParseBracketedFloat();
        return {ExpectNumber(), -1};
    }
    // A word of the class, or a bracketed property.
    BoundFloat ParseWordOperand(int32_t wordClass)
    {
        if (m_Token == kTokenBracketed)
            return ParseBracketedFloat();
        return {float(ExpectWord(wordClass)), -1};
    }
    // Anything but On, Off or a bracketed property ends in a syntax error from
    // ParseBracketedFloat.
    BoundFloat ParseToggle()
    {
        if (Accept(kTokenOn))
            return {1.0f, -1};
        if (Accept(kTokenOff))
            return {0.0f, -1};
        return ParseBracketedFloat();
    }
    // For settings stored as a plain byte, which have no room for a property id; a bracketed name
    // is therefore a syntax error here.
    uint8_t ParseOnOff()
    {
        if (Accept(kTokenOn))
            return 1;
        Expect(kTokenOff);
        return 0;
    }
    // Either one bracketed property stands for the whole vector, or each component is given
    // separately. In the second form components can mix, as in (1, [_G], 0), where the second is
    // bound to a property and the missing fourth becomes 1.
    BoundVector ParseVector()
    {
        BoundVector vector;
        if (m_Token == kTokenBracketed)
        {
            vector.name = ExpectText(kTokenBracketed);
            vector.vectorProperty = PropertyNameToId(vector.name.c_str());
            return vector;
        }
        Expect('(');
        for (int32_t i = 0; i < 3; ++i)
        {
            if (i > 0)
                Expect(',');
            vector.components[i] = ParseValue();
        }
        vector.components[3] = Accept(',') ? ParseValue() : BoundFloat{1.0f, -1};
        Expect(')');
        return vector;
    }
    // "(" three or four numbers ")"; a missing fourth is 1.
    void ParseNumbers(float (&values)[4])
    {
        Expect('(');
        for (int32_t i = 0; i < 3; ++i)
        {
            if (i > 0)
                Expect(',');
            values[i] = ExpectNumber();
        }
        values[3] = Accept(',') ? ExpectNumber() : 1.0f;
        Expect(')');
    }

    // Shared by the shader body and by categories, so a fallback, editor or dependency inside a
    // category still applies to the whole shader. Where an item is repeated, a later name replaces
    // the earlier one, while dependencies add up.
    void ParseShaderItem()
    {
        switch (m_Token)
        {
        case kTokenCategory: ParseCategory(); return;
        case kTokenSubShader: ParseSubShader(); return;
        case kTokenFallback:
            Advance();
            if (Accept(kTokenOff))
            {
                m_Shader.fallbackOff = 1;
                return;
            }
            m_Shader.fallbackName = ExpectText(kTokenString);
            // A number after the fallback name is part of the accepted syntax, but its value is
            // dropped.
            if (Accept(','))
                ExpectNumber();
            return;
        case kTokenCustomEditor:
            Advance();
            m_Shader.customEditor = ExpectText(kTokenString);
            return;
        case kTokenDependency: {
            Advance();
            // Read in a statement of its own because the order in which call arguments are
            // evaluated is not fixed, and key and value must be consumed in text order.
            std::string key = ExpectText(kTokenString);
            Expect('=');
            m_Shader.dependencies.emplace_back(std::move(key), ExpectText(kTokenString));
            return;
        }
        default: throw SyntaxError{};
        }
    }

    // State commands must come before the first item; after that, ParseShaderItem rejects them.
    // The pushed state passes them on to the nested sub-shaders and categories and is thrown away
    // at the closing brace.
    void ParseCategory()
    {
        Advance();
        Expect('{');
        // Counts open categories, not their total: the amount is given back at the end, so
        // categories side by side do not add up. The check comes before the push and the
        // recursion, which bounds the depth of the call stack.
        m_StackEntries += kEntriesPerCategory;
        if (m_StackEntries > kMaxStackEntries)
            throw StackExhausted{};
        m_States.PushCopy();
        while (ParseStateCommand())
        {
        }
        while (m_Token != '}')
            ParseShaderItem();
        Expect('}');
        m_States.Pop();
        m_StackEntries -= kEntriesPerCategory;
    }

    // State commands may stand before each pass and affect the passes that follow them, not those
    // already parsed. At least one pass is required, and commands after the last pass are a syntax
    // error, because the loop then expects another pass and finds the brace.
    void ParseSubShader()
    {
        Advance();
        Expect('{');
        m_States.PushCopy();
        auto subShader = std::make_unique<ParserSubShader>();
        do
        {
            while (ParseStateCommand())
            {
            }
            subShader->passes.push_back(ParsePassItem());
        } while (m_Token != '}');
        Advance();
        // Tags and LOD are read at the end, before the pop removes them, so commands placed
        // between passes count too. Values from enclosing categories are included through the
        // copied state.
        subShader->tags = State().tags;
        subShader->lod = State().lod;
        m_States.Pop();
        m_Shader.subShaders.push_back(std::move(subShader));
    }

    // Handles the three kinds of pass. Only an ordinary pass pushes a state; the other two keep
    // nothing of the settings around them.
    std::unique_ptr<ParserBasePass> ParsePassItem()
    {
        if (Accept(kTokenUsePass))
        {
            auto usePass = std::make_unique<ParserUsePass>();
            usePass->name = ExpectText(kTokenString);
            return usePass;
        }
        if (Accept(kTokenGrabPass))
            return ParseGrabPass();
        Expect(kTokenPass);
        Expect('{');
        m_States.PushCopy();
        // Program blocks are read as state commands, so they can also occur outside a pass.
        // Emptying the slots here keeps such programs, and what the previous pass left, out of
        // this one.
        for (auto& slot : m_Programs)
            slot.reset();
        auto pass = std::make_unique<ParserPass>();
        while (ParseStateCommand())
        {
        }
        // Texture stages follow all state commands; a command after the first SetTexture runs into
        // the brace expected below and is a syntax error.
        while (m_Token == kTokenSetTexture)
            pass->textureStages.push_back(ParseTextureStage());
        Expect('}');
        // The name must be copied before Pop takes the state off the stack. A pass without a name
        // of its own gets the one set in an enclosing block, if there is one.
        pass->name = State().name;
        pass->state = m_States.Pop();
        pass->programs = std::move(m_Programs);
        return pass;
    }

    // Writes name and tags straight into the pass rather than through the state stack, so nothing
    // is inherited. A bare string is the texture name; with several, the last one stays.
    std::unique_ptr<ParserBasePass> ParseGrabPass()
    {
        auto grabPass = std::make_unique<ParserGrabPass>();
        Expect('{');
        while (!Accept('}'))
        {
            if (Accept(kTokenTags))
                ParseTagBlockInto(grabPass->tags);
            else if (Accept(kTokenName))
                grabPass->name = ToUpperAscii(ExpectText(kTokenString));
            else
                grabPass->textureName = ExpectText(kTokenString);
        }
        return grabPass;
    }

    // "{" {tag} "}": a later value in the block replaces an earlier one; a name the target
    // already has keeps its value.
    void ParseTagBlockInto(TagMap& target)
    {
        Expect('{');
        // Collected apart from the target so that the two rules for duplicates can differ:
        // assignment lets the last value in the block win, while emplace below leaves existing
        // entries alone. With Queue already set to A, a block giving B and then C yields C, and
        // the target still keeps A.
        TagMap block;
        while (!Accept('}'))
        {
            // The form of the name decides the form of the value: a quoted name needs a quoted
            // value, a bare name a bare one. Mixing them is a syntax error.
            const int32_t textClass = m_Token == kTokenString ? kTokenString : kTokenIdentifier;
            const int32_t name = GetTagId(ExpectText(textClass));
            Expect('=');
            block[name] = GetTagId(ExpectText(textClass));
        }
        for (const auto& [name, value] : block)
            target.emplace(name, value);
    }

    void ParseProperties()
    {
        Advance();
        Expect('{');
        while (!Accept('}'))
            m_Shader.properties.push_back(ParseProperty());
    }

    // Reads bracketed attributes, then name ("description", type) = default. How the four default
    // numbers are used depends on the type found on the way.
    ParserProperty ParseProperty()
    {
        // Two spellings map to the same gamma flag. Attributes found here become flag bits and are
        // not kept as text; all others are stored as written, in order.
        static const std::pair<const char*, int32_t> kKnownAttributes[] = {
            {"HideInInspector", kPropertyHideInInspector},
            {"PerRendererData", kPropertyPerRendererData},
            {"NoScaleOffset", kPropertyNoScaleOffset},
            {"Normal", kPropertyNormal},
            {"HDR", kPropertyHDR},
            {"Gamma", kPropertyGamma},
            {"sRGB", kPropertyGamma},
        };
        ParserProperty property;
        while (m_Token == kTokenBracketed)
        {
            std::string attribute = ExpectText(kTokenBracketed);
            int32_t flag = 0;
            for (const auto& [name, bit] : kKnownAttributes)
                if (EqualsIgnoringCase(attribute, name))
                    flag = bit;
            if (flag)
                property.flags |= flag;
            else
                property.attributes.push_back(std::move(attribute));
        }
        property.name = ExpectText(kTokenIdentifier);
        Expect('(');
        property.description = ExpectText(kTokenString);
        Expect(',');
        switch (m_Token)
        {
        case kTokenColor:
            Advance();
            ExpectClosingAndEquals();
            property.kind = kParserPropertyColor;
            ParseNumbers(property.defaultValue);
            break;
        case kTokenVector:
            Advance();
            ExpectClosingAndEquals();
            property.kind = kParserPropertyVector;
            ParseNumbers(property.defaultValue);
            break;
        case kTokenFloat:
            Advance();
            ExpectClosingAndEquals();
            // A parenthesised default turns a property declared as a float into a vector, so the
            // kind follows the value and not just the declared type.
            if (m_Token == '(')
            {
                property.kind = kParserPropertyVector;
                ParseNumbers(property.defaultValue);
            }
            else
            {
                property.kind = kParserPropertyFloat;
                property.defaultValue[0] = ExpectNumber();
            }
            break;
        case kTokenRange:
            Advance();
            Expect('(');
            // The limits go to elements 1 and 2 and the default to element 0, where a plain float
            // has it too. Range(0, 10) = 5 is stored as 5, 0, 10.
            property.defaultValue[1] = ExpectNumber();
            Expect(',');
            property.defaultValue[2] = ExpectNumber();
            Expect(')');
            ExpectClosingAndEquals();
            property.kind = kParserPropertyRange;
            property.defaultValue[0] = ExpectNumber();
            break;
        case kTokenTextureDimension:
            property.kind = kParserPropertyTexture;
            property.textureDimension = ExpectWord(kTokenTextureDimension);
            ExpectClosingAndEquals();
            property.defaultTexture = ExpectText(kTokenString);
            // The option block may be left out. It is parsed for its syntax and its warnings.
            if (Accept('{'))
                while (!Accept('}'))
                    ParseTextureOption();
            break;
        default: throw SyntaxError{};
        }
        return property;
    }
    // Split off because the type is followed by this same pair in every case, but a range has its
    // limits before it.
    void ExpectClosingAndEquals()
    {
        Expect(')');
        Expect('=');
    }
    // The dimension given before "=" always wins, so the options change nothing.
    void ParseTextureOption()
    {
        if (Accept(kTokenTextureDimension) || Accept(kTokenLightmapMode))
            return;
        if (Accept(kTokenTexGen))
        {
            // The mode must still be a valid word even though it is ignored; a wrong one is a
            // syntax error, a right one just a warning.
            ExpectWord(kTokenTexGenMode);
            AddError(m_Errors, "Fixed function TexGen used; it doesn't do anything now", true);
            return;
        }
        Expect(kTokenMatrix);
        WarnTextureMatrix(ExpectText(kTokenBracketed));
    }
    void WarnTextureMatrix(const std::string& name)
    {
        // Sized from the format and the name, so long names are not cut. One char is for the
        // terminating null; the two of the replaced %s are spare.
        std::vector<char> message(std::strlen(kTextureMatrixWarning) + name.size() + 1);
        std::snprintf(message.data(), message.size(), kTextureMatrixWarning, name.c_str());
        AddError(m_Errors, message.data(), true);
    }

    // One state command when the token starts one; false otherwise.
    bool ParseStateCommand()
    {
        // Fetched anew for each command, because blocks push and pop states between commands and a
        // reference kept longer would point at the wrong level.
        ParserShaderState& state = State();
        switch (m_Token)
        {
        case kTokenLOD:
            Advance();
            state.lod = Truncate(ExpectNumber());
            return true;
        case kTokenName:
            Advance();
            state.name = ToUpperAscii(ExpectText(kTokenString));
            return true;
        case kTokenTags:
            Advance();
            ParseTagBlockInto(state.tags);
            return true;
        case kTokenBindChannels: Advance(); ParseBindChannels(state); return true;
        case kTokenMaterial: Advance(); ParseMaterial(state); return true;
        case kTokenFog: Advance(); ParseFog(state); return true;
        case kTokenStencil: Advance(); ParseStencil(state); return true;
        case kTokenColor:
            Advance();
            state.fixedColor = ParseVector();
            return true;
        case kTokenLighting:
            Advance();
            state.lighting = ParseOnOff();
            return true;
        case kTokenSeparateSpecular:
            Advance();
            state.separateSpecular = ParseOnOff();
            return true;
        case kTokenColorMaterial:
            Advance();
            state.colorMaterial = ExpectWord(kTokenColorMaterialMode);
            return true;
        case kTokenAlphaToMask:
            Advance();
            state.alphaToMask = ParseToggle();
            return true;
        case kTokenZWrite:
            Advance();
            state.zWrite = ParseToggle();
            return true;
        case kTokenZTest:
            Advance();
            // On and Off are fixed values, 4 and 0, the same pair that the alpha test uses. Other
            // words must be compare functions, or a bracketed property.
            if (Accept(kTokenOn))
                state.zTest = {4.0f, -1};
            else if (Accept(kTokenOff))
                state.zTest = {0.0f, -1};
            else
                state.zTest = ParseWordOperand(kTokenCompareFunction);
            return true;
        case kTokenAlphaTest:
            Advance();
            ParseAlphaTest(state);
            return true;
        case kTokenCull:
            Advance();
            state.cull = Accept(kTokenOff) ? BoundFloat{0.0f, -1} : ParseWordOperand(kTokenCullMode);
            return true;
        case kTokenColorMask:
            Advance();
            state.colorMask = Accept(kTokenOff) ? BoundFloat{0.0f, -1} : ParseWordOperand(kTokenColorMaskBits);
            return true;
        case kTokenBlend:
            Advance();
            ParseBlend(state);
            return true;
        case kTokenBlendOp:
            Advance();
            state.blendOperationColor = ParseWordOperand(kTokenBlendOperation);
            // Without a second operation the alpha channel copies the colour one, including its
            // property binding. This relies on the colour operation being assigned first.
            state.blendOperationAlpha =
                Accept(',') ? ParseWordOperand(kTokenBlendOperation) : state.blendOperationColor;
            return true;
        case kTokenOffset:
            Advance();
            // Both values are required, and each can be a number or a property of its own.
            state.offsetFactor = ParseValue();
            Expect(',');
            state.offsetUnits = ParseValue();
            return true;
        case kTokenGpuProgramID:
            Advance();
            state.gpuProgramId = Truncate(ExpectNumber());
            return true;
        // The only command here that leaves the state alone: its result goes into m_Programs for
        // the pass being parsed.
        case kTokenProgram: Advance(); ParseProgram(); return true;
        // No token has been consumed at this point, so the caller can go on to try it as a pass, a
        // shader item or a closing brace.
        default: return false;
        }
    }

    void ParseAlphaTest(ParserShaderState& state)
    {
        if (Accept(kTokenOff))
        {
            // Off returns before a reference value is read, so an inherited reference stays as it
            // was.
            state.alphaTestFunction = 0;
            return;
        }
        if (Accept(kTokenOn))
            state.alphaTestFunction = 4;
        else
            // A property binding of the function is not kept: a bracketed function is 0.
            state.alphaTestFunction = Truncate(ParseWordOperand(kTokenCompareFunction).value);
        state.alphaTestReference = ParseValue();
    }

    void ParseBlend(ParserShaderState& state)
    {
        if (Accept(kTokenOff))
        {
            // Writes all four factors, so that separate alpha factors inherited from an outer
            // block do not remain in force.
            state.blendSource = state.blendSourceAlpha = {1.0f, -1};
            state.blendDestination = state.blendDestinationAlpha = {0.0f, -1};
            return;
        }
        state.blendSource = ParseWordOperand(kTokenBlendFactor);
        state.blendDestination = ParseWordOperand(kTokenBlendFactor);
        if (Accept(','))
        {
            state.blendSourceAlpha = ParseWordOperand(kTokenBlendFactor);
            state.blendDestinationAlpha = ParseWordOperand(kTokenBlendFactor);
        }
        else
        {
            // With just two factors given, alpha follows colour, property bindings included;
            // otherwise an inherited alpha setting would stay.
            state.blendSourceAlpha = state.blendSource;
            state.blendDestinationAlpha = state.blendDestination;
        }
    }

    void ParseBindChannels(ParserShaderState& state)
    {
        Expect('{');
        // Bindings are gathered here first and merged at the end, so a component named twice takes
        // its last source, and inherited bindings of components not named remain.
        ParserChannelBindings block;
        while (!Accept('}'))
        {
            Expect(kTokenBind);
            const int32_t source = GetShaderChannelFromName(ExpectText(kTokenString));
            Expect(',');
            const int32_t component = ExpectWord(kTokenChannel);
            // An invalid pair is reported and left out, and parsing goes on. Component -1 counts
            // as valid but has no effect, because Bind ignores components below zero.
            if (IsValidChannelBinding(source, component))
                block.Bind(source, component);
            else
            {
                // Large enough for any two values: 30 fixed characters, up to 11 for each integer
                // and the terminating null make 53.
                char message[64];
                std::snprintf(message, sizeof(message), "Invalid channel binding (%d to %d)", source, component);
                m_Errors.AddShaderError(message, 0, false);
            }
        }
        for (int32_t component = 0; component < kVertexComponentCount; ++component)
            if (block.boundMask & (1u << component))
                state.channels.Bind(block.source[component], component);
    }

    // Items may come in any order and any number, the last of a kind winning; those left out keep
    // the inherited value.
    void ParseMaterial(ParserShaderState& state)
    {
        Expect('{');
        while (!Accept('}'))
        {
            switch (m_Token)
            {
            case kTokenAmbient: Advance(); state.materialAmbient = ParseVector(); break;
            case kTokenDiffuse: Advance(); state.materialDiffuse = ParseVector(); break;
            case kTokenSpecular: Advance(); state.materialSpecular = ParseVector(); break;
            case kTokenEmission: Advance(); state.materialEmission = ParseVector(); break;
            case kTokenShininess: Advance(); state.shininess = ParseValue(); break;
            default: throw SyntaxError{};
            }
        }
    }

    // Each assignment replaces number and property id together. Density 0.5 is stored as {0.5,
    // -1}, which also removes the default binding to kolvi_FogDensity made by the
    // ParserShaderState constructor.
    void ParseFog(ParserShaderState& state)
    {
        Expect('{');
        while (!Accept('}'))
        {
            switch (m_Token)
            {
            case kTokenColor: Advance(); state.fogColor = ParseVector(); break;
            case kTokenMode: Advance(); state.fogMode = ExpectWord(kTokenFogMode); break;
            case kTokenDensity: Advance(); state.fogDensity = ParseValue(); break;
            case kTokenRange:
                Advance();
                state.fogStart = ParseValue();
                Expect(',');
                state.fogEnd = ParseValue();
                break;
            default: throw SyntaxError{};
            }
        }
    }

    void ParseStencil(ParserShaderState& state)
    {
        Expect('{');
        while (!Accept('}'))
        {
            // Saved because Advance overwrites m_Token, and each item's operand is read inside the
            // switch.
            const int32_t item = m_Token;
            Advance();
            switch (item)
            {
            case kTokenRef: state.stencilReference = ParseValue(); break;
            case kTokenReadMask: state.stencilReadMask = ParseValue(); break;
            case kTokenWriteMask: state.stencilWriteMask = ParseValue(); break;
            // The plain, front and back forms fill three separate sets. Nothing is merged here, so
            // a plain compare does not touch the front or back one.
            case kTokenComp: state.stencilBoth.compare = ParseWordOperand(kTokenCompareFunction); break;
            case kTokenCompFront: state.stencilFront.compare = ParseWordOperand(kTokenCompareFunction); break;
            case kTokenCompBack: state.stencilBack.compare = ParseWordOperand(kTokenCompareFunction); break;
            case kTokenStencilPass: state.stencilBoth.pass = ParseStencilOperation(); break;
            case kTokenFail: state.stencilBoth.fail = ParseStencilOperation(); break;
            case kTokenZFail: state.stencilBoth.zFail = ParseStencilOperation(); break;
            case kTokenPassFront: state.stencilFront.pass = ParseStencilOperation(); break;
            case kTokenFailFront: state.stencilFront.fail = ParseStencilOperation(); break;
            case kTokenZFailFront: state.stencilFront.zFail = ParseStencilOperation(); break;
            case kTokenPassBack: state.stencilBack.pass = ParseStencilOperation(); break;
            case kTokenFailBack: state.stencilBack.fail = ParseStencilOperation(); break;
            case kTokenZFailBack: state.stencilBack.zFail = ParseStencilOperation(); break;
            default: throw SyntaxError{};
            }
        }
    }
    BoundFloat ParseStencilOperation() { return ParseWordOperand(kTokenStencilOperation); }

    ParserTexEnv ParseTextureStage()
    {
        Expect(kTokenSetTexture);
        ParserTexEnv stage;
        stage.textureProperty = PropertyNameToId(ExpectText(kTokenBracketed).c_str());
        // The block is optional; without it the stage has its texture property and otherwise
        // default settings.
        if (!Accept('{'))
            return stage;
        while (!Accept('}'))
        {
            if (Accept(kTokenConstantColor))
            {
                const BoundVector color = ParseVector();
                // The components keep their own bindings next to the id for the whole vector, as
                // either form of ParseVector may have been used.
                std::copy(std::begin(color.components), std::end(color.components), stage.constantColor);
                stage.constantColorProperty = color.vectorProperty;
                stage.hasConstantColor = 1;
            }
            else if (Accept(kTokenCombine))
            {
                // One combiner serves both colour and alpha unless a second follows a comma. The
                // second has bit 2 set in both of its source bytes: 0x01010102 becomes 0x01050106.
                // The shared form does not get these bits.
                stage.colorCombiner = stage.alphaCombiner = ParseCombiner();
                if (Accept(','))
                    stage.alphaCombiner = ParseCombiner() | 0x40004u;
            }
            else
            {
                Expect(kTokenMatrix);
                const std::string name = ExpectText(kTokenBracketed);
                // This one matrix name is still supported and recorded as a flag; others lead to a
                // warning and are dropped.
                if (name == "kolvi_LightmapMatrix")
                    stage.usesLightmapMatrix = 1;
                else
                    WarnTextureMatrix(name);
            }
        }
        return stage;
    }

    // Adds 8 to the source code when the source is written as one minus it, so code 3 becomes 11.
    uint32_t ParseCombinerSource()
    {
        uint32_t oneMinus = 0;
        if (Accept(kTokenOneMinus))
        {
            Expect('-');
            oneMinus = 8;
        }
        return uint32_t(ExpectWord(kTokenCombinerSource)) + oneMinus;
    }
    // A warning only: the callers go on and build a combiner from the nearest remaining form.
    void WarnRemovedCombiner(const char* form)
    {
        const std::string message = std::string("Support for SetTexture combiner ") + form + " has been removed";
        AddError(m_Errors, message.c_str(), true);
    }
    // Bits 0-7 second source, 8-15 operation, 16-23 first source, 24-31 scale.
    uint32_t ParseCombiner()
    {
        // With source codes 1, 2 and 3, "1 * 2" packs to 0x01010102, and "1 * 2 + 3" followed by
        // the double word to 0x0201A203. A single source leaves operation and second source 0, so
        // code 1 alone gives 0x01010000.
        const uint32_t first = ParseCombinerSource();
        uint32_t operation = 0;
        uint32_t second = 0;
        if (Accept('*'))
        {
            const uint32_t middle = ParseCombinerSource();
            operation = 1;
            if (Accept('+'))
            {
                if (Accept('-'))
                    WarnRemovedCombiner("*+-");
                // Three sources do not fit the two source bytes, so the middle one is folded into
                // the operation: code 2 gives 0xA2, and 0xAA when it is one minus that source. The
                // removed minus forms give the same result as the plus form.
                operation = 0xA0 + middle;
                second = ParseCombinerSource();
            }
            else if (Accept('-'))
            {
                WarnRemovedCombiner("*-");
                operation = 0xA0 + middle;
                second = ParseCombinerSource();
            }
            else
                second = middle;
        }
        else if (ParseCombinerOperator(operation))
            second = ParseCombinerSource();
        uint32_t scale = 1;
        if (Accept(kTokenDouble))
            scale = 2;
        else if (Accept(kTokenQuad))
            scale = 4;
        return (scale << 24) | (first << 16) | (operation << 8) | second;
    }
    // Returns false without consuming a token and leaves the operation at 0, which is how
    // ParseCombiner recognises a lone source.
    bool ParseCombinerOperator(uint32_t& operation)
    {
        if (Accept('+'))
        {
            if (Accept('-'))
                WarnRemovedCombiner("+-");
            // The removed variants of this operator, including both dot products below, all fall
            // back to operation 2, the plain sum.
            operation = 2;
        }
        else if (Accept('-'))
            operation = 4;
        else if (Accept(kTokenDot3))
        {
            WarnRemovedCombiner("dot3");
            operation = 2;
        }
        else if (Accept(kTokenDot3rgba))
        {
            WarnRemovedCombiner("dot3rgba");
            operation = 2;
        }
        else if (Accept(kTokenLerp))
        {
            Expect('(');
            // The blending source goes into the operation byte, so code 3 gives 0x83. It is read
            // as a bare word: one minus a source is not accepted inside the parentheses.
            operation = 0x80 + uint32_t(ExpectWord(kTokenCombinerSource));
            Expect(')');
        }
        else
            return false;
        return true;
    }

    void ParseProgram()
    {
        // Slot 0 stands for an unknown type and has no name. The search below must start at 1,
        // since comparing a std::string with a null pointer is undefined.
        static const char* const kSlotNames[kParserProgramSlotCount] = {nullptr, "vp", "fp", "gp", "hp", "dp"};
        const std::string type = ExpectText(kTokenString);
        int32_t slot = 0;
        for (int32_t i = 1; i < kParserProgramSlotCount; ++i)
            if (type == kSlotNames[i])
                slot = i;
        auto program = std::make_unique<ParserProgram>();
        Expect('{');
        // Sub-programs for other renderers come back null and are dropped, so a program can end up
        // stored with no entries at all.
        while (m_Token != '}')
            if (auto subProgram = ParseSubProgram())
                program->push_back(std::move(subProgram));
        // Reported before the token after the block is read, so the line is the block's end.
        if (slot == 0)
            AddError(m_Errors, "Shader program had errors");
        else
        {
            // A second program of the same type is reported as an error, yet it replaces the
            // first.
            if (m_Programs[slot])
            {
                const std::string message = "Shader program of type '" + type + "' already exists";
                AddError(m_Errors, message.c_str());
            }
            m_Programs[slot] = std::move(program);
        }
        Expect('}');
    }

    // Null when the sub-program is for another renderer (its items are still parsed).
    std::unique_ptr<ParserSubProgram> ParseSubProgram()
    {
        Expect(kTokenSubProgram);
        bool skip = false;
        // The platform string is optional; a sub-program without one is kept for every renderer.
        if (m_Token == kTokenString)
            skip = SkipSubProgramForRenderer(m_RendererKind, ExpectText(kTokenString).c_str());
        Expect('{');
        auto subProgram = std::make_unique<ParserSubProgram>();
        while (!Accept('}'))
            ParseSubProgramItem(*subProgram);
        // Decided after the body is read, because the tokens have to be consumed anyway. A syntax
        // error in a skipped body therefore still ends the parse, and its keywords have already
        // been passed to ShaderKeywords::Create.
        if (skip)
            return nullptr;
        return subProgram;
    }

    // Numbers arrive as floats, so fractions are cut off and values outside the integer range
    // become 0.
    int32_t ExpectInteger() { return Truncate(ExpectNumber()); }

    // index [name] and an optional or required trailing dimension.
    void ParseValueParameter(ParserSubProgram& subProgram, bool matrix, int32_t type, int32_t defaultDimension,
                             bool dimensionRequired, bool dimensionAllowed)
    {
        ParserValueParameter parameter;
        parameter.type = type;
        parameter.index = ExpectInteger();
        parameter.name = ExpectText(kTokenBracketed);
        parameter.dimension = defaultDimension;
        // An optional dimension can be recognised by the token alone, since no sub-program item
        // starts with a number. For a vector, a trailing 2 gives dimension 2 and nothing gives 4;
        // the integer, bool, half and short vectors must state it.
        if (dimensionRequired || (dimensionAllowed && m_Token == kTokenNumber))
            parameter.dimension = ExpectInteger();
        (matrix ? subProgram.CurrentMatrices() : subProgram.CurrentValues()).push_back(std::move(parameter));
    }

    // A string is the program text itself and is handled before Advance, as ExpectText needs it to
    // be the current token. All other items start with a keyword.
    void ParseSubProgramItem(ParserSubProgram& subProgram)
    {
        const int32_t item = m_Token;
        if (item == kTokenString)
        {
            const std::string text = ExpectText(kTokenString);
            // A later string replaces the text of an earlier one. The copy has no terminating
            // null.
            subProgram.programText.assign(text.begin(), text.end());
            return;
        }
        Advance();
        switch (item)
        {
        case kTokenGpuProgramIndex: {
            const float index = ExpectNumber();
            // Negative indices become 0.
            subProgram.gpuProgramIndex = index < 0 ? 0 : Truncate(index);
            return;
        }
        case kTokenBind: {
            const int32_t source = GetShaderChannelFromName(ExpectText(kTokenString));
            subProgram.channels.Bind(source, ExpectWord(kTokenChannel));
            return;
        }
        case kTokenFloat: ParseValueParameter(subProgram, false, kParserValueFloat, 1, false, false); return;
        case kTokenVector: ParseValueParameter(subProgram, false, kParserValueFloat, 4, false, true); return;
        case kTokenScalarInt: ParseValueParameter(subProgram, false, kParserValueInt, 1, false, false); return;
        case kTokenScalarBool: ParseValueParameter(subProgram, false, kParserValueBool, 1, false, false); return;
        case kTokenScalarHalf: ParseValueParameter(subProgram, false, kParserValueHalf, 1, false, false); return;
        case kTokenScalarShort: ParseValueParameter(subProgram, false, kParserValueShort, 1, false, false); return;
        case kTokenVectorInt: ParseValueParameter(subProgram, false, kParserValueInt, 4, true, true); return;
        case kTokenVectorBool: ParseValueParameter(subProgram, false, kParserValueBool, 4, true, true); return;
        case kTokenVectorHalf: ParseValueParameter(subProgram, false, kParserValueHalf, 4, true, true); return;
        case kTokenVectorShort: ParseValueParameter(subProgram, false, kParserValueShort, 4, true, true); return;
        case kTokenMatrix: ParseValueParameter(subProgram, true, kParserValueFloat, 4, false, true); return;
        case kTokenMatrixHalf: ParseValueParameter(subProgram, true, kParserValueHalf, 4, false, true); return;
        case kTokenSetTexture: {
            ParserTextureParameter texture;
            // Two forms exist, told apart by a leading number. The numbered one may end with a
            // sampler index, which otherwise equals the texture index.
            if (m_Token == kTokenNumber)
            {
                texture.index = ExpectInteger();
                texture.name = ExpectText(kTokenBracketed);
                texture.dimension = ExpectWord(kTokenTextureDimension);
                texture.samplerIndex = m_Token == kTokenNumber ? ExpectInteger() : texture.index;
            }
            else
            {
                // Without a number, the index is the count of textures read so far, so the third
                // texture gets 2. It must be taken before the push_back below.
                texture.index = texture.samplerIndex = int32_t(subProgram.textures.size());
                texture.name = ExpectText(kTokenBracketed);
                texture.dimension = ExpectWord(kTokenTextureDimension);
            }
            subProgram.textures.push_back(std::move(texture));
            return;
        }
        case kTokenSetBuffer: {
            ParserBufferParameter buffer;
            buffer.index = ExpectInteger();
            buffer.name = ExpectText(kTokenBracketed);
            subProgram.buffers.push_back(std::move(buffer));
            return;
        }
        case kTokenConstBuffer: {
            std::string name = ExpectText(kTokenString);
            // From here on, value and matrix parameters go into this buffer, until another one is
            // opened or the sub-program ends.
            subProgram.AddConstantBuffer(std::move(name), ExpectInteger());
            return;
        }
        case kTokenBindCB: {
            ParserBufferParameter binding;
            binding.name = ExpectText(kTokenString);
            binding.index = ExpectInteger();
            subProgram.constantBufferBindings.push_back(std::move(binding));
            return;
        }
        case kTokenKeywords:
            Expect('{');
            // Starts from an empty set, so a second keyword block replaces the first instead of
            // adding to it.
            subProgram.keywords = ShaderKeywordSet{};
            while (!Accept('}'))
                subProgram.keywords.Enable(ShaderKeywords::Create(ExpectText(kTokenString).c_str()));
            return;
        default: throw SyntaxError{};
        }
    }

    int32_t m_RendererKind;
    ShaderErrors& m_Errors;
    ParserStateStack& m_States;
    ParserShader& m_Shader;
    // Filled by ParseProgram and moved into the pass at its end. It lives in the parser and not in
    // the state, so programs are not inherited.
    ParserProgramSlots m_Programs;
    // Holds the end token until Run loads the first real one.
    int32_t m_Token = kTokenEnd;
    TokenValue m_Value;
    int32_t m_StackEntries = kBaseStackEntries;
};
} // namespace

void ParserChannelBindings::Bind(int32_t sourceChannel, int32_t component)
{
    // Out-of-range components are ignored without a report. This covers -1, which
    // IsValidChannelBinding lets through.
    if (component < 0 || component >= kVertexComponentCount)
        return;
    source[size_t(component)] = sourceChannel;
    boundMask |= 1u << component;
    // An unknown source of -1 is stored for its component but gets no bit in this mask, because
    // shifting by a negative count is undefined.
    if (sourceChannel >= 0 && sourceChannel < 32)
        usedSourceMask |= 1u << sourceChannel;
}

void ParserSubProgram::AddConstantBuffer(std::string name, int32_t size)
{
    ParserConstantBuffer buffer;
    buffer.name = std::move(name);
    buffer.size = size;
    constantBuffers.push_back(std::move(buffer));
}
// The most recently added constant buffer receives parameters; the sub-program's own list is used
// only while there is none. The reference should not be kept across AddConstantBuffer, as growing
// the vector can move the buffers.
std::vector<ParserValueParameter>& ParserSubProgram::CurrentValues()
{
    return constantBuffers.empty() ? values : constantBuffers.back().values;
}
std::vector<ParserValueParameter>& ParserSubProgram::CurrentMatrices()
{
    return constantBuffers.empty() ? matrices : constantBuffers.back().matrices;
}

// The position in the table is the channel number, so the order must not change;
// IsValidChannelBinding relies on it. "texcoord1" gives 4, while "TEXCOORD0" is not in the table
// and gives -1.
int32_t GetShaderChannelFromName(const std::string& name)
{
    static const char* const kNames[] = {"VERTEX",    "NORMAL",    "COLOR",     "TEXCOORD",
                                         "TEXCOORD1", "TEXCOORD2", "TEXCOORD3", "TANGENT"};
    for (int32_t i = 0; i < int32_t(std::size(kNames)); ++i)
        if (EqualsIgnoringCase(name, kNames[i]))
            return i;
    return -1;
}

// Vertex goes to component 0, normal to 2, colour to 1, and the texture coordinates and tangent to
// any of 3 to 11. Components 12 to 27, and -1, take any source, even an unknown one. So colour to
// 1 passes and colour to 2 does not.
bool IsValidChannelBinding(int32_t sourceChannel, int32_t component)
{
    return (sourceChannel == 0 && component == 0) || component == -1 || (component >= 12 && component <= 27) ||
           (sourceChannel == 1 && component == 2) || (sourceChannel == 2 && component == 1) ||
           (sourceChannel >= 3 && sourceChannel <= 7 && component >= 3 && component <= 11);
}

ParserShaderState::ParserShaderState()
{
    // Gives the material colours the same fourth component that ParseVector supplies when it is
    // left out.
    for (BoundVector* vector : {&materialDiffuse, &materialAmbient, &materialSpecular, &materialEmission})
        vector->components[3].value = 1.0f;
    fixedColor.components[3].value = 1.1f;
    // Fog settings start out bound to properties, so a shader without a Fog block follows their
    // values. Each one stays bound until a Fog block assigns it.
    fogStart.property = PropertyNameToId("kolvi_FogStart");
    fogEnd.property = PropertyNameToId("kolvi_FogEnd");
    fogDensity.property = PropertyNameToId("kolvi_FogDensity");
    // Name and id are set together, as ParseVector does for a bracketed vector.
    fogColor.name = "kolvi_FogColor";
    fogColor.vectorProperty = PropertyNameToId("kolvi_FogColor");
}

// Moves the top state out and returns it, so a pass can keep it without a copy. The stack must not
// be empty.
ParserShaderState ParserStateStack::Pop()
{
    ParserShaderState top = std::move(m_States.back());
    m_States.pop_back();
    return top;
}

// Returns null only after a syntax error or too deep nesting. Other problems, such as an unknown
// program type, still give a shader, so callers need to look at the error list as well.
std::unique_ptr<ParserShader> ParseShader(const char* text, size_t length, int32_t rendererKind, ShaderErrors& errors)
{
    // Skips a UTF-8 byte order mark, which the grammar has no place for. The length test keeps
    // memcmp from reading past shorter text.
    if (length > 2 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
    {
        text += 3;
        length -= 3;
    }
    ParserStateStack states;
    // The bottom state holds the defaults that the outermost blocks copy; without it the first
    // PushCopy would have nothing to copy.
    states.Push(ParserShaderState());
    // Clears the name left by an earlier parse until Run has read the new one.
    SetCurrentShaderName(std::string());
    auto shader = std::make_unique<ParserShader>();
    bool parsed = false;
    {
        // Token texts live in this allocator, so it is created before the scan begins and, thanks
        // to the inner scope, destroyed after EndScan.
        StackAllocator textAllocator(kTextAllocatorSize, kMemTempOverflow, "ALLOC_TEMP_STRINGS");
        BeginScan(text, length, &textAllocator, &errors);
        Parser parser(rendererKind, errors, states, *shader);
        try
        {
            parser.Run();
            parsed = true;
        }
        catch (const SyntaxError&)
        {
            // Reported before EndScan, while the scan that stopped at the offending token is still
            // active.
            ReportParseError("syntax error");
        }
        catch (const StackExhausted&)
        {
            ReportParseError("memory exhausted");
        }
        EndScan();
    }
    // After an exception, the copies pushed by unfinished blocks are still on the stack.
    states.Clear();
    if (!parsed)
        return nullptr;
    return shader;
}

// Returns true when the sub-program is to be left out. The platform text only has to contain the
// name: for kind 2, "d3d11_9x" is kept and "opengl" is skipped.
bool SkipSubProgramForRenderer(int32_t rendererKind, const char* platform)
{
    static const std::pair<int32_t, const char*> kPlatformNames[] = {
        {0, "opengl"}, {1, "d3d9"}, {2, "d3d11"}, {3, "ps3"}, {6, "xbox360"}, {12, "psp2"}, {13, "ps4"}, {14, "xboxone"},
    };
    if (!platform)
        return false;
    for (const auto& [kind, name] : kPlatformNames)
        if (kind == rendererKind)
            return std::strstr(platform, name) == nullptr;
    // These kinds use the configurable list and keep a sub-program that contains any of its names.
    // While the list is empty, every sub-program with a platform string is skipped for them.
    if (rendererKind == 8 || rendererKind == 11 || rendererKind == 17)
    {
        for (const std::string& name : g_SubProgramPlatformNames)
            if (std::strstr(platform, name.c_str()))
                return false;
        return true;
    }
    // Kinds found in neither place skip nothing.
    return false;
}

// Replaces the whole list rather than adding to it, and takes effect from the next sub-program
// checked.
void SetSubProgramPlatformNames(std::vector<std::string> names)
{
    g_SubProgramPlatformNames = std::move(names);
}
} // namespace ShaderLang
