#pragma once
// Render state descriptions and the state objects a device hands out for them. Shaders describe
// blend, depth, stencil and raster state once, keep the object the device returns and set it per
// draw. Equal descriptions give the same object, which lives as long as the device, so the same
// object always means the same state.
#include <cstdint>
#include <cstring>
#include <map>

// 0 tests nothing (depth test off); 1 to 8 the comparisons.
enum CompareFunction : uint8_t
{
    kFuncDisabled = 0,
    kFuncNever = 1,
    kFuncLess = 2,
    kFuncEqual = 3,
    kFuncLessEqual = 4,
    kFuncGreater = 5,
    kFuncNotEqual = 6,
    kFuncGreaterEqual = 7,
    kFuncAlways = 8,
};

enum StencilOperation : uint8_t
{
    kStencilKeep = 0,
    kStencilZero = 1,
    kStencilReplace = 2,
    kStencilIncrementSaturate = 3,
    kStencilDecrementSaturate = 4,
    kStencilInvert = 5,
    kStencilIncrementWrap = 6,
    kStencilDecrementWrap = 7,
};

enum BlendFactor : uint8_t
{
    kBlendZero = 0,
    kBlendOne = 1,
    kBlendDstColor = 2,
    kBlendSrcColor = 3,
    kBlendOneMinusDstColor = 4,
    kBlendSrcAlpha = 5,
    kBlendOneMinusSrcColor = 6,
    kBlendDstAlpha = 7,
    kBlendOneMinusDstAlpha = 8,
    kBlendSrcAlphaSaturate = 9,
    kBlendOneMinusSrcAlpha = 10,
};

// 0-4 the arithmetic operations; 5-20 logical operations; 21-35 the advanced blend modes.
enum BlendOperation : uint8_t
{
    kBlendOpAdd = 0,
    kBlendOpSubtract = 1,
    kBlendOpReverseSubtract = 2,
    kBlendOpMin = 3,
    kBlendOpMax = 4,
    kBlendOpFirstAdvanced = 21,
    kBlendOpLastAdvanced = 35,
};

enum CullMode : int32_t
{
    // Only as a forced cull mode: no override.
    kCullUnknown = -1,
    kCullOff = 0,
    kCullFront = 1,
    kCullBack = 2,
};

// Colour write mask bits.
enum ColorWriteMask : uint32_t
{
    kColorWriteA = 1,
    kColorWriteB = 2,
    kColorWriteG = 4,
    kColorWriteR = 8,
    kColorWriteAll = 15,
};

// Descriptions are compared byte by byte, so none has padding bytes left undefined.
struct GfxBlendState
{
    uint32_t renderTargetWriteMask = kColorWriteAll;
    uint8_t srcBlend = kBlendOne;
    uint8_t dstBlend = kBlendZero;
    uint8_t srcBlendAlpha = kBlendOne;
    uint8_t dstBlendAlpha = kBlendZero;
    uint8_t blendOp = kBlendOpAdd;
    uint8_t blendOpAlpha = kBlendOpAdd;
    uint8_t alphaToMask = 0;
    uint8_t unused = 0;
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = kFuncLessEqual;
};

struct GfxStencilFaceState
{
    uint8_t func = kFuncAlways;
    uint8_t pass = kStencilKeep;
    uint8_t fail = kStencilKeep;
    uint8_t zFail = kStencilKeep;
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0;
    uint8_t readMask = 0xFF;
    uint8_t writeMask = 0xFF;
    GfxStencilFaceState front;
    GfxStencilFaceState back;
};

struct GfxRasterState
{
    int32_t cullMode = kCullBack;
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
};

static_assert(sizeof(GfxBlendState) == 12 && sizeof(GfxDepthState) == 2 && sizeof(GfxStencilState) == 11 &&
                  sizeof(GfxRasterState) == 12,
              "state descriptions are compared byte by byte and must have no padding");

// The state objects: the description they were made from, at the head of what a device keeps
// for it (a device's own record type derives from these and adds its API's form of the state).
struct DeviceBlendState
{
    explicit DeviceBlendState(const GfxBlendState& state) : sourceState(state) {}
    GfxBlendState sourceState;
};
struct DeviceDepthState
{
    explicit DeviceDepthState(const GfxDepthState& state) : sourceState(state) {}
    GfxDepthState sourceState;
};
struct DeviceStencilState
{
    explicit DeviceStencilState(const GfxStencilState& state) : sourceState(state) {}
    GfxStencilState sourceState;
};
struct DeviceRasterState
{
    explicit DeviceRasterState(const GfxRasterState& state) : sourceState(state) {}
    GfxRasterState sourceState;
};

// One object per distinct description, ordered by a byte-wise comparison; a node's address is
// stable for the cache's lifetime, so the object handed out stays valid until the device goes.
// StateObject is made from the description once, when it is first asked for.
template <class Description, class StateObject>
class GfxStateCache
{
public:
    const StateObject* Find(const Description& description)
    {
        auto found = m_States.find(description);
        if (found == m_States.end())
            found = m_States.try_emplace(description, description).first;
        return &found->second;
    }
    size_t Size() const { return m_States.size(); }

private:
    struct BytewiseLess
    {
        bool operator()(const Description& a, const Description& b) const
        {
            return std::memcmp(&a, &b, sizeof(Description)) < 0;
        }
    };
    std::map<Description, StateObject, BytewiseLess> m_States;
};

// The raster state a device makes current for a requested one: the global depth bias added
// (bias: the integer part of bias + global bias; slope: slope + global slope) and the forced
// cull mode (-1 none) in place of its own.
GfxRasterState ApplyRasterOverrides(GfxRasterState requested, float globalDepthBias, float globalSlopeDepthBias,
                                    int32_t forcedCullMode);
