#include "Runtime/Camera/SkyboxMeshes.h"

#include <algorithm>
#include <cmath>
#include <iterator>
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
constexpr size_t kHorizonGroup = 32;

// The sphere's vertex, padded to 16 bytes so that it is always stored and loaded whole: a load
// that spans several narrower fresh stores (as copying a 12-byte vertex written piecewise does)
// waits until they reach the cache instead of taking their values from the store queue. The
// fourth lane is the colour, so the first 16 bytes of the vertex's record are the point as it lies.
struct alignas(16) HorizonPoint
{
    float x, y, z;
    uint32_t color;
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

// The normalised midpoints of N vertex pairs, Normalize((from + to) * 0.5f) each, coloured white. With SSE the pairs share one lane each of every operation, done in the scalar
// expression's order (the sum, the halving, x * x + y * y then + z * z, the square root, three
// divisions); SSE's square root and division round exactly as the scalar ones do, so each lane is
// bit for bit the scalar result. The sum is commutative, so an edge's midpoint does not depend on
// the order of its ends. Always inlined, so the pointer arrays never reach memory.
template <size_t N>
[[gnu::always_inline]] inline void Midpoints(const HorizonPoint* const (&from)[N], const HorizonPoint* const (&to)[N],
                                             HorizonPoint* out)
{
    static_assert(N >= 1 && N <= 4);
#if defined(__SSE2__)
    // Unused lanes repeat the first pair, so no lane divides zero by zero.
    auto lane = [](const HorizonPoint* const (&ends)[N], size_t i) { return ends[i < N ? i : 0]; };
    const __m128 half = _mm_set1_ps(0.5f);
    // Whole points are summed and halved as they lie (the same lane-wise operations), then turned
    // into one register per component; the colour is left out.
    auto halfSum = [&](size_t i) {
        return _mm_mul_ps(_mm_add_ps(_mm_load_ps(&lane(from, i)->x), _mm_load_ps(&lane(to, i)->x)), half);
    };
    __m128 x = halfSum(0), y = halfSum(1), z = halfSum(2), w = halfSum(3);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    __m128 rx = _mm_div_ps(x, length), ry = _mm_div_ps(y, length), rz = _mm_div_ps(z, length);
    __m128 rw = _mm_castsi128_ps(_mm_set1_epi32(int32_t(kWhite)));
    _MM_TRANSPOSE4_PS(rx, ry, rz, rw);
    _mm_store_ps(&out[0].x, rx);
    if constexpr (N > 1)
        _mm_store_ps(&out[1].x, ry);
    if constexpr (N > 2)
        _mm_store_ps(&out[2].x, rz);
    if constexpr (N > 3)
        _mm_store_ps(&out[3].x, rw);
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
        out[i].color = kWhite;
    }
#endif
}

// |a - b|², as SqrMagnitude(a - b) computes it: (dx * dx + dy * dy) + dz * dz.
float SqrDistance(const HorizonPoint& a, const HorizonPoint& b)
{
#if defined(__SSE2__)
    const __m128 d = _mm_sub_ps(_mm_load_ps(&a.x), _mm_load_ps(&b.x));
    const __m128 squares = _mm_mul_ps(d, d);
    const __m128 xy = _mm_add_ss(squares, _mm_shuffle_ps(squares, squares, _MM_SHUFFLE(1, 1, 1, 1)));
    return _mm_cvtss_f32(_mm_add_ss(xy, _mm_movehl_ps(squares, squares)));
#else
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
#endif
}

// The octahedron's corners X, Y, Z, -X, -Y, -Z and its eight triangles as corner indices, in the
// order the sphere lists them.
constexpr int kOctahedronCornerCount = 6;
constexpr uint16_t kOctahedronTriangles[8][3] = {{1, 5, 0}, {1, 0, 2}, {1, 2, 3}, {1, 3, 5},
                                                 {4, 0, 5}, {4, 2, 0}, {4, 3, 2}, {4, 5, 3}};

Vector3f OctahedronCorner(int index)
{
    const Vector3f axis(index % 3 == 0 ? 1.0f : 0.0f, index % 3 == 1 ? 1.0f : 0.0f, index % 3 == 2 ? 1.0f : 0.0f);
    return index < 3 ? axis : -axis;
}

// The subdivided octahedron's connectivity, the same for every build: its vertices (the corners,
// then each level's new ones as the midpoints of two earlier ones, each edge's once) and its
// triangles as vertex indices, in the order the levels list them. The sphere computes only the
// vertices' positions, each once, level by level.
struct SubdividedOctahedronMesh
{
    static constexpr int kTriangleCount = 8 << (2 * kSphereSubdivisionLevels);
    // Every level adds one vertex per edge: E = 3F / 2 for the F triangles it starts from.
    static constexpr int kVertexCount = kOctahedronCornerCount + 3 * (kTriangleCount - 8) / 6;
    static constexpr int kMidpointCount = kVertexCount - kOctahedronCornerCount;
    uint16_t ends[kMidpointCount][2];
    uint16_t triangles[kTriangleCount][3];
};

constexpr SubdividedOctahedronMesh BuildSubdividedOctahedronMesh()
{
    SubdividedOctahedronMesh mesh{};
    uint16_t list[SubdividedOctahedronMesh::kTriangleCount][3] = {};
    for (int t = 0; t < 8; ++t)
        for (int corner = 0; corner < 3; ++corner)
            list[t][corner] = kOctahedronTriangles[t][corner];
    int triangleCount = 8, midpointCount = 0;
    for (int level = 0; level < kSphereSubdivisionLevels; ++level)
    {
        const int levelStart = midpointCount;
        auto midpoint = [&](uint16_t a, uint16_t b) {
            for (int m = levelStart; m < midpointCount; ++m)
                if ((mesh.ends[m][0] == a && mesh.ends[m][1] == b) || (mesh.ends[m][0] == b && mesh.ends[m][1] == a))
                    return uint16_t(kOctahedronCornerCount + m);
            mesh.ends[midpointCount][0] = a;
            mesh.ends[midpointCount][1] = b;
            return uint16_t(kOctahedronCornerCount + midpointCount++);
        };
        uint16_t next[SubdividedOctahedronMesh::kTriangleCount][3] = {};
        for (int t = 0; t < triangleCount; ++t)
        {
            const uint16_t a = list[t][0], b = list[t][1], c = list[t][2];
            const uint16_t ab = midpoint(a, b), bc = midpoint(b, c), ac = midpoint(a, c);
            const uint16_t children[4][3] = {{a, ab, ac}, {ab, b, bc}, {bc, ac, ab}, {c, ac, bc}};
            for (int child = 0; child < 4; ++child)
                for (int corner = 0; corner < 3; ++corner)
                    next[t * 4 + child][corner] = children[child][corner];
        }
        triangleCount *= 4;
        for (int t = 0; t < triangleCount; ++t)
            for (int corner = 0; corner < 3; ++corner)
                list[t][corner] = next[t][corner];
    }
    for (int t = 0; t < triangleCount; ++t)
        for (int corner = 0; corner < 3; ++corner)
            mesh.triangles[t][corner] = list[t][corner];
    return mesh;
}

constexpr SubdividedOctahedronMesh kSubdividedOctahedron = BuildSubdividedOctahedronMesh();
// One midpoint too many would not compile; one too few would leave the last slot's ends equal.
static_assert(kSubdividedOctahedron.ends[SubdividedOctahedronMesh::kMidpointCount - 1][0] !=
              kSubdividedOctahedron.ends[SubdividedOctahedronMesh::kMidpointCount - 1][1]);
// The midpoints go out four at a time, so a batch must not hold a midpoint of one of its own:
// every end lies before the batch.
constexpr bool EachMidpointBatchReadsOnlyEarlierPoints(const SubdividedOctahedronMesh& mesh)
{
    for (int m = 0; m < SubdividedOctahedronMesh::kMidpointCount; ++m)
        for (const uint16_t end : mesh.ends[m])
            if (end >= kOctahedronCornerCount + (m & ~3))
                return false;
    return true;
}
static_assert(EachMidpointBatchReadsOnlyEarlierPoints(kSubdividedOctahedron));

// The subdivided octahedron's vertices, each made once, level by level, four to a batch.
void MakeSubdividedPoints(HorizonPoint (&points)[SubdividedOctahedronMesh::kVertexCount])
{
    const SubdividedOctahedronMesh& mesh = kSubdividedOctahedron;
    for (int corner = 0; corner < kOctahedronCornerCount; ++corner)
    {
        const Vector3f v = OctahedronCorner(corner);
        points[corner] = {v.x, v.y, v.z, kWhite};
    }
    for (int m = 0; m < SubdividedOctahedronMesh::kMidpointCount; m += 4)
    {
        const auto& e = mesh.ends;
        Midpoints<4>({&points[e[m][0]], &points[e[m + 1][0]], &points[e[m + 2][0]], &points[e[m + 3][0]]},
                     {&points[e[m][1]], &points[e[m + 1][1]], &points[e[m + 2][1]], &points[e[m + 3][1]]},
                     points + kOctahedronCornerCount + m);
    }
}

// One horizon pass over consecutive triangles, into output slots in their order: a triangle that
// stays within the threshold of the horizon is split into three across the edge whose ends differ
// least in height, any other is kept. `write(slot, a, b, c)` sets one output triangle; a kept
// triangle is written at once and a split one's three slots are left for later, so that every
// split's two midpoints can be made together, two splits to a four-lane batch, their square roots
// and divisions overlapping instead of waiting on one another. `corner(i, k)` is corner k of
// triangle i, of `count`, at most three times a group. Returns the number of triangles written
// (at most three a triangle).
template <class Corner, class Write>
size_t RefineNearHorizon(Corner corner, size_t count, float threshold, Write write)
{
    struct Split
    {
        size_t slot;
        const HorizonPoint *q, *p1, *p2;
    };
    Split splits[kHorizonGroup * 3];
    size_t splitCount = 0;
    size_t slots = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const HorizonPoint* const v[3] = {&corner(i, 0), &corner(i, 1), &corner(i, 2)};
        const float y0 = v[0]->y, y1 = v[1]->y, y2 = v[2]->y;
        if (std::max({std::fabs(y0), std::fabs(y1), std::fabs(y2)}) > threshold)
        {
            write(slots++, *v[0], *v[1], *v[2]);
            continue;
        }
        const float d01 = std::fabs(y1 - y0), d12 = std::fabs(y1 - y2), d02 = std::fabs(y2 - y0);
        // q is the vertex opposite the base; the base's ends follow it in rotation.
        if (d01 < d12 && d01 < d02)
            splits[splitCount++] = {slots, v[2], v[0], v[1]};
        else if (d01 > d12 && d12 < d02)
            splits[splitCount++] = {slots, v[0], v[1], v[2]};
        else
            splits[splitCount++] = {slots, v[1], v[2], v[0]};
        slots += 3;
    }
    auto writeSplit = [&write](const Split& split, const HorizonPoint& m1, const HorizonPoint& m2)
                          __attribute__((always_inline)) {
        const HorizonPoint &q = *split.q, &p1 = *split.p1, &p2 = *split.p2;
        write(split.slot, q, m1, m2);
        if (SqrDistance(m2, p1) > SqrDistance(m1, p2))
        {
            write(split.slot + 1, m1, p1, p2);
            write(split.slot + 2, m2, m1, p2);
        }
        else
        {
            write(split.slot + 1, m2, m1, p1);
            write(split.slot + 2, m2, p1, p2);
        }
    };
    for (size_t s = 0; s < splitCount; s += 2)
    {
        // An odd last split fills both halves of the batch and is written twice, the same values
        // into the same slots.
        const Split& a = splits[s];
        const Split& b = splits[s + 1 < splitCount ? s + 1 : s];
        HorizonPoint m[4];
        Midpoints({a.q, a.q, b.q, b.q}, {a.p1, a.p2, b.p1, b.p2}, m);
        writeSplit(a, m[0], m[1]);
        writeSplit(b, m[2], m[3]);
    }
    return slots;
}

// A triangle's three sphere vertices: position, white, the position again. With SSE each record
// is two 16-byte stores with no shuffling: the point with its colour, then the point again as the
// texture coordinate, whose last 4 bytes fall on the next record's start and are overwritten by
// that record's first store. The last record's texture coordinate is stored from its colour on,
// so nothing is written past the triangle and triangles can be written in any order.
void WriteSphereTriangle(const HorizonPoint& a, const HorizonPoint& b, const HorizonPoint& c, SkySphereVertex* out)
{
#if defined(__SSE2__)
    const __m128 pa = _mm_load_ps(&a.x), pb = _mm_load_ps(&b.x), pc = _mm_load_ps(&c.x);
    _mm_storeu_ps(out[0].position, pa);
    _mm_storeu_ps(out[0].texCoord, pa);
    _mm_storeu_ps(out[1].position, pb);
    _mm_storeu_ps(out[1].texCoord, pb);
    _mm_storeu_ps(out[2].position, pc);
    _mm_storeu_ps(reinterpret_cast<float*>(&out[2].color), _mm_shuffle_ps(pc, pc, _MM_SHUFFLE(2, 1, 0, 3)));
#else
    for (const HorizonPoint* v : {&a, &b, &c})
        *out++ = {{v->x, v->y, v->z}, v->color, {v->x, v->y, v->z}};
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
    HorizonPoint made[SubdividedOctahedronMesh::kVertexCount];
    MakeSubdividedPoints(made);
    points.clear();
    for (const auto& triangle : kSubdividedOctahedron.triangles)
        for (const uint16_t corner : triangle)
            points.push_back(Vector3f(made[corner].x, made[corner].y, made[corner].z));
}

void GenerateSkySphereVertices(dynamic_array<SkySphereVertex>& vertices)
{
    using Mesh = SubdividedOctahedronMesh;
    const Mesh& mesh = kSubdividedOctahedron;
    HorizonPoint points[Mesh::kVertexCount];
    MakeSubdividedPoints(points);

    vertices.clear();
    // The subdivided triangles go through the horizon passes a group at a time. Each triangle's
    // pieces stay together and in order, so passes over consecutive groups list the triangles as
    // passes over the whole list do. The second pass writes the vertex records straight into the
    // array, which first grows (by doubling) to hold a group's most.
    static_assert(std::size(kHorizonThresholds) == 2, "the group's buffers hold two passes");
    HorizonTriangle firstPass[kHorizonGroup * 3];
    static_assert(Mesh::kTriangleCount % kHorizonGroup == 0);
    for (size_t first = 0; first < size_t(Mesh::kTriangleCount); first += kHorizonGroup)
    {
        // The first pass reads the subdivided triangles' corners where they lie.
        const size_t firstCount = RefineNearHorizon(
            [&](size_t i, int k) -> const HorizonPoint& { return points[mesh.triangles[first + i][k]]; }, kHorizonGroup,
            kHorizonThresholds[0],
            [&firstPass](size_t slot, const HorizonPoint& a, const HorizonPoint& b, const HorizonPoint& c) {
                SetCorners(firstPass[slot], a, b, c);
            });
        const size_t written = vertices.size();
        const size_t most = written + firstCount * 3 * 3;
        if (most > vertices.capacity() && !vertices.reserve(std::max(2 * vertices.capacity(), most)))
        {
            // A sphere with groups missing would draw with holes: none at all is the sound answer.
            vertices.clear();
            return;
        }
        vertices.resize_uninitialized(most);
        SkySphereVertex* out = vertices.data() + written;
        const size_t count = RefineNearHorizon(
            [&firstPass](size_t i, int k) -> const HorizonPoint& { return firstPass[i].v[k]; }, firstCount,
            kHorizonThresholds[1],
            [out](size_t slot, const HorizonPoint& a, const HorizonPoint& b, const HorizonPoint& c) {
                WriteSphereTriangle(a, b, c, out + slot * 3);
            });
        vertices.resize_uninitialized(written + count * 3);
    }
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
        // Nothing cached when the vertices could not be had, so the next request tries again.
        if (vertices.empty())
            return nullptr;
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
