#pragma once
// Cooked collision meshes: the cooking object turns points and triangles into the kit's own
// versioned bytes, and the physics object makes a triangle mesh (a scaled-BVH Bullet mesh with the
// remap from its triangles to the source's) or a convex mesh (the hull points, at most 256) from
// them. Creation checks every count against the bytes as they arrive, so bad bytes cost no more
// memory than they hold.
#include <cstdint>

#include "Host/PhysicsKit/KitContainers.h"
#include "Host/PhysicsKit/KitMath.h"

class btBvhTriangleMeshShape;
class btHeightfieldTerrainShape;
class btConvexHullShape;
class btTriangleIndexVertexArray;

namespace physicskit
{
class Physics;

class OutputStream
{
public:
    virtual uint32_t write(const void* source, uint32_t count) = 0;

protected:
    ~OutputStream() = default;
};

class InputStream
{
public:
    // Up to count bytes; how many were read.
    virtual uint32_t read(void* destination, uint32_t count) = 0;

protected:
    ~InputStream() = default;
};

struct BoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};

enum MeshFlag : uint32_t
{
    kMeshFlipNormals = 1,
    kMesh16BitIndices = 2,
};

enum ConvexFlag : uint32_t
{
    kConvexComputeConvex = 4,
};

struct TriangleMeshDesc
{
    BoundedData points;
    BoundedData triangles;
    uint32_t flags = 0;
};

struct ConvexMeshDesc
{
    BoundedData points;
    uint32_t flags = kConvexComputeConvex;
    uint16_t vertexLimit = 256;
};

constexpr uint32_t kMaxConvexHullPoints = 256;
constexpr uint32_t kMaxMeshVertices = 65536;

// A height field's samples: 16-bit heights, each with two material bytes (the first's top bit the
// tessellation flag), rows along local x and columns along local z.
enum HeightFieldFormat : uint32_t
{
    kHeightFieldS16TM = 1,
};
// The first material byte's top bit.
constexpr uint8_t kHeightFieldTessellationFlag = 0x80;
struct HeightFieldSample
{
    int16_t height = 0;
    uint8_t materialIndex0 = 0;
    uint8_t materialIndex1 = 0;
};
struct HeightFieldDesc
{
    uint32_t nbRows = 0;
    uint32_t nbColumns = 0;
    uint32_t format = kHeightFieldS16TM;
    // Row by row: sample (r, c) at r × columns + c.
    BoundedData samples;
    float thickness = -1.0f;
    float convexEdgeThreshold = 0.0f;
    uint32_t flags = 0;
};
// The most samples a height field takes (4096 × 4096).
constexpr uint64_t kMaxHeightFieldSamples = uint64_t(4096) * 4096;

// What the physics object made and keeps until it is released.
class CookedMesh
{
public:
    virtual ~CookedMesh() = default;
    void release();

protected:
    explicit CookedMesh(Physics& physics) : m_Physics(physics) {}
    Physics& m_Physics;
};

class TriangleMesh final : public CookedMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Vertices.size()); }
    const Vec3* getVertices() const { return m_Vertices.data(); }
    uint32_t getNbTriangles() const { return uint32_t(m_Indices.size() / 3); }
    const uint16_t* getTriangles() const { return m_Indices.data(); }
    // The source triangle of each of its triangles.
    const uint32_t* getTrianglesRemap() const { return m_Remap.data(); }
    btBvhTriangleMeshShape& bulletShape() const { return *m_Shape; }

    TriangleMesh(Physics& physics, KitVector<Vec3>&& vertices, KitVector<uint16_t>&& indices,
                 KitVector<uint32_t>&& remap);
    ~TriangleMesh() override;

private:
    KitVector<Vec3> m_Vertices;
    KitVector<uint16_t> m_Indices;
    KitVector<uint32_t> m_Remap;
    btTriangleIndexVertexArray* m_Array = nullptr;
    btBvhTriangleMeshShape* m_Shape = nullptr;
};

// A face of a convex hull: the points x with normal·x <= distance lie inside it.
struct HullPlane
{
    Vec3 normal;
    float distance = 0.0f;
};

class ConvexMesh final : public CookedMesh
{
public:
    uint32_t getNbVertices() const { return uint32_t(m_Points.size()); }
    const Vec3* getVertices() const { return m_Points.data(); }
    btConvexHullShape& bulletShape() const { return *m_Shape; }
    // The hull's faces with outward unit normals (none for points that span no volume).
    const KitVector<HullPlane>& getPlanes() const { return m_Planes; }
    // The enclosed volume and its centre, unscaled.
    float getVolume() const { return m_Volume; }
    const Vec3& getCentroid() const { return m_Centroid; }

    ConvexMesh(Physics& physics, KitVector<Vec3>&& points);
    ~ConvexMesh() override;

private:
    KitVector<Vec3> m_Points;
    KitVector<HullPlane> m_Planes;
    float m_Volume = 0.0f;
    Vec3 m_Centroid;
    btConvexHullShape* m_Shape = nullptr;
};
class HeightField final : public CookedMesh
{
public:
    uint32_t getNbRows() const { return m_Rows; }
    uint32_t getNbColumns() const { return m_Columns; }
    // The height of sample (r, c), unscaled.
    int16_t getHeight(uint32_t row, uint32_t column) const { return m_Heights[size_t(column) * m_Rows + row]; }
    int16_t getMinHeight() const { return m_MinHeight; }
    int16_t getMaxHeight() const { return m_MaxHeight; }
    float getThickness() const { return m_Thickness; }
    // Every sample carried the tessellation flag: each cell is split from sample (r, c) to
    // (r + 1, c + 1); otherwise from (r + 1, c) to (r, c + 1). Bullet splits a field one way.
    bool isTessellatedFromFirstCorner() const { return m_TessellatedFromFirstCorner; }
    // Column by column (Bullet's order: x the faster index), for Bullet's height-field shapes.
    const int16_t* heightsByColumn() const { return m_Heights.data(); }

    HeightField(Physics& physics, uint32_t rows, uint32_t columns, KitVector<int16_t>&& heights, float thickness,
                bool tessellatedFromFirstCorner);

private:
    uint32_t m_Rows, m_Columns;
    KitVector<int16_t> m_Heights;
    int16_t m_MinHeight = 0, m_MaxHeight = 0;
    float m_Thickness;
    bool m_TessellatedFromFirstCorner;
};
} // namespace physicskit
