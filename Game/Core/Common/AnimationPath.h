#pragma once
// A smooth route through the points on the path's child objects: positions on cubic Bézier
// segments, rotations by spherical quadrangle interpolation, a camera field of view and a tilt
// eased between point values, and an arc-length table that turns a fraction of the length into a
// path position. The path adds, places and removes its points; a point that moves rebuilds the
// tables.
#include <cstdint>
#include <vector>

#include "Host/ScriptRuntime/Core/Array.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GameCore
{
class AnimationPath;

enum class OrientationMode : int32_t
{
    PathRotation = 0,
    LookAtTarget = 1,
    PointerLook = 2,
    FollowPath = 3,
    FollowPathReversed = 4,
};

enum class EaseKind : int32_t
{
    EaseLinear = 0,
    EaseIn = 1,
    EaseOut = 2,
    EaseInOut = 3,
};

enum class DelayMode : int32_t
{
    NoDelay = 0,
    TimedDelay = 1,
    HoldAtPoint = 2,
};

// One point of a path, on its own child object: the object's transform is the point's position
// and rotation; the handle is in the path's rotation frame, the backward handle its mirror.
class PathPoint final : public KolviEngine::UserBehaviour
{
    KV_CLASS(PathPoint, KolviEngine::UserBehaviour)
public:
    // Builds the ease curve of the stored kind.
    void Awake();
    // A point that moved (squared distance of at least 1e-10) has its path rebuilt.
    void Update();
    // Takes itself out of its path, destroying nothing.
    void OnDestroy();

    KolviEngine::Vector3 get_ForwardHandle();
    void set_ForwardHandle(const KolviEngine::Vector3& end);
    KolviEngine::Vector3 get_BackHandle();
    void set_BackHandle(const KolviEngine::Vector3& end);
    // True without a path or without its point array.
    bool get_IsLast();
    sr::Ref<KolviEngine::AnimationCurve> get_EaseCurve() const { return easeCurve; }
    int32_t get_EaseKind() const { return easeKind; }
    // The four named kinds rebuild the curve; any other value keeps a hand-made one.
    void set_EaseKind(int32_t kind);
    float get_Tilt() const { return tilt; }
    // Kept in [-180, 180]: below -180 gains 360, then above 180 loses 360.
    void set_Tilt(float degrees);
    // The route's direction through the point (from 0.05 before it to 0.05 after it).
    KolviEngine::Vector3 GetDirection();
    void FaceAlongPath();

    KolviEngine::Vector3 handle;
    sr::Ref<AnimationPath> path;
    int32_t easeKind = int32_t(EaseKind::EaseLinear);
    sr::Ref<KolviEngine::AnimationCurve> easeCurve;
    float fieldOfView = 60;
    int32_t delayMode = int32_t(DelayMode::NoDelay);
    float delayTime = 0;
    float gizmoDistance = 1.0f;
    float gizmoHalfSize = 0.25f;
    float tilt = 0;
    KolviEngine::Vector3 lastPosition;

private:
    KolviEngine::Quaternion PathRotation();
};

class AnimationPath final : public KolviEngine::UserBehaviour
{
    KV_CLASS(AnimationPath, KolviEngine::UserBehaviour)
public:
    static constexpr int32_t kDefaultSampleCount = 750;
    static constexpr const char* kNewPointName = "PathPoint";
    static constexpr const char* kPointNamePrefix = "Point ";

    // Where a path position falls: the segment and the position u inside it.
    struct Segment
    {
        int32_t index;
        float u;
    };

    void Awake() { Rebuild(); }
    void Start() { Rebuild(); }

    int32_t get_PointCount() const { return points ? int32_t(points->Length()) : 0; }
    sr::Ref<sr::Array<sr::Ref<PathPoint>>> get_Points() const { return points; }
    // The point count, one more on a loop, less one.
    int32_t get_SegmentCount() const { return get_PointCount() + (loop ? 1 : 0) - 1; }
    float get_TotalLength() const { return totalLength; }
    sr::Ref<sr::Array<float>> get_SegmentLengths() const { return segmentLengths; }

    // No points: null. A loop wraps once each way; an open path clamps to [0, segment count].
    // Anything still outside raises IndexOutOfRangeException.
    sr::Ref<PathPoint> GetPoint(int32_t index) const;
    Segment SegmentAt(float t) const;
    // A path under two points answers its point's value (none: the path's origin, 60 degrees, no
    // tilt) and the identity rotation.
    KolviEngine::Vector3 GetPosition(float t);
    KolviEngine::Quaternion GetRotation(float t);
    float GetFieldOfView(float t);
    float GetTilt(float t);
    // The path position at a fraction of the total length, by binary search of the distance
    // table; the fraction itself while there is no table.
    float DistanceToProgress(float fraction) const;
    int32_t GetPointIndexAt(float t) const;
    float GetPointProgress(PathPoint* point) const;

    // The segment and distance tables; nothing under two points.
    void Rebuild();
    sr::Ref<PathPoint> AddPoint() { return AddPoint(get_PointCount()); }
    // A new point object under the path, placed by the neighbours of the index.
    sr::Ref<PathPoint> AddPoint(int32_t index);
    void RemovePointAt(int32_t index, bool destroy);
    void RemovePoint(PathPoint* point, bool destroy);
    void Clear();

    int32_t orientationMode = int32_t(OrientationMode::PathRotation);
    sr::Ref<KolviEngine::Component> lookTarget;
    KolviEngine::Color gizmoColor{1, 1, 1, 1};
    bool loop = false;
    sr::Ref<sr::Array<sr::Ref<PathPoint>>> points = sr::Array<sr::Ref<PathPoint>>::New(0);
    float totalLength = 0;
    sr::Ref<sr::Array<float>> segmentLengths;
    sr::Ref<sr::Array<float>> distanceTable;
    int32_t sampleCount = kDefaultSampleCount;

private:
    void ReplacePoints(sr::Ref<sr::Array<sr::Ref<PathPoint>>> replacement);
    void RemoveEntry(int32_t index, bool destroy);
};

// One cubic Bézier segment by its four control points.
struct CubicSegment
{
    KolviEngine::Vector3 p0, p1, p2, p3;

    KolviEngine::Vector3 At(float u) const;
};

// The segment from a to b: their positions and handle ends, the handles in the frame's rotation.
CubicSegment SegmentBetween(PathPoint* a, PathPoint* b, const KolviEngine::Quaternion& frame);
KolviEngine::Vector3 BezierBetween(PathPoint* a, PathPoint* b, const KolviEngine::Quaternion& frame, float u);

// The arc-length table over the segments (at least one) as the path keeps it: entry k the summed
// chord length from t = 1/N to (k + 1)/N, each chord also added to its segment's length. Returns
// the total.
float BuildArcLengthTable(const std::vector<CubicSegment>& segments, int32_t sampleCount, float* table,
                          float* segmentLengths);
// The path position at a fraction of the total length, by binary search of the table.
float ProgressAtDistance(const float* table, int32_t count, float totalLength, float fraction);

// The rotation rule between two points' rotations over their neighbours'.
KolviEngine::Quaternion SquadBetween(const KolviEngine::Quaternion& q0, const KolviEngine::Quaternion& q1,
                                     const KolviEngine::Quaternion& q2, const KolviEngine::Quaternion& q3, float u);
} // namespace GameCore
