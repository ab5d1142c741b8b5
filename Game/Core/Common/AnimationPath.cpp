/*
 * Turns a row of point objects into a continuous route and answers position, rotation, field of
 * view and tilt at a progress t from 0 to 1. The free functions do the arithmetic on plain values,
 * while PathPoint and AnimationPath read the transforms and feed them. A query maps t to a segment
 * and a local u, then fetches the neighbouring points through GetPoint, which clamps or wraps the
 * index. Progress is shared equally among segments whatever their length, so even speed needs
 * DistanceToProgress, which reads the table left by the last Rebuild. Adding or removing a point
 * swaps the whole array and rebuilds, and a point that moves asks for the same rebuild.
 */
#include "Game/Core/Common/AnimationPath.h"

#include <cmath>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/Exception.h"
#include "ScriptAPI/Math/Mathf.h"

namespace GameCore
{
using KolviEngine::Mathf;
using KolviEngine::Quaternion;
using KolviEngine::Vector3;

namespace
{
constexpr float kHalfPi = 1.57079632679490f;

// Works on each component, so the result is in general no longer a unit quaternion.
Quaternion QuaternionScaled(const Quaternion& q, float k) { return {q.x * k, q.y * k, q.z * k, q.w * k}; }
Quaternion QuaternionSum(const Quaternion& a, const Quaternion& b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }

// A zero quaternion has no direction to keep and becomes the identity, which also avoids dividing
// by zero.
Quaternion QuaternionNormalized(const Quaternion& q)
{
    const float length = std::sqrt(Quaternion::Dot(q, q));
    return length > 0 ? QuaternionScaled(q, 1 / length) : Quaternion::get_identity();
}

// For a unit quaternion this gives the axis times half the turning angle, with w at 0. A quarter
// turn about y, (0, 0.7071, 0, 0.7071), has v = 0.7071 and acos(w) = 0.7854, so y becomes 0.7854.
Quaternion QuaternionLog(const Quaternion& q)
{
    const float v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // With almost no vector part the division would blow up; for a tiny turn the sine and the
    // angle are practically equal, so the parts are returned unscaled.
    if (v < 1e-6f)
        return {q.x, q.y, q.z, 0};
    const float k = std::acos(q.w) / v;
    return {q.x * k, q.y * k, q.z * k, 0};
}

// Undoes QuaternionLog: (0, 0.7854, 0, 0) has length 0.7854 and comes back as y = sin and w = cos
// of it, both 0.7071. The input's w is ignored.
Quaternion QuaternionExp(const Quaternion& q)
{
    const float a = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (a < 1e-6f)
        return {q.x, q.y, q.z, std::cos(a)};
    const float k = std::sin(a) / a;
    return {q.x * k, q.y * k, q.z * k, std::cos(a)};
}

// The turn that leads from a to b, seen from a. Normalising first matters because acos in the log
// accepts w only within [-1, 1].
Quaternion QuaternionRelativeLog(const Quaternion& a, const Quaternion& b) { return QuaternionLog(QuaternionNormalized(Quaternion::Inverse(a) * b)); }

// An inner control rotation that lets the turn pass through current without a jolt. Evenly spaced
// neighbours cancel out and leave current itself. With turns of 0, 30 and 90 degrees about one
// axis the logs are -15 and +30 in half angles, their sum times -0.25 is -3.75, and the tangent
// sits 7.5 degrees back, at 22.5.
Quaternion SquadTangent(const Quaternion& previous, const Quaternion& current, const Quaternion& next)
{
    return current * QuaternionExp(QuaternionScaled(QuaternionSum(QuaternionRelativeLog(current, previous), QuaternionRelativeLog(current, next)), -0.25f));
}

// No sign flip of b and no normalisation; opposite rotations turn about a fixed quarter path.
Quaternion SlerpNoFlip(const Quaternion& a, const Quaternion& b, float t)
{
    // The cosine of the angle between the two as four-component vectors. Since b keeps its sign, a
    // negative value means the turn takes the longer way round.
    const float d = Quaternion::Dot(a, b);
    if (1 + d > 1e-5f)
    {
        float k1 = 1 - t, k2 = t;
        // For nearly equal rotations sin(o) approaches 0, so the plain weights 1 - t and t stay in
        // force.
        if (1 - d > 1e-5f)
        {
            // With d = 0 and t = 0.5 the angle is a quarter circle and both weights are 0.7071,
            // which keeps the sum at unit length where 0.5 and 0.5 would shorten it.
            const float o = std::acos(d);
            k1 = std::sin((1 - t) * o) / std::sin(o);
            k2 = std::sin(t * o) / std::sin(o);
        }
        return QuaternionSum(QuaternionScaled(a, k1), QuaternionScaled(b, k2));
    }
    const float p = std::sin((1 - t) * kHalfPi), q = std::sin(t * kHalfPi);
    return {a.x * p - a.y * q, a.y * p + a.x * q, a.z * p - a.w * q, a.z};
}

float SmoothStepWeight(float u) { return u * u * (3 - 2 * u); }

sr::Ref<KolviEngine::AnimationCurve> TwoKeyEaseCurve(KolviEngine::Keyframe first, KolviEngine::Keyframe second)
{
    const sr::Ref<sr::Array<KolviEngine::Keyframe>> keys = sr::Array<KolviEngine::Keyframe>::New(2);
    (*keys)[0] = first;
    (*keys)[1] = second;
    return sr::New<KolviEngine::AnimationCurve>(keys.Get());
}
} // namespace

// The four weights add up to 1; at u = 0.5 they are 1/8, 3/8, 3/8 and 1/8. At 0 and 1 only p0 or
// p3 remains, so the curve meets its end points exactly.
Vector3 CubicSegment::At(float u) const
{
    const float v = 1 - u;
    return p0 * (v * v * v) + p1 * (3 * v * v * u) + p2 * (3 * v * u * u) + p3 * (u * u * u);
}

// The handle is added at a and subtracted at b. A point's single handle therefore shapes the
// segments on both sides along one line, which keeps the route smooth through it. With no frame
// rotation, points at x = 0 and x = 4 and handles of 1 along x, the controls lie at 0, 1, 3 and 4.
// Both points must exist.
CubicSegment SegmentBetween(PathPoint* a, PathPoint* b, const Quaternion& frame)
{
    const Vector3 start = a->get_transform()->get_position(), end = b->get_transform()->get_position();
    return {start, start + frame * a->handle, end + frame * (Vector3() - b->handle), end};
}

Vector3 BezierBetween(PathPoint* a, PathPoint* b, const Quaternion& frame, float u)
{
    return SegmentBetween(a, b, frame).At(u);
}

// Walks the route in sampleCount even steps of t and sums the straight chords. The table must hold
// sampleCount entries, and segmentLengths one zeroed entry per segment, because lengths are added
// to what is there.
float BuildArcLengthTable(const std::vector<CubicSegment>& segments, int32_t sampleCount, float* table,
                          float* segmentLengths)
{
    const int32_t count = int32_t(segments.size());
    const float width = 1.0f / float(count);
    // The segment of t (t > 0 here, so truncation is the engine's FloorToInt); t = 1 is the last
    // segment's end, the same point the segment after it starts with.
    auto segmentOf = [width](float t) { return int32_t(t / width); };
    // An index at or past the count answers the last end point instead of reading beyond the
    // vector, and the clamp absorbs rounding at the segment borders.
    auto positionAt = [&](float t, int32_t index) {
        if (index >= count)
            return segments.back().p3;
        return segments[size_t(index)].At(Mathf::Clamp01(float(count) * (t - width * float(index))));
    };
    float sum = 0;
    table[0] = 0;
    // A chord's far end is the next chord's near end, t = (k + 1)/N: each position is evaluated
    // once. (Summing c + 1/N in float would miss (k + 1)/N by an ulp about a third of the time.)
    int32_t index = segmentOf(1.0f / float(sampleCount));
    Vector3 start = positionAt(1.0f / float(sampleCount), index);
    int32_t lengthIndex = 0;
    float length = 0;
    for (int32_t k = 1; k < sampleCount; ++k)
    {
        const float next = float(k + 1) / float(sampleCount);
        const int32_t endIndex = segmentOf(next);
        const Vector3 end = positionAt(next, endIndex);
        const float d = (start - end).get_magnitude();
        // A chord belongs to the segment its start lies in. With two segments and four samples the
        // chords start at 0.25, 0.5 and 0.75, so the first goes to segment 0 and the other two to
        // segment 1.
        const int32_t target = index < count ? index : count - 1;
        if (target != lengthIndex)
        {
            // The finished segment's sum is written out only when the chords move on to another
            // segment.
            segmentLengths[lengthIndex] += length;
            lengthIndex = target;
            length = 0;
        }
        length += d;
        sum += d;
        table[k] = sum;
        start = end;
        index = endIndex;
    }
    // The loop writes a sum out only on a change of segment, so the last run still has to be added
    // here.
    segmentLengths[lengthIndex] += length;
    return sum;
}

// Finds the table step that holds the target distance and interpolates inside it; count must be at
// least 1. With the table 0, 1, 2, 3, a total of 3 and a fraction of 0.5, the target is 1.5. The
// search tries entry 2, then settles on entry 1, and the result is (1 + 0.5) / 4 = 0.375.
float ProgressAtDistance(const float* table, int32_t count, float totalLength, float fraction)
{
    if (fraction == 0)
        return 0;
    const float target = totalLength * fraction;
    int32_t low = 0, high = count, index = 0;
    for (;;)
    {
        // Since low is below high here, middle stays below count and the read is in range. Both
        // continues shrink the range, so the loop ends.
        const int32_t middle = low + (high - low) / 2;
        if (table[middle] < target)
        {
            low = middle + 1;
            if (high > low)
                continue;
        }
        else if (high - low >= 2)
        {
            high = middle;
            continue;
        }
        index = middle;
        break;
    }
    // The search can stop on the entry just above the target. In the same table a target of 2.5
    // ends on entry 3, and stepping back to 2 puts it between 2 and 3, giving 0.625.
    if (table[index] > target && index > 0)
        --index;
    // The last entry, or a zero-length step, has nothing to interpolate towards.
    if (table[index] == target || index + 1 >= count || table[index + 1] <= table[index])
        return float(index) / float(count);
    return (float(index) + (target - table[index]) / (table[index + 1] - table[index])) / float(count);
}

// Blends the direct turn from q1 to q2 with the turn between their tangents. The blend weight is 0
// at both ends and 0.5 in the middle, so q0 and q3 only bend the way between the points and do not
// shift the ends.
Quaternion SquadBetween(const Quaternion& q0, const Quaternion& q1, const Quaternion& q2, const Quaternion& q3, float u)
{
    const Quaternion s1 = SquadTangent(q0, q1, q2), s2 = SquadTangent(q1, q2, q3);
    return SlerpNoFlip(SlerpNoFlip(q1, q2, u), SlerpNoFlip(s1, s2, u), 2 * u * (1 - u));
}

KV_REFLECT(PathPoint, kCoreNamespace, "PathPoint", kGameAssembly)
{
    KV_F(handle);
    KV_F(path);
    KV_F(easeKind);
    KV_F(easeCurve);
    KV_F(fieldOfView);
    KV_F(delayMode);
    KV_F(delayTime);
    KV_F(gizmoDistance);
    KV_F(gizmoHalfSize);
    KV_F(tilt);
    KV_F(lastPosition);
    KV_M(Awake);
    KV_M(Update);
    KV_M(OnDestroy);
}

void PathPoint::Awake()
{
    set_EaseKind(easeKind);
}

// Only the position is watched: a changed handle or a turned point does not rebuild the tables
// from here.
void PathPoint::Update()
{
    const Vector3 position = get_transform()->get_position();
    if (position == lastPosition)
        return;
    if (KolviEngine::Object::IsTruthy(path.Get()))
        path->Rebuild();
    // Reached only after a move that counted. Smaller shifts leave the old value standing, so a
    // slow drift adds up until it is noticed.
    lastPosition = position;
}

void PathPoint::OnDestroy()
{
    // Passes false because this object is already being destroyed. If the path took the point out
    // beforehand, RemovePoint finds nothing and returns.
    if (KolviEngine::Object::IsTruthy(path.Get()))
        path->RemovePoint(this, false);
}

// Handles are stored relative to this rotation, so they turn along with the path; without a path
// they are read along the world axes.
Quaternion PathPoint::PathRotation()
{
    return KolviEngine::Object::IsTruthy(path.Get()) ? path->get_transform()->get_rotation() : Quaternion::get_identity();
}

Vector3 PathPoint::get_ForwardHandle()
{
    return get_transform()->get_position() + PathRotation() * handle;
}

void PathPoint::set_ForwardHandle(const Vector3& end)
{
    handle = Quaternion::Inverse(PathRotation()) * (end - get_transform()->get_position());
}

Vector3 PathPoint::get_BackHandle()
{
    return get_transform()->get_position() + PathRotation() * (Vector3() - handle);
}

// Subtracts the other way round because the stored handle points forward. A point at x = 2 with
// its back end set to x = 1 stores +1, which moves the forward end to x = 3: the two ends cannot
// be set apart.
void PathPoint::set_BackHandle(const Vector3& end)
{
    handle = Quaternion::Inverse(PathRotation()) * (get_transform()->get_position() - end);
}

bool PathPoint::get_IsLast()
{
    if (!KolviEngine::Object::IsTruthy(path.Get()) || !path->points)
        return true;
    const sr::Ref<sr::Array<sr::Ref<PathPoint>>>& all = path->points;
    return all->Length() > 0 && (*all)[all->Length() - 1].Get() == this;
}

// The four curves share the end keys (0, 0) and (1, 1) and differ only in the last two key values,
// which are 0 at an eased end and 1 at a linear one. An unknown kind is still stored.
void PathPoint::set_EaseKind(int32_t kind)
{
    easeKind = kind;
    using KolviEngine::Keyframe;
    switch (EaseKind(kind))
    {
    case EaseKind::EaseLinear: easeCurve = TwoKeyEaseCurve(Keyframe(0, 0, 1, 1), Keyframe(1, 1, 1, 1)); break;
    case EaseKind::EaseIn: easeCurve = TwoKeyEaseCurve(Keyframe(0, 0, 0, 0), Keyframe(1, 1, 1, 1)); break;
    case EaseKind::EaseOut: easeCurve = TwoKeyEaseCurve(Keyframe(0, 0, 1, 1), Keyframe(1, 1, 0, 0)); break;
    case EaseKind::EaseInOut: easeCurve = TwoKeyEaseCurve(Keyframe(0, 0, 0, 0), Keyframe(1, 1, 0, 0)); break;
    default: break;
    }
}

// Adds or removes one turn at most: 190 becomes -170 and -200 becomes 160. That reaches the range
// for inputs from -540 to 540.
void PathPoint::set_Tilt(float degrees)
{
    if (degrees < -180)
        degrees += 360;
    if (degrees > 180)
        degrees -= 360;
    tilt = degrees;
}

// Needs a path. The window of 0.05 is a share of the whole route, not of a segment, and it is cut
// off at 0 and 1, so the first point looks only ahead. The result is a difference of positions,
// not a unit vector.
Vector3 PathPoint::GetDirection()
{
    const float progress = path->GetPointProgress(this);
    const float a = Mathf::Clamp01(progress - 0.05f), b = Mathf::Clamp01(progress + 0.05f);
    return path->GetPosition(b) - path->GetPosition(a);
}

void PathPoint::FaceAlongPath()
{
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    // LookAt takes a place to look at, so the direction is added to the point's own position.
    transform->LookAt(transform->get_position() + GetDirection());
}

KV_REFLECT(AnimationPath, kCoreNamespace, "AnimationPath", kGameAssembly)
{
    KV_F(orientationMode);
    KV_F(lookTarget);
    KV_F(gizmoColor);
    KV_F(loop);
    KV_F(points);
    KV_F(totalLength);
    KV_F(segmentLengths);
    KV_F(distanceTable);
    KV_F(sampleCount);
    KV_M(Awake);
    KV_M(Start);
}

// With four points a loop answers index 4 with point 0 and -1 with point 3, while an open path
// holds both at its ends. This lets callers ask for neighbours beyond either end without checks of
// their own.
sr::Ref<PathPoint> AnimationPath::GetPoint(int32_t index) const
{
    const int32_t count = get_PointCount();
    if (count == 0)
        return nullptr;
    if (loop)
    {
        if (index >= count)
            index -= count;
        if (index < 0)
            index += count;
    }
    else
        index = Mathf::Clamp(index, 0, get_SegmentCount());
    return points->At(index);
}

// Needs at least one segment, which callers ensure by returning early under two points. Four open
// points make three segments, so t = 0.5 gives index 1 and u = 0.5. At t = 1 the index is one past
// the last segment with u = 0, and GetPoint turns that into the end point.
AnimationPath::Segment AnimationPath::SegmentAt(float t) const
{
    const int32_t segments = get_SegmentCount();
    const float width = 1.0f / float(segments);
    const int32_t index = Mathf::FloorToInt(t / width);
    return {index, Mathf::Clamp01(float(segments) * (t - width * float(index)))};
}

Vector3 AnimationPath::GetPosition(float t)
{
    if (get_PointCount() < 2)
        return get_PointCount() == 1 ? (*points)[0]->get_transform()->get_position() : get_transform()->get_position();
    const Segment segment = SegmentAt(t);
    return BezierBetween(GetPoint(segment.index).Get(), GetPoint(segment.index + 1).Get(),
                         get_transform()->get_rotation(), segment.u);
}

Quaternion AnimationPath::GetRotation(float t)
{
    if (get_PointCount() < 2)
        return Quaternion::get_identity();
    const Segment segment = SegmentAt(t);
    auto rotationOf = [this](int32_t index) { return GetPoint(index)->get_transform()->get_rotation(); };
    // The outer two rotations only shape the turn. At the ends of an open path the clamp makes the
    // end point its own neighbour.
    return SquadBetween(rotationOf(segment.index - 1), rotationOf(segment.index), rotationOf(segment.index + 1),
                        rotationOf(segment.index + 2), segment.u);
}

float AnimationPath::GetFieldOfView(float t)
{
    if (get_PointCount() < 2)
        return get_PointCount() == 1 ? (*points)[0]->fieldOfView : 60.0f;
    const Segment segment = SegmentAt(t);
    // Between 60 and 40 degrees at u = 0.25 the weight is 0.15625, so the view is 56.875 degrees,
    // not the 55 of a straight blend.
    return Mathf::Lerp(GetPoint(segment.index)->fieldOfView, GetPoint(segment.index + 1)->fieldOfView, SmoothStepWeight(segment.u));
}

float AnimationPath::GetTilt(float t)
{
    if (get_PointCount() < 2)
        return get_PointCount() == 1 ? (*points)[0]->tilt : 0.0f;
    const Segment segment = SegmentAt(t);
    return Mathf::Lerp(GetPoint(segment.index)->tilt, GetPoint(segment.index + 1)->tilt, SmoothStepWeight(segment.u));
}

float AnimationPath::DistanceToProgress(float fraction) const
{
    const int32_t count = distanceTable ? int32_t(distanceTable->Length()) : 0;
    if (count == 0)
        return fraction;
    return ProgressAtDistance(distanceTable->begin(), count, totalLength, fraction);
}

int32_t AnimationPath::GetPointIndexAt(float t) const
{
    if (get_PointCount() < 2)
        return 0;
    // The point at or before t. The result is clamped and not wrapped, so t = 1 on a loop of four
    // gives point 3, not point 0.
    return Mathf::Clamp(Mathf::FloorToInt(t / (1.0f / float(get_SegmentCount()))), 0, get_PointCount() - 1);
}

// Points sit at equal steps of progress: point 1 of four is at 1/3 on an open path and at 1/4 on a
// loop. A point that is not in the list gives a negative value, one step before the start.
float AnimationPath::GetPointProgress(PathPoint* point) const
{
    for (int32_t i = 0; i < get_PointCount(); ++i)
        if ((*points)[i].Get() == point)
            return float(i) / float(get_SegmentCount());
    return -1.0f / float(get_SegmentCount());
}

void AnimationPath::Rebuild()
{
    // Ensures the one segment and one sample that the table builder needs. Returning here leaves
    // the earlier tables as they were.
    if (get_PointCount() < 2 || sampleCount < 1)
        return;
    // The control points are read from the transforms once; the sampling is plain arithmetic.
    const int32_t segmentCount = get_SegmentCount();
    const Quaternion frame = get_transform()->get_rotation();
    std::vector<CubicSegment> segments;
    segments.reserve(size_t(segmentCount));
    // On a loop the last round asks for the index after the last point, which wraps to the first
    // and closes the route.
    for (int32_t i = 0; i < segmentCount; ++i)
        segments.push_back(SegmentBetween(GetPoint(i).Get(), GetPoint(i + 1).Get(), frame));
    segmentLengths = sr::Array<float>::New(uintptr_t(segmentCount));
    distanceTable = sr::Array<float>::New(uintptr_t(sampleCount));
    totalLength = BuildArcLengthTable(segments, sampleCount, distanceTable->begin(), segmentLengths->begin());
}

sr::Ref<PathPoint> AnimationPath::AddPoint(int32_t index)
{
    const int32_t count = get_PointCount();
    // Checked before anything is created, so a bad index leaves no stray object behind. An index
    // equal to the count is valid and appends.
    if (index < 0 || index > count)
        sr::Throw<sr::IndexOutOfRangeException>("Index was outside the bounds of the point list.");
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(sr::String::FromUtf8(kNewPointName).Get());
    const sr::Ref<KolviEngine::Transform> transform = object->get_transform();
    transform->SetParent(own.Get(), false);
    if (count == 0)
        transform->set_localPosition(Vector3());
    else if (count == 1)
        transform->set_localPosition((*points)[0]->get_transform()->get_rotation() * Vector3(0, 0, 1) * 5.0f);
    else if (index < count)
    {
        // The neighbours by direct index, clamped to [0, segment count], without the loop's wrap.
        auto at = [this](int32_t i) { return points->At(Mathf::Clamp(i, 0, get_SegmentCount())); };
        // Halfway along the curve between the neighbours. At index 0 both clamp to the first
        // point, whose handle is then added and subtracted with equal weight, so the new point
        // lands exactly on it.
        transform->set_position(BezierBetween(at(index - 1).Get(), at(index).Get(), own->get_rotation(), 0.5f));
        auto rotationOf = [&at](int32_t i) { return at(i)->get_transform()->get_rotation(); };
        transform->set_rotation(
            SquadBetween(rotationOf(index - 2), rotationOf(index - 1), rotationOf(index), rotationOf(index + 1), 0.5f));
    }
    else
    {
        // Extends the route five units past the last point, in the direction of its final
        // twentieth.
        const Vector3 direction = Vector3::Normalize(GetPosition(1) - GetPosition(0.95f));
        const sr::Ref<KolviEngine::Transform> last = (*points)[uintptr_t(count - 1)]->get_transform();
        transform->set_position(last->get_position() + direction * 5.0f);
        transform->set_rotation(last->get_rotation());
    }
    const sr::Ref<PathPoint> point = object->AddComponent<PathPoint>();
    // The number is the index at creation and the other points keep their names, so adding twice
    // at index 1 gives two objects of the same name.
    object->set_name(sr::String::FromUtf8(kPointNamePrefix + std::to_string(index)).Get());
    point->path = sr::Ref<AnimationPath>(this);
    const sr::Ref<sr::Array<sr::Ref<PathPoint>>> replacement = sr::Array<sr::Ref<PathPoint>>::New(uintptr_t(count + 1));
    // The from index advances only when an old point is copied. Inserting at 1 among three gives
    // old 0, the new point, old 1, old 2.
    for (int32_t i = 0, from = 0; i <= count; ++i)
        (*replacement)[uintptr_t(i)] = i == index ? point : (*points)[uintptr_t(from++)];
    ReplacePoints(replacement);
    return point;
}

void AnimationPath::RemovePointAt(int32_t index, bool destroy)
{
    if (index < 0 || index >= get_PointCount())
        sr::Throw<sr::IndexOutOfRangeException>("Index was outside the bounds of the point list.");
    RemoveEntry(index, destroy);
}

void AnimationPath::RemovePoint(PathPoint* point, bool destroy)
{
    // A point that is not listed is ignored without an error, unlike a bad index in RemovePointAt,
    // because a destroyed point may ask again after it has been taken out.
    for (int32_t i = 0; i < get_PointCount(); ++i)
        if ((*points)[uintptr_t(i)].Get() == point)
        {
            RemoveEntry(i, destroy);
            return;
        }
}

void AnimationPath::Clear()
{
    // The list closes up after each removal, so index 0 is the next point every time.
    while (get_PointCount() > 0)
        RemovePointAt(0, true);
    Rebuild();
}

void AnimationPath::RemoveEntry(int32_t index, bool destroy)
{
    // Holds its own reference, since the point leaves the array before it is destroyed below.
    const sr::Ref<PathPoint> removed = (*points)[uintptr_t(index)];
    const int32_t count = get_PointCount();
    const sr::Ref<sr::Array<sr::Ref<PathPoint>>> replacement = sr::Array<sr::Ref<PathPoint>>::New(uintptr_t(count - 1));
    for (int32_t i = 0, to = 0; i < count; ++i)
        if (i != index)
            (*replacement)[uintptr_t(to++)] = (*points)[uintptr_t(i)];
    // The array is replaced before the destroy, whose notification looks for the point again.
    ReplacePoints(replacement);
    if (destroy && KolviEngine::Object::IsTruthy(removed.Get()))
        KolviEngine::Object::DestroyImmediate(removed->get_gameObject().Get());
}

// AddPoint and RemoveEntry both end here, so a new array is followed at once by a rebuild of the
// tables that depend on it.
void AnimationPath::ReplacePoints(sr::Ref<sr::Array<sr::Ref<PathPoint>>> replacement)
{
    points = std::move(replacement);
    Rebuild();
}
} // namespace GameCore
