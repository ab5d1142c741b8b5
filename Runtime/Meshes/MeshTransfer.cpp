// The stored form of a mesh in every transfer kind: the fields in their stored order, the
// compressed geometry in place of the plain one, the other byte order, and the checks a read
// runs before the mesh takes stored geometry.
//
// The mesh's stored form (version 8) in every transfer kind, one body: sub-meshes (version 2,
// stored order apart from memory order), blend shapes, bind poses (row by row), bone name hashes,
// compression level, flags, then the index buffer as bytes, the skin and the vertex data, which
// levels 1 to 3 store empty with m_CompressedMesh in their place (built at write with the level's
// row; option 0x4000 and any other level store plain), the bounds, usage flags and the cooked
// collision arrays (written empty; read, each non-empty one becomes a physics mesh through
// IPhysics::CreatePhysicsMeshFromBytes). Reads of the other byte order turn index pairs and vertex
// components around; the checked read converts the per-channel arrays of version 5 and older
// through GetChannelIterator, takes version-1 sub-meshes' strip flag, and decompresses only a
// stored compressed mesh. Every read checks stored geometry before keeping it (channel records and
// data size against the layout, sub-mesh ranges and indices against the buffers, skin and blend
// shapes against the vertices): a fault logs one error naming the mesh (the compressed path's own
// message there) and leaves no vertices and one empty sub-mesh. The benchmarks read a 65,535-vertex
// mesh beside a memcpy of its bytes and the checked read beside the read kind.
#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/PackedBitVectorTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/AlignedByteArray.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"

// Four weights then four bone indices, as in memory: arrays of them move as one block.
template <>
struct SerializeTraits<BoneInfluence>
{
    static const char* GetTypeString() { return "BoneInfluence"; }
    static constexpr bool kIsPlainValue = true;
    static constexpr bool kMatchAnyType = false;
    template <class TransferFunction>
    static void Transfer(BoneInfluence& influence, TransferFunction& transfer)
    {
        static constexpr const char* kWeightNames[] = {"weight[0]", "weight[1]", "weight[2]", "weight[3]"};
        static constexpr const char* kBoneNames[] = {"boneIndex[0]", "boneIndex[1]", "boneIndex[2]", "boneIndex[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(influence.weight[i], kWeightNames[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(influence.boneIndex[i], kBoneNames[i]);
    }
};

// The 16-bit index buffer as the byte array it is stored as, read and written in place.
struct IndexBufferBytes
{
    explicit IndexBufferBytes(std::vector<uint16_t>& stored) : indices(stored), byteCount(stored.size() * 2) {}
    uint8_t* data() { return reinterpret_cast<uint8_t*>(indices.data()); }
    size_t size() const { return byteCount; }
    bool empty() const { return byteCount == 0; }
    // An odd count gets room for its last byte; the reader then finds the count odd.
    void resize(size_t bytes)
    {
        indices.resize((bytes + 1) / 2);
        byteCount = bytes;
    }
    uint8_t& operator[](size_t index) { return data()[index]; }
    uint8_t* begin() { return data(); }
    uint8_t* end() { return data() + byteCount; }

    std::vector<uint16_t>& indices;
    size_t byteCount;
};

template <>
struct SerializeTraits<IndexBufferBytes> : VectorSerializeTraits<IndexBufferBytes>
{
};

namespace {

constexpr uint32_t kMeshFieldFlags = 0x1;
// Meta flag of the three-float vectors inside the mesh's records.
constexpr uint32_t kVectorFieldFlags = 0x200000;
constexpr uint8_t kMaxStoredStream = 3;
constexpr uint8_t kMaxStoredFormat = kChannelFormatByte;
constexpr uint8_t kMaxStoredDimension = 4;

// The mesh's boxes: the shared "AABB" form with its two vectors flagged as the mesh's records flag
// every three-float vector.
struct FlaggedBoxField
{
    AABB& box;
    static const char* GetTypeString() { return "AABB"; }
    static constexpr bool kMatchAnyType = true;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(box.m_Center, "m_Center", kVectorFieldFlags);
        transfer.Transfer(box.m_Extent, "m_Extent", kVectorFieldFlags);
    }
};

template <class TransferFunction>
void TransferBox(TransferFunction& transfer, AABB& box, const char* name, uint32_t flags = 0)
{
    FlaggedBoxField field{box};
    transfer.Transfer(field, name, flags);
}

struct CompressedMeshField
{
    CompressedMesh& mesh;
    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferPacked<PackedFloatsField>(transfer, mesh.m_Vertices, "m_Vertices");
        TransferPacked<PackedFloatsField>(transfer, mesh.m_UV, "m_UV");
        TransferPacked<PackedFloatsField>(transfer, mesh.m_Normals, "m_Normals");
        TransferPacked<PackedFloatsField>(transfer, mesh.m_Tangents, "m_Tangents");
        TransferPacked<PackedIntsField>(transfer, mesh.m_Weights, "m_Weights");
        TransferPacked<PackedIntsField>(transfer, mesh.m_NormalSigns, "m_NormalSigns");
        TransferPacked<PackedIntsField>(transfer, mesh.m_TangentSigns, "m_TangentSigns");
        TransferPacked<PackedFloatsField>(transfer, mesh.m_FloatColors, "m_FloatColors");
        TransferPacked<PackedIntsField>(transfer, mesh.m_BoneIndices, "m_BoneIndices");
        TransferPacked<PackedIntsField>(transfer, mesh.m_Triangles, "m_Triangles");
        transfer.Transfer(mesh.m_UVInfo, "m_UVInfo");
    }
};

// Level 1 to 3 without the uncompressed option; any other level is stored plain.
bool UsesCompressedPath(uint8_t level, const TransferBase& transfer)
{
    MeshCompressionBits bits{};
    return !transfer.HasFlag(Mesh::kTransferMeshesUncompressed) && GetMeshCompressionBits(level, bits);
}

bool StoredChannelRecordFits(const ChannelInfo& record)
{
    return record.stream <= kMaxStoredStream && record.format <= kMaxStoredFormat &&
           record.dimension <= kMaxStoredDimension;
}

void SwapIndexBytes(std::vector<uint16_t>& indices)
{
    for (uint16_t& index : indices)
        SwapEndianBytes(index);
}

// Copies min(vertex count, values) values into a channel that has the format and at least the
// components; a channel without them gets nothing.
template <class Value>
void CopyIntoChannel(Mesh& mesh, int32_t channel, uint8_t format, uint8_t dimension, const std::vector<Value>& values)
{
    const Mesh::ChannelIterator at = mesh.GetChannelIterator(channel, format, dimension);
    if (!at.pointer)
        return;
    const size_t count = std::min<size_t>(mesh.GetVertexCount(), values.size());
    for (size_t i = 0; i < count; ++i)
        std::memcpy(&at[i], &values[i], sizeof(Value));
}

// Meshes of version 5 and older stored one array per channel in place of the vertex data.
void TransferLegacyVertexArrays(Mesh& mesh, CheckedReadTransfer& transfer)
{
    std::vector<Vector3f> positions, normals;
    std::vector<Vector2f> uv0, uv1;
    std::vector<Vector4f> tangents;
    std::vector<ColorRGBA32> colors;
    transfer.Transfer(positions, "m_Vertices", kMeshFieldFlags);
    transfer.Transfer(uv0, "m_UV", kMeshFieldFlags);
    transfer.Transfer(uv1, "m_UV1", kMeshFieldFlags);
    transfer.Transfer(tangents, "m_Tangents", kMeshFieldFlags);
    transfer.Transfer(normals, "m_Normals", kMeshFieldFlags);
    transfer.Transfer(colors, "m_Colors", kMeshFieldFlags);
    uint32_t channels = 0;
    const std::pair<bool, int32_t> present[] = {
        {!positions.empty(), kShaderChannelVertex}, {!normals.empty(), kShaderChannelNormal},
        {!colors.empty(), kShaderChannelColor},     {!uv0.empty(), kShaderChannelTexCoord0},
        {!uv1.empty(), kShaderChannelTexCoord1},    {!tangents.empty(), kShaderChannelTangent}};
    for (const auto& [stored, channel] : present)
        if (stored)
            channels |= ChannelBit(channel);
    mesh.ResizeVertices(uint32_t(std::min<size_t>(positions.size(), Mesh::kMaxVertexCount)), channels);
    CopyIntoChannel(mesh, kShaderChannelVertex, kChannelFormatFloat, 3, positions);
    CopyIntoChannel(mesh, kShaderChannelNormal, kChannelFormatFloat, 3, normals);
    CopyIntoChannel(mesh, kShaderChannelTexCoord0, kChannelFormatFloat, 2, uv0);
    CopyIntoChannel(mesh, kShaderChannelTexCoord1, kChannelFormatFloat, 2, uv1);
    CopyIntoChannel(mesh, kShaderChannelTangent, kChannelFormatFloat, 4, tangents);
    CopyIntoChannel(mesh, kShaderChannelColor, kChannelFormatColor, 4, colors);
}

} // namespace

template <class TransferFunction>
void ChannelInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(stream, "stream");
    transfer.Transfer(offset, "offset");
    transfer.Transfer(format, "format");
    transfer.Transfer(dimension, "dimension");
}

template <class TransferFunction>
void VertexData::Transfer(TransferFunction& transfer)
{
    uint32_t channels = m_CurrentChannels;
    uint32_t vertexCount = m_VertexCount;
    std::vector<ChannelInfo> records(m_Channels.begin(), m_Channels.end());
    transfer.Transfer(channels, "m_CurrentChannels");
    transfer.Transfer(vertexCount, "m_VertexCount");
    transfer.Transfer(records, "m_Channels");
    int32_t dataSize = m_Data.empty() ? 0 : int32_t(m_DataSize);
    transfer.TransferTypelessHeader(dataSize, "m_DataSize");
    if constexpr (TransferFunction::kIsReading)
    {
        // Counts beyond a mesh's would overflow the layout's byte size.
        bool fits = vertexCount <= Mesh::kMaxVertexCount &&
                    std::all_of(records.begin(), records.end(), StoredChannelRecordFits);
        if (fits)
            SetStoredLayout(channels, vertexCount, records.data(), records.size());
        else
            *this = VertexData{};
        // A stored block must be the layout's whole data; none at all keeps the layout alone.
        fits = fits && (dataSize == 0 || uint32_t(dataSize) == m_DataSize);
        m_StoredLayoutFits = fits;
        uint8_t* destination = nullptr;
        if (fits && dataSize > 0)
        {
            // The read writes every data byte (zeros where the source falls short): only the
            // spare bytes are set here.
            m_Data.resize(size_t(dataSize) + kSpareBytes);
            std::fill(m_Data.end() - kSpareBytes, m_Data.end(), uint8_t(0));
            destination = m_Data.data();
        }
        else if (!std::is_same_v<TransferFunction, CheckedReadTransfer> ||
                 m_Data.size() != size_t(m_DataSize) + kSpareBytes)
            // Only a checked read of data without a block keeps the one it had, when it still fits.
            m_Data = {};
        transfer.TransferTypelessBytes(dataSize, destination);
    }
    else
        transfer.TransferTypelessBytes(dataSize, GetData());
}

template <class TransferFunction>
void SubMesh::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(firstByte, "firstByte");
    transfer.Transfer(indexCount, "indexCount");
    transfer.Transfer(topology, "topology");
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    TransferBox(transfer, localAABB, "localAABB");
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
    {
        // Version 1 stored a strip flag; one stored without it reads as triangles.
        if (transfer.IsVersion(1))
        {
            uint32_t isTriStrip = 0;
            transfer.Transfer(isTriStrip, "isTriStrip");
            topology = isTriStrip ? kPrimitiveTriangleStrip : kPrimitiveTriangles;
        }
    }
}

template <class TransferFunction>
void BlendShapeVertex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertex, "vertex", kVectorFieldFlags);
    transfer.Transfer(normal, "normal", kVectorFieldFlags);
    transfer.Transfer(tangent, "tangent", kVectorFieldFlags);
    transfer.Transfer(index, "index");
}

template <class TransferFunction>
void MeshBlendShape::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstVertex, "firstVertex");
    transfer.Transfer(vertexCount, "vertexCount");
    transfer.Transfer(hasNormals, "hasNormals");
    transfer.Transfer(hasTangents, "hasTangents");
    transfer.Align();
}

template <class TransferFunction>
void MeshBlendShapeChannel::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(name, "name");
    transfer.Transfer(nameHash, "nameHash");
    transfer.Transfer(frameIndex, "frameIndex");
    transfer.Transfer(frameCount, "frameCount");
}

template <class TransferFunction>
void BlendShapeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(vertices, "vertices");
    transfer.Transfer(shapes, "shapes");
    transfer.Transfer(channels, "channels");
    transfer.Transfer(fullWeights, "fullWeights");
}

template <class TransferFunction>
void Mesh::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kStoredVersion);
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
        return;
    else
    {
        constexpr bool kReading = TransferFunction::kIsReading;
        constexpr bool kChecked = std::is_same_v<TransferFunction, CheckedReadTransfer>;
        // The kinds that store the mesh's values (the type tree only names them).
        constexpr bool kStoring = !kReading && !std::is_same_v<TransferFunction, TypeTreeTransfer>;
        UnshareMeshData();
        // Colours travel as the bytes the channel holds; a read keeps the order bit as it was.
        const uint8_t colorOrder = m_StateFlags & kColorsInDeviceOrder;
        SharedMeshData& data = *m_SharedData;
        transfer.Transfer(data.subMeshes, "m_SubMeshes", kMeshFieldFlags);
        transfer.Transfer(data.shapes, "m_Shapes", kMeshFieldFlags);
        transfer.Transfer(data.bindPose, "m_BindPose", kMeshFieldFlags);
        transfer.Transfer(m_BoneNameHashes, "m_BoneNameHashes", kMeshFieldFlags);
        transfer.Transfer(m_RootBoneNameHash, "m_RootBoneNameHash", kMeshFieldFlags);
        transfer.Transfer(m_MeshCompression, "m_MeshCompression", kMeshFieldFlags);
        transfer.Transfer(m_IsReadable, "m_IsReadable", kMeshFieldFlags);
        transfer.Transfer(m_KeepVertices, "m_KeepVertices", kMeshFieldFlags);
        transfer.Transfer(m_KeepIndices, "m_KeepIndices", kMeshFieldFlags);
        transfer.Align();

        const bool compressedPath = UsesCompressedPath(m_MeshCompression, transfer);
        // The compressed path stores the plain fields empty and reads them into throwaways.
        std::vector<uint16_t> emptyIndices;
        std::vector<BoneInfluence> emptySkin;
        VertexData emptyVertexData;
        IndexBufferBytes indexBytes(compressedPath ? emptyIndices : data.indexBuffer);
        std::vector<BoneInfluence>& skin = compressedPath ? emptySkin : data.skin;
        VertexData& vertexData = compressedPath ? emptyVertexData : data.vertexData;
        TransferAlignedBytes(transfer, indexBytes, "m_IndexBuffer", kMeshFieldFlags);
        const char* fault = nullptr;
        if (kReading && !compressedPath)
        {
            if (indexBytes.size() % sizeof(uint16_t) != 0)
            {
                fault = "an odd index byte count";
                data.indexBuffer.clear();
            }
            if (ReadsOtherByteOrder(transfer))
                SwapIndexBytes(data.indexBuffer);
        }
        transfer.Transfer(skin, "m_Skin", kMeshFieldFlags);
        bool legacyArrays = false;
        if constexpr (kChecked)
            legacyArrays = !compressedPath && transfer.IsVersionAtMost(5);
        if (legacyArrays)
        {
            if constexpr (kChecked)
                TransferLegacyVertexArrays(*this, transfer);
        }
        else
            transfer.Transfer(vertexData, "m_VertexData", kMeshFieldFlags);
        transfer.Align();
        if constexpr (kReading)
        {
            if (!compressedPath && !legacyArrays)
            {
                if (!fault && !vertexData.StoredLayoutFits())
                    fault = "vertex channels that do not describe their data";
                if (ReadsOtherByteOrder(transfer))
                    vertexData.SwapBytes();
            }
        }

        CompressedMesh compressed;
        if (kStoring && compressedPath)
        {
            MeshCompressionBits bits{};
            GetMeshCompressionBits(m_MeshCompression, bits);
            CompressMesh(compressed, *this, bits);
            if (!data.skin.empty())
                CompressSkinWeights(compressed, data.skin.data(), uint32_t(data.skin.size()));
        }
        CompressedMeshField compressedField{compressed};
        transfer.Transfer(compressedField, "m_CompressedMesh", kMeshFieldFlags);
        if constexpr (kReading)
        {
            bool stored = true;
            if constexpr (kChecked)
                stored = transfer.DidReadLastField();
            // A failed decompression has named its fault already.
            const bool unpacked = !compressedPath || !stored || compressed.Decompress(*this);
            if (unpacked && !fault)
                fault = FindStoredGeometryFault();
            if (fault && compressedPath)
                KV_LOG_ERROR_OBJECT("Corrupt compressed mesh", GetInstanceID());
            else if (fault)
                KV_LOG_ERROR_OBJECT(
                    FormatString("Mesh '%s' has corrupt stored geometry (%s); it is left empty", GetName(), fault)
                        .c_str(),
                    GetInstanceID());
            if (!unpacked || fault)
                ResetToEmptyMesh();
            ClearSkinCaches();
            m_StateFlags = uint8_t((m_StateFlags & ~kColorsInDeviceOrder) | colorOrder);
        }

        TransferBox(transfer, m_LocalAABB, "m_LocalAABB", kMeshFieldFlags);
        transfer.Transfer(m_MeshUsageFlags, "m_MeshUsageFlags", kMeshFieldFlags);
        // Cooked collision bytes are written empty and, read, become physics meshes at once.
        dynamic_array<uint8_t> bakedConvex(kMemGeometry);
        dynamic_array<uint8_t> bakedTriangles(kMemGeometry);
        TransferAlignedBytes(transfer, bakedConvex, "m_BakedConvexCollisionMesh", kMeshFieldFlags);
        TransferAlignedBytes(transfer, bakedTriangles, "m_BakedTriangleCollisionMesh", kMeshFieldFlags);
        if constexpr (kReading)
            m_CollisionData.AdoptBaked(bakedConvex.data(), uint32_t(bakedConvex.size()), bakedTriangles.data(),
                                       uint32_t(bakedTriangles.size()));
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Mesh)

void Mesh::AwakeAfterRead()
{
    Super::AwakeAfterRead();
    m_CollisionData.Prebuild(*this);
}

const char* Mesh::FindStoredGeometryFault() const
{
    const SharedMeshData& data = *m_SharedData;
    const uint32_t vertexCount = data.vertexData.GetVertexCount();
    const uint64_t indexBytes = uint64_t(data.indexBuffer.size()) * sizeof(uint16_t);
    for (const SubMesh& subMesh : data.subMeshes)
        if (subMesh.firstByte % 2 != 0 || uint64_t(subMesh.firstByte) + 2ull * subMesh.indexCount > indexBytes)
            return "a sub-mesh beyond the index buffer";
    if (!data.indexBuffer.empty() && *std::max_element(data.indexBuffer.begin(), data.indexBuffer.end()) >= vertexCount)
        return "an index beyond the vertices";
    if (!data.skin.empty() && data.skin.size() != vertexCount)
        return "a skin other than one influence per vertex";
    const BlendShapeData& shapes = data.shapes;
    for (const BlendShapeVertex& vertex : shapes.vertices)
        if (vertex.index >= vertexCount)
            return "a blend-shape vertex beyond the vertices";
    for (const MeshBlendShape& shape : shapes.shapes)
        if (uint64_t(shape.firstVertex) + shape.vertexCount > shapes.vertices.size())
            return "a blend shape beyond its vertices";
    for (const MeshBlendShapeChannel& channel : shapes.channels)
        if (channel.frameIndex < 0 || channel.frameCount < 0 ||
            uint64_t(channel.frameIndex) + uint64_t(channel.frameCount) > shapes.shapes.size())
            return "a blend-shape channel beyond its shapes";
    if (shapes.fullWeights.size() > shapes.channels.size())
        return "more blend-shape weights than channels";
    return nullptr;
}

void Mesh::ResetToEmptyMesh()
{
    m_SharedData->vertexData = VertexData{};
    m_SharedData->indexBuffer.clear();
    m_SharedData->subMeshes.assign(1, SubMesh{});
    m_SharedData->skin.clear();
    m_SharedData->shapes = BlendShapeData{};
}
