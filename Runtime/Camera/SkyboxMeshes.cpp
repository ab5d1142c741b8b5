#include "Runtime/Camera/SkyboxMeshes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/MeshVertexFormat.h"

namespace
{
constexpr uint32_t kWhite = 0xffffffffu;
// Position, colour and the first texture coordinate.
constexpr uint32_t kSkyboxChannelMask = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) |
                                        ChannelBit(kShaderChannelTexCoord0);
constexpr int kSphereSubdivisionLevels = 3;
constexpr float kHorizonThresholds[] = {0.5f, 0.25f};

struct Triangle
{
    Vector3f v[3];
};

VertexBuffer* g_CubeBuffer = nullptr;
VertexBuffer* g_SphereBuffer = nullptr;
int32_t g_SphereVertexCount = 0;

Vector3f Midpoint(const Vector3f& a, const Vector3f& b)
{
    return Normalize((a + b) * 0.5f);
}

// The octahedron's eight triangles, in the order the sphere lists them.
constexpr Triangle OctahedronTriangle(int index)
{
    const Vector3f x(1.0f, 0.0f, 0.0f), y(0.0f, 1.0f, 0.0f), z(0.0f, 0.0f, 1.0f);
    const Triangle triangles[8] = {{{y, -z, x}},  {{y, x, z}},  {{y, z, -x}},  {{y, -x, -z}},
                                   {{-y, x, -z}}, {{-y, z, x}}, {{-y, -x, z}}, {{-y, -z, -x}}};
    return triangles[index];
}

// Each level turns a triangle into four consecutive ones and each horizon pass into one or three,
// so visiting the triangles depth first lists them in the same order as building every level and
// pass as a whole array; it needs no working arrays, only the output.
template <class Emit>
void Subdivide(const Triangle& t, int levelsLeft, Emit& emit)
{
    if (levelsLeft == 0)
    {
        emit(t);
        return;
    }
    const Vector3f& a = t.v[0];
    const Vector3f& b = t.v[1];
    const Vector3f& c = t.v[2];
    const Vector3f ab = Midpoint(a, b), bc = Midpoint(b, c), ac = Midpoint(a, c);
    Subdivide({{a, ab, ac}}, levelsLeft - 1, emit);
    Subdivide({{ab, b, bc}}, levelsLeft - 1, emit);
    Subdivide({{bc, ac, ab}}, levelsLeft - 1, emit);
    Subdivide({{c, ac, bc}}, levelsLeft - 1, emit);
}

template <class Emit>
void ForEachSubdividedOctahedronTriangle(Emit&& emit)
{
    for (int index = 0; index < 8; ++index)
        Subdivide(OctahedronTriangle(index), kSphereSubdivisionLevels, emit);
}

// Splits a triangle that stays within the threshold of the horizon into three, across the edge
// whose ends differ least in height, and hands on each pass's triangles to the next pass.
template <class Emit>
void RefineNearHorizon(const Triangle& t, int pass, Emit& emit)
{
    if (pass == int(std::size(kHorizonThresholds)))
    {
        emit(t);
        return;
    }
    const float threshold = kHorizonThresholds[pass];
    const float highest = std::max({std::fabs(t.v[0].y), std::fabs(t.v[1].y), std::fabs(t.v[2].y)});
    if (highest > threshold)
    {
        RefineNearHorizon(t, pass + 1, emit);
        return;
    }
    const float d01 = std::fabs(t.v[1].y - t.v[0].y);
    const float d12 = std::fabs(t.v[1].y - t.v[2].y);
    const float d02 = std::fabs(t.v[2].y - t.v[0].y);
    // The index of the vertex opposite the base; the base's ends follow it in rotation.
    int opposite = 1;
    if (d01 < d12 && d01 < d02)
        opposite = 2;
    else if (d01 > d12 && d12 < d02)
        opposite = 0;
    const Vector3f q = t.v[opposite];
    const Vector3f p1 = t.v[(opposite + 1) % 3];
    const Vector3f p2 = t.v[(opposite + 2) % 3];
    const Vector3f m1 = Midpoint(q, p1), m2 = Midpoint(q, p2);
    RefineNearHorizon({{q, m1, m2}}, pass + 1, emit);
    if (SqrMagnitude(m2 - p1) > SqrMagnitude(m1 - p2))
    {
        RefineNearHorizon({{m1, p1, p2}}, pass + 1, emit);
        RefineNearHorizon({{m2, m1, p2}}, pass + 1, emit);
    }
    else
    {
        RefineNearHorizon({{m2, m1, p1}}, pass + 1, emit);
        RefineNearHorizon({{m2, p1, p2}}, pass + 1, emit);
    }
}

VertexBuffer* UploadVertices(const void* data, uint32_t bytes)
{
    if (!IsGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    VertexBuffer* buffer = device.CreateVertexBuffer();
    if (buffer)
        device.UpdateBuffer(buffer, kGfxBufferStatic, 0, bytes, data);
    return buffer;
}

ChannelLayout SphereLayout()
{
    ChannelLayout layout{};
    layout[kShaderChannelVertex] = {0, 0, kChannelFormatFloat, 3};
    layout[kShaderChannelColor] = {0, 12, kChannelFormatColor, 4};
    layout[kShaderChannelTexCoord0] = {0, 16, kChannelFormatFloat, 3};
    return layout;
}

void ReleaseSkyboxMeshesCallback()
{
    ReleaseSkyboxMeshes();
}

void RegisterSkyboxRelease(void*)
{
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Register(&ReleaseSkyboxMeshesCallback);
}

void UnregisterSkyboxRelease(void*)
{
    GlobalCallbacks::Get().beforeGfxDeviceDestroy.Unregister(&ReleaseSkyboxMeshesCallback);
}

[[maybe_unused]] const bool g_SkyboxMeshesRegistration =
    (RegisterInitCleanupCallbacks(&RegisterSkyboxRelease, &UnregisterSkyboxRelease, 0, nullptr), true);
} // namespace

dynamic_array<SkyboxCubeVertex> GenerateSkyboxCubeVertices()
{
    // Per face: top-left, top-right, bottom-right, bottom-left.
    static constexpr float kFaces[6][4][3] = {
        {{-1, 1, 1}, {1, 1, 1}, {1, -1, 1}, {-1, -1, 1}},         // +z
        {{1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}, {1, -1, -1}},     // -z
        {{1, 1, 1}, {1, 1, -1}, {1, -1, -1}, {1, -1, 1}},         // +x
        {{-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}, {-1, -1, -1}},     // -x
        {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},         // +y
        {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}},     // -y
    };
    static constexpr float kCornerTexCoords[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    static constexpr int kCornerOrder[6] = {0, 1, 2, 0, 2, 3};
    dynamic_array<SkyboxCubeVertex> vertices;
    vertices.reserve(kSkyboxCubeVertexCount);
    for (const auto& face : kFaces)
        for (int corner : kCornerOrder)
            vertices.push_back({{face[corner][0], face[corner][1], face[corner][2]},
                                kWhite,
                                {kCornerTexCoords[corner][0], kCornerTexCoords[corner][1]}});
    return vertices;
}

void GenerateSubdividedOctahedron(dynamic_array<Vector3f>& points)
{
    points.clear();
    ForEachSubdividedOctahedronTriangle([&points](const Triangle& t) {
        for (const Vector3f& v : t.v)
            points.push_back(v);
    });
}

void GenerateSkySphereVertices(dynamic_array<SkySphereVertex>& vertices)
{
    vertices.clear();
    auto emitVertices = [&vertices](const Triangle& t) {
        const size_t first = vertices.size();
        // One capacity check a triangle; the capacity doubles as push_back's would.
        if (first + 3 > vertices.capacity() && !vertices.reserve(std::max<size_t>(2 * vertices.capacity(), first + 3)))
            return;
        vertices.resize_uninitialized(first + 3);
        SkySphereVertex* out = vertices.data() + first;
        for (const Vector3f& v : t.v)
            *out++ = {{v.x, v.y, v.z}, kWhite, {v.x, v.y, v.z}};
    };
    ForEachSubdividedOctahedronTriangle([&emitVertices](const Triangle& t) { RefineNearHorizon(t, 0, emitVertices); });
}

VertexBuffer* GetSkyboxCubeVertexBuffer()
{
    if (!g_CubeBuffer)
    {
        const dynamic_array<SkyboxCubeVertex> vertices = GenerateSkyboxCubeVertices();
        g_CubeBuffer = UploadVertices(vertices.data(), uint32_t(vertices.size() * sizeof(SkyboxCubeVertex)));
    }
    return g_CubeBuffer;
}

const MeshVertexFormat* GetSkyboxCubeVertexFormat()
{
    static const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(kSkyboxChannelMask);
    return format;
}

VertexBuffer* GetSkySphereVertexBuffer()
{
    if (!g_SphereBuffer)
    {
        dynamic_array<SkySphereVertex> vertices;
        GenerateSkySphereVertices(vertices);
        g_SphereVertexCount = int32_t(vertices.size());
        g_SphereBuffer = UploadVertices(vertices.data(), uint32_t(vertices.size() * sizeof(SkySphereVertex)));
    }
    return g_SphereBuffer;
}

const MeshVertexFormat* GetSkySphereVertexFormat()
{
    static const MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(SphereLayout());
    return format;
}

int32_t GetSkySphereVertexCount()
{
    return g_SphereVertexCount;
}

void ReleaseSkyboxMeshes()
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    device.DeleteBuffer(g_CubeBuffer);
    device.DeleteBuffer(g_SphereBuffer);
    g_CubeBuffer = nullptr;
    g_SphereBuffer = nullptr;
    g_SphereVertexCount = 0;
}
