#pragma once
// The ShaderLang parser: the tokens of a shader text to the tree of parsed objects that the
// conversion turns into a runtime shader. The first syntax error ends the parse (no recovery).
// Render-state commands apply to a state record; "Category", "SubShader" and "Pass" blocks
// work on a copy of the enclosing record, so their commands vanish at the block's end.
// One parse at a time, on the thread that loads shaders.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderLang/Program.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"

class ShaderErrors;

namespace ShaderLang
{
// A vector of four bound components, or a whole vector bound to a property (vectorProperty).
struct BoundVector
{
    std::string name;
    BoundFloat components[4];
    int32_t vectorProperty = -1;
};

constexpr int32_t kVertexComponentCount = 28;
// Entry t holds the source channel bound to vertex component t (-1 unbound).
struct ParserChannelBindings
{
    ParserChannelBindings() { source.fill(-1); }
    std::array<int32_t, kVertexComponentCount> source;
    uint32_t boundMask = 0;
    uint32_t usedSourceMask = 0;

    void Bind(int32_t sourceChannel, int32_t component);
};
// Source channel numbers of the names VERTEX, NORMAL, COLOR, TEXCOORD, TEXCOORD1-3, TANGENT.
int32_t GetShaderChannelFromName(const std::string& name);
// Which source channels may feed which vertex components.
bool IsValidChannelBinding(int32_t sourceChannel, int32_t component);

struct ParserStencilFace
{
    BoundFloat pass{0, -1}, fail{0, -1}, zFail{0, -1}, compare{8, -1};
};

struct ParserShaderState
{
    ParserShaderState();

    std::string name;
    BoundFloat zTest{4, -1};
    BoundFloat zWrite{1, -1};
    int32_t alphaTestFunction = 0;
    BoundFloat alphaTestReference;
    BoundFloat shininess;
    BoundFloat cull{2, -1};
    BoundFloat offsetFactor;
    BoundFloat offsetUnits;
    uint8_t lighting = 0;
    BoundFloat alphaToMask;
    BoundFloat blendSource{1, -1}, blendDestination{0, -1}, blendSourceAlpha{1, -1}, blendDestinationAlpha{0, -1};
    BoundFloat blendOperationColor, blendOperationAlpha;
    BoundFloat colorMask{15, -1};
    BoundVector fixedColor;
    BoundVector materialDiffuse, materialAmbient, materialSpecular, materialEmission;
    uint8_t separateSpecular = 0;
    ParserStencilFace stencilBoth, stencilFront, stencilBack;
    BoundFloat stencilReadMask{255, -1}, stencilWriteMask{255, -1}, stencilReference;
    BoundFloat fogStart, fogEnd, fogDensity;
    BoundVector fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramId = -1;
    int32_t colorMaterial = 0;
    ParserChannelBindings channels;
    TagMap tags;
    int32_t lod = 0;
};

class ParserStateStack
{
public:
    void Push(const ParserShaderState& state) { m_States.push_back(state); }
    void PushCopy() { m_States.push_back(m_States.back()); }
    ParserShaderState Pop();
    ParserShaderState& Top() { return m_States.back(); }
    size_t Size() const { return m_States.size(); }
    void Clear() { m_States.clear(); }

private:
    std::vector<ParserShaderState> m_States;
};

enum ParserPropertyKind : int32_t
{
    kParserPropertyColor = 0,
    kParserPropertyVector = 1,
    kParserPropertyFloat = 2,
    kParserPropertyRange = 3,
    kParserPropertyTexture = 4,
};
enum ParserPropertyFlag : int32_t
{
    kPropertyHideInInspector = 1 << 0,
    kPropertyPerRendererData = 1 << 1,
    kPropertyNoScaleOffset = 1 << 2,
    kPropertyNormal = 1 << 3,
    kPropertyHDR = 1 << 4,
    kPropertyGamma = 1 << 5,
};

struct ParserProperty
{
    std::string name;
    std::string description;
    std::vector<std::string> attributes;
    int32_t kind = kParserPropertyFloat;
    int32_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    std::string defaultTexture;
    int32_t textureDimension = 5;
};

struct ParserTexEnv
{
    int32_t textureProperty = -1;
    uint32_t colorCombiner = 0x01010000;
    uint32_t alphaCombiner = 0x01050004;
    BoundFloat constantColor[4];
    int32_t constantColorProperty = -1;
    uint8_t hasConstantColor = 0;
    uint8_t usesLightmapMatrix = 0;
};

enum ParserValueType : int32_t
{
    kParserValueFloat = 0,
    kParserValueInt = 1,
    kParserValueBool = 2,
    kParserValueHalf = 3,
    kParserValueShort = 4,
};
struct ParserValueParameter
{
    std::string name;
    int32_t type = kParserValueFloat;
    int32_t index = 0;
    // The vector dimension, or the row count of a matrix.
    int32_t dimension = 4;
};
struct ParserTextureParameter
{
    std::string name;
    int32_t index = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 2;
};
struct ParserBufferParameter
{
    std::string name;
    int32_t index = 0;
};
struct ParserConstantBuffer
{
    std::string name;
    std::vector<ParserValueParameter> matrices;
    std::vector<ParserValueParameter> values;
    int32_t size = 0;
};

struct ParserSubProgram
{
    int32_t gpuProgramType = 0;
    std::vector<uint8_t> programText;
    int32_t gpuProgramIndex = -1;
    ParserChannelBindings channels;
    ShaderKeywordSet keywords;
    std::vector<ParserValueParameter> values;
    std::vector<ParserValueParameter> matrices;
    std::vector<ParserTextureParameter> textures;
    std::vector<ParserBufferParameter> buffers;
    std::vector<ParserConstantBuffer> constantBuffers;
    std::vector<ParserBufferParameter> constantBufferBindings;

    // Later value and matrix parameters go to this buffer.
    void AddConstantBuffer(std::string name, int32_t size);
    // The parameter lists of the latest constant buffer, or the sub-program's own.
    std::vector<ParserValueParameter>& CurrentValues();
    std::vector<ParserValueParameter>& CurrentMatrices();
};
using ParserProgram = std::vector<std::unique_ptr<ParserSubProgram>>;
// Program slot 0 is never filled; 1 "vp", 2 "fp", 3 "gp", 4 "hp", 5 "dp".
constexpr int32_t kParserProgramSlotCount = 6;
using ParserProgramSlots = std::array<std::unique_ptr<ParserProgram>, kParserProgramSlotCount>;

class ParserBasePass
{
public:
    enum Kind : int32_t
    {
        kNormal = 0,
        kUsePass = 1,
        kGrabPass = 2,
    };
    explicit ParserBasePass(Kind kind) : kind(kind) {}
    virtual ~ParserBasePass() = default;

    Kind kind;
    std::string name;
};

class ParserPass final : public ParserBasePass
{
public:
    ParserPass() : ParserBasePass(kNormal) {}
    // The render-state fields; its name, tags and LOD are the pass's.
    ParserShaderState state;
    std::vector<ParserTexEnv> textureStages;
    ParserProgramSlots programs;
};

class ParserUsePass final : public ParserBasePass
{
public:
    ParserUsePass() : ParserBasePass(kUsePass) {}
};

class ParserGrabPass final : public ParserBasePass
{
public:
    ParserGrabPass() : ParserBasePass(kGrabPass) {}
    std::string textureName;
    TagMap tags;
};

struct ParserSubShader
{
    std::vector<std::unique_ptr<ParserBasePass>> passes;
    TagMap tags;
    int32_t lod = 0;
};

struct ParserShader
{
    std::vector<ParserProperty> properties;
    std::vector<std::unique_ptr<ParserSubShader>> subShaders;
    std::string name;
    std::string customEditor;
    std::string fallbackName;
    std::vector<std::pair<std::string, std::string>> dependencies;
    uint8_t fallbackOff = 0;
};

// Parses the text (a leading UTF-8 byte-order mark is skipped). Null after a syntax error;
// a shader can still come back with errors in the list, which the caller checks. The renderer
// kind selects the named sub-programs kept.
std::unique_ptr<ParserShader> ParseShader(const char* text, size_t length, int32_t rendererKind, ShaderErrors& errors);

// Whether a named sub-program's platform text is for another renderer than the kind.
bool SkipSubProgramForRenderer(int32_t rendererKind, const char* platform);
// The platform names of the renderers that list theirs (kinds 8, 11 and 17); set by the device.
void SetSubProgramPlatformNames(std::vector<std::string> names);
} // namespace ShaderLang
