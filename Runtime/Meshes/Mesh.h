#pragma once
// Mesh (class 43): the triangle-mesh asset. Vertex data of up to eight channels and a 16-bit index
// buffer cut into sub-meshes, with the bounds of the vertices, shared with jobs and the render
// thread by copy on write, uploaded to device buffers; the skin with its bind poses and the skin
// data derived from it; the editing operations scripts use, with their checks and messages.
//
// Mesh (class 43): the geometry (vertex data, a 16-bit index buffer cut into sub-meshes, bind
// poses, the skin) lives in a SharedMeshData that jobs and the render thread acquire; every change
// first copies it when anyone else holds it (UnshareMeshData), so a held record never changes. The
// device buffers live in a SharedMeshRenderingData; a record held elsewhere at upload is left with
// its buffers and the mesh makes a private one with buffers of its own, so no record deletes a
// buffer another may still draw. UploadMeshData refills the stream buffers in place and uploads the
// indices followed by triangle-list copies of strips and quads, which GetDrawRange substitutes;
// GetMeshBuffers hands drawing the streams, default streams and the declaration of the requested
// channels (nothing past four streams). Dirty bits for vertices and indices; users linked with
// AddUser hear "OnDidModifyMesh", "OnDidModifyMeshBounds" and "OnDidModifyMeshDelete". The awake
// converts byte and half channels the device cannot read to float and frees what an unreadable mesh
// without skin no longer needs (m_KeepVertices, m_KeepIndices); with a skin the streams split
// 0x83/0x7C. The editing operations keep their checks and messages (SetIndices with its 16-bit,
// collision, reserve, whole-range and keep-bounds flags, ResizeVertices, SetColors, SetBoneWeights,
// CopyTransformed). SetInterfaceVertices takes an interface vertex set whole (positions, byte
// colours, two UV sets, normals, tangents): when every count fits, the layout is made once and each
// vertex written in one pass, leaving exactly what the six setters would (one "OnDidModifyMesh";
// the bounds gathered from the positions as they are copied); otherwise it runs the setters.
// SetInterfaceGeometry leaves what Clear(true), SetInterfaceVertices and SetTriangles of sub-mesh 0
// leave: while the mesh's data is its own, holds no channel beyond the interface's and every count
// fits, the vertex block is not emptied first (the refill writes every vertex of every channel it
// keeps; a refill of as many vertices as before moves nothing) and the clear's "OnDidModifyMesh" is
// left to the refill's; otherwise it runs the three. A refill of all six channels, each given for
// every vertex, into the layout the last one left (PackedInterfaceLayout: one stream, default
// formats; VertexData::HasLayoutOf, which compares the channel records as their 32 bytes and the
// streams field by field), with whole triangles inside the vertices, reads each input once: one
// pass checks each index, narrows it into the buffer and marks its vertex (the check-and-gather
// pass SetIndices uses, handed a step that stores and marks; an index past the vertices hands the
// fill to the three steps, which empty the buffer first and report it); then each vertex is written
// at fixed places, the box gathered as it goes, and the sub-mesh takes its range from the pass and
// the mesh's box when it names every vertex (else its own, from the stored indices). Users hear
// what the vertices and then the triangles would send. SetIndices' check of the indices also
// gathers the sub-mesh's vertex range and box, so the stored indices are not walked again; with
// kIndicesVertexBoundsCurrent it only marks the vertices named, and a sub-mesh naming every vertex
// takes the mesh's box. A last sub-mesh's indices replace the buffer's end in one pass.
// InstantiateMeshForFilter gives a filter its own mesh ("<name> Instance", sharing the source's
// geometry until either edits it, or a new mesh named after the filter). RecalculateNormals runs
// RecalculateNormalsKernel (area-weighted face normals over stride iterators; a triangle naming a
// vertex past the count adds nothing) on the float positions and normals in place. Skin data
// derived on demand (GetSkinInfluences of 4, 2 or 1 bones a vertex, the two-bone and one-bone forms
// kept in the shared record; GetSkinBuffer device buffers dropped by every upload; GetBoneBounds,
// one bind-space box per bind pose, empty with "Bone influences index is not within the number of
// bones." while an index is outside the bind poses), all emptied by ClearSkinCaches when the skin
// or bind poses change and at the awake. Clear of a record someone holds (a canvas renderer keeps
// the last geometry it was set) leaves it to them and goes on with a new record holding only what a
// clear keeps (bind poses, blend shapes, the layout when asked): nothing is copied to be thrown
// away. The bounds read float positions in place (other formats through one converted copy).
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Math/VertexTransformKernels.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Meshes/BlendShapeData.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Geometry/MinMaxAABB.h"
#include "Runtime/Meshes/MeshCollisionData.h"
#include "Runtime/Meshes/MeshCompression.h"
#include "Runtime/Meshes/VertexData.h"

class ClassRegistry;
class GfxDevice;
class MeshVertexFormat;
class VertexDeclaration;
struct ColorRGBA32;
struct ColorRGBAf;

struct SubMesh
{
    int32_t topology = kPrimitiveTriangles;
    uint32_t firstByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    // Where the triangle-list copy of a strip or quads lies in the device index buffer.
    uint32_t triangulatedFirstByte = 0;
    uint32_t triangulatedIndexCount = 0;
    AABB localAABB{};

    static const char* GetTypeString() { return "SubMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// The draw range of a sub-mesh: quads (or, asked for, strips) from their triangle-list copy.
DrawBuffersRange GetSubMeshDrawRange(const SubMesh& subMesh, bool trianglesForStrips);

// The two-bone form (BoneInfluence2 of the skinning kernels) holds two of a vertex's influences,
// their weights scaled to sum to one.
static_assert(sizeof(BoneInfluence) == 32 && sizeof(BoneInfluence2) == 16);

// The geometry, shared by reference count with jobs and the render thread; the mesh copies it
// before every change while anyone else holds it.
class SharedMeshData : public ThreadSharedObject
{
public:
    SharedMeshData() = default;
    SharedMeshData(const SharedMeshData& other);

    // Every copy made since start, for tests and benchmarks that show edits copy nothing.
    static uint64_t GetCopyCount();

    VertexData vertexData;
    // Every sub-mesh's indices, one after another.
    std::vector<uint16_t> indexBuffer;
    std::vector<SubMesh> subMeshes;
    std::vector<Matrix4x4f> bindPose;
    BlendShapeData shapes;
    // One per vertex, or empty.
    std::vector<BoneInfluence> skin;
    // The skin reduced to two bones and to one bone a vertex, made on demand.
    std::vector<BoneInfluence2> twoBoneSkin;
    std::vector<int32_t> oneBoneSkin;
};

inline constexpr int32_t kMeshStreamCount = 4;

// The device buffers made from the geometry. Each record owns its buffers: the last release
// deletes them on the device that made them.
class SharedMeshRenderingData : public ThreadSharedObject
{
public:
    SharedMeshRenderingData() = default;
    ~SharedMeshRenderingData() override;
    void DeleteBuffers();

    GfxDevice* device = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    std::array<VertexStream, kMeshStreamCount> streams{};
    const MeshVertexFormat* vertexFormat = nullptr;
};

// What drawing binds: the mesh's streams, an additional mesh's, then a default stream for each
// kind of required channel that none provides.
struct MeshBuffers
{
    static constexpr uint32_t kMaxStreams = kMeshStreamCount + 2;

    GfxBuffer* indexBuffer = nullptr;
    uint32_t streamCount = 0;
    std::array<VertexStream, kMaxStreams> streams{};
    VertexDeclaration* declaration = nullptr;
};

class Mesh : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Mesh, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
    // Unpacking writes the geometry as a whole.
    friend struct CompressedMesh;

public:
    static constexpr uint32_t kMaxVertexCount = 65535;
    static constexpr int32_t kStoredVersion = 8;
    // Option of a transfer that stores and reads every mesh plain, whatever its compression level.
    static constexpr uint32_t kTransferMeshesUncompressed = 0x4000;
    // Bits of "m_MeshUsageFlags": collision meshes to cook right after reading.
    enum MeshUsageFlags : int32_t
    {
        kMeshUsageConvexCollision = 2,
        kMeshUsageTriangleCollision = 4,
    };
    enum StateFlags : uint8_t
    {
        kVerticesDirty = 1 << 0,
        kIndicesDirty = 1 << 1,
        kDynamic = 1 << 2,
        kStreamHint = 1 << 3,
        kColorsInDeviceOrder = 1 << 4,
    };
    enum SetIndicesFlags : uint32_t
    {
        kIndices16Bit = 1,
        kIndicesMarkCollisionDirty = 4,
        kIndicesReserveOnly = 8,
        kIndicesWholeMeshRange = 16,
        kIndicesKeepBounds = 32,
        // The mesh's box is that of its vertices as they are (just set): a sub-mesh naming every
        // vertex takes it without reading the positions again.
        kIndicesVertexBoundsCurrent = 64,
    };

    // A mesh made at run time is readable and has one empty triangle sub-mesh.
    Mesh(MemoryLabel label, ObjectCreationMode mode);

    // Whether scripts may read and write its data.
    bool IsReadable() const { return m_IsReadable; }
    void SetIsReadable(bool readable) { m_IsReadable = readable; }
    void SetKeepVertices(bool keep) { m_KeepVertices = keep; }
    void SetKeepIndices(bool keep) { m_KeepIndices = keep; }
    uint8_t GetStateFlags() const { return m_StateFlags; }
    void MarkDynamic() { m_StateFlags |= kDynamic; }

    const VertexData& GetVertexData() const { return m_SharedData->vertexData; }
    uint32_t GetVertexCount() const { return GetVertexData().GetVertexCount(); }
    bool HasChannel(int32_t channel) const { return GetVertexData().HasChannel(channel); }
    const AABB& GetLocalAABB() const { return m_LocalAABB; }
    uint32_t GetSubMeshCount() const { return uint32_t(m_SharedData->subMeshes.size()); }
    const SubMesh& GetSubMesh(uint32_t index) const { return m_SharedData->subMeshes[index]; }
    // Every sub-mesh's indices, one after another.
    const std::vector<uint16_t>& GetIndexBuffer() const { return m_SharedData->indexBuffer; }
    const std::vector<BoneInfluence>& GetSkin() const { return m_SharedData->skin; }
    const BlendShapeData& GetBlendShapeData() const { return m_SharedData->shapes; }
    void SetBlendShapeData(const BlendShapeData& shapes);
    // Compression level of the stored form: 0 plain, 1 to 3 ever fewer bits.
    uint8_t GetMeshCompression() const { return m_MeshCompression; }
    void SetMeshCompression(uint8_t level) { m_MeshCompression = level; }
    const std::vector<uint32_t>& GetBoneNameHashes() const { return m_BoneNameHashes; }
    void SetBoneNameHashes(std::vector<uint32_t> hashes) { m_BoneNameHashes = std::move(hashes); }
    uint32_t GetRootBoneNameHash() const { return m_RootBoneNameHash; }
    void SetRootBoneNameHash(uint32_t hash) { m_RootBoneNameHash = hash; }
    // Null for an empty index buffer or a sub-mesh starting at or beyond its end.
    const uint16_t* GetSubMeshIndexData(uint32_t subMesh) const;
    // Triangles of every sub-mesh by its topology (quads two per four indices).
    int32_t GetPrimitiveCount() const;

    // Sharing: the caller releases with ThreadSharedObject::Release and kMemVertexData.
    SharedMeshData* AcquireSharedMeshData() const;
    SharedMeshRenderingData* AcquireRenderingData() const;
    // Copy on write: a private copy when anyone else holds the record.
    void UnshareMeshData();

    // Users hear "OnDidModifyMesh", "OnDidModifyMeshBounds" and "OnDidModifyMeshDelete".
    void AddUser(ListNode<Object>& node) { node.InsertAfter(m_Users); }
    void SetChannelsDirty(uint32_t changedChannels, bool indicesChanged);

    // Creates or refills the device buffers from the geometry and clears the dirty bits.
    void UploadMeshData();
    // The buffers and declaration for a draw; false (and an empty result) before there is anything
    // to draw. Uploads first when dirty and the CPU copy is still there.
    bool GetMeshBuffers(MeshBuffers& out, uint32_t requiredChannels, const Mesh* additionalStreams = nullptr,
                        bool appendOnly = false);
    DrawBuffersRange GetDrawRange(uint32_t subMesh, bool trianglesForStrips = false) const
    {
        return GetSubMeshDrawRange(GetSubMesh(subMesh), trianglesForStrips);
    }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Cooks the collision meshes the usage flags ask for that the stored bytes did not give.
    void AwakeAfterRead() override;

    // Setters. A count that cannot be the mesh's logs and changes nothing; null values or a count
    // of 0 remove the channel (positions excepted).
    void SetVertices(const Vector3f* positions, uint32_t count);
    void SetNormals(const Vector3f* normals, uint32_t count);
    void SetTangents(const Vector4f* tangents, uint32_t count);
    // UV set 0..3 with dimension 1..4 (anything else does nothing): dimension floats per vertex.
    void SetUVs(uint32_t uvSet, const float* values, uint32_t dimension, uint32_t count);
    void SetColors32(const ColorRGBA32* colors, uint32_t count);
    void SetColors(const ColorRGBAf* colors, uint32_t count);
    // The arrays of an interface vertex set, each with its own count (null or 0: no such channel).
    struct InterfaceVertexArrays
    {
        template <class T>
        struct Array
        {
            const T* values = nullptr;
            uint32_t count = 0;
        };
        Array<Vector3f> positions;
        Array<ColorRGBA32> colors;
        Array<Vector2f> uv0, uv1;
        Array<Vector3f> normals;
        Array<Vector4f> tangents;
    };
    // What SetVertices and then SetColors32, SetUVs of sets 0 and 1 (two floats), SetNormals and
    // SetTangents leave, in one pass: when every count is 0 or the positions', the layout is made
    // once and each vertex written whole (an interface mesh refilled every frame); otherwise the
    // setters run one by one, with their messages.
    void SetInterfaceVertices(const InterfaceVertexArrays& arrays);
    // What Clear(true), SetInterfaceVertices and SetTriangles of sub-mesh 0 leave, one after
    // another (an interface mesh rebuilt every frame). While the mesh's data is its own, holds no
    // channel beyond the interface's and every count is 0 or the positions', the vertex block is
    // not emptied first: the refill writes every vertex of every channel it keeps, and a refill of
    // as many vertices as before moves nothing.
    void SetInterfaceGeometry(const InterfaceVertexArrays& arrays, const uint32_t* indices, uint32_t indexCount);
    // False (and the skin unchanged) for a count other than 0 or the vertex count.
    bool SetBoneWeights(const BoneInfluence* weights, uint32_t count);
    // The inverse bind matrices, one per bone.
    const std::vector<Matrix4x4f>& GetBindPoses() const { return m_SharedData->bindPose; }
    void SetBindPoses(const Matrix4x4f* bindPoses, uint32_t count);
    // Changes the vertex count and channel set: new channels in their default formats, the forced
    // ones in the given formats; new vertices and channels are zero bytes.
    void ResizeVertices(uint32_t count, uint32_t channels, uint32_t forcedChannels = 0,
                        const ChannelFormats& forcedFormats = DefaultChannelFormats());

    // Where a channel's values lie for writing: vertex 0's value and the step to the next vertex
    // (the end is the same at the vertex count); (none, 0) when the channel is absent, of another
    // format or of fewer components.
    using ChannelIterator = StrideIterator<uint8_t>;
    ChannelIterator GetChannelIterator(int32_t channel, uint8_t format, uint8_t leastDimension);

    // Getters: the caller's array has room for the vertex count; the channel is converted from
    // its stored format. Nothing is written when the channel is absent.
    void GetVertices(Vector3f* out) const;
    void GetNormals(Vector3f* out) const;
    void GetTangents(Vector4f* out) const;
    void GetUVs(uint32_t uvSet, float* out, uint32_t dimension) const;
    void GetColors32(ColorRGBA32* out) const;
    void GetColors(ColorRGBAf* out) const;

    // Indices of one sub-mesh (32-bit, or 16-bit with kIndices16Bit), checked (messages beginning
    // "Failed setting triangles."); false leaves the sub-mesh unchanged.
    bool SetIndices(const void* indices, uint32_t count, uint32_t subMesh, int32_t topology, uint32_t flags);
    bool SetTriangles(const uint32_t* indices, uint32_t count, uint32_t subMesh)
    {
        return SetIndices(indices, count, subMesh, kPrimitiveTriangles, kIndicesMarkCollisionDirty);
    }
    // The stored indices of one sub-mesh; an index out of range logs and leaves the list empty.
    void GetIndices(std::vector<uint32_t>& out, uint32_t subMesh) const;
    // The triangles of every sub-mesh in order (quads and strips as triangles).
    void GetTriangles(std::vector<uint32_t>& out) const;
    void SetSubMeshCount(uint32_t count, bool recalculateBounds);

    void RecalculateBounds();
    void SetBounds(const AABB& bounds);
    void RecalculateNormals();
    // Leaves one empty sub-mesh and no vertices; keepVertexLayout keeps the channel set.
    void Clear(bool keepVertexLayout);
    // Takes the other mesh's geometry (shared until either changes it) and bounds.
    void CopyGeometryFrom(const Mesh& source);
    // Makes this mesh the source transformed by the matrix (normals and tangents renormalised).
    void CopyTransformed(const Mesh& source, const Matrix4x4f& transform);

    // Skin data derived on demand and kept until ClearSkinCaches. Influences of 4 (BoneInfluence),
    // 2 (BoneInfluence2) or 1 (bone index) bones a vertex; null for an empty skin or another count.
    const void* GetSkinInfluences(int32_t bonesPerVertex);
    // The influences as a device vertex buffer, made after the pending upload and kept until the
    // next; null without influences or without an index buffer.
    VertexBuffer* GetSkinBuffer(int32_t bonesPerVertex);
    // Whether every bone index of the skin is 0 or more and below the count (the largest index is
    // found once per skin).
    bool CheckBoneIndices(uint32_t bindPoseCount);
    // One box per bind pose of the positions its bone moves, in bind space; empty (with an error
    // each time it is asked for) while a bone index is outside the bind poses.
    const std::vector<MinMaxAABB>& GetBoneBounds();
    void ReleaseSkinBuffers();
    // Empties every form derived from the skin and the bind poses.
    void ClearSkinCaches();

    int32_t GetMeshUsageFlags() const { return m_MeshUsageFlags; }
    void SetMeshUsageFlags(int32_t flags) { m_MeshUsageFlags = flags; }
    // The collision meshes cooked from this mesh; marked dirty by every position or index change.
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
    // Sets the channel from the values or, without values, removes it; false (nothing changed) for a
    // count other than the vertex count.
    bool ReplaceChannel(int32_t channel, ChannelFormat format, const void* values, uint32_t count, const char* name);
    // Whether the per-vertex array's count fits; logs the out-of-bounds message with the name.
    bool CheckChannelCount(uint32_t count, const char* name) const;
    void UpdateSubMeshVertexRange(SubMesh& subMesh) const;
    AABB BoundsOfIndices(const SubMesh& subMesh) const;
    // What RecalculateBounds does once the vertices' bounds are known: the mesh's box, each
    // sub-mesh's from its indices, the message.
    void SetBoundsOfVertices(const MinMaxAABB& bounds);
    // SetInterfaceVertices of a mesh whose index buffer is empty; `refill` bounds it for any count
    // but 0, as a mesh emptied before would be. True when the mesh's box was set from the vertices.
    bool WriteInterfaceVertices(const InterfaceVertexArrays& arrays, bool refill);
    uint16_t MaxIndex() const;
    // Stream masks for a re-layout: fixed (0x83, 0x7C) once there is a skin.
    StreamMasks GetStreamSplit() const;
    // Byte and half channels become float where the device reads neither.
    void ConvertToDeviceFormats();
    void UnshareRenderingData();
    void UploadIndices(SharedMeshRenderingData& rendering, GfxDevice& device);
    void SendToUsers(const struct MessageIdentifier& message);
    VertexData& EditVertexData() { return m_SharedData->vertexData; }
    // The skin forms the mesh itself keeps: bone bounds, the largest bone index, skin buffers.
    void ResetMeshSkinCaches();

    // What in stored geometry does not fit together (sub-mesh ranges and indices within the
    // buffers, the skin and blend shapes within the vertices); null when it all fits.
    const char* FindStoredGeometryFault() const;
    // What a read leaves after a stored fault: no vertices and one empty sub-mesh.
    void ResetToEmptyMesh();

    SharedMeshData* m_SharedData;
    SharedMeshRenderingData* m_RenderingData;
    std::vector<uint32_t> m_BoneNameHashes;
    uint32_t m_RootBoneNameHash = 0;
    uint8_t m_MeshCompression = 0;
    bool m_IsReadable = true;
    bool m_KeepVertices = false;
    bool m_KeepIndices = false;
    uint8_t m_StateFlags = kVerticesDirty | kIndicesDirty;
    AABB m_LocalAABB{};
    int32_t m_InstantiatedFor = 0;
    int32_t m_MeshUsageFlags = 0;
    MeshCollisionData m_CollisionData;
    ListNode<Object> m_Users;
    std::vector<MinMaxAABB> m_BoneBounds;
    // -1 not yet found, -2 the skin holds a negative index.
    int32_t m_MaxBoneIndex = -1;
    // For 4, 2 and 1 bones a vertex, on the device that made them.
    std::array<VertexBuffer*, 3> m_SkinBuffers{};
    GfxDevice* m_SkinBufferDevice = nullptr;
};

// Area-weighted vertex normals of a triangle list: each triangle adds its unnormalised face normal to
// its three vertices, then every sum is normalised (a zero sum stays zero). A triangle naming a
// vertex past the count adds nothing.
void RecalculateNormalsKernel(StrideIterator<const Vector3f> positions, const uint32_t* triangles,
                              uint32_t vertexCount, uint32_t triangleCount, StrideIterator<Vector3f> normals);

// The mesh a filter's script property hands out as the filter's own: the current mesh when it
// was made for this filter, else a copy named "<name> Instance" (or, for no mesh or one without
// vertices, a mesh named after the filter) made for it.
Mesh* InstantiateMeshForFilter(Mesh* current, const Object& filter);

// Registers the mesh and the sprite.
void RegisterMeshClasses(ClassRegistry& registry);
