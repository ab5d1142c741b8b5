// The muscle clip evaluation of a looping, loop-blended humanoid walk without motion curves (its
// target at the clip's end, so no curve is sampled again) beside a plain scalar transcription of
// the same formulas over the same data; each reports its heap allocations per iteration (none
// expected).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "Runtime/Animator/Evaluation/ClipMuscle.h"
#include "Runtime/Animator/Evaluation/HumanPose.h"
#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Animator/Evaluation/TurnApproximations.h"
#include "Runtime/Animator/Evaluation/VectorMath.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"

// Its own namespace: the benchmarks of this folder are compiled as one unit.
namespace clipmusclebenchmarks
{
namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;
using human::HumanPose;

// Every humanoid entry but the motion's names a curve; the values are a walk's shape.
constexpr int32_t kCurveCount = kHumanoidCurveCount - 7;

// Holds one fixed set of inputs for both benchmarks. The scalar one converts the constant and
// output to its own structs and reads curveValues directly.
struct WalkData
{
    WalkData()
    {
        // Entries 0 to 6 belong to the motion and are not set here. Entry 7 reads curve 0, entry 8
        // curve 1, and the last entry the last curve.
        for (int32_t entry = 7; entry < kHumanoidCurveCount; ++entry)
            constant.m_IndexArray[entry] = entry - 7;
        for (int32_t curve = 0; curve < kCurveCount; ++curve)
            curveValues[curve] = 0.01f * float(curve % 17);
        // Root and goal rotations near the identity (their w curve larger).
        for (int32_t transform = 0; transform < 5; ++transform)
            curveValues[7 * transform + 6] = 1;
        // Refers to the member array above, so values is usable only as long as this object lives.
        values.m_Values = curveValues;
        values.m_Count = kCurveCount;
        // The scalar peer has no such switches: it writes out the looping, blended path alone, so
        // changing either flag would make the two benchmarks compute different things.
        constant.m_LoopTime = true;
        constant.m_LoopBlend = true;
        constant.m_StartX.t = {0, 1, 0, 0};
        constant.m_DeltaPose.m_RootX.t = {-1.2f, 0, 0.1f, 0};
        // A turn about y with a half-angle tangent of 0.05, so about 0.1 radians over one loop.
        constant.m_DeltaPose.m_RootX.q = math::normalizeSafe({0, 0.05f, 0, 1});
        for (int32_t i = 0; i < human::kMuscleCount; ++i)
            constant.m_DeltaPose.m_DoFArray[i] = 0.001f * float(i);
        // The step from 0.3 to about 0.333 stays inside one loop, so neither fraction wraps.
        input.previousNormalizedTime = 0.3f;
        input.normalizedTime = 0.3f + 1.0f / 30;
        input.targetTime = 1;
        output.m_PreviousRootX.t = {0.36f, 1, 0, 0};
        output.m_LeftFootX.t = {0.1f, 0.1f, 0, 0};
        output.m_RightFootX.t = {-0.1f, 0.1f, 0, 0};
    }

    ClipMuscleConstant constant;
    float curveValues[kCurveCount] = {};
    ClipOutput values;
    ClipMuscleInput input;
    MotionOutput output;
    HumanPose pose;
    ClipMemory memory;
};

// Call after the timed loop, with a count taken right before it, so the setup's allocations stay
// out. 200 allocations over 100 iterations report as 2.
void ReportAllocations(benchmark::State& state, uint64_t before)
{
    state.counters["allocations"] = double(GetHeapAllocationCount() - before) / double(state.iterations());
}

void BM_EvaluateClipMuscle(benchmark::State& state)
{
    WalkData data;
    const MotionOutput start = data.output;
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        // Puts back the previous root and feet, so each iteration starts from the same state and
        // not from the last result. This copy is part of the measured time.
        data.output = start;
        EvaluateClipMuscle(data.constant, data.input, data.values, data.output, data.pose, data.memory);
        benchmark::DoNotOptimize(&data.output);
        benchmark::DoNotOptimize(&data.pose);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_EvaluateClipMuscle);

// The scalar peer: plain structs of floats, one component at a time.
struct V
{
    float x = 0, y = 0, z = 0;
};
struct Q
{
    float x = 0, y = 0, z = 0, w = 1;
};
struct X
{
    V t;
    Q q;
};

V Add(V a, V b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
V Sub(V a, V b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V Mul(V a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
V Cross(V a, V b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Length(V a)
{
    return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
}
// The negated test also catches NaN. A zero or NaN quaternion is returned unchanged instead of
// being divided by its length.
Q Normalize(Q q)
{
    const float l = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(l > 0))
        return q;
    const float r = 1.0f / std::sqrt(l);
    return {q.x * r, q.y * r, q.z * r, q.w * r};
}
Q Conj(Q q)
{
    return {-q.x, -q.y, -q.z, q.w};
}
// The product turns by b first and then by a; swapping the arguments changes the result.
Q Mul(Q a, Q b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
            a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}
// Needs a unit quaternion. It uses two cross products in place of two quaternion products: a
// quarter turn about y takes (1, 0, 0) to (1, 0, 0) + (0, 0, -1) + (-1, 0, 0) = (0, 0, -1).
V Rotate(Q q, V v)
{
    const V u{q.x, q.y, q.z};
    const V c = Cross(u, v);
    return Add(Add(v, Mul(c, 2 * q.w)), Mul(Cross(u, c), 2));
}
// Scales the tangent of the half-angle: weight 0 gives no rotation, weight 1 gives q, and weight
// 0.5 turns a tangent of 0.05 into 0.025.
Q Weighted(Q q, float w)
{
    return Normalize({q.x * w, q.y * w, q.z * w, q.w});
}
X Compose(X a, X b)
{
    return {Add(a.t, Rotate(a.q, b.t)), Normalize(Mul(a.q, b.q))};
}
// The inverse of Compose: Compose(a, Relative(a, b)) gives b back, up to rounding, if a.q has unit
// length.
X Relative(X a, X b)
{
    const Q c = Conj(a.q);
    return {Rotate(c, Sub(b.t, a.t)), Normalize(Mul(c, b.q))};
}
// Keeps the turn about y and drops the tilt. The arc is the shortest rotation from up to where q
// takes up; undoing it leaves a rotation that holds up in place. When q turns up upside down the
// cross product vanishes, so a half turn about x stands in for the arc.
Q Heading(Q q)
{
    const V up{0, 1, 0};
    const V turned = Rotate(q, up);
    const float cosine = turned.y;
    const V axis = Cross(up, turned);
    const Q arc = cosine < -0.999999f ? Q{1, 0, 0, 0} : Normalize({axis.x, axis.y, axis.z, 1 + cosine});
    return Normalize(Mul(Conj(arc), q));
}
X FromCurves(const float* values)
{
    return {{values[0], values[1], values[2]}, Normalize({values[3], values[4], values[5], values[6]})};
}

struct ScalarPose
{
    X root;
    X goals[human::kGoalCount];
    float muscles[human::kMuscleCount];
    float left[human::kHandMuscleCount];
    float right[human::kHandMuscleCount];
    V offsets[human::kTDoFCount];
};

struct ScalarMotion
{
    float deltaTime = 0;
    V velocity, angularVelocity;
    X motion, target, leftFoot, rightFoot;
    float positionXZWeight = 0;
    float feetSpeeds[4] = {};
};

// Truncates toward zero, so the sign survives: 1.25 gives 0.25 and -0.25 stays -0.25.
float Fraction(float x)
{
    return x - std::trunc(x);
}

// Moves the goal by the root's delta, expresses it in the previous foot's frame and divides
// distance and angle by dt, which must not be 0. A foot that moves 0.03 in 1/30 has speed 0.9.
std::pair<float, float> ScalarFootSpeeds(X previous, X delta, X goal, float dt)
{
    const Q c = Conj(previous.q);
    const V moved = Rotate(c, Sub(Add(delta.t, Rotate(delta.q, goal.t)), previous.t));
    const Q r = Mul(c, Mul(delta.q, goal.q));
    const float w = r.w != 0 ? r.w : 0.000001f;
    const V angles{2 * std::atan(r.x / w), 2 * std::atan(r.y / w), 2 * std::atan(r.z / w)};
    return {Length(moved) / dt, Length(angles) / dt};
}

// Reads the pose from the curves, splits root motion from pose by heading, spreads the loop's
// mismatch over the cycle and derives the speeds. The previous feet are taken by value because
// they are corrected in place.
void ScalarEvaluate(const float* values, const ScalarPose& deltaPose, X startX, X previousRoot, X previousLeft,
                    X previousRight, float time, float previousTime, ScalarPose& pose, ScalarMotion& out)
{
    const float curN = Fraction(time), prevN = Fraction(previousTime);
    // Chosen so that stopRoot composed with the loop's delta gives startX: the end pose moved by
    // the delta meets the start.
    const X inverseDelta{Rotate(Conj(deltaPose.root.q), Mul(deltaPose.root.t, -1)), Conj(deltaPose.root.q)};
    const X stopRoot = Compose(startX, inverseDelta);

    pose.root = FromCurves(values);
    for (int32_t g = 0; g < human::kGoalCount; ++g)
        pose.goals[g] = FromCurves(values + 7 + 7 * g);
    for (int32_t i = 0; i < human::kMuscleCount; ++i)
        pose.muscles[i] = values[35 + i];
    for (int32_t i = 0; i < human::kHandMuscleCount; ++i)
    {
        pose.left[i] = values[35 + human::kMuscleCount + i];
        pose.right[i] = values[35 + human::kMuscleCount + human::kHandMuscleCount + i];
    }
    for (int32_t k = 0; k < human::kTDoFCount; ++k)
    {
        const float* offset = values + 35 + human::kMuscleCount + 2 * human::kHandMuscleCount + 3 * k;
        pose.offsets[k] = {offset[0], offset[1], offset[2]};
    }

    X start{startX.t, Heading(startX.q)}, stop{stopRoot.t, Heading(stopRoot.q)};
    X previous{previousRoot.t, Heading(previousRoot.q)}, current{pose.root.t, Heading(pose.root.q)};
    // The target time is 1, the clip's end, so the stop transform serves and no curve is read
    // again.
    X target = stop;
    // Kept height: the start's height taken off every motion transform.
    const float level = -start.t.y;
    for (X* x : {&start, &stop, &previous, &current, &target})
        x->t.y += level;
    out.positionXZWeight = 1;

    // Taken before the loop correction changes pose.root. Only the height differs between the two
    // translations, so with a start height of 1 the relative translation is (0, 1, 0).
    X rootRel = Relative(current, pose.root);
    X prevRootRel = Relative(previous, previousRoot);

    // The delta grows with the cycle, reaching its full size at the end: muscle 10 has a delta of
    // 0.01 and gets about 0.0033 at 0.333.
    for (int32_t i = 0; i < human::kMuscleCount; ++i)
        pose.muscles[i] += deltaPose.muscles[i] * curN;
    for (int32_t i = 0; i < human::kHandMuscleCount; ++i)
    {
        pose.left[i] += deltaPose.left[i] * curN;
        pose.right[i] += deltaPose.right[i] * curN;
    }
    for (int32_t k = 0; k < human::kTDoFCount; ++k)
        pose.offsets[k] = Add(pose.offsets[k], Mul(deltaPose.offsets[k], curN));
    // The translation goes first because it is turned by x's rotation before that rotation is
    // changed.
    const auto addScaled = [](X& x, const X& d, float w) {
        x.t = Add(x.t, Rotate(x.q, Mul(d.t, w)));
        x.q = Normalize(Mul(x.q, Weighted(d.q, w)));
    };
    addScaled(pose.root, deltaPose.root, curN);
    for (int32_t g = 0; g < human::kGoalCount; ++g)
        addScaled(pose.goals[g], deltaPose.goals[g], curN);

    // The difference between the root at the start and at the stop, each seen from its own heading
    // frame. Applied in full to relE it gives relS, so the end of the loop matches the start.
    const X relS = Relative(start, startX), relE = Relative(stop, stopRoot);
    const V diffT = Rotate(Conj(relE.q), Sub(relS.t, relE.t));
    const Q diffQ = Normalize(Mul(Conj(relE.q), relS.q));
    const auto correct = [&](X& x, float w) {
        x.t = Add(x.t, Rotate(x.q, Mul(diffT, w)));
        x.q = Normalize(Mul(x.q, Weighted(diffQ, w)));
    };
    correct(rootRel, curN);
    // The previous frame gets the share of its own time. Using curN here would show up as foot
    // movement that the clip doesn't have.
    correct(prevRootRel, prevN);
    addScaled(previousLeft, deltaPose.goals[0], prevN);
    addScaled(previousRight, deltaPose.goals[1], prevN);

    // Until here the goals are relative to the root; they are placed with the corrected root, so
    // this must follow the correction.
    pose.root = rootRel;
    for (X& goal : pose.goals)
        goal = {Add(rootRel.t, Rotate(rootRel.q, goal.t)), Normalize(Mul(rootRel.q, goal.q))};
    out.leftFoot = Compose(prevRootRel, previousLeft);
    out.rightFoot = Compose(prevRootRel, previousRight);

    X delta = Relative(previous, current);
    const float w = delta.q.w != 0 ? delta.q.w : 0.000001f;
    // Keeps the turn about y alone. Dividing by w also makes w positive: y = -0.6 and w = -0.8
    // become 0.6 and 0.8, the same rotation.
    delta.q = Normalize({0, delta.q.y / w, 0, 1});
    out.target = Relative(current, target);
    out.motion = current;
    out.deltaTime = time - previousTime;
    out.velocity = Mul(delta.t, 1 / out.deltaTime);
    const Q turn = delta.q.w < 0 ? Q{-delta.q.x, -delta.q.y, -delta.q.z, -delta.q.w} : delta.q;
    // The vector part's length is the sine of the half-angle, capped at 1 because rounding could
    // leave arcSine's range. Dividing by s turns the vector into an axis; no turn gives 0. For s =
    // 0.05 over 1/30 the speed is about 3.
    const float s = std::min(Length({turn.x, turn.y, turn.z}), 1.0f);
    const float perSecond = s > 0 ? 2 * math::arcSine(s) / (s * out.deltaTime) : 0;
    out.angularVelocity = {turn.x * perSecond, turn.y * perSecond, turn.z * perSecond};
    std::tie(out.feetSpeeds[0], out.feetSpeeds[1]) =
        ScalarFootSpeeds(out.leftFoot, delta, pose.goals[0], out.deltaTime);
    std::tie(out.feetSpeeds[2], out.feetSpeeds[3]) =
        ScalarFootSpeeds(out.rightFoot, delta, pose.goals[1], out.deltaTime);
}

X ToScalar(const math::xform& x)
{
    return {{x.t.x, x.t.y, x.t.z}, {x.q.x, x.q.y, x.q.z, x.q.w}};
}

void BM_ScalarClipMuscle(benchmark::State& state)
{
    WalkData data;
    // Goals, hands and offsets keep their defaults, zero translations and identity rotations, as
    // WalkData sets a delta for the root and muscles alone.
    ScalarPose deltaPose{};
    deltaPose.root = ToScalar(data.constant.m_DeltaPose.m_RootX);
    for (int32_t i = 0; i < human::kMuscleCount; ++i)
        deltaPose.muscles[i] = data.constant.m_DeltaPose.m_DoFArray[i];
    ScalarPose pose{};
    ScalarMotion out;
    const X startX = ToScalar(data.constant.m_StartX);
    const X previousRoot = ToScalar(data.output.m_PreviousRootX);
    const X left = ToScalar(data.output.m_LeftFootX), right = ToScalar(data.output.m_RightFootX);
    const uint64_t before = GetHeapAllocationCount();
    for (auto _ : state)
    {
        ScalarEvaluate(data.curveValues, deltaPose, startX, previousRoot, left, right, data.input.normalizedTime,
                       data.input.previousNormalizedTime, pose, out);
        benchmark::DoNotOptimize(&out);
        benchmark::DoNotOptimize(&pose);
        benchmark::ClobberMemory();
    }
    ReportAllocations(state, before);
}
BENCHMARK(BM_ScalarClipMuscle);
} // namespace
} // namespace clipmusclebenchmarks
