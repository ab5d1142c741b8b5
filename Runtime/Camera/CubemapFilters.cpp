/*
 * Blends two cube render textures into a third, or blurs a cube's mip chain, by drawing one quad
 * per face and mip. Each draw goes through DrawCubeFace, which uses the channels that
 * CubeFaceDrawState::SetMaterial obtained and then empties the state's properties; the material
 * must be set first and the properties filled anew for each face. The convolution alternates
 * between its two cubes, so that a mip is read from one while the next is written to the other. It
 * can be split over calls by face mask and mip range.
 */
#include "Runtime/Camera/CubemapFilters.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/MeshDrawing.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/PassState.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
constexpr uint32_t kFilterMaterialHideFlags = 61;
constexpr int32_t kCubeFaceCount = 6;
constexpr int32_t kCubeDimension = 4;
constexpr int32_t kFilterPoint = 0;
constexpr int32_t kFilterTrilinear = 2;
// Face 5 is the last one drawn. A mask of 63 holds all six faces; a call whose mask lacks this bit
// (32) never reports completion.
constexpr uint32_t kLastFaceBit = 1u << 5;
// The level the finishing copy reads for the smallest mips.
constexpr float kCoarsestSampleLevel = 7.0f;

// Per face: the cube directions at the quad's corners c0..c3.
constexpr float kFaceCorners[kCubeFaceCount][4][3] = {
    {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},
    {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},
    {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
    {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},
    {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},
    {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},
};

// Made once from the shader of the name and kept; held by identifier, so a destroyed material is
// made again. Null without the shader.
Material* GetFilterMaterial(PPtr<Material>& cache, const char* shaderName)
{
    if (Material* cached = cache.Dereference())
        return cached;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader(shaderName) : nullptr;
    // A failed lookup is not remembered, so the next call searches for the shader again.
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kFilterMaterialHideFlags);
    cache = material;
    return material;
}

PPtr<Material> g_BlendMaterial;
PPtr<Material> g_BlurMaterial;
PPtr<Material> g_CopyMaterial;

// Draws the faces of the mask into the target's mip, each 2^-16 nearer than the last.
class ConvolutionPass
{
public:
    ConvolutionPass(GfxDevice& device, uint32_t faceMask) : m_Device(device), m_FaceMask(faceMask) {}

    void CopyFaces(Material& copy, RenderTexture& source, float level, RenderTexture& target, int32_t mip)
    {
        m_State.SetMaterial(copy);
        DrawFaces(source, level, target, mip, nullptr);
    }
    void BlurFaces(Material& blur, RenderTexture& source, float level, float texel, RenderTexture& target, int32_t mip)
    {
        m_State.SetMaterial(blur);
        DrawFaces(source, level, target, mip, &texel);
    }

private:
    void DrawFaces(RenderTexture& source, float level, RenderTexture& target, int32_t mip, const float* texel)
    {
        for (int32_t face = 0; face < kCubeFaceCount; ++face)
        {
            if ((m_FaceMask & (1u << face)) == 0)
                continue;
            // Filled inside the loop because DrawCubeFace clears the sheet after each face.
            ShaderPropertySheet& properties = m_State.properties;
            properties.SetTextureID(PropertyNameToId("_MainTex"), source.GetTextureID(), kCubeDimension);
            properties.SetFloat(PropertyNameToId("_Level"), level);
            if (texel)
            {
                properties.SetFloat(PropertyNameToId("_Texel"), *texel);
                properties.SetFloat(PropertyNameToId("_Scale"), 1.0f);
                properties.SetFloat(PropertyNameToId("_Radius"), 3.0f);
            }
            DrawCubeFace(m_Device, m_State, target, mip, face, m_Depth);
            m_Depth -= kCubeFaceDepthStep;
        }
    }

    GfxDevice& m_Device;
    const uint32_t m_FaceMask;
    CubeFaceDrawState m_State;
    // Runs on through all copies and blurs of one object and is not reset between mips.
    float m_Depth = kCubeFaceFirstDepth;
};
} // namespace

void CubeFaceDrawState::SetMaterial(Material& newMaterial)
{
    // The same material again keeps the channels and does not apply its pass a second time, so
    // material properties have to be set before the first call.
    if (material == &newMaterial)
        return;
    material = &newMaterial;
    Shader* shader = newMaterial.GetShader();
    PassApplyContext* context = GetGlobalPassApplyContext();
    // Without a context the channels are null, and DrawCubeFace then binds its target but draws no
    // quad.
    channels = context ? newMaterial.SetPass(0, *context, shader ? shader->GetActiveSubShaderIndex() : 0) : nullptr;
}

void DrawCubeFace(GfxDevice& device, CubeFaceDrawState& state, RenderTexture& target, int32_t mip, int32_t face,
                  float z)
{
    RenderTexture::SetActive(&target, mip, face, 0);
    if (GetGraphicsCaps().gles.requiresTargetSwitchClear)
    {
        const float red[4] = {1.0f, 0.0f, 0.0f, 0.0f};
        device.Clear(kGfxClearColor, red, 1.0f, 0);
    }
    LoadFullScreenOrthoMatrix(false, device, -1.0f, 100.0f);
    device.SetShaderPropertiesCopied(ShaderLang::PropertySheetValues(device, &state.properties));
    // Emptied before the channel test, so values do not carry over to the next face even when
    // nothing is drawn.
    state.properties.Clear(true);
    if (!state.channels)
        return;
    const float(&corners)[4][3] = kFaceCorners[face];
    // Vertex (0, 0) takes c0, (0, 1) c3, (1, 1) c2 and (1, 0) c1.
    static constexpr int kCornerAtVertex[4] = {0, 3, 2, 1};
    static constexpr float kVertices[4][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
    device.ImmediateBegin(kPrimitiveQuads, state.channels);
    for (int vertex = 0; vertex < 4; ++vertex)
    {
        const float* direction = corners[kCornerAtVertex[vertex]];
        // The corner direction serves as a three-part texture coordinate, interpolated over the
        // quad. On face 0 the vertex at (0, 1) takes c3, which is (1, -1, 1).
        device.ImmediateTexCoordAll(direction[0], direction[1], direction[2]);
        device.ImmediateVertex(kVertices[vertex][0], kVertices[vertex][1], z);
    }
    device.ImmediateEnd();
}

int32_t CubemapBlend(RenderTexture* a, RenderTexture* b, RenderTexture* destination, float t)
{
    Material* blend = GetFilterMaterial(g_BlendMaterial, "Hidden/CubeBlend");
    if (!blend)
        return 0;
    if (!destination || !IsGfxDevice())
        return 0;
    GfxDevice& device = GetGfxDevice();
    // The inputs go onto the material before SetMaterial below applies its pass.
    blend->SetTexture(PropertyNameToId("_TexA"), a);
    blend->SetTexture(PropertyNameToId("_TexB"), b);
    blend->SetFloat(PropertyNameToId("_value"), std::clamp(t, 0.0f, 1.0f));
    CubeFaceDrawState state;
    state.SetMaterial(*blend);
    const int32_t level = PropertyNameToId("_Level");
    // Stops after the mip of width 1: a width of 8 gives mips 0 to 3.
    for (int32_t mip = 0; (destination->GetWidth() >> mip) > 0; ++mip)
        for (int32_t face = 0; face < kCubeFaceCount; ++face)
        {
            state.properties.SetFloat(level, float(mip));
            DrawCubeFace(device, state, *destination, mip, face, kCubeFaceFirstDepth);
        }
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    return 1;
}

// Gives the level of b from which the finishing copy fills a mip of a. The value v grows with the
// mip, and its base 2 logarithm less 1 is approximated by straight lines between powers of two.
// Width 128 and mip 3 give v of about 68.6, e = 6 and a level of about 5.07; mip 6 gives v = 256
// and level 7.
float GetConvolutionSampleLevel(int32_t width, int32_t mip)
{
    if ((width >> mip) < 2)
        return kCoarsestSampleLevel;
    const double r = double(mip) / 6.0;
    const double v = std::pow(r, 1.9) * 2.0 * double(width);
    // Finds the largest power of two not above v, within 1 to 256. Beyond 512 the last line simply
    // goes on.
    int32_t e = 8;
    while (e > 0 && std::ldexp(1.0, e) > v)
        --e;
    const double low = std::ldexp(1.0, e);
    return float((e - 1) + (v - low) / (2.0 * low - low));
}

// Returns -1 if nothing could be started, 1 when the work is complete and the mask holds the last
// face, and otherwise 0.
int32_t CubemapConvolve(RenderTexture* a, RenderTexture* b, bool skipCopy, uint32_t faceMask, int32_t firstMip,
                        int32_t lastMip, bool finish)
{
    if (!a || !b)
        return -1;
    Material* blur = GetFilterMaterial(g_BlurMaterial, "Hidden/CubeBlur");
    Material* copy = GetFilterMaterial(g_CopyMaterial, "Hidden/CubeCopy");
    if (!blur || !copy || !IsGfxDevice())
        return -1;
    GfxDevice& device = GetGfxDevice();
    a->SetFilterMode(kFilterPoint);
    b->SetFilterMode(kFilterPoint);
    DeviceMatricesState savedMatrices(device);
    // A frame is begun only if the caller has none open, and only that frame is ended below. The
    // early returns all lie before this point.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
    {
        device.BeginFrame();
        device.IsValidState();
    }

    ConvolutionPass pass(device, faceMask);
    const int32_t width = a->GetWidth();
    // The blur chain: even mips read b and write a, odd mips read a and write b.
    int32_t half = width / 2;
    // One texel of mip 1 as a fraction of the face, doubled with each mip: 1/64 and then 1/32 for
    // a width of 128. The test avoids dividing by zero for a width of 1.
    float texel = half > 0 ? 1.0f / float(half) : 0.0f;
    bool done = false;
    for (int32_t mip = 1; half >= 1; ++mip, half /= 2, texel *= 2.0f)
    {
        if (mip > lastMip)
            continue;
        if (mip < firstMip)
        {
            // Prepares a resumed chain. With firstMip 4, the blur reads mip 3 from b, so that mip
            // is first copied there from a. An odd firstMip reads from a and needs no copy.
            if (a != b && mip == firstMip - 1 && (mip & 1) && !skipCopy)
                pass.CopyFaces(*copy, *a, float(firstMip - 1), *b, firstMip - 1);
        }
        else
        {
            const bool even = (mip & 1) == 0;
            pass.BlurFaces(*blur, even ? *b : *a, float(mip - 1), texel, even ? *a : *b, mip);
        }
        // Mips above lastMip skip this line, so done becomes true only if the range reaches the
        // mip of width 1, which is mip 7 for a width of 128.
        done = half == 1;
    }

    int32_t result = 0;
    if (done && finish)
    {
        // Completes b before a is overwritten: the blur left the odd mips from firstMip on in b,
        // and the others come from a.
        for (int32_t mip = 0; (width >> mip) > 0; ++mip)
            if (mip < firstMip || (mip & 1) == 0)
                pass.CopyFaces(*copy, *a, float(mip), *b, mip);
        // Needed before the copy back, whose levels are fractional and blend two mips.
        b->SetFilterMode(kFilterTrilinear);
        for (int32_t mip = 1; (width >> mip) > 0; ++mip)
            pass.CopyFaces(*copy, *b, GetConvolutionSampleLevel(width, mip), *a, mip);
        result = (faceMask & kLastFaceBit) ? 1 : 0;
    }
    else if (a != b && width / 2 >= 1)
    {
        // The odd mips written into b come back into a.
        for (int32_t mip = 1, q = width / 2; q > 0; mip += 2, q /= 4)
            if (firstMip <= mip && mip <= lastMip)
            {
                // Here q is the width of the odd mip: 64, 16, 4 and 1 for mips 1, 3, 5 and 7 of a
                // cube 128 wide.
                pass.CopyFaces(*copy, *b, float(mip), *a, mip);
                if (q == 1 && (faceMask & kLastFaceBit))
                    result = 1;
            }
    }

    RenderTexture::SetActive(nullptr, 0, -1, 0);
    // Until a call reports completion, a keeps the point filtering set at the start.
    if (result == 1)
        a->SetFilterMode(kFilterTrilinear);
    if (beganFrame)
        device.EndFrame();
    return result;
}
