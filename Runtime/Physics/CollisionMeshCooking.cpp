/*
 * Turns a mesh into one welded triangle list and hands it to the kit's cooking object, which
 * writes a convex hull or a triangle mesh to a stream. Extraction checks the mesh first, then
 * appends sub-mesh after sub-mesh to a shared index array and welds once at the end. Cooking then
 * moves the welded points if asked and describes the arrays to the kit by pointer, count and
 * stride. Problems found in the mesh are logged with its name and instance ID, and a failed
 * extraction ends the cooking before the kit is called.
 */
#include "Runtime/Physics/CollisionMeshCooking.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Host/PhysicsKit/Cooking.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Services/VertexWelding.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/PhysicsStartup.h"

namespace
{
constexpr uint16_t kConvexVertexLimit = 256;
constexpr uint32_t kFlipNormalsFlag = 4;

const char* TopologyName(int32_t topology)
{
    // The order has to follow the numbering of the topology values, as the value is used directly
    // as the index; anything outside 0 to 5 gets the fallback text.
    static const char* const kNames[] = {"Triangles", "TriangleStrip", "Quads", "Lines", "LineStrip", "Points"};
    return topology >= 0 && topology < 6 ? kNames[topology] : "Unknown type";
}

void LogAboutMesh(const Mesh& mesh, const std::string& text, int32_t mode)
{
    const std::string message = JoinMessageTexts(text, " ", DescribeMeshForLog(mesh));
    LogMessage(message, 0, __FILE__, __LINE__, mode, mesh.GetInstanceID());
}

// The strip's triangles, every other one turned back, without those with two equal corners.
void AppendStrip(const uint16_t* strip, uint32_t count, dynamic_array<uint16_t>& indices)
{
    auto degenerate = [&](uint32_t k) {
        return strip[k] == strip[k + 1] || strip[k + 1] == strip[k + 2] || strip[k] == strip[k + 2];
    };
    // A first pass counts the triangles to keep, so the array grows at most once. Both loops test
    // k + 2 < count because count - 2 would wrap around for strips shorter than two indices.
    size_t kept = 0;
    for (uint32_t k = 0; k + 2 < count; ++k)
        kept += !degenerate(k);
    indices.reserve(indices.size() + 3 * kept);
    for (uint32_t k = 0; k + 2 < count; ++k)
    {
        if (degenerate(k))
            continue;
        // Parity comes from the position in the strip, not from the number of triangles kept, so
        // skipping a degenerate one doesn't turn those after it. The strip 0 1 2 3 gives 0 1 2 and
        // then 2 1 3.
        const bool odd = (k & 1) != 0;
        indices.push_back(strip[odd ? k + 1 : k]);
        indices.push_back(strip[odd ? k : k + 1]);
        indices.push_back(strip[k + 2]);
    }
}

// The sub-mesh's indices when the mesh's index buffer holds all of them.
const uint16_t* SubMeshIndices(const Mesh& mesh, uint32_t subMesh)
{
    const uint16_t* indices = mesh.GetSubMeshIndexData(subMesh);
    if (!indices)
        return nullptr;
    // The byte offset is halved because an index takes 2 bytes: firstByte 12 with 6 indices starts
    // at index 6 and needs a buffer of at least 12.
    const size_t first = mesh.GetSubMesh(subMesh).firstByte / 2;
    return first + mesh.GetSubMesh(subMesh).indexCount <= mesh.GetIndexBuffer().size() ? indices : nullptr;
}

} // namespace

std::string JoinMessageTexts(const std::string& first, const char* separator, const std::string& second)
{
    if (first.empty())
        return second;
    if (second.empty())
        return first;
    return first + separator + second;
}

std::string DescribeMeshAssetPath(const Mesh* mesh)
{
    return mesh ? std::string("Mesh asset path \"\"") : std::string();
}

std::string DescribeMeshForLog(const Mesh& mesh)
{
    return JoinMessageTexts(DescribeMeshAssetPath(&mesh), " ", std::string("Mesh name \"") + mesh.GetName() + "\"");
}

// After false the arrays may be partly filled, for example with the sub-meshes before the one that
// failed, so callers must not use them.
bool ExtractCollisionMeshData(const Mesh& mesh, dynamic_array<Vector3f>& vertices, dynamic_array<uint16_t>& indices,
                              dynamic_array<uint16_t>& vertexMap)
{
    const uint32_t vertexCount = mesh.GetVertexCount();
    if (vertexCount == 0)
        return false;
    if (!mesh.IsReadable())
    {
        LogAboutMesh(mesh, "CollisionMeshData couldn't be created because the mesh has been marked as non-accessible.",
                     kLogModeError);
        return false;
    }
    if (!vertices.resize_uninitialized(vertexCount))
        return false;
    mesh.GetVertices(vertices.data());
    for (uint32_t index = 0; index < vertexCount; ++index)
    {
        const Vector3f& v = vertices[index];
        if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z))
            continue;
        char text[256];
        std::snprintf(text, sizeof text,
                      "Collision mesh vertex at index %i contains a non-finite value (%f, %f, %f). This might cause a "
                      "crash.",
                      int(index), v.x, v.y, v.z);
        LogAboutMesh(mesh, text, kLogModeWarning);
        break;
    }

    indices.clear();
    for (uint32_t subMesh = 0; subMesh < mesh.GetSubMeshCount(); ++subMesh)
    {
        const uint16_t* source = SubMeshIndices(mesh, subMesh);
        char text[512];
        if (!source)
        {
            std::snprintf(text, sizeof text, "Failed getting triangles. Submesh %u has no indices.", subMesh);
            LogAboutMesh(mesh, text, kLogModeError);
            return false;
        }
        const SubMesh& part = mesh.GetSubMesh(subMesh);
        if (part.topology == kPrimitiveTriangles)
        {
            // The old size is where this sub-mesh begins. The destination pointer is taken only
            // after the resize, which may move the storage. Indices are copied without an offset,
            // as all sub-meshes share the one vertex array.
            const size_t start = indices.size();
            if (!indices.resize_uninitialized(start + part.indexCount))
                return false;
            std::copy(source, source + part.indexCount, indices.data() + start);
        }
        else if (part.topology == kPrimitiveTriangleStrip)
            AppendStrip(source, part.indexCount, indices);
        else
        {
            std::snprintf(text, sizeof text,
                          "Failed to extract collision data: Submesh %u uses unsupported primitive type \"%s\". Please "
                          "use either \"%s\" or \"%s\".%s",
                          subMesh, TopologyName(part.topology), "TriangleStrip", "Triangles",
                          part.topology == kPrimitiveQuads
                              ? " Please make sure you have unchecked \"Keep Quads\" on your model's Import Settings."
                              : "");
            LogAboutMesh(mesh, text, kLogModeError);
            return false;
        }
    }
    // Welding comes last because it needs the indices of all sub-meshes together. From here on the
    // vertex count is that of the array, not the mesh's.
    WeldVertices(vertices, indices, vertexMap);
    return true;
}

bool CookMesh(const Mesh& mesh, bool convex, const Matrix4x4f& transform, uint32_t flags,
              physicskit::OutputStream& stream)
{
    const physicskit::Cooking* cooking = GetKitCooking();
    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc), vertexMap(kMemTempAlloc);
    // The cooking object is tested first, so without one the mesh is neither read nor reported on.
    if (!cooking || !ExtractCollisionMeshData(mesh, vertices, indices, vertexMap))
        return false;
    // Any non-zero flags value applies the matrix, the flip bit alone included; with 0 the matrix
    // is ignored.
    if (flags != 0)
        for (Vector3f& vertex : vertices)
            vertex = transform.MultiplyPoint3(vertex);
    // Holds only a pointer into the vertices, so the array must not be resized before the cooking
    // call returns.
    physicskit::BoundedData points;
    points.count = uint32_t(vertices.size());
    points.stride = sizeof(Vector3f);
    points.data = vertices.data();
    if (convex)
    {
        // The hull is computed from the points alone. The indices and the flip bit play no part
        // here, though extraction still fails on an unsupported topology.
        physicskit::ConvexMeshDesc desc;
        desc.points = points;
        desc.flags = physicskit::kConvexComputeConvex;
        desc.vertexLimit = kConvexVertexLimit;
        return cooking->cookConvexMesh(desc, stream);
    }
    physicskit::TriangleMeshDesc desc;
    desc.points = points;
    // A triangle is three 16-bit indices: 36 of them make 12 triangles with a stride of 6 bytes.
    // The 16-bit flag below must match this element type, or the kit would misread the data.
    desc.triangles.count = uint32_t(indices.size() / 3);
    desc.triangles.stride = 3 * sizeof(uint16_t);
    desc.triangles.data = indices.data();
    desc.flags = physicskit::kMesh16BitIndices | ((flags & kFlipNormalsFlag) ? physicskit::kMeshFlipNormals : 0u);
    return cooking->cookTriangleMesh(desc, stream);
}
