// Animation paths in the running engine: segments and point look-up, the Bézier position and the
// eased values, the arc-length table, point placement and the points' own upkeep.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/Core/Common/AnimationPath.h"
#include "Game/Core/Common/EffectTestFixture.h"
#include "Host/ScriptRuntime/Core/Exception.h"

namespace GameCore
{
namespace
{
using KolviEngine::Quaternion;
using KolviEngine::Vector3;

// Fixture that owns one path component. GoogleTest constructs it anew for each test, so points
// added in one test never reach another.
class AnimationPathTest : public EffectTest
{
protected:
    // The path starts without points, and each test adds what it needs through AppendPoint,
    // MakeSquare or the path's own AddPoint.
    AnimationPathTest() { path = Add<AnimationPath>(NewObject("path")); }
    // A point object under the path at a world position, appended to the array.
    sr::Ref<PathPoint> AppendPoint(const Vector3& position)
    {
        // Being a child of the path's object, the point would follow a later move of the path. The
        // position set next is a world position, so it holds whatever the path's own transform is.
        KolviEngine::GameObject* object = Child(path->get_gameObject().Get(), "point");
        object->get_transform()->set_position(position);
        const sr::Ref<PathPoint> point = Add<PathPoint>(object);
        point->path = path;
        const int32_t count = path->get_PointCount();
        // The array has a fixed length, so appending means copying the old references into one
        // that is a slot longer and swapping it in once it is filled. Nothing here calls Rebuild;
        // a test that reads lengths has to do that itself or go through MakeSquare.
        const sr::Ref<sr::Array<sr::Ref<PathPoint>>> points = sr::Array<sr::Ref<PathPoint>>::New(uintptr_t(count + 1));
        for (int32_t i = 0; i < count; ++i)
            (*points)[uintptr_t(i)] = (*path->points)[uintptr_t(i)];
        (*points)[uintptr_t(count)] = point;
        path->points = points;
        return point;
    }
    // Four points on the corners of a 10-unit square.
    void MakeSquare(bool loop)
    {
        path->loop = loop;
        for (const Vector3& corner : {Vector3(0, 0, 0), Vector3(10, 0, 0), Vector3(10, 0, 10), Vector3(0, 0, 10)})
            AppendPoint(corner);
        // One rebuild after the fourth corner is enough, as the derived tables depend on the whole
        // set of points and on the loop flag set above.
        path->Rebuild();
    }
    // Returns a bare pointer that the array keeps alive. Take a Ref first when the point is about
    // to leave the path.
    PathPoint* At(int32_t index) { return (*path->points)[uintptr_t(index)].Get(); }

    sr::Ref<AnimationPath> path;
};

TEST_F(AnimationPathTest, AClosedPathHasOneSegmentPerPointAndWrapsItsIndexOnce)
{
    MakeSquare(true);
    EXPECT_EQ(path->get_SegmentCount(), 4);
    // Four segments share the range 0 to 1 equally: 0.9 * 4 = 3.6, which is segment 3 at u = 0.6.
    const AnimationPath::Segment segment = path->SegmentAt(0.9f);
    EXPECT_EQ(segment.index, 3);
    EXPECT_NEAR(segment.u, 0.6f, 1e-5f);
    // With four points, index 4 wraps to 0 and -1 wraps to 3. Index 8 would still be out of range
    // after one wrap, so it throws.
    EXPECT_EQ(path->GetPoint(4).Get(), At(0));
    EXPECT_EQ(path->GetPoint(-1).Get(), At(3));
    EXPECT_THROW(path->GetPoint(8), sr::ManagedException);
    // The last segment closes the route: it ends on the first point.
    ExpectNearVector(path->GetPosition(1.0f), Vector3(0, 0, 0));
}

TEST_F(AnimationPathTest, AnOpenPathClampsItsIndexToTheEnds)
{
    MakeSquare(false);
    // Without the closing side, four points make three segments.
    EXPECT_EQ(path->get_SegmentCount(), 3);
    EXPECT_EQ(path->GetPoint(5).Get(), At(3));
    EXPECT_EQ(path->GetPoint(-1).Get(), At(0));
    ExpectNearVector(path->GetPosition(0), Vector3(0, 0, 0));
    ExpectNearVector(path->GetPosition(1), Vector3(0, 0, 10));
    // 0.5 * 3 = 1.5 lies in the segment that starts at point 1. Progress 1 answers the last point,
    // 3, not the start of the last segment. In the other direction, point 2 sits at 2 / 3.
    EXPECT_EQ(path->GetPointIndexAt(0.5f), 1);
    EXPECT_EQ(path->GetPointIndexAt(1.0f), 3);
    EXPECT_FLOAT_EQ(path->GetPointProgress(At(2)), 2.0f / 3.0f);
}

TEST_F(AnimationPathTest, ThePositionIsTheCubicThroughThePointsAndTheirHandles)
{
    // The quarter turn comes before the points are added, so it leaves their world positions alone
    // and shows only in how handles are read.
    path->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    const sr::Ref<PathPoint> a = AppendPoint(Vector3(0, 0, 0));
    const sr::Ref<PathPoint> b = AppendPoint(Vector3(8, 0, 0));
    // Both handles are still zero, so the curve is the straight line between the points and its
    // middle is x = 4.
    ExpectNearVector(path->GetPosition(0.5f), Vector3(4, 0, 0));
    // The handle is in the path's frame: (0, 0, 4) turned a quarter about y is (4, 0, 0).
    a->handle = Vector3(0, 0, 4);
    ExpectNearVector(a->get_ForwardHandle(), Vector3(4, 0, 0));
    // The setter takes a world position. It lies (0, 4, 0) away from b, and the forward handle is
    // the mirror image, (0, -4, 0) away. With a's handle the middle then comes to x = 1.5 + 3 + 1
    // = 5.5 and y = 1.5.
    b->set_BackHandle(Vector3(8, 4, 0));
    ExpectNearVector(b->get_BackHandle(), Vector3(8, 4, 0));
    ExpectNearVector(b->get_ForwardHandle(), Vector3(8, -4, 0));
    // (1/8) p0 + (3/8) p1 + (3/8) p2 + (1/8) p3.
    ExpectNearVector(path->GetPosition(0.5f), Vector3(0.375f * 4 + 0.375f * 8 + 0.125f * 8, 0.375f * 4, 0));
}

TEST_F(AnimationPathTest, FieldOfViewAndTiltAreEasedBetweenThePoints)
{
    const sr::Ref<PathPoint> a = AppendPoint(Vector3(0, 0, 0));
    const sr::Ref<PathPoint> b = AppendPoint(Vector3(0, 0, 10));
    a->fieldOfView = 60;
    b->fieldOfView = 40;
    EXPECT_FLOAT_EQ(path->GetFieldOfView(0.5f), 50.0f);
    // The easing is 3u² - 2u³: at 0.25 it gives 0.15625, and 60 - 20 * 0.15625 = 56.875. A linear
    // blend would give 55, so this value tells the two apart, which the middle cannot.
    EXPECT_FLOAT_EQ(path->GetFieldOfView(0.25f), 56.875f);
    a->set_Tilt(0);
    b->set_Tilt(90);
    EXPECT_FLOAT_EQ(path->GetTilt(0.5f), 45.0f);
}

TEST_F(AnimationPathTest, TheTiltSetterKeepsAnglesWithinAHalfTurn)
{
    const sr::Ref<PathPoint> point = AppendPoint(Vector3());
    // Whole turns are taken off or added: 190 - 360 = -170, -200 + 360 = 160, 540 - 360 = 180.
    // Both ends of the range are kept as given, so -180 does not become 180.
    const struct
    {
        float given, stored;
    } cases[] = {{190, -170}, {-200, 160}, {540, 180}, {-180, -180}, {45, 45}};
    for (const auto& c : cases)
    {
        point->set_Tilt(c.given);
        EXPECT_FLOAT_EQ(point->get_Tilt(), c.stored) << c.given;
    }
}

TEST_F(AnimationPathTest, TheRotationPassesThroughThePointRotations)
{
    MakeSquare(false);
    for (int32_t i = 0; i < 4; ++i)
        At(i)->get_transform()->set_rotation(Quaternion::Euler(0, 30.0f * float(i), 0));
    // Progress i / 3 falls exactly on point i. Angles are compared instead of components because q
    // and -q are the same rotation.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_LT(Quaternion::Angle(path->GetRotation(float(i) / 3.0f), Quaternion::Euler(0, 30.0f * float(i), 0)), 0.05f)
            << i;
    // Progress 0.5 is the middle of the segment from 30 to 60 degrees, hence 45. The tolerance is
    // wider than at the points, where the curve has to pass through.
    const float halfway = Quaternion::Angle(path->GetRotation(0.5f), Quaternion::Euler(0, 45, 0));
    EXPECT_LT(halfway, 0.5f);
}

TEST_F(AnimationPathTest, TheDistanceTableMapsLengthFractionsToPathPositions)
{
    MakeSquare(false);
    ASSERT_EQ(path->distanceTable->Length(), 750u);
    EXPECT_EQ(path->DistanceToProgress(0), 0.0f);
    // The last of the 750 entries stands for progress 749 / 750, so the full length maps to
    // slightly less than 1.
    EXPECT_FLOAT_EQ(path->DistanceToProgress(1), 749.0f / 750.0f);
    float previous = 0;
    // A larger share of the length has to give a strictly larger progress; a flat stretch or a
    // step back in the table would fail here.
    for (float f = 0.05f; f < 1; f += 0.05f)
    {
        const float t = path->DistanceToProgress(f);
        EXPECT_GT(t, previous) << f;
        previous = t;
    }
    // Three straight sides of ten units; the first 1/750 is not counted.
    EXPECT_NEAR(path->get_TotalLength(), 30.0f, 0.2f);
    ASSERT_EQ(path->get_SegmentLengths()->Length(), 3u);
    // Index 1 is the middle side, which the uncounted start of the route does not touch, so the
    // tolerance can be tighter than for the total.
    EXPECT_NEAR((*path->get_SegmentLengths())[1], 10.0f, 0.01f);
    // Half the length is halfway along the middle side.
    ExpectNearVector(path->GetPosition(path->DistanceToProgress(0.5f)), Vector3(10, 0, 5), 0.15f);
}

TEST_F(AnimationPathTest, APathUnderTwoPointsAnswersItsPointOrItsOrigin)
{
    // With no points, the position is that of the path's own transform, the point look-up gives
    // null, and a length fraction comes back unchanged.
    path->get_transform()->set_position(Vector3(1, 2, 3));
    ExpectNearVector(path->GetPosition(0.5f), Vector3(1, 2, 3));
    EXPECT_EQ(path->GetPoint(0).Get(), nullptr);
    EXPECT_EQ(path->DistanceToProgress(0.3f), 0.3f);
    const sr::Ref<PathPoint> only = AppendPoint(Vector3(4, 5, 6));
    // The lone point is turned on purpose: the path takes its position from it but still answers
    // the identity rotation.
    only->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    path->Rebuild();
    ExpectNearVector(path->GetPosition(0.5f), Vector3(4, 5, 6));
    EXPECT_EQ(path->GetRotation(0.5f), Quaternion::get_identity());
    EXPECT_EQ(path->GetFieldOfView(0.5f), 60.0f);
    EXPECT_EQ(path->GetPointIndexAt(0.7f), 0);
}

TEST_F(AnimationPathTest, AddedPointsArePlacedByTheirNeighbours)
{
    path->get_transform()->set_position(Vector3(1, 0, 0));
    const sr::Ref<PathPoint> first = path->AddPoint(0);
    ExpectNearVector(first->get_transform()->get_position(), Vector3(1, 0, 0));
    EXPECT_EQ(first->path.Get(), path.Get());
    // A quarter turn about y makes the first point face +x. The next point goes five units ahead
    // of it, to world x = 6, which is local x = 5 under a path standing at x = 1.
    first->get_transform()->set_rotation(Quaternion::Euler(0, 90, 0));
    path->AddPoint();
    ExpectNearVector(At(1)->get_transform()->get_localPosition(), Vector3(5, 0, 0));
    EXPECT_EQ(At(1)->get_gameObject()->get_name().Get()->ToUtf8(), "Point 1");
    // After the last: five units on along the route's end direction.
    path->AddPoint();
    ExpectNearVector(At(2)->get_transform()->get_position(), Vector3(11, 0, 0), 1e-3f);
    // Inserted between the first two: the Bézier's middle.
    path->AddPoint(1);
    ASSERT_EQ(path->get_PointCount(), 4);
    ExpectNearVector(At(1)->get_transform()->get_position(), Vector3(3.5f, 0, 0));
    EXPECT_EQ(At(0), first.Get());
    EXPECT_THROW(path->AddPoint(9), sr::ManagedException);
}

TEST_F(AnimationPathTest, RemovingAndClearingRebuildAndDestroyOnlyWhenAsked)
{
    MakeSquare(false);
    // This reference outlives the point's place in the array, so the object can still be examined
    // after its removal.
    const sr::Ref<PathPoint> kept = sr::Ref<PathPoint>(At(3));
    path->RemovePoint(kept.Get(), false);
    EXPECT_EQ(path->get_PointCount(), 3);
    EXPECT_TRUE(KolviEngine::Object::IsTruthy(kept.Get()));
    // Without the last corner, two sides of ten units remain, which also shows that the removal
    // rebuilt the table.
    EXPECT_NEAR(path->get_TotalLength(), 20.0f, 0.2f);
    // Removing a point that is no longer in the path changes nothing.
    path->RemovePoint(kept.Get(), false);
    EXPECT_EQ(path->get_PointCount(), 3);
    const sr::Ref<PathPoint> destroyed = sr::Ref<PathPoint>(At(0));
    path->RemovePointAt(0, true);
    // The reference itself is still set; IsTruthy is what tells a destroyed object from a live
    // one.
    EXPECT_FALSE(KolviEngine::Object::IsTruthy(destroyed.Get()));
    path->Clear();
    EXPECT_EQ(path->get_PointCount(), 0);
}

TEST_F(AnimationPathTest, AMovedPointRebuildsAndADestroyedOneLeavesItsPath)
{
    MakeSquare(false);
    RunFrames(1);
    EXPECT_NEAR(path->get_TotalLength(), 30.0f, 0.2f);
    // No Rebuild is called here: the path has to pick up the move during the next frame. The last
    // side now runs from (10, 0, 10) to (0, 0, 20), which is √200, about 14.14 units.
    At(3)->get_transform()->set_position(Vector3(0, 0, 20));
    RunFrames(1);
    EXPECT_NEAR(path->get_TotalLength(), 20.0f + std::sqrt(200.0f), 0.3f);
    // The point leaves the array during the destruction itself, as no frame runs before the count
    // is read.
    KolviEngine::Object::DestroyImmediate(At(3)->get_gameObject().Get());
    EXPECT_EQ(path->get_PointCount(), 3);
}

TEST_F(AnimationPathTest, TheEaseKindBuildsItsCurveAndAnyOtherKeepsAHandMadeOne)
{
    const sr::Ref<PathPoint> point = AppendPoint(Vector3());
    point->set_EaseKind(int32_t(EaseKind::EaseInOut));
    EXPECT_NEAR(point->get_EaseCurve()->Evaluate(0.5f), 0.5f, 1e-4f);
    // An ease-in starts slower than a straight line, so the value at 0.1 lies below 0.1, while the
    // symmetric curve still passes through 0.5.
    EXPECT_LT(point->get_EaseCurve()->Evaluate(0.1f), 0.1f);
    const sr::Ref<sr::Array<KolviEngine::Keyframe>> keys = sr::Array<KolviEngine::Keyframe>::New(2);
    (*keys)[0] = KolviEngine::Keyframe(0, 1);
    (*keys)[1] = KolviEngine::Keyframe(1, 1);
    point->easeCurve = sr::New<KolviEngine::AnimationCurve>(keys.Get());
    // Kind 7 is stored as given and leaves the curve alone: the flat curve set above still answers
    // 1, where the ease built earlier gave 0.5.
    point->set_EaseKind(7);
    EXPECT_FLOAT_EQ(point->get_EaseCurve()->Evaluate(0.5f), 1.0f);
    EXPECT_EQ(point->get_EaseKind(), 7);
}
} // namespace
} // namespace GameCore
