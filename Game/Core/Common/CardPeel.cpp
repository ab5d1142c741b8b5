#include "Game/Core/Common/CardPeel.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Game/Core/Common/GameAssembly.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace GameCore
{
using KolviEngine::Vector2;
using KolviEngine::Vector3;

namespace
{
constexpr float kQuarterTurn = 1.5707964f;
// The tangent the fold line takes when its angle is zero.
const float kSteepSlope = std::tan(1.5707973f);
constexpr float kHalfTurn = 3.1415927f;

// One of two values by a mask of bits, so that both are worked out and no branch is taken: a
// conditional choice lets the compiler move the work of either value behind a branch.
[[gnu::always_inline]] inline float ChooseByMask(uint32_t mask, float a, float b)
{
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) | (std::bit_cast<uint32_t>(b) & ~mask));
}

[[gnu::always_inline]] inline float ChooseBits(bool first, float a, float b)
{
    return ChooseByMask(0u - uint32_t(first), a, b);
}

// Sine and cosine of a turn t read only within (0, pi), as cos u and -sin u of u = t - pi/2 in
// [-pi/2, pi/2]: polynomials in w = u² fitted to the two over that range (within 1e-7), summed in
// pairs (w, w², w⁴ at once) to shorten the chain of dependent steps. Plain arithmetic, so that a
// loop over points vectorises; outside the half turn the values are not read.
[[gnu::always_inline]] inline void SineAndCosineWithinHalfTurn(float t, float& sine, float& cosine)
{
    const float u = t - kQuarterTurn, w = u * u, w2 = w * w, w4 = w2 * w2;
    sine = (0.99999994f + w * -0.499999046f) + w2 * (4.16635796e-2f + w * -1.38536666e-3f) + w4 * 2.31531703e-5f;
    cosine = -u * ((1.0f + w * -0.166666478f) + w2 * (8.33289884e-3f + w * -1.98008682e-4f) + w4 * 2.59043554e-6f);
}

// The offset of a point a units past the fold line rolled over a cylinder of radius r, given the
// sine and cosine of its turn a / r (read only within half a turn): round the cylinder for half a
// turn, then flat on top. Both are worked out and one kept, so that a loop has no branch.
[[gnu::always_inline]] inline Vector3 PullAndLift(float pull, float lift, const Vector2& pullDirection)
{
    return {pull * pullDirection.x, lift, pull * pullDirection.y};
}

[[gnu::always_inline]] inline float FlatPull(float a, float r)
{
    return 2 * a - kHalfTurn * r;
}

[[gnu::always_inline]] inline Vector3 RollOverCylinder(float a, float sinTurn, float cosTurn, const Vector2& pullDirection, float r)
{
    const bool onCylinder = a < kHalfTurn * r;
    return PullAndLift(ChooseBits(onCylinder, a - r * sinTurn, FlatPull(a, r)), ChooseBits(onCylinder, r - r * cosTurn, 2 * r),
                       pullDirection);
}

// The same for a point past the cylinder's half turn.
[[gnu::always_inline]] inline Vector3 FlatOnTop(float a, const Vector2& pullDirection, float r)
{
    return PullAndLift(FlatPull(a, r), 2 * r, pullDirection);
}

// What every point's fold needs, worked out once per fold: the fold line z = intercept + slope·x,
// the corner's side of it (+1 above, -1 below), the side over the length of the line's normal,
// the fold offset, the roll radius and its inverse, and the pull direction.
struct CardFoldStep
{
    float intercept, slope, side, across, offset, radius, turnPerUnit;
    Vector2 pullDirection;
};

// Eight points in separate lanes of x, y and z (a vector register's worth), folded in place, with
// a lane mask (every bit set) of the points that roll and of those that roll onto the cylinder.
struct CardFoldBatch
{
    static constexpr int32_t kSize = 8;
    alignas(32) float x[kSize];
    alignas(32) float y[kSize];
    alignas(32) float z[kSize];
    alignas(32) int32_t rolls[kSize];
    alignas(32) int32_t onCylinder[kSize];
};

// Vectors of four and eight floats (the compilers' vector extension): eight points' records, 24
// floats, go to and from their x, y and z lanes by shuffles of four, the lanes stored and loaded
// eight at a time. Plain copies would store the lanes one float at a time and read them eight at
// a time, which the processor cannot forward from the stores to the loads: it waits for them.
using Float4 = float __attribute__((vector_size(16)));
using Float8 = float __attribute__((vector_size(32)));
static_assert(sizeof(Vector3) == 3 * sizeof(float));

struct FourPointLanes
{
    Float4 x, y, z;
};

[[gnu::always_inline]] inline FourPointLanes SplitFourPoints(const char* records)
{
    Float4 a, b, c; // x0 y0 z0 x1 | y1 z1 x2 y2 | z2 x3 y3 z3
    std::memcpy(&a, records, sizeof a);
    std::memcpy(&b, records + sizeof a, sizeof b);
    std::memcpy(&c, records + 2 * sizeof a, sizeof c);
    // Each shuffle takes two lanes of one vector and two of another: one instruction.
    const Float4 yz01 = __builtin_shufflevector(a, b, 1, 2, 4, 5);   // y0 z0 y1 z1
    const Float4 x23 = __builtin_shufflevector(b, c, 2, 3, 4, 5);    // x2 y2 z2 x3
    const Float4 yz23 = __builtin_shufflevector(x23, c, 1, 2, 6, 7); // y2 z2 y3 z3
    return {__builtin_shufflevector(a, x23, 0, 3, 4, 7), __builtin_shufflevector(yz01, yz23, 0, 2, 4, 6),
            __builtin_shufflevector(yz01, yz23, 1, 3, 5, 7)};
}

[[gnu::always_inline]] inline void JoinFourPoints(const FourPointLanes& lanes, char* records)
{
    const Float4 yz01 = __builtin_shufflevector(lanes.y, lanes.z, 0, 4, 1, 5); // y0 z0 y1 z1
    const Float4 yz23 = __builtin_shufflevector(lanes.y, lanes.z, 2, 6, 3, 7); // y2 z2 y3 z3
    const Float4 x01 = __builtin_shufflevector(lanes.x, yz01, 0, 1, 4, 5);    // x0 x1 y0 z0
    const Float4 x23 = __builtin_shufflevector(lanes.x, yz23, 2, 3, 4, 5);    // x2 x3 y2 z2
    const Float4 a = __builtin_shufflevector(x01, x01, 0, 2, 3, 1);
    const Float4 b = __builtin_shufflevector(yz01, x23, 2, 3, 4, 6);
    const Float4 c = __builtin_shufflevector(x23, yz23, 3, 1, 6, 7);
    std::memcpy(records, &a, sizeof a);
    std::memcpy(records + sizeof a, &b, sizeof b);
    std::memcpy(records + 2 * sizeof a, &c, sizeof c);
}

[[gnu::always_inline]] inline void StoreEight(const Float4& low, const Float4& high, float* lanes)
{
    const Float8 eight = __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7);
    std::memcpy(lanes, &eight, sizeof eight);
}

[[gnu::always_inline]] inline void SplitEightPoints(const Vector3* points, CardFoldBatch& batch)
{
    const char* records = reinterpret_cast<const char*>(points);
    const FourPointLanes low = SplitFourPoints(records), high = SplitFourPoints(records + 4 * sizeof(Vector3));
    StoreEight(low.x, high.x, batch.x);
    StoreEight(low.y, high.y, batch.y);
    StoreEight(low.z, high.z, batch.z);
}

[[gnu::always_inline]] inline void JoinEightPoints(const CardFoldBatch& batch, Vector3* points)
{
    Float8 xs, ys, zs;
    std::memcpy(&xs, batch.x, sizeof xs);
    std::memcpy(&ys, batch.y, sizeof ys);
    std::memcpy(&zs, batch.z, sizeof zs);
    char* records = reinterpret_cast<char*>(points);
    JoinFourPoints({__builtin_shufflevector(xs, xs, 0, 1, 2, 3), __builtin_shufflevector(ys, ys, 0, 1, 2, 3),
                    __builtin_shufflevector(zs, zs, 0, 1, 2, 3)},
                   records);
    JoinFourPoints({__builtin_shufflevector(xs, xs, 4, 5, 6, 7), __builtin_shufflevector(ys, ys, 4, 5, 6, 7),
                    __builtin_shufflevector(zs, zs, 4, 5, 6, 7)},
                   records + 4 * sizeof(Vector3));
}

// The same with shuffles of eight lanes across both halves of a register, which AVX2 has (one
// lane permutation and one blend per source register).
[[gnu::always_inline]] inline void SplitEightPointsAcross(const Vector3* points, CardFoldBatch& batch)
{
    const char* records = reinterpret_cast<const char*>(points);
    Float8 a, b, c; // x0 y0 z0 x1 y1 z1 x2 y2 | z2 x3 y3 z3 x4 y4 z4 x5 | y5 z5 x6 y6 z6 x7 y7 z7
    std::memcpy(&a, records, sizeof a);
    std::memcpy(&b, records + sizeof a, sizeof b);
    std::memcpy(&c, records + 2 * sizeof a, sizeof c);
    // Lanes past the first source's part are don't-cares (0), filled from the second.
    const Float8 xs = __builtin_shufflevector(__builtin_shufflevector(a, b, 0, 3, 6, 9, 12, 15, 0, 0), c, 0, 1, 2, 3, 4, 5, 10, 13);
    const Float8 ys = __builtin_shufflevector(__builtin_shufflevector(a, b, 1, 4, 7, 10, 13, 0, 0, 0), c, 0, 1, 2, 3, 4, 8, 11, 14);
    const Float8 zs = __builtin_shufflevector(__builtin_shufflevector(a, b, 2, 5, 8, 11, 14, 0, 0, 0), c, 0, 1, 2, 3, 4, 9, 12, 15);
    std::memcpy(batch.x, &xs, sizeof xs);
    std::memcpy(batch.y, &ys, sizeof ys);
    std::memcpy(batch.z, &zs, sizeof zs);
}

[[gnu::always_inline]] inline void JoinEightPointsAcross(const CardFoldBatch& batch, Vector3* points)
{
    Float8 xs, ys, zs;
    std::memcpy(&xs, batch.x, sizeof xs);
    std::memcpy(&ys, batch.y, sizeof ys);
    std::memcpy(&zs, batch.z, sizeof zs);
    const Float8 a = __builtin_shufflevector(__builtin_shufflevector(xs, ys, 0, 8, 0, 1, 9, 0, 2, 10), zs, 0, 1, 8, 3, 4, 9, 6, 7);
    const Float8 b = __builtin_shufflevector(__builtin_shufflevector(xs, ys, 0, 3, 11, 0, 4, 12, 0, 5), zs, 10, 1, 2, 11, 4, 5, 12, 7);
    const Float8 c = __builtin_shufflevector(__builtin_shufflevector(xs, ys, 13, 0, 6, 14, 0, 7, 15, 0), zs, 0, 13, 2, 3, 14, 5, 6, 15);
    char* records = reinterpret_cast<char*>(points);
    std::memcpy(records, &a, sizeof a);
    std::memcpy(records + sizeof a, &b, sizeof b);
    std::memcpy(records + 2 * sizeof a, &c, sizeof c);
}

// How far a point lies past the fold line, and whether it rolls: on the corner's side (strictly)
// and past the offset.
[[gnu::always_inline]] inline float DistancePastFold(const CardFoldStep& s, float x, float z, bool& rolls)
{
    const float beyond = z - s.intercept - s.slope * x;
    const float a = beyond * s.across - s.offset;
    rolls = (beyond * s.side > 0) & (a > 0);
    return a;
}

// One bit a lane (lane 0 lowest) of eight lane masks: on x86 the sign bits, two instructions of four
// lanes.
[[gnu::always_inline]] inline uint32_t LaneMaskBits(const int32_t (&masks)[CardFoldBatch::kSize])
{
#if defined(__SSE2__)
    __m128 low, high;
    std::memcpy(&low, masks, sizeof low);
    std::memcpy(&high, masks + 4, sizeof high);
    return uint32_t(_mm_movemask_ps(low)) | uint32_t(_mm_movemask_ps(high)) << 4;
#else
    uint32_t bits = 0;
    for (int32_t lane = 0; lane < CardFoldBatch::kSize; ++lane)
        bits |= uint32_t(masks[lane] & 1) << lane;
    return bits;
#endif
}

// Marks the points of the batch's first `size` lanes that roll and those of them on the cylinder
// (the turn within half a turn), and answers whether any rolls: one loop without branches.
[[gnu::always_inline]] inline bool MarkRollingLanes(const CardFoldStep& step, int32_t size, CardFoldBatch& batch)
{
    const CardFoldStep s = step;
    const float cylinderEnd = kHalfTurn * s.radius;
    for (int32_t lane = 0; lane < CardFoldBatch::kSize; ++lane)
    {
        bool rolls;
        const float a = DistancePastFold(s, batch.x[lane], batch.z[lane], rolls);
        rolls &= lane < size;
        batch.rolls[lane] = -int32_t(rolls);
        batch.onCylinder[lane] = -int32_t(rolls & (a < cylinderEnd));
    }
    return LaneMaskBits(batch.rolls) != 0;
}

// One loop without branches over the lanes, which the compiler turns into vector instructions,
// adding one to `moved`'s lane of each point that rolls. Off the cylinder a point lies flat on top:
// a batch none of whose points is on the cylinder skips the turn's sine and cosine (the flat shape
// is worked out the same way in both, so the bits are the same).
template <bool OnCylinder>
[[gnu::always_inline]] inline void FoldCardLanes(const CardFoldStep& step, CardFoldBatch& batch, int32_t* moved)
{
    const CardFoldStep s = step;
    for (int32_t lane = 0; lane < CardFoldBatch::kSize; ++lane)
    {
        const float x = batch.x[lane], y = batch.y[lane], z = batch.z[lane];
        bool ignored;
        const float a = DistancePastFold(s, x, z, ignored);
        Vector3 offset;
        if constexpr (OnCylinder)
        {
            float sinTurn, cosTurn;
            SineAndCosineWithinHalfTurn(a * s.turnPerUnit, sinTurn, cosTurn);
            offset = RollOverCylinder(a, sinTurn, cosTurn, s.pullDirection, s.radius);
        }
        else
            offset = FlatOnTop(a, s.pullDirection, s.radius);
        // A point that does not roll gains -0, which leaves every value as it is.
        const uint32_t rolls = uint32_t(batch.rolls[lane]);
        batch.x[lane] = x + ChooseByMask(rolls, offset.x, -0.0f);
        batch.y[lane] = y + ChooseByMask(rolls, offset.y, -0.0f);
        batch.z[lane] = z + ChooseByMask(rolls, offset.z, -0.0f);
        moved[lane] += int32_t(rolls & 1);
    }
}

[[gnu::always_inline]] inline void CopyEightPoints(const Vector3* from, Vector3* to)
{
    // Three moves of a vector register's width (the compiler's own copy of 96 bytes takes six).
    const char* source = reinterpret_cast<const char*>(from);
    char* destination = reinterpret_cast<char*>(to);
    for (int32_t part = 0; part < 3; ++part)
    {
        Float8 records;
        std::memcpy(&records, source + part * sizeof records, sizeof records);
        std::memcpy(destination + part * sizeof records, &records, sizeof records);
    }
}

// Folds the first `size` of eight points from `source` to `destination` (a batch none of whose
// points rolls is copied as it is), adding to `moved`'s lanes.
template <bool Across>
[[gnu::always_inline]] inline void FoldEightPoints(const CardFoldStep& step, int32_t size, const Vector3* source,
                                                   Vector3* destination, int32_t* moved)
{
    CardFoldBatch batch;
    if constexpr (Across)
        SplitEightPointsAcross(source, batch);
    else
        SplitEightPoints(source, batch);
    if (!MarkRollingLanes(step, size, batch))
    {
        CopyEightPoints(source, destination);
        return;
    }
    if (LaneMaskBits(batch.onCylinder) != 0)
        FoldCardLanes<true>(step, batch, moved);
    else
        FoldCardLanes<false>(step, batch, moved);
    if constexpr (Across)
        JoinEightPointsAcross(batch, destination);
    else
        JoinEightPoints(batch, destination);
}

// The points' fold in batches of separate x, y and z lanes: the fold of a batch is one loop
// without branches, which the compiler turns into vector instructions. A batch none of whose
// points rolls (most of a card, in most folds) is copied as it is.
template <bool Across>
[[gnu::always_inline]] inline int32_t FoldCardPointsInBatches(const CardFoldStep& fold, const Vector3* from, Vector3* to,
                                                                uintptr_t count)
{
    // A copy of its own, which no store to the points can change: its values stay in registers.
    const CardFoldStep step = fold;
    alignas(32) int32_t moved[CardFoldBatch::kSize] = {};
    const uintptr_t whole = count - count % CardFoldBatch::kSize;
    for (uintptr_t first = 0; first < whole; first += CardFoldBatch::kSize)
        FoldEightPoints<Across>(step, CardFoldBatch::kSize, from + first, to + first, moved);
    // A short last batch goes through a full one, its first point repeated past its end.
    if (const int32_t size = int32_t(count - whole); size > 0)
    {
        Vector3 edge[CardFoldBatch::kSize];
        std::fill(std::copy(from + whole, from + count, edge), edge + CardFoldBatch::kSize, from[whole]);
        FoldEightPoints<Across>(step, size, edge, edge, moved);
        std::copy(edge, edge + size, to + whole);
    }
    int32_t total = 0;
    for (const int32_t lane : moved)
        total += lane;
    return total;
}

// The batches compiled for the vector instructions every processor of the kind has and, on x86
// processors, for AVX2's eight lanes, picked by the processor at hand. The two give the same
// bits: the same operations in the same order (no fused multiply-add).
int32_t FoldCardPointsCommon(const CardFoldStep& step, const Vector3* from, Vector3* to, uintptr_t count)
{
    return FoldCardPointsInBatches<false>(step, from, to, count);
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) int32_t FoldCardPointsWide(const CardFoldStep& step, const Vector3* from, Vector3* to,
                                                            uintptr_t count)
{
    return FoldCardPointsInBatches<true>(step, from, to, count);
}
#endif

int32_t FoldCardPoints(const CardFoldStep& step, const Vector3* from, Vector3* to, uintptr_t count)
{
#if defined(__x86_64__)
    static const bool wide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
    if (wide)
        return FoldCardPointsWide(step, from, to, count);
#endif
    return FoldCardPointsCommon(step, from, to, count);
}

bool CardAlive(const KolviEngine::Object* object)
{
    return KolviEngine::Object::IsTruthy(object);
}
} // namespace

KV_REFLECT(PeelCardHolderBase, kCoreNamespace, "PeelCardHolderBase", kGameAssembly)
{
    KV_F(playOnFinish);
}

float CardFoldGeometry::DragLineSlope(const Vector3& corner, const Vector3& target)
{
    float dx = corner.x - target.x;
    if (dx == 0)
        dx = 1e-6f;
    const float slope = (corner.z - target.z) / dx;
    return slope > -1e-5f && slope < 1e-5f ? 1e-5f : slope;
}

CardFoldGeometry::Line CardFoldGeometry::PerpendicularLine(float dragSlope, const Vector3& target)
{
    const float angle = std::atan(dragSlope);
    const float slope = std::fabs(angle) < 1e-6f ? kSteepSlope : std::tan(angle + kQuarterTurn);
    const float lineAngle = std::atan(slope);
    const float normalSlope = lineAngle == 0 ? kSteepSlope : std::tan(lineAngle + kQuarterTurn);
    return {slope, target.z - target.x * slope, normalSlope, std::cos(lineAngle), std::sin(lineAngle)};
}

bool CardFoldGeometry::OnCornerSide(const Line& line, const Vector3& point, const Vector3& corner)
{
    return (point.z < line.intercept + line.slope * point.x) == (corner.z < line.intercept + line.slope * corner.x);
}

float CardFoldGeometry::DistanceToLine(const Line& line, const Vector3& point)
{
    const float g = line.normalSlope;
    const float footX = (point.z - point.x * g - line.intercept) / (line.slope - g);
    return Vector3::Distance(point, Vector3(footX, 0, line.intercept + line.slope * footX));
}

Vector2 CardFoldGeometry::PullDirection(const Line& line, const Vector3& farthest) const
{
    const bool towardsAOrB = farthest == corners[0] || farthest == corners[1];
    const bool towardsCOrD = farthest == corners[2] || farthest == corners[3];
    return {towardsCOrD ? -line.sinAngle : line.sinAngle, towardsAOrB ? -line.cosAngle : line.cosAngle};
}

Vector3 CardFoldGeometry::Roll(float a, float sinTurn, float cosTurn, const Vector2& pullDirection) const
{
    return RollOverCylinder(a, sinTurn, cosTurn, pullDirection, rollRadius);
}

Vector3 CardFoldGeometry::RollOffset(float a, const Line& line, const Vector3& farthest) const
{
    const float turn = a / rollRadius;
    return Roll(a, std::sin(turn), std::cos(turn), PullDirection(line, farthest));
}

int32_t CardFoldGeometry::Fold(const Vector3& corner, const Vector3& target, const sr::Array<Vector3>& rest,
                               sr::Array<Vector3>& folded)
{
    const Line line = PerpendicularLine(DragLineSlope(corner, target), target);
    Vector3 farthest;
    float best = -1;
    for (const Vector3& candidate : corners)
        if (OnCornerSide(line, candidate, corner))
            if (const float d = DistanceToLine(line, candidate); d > best)
            {
                best = d;
                farthest = candidate;
            }
    foldOffset = best - (corner - target).get_magnitude();
    // A point's distance past the fold line is linear in its x and z: side · (z - m - s·x) /
    // sqrt(1 + s²) - offset, the side's sign making it positive on the corner's side.
    const bool cornerBelow = corner.z < line.intercept + line.slope * corner.x;
    const float side = cornerBelow ? -1.0f : 1.0f;
    const CardFoldStep step{line.intercept, line.slope, side, side / std::sqrt(1 + line.slope * line.slope),
                            foldOffset,     rollRadius, 1 / rollRadius, PullDirection(line, farthest)};
    const uintptr_t count = std::min(rest.Length(), folded.Length());
    return FoldCardPoints(step, const_cast<sr::Array<Vector3>&>(rest).begin(), folded.begin(), count);
}

KV_REFLECT(CardPeel, kCoreNamespace, "CardPeel", kGameAssembly)
{
    KV_F(pickCameraName);
    KV_F(peelCameraName);
    KV_F(peelCamera);
    KV_F(pickCamera);
    KV_F(savedLayer);
    KV_F(columns);
    KV_F(rows);
    KV_F(buildGrid);
    KV_F(rollRadius);
    KV_F(statusText);
    KV_F(restVertices);
    KV_F(textureCoordinates);
    KV_F(triangles);
    KV_F(mesh);
    KV_F(cellScale);
    KV_F(faceCell);
    KV_F(backCell);
    KV_F(dragging);
    KV_F(active);
    KV_F(pressPoint);
    KV_F(dragPoint);
    KV_F(startRotation);
    KV_F(revealed);
    KV_M(Start);
    KV_M(Update);
    KV_M(PutBack);
    KV_M(StopPeel);
    KV_M(RestoreLayer);
}

void CardPeel::Start()
{
    std::string peelName = peelCameraName->ToUtf8();
    if (const size_t slash = peelName.rfind('/'); slash != std::string::npos)
        peelName = peelName.substr(slash + 1);
    peelCameraName = sr::String::FromUtf8(peelName);
    const std::string pickName = pickCameraName->ToUtf8();
    if (const sr::Ref<sr::Array<sr::Ref<KolviEngine::Camera>>> cameras = KolviEngine::Camera::get_allCameras())
        for (const sr::Ref<KolviEngine::Camera>& camera : *cameras)
        {
            if (!CardAlive(camera.Get()))
                continue;
            const std::string name = camera->get_name()->ToUtf8();
            if (name == pickName)
                pickCamera = camera;
            if (name == peelName)
                peelCamera = camera;
        }
    savedLayer = get_gameObject()->get_layer();
    startRotation = get_transform()->get_eulerAngles();
    if (buildGrid)
        BuildDoubleSidedGrid();
    else
        UseExistingMesh();
}

void CardPeel::SetFaceCell(float column, float row)
{
    faceCell = Vector2(column, row);
    BuildDoubleSidedGrid();
}

void CardPeel::BuildDoubleSidedGrid()
{
    const int32_t w = columns, h = rows, n = w * h;
    const int32_t quads = (w - 1) * (h - 1);
    restVertices = sr::Array<Vector3>::New(uintptr_t(2 * n));
    textureCoordinates = sr::Array<Vector2>::New(uintptr_t(2 * n));
    triangles = sr::Array<int32_t>::New(uintptr_t(12 * quads));
    for (int32_t i = 0; i < h; ++i)
        for (int32_t k = 0; k < w; ++k)
        {
            const int32_t j = i * w + k;
            const Vector3 position(float(k) - float(w - 1) * 0.5f, 0, float(i) - float(h - 1) * 0.5f);
            (*restVertices)[uintptr_t(j)] = position;
            (*restVertices)[uintptr_t(j + n)] = position;
            const float u = float(k) / float(w - 1), v = float(i) / float(h - 1);
            (*textureCoordinates)[uintptr_t(j)] = Vector2(backCell.x - faceCell.x + 1 - u, backCell.y - faceCell.y + 1 - v);
            (*textureCoordinates)[uintptr_t(j + n)] = Vector2(u, 1 - v);
        }
    int32_t* upper = triangles->begin();
    int32_t* under = upper + 6 * quads;
    for (int32_t i = 1; i < h; ++i)
        for (int32_t k = 0; k < w - 1; ++k)
        {
            const int32_t a = (i - 1) * w + k, b = a + 1, c = i * w + k, d = c + 1;
            for (int32_t index : {a, c, d, a, d, b})
                *upper++ = index;
            for (int32_t index : {a + n, d + n, c + n, a + n, b + n, d + n})
                *under++ = index;
        }
    // Truncating integer division: for even sizes the corners lie half a unit inside the grid.
    const float left = float((1 - w) / 2), right = float((w - 1) / 2), top = float((h - 1) / 2), bottom = float((1 - h) / 2);
    m_Geometry.corners[0] = Vector3(left, 0, top);
    m_Geometry.corners[1] = Vector3(right, 0, top);
    m_Geometry.corners[2] = Vector3(right, 0, bottom);
    m_Geometry.corners[3] = Vector3(left, 0, bottom);
    mesh = KolviEngine::Mesh::Create();
    mesh->set_vertices(restVertices.Get());
    mesh->set_uv(textureCoordinates.Get());
    mesh->set_triangles(triangles.Get());
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    GetComponent<KolviEngine::MeshFilter>()->set_mesh(mesh.Get());
    if (const sr::Ref<KolviEngine::BoxCollider> box = GetComponent<KolviEngine::BoxCollider>())
        box->set_size(Vector3(float(w - 1), 50, float(h - 1)));
    // A card without a renderer of its own keeps no texture settings.
    if (const sr::Ref<KolviEngine::Renderer> renderer = GetComponent<KolviEngine::Renderer>())
    {
        const sr::Ref<KolviEngine::Material> material = renderer->get_material();
        material->set_mainTextureScale(cellScale);
        material->set_mainTextureOffset(Vector2(cellScale.x * faceCell.x, cellScale.y * faceCell.y));
    }
}

void CardPeel::UseExistingMesh()
{
    mesh = GetComponent<KolviEngine::MeshFilter>()->get_mesh();
    restVertices = mesh->get_vertices();
}

sr::Ref<OwnerLock> CardPeel::Lock()
{
    return CardAlive(peelCamera.Get()) ? peelCamera->GetComponent<OwnerLock>() : nullptr;
}

void CardPeel::SetLockFree(bool free)
{
    if (const sr::Ref<OwnerLock> lock = Lock())
        lock->set_Free(free);
}

void CardPeel::SwitchLockCanvas(bool enabled)
{
    if (const sr::Ref<OwnerLock> lock = Lock())
        lock->SetCanvasEnabled(this, enabled);
}

void CardPeel::SetColliderEnabled(bool enabled)
{
    if (const sr::Ref<KolviEngine::Collider> collider = GetComponent<KolviEngine::Collider>())
        collider->set_enabled(enabled);
}

void CardPeel::ShowVertices(sr::Array<Vector3>* vertices)
{
    mesh->set_vertices(vertices);
    mesh->RecalculateBounds();
    mesh->RecalculateNormals();
    GetComponent<KolviEngine::MeshFilter>()->set_mesh(mesh.Get());
}

bool CardPeel::PointerHitsCard(KolviEngine::Camera* camera, float distance)
{
    if (!CardAlive(camera))
        return false;
    KolviEngine::RaycastHit hit;
    if (!KolviEngine::Physics::Raycast(camera->ScreenPointToRay(KolviEngine::Input::get_mousePosition()), hit, distance))
        return false;
    const sr::Ref<KolviEngine::Collider> collider = hit.get_collider();
    return CardAlive(collider.Get()) && collider->get_gameObject().Get() == get_gameObject().Get();
}

void CardPeel::Update()
{
    HandleDrag();
    if (revealed)
        HandleRevealedTap();
}

void CardPeel::BeginPeel()
{
    get_gameObject()->set_layer(kPeelLayer);
    const sr::Ref<OwnerLock> lock = Lock();
    lock->ClearOwner();
    lock->SetCanvasEnabled(this, true);
    lock->set_Free(false);
    peelCamera->get_transform()->set_position(get_transform()->get_position() + Vector3(0, kPeelCameraHeight, 0));
    active = true;
    SetColliderEnabled(false);
}

Vector3 CardPeel::PointerOnCard()
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    Vector3 screen = KolviEngine::Input::get_mousePosition();
    screen.z = Vector3::Distance(own->get_position(), peelCamera->get_transform()->get_position());
    return own->InverseTransformPoint(peelCamera->ScreenToWorldPoint(screen));
}

void CardPeel::HandleDrag()
{
    if (!active)
    {
        const sr::Ref<OwnerLock> lock = Lock();
        if (lock && lock->get_Free() && KolviEngine::Input::GetMouseButtonDown(0) && PointerHitsCard(pickCamera.Get(), kPickDistance))
            BeginPeel();
        return;
    }
    if (KolviEngine::Input::GetMouseButtonDown(0))
    {
        pressPoint = PointerOnCard();
        dragging = true;
    }
    if (KolviEngine::Input::GetMouseButton(0) && dragging)
    {
        dragPoint = PointerOnCard();
        if (dragPoint != pressPoint && dragPoint.z != pressPoint.z)
        {
            SwitchLockCanvas(false);
            const Vector3* corners = m_Geometry.corners;
            const Vector3 corner = pressPoint.x < 0 ? (pressPoint.z < 0 ? corners[3] : corners[0])
                                                    : (pressPoint.z < 0 ? corners[2] : corners[1]);
            const Vector3 target = dragPoint + (corner - pressPoint);
            Fold(Vector3(corner.x, 0, corner.z), Vector3(target.x, 0, target.z));
        }
    }
    // A reveal inside the fold has put the card back already.
    if (active && KolviEngine::Input::GetMouseButtonUp(0))
    {
        SwitchLockCanvas(true);
        ShowVertices(restVertices.Get());
        dragging = false;
    }
}

void CardPeel::Fold(const Vector3& corner, const Vector3& target)
{
    m_Geometry.rollRadius = rollRadius;
    const sr::Ref<sr::Array<Vector3>> folded = sr::Array<Vector3>::New(restVertices->Length());
    m_Moved = m_Geometry.Fold(corner, target, *restVertices, *folded);
    ShowVertices(folded.Get());
    statusText = sr::String::FromUtf8(kStatusPrefix + std::to_string(m_Moved));
    if (m_Moved <= 2 * ((2 * columns * rows) / 3))
        return;
    const sr::Ref<KolviEngine::Transform> parent = get_transform()->get_parent();
    const sr::Ref<KolviEngine::Transform> holderObject = parent ? parent->get_parent() : nullptr;
    const sr::Ref<PeelCardHolderBase> holder =
        holderObject ? holderObject->GetComponent<PeelCardHolderBase>() : nullptr;
    // The holder is required: without one the reveal fails here, as the card game would.
    if (!holder)
        sr::Throw<sr::NullReferenceException>("CardPeel has no holder two levels up");
    holder->playOnFinish = 0;
    holder->FinishPeel();
    get_transform()->set_eulerAngles(Vector3(0, 0, 180));
    PutBack();
    revealed = true;
}

void CardPeel::HandleRevealedTap()
{
    if (!PointerHitsCard(peelCamera.Get(), kRevealedPickDistance))
        return;
    const sr::Ref<KolviEngine::BoxCollider> box = GetComponent<KolviEngine::BoxCollider>();
    KolviEngine::Debug::LogError(sr::Autorelease(
        sr::String::FromUtf8(std::string("CardPeel revealed tap, collider enabled: ") + (box && box->get_enabled() ? "True" : "False"))));
    if (!KolviEngine::Input::GetMouseButtonDown(0))
        return;
    KolviEngine::Debug::LogError(sr::Autorelease(sr::String::FromUtf8("CardPeel revealed card tapped")));
    get_gameObject()->set_layer(savedLayer);
    SetColliderEnabled(false);
    revealed = false;
    SetLockFree(true);
}

void CardPeel::PutBack()
{
    SwitchLockCanvas(false);
    active = false;
    ShowVertices(restVertices.Get());
    SetColliderEnabled(true);
    dragging = false;
    StartCoroutine(RestoreAfterReveal());
}

sr::Enumerator CardPeel::RestoreAfterReveal()
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(kRestoreSeconds);
    get_gameObject()->set_layer(savedLayer);
    SetLockFree(true);
    SetColliderEnabled(false);
    revealed = false;
}

void CardPeel::StopPeel()
{
    active = false;
    SwitchLockCanvas(false);
    ShowVertices(restVertices.Get());
    SetColliderEnabled(false);
    dragging = false;
}

void CardPeel::RestoreLayer()
{
    get_gameObject()->set_layer(savedLayer);
    SetLockFree(true);
}
} // namespace GameCore
