#pragma once
// Mesh (class 43): the triangle-mesh asset. Vertex data of up to eight channels and a 16-bit index
// buffer cut into sub-meshes, with the bounds of the vertices. This is the mesh's least form: the
// editing operations scripts use, with their checks and messages; sharing with the render thread,
// device buffers, blend shapes, skins and the stored form come with the mesh subsystem itself.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/MeshCollisionData.h"
#include "Runtime/Meshes/VertexData.h"

class ClassRegistry;
struct ColorRGBA32;

struct SubMesh
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    AABB localAABB{};
};

class Mesh : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Mesh, NamedObject)
public:
    static constexpr uint32_t kMaxVertexCount = 65535;
    // Bits of "m_MeshUsageFlags": collision meshes to cook right after reading.
    enum MeshUsageFlags : int32_t
    {
        kMeshUsageConvexCollision = 2,
        kMeshUsageTriangleCollision = 4,
    };

    // A mesh made at run time is readable and has one empty triangle sub-mesh.
    Mesh(MemoryLabel label, ObjectCreationMode mode);

    // Whether scripts may read and write its data.
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }

    const VertexData& GetVertexData() const { return m_VertexData; }
    uint32_t GetVertexCount() const { return m_VertexData.GetVertexCount(); }
    bool HasChannel(int32_t channel) const { return m_VertexData.HasChannel(channel); }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    uint32_t GetSubMeshCount() const { return uint32_t(m_SubMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SubMeshes[index]; }
    // Every sub-mesh's indices, one after another.
    const std::vector<uint16_t>& GetIndexBuffer() const { return m_IndexBuffer; }

    // Setters. A count that cannot be the mesh's logs and changes nothing; null values or a count
    // of 0 remove the channel (positions excepted).
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    // UV set 0..3 with dimension 1..4 (anything else does nothing): dimension floats per vertex.
    void SetUVs(uint32_t uvSet, const float* values, uint32_t dimension, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);

    // Getters: the caller's array has room for the vertex count; the channel is converted from
    // its stored format. Nothing is written when the channel is absent.
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetUVs(uint32_t uvSet, float* out, uint32_t dimension) const;
    void GetColors32(ColorRGBA32* out) const;

    // Indices of one sub-mesh, checked (messages beginning "Failed setting triangles."); false
    // leaves the sub-mesh unchanged. The sub-mesh's vertex range and bounds follow its indices.
    bool SetIndices(const uint32_t* indices, uint32_t count, uint32_t subMesh, int32_t topology);
    bool SetTriangles(const uint32_t* indices, uint32_t count, uint32_t subMesh)
    {
        return SetIndices(indices, count, subMesh, kPrimitiveTriangles);
    }
    // The stored indices of one sub-mesh; an index out of range logs and leaves the list empty.
    void GetIndices(std::vector<uint32_t>& out, uint32_t subMesh) const;
    // The triangles of every sub-mesh in order (quads and strips as triangles).
    void GetTriangles(std::vector<uint32_t>& out) const;
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);

    void RecalculateBounds();
    void RecalculateNormals();
    // Leaves one empty sub-mesh and no vertices; keepVertexLayout keeps the channel set.
    void Clear(bool keepVertexLayout);
    // Takes the other mesh's vertices, indices, sub-meshes and bounds.
    void CopyGeometryFrom(const Mesh& source);

    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    // The collision meshes cooked from this mesh; marked dirty by every vertex or index change.
    MeshCollisionData& GetCollisionData() { return m_CollisionData; }
    const MeshCollisionData& GetCollisionData() const { return m_CollisionData; }

    // The component this mesh was made for as its own copy; 0 otherwise.
    int32_t GetInstantiatedFor() const { return m_InstantiatedFor; }
    void SetInstantiatedFor(int32_t instanceID) { m_InstantiatedFor = instanceID; }

    void Cleanup() override;

protected:
    ~Mesh() override;

private:
    // Makes room for the channel in the given layout, keeping the others.
    void FormatChannel(int32_t channel, ChannelFormat format);
    void RemoveChannel(int32_t channel);
    void CopyChannelIn(int32_t channel, ChannelFormat format, const void* values);
    void CopyChannelOut(int32_t channel, ChannelFormat format, void* out) const;
    // Whether the per-vertex array's count fits; logs the out-of-bounds message with the name.
    bool CheckChannelCount(uint32_t count, const char* name) const;
    void UpdateSubMeshVertexRange(SubMesh& subMesh) const;
    AABB BoundsOfIndices(const SubMesh& subMesh) const;
    uint16_t MaxIndex() const;

    VertexData m_VertexData;
    std::vector<uint16_t> m_IndexBuffer;
    std::vector<SubMesh> m_SubMeshes;
    AABB m_LocalAABB{};
    bool m_IsReadable = true;
    int32_t m_InstantiatedFor = 0;
    int32_t m_MeshUsageFlags = 0;
    MeshCollisionData m_CollisionData;
};

// The mesh a component's script property hands out as the component's own: the current mesh when
// it was made for this component, else a copy named "<name> Instance" (or, for no mesh or one
// without vertices, a mesh named after the component) made for it.
Mesh* InstantiateMeshForComponent(Mesh* current, const Object& component);

// Registers the mesh and the sprite.
void RegisterMeshClasses(ClassRegistry& registry);
