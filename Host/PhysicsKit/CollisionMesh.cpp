/*
 * Cooks caller meshes into a small versioned byte format and builds Bullet collision shapes from
 * such bytes. Cooking filters bad input first and then writes a header and plain arrays. Creation
 * reads them back through ReadCooked, which checks the header, counts, points and indices again,
 * because the bytes may come from anywhere. The checked arrays move into a mesh that owns them
 * together with its Bullet shape. Height fields skip the byte format and are built straight from a
 * description. A mesh ends through release, which takes it off the physics object's list before
 * destroying it.
 */
#include "Host/PhysicsKit/CollisionMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <LinearMath/btConvexHullComputer.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/Cooking.h"
#include "Host/PhysicsKit/Foundation.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Physics.h"

namespace physicskit
{
namespace
{
// The cooked bytes: a header, then the points, and for a triangle mesh its 16-bit triangles and
// the source triangle of each.
constexpr char kMagic[4] = {'K', 'C', 'M', 'S'};
// ReadCooked accepts exactly this value, so a change here refuses all bytes cooked before it.
constexpr uint32_t kFormatVersion = 1;
// These values are stored in the bytes, so renumbering them would make existing cooked data
// unreadable or read as the other kind.
enum CookedKind : uint32_t
{
    kCookedTriangles = 1,
    kCookedConvex = 2,
};
// Written and read as raw memory, so field order, sizes and the machine's byte order are all part
// of the format. Four characters and four 32-bit fields make 20 bytes with no padding.
struct CookedHeader
{
    char magic[4];
    uint32_t version;
    uint32_t kind;
    uint32_t vertexCount;
    // Zero for a convex mesh and above zero for a triangle mesh; ReadCooked refuses any other
    // pairing.
    uint32_t triangleCount;
};
// Arrays are read in slices of this many elements, so memory follows the bytes that arrived.
constexpr uint32_t kReadSlice = 4096;

// The copy through memcpy allows any stride, including one that leaves the floats unaligned. The
// index is not checked here, so callers stay below points.count.
Vec3 PointAt(const BoundedData& points, uint32_t index)
{
    Vec3 point;
    std::memcpy(&point, static_cast<const uint8_t*>(points.data) + size_t(index) * points.stride, sizeof point);
    return point;
}

// The count and stride; non-finite points are the cook's to leave out.
bool AcceptPoints(const BoundedData& points, uint32_t limit, const char* what)
{
    // A stride above sizeof(Vec3) is fine, which lets points sit inside larger vertex records; a
    // smaller one would make neighbouring points overlap.
    if (!points.data || points.count == 0 || points.count > limit || points.stride < sizeof(Vec3))
    {
        KIT_REPORT(kErrorInvalidParameter, what);
        return false;
    }
    return true;
}

// A short write counts as failure. A size that does not fit 32 bits can never equal the returned
// count, so it fails as well.
bool WriteAll(OutputStream& stream, const void* data, size_t bytes)
{
    return stream.write(data, uint32_t(bytes)) == bytes;
}

// Both kinds share this layout. A convex mesh passes empty indices and remap, so its triangle
// count is 0 and the last two writes carry zero bytes.
bool WriteCooked(OutputStream& stream, CookedKind kind, const KitVector<Vec3>& points, const KitVector<uint16_t>& indices,
                 const KitVector<uint32_t>& remap)
{
    CookedHeader header{{kMagic[0], kMagic[1], kMagic[2], kMagic[3]}, kFormatVersion, kind, uint32_t(points.size()),
                        uint32_t(indices.size() / 3)};
    return WriteAll(stream, &header, sizeof header) &&
           WriteAll(stream, points.data(), points.size() * sizeof(Vec3)) &&
           WriteAll(stream, indices.data(), indices.size() * sizeof(uint16_t)) &&
           WriteAll(stream, remap.data(), remap.size() * sizeof(uint32_t));
}

// Reads count elements slice by slice; false when the bytes end first.
template <class T>
bool ReadArray(InputStream& stream, size_t count, KitVector<T>& out)
{
    out.clear();
    while (out.size() < count)
    {
        // With 10000 elements to read, the slices are 4096, 4096 and 1808. A header that claims
        // millions of elements over a short stream therefore costs one slice beyond the data
        // before the read fails.
        const size_t slice = std::min<size_t>(kReadSlice, count - out.size());
        const size_t start = out.size();
        out.resize(start + slice);
        const uint32_t bytes = uint32_t(slice * sizeof(T));
        if (stream.read(out.data() + start, bytes) != bytes)
            return false;
    }
    return true;
}

// What ReadCooked fills and the mesh constructors take over by move. For a convex mesh, indices
// and remap stay empty.
struct CookedArrays
{
    KitVector<Vec3> points;
    KitVector<uint16_t> indices;
    KitVector<uint32_t> remap;
};

// Checks run in the order of the bytes, and each count is bounded or matched to the kind before
// its array is read. On false the arrays may be partly filled, so callers drop them.
bool ReadCooked(InputStream& stream, CookedKind kind, CookedArrays& arrays)
{
    KitVector<Vec3>& points = arrays.points;
    KitVector<uint16_t>& indices = arrays.indices;
    KitVector<uint32_t>& remap = arrays.remap;
    CookedHeader header;
    if (stream.read(&header, sizeof header) != sizeof header || std::memcmp(header.magic, kMagic, 4) != 0 ||
        header.version != kFormatVersion || header.kind != kind)
        return false;
    // The triangle limit of 65536 vertices is what a 16-bit index can reach, 0 to 65535.
    const uint32_t vertexLimit = kind == kCookedConvex ? kMaxConvexHullPoints : kMaxMeshVertices;
    if (header.vertexCount == 0 || header.vertexCount > vertexLimit)
        return false;
    if (kind == kCookedConvex ? header.triangleCount != 0 : header.triangleCount == 0)
        return false;
    if (!ReadArray(stream, header.vertexCount, points) ||
        !std::all_of(points.begin(), points.end(), [](const Vec3& p) { return p.isFinite(); }))
        return false;
    // The count is widened before the multiplication, since three times a large 32-bit triangle
    // count would wrap. Every index is then checked against the vertex count, because Bullet
    // follows indices without checking them.
    if (!ReadArray(stream, size_t(header.triangleCount) * 3, indices) ||
        !std::all_of(indices.begin(), indices.end(), [&](uint16_t index) { return index < header.vertexCount; }))
        return false;
    return ReadArray(stream, header.triangleCount, remap);
}

// Gives every cause of failure, from a wrong header to a short stream, the one message the caller
// passes in.
bool ReadCookedOrReport(InputStream& stream, CookedKind kind, CookedArrays& arrays, const char* refusal)
{
    if (ReadCooked(stream, kind, arrays))
        return true;
    KIT_REPORT(kErrorInvalidParameter, refusal);
    return false;
}
} // namespace

// The list entry goes while the object still exists, and the reference is copied out of the member
// before the object is destroyed. The mesh must not be used after this call.
void CookedMesh::release()
{
    Physics& physics = m_Physics;
    physics.forgetMesh(*this);
    physics.getFoundation().destroy(this);
}

TriangleMesh::TriangleMesh(Physics& physics, KitVector<Vec3>&& vertices, KitVector<uint16_t>&& indices,
                           KitVector<uint32_t>&& remap)
    : CookedMesh(physics), m_Vertices(std::move(vertices)), m_Indices(std::move(indices)), m_Remap(std::move(remap))
{
    // Bullet keeps these pointers instead of copying the data, so m_Vertices and m_Indices must
    // not be resized or reassigned while the shape lives.
    btIndexedMesh part;
    part.m_numTriangles = int(m_Indices.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(m_Indices.data());
    part.m_triangleIndexStride = 3 * sizeof(uint16_t);
    part.m_numVertices = int(m_Vertices.size());
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(m_Vertices.data());
    part.m_vertexStride = sizeof(Vec3);
    // Bullet reads PHY_SHORT indices as unsigned, so indices above 32767 work.
    part.m_indexType = PHY_SHORT;
    part.m_vertexType = PHY_FLOAT;
    m_Array = new btTriangleIndexVertexArray();
    m_Array->addIndexedMesh(part, PHY_SHORT);
    // The BVH is always rebuilt from the checked arrays, never taken from the bytes.
    m_Shape = new btBvhTriangleMeshShape(m_Array, true);
}

TriangleMesh::~TriangleMesh()
{
    // The shape refers to the array and the array to the vectors, so they go in that order; the
    // vectors are destroyed after this body.
    delete m_Shape;
    delete m_Array;
}

// Needs at least one point, since the first one's address is taken; ReadCooked refuses a count of
// zero.
ConvexMesh::ConvexMesh(Physics& physics, KitVector<Vec3>&& points) : CookedMesh(physics), m_Points(std::move(points))
{
    m_Shape = new btConvexHullShape(&m_Points[0].x, int(m_Points.size()), sizeof(Vec3));
    // The faces give the exact ray and mass answers: each fan of a face with a point inside the
    // hull makes tetrahedra whose volumes and centres sum to the hull's.
    btConvexHullComputer hull;
    // The two zeros ask for no shrinking, so the computed faces lie on the hull of the points
    // themselves.
    hull.compute(&m_Points[0].x, sizeof(Vec3), int(m_Points.size()), 0, 0);
    // The average of the hull's vertices lies inside any hull that has volume. It serves both as
    // the apex of the tetrahedra and as the test for which side of a face is out.
    btVector3 inside(0, 0, 0);
    for (int index = 0; index < hull.vertices.size(); ++index)
        inside += hull.vertices[index];
    if (hull.vertices.size() > 0)
        inside /= btScalar(hull.vertices.size());
    btScalar volume = 0;
    btVector3 moment(0, 0, 0);
    KitVector<HullPlane> planes;
    for (int face = 0; face < hull.faces.size(); ++face)
    {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[face]];
        const btVector3& a = hull.vertices[first->getSourceVertex()];
        btVector3 area(0, 0, 0);
        // Fans the face from vertex a, starting at its second edge and stopping before the one
        // that leads back. A face of four edges gives two triangles, (a, b, c) and (a, c, d).
        for (const btConvexHullComputer::Edge* edge = first->getNextEdgeOfFace();
             edge->getNextEdgeOfFace() != first; edge = edge->getNextEdgeOfFace())
        {
            const btVector3& b = hull.vertices[edge->getSourceVertex()];
            const btVector3& c = hull.vertices[edge->getNextEdgeOfFace()->getSourceVertex()];
            const btVector3 cross = (b - a).cross(c - a);
            // Summing the cross products gives a normal weighted by area, so a thin sliver in the
            // fan hardly disturbs the face's direction.
            area += cross;
            const btScalar tetrahedron = btFabs((a - inside).dot((b - inside).cross(c - inside))) / 6;
            volume += tetrahedron;
            // A tetrahedron's centre is the mean of its four corners. Weighted by volume here, the
            // sum divided by the total volume gives the hull's centre.
            moment += (a + b + c + inside) * (tetrahedron / 4);
        }
        if (area.length2() <= 0)
            continue;
        btVector3 normal = area.normalized();
        // The computer winds faces one way; the inner point settles which side is out.
        if (normal.dot(a - inside) < 0)
            normal = -normal;
        planes.push_back({FromBullet(normal), float(normal.dot(a))});
    }
    // Without volume the planes are dropped as well, so planes, volume and centroid are either all
    // set or all left at their defaults.
    if (volume > 0)
    {
        m_Planes = std::move(planes);
        m_Volume = float(volume);
        m_Centroid = FromBullet(moment / volume);
    }
}

ConvexMesh::~ConvexMesh()
{
    delete m_Shape;
}

bool Cooking::cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const
{
    if (!AcceptPoints(desc.points, kMaxMeshVertices, "Cooking::cookTriangleMesh: the points are not valid."))
        return false;
    const bool shortIndices = (desc.flags & kMesh16BitIndices) != 0;
    const uint32_t indexSize = shortIndices ? 2 : 4;
    if (!desc.triangles.data || desc.triangles.count == 0 || desc.triangles.stride < 3 * indexSize)
    {
        KIT_REPORT(kErrorInvalidParameter, "Cooking::cookTriangleMesh: the triangles are not valid.");
        return false;
    }
    // A point that is not finite would spoil the tree: its triangles are left out and it is kept
    // as the origin, so the bytes hold finite points only.
    KitVector<Vec3> points(desc.points.count);
    KitVector<bool> finite(desc.points.count);
    for (uint32_t index = 0; index < desc.points.count; ++index)
    {
        const Vec3 point = PointAt(desc.points, index);
        finite[index] = point.isFinite();
        if (finite[index])
            points[index] = point;
    }
    KitVector<uint16_t> indices;
    KitVector<uint32_t> remap;
    indices.reserve(size_t(desc.triangles.count) * 3);
    remap.reserve(desc.triangles.count);
    for (uint32_t triangle = 0; triangle < desc.triangles.count; ++triangle)
    {
        const uint8_t* at = static_cast<const uint8_t*>(desc.triangles.data) + size_t(triangle) * desc.triangles.stride;
        uint32_t corner[3];
        for (int k = 0; k < 3; ++k)
        {
            if (shortIndices)
            {
                uint16_t value;
                std::memcpy(&value, at + k * 2, 2);
                corner[k] = value;
            }
            else
                std::memcpy(&corner[k], at + k * 4, 4);
        }
        // This test must come before the next one, which uses the corners to index finite. One
        // index out of range refuses the whole mesh, while an unusable triangle is only skipped.
        if (corner[0] >= desc.points.count || corner[1] >= desc.points.count || corner[2] >= desc.points.count)
        {
            KIT_REPORT(kErrorInvalidParameter, "Cooking::cookTriangleMesh: a triangle names no point.");
            return false;
        }
        if (corner[0] == corner[1] || corner[1] == corner[2] || corner[0] == corner[2] || !finite[corner[0]] ||
            !finite[corner[1]] || !finite[corner[2]])
            continue;
        if (desc.flags & kMeshFlipNormals)
            std::swap(corner[1], corner[2]);
        // The narrowing loses nothing: each corner is below the point count, which is at most
        // 65536.
        for (uint32_t value : corner)
            indices.push_back(uint16_t(value));
        // If source triangle 1 of 0, 1, 2 is skipped, remap becomes {0, 2}, so cooked triangle 1
        // still leads back to source triangle 2.
        remap.push_back(triangle);
    }
    if (remap.empty())
    {
        KIT_REPORT(kErrorInvalidParameter, "Cooking::cookTriangleMesh: every triangle is degenerate.");
        return false;
    }
    return WriteCooked(stream, kCookedTriangles, points, indices, remap);
}

bool Cooking::cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const
{
    // The input count has no cap of its own here; the vertex limit applies to the finished hull,
    // because points inside it are dropped.
    if (!AcceptPoints(desc.points, ~0u, "Cooking::cookConvexMesh: the points are not valid."))
        return false;
    // The hull of the finite points.
    KitVector<float> coordinates;
    coordinates.reserve(size_t(desc.points.count) * 3);
    for (uint32_t index = 0; index < desc.points.count; ++index)
    {
        const Vec3 point = PointAt(desc.points, index);
        if (point.isFinite())
            coordinates.insert(coordinates.end(), {point.x, point.y, point.z});
    }
    btConvexHullComputer hull;
    hull.compute(coordinates.data(), 3 * sizeof(float), int(coordinates.size() / 3), 0, 0);
    // A vertexLimit of 64 stays 64, while 1000 is cut to 256, the most that ReadCooked accepts.
    const uint32_t limit = std::min<uint32_t>(desc.vertexLimit, kMaxConvexHullPoints);
    // A tetrahedron, with four vertices and four faces, is the smallest solid. Input without a
    // single finite point gives an empty hull and is refused here too.
    if (hull.vertices.size() < 4 || hull.faces.size() < 4 || uint32_t(hull.vertices.size()) > limit)
    {
        KIT_REPORT(kErrorInvalidParameter,
                   "Cooking::cookConvexMesh: the hull is flat or has more points than the vertex limit.");
        return false;
    }
    KitVector<Vec3> points;
    points.reserve(size_t(hull.vertices.size()));
    for (int index = 0; index < hull.vertices.size(); ++index)
        points.push_back(FromBullet(hull.vertices[index]));
    return WriteCooked(stream, kCookedConvex, points, {}, {});
}

// Only unlists the mesh and destroys nothing; a mesh that is not listed changes nothing.
void Physics::forgetMesh(CookedMesh& mesh)
{
    m_Meshes.erase(std::remove(m_Meshes.begin(), m_Meshes.end(), &mesh), m_Meshes.end());
}

TriangleMesh* Physics::createTriangleMesh(InputStream& stream)
{
    CookedArrays arrays;
    if (!ReadCookedOrReport(stream, kCookedTriangles, arrays,
                            "Physics::createTriangleMesh: the bytes are not a cooked triangle mesh."))
        return nullptr;
    return keepMesh(m_Foundation.create<TriangleMesh>("TriangleMesh", *this, std::move(arrays.points),
                                                      std::move(arrays.indices), std::move(arrays.remap)));
}

HeightField::HeightField(Physics& physics, uint32_t rows, uint32_t columns, KitVector<int16_t>&& heights,
                         float thickness, bool tessellatedFromFirstCorner)
    : CookedMesh(physics), m_Rows(rows), m_Columns(columns), m_Heights(std::move(heights)), m_Thickness(thickness),
      m_TessellatedFromFirstCorner(tessellatedFromFirstCorner)
{
    // The iterators are dereferenced at once, so heights must not be empty; createHeightField
    // guarantees at least 2 × 2 samples.
    const auto [low, high] = std::minmax_element(m_Heights.begin(), m_Heights.end());
    m_MinHeight = *low;
    m_MaxHeight = *high;
}

HeightField* Physics::createHeightField(const HeightFieldDesc& desc)
{
    // Multiplied in 64 bits, because 65536 × 65536 would wrap to 0 in 32 bits and pass the limit
    // below.
    const uint64_t count = uint64_t(desc.nbRows) * desc.nbColumns;
    if (desc.nbRows < 2 || desc.nbColumns < 2 || count > kMaxHeightFieldSamples || desc.format != kHeightFieldS16TM ||
        !desc.samples.data || desc.samples.count < count || desc.samples.stride < sizeof(HeightFieldSample) ||
        !std::isfinite(desc.thickness))
    {
        KIT_REPORT(kErrorInvalidParameter, "Physics::createHeightField: the description is not valid.");
        return nullptr;
    }
    KitVector<int16_t> heights(size_t(count), 0);
    bool tessellated = true;
    const uint8_t* bytes = static_cast<const uint8_t*>(desc.samples.data);
    for (uint32_t row = 0; row < desc.nbRows; ++row)
        for (uint32_t column = 0; column < desc.nbColumns; ++column)
        {
            HeightFieldSample sample;
            std::memcpy(&sample, bytes + (size_t(row) * desc.nbColumns + column) * desc.samples.stride, sizeof(sample));
            // Turns the row order of the source into column order. In a field of 2 rows and 3
            // columns, sample (0, 1) is read at position 1 and stored at 1 × 2 + 0 = 2, where
            // getHeight looks for it.
            heights[size_t(column) * desc.nbRows + row] = sample.height;
            // One sample without the flag makes the whole field split the other way.
            tessellated = tessellated && (sample.materialIndex0 & kHeightFieldTessellationFlag);
        }
    return keepMesh(
        m_Foundation.create<HeightField>("HeightField", *this, desc.nbRows, desc.nbColumns, std::move(heights),
                                         desc.thickness, tessellated));
}

ConvexMesh* Physics::createConvexMesh(InputStream& stream)
{
    CookedArrays arrays;
    if (!ReadCookedOrReport(stream, kCookedConvex, arrays, "Physics::createConvexMesh: the bytes are not a cooked convex mesh."))
        return nullptr;
    return keepMesh(m_Foundation.create<ConvexMesh>("ConvexMesh", *this, std::move(arrays.points)));
}
} // namespace physicskit
