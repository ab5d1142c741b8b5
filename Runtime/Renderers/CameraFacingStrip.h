#pragma once
// The camera-facing ribbon that line and trail renderers draw: two vertices per point of a
// polyline, pushed apart across the view direction, with width and colour running from the first
// point to the last. The builder runs in geometry jobs: it reads only its arguments, writes only
// the output the caller reserved and allocates nothing.
#include <cstdint>
#include <type_traits>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"

// One strip vertex: channel mask 0xD (position, colour, first texture coordinate), 24 bytes.
struct StripVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(StripVertex) == 24 && std::is_trivially_copyable_v<StripVertex>);

constexpr uint32_t kStripChannelMask = 0xD;
constexpr uint32_t kStripVertexStride = sizeof(StripVertex);

struct LineParameters
{
    static const char* GetTypeString() { return "LineParameters"; }
    // The stored part (widths and the start and end colours), defined with the line renderer's form.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Where the next build writes; set by the caller.
    StripVertex* outVertices = nullptr;
    // The box the build extends by the centre-line points.
    MinMaxAABB* outBounds = nullptr;
    // Colours at t = 0, 1/4, 1/2, 3/4, 1 when gradient is set (trails).
    ColorRGBA32 colorTable[5] = {};
    // Colours at t = 0 and t = 1 when gradient is clear (lines).
    ColorRGBA32 startColor;
    ColorRGBA32 endColor;
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    bool gradient = false;
};

// Writes 2 * count vertices at parameters.outVertices and extends *parameters.outBounds by the
// points. count must be at least 2.
void BuildCameraFacingStrip(const LineParameters& parameters, const Vector3f* points, uint32_t count);

// The colour at t of the five-entry table, in 8-bit fixed point: t = 1 gives 255/256 of the way
// from the fourth entry to the fifth.
ColorRGBA32 LerpColorTable(const ColorRGBA32 (&table)[5], float t);
