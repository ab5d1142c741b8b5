#pragma once
// The height field of a terrain data asset: a square grid of 16-bit samples (0 .. 32766 meaning
// 0 .. scale.y), its pyramid of 17 x 17-vertex patches with the precomputed error and height
// range of each, and the height and normal lookups the detail objects, trees and the terrain
// manager read. Filled by the asset's transfer, made consistent after loading, read-only from
// then on. It also owns the physics module's height field of its samples, made on demand.
// Main thread, except that the transfer runs on the thread reading the asset.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Physics/IPhysics.h"

class Heightmap;
class TerrainCollider;
class TerrainData;

// The height fields that lie beside one terrain, as its renderer knows them; a null side has none.
struct HeightmapNeighbours
{
    const Heightmap* left = nullptr;   // -x
    const Heightmap* right = nullptr;  // +x
    const Heightmap* bottom = nullptr; // -z
    const Heightmap* top = nullptr;    // +z
};

// A coordinate of the terrain's normalised space into 0 .. 1 (a point beyond the terrain takes
// its border); a stored value that is not a number lands on 0.
inline float ClampNormalizedCoordinate(float value)
{
    // max before min, so that a NaN lands on 0.
    return std::min(1.0f, std::max(0.0f, value));
}

// A vertex stream the patch vertices are written into: its first element and its byte stride.
template <class T>
struct StridedOutput
{
    void* base = nullptr;
    size_t stride = sizeof(T);
    T& operator[](size_t index) const { return *reinterpret_cast<T*>(static_cast<uint8_t*>(base) + index * stride); }
};

class Heightmap
{
public:
    // The largest number of levels a stored field may ask for: 4097 samples a side.
    static constexpr int32_t kMaxLevels = 8;
    static constexpr int32_t kPatchVertices = 17;
    static constexpr float kMaxSample = 32766.0f;

    explicit Heightmap(TerrainData* owner) : m_Owner(owner) {}
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }

    // Sizes the grid from the levels (16 * 2^levels + 1 a side). Levels outside 0 .. kMaxLevels
    // are refused with one error naming the asset and give a flat 17 x 17 field; heights of
    // another count become zeros; errors and height ranges of another size are rebuilt.
    void CheckConsistency();
    // After the asset's awake step: a physics height field already made is made again from the
    // samples, then every listed collider's shape, in list order.
    void AwakeFromLoad();

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    const dynamic_array<int16_t>& GetHeights() const { return m_Heights; }
    // (scale.x * (width - 1), scale.y, scale.z * (height - 1)).
    Vector3f GetSize() const;

    // The sample at (x, z) clamped to the grid: its raw value, and in world units.
    int16_t GetRawHeight(int32_t x, int32_t z) const;
    float GetHeight(int32_t x, int32_t z) const { return float(GetRawHeight(x, z)) * m_Scale.y / kMaxSample; }
    // u, v in 0 .. 1 over the terrain: the height above its origin on the triangle holding the
    // point. Inline: the detail objects and the terrain manager ask it in loops.
    float GetInterpolatedHeight(float u, float v) const;
    // The unit normal there, blended from the four surrounding sample normals.
    Vector3f GetInterpolatedNormal(float u, float v) const;

    // Patch (x, z) of a level: offset(level) + x + z * 2^(levels - level).
    int32_t GetPatchIndex(int32_t x, int32_t z, int32_t level) const;
    int32_t GetTotalPatchCount() const { return int32_t(m_PrecomputedError.size()); }
    float GetPrecomputedError(int32_t x, int32_t z, int32_t level) const
    {
        return m_PrecomputedError[size_t(GetPatchIndex(x, z, level))];
    }
    // The patch's box in the terrain's local space (its y extent at least 0.0001).
    AABB GetPatchBounds(int32_t x, int32_t z, int32_t level) const;
    AABB GetBounds() const { return GetPatchBounds(0, 0, m_Levels); }

    // Writes the patch's 289 vertices, i * 17 + j for i along x and j along z. Normals reach
    // into the neighbours' samples across the borders when neighbours are given.
    void FillPatchVertices(StridedOutput<Vector3f> positions, StridedOutput<Vector3f> normals,
                           StridedOutput<Vector2f> uvs, int32_t x, int32_t z, int32_t level,
                           const HeightmapNeighbours* neighbours = nullptr) const;

    // Errors and height ranges of every patch touching the closed sample rectangle; a delayed
    // refresh marks the errors infinite instead of measuring them.
    void RecomputePatches(int32_t x, int32_t z, int32_t width, int32_t height, bool delayed);

    // The physics module's height field of the samples, made on the first request; null without
    // a 3D physics module or when it could not be made.
    PhysicsHeightField* GetPhysicsHeightField();
    // Releases the current height field and asks the physics module for a new one: rows along x
    // (width), columns along z (height), each sample's material byte flagged for tessellation, the
    // thickness reaching below the surface. Nothing without a 3D physics module.
    void CreatePhysicsHeightField();
    // A collider whose shape uses the field, put at the front of the list (leaving any other).
    void LinkCollider(TerrainCollider& collider);
    // The listed colliders, front first.
    std::vector<TerrainCollider*> GetColliders() const;

private:
    void ReleasePhysicsHeightField();
    float ComputePatchError(int32_t x, int32_t z, int32_t level, float* vertexHeights) const;
    void ComputeVertexHeights(int32_t x, int32_t z, int32_t level, float* vertexHeights) const;
    Vector3f SampleNormal(int32_t x, int32_t z) const;
    float NeighbourHeight(int32_t x, int32_t z, const HeightmapNeighbours* neighbours) const;
    int32_t GetOwnerInstanceID() const;

    TerrainData* m_Owner;
    dynamic_array<int16_t> m_Heights = dynamic_array<int16_t>(kMemTerrain);
    dynamic_array<float> m_PrecomputedError = dynamic_array<float>(kMemTerrain);
    dynamic_array<float> m_MinMaxPatchHeights = dynamic_array<float>(kMemTerrain);
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Levels = 0;
    float m_Thickness = 1.0f;
    Vector3f m_Scale{1.0f, 1.0f, 1.0f};
    PhysicsHeightField* m_PhysicsHeightField = nullptr;
    ListNode<TerrainCollider> m_Colliders;
};

inline float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    const float toWorld = m_Scale.y / kMaxSample;
    if (m_Heights.empty())
        return 0.0f;
    const float fx = float(m_Width - 1) * ClampNormalizedCoordinate(u);
    const float fz = float(m_Height - 1) * ClampNormalizedCoordinate(v);
    // The last row and column are reached from the cell before them with a fraction of 1,
    // which gives the clamped neighbours' value exactly (the samples are whole numbers).
    const int32_t ix = std::min(int32_t(fx), m_Width - 2);
    const int32_t iz = std::min(int32_t(fz), m_Height - 2);
    const float dx = fx - float(ix);
    const float dz = fz - float(iz);
    const int16_t* near = m_Heights.data() + size_t(ix) * size_t(m_Height) + size_t(iz);
    const int16_t* far = near + m_Height;
    const float h00 = float(near[0]);
    const float h11 = float(far[1]);
    // Below the diagonal (dz < dx) the cell's triangle runs through (ix + 1, iz), above it
    // through (ix, iz + 1). Chosen by arithmetic, not a jump, the points being random: the sign
    // of dz - dx (never -0, as x - x is +0) is 1 exactly below it, and the middle sample blends
    // exactly to one of the two whole values.
    const float below = float(std::bit_cast<uint32_t>(dz - dx) >> 31);
    const float alongZ = float(near[1]);
    const float middle = alongZ + below * (float(far[0]) - alongZ);
    const float along = std::max(dx, dz);
    const float across = std::min(dx, dz);
    return (h00 + along * (middle - h00) + across * (h11 - middle)) * toWorld;
}
