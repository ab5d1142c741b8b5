#pragma once
// The render state a ShaderLang text sets while it is parsed. Blocks nest and each block's
// settings end with it, so the parser keeps a stack of states: a block starts on a copy of the
// enclosing state and drops the copy at its end. The stack lives while the ShaderLang runtime
// is started (InitializeShaderLang to CleanupShaderLang).
//
// Main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Shaders/ShaderLang/PassState.h"

namespace ShaderLang
{
// A constant four-float value (property -1) or one bound to a shader property.
struct BoundVector
{
    Vector4Values value = {};
    int32_t property = -1;
};

// Which source channel feeds each vertex component: 0 vertex, 1 colour, 2 normal, 3 texcoord,
// 4-11 texcoord0-7, 12-27 attribute 0-15; -1 is unbound.
struct ParserChannelBindings
{
    static constexpr int32_t kComponentCount = 28;
    int32_t sources[kComponentCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                        -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    uint32_t boundComponents = 0;
    uint32_t usedSources = 0;
};

struct ParserShaderState
{
    std::string name;
    BoundFloat zTest{4.0f, -1};
    BoundFloat zWrite{1.0f, -1};
    int32_t alphaTestFunction = 0;
    BoundFloat alphaTestReference, shininess;
    BoundFloat cull{2.0f, -1};
    BoundFloat offsetFactor, offsetUnits;
    uint8_t lighting = 0;
    BoundFloat alphaToMask;
    BoundFloat blendSource{1.0f, -1}, blendDestination;
    BoundFloat blendSourceAlpha{1.0f, -1}, blendDestinationAlpha;
    BoundFloat blendOperationColor, blendOperationAlpha;
    BoundFloat colorMask{15.0f, -1};
    BoundVector fixedColor{{0.0f, 0.0f, 0.0f, 1.1f}, -1};
    BoundVector materialDiffuse{{0.0f, 0.0f, 0.0f, 1.0f}, -1};
    BoundVector materialAmbient{{0.0f, 0.0f, 0.0f, 1.0f}, -1};
    BoundVector materialSpecular{{0.0f, 0.0f, 0.0f, 1.0f}, -1};
    BoundVector materialEmission{{0.0f, 0.0f, 0.0f, 1.0f}, -1};
    uint8_t separateSpecular = 0;
    // Keep, Keep, Keep, Always on every face set.
    StencilFaceValues stencil, stencilFront, stencilBack;
    BoundFloat stencilReadMask{255.0f, -1}, stencilWriteMask{255.0f, -1}, stencilReference;
    // Bound to the fog built-ins by MakeDefaultParserState.
    BoundFloat fogStart, fogEnd, fogDensity;
    BoundVector fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramId = -1;
    int32_t colorMaterial = 0;
    ParserChannelBindings channels;
    // Tag id to tag value id.
    std::map<int32_t, int32_t> tags;
    int32_t lod = 0;
};

// The state a parse starts from: the defaults above with fog bound to "kolvi_FogStart",
// "kolvi_FogEnd", "kolvi_FogDensity" and "kolvi_FogColor" (the property names must be started).
std::unique_ptr<ParserShaderState> MakeDefaultParserState();

class ParserStateStack
{
public:
    void Push(std::unique_ptr<ParserShaderState> state) { m_States.push_back(std::move(state)); }
    // The top, handed to the caller; null when empty.
    std::unique_ptr<ParserShaderState> Pop();
    // Null when empty.
    ParserShaderState* Top() const { return m_States.empty() ? nullptr : m_States.back().get(); }
    size_t Size() const { return m_States.size(); }
    void Clear() { m_States.clear(); }

private:
    std::vector<std::unique_ptr<ParserShaderState>> m_States;
};

// The process-wide stack; null while the ShaderLang runtime is not started.
ParserStateStack* GetParserStateStack();
void CreateParserStateStack();
void DestroyParserStateStack();
// Pushes a copy of the top; false (nothing pushed) without a stack or on an empty one.
bool PushStateCopy();
// Pops and destroys the top; nothing without a stack or on an empty one.
void PopState();
} // namespace ShaderLang
