/*
 * Finds the ground under a position by looking down from a probe point raised above it. Height
 * meshes are searched by clipping their triangles to a narrow square column, terrains by asking
 * the terrain manager for a sample; SnapToGroundHeight then picks between the two answers. AddData
 * checks each mesh once, so that the searches can index its arrays without checking again. The
 * surfaces hold pointers into the navigation data, whose arrays must therefore stay unchanged
 * until RemoveData. The searches change no member.
 */
#include "Runtime/Navigation/NavMesh/HeightMeshQuery.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// Below every finite height, so the first surface found replaces it, and it doubles as the mark
// for nothing found.
constexpr float NoHeight = -std::numeric_limits<float>::infinity();
// A triangle clipped by four half-planes has at most 3 + 4 vertices.
constexpr int MaxClipped = 7;

// Every index within the vertices, whole triangles, leaves within the triangles and inner nodes
// skipping no further than the last node.
bool IsSoundHeightMesh(const HeightMeshData& mesh)
{
    const size_t vertices = mesh.m_Vertices.size();
    if (mesh.m_Indices.size() % 3 != 0)
        return false;
    for (int32_t index : mesh.m_Indices)
        if (index < 0 || size_t(index) >= vertices)
            return false;
    const int64_t triangles = int64_t(mesh.m_Indices.size() / 3);
    const int64_t nodes = int64_t(mesh.m_Nodes.size());
    for (int64_t k = 0; k < nodes; ++k)
    {
        const HeightMeshBVNode& node = mesh.m_Nodes[size_t(k)];
        // Sums are 64-bit so that large values cannot overflow past the test. With 2 triangles, a
        // leaf with i 1 and n 5 would end at 6 and is refused. An inner node with i -3 at index 0
        // needs at least 3 nodes: landing exactly on the count simply ends the walk.
        if (node.i >= 0 ? (node.n < 0 || int64_t(node.i) + node.n > triangles) : k - int64_t(node.i) > nodes)
            return false;
    }
    return true;
}

// The square prism under the probe. Its minY rises to the best height found so far, so boxes lying
// wholly below that are skipped.
struct Column
{
    float minX, maxX, minZ, maxZ, minY, maxY;
    bool Overlaps(const Vector3f& low, const Vector3f& high) const
    {
        // Touching counts as overlap; flat meshes have boxes of no height and could be missed
        // otherwise.
        return low.x <= maxX && high.x >= minX && low.y <= maxY && high.y >= minY && low.z <= maxZ && high.z >= minZ;
    }
};

// Keeps the side of axis (0 x, 2 z) at or above bound (sign 1) or at or below it (sign -1).
int ClipByHalfPlane(const Vector3f* in, int count, int axis, float bound, float sign, Vector3f* out)
{
    int written = 0;
    // Walks the edges from j to i, starting with the closing edge from the last vertex to the
    // first.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector3f& a = in[j];
        const Vector3f& b = in[i];
        const float da = sign * (a[axis] - bound);
        const float db = sign * (b[axis] - bound);
        // One end is inside and the other outside, so da - db is never 0. With a at 0, b at 4 and
        // the bound at 1, da is -1 and db 3, which gives a quarter of the way: 1.
        if ((da >= 0.0f) != (db >= 0.0f) && written < MaxClipped)
            out[written++] = a + (b - a) * (da / (da - db));
        // A vertex exactly on the bound is inside. If it is the triangle's only such vertex, it is
        // written as both crossings and as itself, so a corner contact still yields three points
        // and is not dropped.
        if (db >= 0.0f && written < MaxClipped)
            out[written++] = b;
    }
    return written;
}

// The highest height of the triangle's part inside the column's square; false when none is.
bool ClippedTriangleTop(const Vector3f& a, const Vector3f& b, const Vector3f& c, const Column& column, float* outTop)
{
    // The two buffers swap roles at each clip; after the fourth the polygon is back in first.
    Vector3f first[MaxClipped] = {a, b, c};
    Vector3f second[MaxClipped];
    int count = 3;
    count = ClipByHalfPlane(first, count, 0, column.minX, 1.0f, second);
    if (count < 3)
        return false;
    count = ClipByHalfPlane(second, count, 0, column.maxX, -1.0f, first);
    if (count < 3)
        return false;
    count = ClipByHalfPlane(first, count, 2, column.minZ, 1.0f, second);
    if (count < 3)
        return false;
    count = ClipByHalfPlane(second, count, 2, column.maxZ, -1.0f, first);
    if (count < 3)
        return false;
    // The clipped part is flat and convex, so its highest point is one of its vertices.
    float top = first[0].y;
    for (int k = 1; k < count; ++k)
        top = std::max(top, first[k].y);
    *outTop = top;
    return true;
}

void TestTriangle(const HeightMeshData& mesh, int64_t triangle, Column& column, float probeY, float* best)
{
    const int32_t* index = &mesh.m_Indices[size_t(3 * triangle)];
    float top = 0.0f;
    if (!ClippedTriangleTop(mesh.m_Vertices[size_t(index[0])], mesh.m_Vertices[size_t(index[1])], mesh.m_Vertices[size_t(index[2])], column, &top))
        return;
    // The top must be strictly below the probe. A triangle whose clipped part reaches the probe's
    // height is passed over whole, even if some of that part lies lower.
    if (top < probeY && top > *best)
    {
        *best = top;
        column.minY = top;
    }
}
} // namespace

void HeightMeshQuery::Setup(float probeHeight, float cellSize)
{
    m_ProbeHeight = probeHeight;
    // The comparison is also false for NaN, so the column always has some width.
    m_ProbeHalfSize = cellSize > 0.001f ? cellSize : 0.001f;
}

void HeightMeshQuery::AddData(int32_t surfaceId, const NavMeshData& data)
{
    if (data.m_HeightMeshes.empty() && data.m_Heightmaps.empty())
        return;
    Surface surface;
    for (size_t k = 0; k < data.m_HeightMeshes.size(); ++k)
    {
        // The address of the element is kept, not a copy; an unsound mesh is left out while its
        // neighbours are still registered.
        if (IsSoundHeightMesh(data.m_HeightMeshes[k]))
            surface.meshes.push_back(&data.m_HeightMeshes[k]);
        else
            LogMessage(FormatString("Height mesh %d of navigation data '%s' has indices or nodes outside its arrays; it is not used",
                                    int(k), data.GetName()),
                       0, nullptr, 0, kLogModeError, data.GetInstanceID());
    }
    surface.heightmaps = data.m_Heightmaps.data();
    surface.heightmapCount = data.m_Heightmaps.size();
    // Registering an id again replaces its earlier surface.
    m_Surfaces[surfaceId] = std::move(surface);
}

void HeightMeshQuery::RemoveData(int32_t surfaceId)
{
    m_Surfaces.erase(surfaceId);
}

bool HeightMeshQuery::HasHeightMeshes() const
{
    for (const auto& [id, surface] : m_Surfaces)
        if (!surface.meshes.empty())
            return true;
    return false;
}

bool HeightMeshQuery::HighestMeshSurface(const Vector3f& probe, float* outHeight) const
{
    float best = NoHeight;
    // Open downwards and closed at the probe's height, so boxes starting above the probe are
    // rejected.
    Column column{probe.x - m_ProbeHalfSize, probe.x + m_ProbeHalfSize, probe.z - m_ProbeHalfSize, probe.z + m_ProbeHalfSize, NoHeight, probe.y};
    for (const auto& [id, surface] : m_Surfaces)
        for (const HeightMeshData* mesh : surface.meshes)
        {
            if (!column.Overlaps(mesh->m_Bounds.GetMin(), mesh->m_Bounds.GetMax()))
                continue;
            const int64_t nodes = int64_t(mesh->m_Nodes.size());
            // A mesh without a tree is still searched, triangle by triangle.
            if (nodes == 0)
            {
                for (int64_t t = 0; t < int64_t(mesh->m_Indices.size() / 3); ++t)
                    TestTriangle(*mesh, t, column, probe.y, &best);
                continue;
            }
            for (int64_t k = 0; k < nodes;)
            {
                const HeightMeshBVNode& node = mesh->m_Nodes[size_t(k)];
                const bool overlaps = column.Overlaps(node.min, node.max);
                if (node.i >= 0 && overlaps)
                    for (int32_t t = 0; t < node.n; ++t)
                        TestTriangle(*mesh, int64_t(node.i) + t, column, probe.y, &best);
                // Nodes are stored parent first, with the subtree right behind. A missed inner
                // node jumps over its subtree, from index 0 to 3 when i is -3; a leaf or an
                // overlapped node moves on by one.
                k += overlaps || node.i >= 0 ? 1 : -int64_t(node.i);
            }
        }
    *outHeight = best;
    return best != NoHeight;
}

bool HeightMeshQuery::HighestTerrainSurface(const Vector3f& probe, float* outHeight) const
{
    const ITerrainManager* terrains = GetITerrainManager();
    const InstanceIDMap* objects = GetInstanceIDMap();
    // Without these services terrains give no answer, and the height meshes still can.
    if (terrains == nullptr || objects == nullptr)
        return false;
    float best = NoHeight;
    for (const auto& [id, surface] : m_Surfaces)
        for (size_t k = 0; k < surface.heightmapCount; ++k)
        {
            const HeightmapData& heightmap = surface.heightmaps[k];
            // Looked up by instance id at each query, so terrain data unloaded since registration
            // is skipped, not reached through an old pointer.
            const Object* terrainData = objects->Find(heightmap.terrainData.GetInstanceID());
            float height = 0.0f;
            if (terrainData != nullptr && terrains->SampleTerrainHeight(terrainData, heightmap.position, probe, height) && height > best &&
                height < probe.y)
                best = height;
        }
    *outHeight = best;
    return best != NoHeight;
}

bool HeightMeshQuery::SnapToGroundHeight(Vector3f& position) const
{
    if (m_Surfaces.empty())
        return false;
    // Starting above the position lets an agent that has sunk slightly into the ground be lifted
    // back onto it.
    const Vector3f probe(position.x, position.y + m_ProbeHeight, position.z);
    float mesh = 0.0f, terrain = 0.0f;
    const bool onMesh = HighestMeshSurface(probe, &mesh);
    const bool onTerrain = HighestTerrainSurface(probe, &terrain);
    // Both heights are below the probe, so the nearer is the higher: with the probe at 10, a mesh
    // at 8 loses to a terrain at 9. A tie goes to the terrain.
    if (onMesh && onTerrain)
        position.y = std::fabs(mesh - probe.y) < std::fabs(terrain - probe.y) ? mesh : terrain;
    else if (onMesh)
        position.y = mesh;
    else if (onTerrain)
        position.y = terrain;
    return onMesh || onTerrain;
}
