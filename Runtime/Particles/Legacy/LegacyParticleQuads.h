#pragma once
// The legacy renderer's geometry: four 36-byte vertices per particle built in the camera's view
// space for each quad shape, each quad's size clamped to a share of the view's width at its
// depth, the texture tile by the particle's age, and the farthest-first sort of SortedFacing.
// Main thread (the renderer's draw).
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Particles/Legacy/LegacyParticle.h"

enum LegacyQuadShape : int32_t
{
    kLegacyQuadFacing = 0,
    kLegacyQuadLeadingStretch = 1,
    kLegacyQuadSortedFacing = 2,
    kLegacyQuadTrailingStretch = 3,
    kLegacyQuadFlatXZ = 4,
    kLegacyQuadUpright = 5,
};

struct LegacyQuadVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(LegacyQuadVertex) == 36);

// u, v, width, height in texture space, v upwards.
struct LegacyTileRect
{
    float u = 0, v = 0, width = 1, height = 1;
    constexpr bool operator==(const LegacyTileRect&) const = default;
};

// What a draw computes once for all its particles.
struct LegacyQuadFrame
{
    // Particle space to view space.
    Matrix4x4f toView;
    // The camera's velocity in particle space.
    Vector3f cameraVelocity = Vector3f::zero;
    // The flat and upright shapes' axes in particle space.
    Vector3f right{1, 0, 0};
    Vector3f up{0, 0, 1};
    // The largest size: maxParticleSize x the view's far width, scaled by depth unless orthographic.
    float widthLimit = 0;
    float farClip = 1;
    bool orthographic = false;
    int32_t shape = kLegacyQuadFacing;
    float lengthScale = 2.0f;
    float velocityScale = 0.0f;
    float cameraVelocityScale = 0.0f;
    const LegacyTileRect* tiles = nullptr;
    int32_t tileCount = 0;
    // Tiles a life runs through: the tile count times the cycles, truncated.
    float frames = 0;

    float SizeLimit(float depth) const { return orthographic ? widthLimit : -widthLimit * depth / farClip; }
};

// Tiles left to right from the top row; none for a single tile (then the whole texture). A tile
// count not above 0 becomes 1.
std::vector<LegacyTileRect> BuildLegacyTileRects(int32_t& xTile, int32_t& yTile);

// Four vertices per particle, in array order; any shape outside 0 to 5 draws Facing.
void WriteLegacyQuads(const LegacyParticle* particles, size_t count, const LegacyQuadFrame& frame,
                      LegacyQuadVertex* out);

// Ascending view depth (the farthest first), left in the array so the next frame starts almost
// sorted.
void SortLegacyParticlesFarthestFirst(LegacyParticleArray& particles, const Matrix4x4f& toView);
