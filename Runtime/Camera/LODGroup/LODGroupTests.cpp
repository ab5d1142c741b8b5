// LOD groups and the LOD manager: distances and bias, fading by width and over time, the
// renderers' links and scene nodes, record removal, the camera states' lifetime and the stored form.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Camera/LODGroup/LODManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/CheckedReadTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Writes a LOD group as data of version 1 stores it: every level with its own fade mode.
class LODGroupVersion1Writer : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(LODGroupVersion1Writer, Kolvi::Component, 264, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    LODGroupVersion1Writer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    Vector3f point = Vector3f::zero;
    float size = 3.0f;
    // The mode of the whole group, stored beside the modes of the single levels, so a test can let
    // the two disagree.
    int32_t storedFadeMode = 0;
    bool animate = false;
    std::vector<LODGroup::Version1LOD> levels;
    bool enabled = true;

protected:
    ~LODGroupVersion1Writer() override = default;
};

// Mirrors the names and order of LODGroup::Transfer; the version and the element type of m_LODs
// are what differ.
template <class TransferFunction>
void LODGroupVersion1Writer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Version 1 is what sends LODGroup's checked read into TransferVersion1LODs.
    transfer.SetVersion(1);
    transfer.Transfer(point, "m_LocalReferencePoint", 0x200000);
    transfer.Transfer(size, "m_Size");
    transfer.Transfer(storedFadeMode, "m_FadeMode");
    transfer.Transfer(animate, "m_AnimateCrossFading");
    transfer.Align();
    transfer.Transfer(levels, "m_LODs");
    transfer.Transfer(enabled, "m_Enabled", 1);
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(LODGroupVersion1Writer)

void RegisterLODTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLODGroupClass(registry);
    RegisterClassCallbacksOf<LODGroupVersion1Writer>(registry);
}

// A frame time whose steps of the half-second fade add up exactly (1/16 each).
constexpr float kCrossFadeStep = 1.0f / 32.0f;

// Gives each test a renderer scene, a LOD manager and a clock moved by hand. The environment and
// clocks are members, so they exist before the constructor's body runs and outlive the
// destructor's body.
class LODGroupTest : public ::testing::Test
{
protected:
    LODGroupTest()
    {
        CreateRendererScene();
        // Must exist before the first group wakes, since AwakeFromLoad registers nothing without a
        // manager.
        CreateLODManager();
        // Real time starts at the first reading.
        GetTimeSinceStartup();
        // Moves past the first millisecond of real time, which has a test of its own further down.
        m_FakeClock.Advance(1.0);
    }
    ~LODGroupTest() override
    {
        // Objects go first: a group still registered calls into the manager and writes to scene
        // nodes while it is being cleaned up.
        DestroyAllLiveObjects();
        DestroyLODManager();
        DestroyRendererScene();
    }

    Renderer& NewRenderer(const char* name)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "MeshRenderer"});
        // Carries out the pending scene registration now, so that the renderer has a node for the
        // group to write into and for NodeOf to read.
        Renderer::ProcessPendingRegistrations(false);
        return *object.QueryComponent<Renderer>();
    }
    // A group at the origin with levels of the given heights (and widths), one renderer each.
    LODGroup& NewGroup(const char* name, std::vector<float> heights, std::vector<float> widths = {},
                       float size = 2.0f, std::vector<Renderer*> renderers = {})
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "LODGroup"});
        LODGroup& group = *object.QueryComponent<LODGroup>();
        std::vector<LODGroup::LOD> lods(heights.size());
        for (size_t i = 0; i < heights.size(); ++i)
        {
            lods[i].screenRelativeHeight = heights[i];
            // Both lists may be shorter than the heights: a missing width means no fade band, and
            // a missing renderer leaves the level empty.
            lods[i].fadeTransitionWidth = i < widths.size() ? widths[i] : 0.0f;
            if (i < renderers.size())
                lods[i].renderers.push_back({PPtr<Renderer>(renderers[i])});
        }
        group.SetLODs(std::move(lods));
        group.SetSize(size);
        // Registers the group again with the levels and size just set, since the setters change
        // the fields alone.
        group.AwakeFromLoad(kDefaultAwakeFromLoad);
        return group;
    }
    LODResults Select(float distance, float deltaTime = 0.0f, float fov = 60.0f)
    {
        // Ten milliseconds are well past the one-millisecond window, so each call makes a new
        // selection instead of returning the previous one.
        m_FakeClock.Advance(0.01);
        CameraLODInputs inputs;
        // With groups at the origin, the camera's offset along z is exactly the distance asked
        // for.
        inputs.position = Vector3f(0.0f, 0.0f, -distance);
        inputs.fieldOfView = fov;
        return GetLODManager().ComputeLODs(inputs, m_Camera, deltaTime);
    }
    // Each call counts as one frame for the animated fades: it moves the clock and passes
    // deltaTime on. The result has bit n set for each level n shown, so 1 is level 0 and 6 is
    // levels 1 and 2 together.
    uint8_t StateAt(const LODGroup& group, float distance, float deltaTime = 0.0f)
    {
        return Select(distance, deltaTime).stateMasks[group.GetLODGroupIndex()];
    }
    // The renderer must be in the scene, as its handle is used without a check.
    static const SceneNode& NodeOf(const Renderer& renderer)
    {
        return GetRendererScene().GetNode(renderer.GetSceneHandle());
    }

    ObjectModelEnvironment m_Environment{&RegisterLODTestClasses};
    FakeClock m_FakeClock;
    FakeMachineClock m_Clock{m_FakeClock};
    // Cameras are told apart by address only.
    const Camera* m_Camera = reinterpret_cast<const Camera*>(&m_Environment);
};

TEST_F(LODGroupTest, DefaultLevelsSwitchAtTheScreenHeightDistancesAndBiasScalesThem)
{
    LODGroup& group = NewGroup("Tree", {0.6f, 0.3f, 0.1f});
    ASSERT_EQ(group.GetLODGroupIndex(), 1);
    struct Case
    {
        float bias;
        float distance;
        uint8_t expected;
    };
    // Size over height, divided by 2 tan(30 degrees) = 1.1547: 2 / 0.6 / 1.1547 = 2.887, and in
    // the same way 5.774 for 0.3 and 17.32 for 0.1. A bias of 2 doubles all three.
    const float switches[] = {2.8867513f, 5.7735027f, 17.320508f};
    for (const float bias : {1.0f, 2.0f})
    {
        GetLODManager().SetLODBias(bias);
        uint8_t level = 1;
        for (const float at : switches)
        {
            SCOPED_TRACE(testing::Message() << "bias " << bias << " switch " << at);
            EXPECT_EQ(StateAt(group, at * bias * 0.999f), level);
            // The expected mask runs 1, 2, 4 and then 0, because nothing follows the third level.
            EXPECT_EQ(StateAt(group, at * bias * 1.001f), level == 4 ? 0 : level << 1);
            level <<= 1;
        }
    }
}

TEST_F(LODGroupTest, SizeZeroNeverShowsAndAZeroLastHeightNeverCulls)
{
    // A size of 0 makes the distances 0 as well (0 / 0.3), so even a camera at distance 0 is not
    // within the group's range.
    LODGroup& empty = NewGroup("Empty", {0.6f, 0.3f}, {}, 0.0f);
    // A last height of 0 sets no far end. The check is for any level at all, since the near and
    // the far cameras see different ones.
    LODGroup& endless = NewGroup("Endless", {0.6f, 0.0f});
    EXPECT_EQ(GetLODManager().GetRecord(empty.GetLODGroupIndex()).cullingDistance, 0.0f);
    for (const float distance : {0.0f, 1.0f, 1e6f})
    {
        const LODResults results = Select(distance);
        EXPECT_EQ(results.stateMasks[empty.GetLODGroupIndex()], 0) << distance;
        EXPECT_NE(results.stateMasks[endless.GetLODGroupIndex()], 0) << distance;
    }
    // A group without levels is registered all the same, so it has a record to look up, but there
    // is no level to select.
    LODGroup& levelless = NewGroup("Levelless", {});
    EXPECT_EQ(StateAt(levelless, 1.0f), 0);
}

TEST_F(LODGroupTest, TheMaximumLevelSkipsCloserLevelsAndHidesGroupsWithFewer)
{
    LODGroup& two = NewGroup("Two", {0.6f, 0.3f});
    LODGroup& three = NewGroup("Three", {0.6f, 0.3f, 0.1f});
    // At distance 1 both groups would show level 0. With the maximum at 2 the three-level group
    // starts at level 2, mask 4, and the other has no such level.
    GetLODManager().SetMaximumLODLevel(2);
    const LODResults results = Select(1.0f);
    EXPECT_EQ(results.stateMasks[two.GetLODGroupIndex()], 0);
    EXPECT_EQ(results.stateMasks[three.GetLODGroupIndex()], 4);
}

TEST_F(LODGroupTest, QualitySettingsReachTheGlobalManagerWhileItExists)
{
    // The constructor's CreateLODManager has filled these targets; destroying the manager sets
    // them back to null.
    ASSERT_NE(GetQualityTargets().setLODBias, nullptr);
    GetQualityTargets().setLODBias(2.5f);
    GetQualityTargets().setMaximumLODLevel(3);
    EXPECT_EQ(GetLODManager().GetLODBias(), 2.5f);
    EXPECT_EQ(GetLODManager().GetMaximumLODLevel(), 3);
    DestroyLODManager();
    EXPECT_EQ(GetQualityTargets().setLODBias, nullptr);
    EXPECT_EQ(GetQualityTargets().setMaximumLODLevel, nullptr);
    // Gives the fixture's destructor a manager to work with again.
    CreateLODManager();
}

TEST_F(LODGroupTest, ACrossFadeWidthBlendsTheNextLevelOverItsBand)
{
    LODGroup& group = NewGroup("Rock", {0.6f, 0.3f, 0.1f}, {0.0f, 0.5f, 0.0f});
    group.SetFadeMode(kLODFadeModeCrossFade);
    // The record still holds the old fade mode after SetFadeMode; registering again brings the new
    // one in.
    group.Refresh();
    // The field of view is in degrees, so 60 x pi / 360 is half of it in radians, and the factor
    // comes to 1.1547.
    const float factor = 2.0f * std::tan(60.0f * 3.1415927f / 360.0f);
    // Relative height h = size / (factor x distance).
    auto distanceAt = [&](float height) { return 2.0f / (height * factor); };
    struct Case
    {
        float height;
        uint8_t state;
        float fade;
    };
    // Level 1 covers heights 0.6 to 0.3, and a width of 0.5 fades over the lower half, 0.45 to
    // 0.3. The fade is linear in distance, not in height: size over height is 4.44 at the start of
    // the band, 6.67 at its end and 5.33 at height 0.375, giving (6.67 - 5.33) / 2.22 = 0.6. State
    // 6 is levels 1 and 2 together.
    const Case cases[] = {{0.46f, 2, 0.0f}, {0.449f, 6, 0.99f}, {0.375f, 6, 0.6f}, {0.301f, 6, 0.01f}, {0.29f, 4, 0.0f}};
    for (const Case& c : cases)
    {
        const LODResults results = Select(distanceAt(c.height));
        EXPECT_EQ(results.stateMasks[1], c.state) << c.height;
        EXPECT_NEAR(results.fadeValues[1], c.fade, 0.02f) << c.height;
    }
}

TEST_F(LODGroupTest, AnimatedCrossFadePlaysOverHalfASecondOfFrameTime)
{
    LODGroup& group = NewGroup("Bush", {0.6f, 0.3f, 0.1f});
    group.SetFadeMode(kLODFadeModeCrossFade);
    group.SetAnimateCrossFading(true);
    group.Refresh();
    // The camera's first selection sets the starting level without a fade; the steps below fade
    // away from it.
    ASSERT_EQ(StateAt(group, 2.0f, kCrossFadeStep), 1);
    // Moving away past the first switch: both levels stay for 0.5 s of frame time.
    int frames = 0;
    // Mask 3 means levels 0 and 1 are both shown. With steps of 1/32 s the half second takes 16
    // frames, and the limit of 100 ends the loop should the fade never finish.
    while (StateAt(group, 4.0f, kCrossFadeStep) == 3 && frames < 100)
        ++frames;
    EXPECT_EQ(frames, 16);
    EXPECT_EQ(StateAt(group, 4.0f, kCrossFadeStep), 2);
    // Coming closer again: the closer level fades in from weight 0.
    EXPECT_EQ(StateAt(group, 2.0f, kCrossFadeStep), 3);
    // This is the second frame of the fade, so one step has been added: (1/32) / 0.5 = 0.0625.
    EXPECT_NEAR(Select(2.0f, kCrossFadeStep).fadeValues[1], kCrossFadeStep / 0.5f, 1e-5f);
    // A frame step of 0 switches at once.
    EXPECT_EQ(StateAt(group, 10.0f, 0.0f), 4);
    // Beyond the culling distance the animated last level fades out instead of vanishing.
    EXPECT_EQ(StateAt(group, 30.0f, kCrossFadeStep), 4 | 8);
    // Bit 8 stands for the place after the last of the three levels, where there is nothing to
    // draw. One step into the fade the weight is 1 - 0.0625 = 0.9375, which a float holds exactly,
    // so the comparison can be exact.
    EXPECT_EQ(Select(30.0f, kCrossFadeStep).fadeValues[1], 1.0f - kCrossFadeStep / 0.5f);
}

TEST_F(LODGroupTest, EightAnimatedLevelsWarnAndFadeByWidthInstead)
{
    LogCapture log;
    // Fading out past the last level uses the bit after it, which for eight levels would be 256,
    // more than the uint8_t returned by StateAt can hold.
    LODGroup& group = NewGroup("Eight", {0.9f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f, 0.3f, 0.2f});
    group.SetFadeMode(kLODFadeModeCrossFade);
    group.SetAnimateCrossFading(true);
    group.Refresh();
    // One message is expected because the first registration was not animated yet; the Refresh
    // alone meets the condition.
    EXPECT_TRUE(log.CountMessage("Animated Cross-fading is disabled for LODGroups with 8 LODs.") == 1u);
    // No widths were given, so the fallback to fading by width has no band either and the codes
    // are 0.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(GetLODManager().GetRecord(group.GetLODGroupIndex()).fadeCodes[i], 0.0f) << i;
}

TEST_F(LODGroupTest, TreeWindLevelsReportTheirPositionAndTheLastCrossFades)
{
    LODGroup& group = NewGroup("Fir", {0.6f, 0.3f, 0.1f}, {0.0f, 0.0f, 0.5f});
    group.SetFadeMode(kLODFadeModeTreeWind);
    group.Refresh();
    // Fetched after Refresh, which removes the group's record and adds a new one.
    const LODGroupRecord& record = GetLODManager().GetRecord(group.GetLODGroupIndex());
    // The code is a marker kept in a float, so its bits are compared; as floats, some patterns,
    // such as a NaN, do not even equal themselves.
    EXPECT_EQ(std::bit_cast<uint32_t>(record.fadeCodes[0]), kLODFadeTreeWindPosition);
    EXPECT_EQ(std::bit_cast<uint32_t>(record.fadeCodes[1]), kLODFadeTreeWindPosition);
    // The last level has a width of 0.5 and so carries a positive fade band instead of the marker.
    EXPECT_GT(record.fadeCodes[2], 0.0f);
    // Half way through level 1's range the position is 0.5.
    const float factor = 2.0f * std::tan(60.0f * 3.1415927f / 360.0f);
    // Record distances are size over height before the field of view comes in: 3.33 and 6.67, with
    // 5 in the middle. Dividing by 1.1547 turns that into a camera distance of 4.33.
    const float middle = (record.distances[0] + record.distances[1]) / 2.0f / factor;
    const LODResults results = Select(middle);
    EXPECT_EQ(results.stateMasks[1], 2);
    EXPECT_NEAR(results.fadeValues[1], 0.5f, 1e-4f);
}

TEST_F(LODGroupTest, RenderersCarryTheirGroupAndLevelBitsAndJoinOneGroupOnly)
{
    Renderer& close = NewRenderer("Close");
    Renderer& far = NewRenderer("Far");
    LODGroup& group = NewGroup("Statue", {0.6f, 0.3f}, {}, 2.0f, {&close, &far});
    EXPECT_EQ(close.GetLODGroup(), &group);
    EXPECT_EQ(NodeOf(close).lodGroupIndex, 1);
    EXPECT_EQ(NodeOf(close).lodMask, 1u);
    EXPECT_EQ(NodeOf(far).lodMask, 2u);

    LogCapture log;
    // Copy gets record 2 but not the renderer. The warning names the group that is registering
    // first and the one that keeps the renderer second.
    NewGroup("Copy", {0.5f}, {}, 2.0f, {&close});
    EXPECT_TRUE(log.CountMessage("Renderer 'Close' is registered with more than one LODGroup ('Copy' and 'Statue').") == 1u);
    EXPECT_EQ(close.GetLODGroup(), &group);
    EXPECT_EQ(NodeOf(close).lodGroupIndex, 1);

    // Listed in both levels: the bits join.
    std::vector<LODGroup::LOD> lods = group.GetLODs();
    lods[1].renderers.push_back({PPtr<Renderer>(&close)});
    group.SetLODs(lods);
    // Statue gives up record 1, Copy moves from 2 into it, and Statue is added again as 2. Close
    // is met in both levels on the way, so its mask becomes 1 | 2 = 3.
    group.Refresh();
    EXPECT_EQ(NodeOf(close).lodMask, 3u);

    // A renderer entering the scene later takes its bits from the group.
    far.RemoveFromScene();
    far.AddToScene();
    far.UpdateSceneRegistration();
    EXPECT_EQ(NodeOf(far).lodMask, 2u);
    // The refresh gave the group the last record.
    EXPECT_EQ(group.GetLODGroupIndex(), 2);
    EXPECT_EQ(NodeOf(far).lodGroupIndex, 2);
}

TEST_F(LODGroupTest, ADisabledGroupLinksItsRenderersToTheEmptyRecord)
{
    Renderer& renderer = NewRenderer("Hidden");
    // Built by hand instead of through NewGroup, because the group has to be disabled before
    // AwakeFromLoad registers it.
    Kolvi::GameObject& object = CreateGameObject("Off", {"Transform", "LODGroup"});
    LODGroup& group = *object.QueryComponent<LODGroup>();
    std::vector<LODGroup::LOD> lods(1);
    lods[0].screenRelativeHeight = 0.1f;
    lods[0].renderers.push_back({PPtr<Renderer>(&renderer)});
    group.SetLODs(lods);
    group.SetEnabled(false);
    group.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(group.GetLODGroupIndex(), 0);
    // The count includes the empty record 0, so 1 means that no group owns a record.
    EXPECT_EQ(GetLODManager().GetRecordCount(), 1);
    EXPECT_EQ(NodeOf(renderer).lodGroupIndex, 0);
    // The level bits are written for a disabled group too; it is record 0 that keeps the renderer
    // hidden, as its state stays 0.
    EXPECT_EQ(NodeOf(renderer).lodMask, 1u);
    EXPECT_EQ(Select(1.0f).stateMasks[0], 0);

    // Unregistering an index of 0 removes no record but still clears the links and the masks.
    object.Deactivate(kNormalDeactivate);
    EXPECT_EQ(group.GetLODGroupIndex(), -1);
    EXPECT_EQ(renderer.GetLODGroup(), nullptr);
    EXPECT_EQ(NodeOf(renderer).lodMask, 0u);
}

TEST_F(LODGroupTest, RemovingAMiddleGroupMovesTheLastIntoItsRecord)
{
    Renderer& renderer = NewRenderer("Last");
    // The groups take records 1, 2 and 3 in the order they are made.
    NewGroup("First", {0.6f});
    LODGroup& middle = NewGroup("Middle", {0.3f});
    LODGroup& last = NewGroup("LastGroup", {0.1f}, {}, 2.0f, {&renderer});
    // Gives the camera a state for all the records before one is removed, so the selection at the
    // end runs on a state older than the removal.
    Select(1.0f);
    // Read beforehand, as record 3 no longer exists after the removal.
    const float lastDistance = GetLODManager().GetRecord(3).cullingDistance;
    DestroyGameObjectHierarchy(middle.GetGameObject());
    // The empty record and the two remaining groups.
    EXPECT_EQ(GetLODManager().GetRecordCount(), 3);
    EXPECT_EQ(last.GetLODGroupIndex(), 2);
    EXPECT_EQ(GetLODManager().GetRecord(2).owner, &last);
    EXPECT_EQ(GetLODManager().GetRecord(2).cullingDistance, lastDistance);
    // The node follows through SetLODGroupIndex, which rewrites the index in the nodes of the
    // moved group's renderers.
    EXPECT_EQ(NodeOf(renderer).lodGroupIndex, 2);
    EXPECT_EQ(Select(1.0f).recordCount, 3);
}

TEST_F(LODGroupTest, ACameraSelectsOncePerMillisecondAndIsForgottenAfterHalfASecond)
{
    LODGroup& group = NewGroup("Lamp", {0.6f, 0.3f});
    // Calls ComputeLODs directly, since Select would move the clock by ten milliseconds and step
    // over the window under test.
    CameraLODInputs inputs;
    inputs.position = Vector3f(0.0f, 0.0f, -1.0f);
    EXPECT_EQ(GetLODManager().ComputeLODs(inputs, m_Camera, 0.0f).stateMasks[1], 1);
    inputs.position = Vector3f(0.0f, 0.0f, -5.0f);
    m_FakeClock.Advance(0.0005);
    EXPECT_EQ(GetLODManager().ComputeLODs(inputs, m_Camera, 0.0f).stateMasks[1], 1) << "the first result again";
    // Now 1.5 ms after the first selection, so the new position counts and level 1 is chosen.
    m_FakeClock.Advance(0.001);
    EXPECT_EQ(GetLODManager().ComputeLODs(inputs, m_Camera, 0.0f).stateMasks[1], 2);

    // Idle for 0.4 s the state is kept; the further 0.2 s below brings it past the half second and
    // it is dropped.
    m_FakeClock.Advance(0.4);
    GetLODManager().RemoveStaleCameras();
    EXPECT_EQ(GetLODManager().GetCameraStateCount(), 1u);
    m_FakeClock.Advance(0.2);
    GetLODManager().RemoveStaleCameras();
    EXPECT_EQ(GetLODManager().GetCameraStateCount(), 0u);
    // A new state starts at 0 for every group; an animated group then appears without fading in.
    group.SetFadeMode(kLODFadeModeCrossFade);
    group.SetAnimateCrossFading(true);
    group.Refresh();
    // Mask 2 alone shows that level 1 appears at once; a fade would have set a second bit.
    EXPECT_EQ(StateAt(group, 5.0f, kCrossFadeStep), 2);
    // Drops the state immediately, without waiting for it to become stale.
    GetLODManager().RemoveCamera(m_Camera);
    EXPECT_EQ(GetLODManager().GetCameraStateCount(), 0u);
}

// A camera's first cull can come within a millisecond of the clock's first reading (the first frame
// of a player or a test): each camera's first call selects all the same, later ones keep the window.
TEST_F(LODGroupTest, ACamerasFirstSelectionWithinTheFirstMillisecondShowsItsLevels)
{
    LODGroup& group = NewGroup("Lamp", {0.6f, 0.3f});
    // A second address is enough to stand for another camera, as neither pointer is dereferenced
    // here.
    const Camera* other = reinterpret_cast<const Camera*>(&m_FakeClock);
    CameraLODInputs inputs;
    inputs.position = Vector3f(0.0f, 0.0f, -1.0f);
    // Installing the clock again forgets the start: the next reading is time 0.
    SetMachineClock(&m_Clock);
    const int32_t record = group.GetLODGroupIndex();
    EXPECT_EQ(GetLODManager().ComputeLODs(inputs, m_Camera, 0.0f).stateMasks[record], 1);
    // Confirms that the selection above really took place within the first millisecond; otherwise
    // the test would prove nothing about it.
    EXPECT_LT(GetTimeSinceStartup(), 0.001);
    m_FakeClock.Advance(0.0005);
    inputs.position = Vector3f(0.0f, 0.0f, -5.0f);
    EXPECT_EQ(GetLODManager().ComputeLODs(inputs, other, 0.0f).stateMasks[record], 2) << "another camera's first";
    // The inputs already hold distance 5, yet this camera still gets its result for distance 1,
    // while the other camera's first call just before used the new position.
    EXPECT_EQ(GetLODManager().ComputeLODs(inputs, m_Camera, 0.0f).stateMasks[record], 1) << "within the window";
    m_FakeClock.Advance(0.001);
    EXPECT_EQ(GetLODManager().ComputeLODs(inputs, m_Camera, 0.0f).stateMasks[record], 2);
}

TEST_F(LODGroupTest, ScaleChangesRecomputeTheDistancesAndMovesOnlyThePoint)
{
    LODGroup& group = NewGroup("Crate", {0.5f});
    Transform& transform = *group.GetGameObject().QueryTransform();
    transform.SetPosition(Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(GetLODManager().GetRecord(1).worldReferencePoint, Vector3f(1.0f, 2.0f, 3.0f));
    // 2 / 0.5 = 4: the record keeps distances without the field of view, and moving the group
    // leaves them unchanged.
    EXPECT_FLOAT_EQ(GetLODManager().GetRecord(1).cullingDistance, 4.0f);
    // The largest magnitude is 3, from the mirrored axis, so the world size becomes 2 x 3 = 6 and
    // the culling distance 6 / 0.5 = 12.
    transform.SetLocalScale(Vector3f(1.0f, -3.0f, 2.0f));
    EXPECT_FLOAT_EQ(GetLODManager().GetRecord(1).worldSize, 6.0f);
    EXPECT_FLOAT_EQ(GetLODManager().GetRecord(1).cullingDistance, 12.0f);
}

TEST_F(LODGroupTest, ResetGivesThreeDefaultLevelsAndConsistencyKeepsEight)
{
    Kolvi::GameObject& object = CreateGameObject("Fresh", {"Transform", "LODGroup"});
    LODGroup& group = *object.QueryComponent<LODGroup>();
    // Reset has to come first: it empties the levels, and ResetHook then appends the three
    // defaults.
    group.Reset();
    group.ResetHook();
    ASSERT_EQ(group.GetLODs().size(), 3u);
    EXPECT_EQ(group.GetLOD(2).screenRelativeHeight, 0.1f);
    // SetLODs takes all eleven; CheckConsistency is what cuts them to eight.
    group.SetLODs(std::vector<LODGroup::LOD>(11));
    group.CheckConsistency();
    EXPECT_EQ(group.GetLODs().size(), 8u);
}

TEST_F(LODGroupTest, TheStoredFormRoundTripsAndVersion1SwapsTheFadeModes)
{
    Renderer& renderer = NewRenderer("Stored");
    LODGroup& group = NewGroup("Saved", {0.4f, 0.2f}, {0.1f, 0.3f}, 5.0f, {&renderer});
    group.SetFadeMode(kLODFadeModeTreeWind);
    group.SetLocalReferencePoint(Vector3f(1.0f, 2.0f, 3.0f));
    const TypeTree tree = TreeOf(group);
    EXPECT_EQ(tree.Root().FindChildByPath("m_LocalReferencePoint").GetNode().m_MetaFlag & 0x200000u, 0x200000u);
    EXPECT_EQ(tree.Root().FindChildByPath("m_Enabled").GetNode().m_MetaFlag & 1u, 1u);
    const std::vector<uint8_t> bytes = WriteObjectBytes(group);
    LODGroup& copy = *CreateObject<LODGroup>(kMemBaseObject);
    // The count returned must equal what was written, which shows that reading and writing agree
    // on every field and on the padding.
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(copy, bytes), bytes.size());
    // Current data keeps its mode; the swap applies to version 1 alone.
    EXPECT_EQ(copy.GetFadeMode(), kLODFadeModeTreeWind);
    EXPECT_EQ(copy.GetSize(), 5.0f);
    EXPECT_EQ(copy.GetLocalReferencePoint(), Vector3f(1.0f, 2.0f, 3.0f));
    ASSERT_EQ(copy.GetLODs().size(), 2u);
    EXPECT_EQ(copy.GetLOD(1).fadeTransitionWidth, 0.3f);
    EXPECT_EQ(copy.GetLOD(0).renderers[0].renderer.GetInstanceID(), renderer.GetInstanceID());

    struct Case
    {
        int32_t firstFadeMode;
        int32_t storedFadeMode;
        int32_t expected;
    };
    // A first level of 1 gives 2 and one of 2 gives 1, whatever the group stored. With 0 or 3 in
    // the first level the group's own stored mode stays, 1 and 2 here.
    for (const Case c : {Case{1, 0, 2}, Case{2, 0, 1}, Case{0, 1, 1}, Case{3, 2, 2}})
    {
        LODGroupVersion1Writer& old = *CreateObject<LODGroupVersion1Writer>(kMemBaseObject);
        old.storedFadeMode = c.storedFadeMode;
        old.levels.resize(2);
        old.levels[0].screenRelativeHeight = 0.5f;
        old.levels[0].fadeMode = c.firstFadeMode;
        old.levels[0].fadeTransitionWidth = 0.25f;
        // The second level's fade mode stays at 0 and has no say in the result.
        old.levels[1].screenRelativeHeight = 0.125f;
        // Describes the layout the writer stored, which the checked read needs in order to read
        // another class's bytes into a LODGroup.
        const TypeTree oldTree = TreeOf(old);
        LODGroup& read = *CreateObject<LODGroup>(kMemBaseObject);
        ReadObjectBytes<CheckedReadTransfer>(read, WriteObjectBytes(old), 0, nullptr, &oldTree);
        EXPECT_EQ(read.GetFadeMode(), c.expected) << c.firstFadeMode;
        ASSERT_EQ(read.GetLODs().size(), 2u);
        // The values used are exact in binary, so they can be compared for equality, and they show
        // that the renamed element type kept each field in its place.
        EXPECT_EQ(read.GetLOD(0).fadeTransitionWidth, 0.25f);
        EXPECT_EQ(read.GetLOD(1).screenRelativeHeight, 0.125f);
    }
}
} // namespace
