// Reflection probes: the component's rules and each renderer's choice of probes and weight over
// the manager's flat arrays.
#include "Runtime/Lighting/ReflectionProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>
#include <limits>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/ReflectionProbe.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TypeTree.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"
#include "Testing/ObjectModelEnvironment.h"

namespace reflectionprobes
{
// Handed to the environment as its registration callback. The player manager classes are needed
// because one test creates a QualitySettings object, and the lighting classes supply the probe and
// the skybox.
void RegisterReflectionProbeTestClasses(ClassRegistry& registry)
{
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
}

// The second argument holds half sizes, unlike the full box size NewProbe takes: extents of 1 span
// -1 to 1, a volume of 8, and match a probe box size of 2.
AABB Box(Vector3f center, Vector3f extents)
{
    return AABB{center, extents};
}

// Construction order matters here. The environment member is built before the constructor body
// runs, so the classes are registered when the probes manager is initialized. The destructor body
// runs before that member goes, so live objects are destroyed while their environment still
// exists.
class ReflectionProbesTest : public ::testing::Test
{
protected:
    ReflectionProbesTest() { InitializeReflectionProbes(); }
    ~ReflectionProbesTest() override { DestroyAllLiveObjects(); }

    // The probe is enabled, and therefore listed with the manager, as soon as its object is
    // created; the box and importance are written to the fields afterwards. The manager's flat
    // arrays show these values only after the next UpdateProbeData, which Select calls. A test
    // needing another mode or type must set it on the returned probe.
    static ReflectionProbe& NewProbe(const char* name, Vector3f position, Vector3f boxSize, int32_t importance = 1)
    {
        Kolvi::GameObject& object = CreateGameObject(name, {"Transform", "ReflectionProbe"});
        object.QueryTransform()->SetLocalPosition(position);
        ReflectionProbe& probe = *object.QueryComponent<ReflectionProbe>();
        probe.m_BoxSize = boxSize;
        probe.m_Importance = importance;
        return probe;
    }

    static ReflectionProbes& Manager() { return *GetReflectionProbes(); }

    // Selection reads the flat arrays and not the probe objects, so they are rebuilt first;
    // otherwise fields a test has just changed would not count. The anchor is a transform's
    // instance ID, with 0 for none.
    static ReflectionProbeBlendData Select(const AABB& renderer, int32_t usage, int32_t anchor = 0)
    {
        Manager().UpdateProbeData();
        ReflectionProbeBlendData data;
        Manager().SelectProbesForRenderer(renderer, anchor, usage, data);
        return data;
    }

    ObjectModelEnvironment m_Environment{&RegisterReflectionProbeTestClasses};
};

// The list starts as A, B, C. Removing A at index 0 moves C there and leaves B at index 1, so code
// that holds an index across a removal may find another probe under it. The removed probe's own
// index becomes -1.
TEST_F(ReflectionProbesTest, EnabledProbesAreListedAndARemovalMovesTheLastIntoTheGap)
{
    ReflectionProbe& a = NewProbe("A", {0, 0, 0}, {1, 1, 1});
    ReflectionProbe& b = NewProbe("B", {0, 0, 0}, {1, 1, 1});
    ReflectionProbe& c = NewProbe("C", {0, 0, 0}, {1, 1, 1});
    a.SetEnabled(false);
    ASSERT_EQ(Manager().GetProbes().size(), 2u);
    EXPECT_EQ(Manager().GetProbes()[0], &c);
    EXPECT_EQ(Manager().GetProbes()[1], &b);
    EXPECT_EQ(a.GetIndex(), -1);
}

// The probe box spans 99 to 101 on x and the renderer -1 to 1, so they share nothing. Both slots
// then hold the default reflection, whose infinite extents mark a box without limits. With a
// weight of 0 the second slot counts fully, but the two are alike.
TEST_F(ReflectionProbesTest, ARendererOverlappingNoProbeGetsTheDefaultBlendData)
{
    NewProbe("Far", {100, 0, 0}, {2, 2, 2});
    const ReflectionProbeBlendData data = Select(Box({0, 0, 0}, {1, 1, 1}), kReflectionProbesBlend);
    const float inf = std::numeric_limits<float>::infinity();
    for (const ReflectionProbeSlot& slot : data.slots)
    {
        EXPECT_EQ(slot.boxExtents, Vector3f(inf, inf, inf));
        EXPECT_EQ(slot.boxCenter, Vector3f(0, 0, 0));
        EXPECT_EQ(slot.boxProjection, 0.0f);
        EXPECT_EQ(slot.decodeValues, (ShaderVector4{1.0f, 0.01f, 0.0f, 0.0f}));
    }
    EXPECT_EQ(data.blendWeight, 0.0f);
}

// The big probe encloses the renderer and has the higher importance, so it would win by overlap.
// The anchor's probe is taken although its box, 49 to 51 on x, lies nowhere near the renderer.
TEST_F(ReflectionProbesTest, AnAnchorWithACubeProbeUsesOnlyThatProbeWithWeightOne)
{
    NewProbe("Big", {0, 0, 0}, {20, 20, 20}, 5);
    ReflectionProbe& anchorProbe = NewProbe("Anchor", {50, 0, 0}, {2, 2, 2});
    // The anchor is named by its transform's ID, not by the ID of the probe or the game object.
    const int32_t anchor = anchorProbe.GetGameObject().QueryTransform()->GetInstanceID();
    const ReflectionProbeBlendData data = Select(Box({0, 0, 0}, {1, 1, 1}), kReflectionProbesBlend, anchor);
    EXPECT_EQ(data.slots[0].boxCenter, Vector3f(50, 0, 0));
    EXPECT_EQ(data.slots[0].boxExtents, Vector3f(1, 1, 1));
    EXPECT_EQ(data.slots[1].boxExtents.x, std::numeric_limits<float>::infinity()) << "the second slot is the default";
    EXPECT_EQ(data.blendWeight, 1.0f);
}

// Only the box's center moves; its extents stay. At x = 30 the renderer spans 29 to 31, inside the
// probe's 28 to 32, and gets full weight. Left at the origin it would overlap no probe and get the
// default data with weight 0.
TEST_F(ReflectionProbesTest, AnAnchorWithoutAProbeMovesTheRendererBoxToItsPosition)
{
    NewProbe("There", {30, 0, 0}, {4, 4, 4});
    Kolvi::GameObject& anchorObject = CreateGameObject("Anchor", {"Transform"});
    anchorObject.QueryTransform()->SetLocalPosition({30, 0, 0});
    const ReflectionProbeBlendData data = Select(Box({0, 0, 0}, {1, 1, 1}), kReflectionProbesBlend,
                                                 anchorObject.QueryTransform()->GetInstanceID());
    EXPECT_EQ(data.slots[0].boxCenter, Vector3f(30, 0, 0));
    EXPECT_EQ(data.blendWeight, 1.0f);
}

// A probe's share is the volume its box has in common with the renderer. Importance decides which
// probe goes first, then the larger share, then the nearer box. The weight depends on which box
// contains the other: w0 / V if the first lies inside the second, 1 - w1 / V if the second lies
// inside the first, and w0 / (w0 + w1) if neither does.
TEST_F(ReflectionProbesTest, WeightsFollowImportanceContainmentAndTheRendererVolume)
{
    struct Case
    {
        const char* what;
        // Full box sizes. In the first case, center 0.75 and size 2.5 span -0.5 to 2 on x, of
        // which the renderer covers 1.5; times 2 by 2 on the other axes that gives the share of 6.
        // The second box, from -0.5 to 3, also shares 6, so only distance can order them.
        Vector3f firstPosition, firstSize;
        int32_t firstImportance;
        Vector3f secondPosition, secondSize;
        int32_t secondImportance;
        int32_t usage;
        float weight;
        // A slot carries no reference to its probe, so the box center is what tells which of the
        // two was put first. The two centers must therefore differ in each case.
        Vector3f firstSlotCenter;
    };
    // The renderer is the box of extents 1 at the origin: volume 8.
    const Case cases[] = {
        // Equal shares (6): the nearer box goes first and lies inside the other: w0 / V.
        {"first inside second", {0.75f, 0, 0}, {2.5f, 4, 4}, 1, {1.25f, 0, 0}, {3.5f, 6, 6}, 1,
         kReflectionProbesBlend, 6.0f / 8.0f, {0.75f, 0, 0}},
        // The big box's share (8) goes first; the small one (1) lies inside it: 1 - w1 / V.
        {"second inside first", {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 1, {0, 0, 0}, {10, 10, 10}, 1,
         kReflectionProbesBlend, 1.0f - 1.0f / 8.0f, {0, 0, 0}},
        {"higher importance first", {0.5f, 0.5f, 0.5f}, {1, 1, 1}, 2, {0, 0, 0}, {10, 10, 10}, 1,
         kReflectionProbesBlend, 1.0f / 8.0f, {0.5f, 0.5f, 0.5f}},
        {"neither inside: shares", {-1, 0, 0}, {2, 2, 2}, 1, {1.5f, 0, 0}, {3, 2, 2}, 1, kReflectionProbesBlend,
         4.0f / (4.0f + 4.0f), {-1, 0, 0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ReflectionProbe& first = NewProbe("First", c.firstPosition, c.firstSize, c.firstImportance);
        ReflectionProbe& second = NewProbe("Second", c.secondPosition, c.secondSize, c.secondImportance);
        const ReflectionProbeBlendData data = Select(Box({0, 0, 0}, {1, 1, 1}), c.usage);
        EXPECT_NEAR(data.blendWeight, c.weight, 1e-4f);
        EXPECT_EQ(data.slots[0].boxCenter, c.firstSlotCenter);
        // Destroying the objects takes both probes off the manager's list. If they stayed, they
        // would overlap the same renderer and compete with the next case's pair.
        DestroyObjectChecked(&first.GetGameObject());
        DestroyObjectChecked(&second.GetGameObject());
    }
}

// The probe spans 0 to 2 on x and shares 1 * 2 * 2 = 4 of the renderer's volume of 8, hence a
// weight of 0.5 with the default taking the rest. Under plain blending the default is no partner,
// so a lone probe gets the full weight however little it overlaps.
TEST_F(ReflectionProbesTest, ARendererHalfInsideOneProbeBlendsWithTheDefaultOnlyUnderUsageTwo)
{
    NewProbe("Half", {1, 0, 0}, {2, 2, 2});
    const AABB renderer = Box({0, 0, 0}, {1, 1, 1});
    const ReflectionProbeBlendData withDefault = Select(renderer, kReflectionProbesBlendWithDefault);
    EXPECT_NEAR(withDefault.blendWeight, 0.5f, 0.01f);
    EXPECT_EQ(withDefault.slots[1].boxExtents.x, std::numeric_limits<float>::infinity());
    EXPECT_EQ(Select(renderer, kReflectionProbesBlend).blendWeight, 1.0f);
}

// Importance 2 puts the projected probe in the first slot, as both boxes are the same. Its slot
// becomes the union of the probe box, -1 to 1 on x, and the renderer box, 0 to 2. That is -1 to 2,
// with center 0.5 and extent 1.5, so the renderer never reaches outside the box used for
// projection.
TEST_F(ReflectionProbesTest, ABoxProjectedSlotGrowsToTheRendererBoxAndAPlainOneKeepsTheProbeBox)
{
    ReflectionProbe& projected = NewProbe("Projected", {0, 0, 0}, {2, 2, 2}, 2);
    projected.m_BoxProjection = true;
    NewProbe("Plain", {0, 0, 0}, {2, 2, 2}, 1);
    const ReflectionProbeBlendData data = Select(Box({1, 0, 0}, {1, 1, 1}), kReflectionProbesBlend);
    EXPECT_EQ(data.slots[0].boxProjection, 1.0f);
    // The corners are compared because growing the box changes its center and its extents
    // together.
    EXPECT_EQ(data.slots[0].boxCenter - data.slots[0].boxExtents, Vector3f(-1, -1, -1));
    EXPECT_EQ(data.slots[0].boxCenter + data.slots[0].boxExtents, Vector3f(2, 1, 1));
    EXPECT_EQ(data.slots[1].boxProjection, 0.0f);
    EXPECT_EQ(data.slots[1].boxCenter, Vector3f(0, 0, 0));
    EXPECT_EQ(data.slots[1].boxExtents, Vector3f(1, 1, 1));
}

// The box is the position plus the unrotated offset, (1, 2, 3) + (1, 0, 0) = (2, 2, 3), with half
// the absolute size as extents, so the size of -4 gives 2. Applying the scale of 3 would give
// extents of 3, 6 and 9. The probe position stays at the transform, without the offset.
TEST_F(ReflectionProbesTest, ARotatedOrScaledProbeKeepsAnAxisAlignedUnscaledBox)
{
    ReflectionProbe& probe = NewProbe("Turned", {1, 2, 3}, {2, -4, 6});
    probe.m_BoxOffset = Vector3f(1, 0, 0);
    Transform& transform = *probe.GetGameObject().QueryTransform();
    transform.SetLocalRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.7f));
    transform.SetLocalScale(Vector3f(3, 3, 3));
    Manager().UpdateProbeData();
    ASSERT_EQ(Manager().GetCubeBounds().size(), 1u);
    EXPECT_EQ(Manager().GetCubeBounds()[0], (AABB{Vector3f(2, 2, 3), Vector3f(1, 2, 3)}));
    EXPECT_EQ(Manager().GetCubeData()[0].probePosition, Vector3f(1, 2, 3));
}

// The box encloses the renderer, so as a cube probe it would be chosen with full weight. As a card
// it has an entry only in the card arrays, and its index counts within those. A scale of 0 on x is
// raised to 0.01, giving an axis of 1 / 0.01 = 100 instead of a division by zero; a scale of 2 on
// y gives 0.5.
TEST_F(ReflectionProbesTest, CardProbesTakeNoPartInSelection)
{
    ReflectionProbe& card = NewProbe("Card", {0, 0, 0}, {10, 10, 10});
    card.m_Type = ReflectionProbe::kTypeCard;
    card.GetGameObject().QueryTransform()->SetLocalScale(Vector3f(0.0f, 2.0f, 1.0f));
    const ReflectionProbeBlendData data = Select(Box({0, 0, 0}, {1, 1, 1}), kReflectionProbesBlend);
    EXPECT_EQ(data.blendWeight, 0.0f);
    EXPECT_EQ(data.slots[0].boxExtents.x, std::numeric_limits<float>::infinity());
    ASSERT_EQ(Manager().GetCardData().size(), 1u);
    EXPECT_TRUE(Manager().GetCubeBounds().empty());
    EXPECT_EQ(card.GetIndex(), 0);
    EXPECT_FLOAT_EQ(Manager().GetCardData()[0].xAxisOverWidth.x, 100.0f) << "scale raised to 0.01";
    EXPECT_FLOAT_EQ(Manager().GetCardData()[0].yAxisOverHeight.y, 0.5f);
}

// At a distance of 3 the boxes leave a gap from 1 to 2 and give -1. At 2 they meet at x = 1 with
// no common volume, which is raised to 0.00001, so two touching probes still have shares whose sum
// can be divided by. At 1 they share 1 * 2 * 2 = 4.
TEST_F(ReflectionProbesTest, IntersectionVolumesCountTouchingBoxesAsOverlapping)
{
    EXPECT_EQ(CalculateIntersectionVolume(Box({0, 0, 0}, {1, 1, 1}), Box({3, 0, 0}, {1, 1, 1})), -1.0f);
    EXPECT_EQ(CalculateIntersectionVolume(Box({0, 0, 0}, {1, 1, 1}), Box({2, 0, 0}, {1, 1, 1})), 0.00001f);
    EXPECT_EQ(CalculateIntersectionVolume(Box({0, 0, 0}, {1, 1, 1}), Box({1, 0, 0}, {1, 1, 1})), 4.0f);
}

TEST_F(ReflectionProbesTest, AnUnknownModeLogsAndShowsNoTexture)
{
    ReflectionProbe& probe = NewProbe("Odd", {0, 0, 0}, {1, 1, 1});
    probe.m_Mode = 5;
    LogCapture log;
    EXPECT_EQ(probe.GetProbeTexture(), nullptr);
    EXPECT_EQ(log.CountMessage("Unknown probe mode: 5"), 1u);
}

// The fields are public and can hold anything until CheckConsistency runs, so each starts out of
// range here.
TEST_F(ReflectionProbesTest, ConsistencyKeepsTheCameraAndTextureValuesUsable)
{
    ReflectionProbe& probe = NewProbe("Odd", {0, 0, 0}, {1, 1, 1});
    probe.m_Resolution = 1;
    probe.m_UpdateFrequency = -3;
    probe.m_NearClip = 0.0f;
    probe.m_FarClip = -1.0f;
    probe.m_ShadowDistance = -2.0f;
    probe.m_IntensityMultiplier = -1.0f;
    probe.m_BlendDistance = -1.0f;
    probe.CheckConsistency();
    EXPECT_EQ(probe.m_Resolution, 2);
    EXPECT_EQ(probe.m_UpdateFrequency, 0);
    EXPECT_EQ(probe.m_NearClip, 0.01f);
    // The far plane is held just beyond the near plane as already corrected. Measured from the
    // near value of 0 set above, it would come out as 0.00001, in front of the corrected near
    // plane.
    EXPECT_EQ(probe.m_FarClip, 0.01f + 0.00001f);
    EXPECT_EQ(probe.m_ShadowDistance, 0.0f);
    EXPECT_EQ(probe.m_IntensityMultiplier, 0.0f);
    EXPECT_EQ(probe.m_BlendDistance, 0.0f);
}
// Field names and their order are part of the stored form, so moving, renaming or adding a field
// fails here. Version 2 keeps the intensity as written, while a version 1 value is converted to
// gamma space when read.
TEST_F(ReflectionProbesTest, TheStoredFormListsTheFieldsInOrderAndVersionOneIntensitiesAreTakenToGamma)
{
    ReflectionProbe& written = *CreateObject<ReflectionProbe>(kMemBaseObject);
    written.Reset();
    written.m_IntensityMultiplier = 0.5f;
    written.m_Resolution = 64;
    written.m_BoxSize = Vector3f(1, 2, 3);
    const TypeTree tree = TreeOf(written);
    const char* const names[] = {"m_Type", "m_Mode", "m_RefreshMode", "m_TimeSlicingMode", "m_Resolution",
                                 "m_UpdateFrequency", "m_Importance", "m_BoxSize", "m_BoxOffset", "m_NearClip",
                                 "m_FarClip", "m_ShadowDistance", "m_ClearFlags", "m_BackGroundColor",
                                 "m_CullingMask", "m_IntensityMultiplier", "m_BlendDistance", "m_HDR",
                                 "m_BoxProjection", "m_RenderDynamicObjects", "m_UseOcclusionCulling",
                                 "m_CustomBakedTexture", "m_BakedTexture"};
    // The walk starts at the sibling after m_Enabled, which skips the fields that come before the
    // probe's own. The null check after the loop catches a field added at the end.
    TypeTreeCursor field = tree.Root().FindChildByPath("m_Enabled").NextSibling();
    for (const char* name : names)
    {
        ASSERT_FALSE(field.IsNull()) << name;
        EXPECT_STREQ(field.Name(), name);
        field = field.NextSibling();
    }
    EXPECT_TRUE(field.IsNull());
    EXPECT_EQ(tree.Root().GetNode().m_Version, 2);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_BakedTexture").Type(), "PPtr<Texture>");

    // The same bytes serve both versions, since the layout does not differ between them; only the
    // version number in the stored type tree decides whether the intensity is converted.
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);
    for (const int32_t version : {1, 2})
    {
        // A new tree for each pass, so the changed version number reaches neither the other pass
        // nor the tree checked above.
        TypeTree stored = TreeOf(written);
        stored.GetNode(stored.Root()).m_Version = int16_t(version);
        ReflectionProbe& read = *CreateObject<ReflectionProbe>(kMemBaseObject);
        ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &stored);
        EXPECT_EQ(read.m_Resolution, 64);
        EXPECT_EQ(read.m_BoxSize, Vector3f(1, 2, 3));
        EXPECT_FLOAT_EQ(read.m_IntensityMultiplier, version == 1 ? LinearToGammaSpace(0.5f) : 0.5f) << version;
    }
}

// The null sibling after m_CustomSkybox proves that nothing else is stored. The flag is tested
// with a mask, so the field may carry other flags as well.
TEST_F(ReflectionProbesTest, TheSkyboxStoresOnlyItsMaterialAfterTheBehaviourFields)
{
    Skybox& skybox = *CreateObject<Skybox>(kMemBaseObject);
    const TypeTree tree = TreeOf(skybox);
    const TypeTreeCursor field = tree.Root().FindChildByPath("m_Enabled").NextSibling();
    ASSERT_FALSE(field.IsNull());
    EXPECT_STREQ(field.Name(), "m_CustomSkybox");
    EXPECT_STREQ(field.Type(), "PPtr<Material>");
    EXPECT_EQ(field.GetNode().m_MetaFlag & 0x800u, 0x800u);
    EXPECT_TRUE(field.NextSibling().IsNull());
    EXPECT_EQ(skybox.GetMaterial(), nullptr);
}
// Individual faces take eight steps: six renders with one bit each, 1 to 32, which together make
// 63, then the two convolutions. All faces at once take three. Since one time-sliced step runs per
// update, these counts are also the number of updates until the probe publishes.
TEST_F(ReflectionProbesTest, TimeSlicedSchedulingQueuesOneStepPerFaceOrAllFacesThenTheTwoConvolutions)
{
    struct Case
    {
        int32_t mode;
        // Pairs of update kind and face mask, in the order the steps must run: the faces have to
        // be rendered before they are convolved.
        std::vector<std::pair<int32_t, uint32_t>> steps;
    };
    const Case cases[] = {
        {ReflectionProbe::kTimeSliceIndividualFaces,
         {{0, 1}, {0, 2}, {0, 4}, {0, 8}, {0, 16}, {0, 32}, {1, 63}, {2, 63}}},
        {ReflectionProbe::kTimeSliceAllFacesAtOnce, {{0, 63}, {1, 63}, {2, 63}}},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe& probe = NewProbe("Sliced", {0, 0, 0}, {1, 1, 1});
        // Only real-time probes are queued, so the mode must be set before scheduling.
        probe.m_Mode = ReflectionProbe::kModeRealtime;
        EXPECT_TRUE(Manager().GetImmediateQueue().empty()) << "a baked probe queued nothing when added";
        probe.ScheduleRender(c.mode);
        EXPECT_TRUE(probe.IsScheduled());
        // A reference to the manager's own queue, so the later checks see it as it is after the
        // second request and after the probe is disabled.
        const auto& queue = Manager().GetTimeSlicedQueue();
        ASSERT_EQ(queue.size(), c.steps.size()) << "mode " << c.mode;
        for (size_t i = 0; i < queue.size(); ++i)
        {
            EXPECT_EQ(queue[i].probe, &probe);
            EXPECT_EQ(queue[i].kind, c.steps[i].first) << "mode " << c.mode << " step " << i;
            EXPECT_EQ(queue[i].faceMask, c.steps[i].second) << "mode " << c.mode << " step " << i;
        }
        // A request made while the steps are still pending returns the frame of the first one and
        // adds nothing, so repeated calls cannot start a capture over.
        const int32_t frame = probe.GetLastScheduledFrame();
        EXPECT_EQ(probe.ScheduleRender(c.mode), frame) << "already scheduled";
        EXPECT_EQ(queue.size(), c.steps.size());
        probe.SetEnabled(false);
        EXPECT_TRUE(queue.empty()) << "a removed probe's steps are dropped";
    }
}

// Both ways of asking end in the same queue entry. The second request finds the probe's full
// update already waiting, so the faces are not rendered twice in one update.
TEST_F(ReflectionProbesTest, NoTimeSlicingAsksForOneFullUpdateQueuedOnce)
{
    ReflectionProbe& probe = NewProbe("Full", {0, 0, 0}, {1, 1, 1});
    probe.m_Mode = ReflectionProbe::kModeRealtime;
    probe.ScheduleRender(ReflectionProbe::kTimeSliceNone);
    probe.RequestFullUpdate();
    ASSERT_EQ(Manager().GetImmediateQueue().size(), 1u);
    EXPECT_EQ(Manager().GetImmediateQueue()[0].kind, kProbeUpdateFull);
    EXPECT_EQ(Manager().GetImmediateQueue()[0].faceMask, 63u);
    EXPECT_TRUE(probe.IsScheduled());
    EXPECT_TRUE(Manager().GetTimeSlicedQueue().empty());
}

// The mode outranks both an explicit request and the every-frame refresh. The probe still reports
// that it needs an update although neither queue holds a step for it, so NeedsUpdate alone does
// not mean that work is pending.
TEST_F(ReflectionProbesTest, BakedAndCustomProbesNeverQueue)
{
    for (const int32_t mode : {ReflectionProbe::kModeBaked, ReflectionProbe::kModeCustom})
    {
        ReflectionProbe& probe = NewProbe("Baked", {0, 0, 0}, {1, 1, 1});
        probe.m_Mode = mode;
        probe.m_RefreshMode = ReflectionProbe::kRefreshEveryFrame;
        probe.RequestFullUpdate();
        Manager().ScheduleEveryFrameProbes();
        EXPECT_TRUE(probe.NeedsUpdate());
        EXPECT_TRUE(Manager().GetImmediateQueue().empty()) << "mode " << mode;
        EXPECT_TRUE(Manager().GetTimeSlicedQueue().empty()) << "mode " << mode;
        probe.SetEnabled(false);
    }
}

// Scheduling and running are separate: without a quality level the steps are still queued but not
// run. The second update adds none because the probe is still scheduled; otherwise the queue would
// grow by three with each update for as long as it waits.
TEST_F(ReflectionProbesTest, EveryFrameRealtimeProbesAreScheduledWithTheirSlicingAndStepsWaitWithoutTheQualitySetting)
{
    ReflectionProbe& probe = NewProbe("EveryFrame", {0, 0, 0}, {1, 1, 1});
    probe.m_Mode = ReflectionProbe::kModeRealtime;
    probe.m_RefreshMode = ReflectionProbe::kRefreshEveryFrame;
    probe.m_TimeSlicingMode = ReflectionProbe::kTimeSliceAllFacesAtOnce;
    Manager().Update();
    EXPECT_EQ(Manager().GetTimeSlicedQueue().size(), 3u) << "no quality level: real-time probes are off";
    Manager().Update();
    EXPECT_EQ(Manager().GetTimeSlicedQueue().size(), 3u) << "still scheduled: nothing added";
}

// This turns real-time probes on, so the absent device is the only thing left to hold the step
// back. The step must stay queued, and no capture record may be made for it.
TEST_F(ReflectionProbesTest, StepsWaitWithoutADeviceEvenWithRealtimeProbesOn)
{
    QualitySettings& quality = *CreateObject<QualitySettings>(kMemBaseObject);
    quality.Reset();
    std::vector<QualitySetting> levels = quality.GetLevels();
    // Only the current level's flag counts, so it is changed in a copy of the levels and the whole
    // list is set again.
    levels[size_t(quality.GetCurrentIndex())].realtimeReflectionProbes = true;
    quality.SetLevels(levels);
    SetManagerAt(kQualitySettingsSlot, &quality);
    ReflectionProbe& probe = NewProbe("NoDevice", {0, 0, 0}, {1, 1, 1});
    probe.m_Mode = ReflectionProbe::kModeRealtime;
    probe.RequestFullUpdate();
    Manager().Update();
    // The fixture destroys the settings object with the others, so the slot is emptied first and
    // keeps no pointer to it.
    SetManagerAt(kQualitySettingsSlot, nullptr);
    EXPECT_EQ(Manager().GetImmediateQueue().size(), 1u);
    EXPECT_EQ(Manager().GetRenderDataPoolSize(), 0u) << "no texture made";
    EXPECT_FALSE(probe.IsRealtimeTextureValid());
}

// If the probe were marked as scheduled with no step queued, later requests would be turned away
// as already scheduled, and it would not update even after being enabled again.
TEST_F(ReflectionProbesTest, AnUnlistedProbeIsNotQueued)
{
    ReflectionProbe& probe = NewProbe("Off", {0, 0, 0}, {1, 1, 1});
    probe.m_Mode = ReflectionProbe::kModeRealtime;
    probe.SetEnabled(false);
    probe.RequestFullUpdate();
    probe.ScheduleRender(ReflectionProbe::kTimeSliceIndividualFaces);
    EXPECT_FALSE(probe.IsScheduled()) << "nothing queued would ever finish it";
    EXPECT_TRUE(Manager().GetImmediateQueue().empty());
    EXPECT_TRUE(Manager().GetTimeSlicedQueue().empty());
}

// On the ES2 renderer only the texture LOD capability decides: shader level 30 does not make up
// for its absence. On the other renderer tested only the shader level decides, and it must be
// above 20, so 20 itself gives no mip levels even with texture LOD.
TEST_F(ReflectionProbesTest, ProbeTexturesHaveMipLevelsOnTheES2DeviceWithTextureLODElsewhereAboveShaderLevelTwenty)
{
    struct Case
    {
        GfxDeviceRenderer renderer;
        bool textureLOD;
        int32_t shaderLevel;
        bool mipmapped;
    };
    const Case cases[] = {
        {kGfxRendererOpenGLES20, true, 20, true},
        {kGfxRendererOpenGLES20, false, 30, false},
        {kGfxRendererOpenGLES3x, false, 30, true},
        {kGfxRendererOpenGLES3x, true, 20, false},
    };
    // A full copy, because the capabilities are global state that the loop overwrites through the
    // returned reference and that other tests in the process read.
    const GraphicsCaps saved = GetGraphicsCaps();
    for (const Case& c : cases)
    {
        SetGfxDevice(new RecordingGfxDevice(c.renderer));
        // The values are written after the device is set, so they are the ones in force when the
        // check runs, whatever setting the device does to the capabilities.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.gles.hasShaderTextureLOD = c.textureLOD;
        caps.shaderLevel = c.shaderLevel;
        EXPECT_EQ(ReflectionProbeTexturesUseMipMaps(), c.mipmapped)
            << "renderer " << c.renderer << " LOD " << c.textureLOD << " level " << c.shaderLevel;
        // Each case ends with its device gone, so the next starts without one and later tests that
        // count on having no device are not affected.
        DestroyGfxDevice();
    }
    GetGraphicsCaps() = saved;
}

} // namespace reflectionprobes
