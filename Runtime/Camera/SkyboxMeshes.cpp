#include "Runtime/Camera/SkyboxMeshes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <type_traits>
#include <utility>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
// Subdivided triangles that go through the horizon passes together.
constexpr size_t kHorizonGroup = 16;

struct Triangle
{
    Vector3f v[3];
};

// The horizon passes' vertex, padded to 16 bytes so that it is always stored and loaded whole: a
// load that spans several narrower fresh stores (as copying a 12-byte vertex written piecewise
// does) waits until they reach the cache instead of taking their values from the store queue.
// `unused` is always zero: the vertex writer ORs the colour into that lane.
struct alignas(16) HorizonPoint
{
    float x, y, z, unused;
};

struct HorizonTriangle
{
    HorizonPoint v[3];
};

// Sets a triangle's corners with one 16-byte move each (a plain aggregate copy goes field by field).
void SetCorners(HorizonTriangle& out, const HorizonPoint& a, const HorizonPoint& b, const HorizonPoint& c)
{
#if defined(__SSE2__)
    _mm_store_ps(&out.v[0].x, _mm_load_ps(&a.x));
    _mm_store_ps(&out.v[1].x, _mm_load_ps(&b.x));
    _mm_store_ps(&out.v[2].x, _mm_load_ps(&c.x));
#else
    out = {{a, b, c}};
#endif
}

VertexBuffer* g_CubeBuffer = nullptr;
VertexBuffer* g_SphereBuffer = nullptr;
int32_t g_SphereVertexCount = 0;

// The normalised midpoints of N vertex pairs, Normalize((from + to) * 0.5f) each, of Vector3f or
// HorizonPoint. With SSE the pairs share one lane each of every operation, done in the scalar
// expression's order (the sum, the halving, x * x + y * y then + z * z, the square root, three
// divisions); SSE's square root and division round exactly as the scalar ones do, so each lane is
// bit for bit the scalar result.
template <class Point, size_t N>
void Midpoints(const Point* const (&from)[N], const Point* const (&to)[N], Point (&out)[N])
{
    static_assert(N >= 1 && N <= 4);
#if defined(__SSE2__)
    // Unused lanes repeat the first pair, so no lane divides zero by zero.
    auto lane = [](const Point* const (&ends)[N], size_t i) { return ends[i < N ? i : 0]; };
    const __m128 half = _mm_set1_ps(0.5f);
    __m128 x, y, z;
    if constexpr (std::is_same_v<Point, HorizonPoint>)
    {
        // Whole points are summed and halved as they lie (the same lane-wise operations), then
        // turned into one register per component; the unused component is left out.
        __m128 halves[4];
        for (size_t i = 0; i < 4; ++i)
            halves[i] = _mm_mul_ps(_mm_add_ps(_mm_load_ps(&lane(from, i)->x), _mm_load_ps(&lane(to, i)->x)), half);
        __m128 w = halves[3];
        x = halves[0];
        y = halves[1];
        z = halves[2];
        _MM_TRANSPOSE4_PS(x, y, z, w);
    }
    else
    {
        auto gather = [&](const Point* const (&ends)[N], float Point::*component) {
            return _mm_setr_ps(lane(ends, 0)->*component, lane(ends, 1)->*component, lane(ends, 2)->*component,
                               lane(ends, 3)->*component);
        };
        x = _mm_mul_ps(_mm_add_ps(gather(from, &Point::x), gather(to, &Point::x)), half);
        y = _mm_mul_ps(_mm_add_ps(gather(from, &Point::y), gather(to, &Point::y)), half);
        z = _mm_mul_ps(_mm_add_ps(gather(from, &Point::z), gather(to, &Point::z)), half);
    }
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    __m128 rx = _mm_div_ps(x, length), ry = _mm_div_ps(y, length), rz = _mm_div_ps(z, length);
    if constexpr (std::is_same_v<Point, HorizonPoint>)
    {
        __m128 rw = _mm_setzero_ps();
        _MM_TRANSPOSE4_PS(rx, ry, rz, rw);
        const __m128 points[4] = {rx, ry, rz, rw};
        for (size_t i = 0; i < N; ++i)
            _mm_store_ps(&out[i].x, points[i]);
    }
    else
    {
        // x and y go out as one 8-byte store, as the copies that read them soon after load them.
        const __m128 xy[2] = {_mm_unpacklo_ps(rx, ry), _mm_unpackhi_ps(rx, ry)};
        alignas(16) float zs[4];
        _mm_store_ps(zs, rz);
        for (size_t i = 0; i < N; ++i)
        {
            if (i % 2 == 0)
                _mm_storel_pi(reinterpret_cast<__m64*>(&out[i].x), xy[i / 2]);
            else
                _mm_storeh_pi(reinterpret_cast<__m64*>(&out[i].x), xy[i / 2]);
            out[i].z = zs[i];
        }
    }
#else
    for (size_t i = 0; i < N; ++i)
    {
        const float x = (from[i]->x + to[i]->x) * 0.5f;
        const float y = (from[i]->y + to[i]->y) * 0.5f;
        const float z = (from[i]->z + to[i]->z) * 0.5f;
        const float length = Sqrt(x * x + y * y + z * z);
        out[i].x = x / length;
        out[i].y = y / length;
        out[i].z = z / length;
        if constexpr (std::is_same_v<Point, HorizonPoint>)
            out[i].unused = 0.0f;
    }
#endif
}

// |a - b|², as SqrMagnitude(a - b) computes it.
float SqrDistance(const HorizonPoint& a, const HorizonPoint& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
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
    Vector3f mid[3];
    Midpoints({&a, &b, &a}, {&b, &c, &c}, mid);
    const Vector3f &ab = mid[0], &bc = mid[1], &ac = mid[2];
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

// One horizon pass over consecutive triangles, into `out` in their order: a triangle that stays
// within the threshold of the horizon is split into three across the edge whose ends differ least
// in height, any other is kept. Every split's two midpoints are made first, two splits to a
// four-lane batch, so that their square roots and divisions overlap instead of waiting on one
// another. `count` is at most a group after the first pass. Returns the number of triangles
// written (at most three a triangle).
size_t RefineNearHorizon(const HorizonTriangle* in, size_t count, float threshold, HorizonTriangle* out)
{
    constexpr size_t kMaxTriangles = kHorizonGroup * 3;
    struct Split
    {
        size_t triangle;
        const HorizonPoint *q, *p1, *p2;
    };
    Split splits[kMaxTriangles];
    size_t splitCount = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const HorizonTriangle& t = in[i];
        const float highest = std::max({std::fabs(t.v[0].y), std::fabs(t.v[1].y), std::fabs(t.v[2].y)});
        if (highest > threshold)
            continue;
        const float d01 = std::fabs(t.v[1].y - t.v[0].y);
        const float d12 = std::fabs(t.v[1].y - t.v[2].y);
        const float d02 = std::fabs(t.v[2].y - t.v[0].y);
        // The index of the vertex opposite the base; the base's ends follow it in rotation.
        int opposite = 1;
        if (d01 < d12 && d01 < d02)
            opposite = 2;
        else if (d01 > d12 && d12 < d02)
            opposite = 0;
        splits[splitCount++] = {i, &t.v[opposite], &t.v[(opposite + 1) % 3], &t.v[(opposite + 2) % 3]};
    }
    // m1 and m2 of each split, two splits at a time.
    HorizonPoint midpoints[kMaxTriangles][2];
    for (size_t s = 0; s < splitCount; s += 2)
    {
        const bool pair = s + 1 < splitCount;
        const Split& a = splits[s];
        const Split& b = splits[pair ? s + 1 : s];
        HorizonPoint batch[4];
        Midpoints({a.q, a.q, b.q, b.q}, {a.p1, a.p2, b.p1, b.p2}, batch);
        midpoints[s][0] = batch[0];
        midpoints[s][1] = batch[1];
        if (pair)
        {
            midpoints[s + 1][0] = batch[2];
            midpoints[s + 1][1] = batch[3];
        }
    }
    size_t written = 0;
    size_t next = 0;
    for (size_t i = 0; i < count; ++i)
    {
        if (next == splitCount || splits[next].triangle != i)
        {
            SetCorners(out[written++], in[i].v[0], in[i].v[1], in[i].v[2]);
            continue;
        }
        const HorizonPoint &q = *splits[next].q, &p1 = *splits[next].p1, &p2 = *splits[next].p2;
        const HorizonPoint &m1 = midpoints[next][0], &m2 = midpoints[next][1];
        ++next;
        SetCorners(out[written++], q, m1, m2);
        if (SqrDistance(m2, p1) > SqrDistance(m1, p2))
        {
            SetCorners(out[written++], m1, p1, p2);
            SetCorners(out[written++], m2, m1, p2);
        }
        else
        {
            SetCorners(out[written++], m2, m1, p1);
            SetCorners(out[written++], m2, p1, p2);
        }
    }
    return written;
}

// The triangles' corners as sphere vertices: position, white, the position again.
void WriteSphereVertices(const HorizonTriangle* triangles, size_t count, SkySphereVertex* out)
{
    if (count == 0)
        return;
#if defined(__SSE2__)
    // Two 16-byte stores a vertex instead of seven 4-byte ones: position and colour, then the
    // texture coordinate and 4 bytes that the next vertex's first store overwrites. The last
    // vertex ends the range, so it is written field by field.
    const __m128 colour = _mm_castsi128_ps(_mm_setr_epi32(0, 0, 0, int32_t(kWhite)));
    auto write = [&colour](const HorizonPoint& v, SkySphereVertex& vertex) {
        const __m128 point = _mm_load_ps(&v.x);
        _mm_storeu_ps(vertex.position, _mm_or_ps(point, colour));
        _mm_storeu_ps(vertex.texCoord, point);
    };
    for (size_t t = 0; t + 1 < count; ++t, out += 3)
    {
        write(triangles[t].v[0], out[0]);
        write(triangles[t].v[1], out[1]);
        write(triangles[t].v[2], out[2]);
    }
    const HorizonTriangle& lastTriangle = triangles[count - 1];
    write(lastTriangle.v[0], out[0]);
    write(lastTriangle.v[1], out[1]);
    const HorizonPoint& v = lastTriangle.v[2];
    out[2] = {{v.x, v.y, v.z}, kWhite, {v.x, v.y, v.z}};
#else
    for (size_t t = 0; t < count; ++t)
        for (const HorizonPoint& v : triangles[t].v)
            *out++ = {{v.x, v.y, v.z}, kWhite, {v.x, v.y, v.z}};
#endif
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
    // The subdivided triangles go through the horizon passes a group at a time. Each triangle's
    // pieces stay together and in order, so passes over consecutive groups list the triangles as
    // passes over the whole list do.
    static_assert(std::size(kHorizonThresholds) == 2, "the group's buffers hold two passes");
    HorizonTriangle group[kHorizonGroup];
    HorizonTriangle firstPass[kHorizonGroup * 3];
    HorizonTriangle secondPass[kHorizonGroup * 9];
    size_t grouped = 0;
    auto refineGroup = [&] {
        const size_t firstCount = RefineNearHorizon(group, grouped, kHorizonThresholds[0], firstPass);
        const size_t count = RefineNearHorizon(firstPass, firstCount, kHorizonThresholds[1], secondPass);
        grouped = 0;
        const size_t first = vertices.size();
        // One capacity check a group; the capacity doubles as push_back's would.
        const size_t needed = first + count * 3;
        if (needed > vertices.capacity() && !vertices.reserve(std::max(2 * vertices.capacity(), needed)))
            return;
        vertices.resize_uninitialized(needed);
        WriteSphereVertices(secondPass, count, vertices.data() + first);
    };
    ForEachSubdividedOctahedronTriangle([&](const Triangle& t) {
        HorizonTriangle& copy = group[grouped++];
        for (int k = 0; k < 3; ++k)
        {
#if defined(__SSE2__)
            // One store a point, as the passes load points whole.
            _mm_store_ps(&copy.v[k].x, _mm_setr_ps(t.v[k].x, t.v[k].y, t.v[k].z, 0.0f));
#else
            copy.v[k] = {t.v[k].x, t.v[k].y, t.v[k].z, 0.0f};
#endif
        }
        if (grouped == kHorizonGroup)
            refineGroup();
    });
    if (grouped > 0)
        refineGroup();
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
