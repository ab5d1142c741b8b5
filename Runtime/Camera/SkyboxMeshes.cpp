#include "Runtime/Camera/SkyboxMeshes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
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

// The sphere's vertex, padded to 16 bytes so that it is always stored and loaded whole: a load
// that spans several narrower fresh stores (as copying a 12-byte vertex written piecewise does)
// waits until they reach the cache instead of taking their values from the store queue. The
// fourth lane is the colour, so the first 16 bytes of the vertex's record are the point as it lies.
struct alignas(16) HorizonPoint
{
    float x, y, z;
    uint32_t color;
};

VertexBuffer* g_CubeBuffer = nullptr;
VertexBuffer* g_SphereBuffer = nullptr;
int32_t g_SphereVertexCount = 0;

// The normalised midpoints of four vertex pairs, Normalize((from + to) * 0.5f) each, coloured
// white. With SSE the pairs share one lane each of every operation, done in the scalar
// expression's order (the sum, the halving, x * x + y * y then + z * z, the square root, three
// divisions); SSE's square root and division round exactly as the scalar ones do, so each lane is
// bit for bit the scalar result. The sum is commutative, so an edge's midpoint does not depend on
// the order of its ends. Always inlined, so the pointer arrays never reach memory.
[[gnu::always_inline]] inline void Midpoints(const HorizonPoint* const (&from)[4], const HorizonPoint* const (&to)[4],
                                             HorizonPoint* out)
{
#if defined(__SSE2__)
    const __m128 half = _mm_set1_ps(0.5f);
    // Whole points are summed and halved as they lie (the same lane-wise operations), then turned
    // into one register per component; the colour is left out.
    auto halfSum = [&](size_t i) {
        return _mm_mul_ps(_mm_add_ps(_mm_load_ps(&from[i]->x), _mm_load_ps(&to[i]->x)), half);
    };
    __m128 x = halfSum(0), y = halfSum(1), z = halfSum(2), w = halfSum(3);
    _MM_TRANSPOSE4_PS(x, y, z, w);
    const __m128 length =
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z)));
    __m128 rx = _mm_div_ps(x, length), ry = _mm_div_ps(y, length), rz = _mm_div_ps(z, length);
    __m128 rw = _mm_castsi128_ps(_mm_set1_epi32(int32_t(kWhite)));
    _MM_TRANSPOSE4_PS(rx, ry, rz, rw);
    _mm_store_ps(&out[0].x, rx);
    _mm_store_ps(&out[1].x, ry);
    _mm_store_ps(&out[2].x, rz);
    _mm_store_ps(&out[3].x, rw);
#else
    for (size_t i = 0; i < 4; ++i)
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
        Midpoints({&points[e[m][0]], &points[e[m + 1][0]], &points[e[m + 2][0]], &points[e[m + 3][0]]},
                     {&points[e[m][1]], &points[e[m + 1][1]], &points[e[m + 2][1]], &points[e[m + 3][1]]},
                     points + kOctahedronCornerCount + m);
    }
}

// The subdivided octahedron face by face: each face's 64 triangles over its own points, numbered
// in the order the triangles first use them. Every face is cut alike, so the numbering and the
// face's triangles are the same for all eight. Faces whose corners lie on the same axes in the
// same order are reflections of one another across coordinate planes: a reflection negates
// coordinates exactly, and the horizon passes read only |y|, magnitudes of y differences and
// squared distances, so such faces are refined alike. Each kind of face is refined once; the
// others list the same triangles, over their own subdivided points and the refined face's
// midpoints reflected.
struct SphereFaces
{
    static constexpr int kFaceCount = 8;
    static constexpr int kTrianglesPerFace = SubdividedOctahedronMesh::kTriangleCount / kFaceCount;
    static constexpr int kPointsPerFace = ((1 << kSphereSubdivisionLevels) + 1) * ((1 << kSphereSubdivisionLevels) + 2) / 2;
    // The subdivided octahedron's vertex of each face point.
    uint16_t vertices[kFaceCount][kPointsPerFace];
    // Corners as the points' byte offsets in a face's table (below).
    uint16_t triangles[kTrianglesPerFace][3];
    // The faces refined alike share a kind, numbered in the order of their first face.
    int kind[kFaceCount];
    int kindCount;
    // The face each kind is refined on: its first.
    int kindFace[kFaceCount];
    // Per face and lane (x, y, z, colour), the sign bit that reflects its kind's refined face onto
    // it, and the sign bit that then sets a zero right. A zero coordinate lies on the face's edge
    // across from the corner on that axis, and a midpoint's zero is -0 only when both its ends'
    // are, so a zero away from the corners is -0 exactly when both corners of that edge are
    // negative, on each face by its own corners.
    uint32_t reflection[kFaceCount][4];
    uint32_t zeroSign[kFaceCount][4];
    bool facesAlike;
};

constexpr SphereFaces BuildSphereFaces()
{
    SphereFaces faces{};
    faces.facesAlike = true;
    for (int face = 0; face < SphereFaces::kFaceCount; ++face)
    {
        int local[SubdividedOctahedronMesh::kVertexCount] = {};
        for (int& id : local)
            id = -1;
        int pointCount = 0;
        for (int t = 0; t < SphereFaces::kTrianglesPerFace; ++t)
            for (int corner = 0; corner < 3; ++corner)
            {
                const uint16_t vertex = kSubdividedOctahedron.triangles[face * SphereFaces::kTrianglesPerFace + t][corner];
                if (local[vertex] < 0)
                {
                    if (pointCount == SphereFaces::kPointsPerFace)
                        faces.facesAlike = false;
                    else
                    {
                        faces.vertices[face][pointCount] = vertex;
                        local[vertex] = pointCount++;
                    }
                }
                const uint16_t offset = uint16_t(local[vertex] * sizeof(HorizonPoint));
                if (face == 0)
                    faces.triangles[t][corner] = offset;
                else if (faces.triangles[t][corner] != offset)
                    faces.facesAlike = false;
            }
        if (pointCount != SphereFaces::kPointsPerFace)
            faces.facesAlike = false;
        faces.kind[face] = -1;
        for (int other = 0; other < face && faces.kind[face] < 0; ++other)
        {
            bool sameAxes = true;
            for (int corner = 0; corner < 3; ++corner)
                sameAxes = sameAxes && kOctahedronTriangles[other][corner] % 3 == kOctahedronTriangles[face][corner] % 3;
            if (sameAxes)
                faces.kind[face] = faces.kind[other];
        }
        if (faces.kind[face] < 0)
        {
            faces.kindFace[faces.kindCount] = face;
            faces.kind[face] = faces.kindCount++;
        }
        const int refined = faces.kindFace[faces.kind[face]];
        auto negative = [](int f, int corner) { return kOctahedronTriangles[f][corner] >= 3; };
        auto edgeNegative = [&](int f, int axis) {
            bool both = true;
            for (int corner = 0; corner < 3; ++corner)
                if (kOctahedronTriangles[f][corner] % 3 != axis)
                    both = both && negative(f, corner);
            return both;
        };
        constexpr uint32_t kSign = 0x80000000u;
        for (int corner = 0; corner < 3; ++corner)
        {
            const int axis = kOctahedronTriangles[face][corner] % 3;
            const bool flips = negative(face, corner) != negative(refined, corner);
            faces.reflection[face][axis] = flips ? kSign : 0;
            faces.zeroSign[face][axis] = (edgeNegative(refined, axis) != flips) != edgeNegative(face, axis) ? kSign : 0;
        }
    }
    return faces;
}

constexpr SphereFaces kSphereFaces = BuildSphereFaces();
static_assert(kSphereFaces.facesAlike, "every face is subdivided alike");
static_assert(kSphereFaces.kindCount == 2, "the octahedron's faces take their axes in two orders");

// A point of a face's table by its byte offset, so that reaching it takes no scaling.
using PointOffset = uint16_t;

struct FaceTriangle
{
    PointOffset v[3];
};

// A kind of face after the horizon passes: the number of midpoints they add to the face's points,
// and its triangles over them.
struct RefinedFace
{
    static constexpr size_t kMostFirstPassTriangles = SphereFaces::kTrianglesPerFace * 3;
    static constexpr size_t kMostTriangles = kMostFirstPassTriangles * 3;
    // Each split adds two.
    static constexpr size_t kMostMidpoints = (SphereFaces::kTrianglesPerFace + kMostFirstPassTriangles) * 2;
    size_t midpointCount = 0;
    FaceTriangle triangles[kMostTriangles];
    size_t triangleCount = 0;
};

// A face's points, then its midpoints; a four-lane batch past the last writes into the slack.
struct FacePoints
{
    HorizonPoint p[SphereFaces::kPointsPerFace + RefinedFace::kMostMidpoints + 2];

    HorizonPoint& operator[](PointOffset offset)
    {
        return *reinterpret_cast<HorizonPoint*>(reinterpret_cast<char*>(p) + offset);
    }
    const HorizonPoint& operator[](PointOffset offset) const
    {
        return *reinterpret_cast<const HorizonPoint*>(reinterpret_cast<const char*>(p) + offset);
    }
    static PointOffset OffsetOf(size_t point) { return PointOffset(point * sizeof(HorizonPoint)); }
};
static_assert(sizeof(FacePoints) <= UINT16_MAX, "every point's offset fits");

// One horizon pass: a triangle that stays within the threshold of the horizon is split into three
// across the edge whose ends differ least in height, any other is kept. The output keeps each
// triangle's pieces together and in order. A split's slots are filled after the decisions, so
// that the splits' midpoints are made two splits to a four-lane batch, their square roots and
// divisions overlapping instead of waiting on one another. Returns the number of triangles written
// (at most three a triangle).
size_t RefineNearHorizon(FacePoints& p, RefinedFace& face, const FaceTriangle* in, size_t count, float threshold,
                         FaceTriangle* out)
{
    struct Split
    {
        size_t slot;
        PointOffset q, p1, p2;
    };
    Split splits[RefinedFace::kMostFirstPassTriangles];
    size_t splitCount = 0;
    size_t slots = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const FaceTriangle t = in[i];
        const float y0 = p[t.v[0]].y, y1 = p[t.v[1]].y, y2 = p[t.v[2]].y;
        if (std::max({std::fabs(y0), std::fabs(y1), std::fabs(y2)}) > threshold)
        {
            out[slots++] = t;
            continue;
        }
        const float d01 = std::fabs(y1 - y0), d12 = std::fabs(y1 - y2), d02 = std::fabs(y2 - y0);
        // q is the vertex opposite the base; the base's ends follow it in rotation.
        if (d01 < d12 && d01 < d02)
            splits[splitCount++] = {slots, t.v[2], t.v[0], t.v[1]};
        else if (d01 > d12 && d12 < d02)
            splits[splitCount++] = {slots, t.v[0], t.v[1], t.v[2]};
        else
            splits[splitCount++] = {slots, t.v[1], t.v[2], t.v[0]};
        slots += 3;
    }
    const size_t firstMidpoint = face.midpointCount;
    for (size_t s = 0; s < splitCount; s += 2)
    {
        // An odd last split fills both halves of the batch; the second half lands in the slack.
        const Split& a = splits[s];
        const Split& b = splits[s + 1 < splitCount ? s + 1 : s];
        const size_t made = SphereFaces::kPointsPerFace + firstMidpoint + 2 * s;
        Midpoints({&p[a.q], &p[a.q], &p[b.q], &p[b.q]}, {&p[a.p1], &p[a.p2], &p[b.p1], &p[b.p2]}, p.p + made);
    }
    for (size_t s = 0; s < splitCount; ++s)
    {
        const Split& split = splits[s];
        const size_t midpoint = firstMidpoint + 2 * s;
        const PointOffset q = split.q, p1 = split.p1, p2 = split.p2;
        const PointOffset m1 = FacePoints::OffsetOf(SphereFaces::kPointsPerFace + midpoint);
        const PointOffset m2 = PointOffset(m1 + sizeof(HorizonPoint));
        FaceTriangle* const pieces = out + split.slot;
        pieces[0] = {{q, m1, m2}};
        if (SqrDistance(p[m2], p[p1]) > SqrDistance(p[m1], p[p2]))
        {
            pieces[1] = {{m1, p1, p2}};
            pieces[2] = {{m2, m1, p2}};
        }
        else
        {
            pieces[1] = {{m2, m1, p1}};
            pieces[2] = {{m2, p1, p2}};
        }
    }
    face.midpointCount += 2 * splitCount;
    return slots;
}

// Refines a face's triangles by the horizon passes, making its midpoints on the way.
void RefineFace(FacePoints& points, RefinedFace& face)
{
    static_assert(std::size(kHorizonThresholds) == 2, "the first pass's triangles are kept for the second");
    FaceTriangle subdivided[SphereFaces::kTrianglesPerFace];
    for (int t = 0; t < SphereFaces::kTrianglesPerFace; ++t)
        subdivided[t] = {{kSphereFaces.triangles[t][0], kSphereFaces.triangles[t][1], kSphereFaces.triangles[t][2]}};
    FaceTriangle firstPass[RefinedFace::kMostFirstPassTriangles];
    face.midpointCount = 0;
    const size_t firstCount = RefineNearHorizon(points, face, subdivided, std::size(subdivided),
                                                kHorizonThresholds[0], firstPass);
    face.triangleCount = RefineNearHorizon(points, face, firstPass, firstCount, kHorizonThresholds[1], face.triangles);
}

// The midpoints of a face that mirrors its kind's refined face: the refined face's, reflected.
// None is a corner, so each zero is set by its face's edge.
void ReflectMidpoints(const FacePoints& refined, size_t count, int face, FacePoints& out)
{
    const size_t first = SphereFaces::kPointsPerFace;
#if defined(__SSE2__)
    const __m128 reflection = _mm_loadu_ps(reinterpret_cast<const float*>(kSphereFaces.reflection[face]));
    const __m128 zeroSign = _mm_loadu_ps(reinterpret_cast<const float*>(kSphereFaces.zeroSign[face]));
    const __m128 zero = _mm_setzero_ps();
    // The colour lane is never flipped, and as a float it is not a number, never equal to zero.
    for (size_t m = first; m < first + count; ++m)
    {
        const __m128 point = _mm_load_ps(&refined.p[m].x);
        const __m128 zeroes = _mm_and_ps(_mm_cmpeq_ps(point, zero), zeroSign);
        _mm_store_ps(&out.p[m].x, _mm_xor_ps(_mm_xor_ps(point, reflection), zeroes));
    }
#else
    for (size_t m = first; m < first + count; ++m)
    {
        uint32_t lanes[4];
        std::memcpy(lanes, &refined.p[m], sizeof(lanes));
        const float coordinates[3] = {refined.p[m].x, refined.p[m].y, refined.p[m].z};
        for (int lane = 0; lane < 3; ++lane)
            lanes[lane] ^= kSphereFaces.reflection[face][lane] ^ (coordinates[lane] == 0.0f ? kSphereFaces.zeroSign[face][lane] : 0);
        std::memcpy(&out.p[m], lanes, sizeof(lanes));
    }
#endif
}

// A face's vertex records: position, white, the position again. With SSE each record is two
// 16-byte stores with no shuffling: the point with its colour, then the point again as the texture
// coordinate, whose last 4 bytes fall on the next record's start and are overwritten by that
// record's first store. The face's last record's texture coordinate is stored from its colour on,
// so nothing is written past the face.
void WriteSphereRecords(const FacePoints& points, const RefinedFace& face, SkySphereVertex* out)
{
    const size_t count = face.triangleCount * 3;
    const PointOffset* const corners = face.triangles[0].v;
    static_assert(sizeof(FaceTriangle) == 3 * sizeof(PointOffset));
#if defined(__SSE2__)
    auto point = [&points, corners](size_t corner) { return _mm_load_ps(&points[corners[corner]].x); };
    auto write = [out](size_t record, __m128 point) {
        _mm_storeu_ps(out[record].position, point);
        _mm_storeu_ps(out[record].texCoord, point);
    };
    // A triangle's three records to an iteration.
    size_t record = 0;
    for (; record + 3 < count; record += 3)
    {
        const __m128 a = point(record), b = point(record + 1), c = point(record + 2);
        write(record, a);
        write(record + 1, b);
        write(record + 2, c);
    }
    write(record, point(record));
    write(record + 1, point(record + 1));
    const __m128 last = point(record + 2);
    _mm_storeu_ps(out[record + 2].position, last);
    _mm_storeu_ps(reinterpret_cast<float*>(&out[record + 2].color), _mm_shuffle_ps(last, last, _MM_SHUFFLE(2, 1, 0, 3)));
#else
    for (size_t i = 0; i < count; ++i)
    {
        const HorizonPoint& v = points[corners[i]];
        out[i] = {{v.x, v.y, v.z}, v.color, {v.x, v.y, v.z}};
    }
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
    HorizonPoint subdivided[SubdividedOctahedronMesh::kVertexCount];
    MakeSubdividedPoints(subdivided);

    vertices.clear();
    // Face by face, in order: each face's pieces follow one another as passes over the whole list
    // list them. The array first grows (by doubling) to hold the face's records.
    RefinedFace refined[kSphereFaces.kindCount];
    FacePoints refinedPoints[kSphereFaces.kindCount];
    FacePoints reflectedPoints;
    for (int face = 0; face < SphereFaces::kFaceCount; ++face)
    {
        const int kindIndex = kSphereFaces.kind[face];
        RefinedFace& kind = refined[kindIndex];
        const bool refinedHere = kSphereFaces.kindFace[kindIndex] == face;
        FacePoints& points = refinedHere ? refinedPoints[kindIndex] : reflectedPoints;
        for (int point = 0; point < SphereFaces::kPointsPerFace; ++point)
            points.p[point] = subdivided[kSphereFaces.vertices[face][point]];
        if (refinedHere)
            RefineFace(points, kind);
        else
            ReflectMidpoints(refinedPoints[kindIndex], kind.midpointCount, face, points);
        const size_t written = vertices.size();
        const size_t needed = written + kind.triangleCount * 3;
        if (needed > vertices.capacity() && !vertices.reserve(std::max(2 * vertices.capacity(), needed)))
        {
            // A sphere with faces missing would draw with holes: none at all is the sound answer.
            vertices.clear();
            return;
        }
        vertices.resize_uninitialized(needed);
        WriteSphereRecords(points, kind, vertices.data() + written);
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
