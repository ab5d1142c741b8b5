// The circuit route and its progress tracker over real frames: distances along a square loop,
// linear and spline sampling, and the two progress styles.
#include <gtest/gtest.h>

#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"
#include "Tools/Samples/SampleScripts.h"
#include "Tools/Samples/Utility/WaypointRoute.h"

namespace KolviSamples {
namespace {

using KolviEngine::Vector3;

// The constructor sets the global frame time and RunFrames passes the same constant to the driver,
// so scripts and the frame loop agree on 0.02 s a frame. The destructor puts the global back to 0,
// so the setting does not leak into later tests.
class WaypointRouteTest : public ScriptApiTesting::EngineTest
{
protected:
    WaypointRouteTest() : EngineTest(&RegisterScriptingClasses, {kSampleScriptAssembly})
    {
        ScriptApiTesting::g_FrameSeconds = kFrameSeconds;
    }
    ~WaypointRouteTest() override { ScriptApiTesting::g_FrameSeconds = 0; }

    // The corners of a 10 x 10 square, counter-clockwise seen from above.
    sr::Ref<CircuitRoute> SquareRoute(bool smooth)
    {
        KolviEngine::GameObject* object = NewGameObject("Route");
        // The object is inactive while the component is added, which holds awake back until the
        // list is filled. Awake on an empty list would cache no points, and the tests would sample
        // a route of zero length.
        object->SetActive(false);
        const sr::Ref<CircuitRoute> route = object->AddComponent<CircuitRoute>();
        route->smoothRoute = smooth;
        const Vector3 corners[] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
        route->waypointList->items = sr::Array<sr::Ref<KolviEngine::Transform>>::New(4);
        for (int i = 0; i < 4; ++i)
        {
            KolviEngine::Transform* corner = TransformOf(NewGameObject("Corner"));
            corner->set_position(corners[i]);
            (*route->waypointList->items)[uintptr_t(i)] = corner;
        }
        object->SetActive(true); // awake caches the points
        return route;
    }
    // The runner is active from the start, yet the circuit and style may be set after
    // AddComponent: Start and Update run only once a frame is driven, so these assignments come
    // before both.
    sr::Ref<RouteProgressTracker> AddTracker(CircuitRoute* route, ProgressStyle style, const Vector3& at)
    {
        KolviEngine::GameObject* object = NewGameObject("Runner");
        TransformOf(object)->set_position(at);
        const sr::Ref<RouteProgressTracker> tracker = object->AddComponent<RouteProgressTracker>();
        tracker->circuit = route;
        tracker->progressStyle = style;
        return tracker;
    }
    static void ExpectNear(const Vector3& actual, const Vector3& expected, const char* what)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
        EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
        EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
    }
    void RunFrames(int count)
    {
        for (int i = 0; i < count; ++i)
            m_Frames.RunFrame(kFrameSeconds);
    }

    static constexpr float kFrameSeconds = 0.02f;
    FrameDriver m_Frames;
};

TEST_F(WaypointRouteTest, ASquareLoopSamplesByDistanceLinearlyAndThroughEveryWaypointAsASpline)
{
    const sr::Ref<CircuitRoute> linear = SquareRoute(false);
    ASSERT_EQ(linear->pointCount, 4);
    // Four waypoints give five distances, because the first is repeated to close the loop; the
    // last entry, 40, is therefore the length of the whole square.
    const float expected[] = {0, 10, 20, 30, 40};
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ((*linear->distances)[uintptr_t(i)], expected[i]) << i;
    // Distance 5 lies halfway between the entries 0 and 10, so the result is halfway from (0, 0,
    // 0) to (10, 0, 0). This call must precede the length check below, since the first sampling is
    // what fills routeLength.
    ExpectNear(linear->GetRoutePosition(5), Vector3(5, 0, 0), "the first side's midpoint");
    EXPECT_FLOAT_EQ(linear->get_routeLength(), 40);
    // 45 is past the loop's end at 40 and wraps to 45 - 40 = 5.
    ExpectNear(linear->GetRoutePosition(45), linear->GetRoutePosition(5), "wrapped onto the loop");
    ExpectNear(linear->GetRoutePosition(0), Vector3(0, 0, 0), "linear start");
    // 35 is halfway between the entries 30 and 40, on the side from (0, 0, 10) back to the first
    // corner, which only the repeated first point provides.
    ExpectNear(linear->GetRoutePosition(35), Vector3(0, 0, 5), "the closing side");
    // The points at 12 and 12.1 are (10, 0, 2) and (10, 0, 2.1); their difference normalised is
    // (0, 0, 1).
    const RouteSample sample = linear->GetRouteSample(12);
    ExpectNear(sample.direction, Vector3(0, 0, 1), "along the second side");

    const sr::Ref<CircuitRoute> smooth = SquareRoute(true);
    ExpectNear(smooth->GetRoutePosition(0), Vector3(0, 0, 0), "spline start");
    const Vector3 corners[] = {{10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    // Distances are measured along the straight sides for the spline too, so multiples of 10 land
    // exactly on waypoints, and a Catmull-Rom curve passes through those.
    for (int i = 0; i < 3; ++i)
        ExpectNear(smooth->GetRoutePosition(10.0f * float(i + 1)), corners[i], "a waypoint on the spline");
    // Between the corners the spline bulges outward of the straight side.
    EXPECT_LT(smooth->GetRoutePosition(5).z, 0.0f);
}

TEST_F(WaypointRouteTest, AStillSmoothTrackerKeepsItsTargetTheLookAheadInFrontAndItsSpeedDecays)
{
    const sr::Ref<CircuitRoute> route = SquareRoute(false);
    const sr::Ref<RouteProgressTracker> tracker = AddTracker(route.Get(), ProgressStyle::SmoothAlongRoute, {0, 0, 0});
    // Set before the first frame, so the value has to survive Start and its reset; a speed cleared
    // there would leave nothing to decay in the loop below.
    tracker->speed = 50; // as though it had been moving
    RunFrames(1);
    ASSERT_TRUE(tracker->target);
    EXPECT_EQ(tracker->target->get_gameObject()->get_name()->ToUtf8(),
              std::string("Runner") + RouteProgressTracker::kTargetSuffix);
    float previous = tracker->speed;
    for (int frame = 0; frame < 50; ++frame)
    {
        RunFrames(1);
        EXPECT_LT(tracker->speed, previous) << frame;
        previous = tracker->speed;
    }
    // The speed is the one the last frame left, so the check holds when Update refreshes the speed
    // before it places the target. With the default settings a speed of 10 would give 0 + 5 + 0.1
    // * 10 = 6 units ahead.
    const float lookAhead = tracker->progressDistance + tracker->targetLookAhead + tracker->targetLookAheadFactor * tracker->speed;
    ExpectNear(tracker->target->get_position(), route->GetRoutePosition(lookAhead), "the look-ahead point");
    EXPECT_FLOAT_EQ(tracker->progressDistance, 0) << "nothing passed";
}

TEST_F(WaypointRouteTest, APointToPointTrackerAdvancesOnlyWhenItsTargetIsWithinTheThreshold)
{
    const sr::Ref<CircuitRoute> route = SquareRoute(false);
    // The runner stands at the square's centre, sqrt(50) = 7.07 from each corner and so outside
    // the default threshold of 4.
    const sr::Ref<RouteProgressTracker> tracker = AddTracker(route.Get(), ProgressStyle::PointToPoint, {5, 0, 5});
    RunFrames(2);
    EXPECT_EQ(tracker->progressIndex, 0) << "7.07 from waypoint 0";
    ExpectNear(tracker->target->get_position(), Vector3(0, 0, 0), "waypoint 0");
    // Now sqrt(2) = 1.41 from waypoint 0, within the threshold. A single frame must both advance
    // the index and move the target to the new waypoint.
    tracker->get_transform()->set_position(Vector3(1, 0, 1));
    RunFrames(1);
    EXPECT_EQ(tracker->progressIndex, 1);
    ExpectNear(tracker->target->get_position(), Vector3(10, 0, 0), "waypoint 1");
    // From (1, 0, 1) waypoint 1 is sqrt(82) = 9.06 away, so further frames must not advance again:
    // one arrival counts once.
    RunFrames(2);
    EXPECT_EQ(tracker->progressIndex, 1) << "9 from waypoint 1";
    // sqrt(5) = 2.24 from waypoint 1, within the threshold again.
    tracker->get_transform()->set_position(Vector3(8, 0, 1));
    RunFrames(1);
    EXPECT_EQ(tracker->progressIndex, 2);
}

TEST_F(WaypointRouteTest, ATrackerWithoutItsCircuitFailsEachStepWithTheNullReferenceError)
{
    KolviEngine::GameObject* object = NewGameObject("Lost");
    object->AddComponent<RouteProgressTracker>();
    RunFrames(2);
    size_t failures = 0;
    // The comparison adds 0 or 1, so a message counts once and unrelated log lines count nothing.
    // Exactly two over two frames means that a failed step does not stop the next one, and that
    // Start adds no such message.
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        failures += message.message.find("has no circuit") != std::string::npos;
    EXPECT_EQ(failures, 2u) << "one a frame";
}

TEST_F(WaypointRouteTest, APointToPointTrackerOnARouteWithoutWaypointsFailsItsStepsInsteadOfDividingByZero)
{
    KolviEngine::GameObject* object = NewGameObject("Empty Route");
    // The object is active here, unlike in SquareRoute, so awake runs on the default empty list.
    const sr::Ref<CircuitRoute> route = object->AddComponent<CircuitRoute>();
    ASSERT_EQ(route->pointCount, 0);
    AddTracker(route.Get(), ProgressStyle::PointToPoint, {0, 0, 0});
    RunFrames(2);
    size_t failures = 0;
    for (const CapturedLogMessage& message : m_Log.GetMessages())
        failures += message.message.find("has no cached points") != std::string::npos;
    EXPECT_EQ(failures, 2u) << "one a frame";
}

} // namespace
} // namespace KolviSamples
