/*
 * Holds a terrain's square grid of 16-bit heights and derives from it normals, patch vertices,
 * patch errors and bounds, and the physics height field its colliders share. CheckConsistency sets
 * the grid size from the level count and sizes the arrays; the sampling and patch code relies on
 * that. Sample (x, z) lies at x * m_Height + z, and m_Scale.y / kMaxSample turns it into a world
 * height. Patches form a pyramid: level 0 has 1 << m_Levels a side, each 16 cells wide, and each
 * further level halves that count. The physics field is made on first request, and its colliders'
 * shapes are destroyed before it is released.
 */
#include "Runtime/Terrain/Heightmap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "Host/PhysicsKit/CollisionMesh.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Terrain/TerrainCollider.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// The sum of 4^k for k from 0 to levels, one term for each patch level. Two levels give (64 - 1) /
// 3 = 21, which is 16 + 4 + 1.
int32_t PatchCountOfLevels(int32_t levels)
{
    return ((1 << (2 * (levels + 1))) - 1) / 3;
}

// The gradient of a neighbourhood along one axis over a sample spacing; a zero spacing gives none.
float Slope(float difference, float spacing)
{
    return spacing != 0.0f ? difference / spacing : 0.0f;
}

// Central differences weighted 1, 2, 1 across the other axis. The weights add up to 4 on each side
// and the sides are two samples apart, so the sums are 8 times the slope, which the 8 in y
// balances. A rise of 1 per unit along x gives (-8, 8, 0), a 45 degree normal. The fixed y also
// keeps the vector from ever having zero length. At a border the callback is asked for samples one
// step outside the grid and must answer them.
template <class HeightAt>
Vector3f NormalOfNeighbourhood(int32_t x, int32_t z, const Vector3f& scale, HeightAt height)
{
    const float gx = Slope(height(x + 1, z - 1) + 2.0f * height(x + 1, z) + height(x + 1, z + 1) -
                               height(x - 1, z - 1) - 2.0f * height(x - 1, z) - height(x - 1, z + 1),
                           scale.x);
    const float gz = Slope(height(x - 1, z + 1) + 2.0f * height(x, z + 1) + height(x + 1, z + 1) -
                               height(x - 1, z - 1) - 2.0f * height(x, z - 1) - height(x + 1, z - 1),
                           scale.z);
    return Normalize(Vector3f(-gx, 8.0f, -gz));
}
} // namespace

int32_t Heightmap::GetOwnerInstanceID() const
{
    return m_Owner ? m_Owner->GetInstanceID() : 0;
}

// Brings the grid and its derived arrays to the sizes the level count demands. A level count out
// of range is logged and becomes 0, a flat grid of 17 by 17 samples.
void Heightmap::CheckConsistency()
{
    if (m_Levels < 0 || m_Levels > kMaxLevels)
    {
        KV_LOG_ERROR_OBJECT("Terrain data \"" + std::string(m_Owner ? m_Owner->GetName() : "") + "\" asks for " +
                                std::to_string(m_Levels) +
                                " height levels; at most 8 are possible, so it is loaded flat",
                            GetOwnerInstanceID());
        m_Levels = 0;
        m_Heights.clear();
    }
    // One sample more than there are cells, because adjoining patches share their border samples:
    // 2 levels give 65, the limit of 8 gives 4097.
    m_Width = m_Height = 16 * (1 << m_Levels) + 1;
    const size_t samples = size_t(m_Width) * size_t(m_Height);
    // Heights of any other count cannot be laid out on this grid, so all of them are replaced by
    // zeros and none is kept in part.
    if (m_Heights.size() != samples)
    {
        m_Heights.clear();
        m_Heights.resize(samples, int16_t(0));
    }
    const size_t patches = size_t(PatchCountOfLevels(m_Levels));
    if (m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches)
        return;
    // Both arrays need their final size before the call, as RecomputePatches returns at once when
    // the error array has the wrong count. The ranges take two entries a patch, low then high.
    m_PrecomputedError.resize(patches);
    m_MinMaxPatchHeights.resize(2 * patches);
    RecomputePatches(0, 0, m_Width, m_Height, false);
}

Heightmap::~Heightmap()
{
    // Must come before the unlinking: the release finds the shapes to destroy through the collider
    // list.
    ReleasePhysicsHeightField();
    // The list head is a member, so a collider still linked would be left pointing into freed
    // memory. Each pass removes the first one until the head stands alone.
    while (m_Colliders.IsLinked())
        m_Colliders.GetNext()->Unlink();
}

// Renews the physics field after the heights were loaded again, then has each linked collider
// build its shape anew on it.
void Heightmap::AwakeFromLoad()
{
    // No field yet means no collider uses one: the first request makes it.
    if (!m_PhysicsHeightField)
        return;
    // The field goes with the colliders' shapes and each rebuild moves its collider to the
    // front, so the order is taken first.
    const std::vector<TerrainCollider*> colliders = GetColliders();
    // Destroys the old field and the shapes on it before making the new one, so the colliders have
    // no shape until the loop below.
    CreatePhysicsHeightField();
    for (TerrainCollider* collider : colliders)
        collider->RecreateIgnoring(nullptr);
}

// Inserts at the front, so GetColliders gives the latest linked collider first.
void Heightmap::LinkCollider(TerrainCollider& collider)
{
    collider.GetHeightmapLink().InsertAfter(m_Colliders);
}

// Returns a copy of the order, so callers can destroy or rebuild shapes while going through it
// even if that relinks a collider.
std::vector<TerrainCollider*> Heightmap::GetColliders() const
{
    std::vector<TerrainCollider*> colliders;
    for (const ListNode<TerrainCollider>* node = m_Colliders.GetNext(); node != &m_Colliders; node = node->GetNext())
        colliders.push_back(node->GetOwner());
    return colliders;
}

// The result can be null: without a physics module, with an unusable grid or when the sample
// buffer cannot be allocated. Nothing remembers the failure, so the next call tries again.
PhysicsHeightField* Heightmap::GetPhysicsHeightField()
{
    if (!m_PhysicsHeightField)
        CreatePhysicsHeightField();
    return m_PhysicsHeightField;
}

void Heightmap::ReleasePhysicsHeightField()
{
    if (!m_PhysicsHeightField)
        return;
    // No shape may outlive the field it reads.
    for (TerrainCollider* collider : GetColliders())
        collider->DestroyShape();
    // The pointer is cleared below whether or not the physics module is still there, so a second
    // release does nothing.
    if (IPhysics* physics = GetIPhysics())
        physics->ReleaseKitObject(m_PhysicsHeightField);
    m_PhysicsHeightField = nullptr;
}

void Heightmap::CreatePhysicsHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (!physics)
        return;
    // Placed after the module check, so that without physics the current field is left alone, and
    // before the grid check, so that an unusable grid leaves no old field behind.
    ReleasePhysicsHeightField();
    const uint64_t count = uint64_t(m_Width) * uint64_t(m_Height);
    // Only a checked grid: stored heights of another count are never read.
    if (m_Width < 2 || m_Height < 2 || m_Heights.size() != count)
        return;
    const uint64_t bytes = count * sizeof(physicskit::HeightFieldSample);
    auto* samples = static_cast<physicskit::HeightFieldSample*>(KV_MALLOC_NULL(kMemTempAlloc, bytes, 16));
    if (!samples)
    {
        KV_LOG_ERROR_OBJECT("Insufficient memory for allocating terrain physics data of " + std::to_string(bytes) +
                                " bytes",
                            GetOwnerInstanceID());
        return;
    }
    // Sample (x, z) is row x, column z: the kit's row-by-row order is the samples' own. The
    // flag splits each cell from (x, z) to (x + 1, z + 1), as the interpolated height does.
    for (uint64_t index = 0; index < count; ++index)
        samples[index] = physicskit::HeightFieldSample{m_Heights[size_t(index)],
                                                      physicskit::kHeightFieldTessellationFlag, 0};
    physicskit::HeightFieldDesc desc;
    // Rows follow x and columns follow z, matching the x-major storage, so the samples can be
    // copied in index order.
    desc.nbRows = uint32_t(m_Width);
    desc.nbColumns = uint32_t(m_Height);
    desc.format = physicskit::kHeightFieldS16TM;
    // The description only points at the temporary buffer, so the buffer is freed after
    // CreateHeightField has returned and not before.
    desc.samples = {uint32_t(count), sizeof(physicskit::HeightFieldSample), samples};
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = 4.0f;
    desc.flags = 0;
    m_PhysicsHeightField = physics->CreateHeightField(desc);
    KV_FREE(kMemTempAlloc, samples);
}

// The horizontal scales are sample spacings and are multiplied by cells, one fewer than samples:
// 33 samples at spacing 2 span 64. The vertical scale is already the full height, that of a sample
// equal to kMaxSample.
Vector3f Heightmap::GetSize() const
{
    return Vector3f(m_Scale.x * float(m_Width - 1), m_Scale.y, m_Scale.z * float(m_Height - 1));
}

// Coordinates outside the grid take the nearest border sample, and an empty grid reads as 0. With
// 17 samples a side, (2, 3) is element 2 * 17 + 3 = 37.
int16_t Heightmap::GetRawHeight(int32_t x, int32_t z) const
{
    if (m_Heights.empty())
        return 0;
    x = std::clamp(x, 0, m_Width - 1);
    z = std::clamp(z, 0, m_Height - 1);
    return m_Heights[size_t(x) * size_t(m_Height) + size_t(z)];
}

// Reads this map alone, unlike the normals of FillPatchVertices, which look across into adjoining
// terrains.
Vector3f Heightmap::SampleNormal(int32_t x, int32_t z) const
{
    return NormalOfNeighbourhood(x, z, m_Scale, [this](int32_t a, int32_t b) { return GetHeight(a, b); });
}

// Blends the normals of the four samples around the point. With 17 samples, u = 0.53125 gives fx =
// 8.5, halfway between samples 8 and 9. At u = 1 the fraction is 0, so the sample past the edge
// carries no weight.
Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    const float fx = float(m_Width - 1) * ClampNormalizedCoordinate(u);
    const float fz = float(m_Height - 1) * ClampNormalizedCoordinate(v);
    const int32_t ix = int32_t(fx);
    const int32_t iz = int32_t(fz);
    const float dx = fx - float(ix);
    const float dz = fz - float(iz);
    const Vector3f near = Lerp(SampleNormal(ix, iz), SampleNormal(ix + 1, iz), dx);
    const Vector3f far = Lerp(SampleNormal(ix, iz + 1), SampleNormal(ix + 1, iz + 1), dx);
    // A blend of unit vectors is shorter than one, so the length has to be restored.
    return Normalize(Lerp(near, far, dz));
}

// Finer levels come first, and inside a level x runs fastest, the opposite of the sample order.
// With 2 levels, patch (1, 1) of level 1 is 16 + 1 + 1 * 2 = 19. The coordinates are not checked,
// so they must lie within the level.
int32_t Heightmap::GetPatchIndex(int32_t x, int32_t z, int32_t level) const
{
    int32_t offset = 0;
    for (int32_t k = 0; k < level; ++k)
        offset += 1 << (2 * (m_Levels - k));
    return offset + x + z * (1 << (m_Levels - level));
}

// The box is in the terrain's own space, stored as centre and half size. At level 1 a patch spans
// 32 cells, so with spacing 2 patch x = 1 runs from 64 to 128.
AABB Heightmap::GetPatchBounds(int32_t x, int32_t z, int32_t level) const
{
    const size_t index = size_t(GetPatchIndex(x, z, level));
    const float low = m_MinMaxPatchHeights[2 * index];
    const float high = m_MinMaxPatchHeights[2 * index + 1];
    const float span = float(16 << level);
    const Vector3f minimum(float(x) * span * m_Scale.x, low * m_Scale.y, float(z) * span * m_Scale.z);
    const Vector3f maximum(float(x + 1) * span * m_Scale.x, high * m_Scale.y, float(z + 1) * span * m_Scale.z);
    AABB box{(minimum + maximum) * 0.5f, (maximum - minimum) * 0.5f};
    // A flat patch would have no height at all; the minimum keeps its box from having zero volume.
    box.m_Extent.y = std::max(box.m_Extent.y, 0.0001f);
    return box;
}

// Takes every (1 << level)th sample, as world heights with z running fastest. Patch x = 1 of level
// 2 starts at sample 64 and steps by 4. Nothing is clamped here, so the patch must exist at that
// level.
void Heightmap::ComputeVertexHeights(int32_t x, int32_t z, int32_t level, float* vertexHeights) const
{
    const float toWorld = m_Scale.y / kMaxSample;
    const size_t step = size_t(1) << level;
    const size_t firstX = size_t(x) * 16 * step;
    const size_t firstZ = size_t(z) * 16 * step;
    for (size_t i = 0; i < kPatchVertices; ++i)
    {
        const int16_t* column = m_Heights.data() + (firstX + i * step) * size_t(m_Height) + firstZ;
        for (size_t j = 0; j < kPatchVertices; ++j)
            vertexHeights[i * kPatchVertices + j] = float(column[j * step]) * toWorld;
    }
}

// The largest vertical distance, in world units, between the samples and the patch's coarser
// surface interpolated between its vertices. The caller must first fill vertexHeights with
// ComputeVertexHeights for the same patch. Level 0 uses every sample, so its error is 0.
float Heightmap::ComputePatchError(int32_t x, int32_t z, int32_t level, float* vertexHeights) const
{
    if (level == 0)
        return 0.0f;
    const float toWorld = m_Scale.y / kMaxSample;
    const int32_t step = 1 << level;
    const float inverseStep = 1.0f / float(step);
    const size_t firstX = size_t(x) * 16 * size_t(step);
    const size_t firstZ = size_t(z) * 16 * size_t(step);
    const int32_t samples = 16 * step;
    float error = 0.0f;
    for (int32_t i = 0; i <= samples; ++i)
    {
        // Finds the coarse cell and the fraction inside it: at level 2, i = 6 gives cell 1 and
        // fraction 0.5. On the last sample the cell is 16 and the fraction 0, so the next vertex
        // is held at 16 to stay inside the array.
        const int32_t ci = i >> level;
        const int32_t ci1 = std::min(ci + 1, 16);
        const float fi = float(i - (ci << level)) * inverseStep;
        const float* nearColumn = vertexHeights + ci * kPatchVertices;
        const float* farColumn = vertexHeights + ci1 * kPatchVertices;
        const int16_t* column = m_Heights.data() + (firstX + size_t(i)) * size_t(m_Height) + firstZ;
        for (int32_t j = 0; j <= samples; ++j)
        {
            const int32_t cj = j >> level;
            const int32_t cj1 = std::min(cj + 1, 16);
            const float fj = float(j - (cj << level)) * inverseStep;
            const float nearRow = nearColumn[cj] + fi * (farColumn[cj] - nearColumn[cj]);
            const float farRow = nearColumn[cj1] + fi * (farColumn[cj1] - nearColumn[cj1]);
            const float interpolated = nearRow + fj * (farRow - nearRow);
            error = std::max(error, std::fabs(interpolated - float(column[j]) * toWorld));
        }
    }
    return error;
}

// Updates every level's patches that touch the given rectangle of samples. When delayed, the
// costly comparison with each sample is skipped and the error is set to infinity, but the height
// ranges are still computed.
void Heightmap::RecomputePatches(int32_t x0, int32_t z0, int32_t width, int32_t height, bool delayed)
{
    if (m_Heights.size() != size_t(m_Width) * size_t(m_Height) ||
        m_PrecomputedError.size() != size_t(PatchCountOfLevels(m_Levels)))
        return;
    float vertexHeights[kPatchVertices * kPatchVertices];
    for (int32_t level = 0; level <= m_Levels; ++level)
    {
        const int32_t span = 16 << level;
        // One vertex step more than the span, so patches just beside the rectangle are redone too:
        // at level 0, patch 1 starts at 16 and is skipped only when the rectangle begins past 33.
        const int32_t reach = 17 << level;
        const int32_t perSide = 1 << (m_Levels - level);
        for (int32_t pz = 0; pz < perSide; ++pz)
        {
            if (pz * span > z0 + height || pz * span + reach < z0)
                continue;
            for (int32_t px = 0; px < perSide; ++px)
            {
                if (px * span > x0 + width || px * span + reach < x0)
                    continue;
                const size_t index = size_t(GetPatchIndex(px, pz, level));
                ComputeVertexHeights(px, pz, level, vertexHeights);
                m_PrecomputedError[index] =
                    delayed ? std::numeric_limits<float>::infinity() : ComputePatchError(px, pz, level, vertexHeights);
                // Starts from the opposite extremes so the first sample sets both. Only samples
                // used as vertices at this level count, so the range is that of the patch's own
                // mesh.
                int16_t low = std::numeric_limits<int16_t>::max();
                int16_t high = std::numeric_limits<int16_t>::min();
                const size_t step = size_t(1) << level;
                for (size_t i = 0; i < kPatchVertices; ++i)
                {
                    const int16_t* column = m_Heights.data() + (size_t(px) * 16 * step + i * step) * size_t(m_Height) +
                                            size_t(pz) * 16 * step;
                    for (size_t j = 0; j < kPatchVertices; ++j)
                    {
                        low = std::min(low, column[j * step]);
                        high = std::max(high, column[j * step]);
                    }
                }
                // Kept as a fraction of kMaxSample and scaled in GetPatchBounds, so a new vertical
                // scale leaves the ranges valid; the errors are in world units and depend on it.
                m_MinMaxPatchHeights[2 * index] = float(low) / kMaxSample;
                m_MinMaxPatchHeights[2 * index + 1] = float(high) / kMaxSample;
            }
        }
    }
}

// Adjoining maps share their border samples, so a step outside lands one sample inside the
// neighbour: with 33 samples, x = -1 becomes 31 on the left and x = 33 becomes 1 on the right.
// Without a neighbour on that side this map answers for itself.
float Heightmap::NeighbourHeight(int32_t x, int32_t z, const HeightmapNeighbours* neighbours) const
{
    const Heightmap* map = this;
    if (neighbours)
    {
        if (x < 0 && neighbours->left)
        {
            map = neighbours->left;
            x += map->m_Width - 1;
        }
        else if (x >= m_Width && neighbours->right)
        {
            map = neighbours->right;
            x -= m_Width - 1;
        }
        // Beyond a corner the side neighbour's own clamped border stands in.
        if (map == this && z < 0 && neighbours->bottom)
        {
            map = neighbours->bottom;
            z += map->m_Height - 1;
        }
        else if (map == this && z >= m_Height && neighbours->top)
        {
            map = neighbours->top;
            z -= m_Height - 1;
        }
    }
    return map->GetHeight(x, z);
}

// Writes kPatchVertices squared vertices, z running fastest, in the terrain's own space. Texture
// coordinates run from 0 to 1 over the whole terrain, not over the patch.
void Heightmap::FillPatchVertices(StridedOutput<Vector3f> positions, StridedOutput<Vector3f> normals,
                                  StridedOutput<Vector2f> uvs, int32_t x, int32_t z, int32_t level,
                                  const HeightmapNeighbours* neighbours) const
{
    const int32_t step = 1 << level;
    const float toWorld = m_Scale.y / kMaxSample;
    const float inverseWidth = 1.0f / float(m_Width - 1);
    const float inverseHeight = 1.0f / float(m_Height - 1);
    const auto height = [this, neighbours](int32_t a, int32_t b) { return NeighbourHeight(a, b, neighbours); };
    for (int32_t i = 0; i < kPatchVertices; ++i)
    {
        // The vertex's sample in the full grid: at level 1, vertex 3 of patch 1 is (16 + 3) * 2 =
        // 38.
        const int32_t sx = (16 * x + i) * step;
        for (int32_t j = 0; j < kPatchVertices; ++j)
        {
            const int32_t sz = (16 * z + j) * step;
            const size_t vertex = size_t(i * kPatchVertices + j);
            positions[vertex] =
                Vector3f(m_Scale.x * float(sx), float(GetRawHeight(sx, sz)) * toWorld, m_Scale.z * float(sz));
            uvs[vertex] = Vector2f(float(sx) * inverseWidth, float(sz) * inverseHeight);
            // The neighbourhood is one full-resolution sample wide at every level, so a vertex
            // keeps its normal when the level changes, and reading across the border lets
            // adjoining terrains shade alike along their seam.
            normals[vertex] = NormalOfNeighbourhood(sx, sz, m_Scale, height);
        }
    }
}
