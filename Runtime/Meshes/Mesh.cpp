#include "Runtime/Meshes/Mesh.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Meshes/Sprite.h"

namespace
{
constexpr ChannelFormat kFloat2{kChannelFormatFloat, 2};
constexpr ChannelFormat kFloat3{kChannelFormatFloat, 3};
constexpr ChannelFormat kFloat4{kChannelFormatFloat, 4};
constexpr ChannelFormat kColor4{kChannelFormatColor, 4};

const char* const kUVNames[] = {"uv", "uv2", "uv3", "uv4"};

// The box of the positions the indices name, or of all positions without indices.
class BoundsBuilder
{
public:
    void Add(const Vector3f& p)
    {
        m_Min = m_Empty ? p : Vector3f(std::min(m_Min.x, p.x), std::min(m_Min.y, p.y), std::min(m_Min.z, p.z));
        m_Max = m_Empty ? p : Vector3f(std::max(m_Max.x, p.x), std::max(m_Max.y, p.y), std::max(m_Max.z, p.z));
        m_Empty = false;
    }
    AABB Get() const
    {
        if (m_Empty)
            return AABB{};
        return AABB{(m_Max + m_Min) * 0.5f, (m_Max - m_Min) * 0.5f};
    }

private:
    bool m_Empty = true;
    Vector3f m_Min, m_Max;
};

void AppendStripTriangles(const uint16_t* strip, uint32_t count, std::vector<uint32_t>& out)
{
    for (uint32_t j = 0; j + 2 < count; ++j)
    {
        const uint32_t a = strip[j], b = strip[j + 1], c = strip[j + 2];
        if (a == b || b == c || a == c)
            continue;
        if (j % 2 == 0)
            out.insert(out.end(), {a, b, c});
        else
            out.insert(out.end(), {b, a, c});
    }
}
} // namespace

Mesh::Mesh(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_SubMeshes(1) {}

Mesh::~Mesh()
{
    m_CollisionData.Release();
}

void Mesh::Cleanup()
{
    m_CollisionData.Release();
    Super::Cleanup();
}

void Mesh::FormatChannel(int32_t channel, ChannelFormat format)
{
    const ChannelInfo& info = m_VertexData.GetChannel(channel);
    if (m_VertexData.HasChannel(channel) && info.format == format.format && info.dimension == format.dimension)
        return;
    ChannelFormats formats = DefaultChannelFormats();
    formats[channel] = format;
    m_VertexData.Resize(GetVertexCount(), ChannelBit(channel), 0, kDefaultStreamMasks, formats);
}

void Mesh::RemoveChannel(int32_t channel)
{
    if (!m_VertexData.HasChannel(channel))
        return;
    m_CollisionData.MarkDirty();
    m_VertexData.Resize(GetVertexCount(), 0, ChannelBit(channel), kDefaultStreamMasks, DefaultChannelFormats());
}

void Mesh::CopyChannelIn(int32_t channel, ChannelFormat format, const void* values)
{
    m_CollisionData.MarkDirty();
    FormatChannel(channel, format);
    if (!GetVertexCount())
        return;
    const VertexData view = VertexData::ChannelView(GetVertexCount(), channel, format);
    CopyVertexChannels(GetVertexCount(), ChannelBit(channel), view, static_cast<const uint8_t*>(values),
                       m_VertexData, m_VertexData.GetData());
}

void Mesh::CopyChannelOut(int32_t channel, ChannelFormat format, void* out) const
{
    if (!m_VertexData.HasChannel(channel) || !GetVertexCount())
        return;
    const VertexData view = VertexData::ChannelView(GetVertexCount(), channel, format);
    CopyVertexChannels(GetVertexCount(), ChannelBit(channel), m_VertexData, m_VertexData.GetData(), view,
                       static_cast<uint8_t*>(out));
}

bool Mesh::CheckChannelCount(uint32_t count, const char* name) const
{
    if (count == GetVertexCount())
        return true;
    KV_LOG_ERROR_OBJECT(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                                     "Mesh.vertices array.",
                                     name),
                        GetInstanceID());
    return false;
}

uint16_t Mesh::MaxIndex() const
{
    return m_IndexBuffer.empty() ? 0 : *std::max_element(m_IndexBuffer.begin(), m_IndexBuffer.end());
}

void Mesh::SetVertices(const Vector3f* positions, uint32_t count)
{
    if (count > kMaxVertexCount)
    {
        KV_LOG_ERROR_OBJECT("Mesh.vertices is too large. A mesh may not have more than 65000 vertices.",
                            GetInstanceID());
        return;
    }
    const uint32_t oldCount = GetVertexCount();
    if (count < oldCount && !m_IndexBuffer.empty() && MaxIndex() >= count)
    {
        KV_LOG_ERROR_OBJECT("Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                            "referenced by the triangles array.",
                            GetInstanceID());
        return;
    }
    if (count != oldCount)
    {
        ChannelFormats formats = m_VertexData.GetChannelFormats();
        formats[kShaderChannelVertex] = kFloat3;
        m_VertexData.Resize(count, ChannelBit(kShaderChannelVertex), 0, kDefaultStreamMasks, formats);
        const uint32_t others = m_VertexData.GetChannelMask() & ~ChannelBit(kShaderChannelVertex);
        if (oldCount && count > oldCount && others)
            m_VertexData.InitNewVertices(oldCount, count - oldCount, others);
    }
    CopyChannelIn(kShaderChannelVertex, kFloat3, positions);
    if (count != oldCount)
        RecalculateBounds();
}

void Mesh::SetNormals(const Vector3f* normals, uint32_t count)
{
    if (!normals || !count)
        RemoveChannel(kShaderChannelNormal);
    else if (CheckChannelCount(count, "normals"))
        CopyChannelIn(kShaderChannelNormal, kFloat3, normals);
}

void Mesh::SetTangents(const Vector4f* tangents, uint32_t count)
{
    if (!tangents || !count)
        RemoveChannel(kShaderChannelTangent);
    else if (CheckChannelCount(count, "tangents"))
        CopyChannelIn(kShaderChannelTangent, kFloat4, tangents);
}

void Mesh::SetUVs(uint32_t uvSet, const float* values, uint32_t dimension, uint32_t count)
{
    if (uvSet > 3 || dimension < 1 || dimension > 4)
        return;
    const int32_t channel = kShaderChannelTexCoord0 + int32_t(uvSet);
    if (!values || !count)
        RemoveChannel(channel);
    else if (CheckChannelCount(count, kUVNames[uvSet]))
        CopyChannelIn(channel, ChannelFormat{kChannelFormatFloat, uint8_t(dimension)}, values);
}

void Mesh::SetColors32(const ColorRGBA32* colors, uint32_t count)
{
    if (!colors || !count)
        RemoveChannel(kShaderChannelColor);
    else if (CheckChannelCount(count, "colors"))
        CopyChannelIn(kShaderChannelColor, kColor4, colors);
}

void Mesh::GetVertices(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelVertex, kFloat3, out);
}

void Mesh::GetNormals(Vector3f* out) const
{
    CopyChannelOut(kShaderChannelNormal, kFloat3, out);
}

void Mesh::GetTangents(Vector4f* out) const
{
    CopyChannelOut(kShaderChannelTangent, kFloat4, out);
}

void Mesh::GetUVs(uint32_t uvSet, float* out, uint32_t dimension) const
{
    CopyChannelOut(kShaderChannelTexCoord0 + int32_t(uvSet), ChannelFormat{kChannelFormatFloat, uint8_t(dimension)},
                   out);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    CopyChannelOut(kShaderChannelColor, kColor4, out);
}

bool Mesh::SetIndices(const uint32_t* indices, uint32_t count, uint32_t subMeshIndex, int32_t topology)
{
    if (!indices && count)
    {
        KV_LOG_ERROR_OBJECT("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMeshIndex >= m_SubMeshes.size())
    {
        KV_LOG_ERROR_OBJECT("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kPrimitiveTriangles && count % 3 != 0)
    {
        KV_LOG_ERROR_OBJECT(
            "Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
            GetInstanceID());
        return false;
    }
    if (std::any_of(indices, indices + count, [&](uint32_t index) { return index >= GetVertexCount(); }))
    {
        KV_LOG_ERROR_OBJECT(FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                                         "vertices. IndexCount: %u, VertexCount: %u",
                                         count, GetVertexCount()),
                            GetInstanceID());
        return false;
    }
    m_CollisionData.MarkDirty();
    SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    const auto first = m_IndexBuffer.begin() + subMesh.firstByte / 2;
    const auto inserted = m_IndexBuffer.erase(first, first + subMesh.indexCount);
    m_IndexBuffer.insert(inserted, indices, indices + count);
    subMesh.indexCount = count;
    subMesh.topology = topology;
    for (size_t later = subMeshIndex + 1; later < m_SubMeshes.size(); ++later)
        m_SubMeshes[later].firstByte = m_SubMeshes[later - 1].firstByte + 2 * m_SubMeshes[later - 1].indexCount;
    UpdateSubMeshVertexRange(subMesh);
    subMesh.localAABB = BoundsOfIndices(subMesh);
    return true;
}

void Mesh::UpdateSubMeshVertexRange(SubMesh& subMesh) const
{
    if (!subMesh.indexCount)
    {
        subMesh.firstVertex = subMesh.vertexCount = 0;
        return;
    }
    const auto first = m_IndexBuffer.begin() + subMesh.firstByte / 2;
    const auto [lowest, highest] = std::minmax_element(first, first + subMesh.indexCount);
    subMesh.firstVertex = *lowest;
    subMesh.vertexCount = uint32_t(*highest) - *lowest + 1;
}

AABB Mesh::BoundsOfIndices(const SubMesh& subMesh) const
{
    std::vector<Vector3f> positions(GetVertexCount());
    GetVertices(positions.data());
    BoundsBuilder bounds;
    if (HasChannel(kShaderChannelVertex))
        for (uint32_t i = 0; i < subMesh.indexCount && subMesh.firstByte / 2 + i < m_IndexBuffer.size(); ++i)
            bounds.Add(positions[m_IndexBuffer[subMesh.firstByte / 2 + i]]);
    return bounds.Get();
}

void Mesh::GetIndices(std::vector<uint32_t>& out, uint32_t subMeshIndex) const
{
    out.clear();
    if (subMeshIndex >= m_SubMeshes.size())
    {
        KV_LOG_ERROR_OBJECT("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const SubMesh& subMesh = m_SubMeshes[subMeshIndex];
    if (subMesh.firstByte / 2 + subMesh.indexCount > m_IndexBuffer.size())
        return;
    const auto first = m_IndexBuffer.begin() + subMesh.firstByte / 2;
    out.assign(first, first + subMesh.indexCount);
}

void Mesh::GetTriangles(std::vector<uint32_t>& out) const
{
    out.clear();
    std::vector<uint32_t> indices;
    for (const SubMesh& subMesh : m_SubMeshes)
    {
        if (subMesh.topology >= kPrimitiveLines)
        {
            KV_LOG_ERROR_OBJECT("Failed getting triangles. Submesh topology is lines or points.", GetInstanceID());
            continue;
        }
        if (subMesh.firstByte / 2 + subMesh.indexCount > m_IndexBuffer.size())
            continue;
        const uint16_t* first = m_IndexBuffer.data() + subMesh.firstByte / 2;
        if (subMesh.topology == kPrimitiveTriangles)
            out.insert(out.end(), first, first + subMesh.indexCount);
        else if (subMesh.topology == kPrimitiveTriangleStrip)
            AppendStripTriangles(first, subMesh.indexCount, out);
        else
            for (uint32_t quad = 0; quad + 3 < subMesh.indexCount; quad += 4)
                out.insert(out.end(), {first[quad], first[quad + 1], first[quad + 2], first[quad], first[quad + 2],
                                       first[quad + 3]});
    }
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    if (count == m_SubMeshes.size())
        return;
    if (count < m_SubMeshes.size())
    {
        m_CollisionData.MarkDirty();
        m_IndexBuffer.resize(count ? m_SubMeshes[count].firstByte / 2 : 0);
        m_SubMeshes.resize(count);
        return;
    }
    SubMesh appended;
    appended.firstByte = uint32_t(m_IndexBuffer.size() * 2);
    m_SubMeshes.resize(count, appended);
    if (recalculateBounds)
        RecalculateBounds();
}

void Mesh::RecalculateBounds()
{
    std::vector<Vector3f> positions(GetVertexCount());
    GetVertices(positions.data());
    BoundsBuilder bounds;
    for (const Vector3f& position : positions)
        bounds.Add(position);
    m_LocalAABB = bounds.Get();
    for (SubMesh& subMesh : m_SubMeshes)
        subMesh.localAABB = BoundsOfIndices(subMesh);
}

void Mesh::RecalculateNormals()
{
    const uint32_t count = GetVertexCount();
    if (!count)
        return;
    std::vector<Vector3f> positions(count);
    GetVertices(positions.data());
    std::vector<uint32_t> triangles;
    GetTriangles(triangles);
    std::vector<Vector3f> normals(count, Vector3f(0.0f, 0.0f, 0.0f));
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const uint32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const Vector3f face = Cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += face;
        normals[b] += face;
        normals[c] += face;
    }
    for (Vector3f& normal : normals)
    {
        const float length = Magnitude(normal);
        if (length > 0.0f)
            normal = normal / length;
    }
    FormatChannel(kShaderChannelVertex, kFloat3);
    CopyChannelIn(kShaderChannelNormal, kFloat3, normals.data());
}

void Mesh::Clear(bool keepVertexLayout)
{
    m_CollisionData.MarkDirty();
    m_SubMeshes.assign(1, SubMesh{});
    m_IndexBuffer.clear();
    if (!GetVertexCount())
        return;
    if (keepVertexLayout)
        m_VertexData.Resize(0, m_VertexData.GetChannelMask(), 0, kDefaultStreamMasks, DefaultChannelFormats());
    else
        m_VertexData = VertexData{};
}

void Mesh::CopyGeometryFrom(const Mesh& source)
{
    m_CollisionData.MarkDirty();
    m_VertexData = source.m_VertexData;
    m_IndexBuffer = source.m_IndexBuffer;
    m_SubMeshes = source.m_SubMeshes;
    m_LocalAABB = source.m_LocalAABB;
}

namespace
{
Mesh* NewMesh()
{
    return CreateObject<Mesh>(kMemBaseObject);
}
} // namespace

Mesh* InstantiateMeshForComponent(Mesh* current, const Object& component)
{
    if (current && current->GetInstantiatedFor() == component.GetInstanceID())
        return current;
    if (current && current->GetVertexData().GetData())
    {
        Mesh* copy = NewMesh();
        copy->CopyGeometryFrom(*current);
        copy->SetIsReadable(current->IsReadable());
        copy->SetName((std::string(current->GetName()) + " Instance").c_str());
        copy->SetInstantiatedFor(component.GetInstanceID());
        return copy;
    }
    Mesh* mesh = current ? current : NewMesh();
    mesh->Reset();
    mesh->SetName(component.GetName());
    mesh->SetInstantiatedFor(component.GetInstanceID());
    mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return mesh;
}

void RegisterMeshClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Mesh>(registry);
    RegisterClassCallbacksOf<Sprite>(registry);
}
