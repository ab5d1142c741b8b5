// The trail renderer under a fake game clock on the recording device: how points enter (after a
// move, past the minimum distance), leave (by age), grow the ring and the bounds, what the strip
// holds and draws, and when a faded trail destroys its object.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/TrailRenderer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// The fixture hands this function to m_Environment, a member, so the registrations belong to the
// environment that exists before the constructor body creates its first engine object.
void RegisterTrailTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

class TrailRendererTest : public ::testing::Test
{
protected:
    // The members are already built when this body runs. The recording device is set first, then
    // the property names and the shader language, and only then the time manager.
    TrailRendererTest()
    {
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        m_Time = CreateObject<TimeManager>(kMemManager);
        SetManagerAt(kTimeManagerSlot, m_Time);
        m_Time->ResetTime(false);
        // The tests jump over whole seconds in a single frame, for example from 2.0 to 6.0. A cap
        // below such a step would leave game time short of the target and fail the check in
        // FrameAt.
        m_Time->SetMaximumDeltaTime(100.0f);
        // The first frame keeps the clocks, the second takes the nominal step after a reset;
        // from then on game time follows the fake clock.
        m_Time->Update();
        m_Time->Update();
    }
    ~TrailRendererTest() override
    {
        // The current camera and the manager slot are cleared before the objects are destroyed, so
        // neither is left pointing at a dead object. The device goes last, after everything that
        // was created while it was set.
        GetCameraManager().SetCurrentCamera(nullptr);
        SetManagerAt(kTimeManagerSlot, nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }
    // One frame at the given game time: the clock moves there and the pending registrations run.
    void FrameAt(double seconds)
    {
        // The argument is an absolute game time, so the clock moves by the difference: after a
        // frame at 2.0, FrameAt(6.0) advances it by 4 seconds. Times must therefore rise from call
        // to call within a test.
        m_Clock.Advance(seconds - m_Time->GetCurTime());
        m_Time->Update();
        // A fatal assertion in a helper leaves only the helper. The registrations below are then
        // skipped, while the calling test carries on with a recorded failure.
        ASSERT_NEAR(m_Time->GetCurTime(), seconds, 1e-6);
        Renderer::ProcessPendingRegistrations(true);
    }
    // The position is set before any frame runs, so the first recorded point already lies there.
    // The reference is borrowed: the object lives until DestroyAllLiveObjects or until the trail
    // destroys it.
    static TrailRenderer& NewTrail(const Vector3f& position = Vector3f::zero)
    {
        Kolvi::GameObject& object = CreateGameObject("Comet", {"Transform", "TrailRenderer"});
        object.QueryTransform()->SetPosition(position);
        return *object.QueryComponent<TrailRenderer>();
    }
    static void MoveTo(TrailRenderer& trail, const Vector3f& position)
    {
        trail.GetGameObject().QueryTransform()->SetPosition(position);
    }
    // Keeps the order of GetPoints, which the expiry test expects to be oldest first.
    static std::vector<float> TimesOf(const TrailRenderer& trail)
    {
        std::vector<float> times;
        for (const TrailPoint& point : trail.GetPoints())
            times.push_back(point.time);
        return times;
    }
    // The cast holds because the constructor installed a RecordingGfxDevice and no test replaces
    // it.
    RecordingDynamicVBO& VBO() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetRecordingDynamicVBO(); }

    // Declaration order matters: the machine clock refers to m_Clock, and the environment comes
    // after both. Destruction runs the other way and starts after the destructor body, so the
    // environment still exists while that body destroys the objects.
    FakeClock m_Clock{0.0};
    FakeMachineClock m_MachineClock{m_Clock};
    ObjectModelEnvironment m_Environment{&RegisterTrailTestClasses};
    TimeManager* m_Time = nullptr;
};

// The object never moves, yet the first frame records its position with that frame's time. The
// default colours run from opaque white to fully transparent white, so an untouched trail fades
// out.
TEST_F(TrailRendererTest, ResetSetsTheDefaultsAndTheFirstUpdateRecordsAPointWithoutAMove)
{
    TrailRenderer& trail = NewTrail(Vector3f(1, 2, 3));
    EXPECT_EQ(trail.GetTime(), 5.0f);
    EXPECT_EQ(trail.GetMinVertexDistance(), 0.1f);
    EXPECT_EQ(trail.GetColors()[0], ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(trail.GetColors()[4], ColorRGBA32(255, 255, 255, 0));
    FrameAt(0.5);
    ASSERT_EQ(trail.GetPointCount(), 1);
    EXPECT_EQ(trail.GetPoints()[0].position, Vector3f(1, 2, 3));
    EXPECT_EQ(trail.GetPoints()[0].time, 0.5f);
}

// The point recorded at 1.0 has the default lifetime of 5 seconds. At 6.0 its age is exactly 5 and
// it stays; at 6.01 it goes. No new point replaces it, so an emptied trail does not record a still
// object again.
TEST_F(TrailRendererTest, AStillObjectRecordsNothingMoreAndItsPointsExpire)
{
    TrailRenderer& trail = NewTrail();
    FrameAt(1.0);
    FrameAt(2.0);
    FrameAt(6.0);
    EXPECT_EQ(trail.GetPointCount(), 1);
    FrameAt(6.01);
    EXPECT_EQ(trail.GetPointCount(), 0);
}

TEST_F(TrailRendererTest, AMoveMustExceedTheMinimumDistance)
{
    TrailRenderer& trail = NewTrail();
    FrameAt(1.0);
    MoveTo(trail, Vector3f(0.1f, 0, 0));
    FrameAt(1.1);
    EXPECT_EQ(trail.GetPointCount(), 1) << "a move of exactly the minimum distance";
    // The distance is measured from the last recorded point, not from the previous frame's
    // position: 0.11 from the point at 0 passes, although this frame's own step is only 0.01.
    MoveTo(trail, Vector3f(0.11f, 0, 0));
    FrameAt(1.2);
    EXPECT_EQ(trail.GetPointCount(), 2);
}

TEST_F(TrailRendererTest, PointsOlderThanTheTrailTimeLeaveOldestFirst)
{
    TrailRenderer& trail = NewTrail();
    for (int32_t second = 10; second <= 12; ++second)
    {
        MoveTo(trail, Vector3f(float(second), 0, 0));
        FrameAt(double(second));
    }
    ASSERT_EQ(TimesOf(trail), (std::vector<float>{10, 11, 12}));
    // The ages are now 6, 5 and 4 seconds against a limit of 5, so only the first point leaves. At
    // 16.5 the point of 11 is 5.5 seconds old and follows, while that of 12 is 4.5 seconds old and
    // stays.
    FrameAt(16.0);
    EXPECT_EQ(TimesOf(trail), (std::vector<float>{11, 12})) << "expiry needs strictly more than the time";
    FrameAt(16.5);
    EXPECT_EQ(TimesOf(trail), (std::vector<float>{12}));
}

TEST_F(TrailRendererTest, AFullRingIsLinearisedOldestFirstAndGrowsByOneSlot)
{
    TrailRenderer& trail = NewTrail();
    trail.SetTime(10.0f);
    // Ten units per second keep even the steps of 0.1 seconds below at one unit, well past the
    // minimum distance, so each call records a point.
    const auto recordAt = [&](double seconds) {
        MoveTo(trail, Vector3f(float(seconds) * 10.0f, 0, 0));
        FrameAt(seconds);
    };
    for (double second : {10.0, 11.0, 12.0, 13.0})
        recordAt(second);
    ASSERT_EQ(trail.GetRingSize(), 4u);
    // The two oldest expire and two new points wrap into slots 0 and 1: full, head at slot 2.
    trail.SetTime(2.5f);
    recordAt(13.6);
    recordAt(13.7);
    ASSERT_EQ(trail.GetRingSize(), 4u);
    ASSERT_EQ(trail.GetRingSlot(0).time, 13.6f);
    ASSERT_EQ(trail.GetRingSlot(2).time, 12.0f);

    // The oldest point, of 12.0, is 1.8 seconds old against a limit of 2.5, so nothing expires and
    // the fifth point finds no free slot. Growing must copy from the head at slot 2 round through
    // slot 1, or the order would break at the old wrap.
    recordAt(13.8);
    ASSERT_EQ(trail.GetRingSize(), 5u);
    const float slots[] = {12.0f, 13.0f, 13.6f, 13.7f, 13.8f};
    for (size_t slot = 0; slot < 5; ++slot)
        EXPECT_EQ(trail.GetRingSlot(slot).time, slots[slot]) << "slot " << slot;
}

TEST_F(TrailRendererTest, TheStripRunsFromTheObjectBackAndDrawsAllButTheOldestPair)
{
    TrailRenderer& trail = NewTrail();
    for (int32_t step = 0; step < 3; ++step)
    {
        MoveTo(trail, Vector3f(float(step), 0, 0));
        FrameAt(1.0 + 0.1 * step);
    }
    // No frame follows this move, so 2.05 is not a recorded point. It can reach the strip only as
    // the object's current position, in front of the points at 2, 1 and 0.
    MoveTo(trail, Vector3f(2.05f, 0, 0));
    Kolvi::GameObject& holder = CreateGameObject("Camera", {"Transform", "Camera"});
    holder.QueryTransform()->SetPosition(Vector3f(0, 0, -10));
    Camera& camera = *holder.QueryComponent<Camera>();
    camera.AwakeFromLoad(kDefaultAwakeFromLoad);
    // Render is called directly here, so the test itself makes the camera current.
    GetCameraManager().SetCurrentCamera(&camera);
    ChannelAssignments channels;
    channels.Bind(0, 0);
    trail.Render(0, channels);

    ASSERT_EQ(VBO().GetChunks().size(), 1u);
    const RecordedDynamicVBOChunk& chunk = VBO().GetChunks()[0];
    EXPECT_EQ(chunk.vertices.size(), 8u * kStripVertexStride) << "the object's position and three points";
    ASSERT_EQ(chunk.drawRanges.size(), 1u);
    // Four positions with two vertices each give 8 vertices in the chunk; the draw covers the
    // first 6 and leaves out the pair at the oldest point.
    EXPECT_EQ(chunk.drawRanges[0].vertexCount, 6u);
    StripVertex first, last;
    // The chunk stores raw bytes, so the vertices are copied out rather than read through a cast
    // pointer. Index 7 is the second vertex of the fourth pair, at the oldest point.
    std::memcpy(&first, chunk.vertices.data(), sizeof(first));
    std::memcpy(&last, chunk.vertices.data() + 7 * kStripVertexStride, sizeof(last));
    EXPECT_NEAR(first.position.x, 2.05f, 1e-5f);
    EXPECT_NEAR(last.position.x, 0.0f, 1e-5f);
    EXPECT_EQ(first.color, ColorRGBA32(255, 255, 255, 255));
    EXPECT_EQ(last.color, ColorRGBA32(255, 255, 255, 0)) << "255/256 of the way to the fifth colour, truncated";
}

TEST_F(TrailRendererTest, BoundsGrowFromTheOriginByHalfTheWiderWidth)
{
    TrailRenderer& trail = NewTrail(Vector3f(10, 0, 0));
    trail.SetStartWidth(2.0f);
    FrameAt(1.0);
    // Half of the start width of 2 is 1, so the point at x = 10 spans 9 to 11 in x and -1 to 1 in
    // y and z. The origin pulls the minimum x down to 0 without a margin of its own, otherwise it
    // would be -1.
    const AABB& world = trail.GetTransformInfo().worldAABB;
    EXPECT_EQ(world.GetMin(), Vector3f(0, -1, -1)) << "the box starts at the origin";
    EXPECT_EQ(world.GetMax(), Vector3f(11, 1, 1));
}

TEST_F(TrailRendererTest, AFadedTrailDestroysItsObjectOnlyOnceItWasArmed)
{
    TrailRenderer& never = NewTrail();
    never.SetAutodestruct(true);
    // The identifiers are taken while both objects live, since the references cannot be used once
    // an object is destroyed.
    const int32_t neverID = never.GetGameObject().GetInstanceID();
    TrailRenderer& armed = NewTrail();
    armed.SetAutodestruct(true);
    const int32_t armedID = armed.GetGameObject().GetInstanceID();
    SetManagerAt(kDelayedCallManagerSlot, CreateObject<DelayedCallManager>(kMemManager));
    FrameAt(1.0);
    MoveTo(armed, Vector3f(1, 0, 0));
    FrameAt(1.5);
    ASSERT_EQ(armed.GetPointCount(), 2);
    // The armed trail's points are 5.2 and 4.7 seconds old, so it falls from two points to one,
    // and that is enough to trigger the destruction. The still trail loses its single point in the
    // same frame and is kept.
    FrameAt(6.2);
    ASSERT_EQ(armed.GetPointCount(), 1);
    // The destruction is a delayed call: the armed trail could still be read on the line before,
    // and its object goes only when this update runs.
    GetDelayedCallManager().Update(kCallInFrame);
    EXPECT_EQ(LookUpLiveObject(armedID), nullptr);
    EXPECT_NE(LookUpLiveObject(neverID), nullptr) << "a trail that never had two points stays";
    // The fixture's destructor clears only the time manager's slot, so this one is emptied here,
    // before all live objects are destroyed.
    SetManagerAt(kDelayedCallManagerSlot, nullptr);
}
} // namespace
