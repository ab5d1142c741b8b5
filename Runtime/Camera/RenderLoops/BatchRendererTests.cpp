#include "Runtime/Camera/RenderLoops/BatchRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Camera/RenderLoops/BatchRendererTestSupport.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// The member order matters: members are built from top to bottom and destroyed in reverse. The
// device thus exists before the batch renderer takes its reference to it and goes away after it.
class BatchRendererTest : public ::testing::Test
{
protected:
    BatchRendererTest() { m_Batch.SetRenderNodeQueue(&m_Queue); }
    // Runs before the members are destroyed, so the queue is emptied while the renderers its nodes
    // point to still exist.
    ~BatchRendererTest() override { m_Queue.Cleanup(); }
    // The cast holds because DeviceAndNames installs a RecordingGfxDevice before any test body
    // runs.
    static RecordingGfxDevice& Device() { return static_cast<RecordingGfxDevice&>(GetGfxDevice()); }
    size_t CountDeviceDraws() const { return Device().CountCalls(GfxDeviceCall::DrawNullGeometry); }

    // Made before the batch renderer, which binds to the device when it is constructed.
    struct DeviceAndNames
    {
        DeviceAndNames()
        {
            // The device comes first, then the keyword and property name tables; the destructor
            // undoes the three steps in reverse.
            SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
            EXPECT_TRUE(Device().Initialize());
            InitializeShaderKeywords();
            InitializeFastPropertyNames();
        }
        ~DeviceAndNames()
        {
            CleanupFastPropertyNames();
            CleanupShaderKeywords();
            DestroyGfxDevice();
        }
    } m_DeviceAndNames;
    std::vector<BatchTestDraw> m_Draws;
    // Both meshes have kind 1, so draws added by renderer can share a batch although the objects
    // differ. The third renderer has the same kind but refuses multi-draws.
    BatchTestRenderer m_Mesh{1, true, &m_Draws};
    BatchTestRenderer m_OtherMesh{1, true, &m_Draws};
    BatchTestRenderer m_Unbatchable{1, false, &m_Draws};
    // The two sets have equal contents but different addresses, which is what the batch renderer
    // compares.
    ChannelAssignments m_Channels = MakeBatchTestChannels(true);
    ChannelAssignments m_OtherChannels = MakeBatchTestChannels(true);
    RenderNodeQueue m_Queue;
    RenderStateKey m_StateCache;
    BatchRenderer m_Batch{&m_StateCache};
};

// Keeps the batch its multi-draw receives.
struct CapturingRenderer final : BaseRenderer
{
    CapturingRenderer() : BaseRenderer(1) {}
    void Render(int32_t, const ChannelAssignments&) override { ++renders; }
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments&) override
    {
        // The instances are copied because the batch points into the pending list, which Flush
        // empties right after this call.
        instances.assign(batch.instances, batch.instances + batch.count);
        dynamicBatching = batch.dynamicBatching;
    }
    bool CanRenderMultiple() const override { return true; }
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 1; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void UpdateTransformInfo() override {}
    std::vector<BatchInstance> instances;
    bool dynamicBatching = false;
    int32_t renders = 0;
};

// What a node's custom callbacks were asked, for the tests that give nodes their own drawing.
std::vector<BatchTestDraw>* s_CallbackDraws = nullptr;

// Notes the node's renderer without calling it, plus the translation x of the device's matrix,
// which shows whose matrix was set. A test must point s_CallbackDraws at a list first.
void RecordCustomDraw(RenderNodeQueue& queue, int32_t nodeIndex, const ChannelAssignments& channels,
                      int32_t subsetIndex)
{
    s_CallbackDraws->push_back(
        {queue.GetNode(size_t(nodeIndex)).renderer, 1, false, subsetIndex, &channels, GetGfxDevice().GetWorldMatrix()[12]});
}

// Looks up the first instance's node by its index, so it fits batches made from queue nodes, not
// those added by renderer with index -1.
void RecordCustomMultiDraw(RenderNodeQueue& queue, const BatchDescription& batch, const ChannelAssignments& channels)
{
    s_CallbackDraws->push_back({queue.GetNode(size_t(batch.instances[0].renderNodeIndex)).renderer, batch.count, true,
                                batch.instances[0].subsetIndex, &channels, 0.0f});
}
} // namespace

TEST_F(BatchRendererTest, NodesOfAnotherBatchKeyAreDrawnApartAndALoneInstanceGoesThroughRender)
{
    AppendBatchTestNode(m_Queue, m_Mesh, 7, 1.0f);
    AppendBatchTestNode(m_Queue, m_OtherMesh, 8, 2.0f);
    m_Batch.AddRenderNode(0, 0, m_Channels);
    EXPECT_TRUE(m_Draws.empty()) << "a batchable node waits";
    // Key 8 does not match the pending key 7, so node 0 is drawn now and node 1 takes its place in
    // the batch.
    m_Batch.AddRenderNode(1, 3, m_Channels);
    ASSERT_EQ(m_Draws.size(), 1u) << "the other key flushed the first";
    m_Batch.Flush();
    ASSERT_EQ(m_Draws.size(), 2u);
    EXPECT_EQ(CountDeviceDraws(), 2u);
    for (size_t i = 0; i < 2; ++i)
    {
        EXPECT_FALSE(m_Draws[i].multiple) << "one pending instance: Render, not RenderMultiple";
        // The nodes were placed at x = 1 and x = 2, so entry i must have been drawn at i + 1.
        EXPECT_EQ(m_Draws[i].worldX, float(i + 1)) << "under its own world matrix";
        EXPECT_EQ(m_Draws[i].channels, &m_Channels);
    }
    EXPECT_EQ(m_Draws[0].renderer, &m_Mesh);
    EXPECT_EQ(m_Draws[1].renderer, &m_OtherMesh);
    EXPECT_EQ(m_Draws[1].subsetIndex, 3);
    EXPECT_EQ(m_Batch.GetPendingCount(), 0u);
}

// The middle node belongs to another renderer but has the same key 7. It still joins, since the
// key and not the renderer decides.
TEST_F(BatchRendererTest, ConsecutiveNodesOfOneKeyAndPassGoToTheFirstRenderersMultiDrawInOrder)
{
    for (int32_t i = 0; i < 3; ++i)
        AppendBatchTestNode(m_Queue, i == 1 ? m_OtherMesh : m_Mesh, 7, float(i));
    m_Mesh.SetDrawInstances(false);
    for (int32_t i = 0; i < 3; ++i)
        m_Batch.AddRenderNode(i, 10 + i, m_Channels);
    EXPECT_TRUE(m_Draws.empty());
    EXPECT_EQ(m_Batch.GetPendingCount(), 3u);
    m_Batch.Flush();
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_TRUE(m_Draws[0].multiple);
    EXPECT_EQ(m_Draws[0].renderer, &m_Mesh) << "the first instance's renderer draws the batch";
    EXPECT_EQ(m_Draws[0].count, 3);
    // Subsets run 10, 11, 12, so 10 shows that the first node added is also first in the batch.
    EXPECT_EQ(m_Draws[0].subsetIndex, 10);
    // A second flush of the emptied batch draws nothing.
    m_Batch.Flush();
    EXPECT_EQ(m_Draws.size(), 1u);
}

TEST_F(BatchRendererTest, TheMultiDrawSeesEveryInstanceWithItsNodeSubsetAndPlacement)
{
    CapturingRenderer renderer;
    for (int32_t i = 0; i < 2; ++i)
    {
        AppendBatchTestNode(m_Queue, renderer, 4, 5.0f + float(i));
        // Set before the node is added, because AddRenderNode copies the transform type into the
        // instance. The two nodes get types 0 and 4.
        m_Queue.GetNode(size_t(i)).transformType = 4 * i;
        // Subsets are 2 and then 1, running against the node order, so a mix-up of index and
        // subset would show below.
        m_Batch.AddRenderNode(i, 2 - i, m_Channels);
    }
    m_Batch.Flush();
    ASSERT_EQ(renderer.instances.size(), 2u);
    // With two instances pending the flush takes the multi-draw path, and this renderer's override
    // does not fall back to Render.
    EXPECT_EQ(renderer.renders, 0);
    EXPECT_TRUE(renderer.dynamicBatching) << "allowed at construction and by the build settings' default";
    for (int32_t i = 0; i < 2; ++i)
    {
        const BatchInstance& instance = renderer.instances[size_t(i)];
        EXPECT_EQ(instance.renderer, &renderer);
        EXPECT_EQ(instance.renderNodeIndex, i);
        EXPECT_EQ(instance.subsetIndex, 2 - i);
        EXPECT_EQ(instance.transformType, 4 * i);
        EXPECT_EQ(instance.worldMatrix[12], 5.0f + float(i));
    }
}

TEST_F(BatchRendererTest, BuildSettingsWithoutDynamicBatchingForbidTheMultiDrawToMergeMeshes)
{
    ObjectModelEnvironment environment(&RegisterPlayerManagerClasses);
    BuildSettings* settings = CreateObject<BuildSettings>(kMemManager);
    settings->enableDynamicBatching = false;
    // The settings go into the manager slot before the flush, which is when the batch renderer
    // reads them.
    SetManagerAt(kBuildSettingsSlot, settings);
    CapturingRenderer renderer;
    for (int32_t i = 0; i < 2; ++i)
        m_Batch.AddRenderNode(AppendBatchTestNode(m_Queue, renderer, 4, 0.0f), 0, m_Channels);
    m_Batch.Flush();
    // The slot is emptied before the objects are destroyed, so it never holds a pointer to dead
    // settings.
    SetManagerAt(kBuildSettingsSlot, nullptr);
    DestroyAllLiveObjects();
    // The setting changes the permission to merge, not the collecting: both nodes still arrive in
    // one multi-draw.
    ASSERT_EQ(renderer.instances.size(), 2u) << "still one batch";
    EXPECT_FALSE(renderer.dynamicBatching);
}

TEST_F(BatchRendererTest, AnotherChannelSetFlushesThePendingBatch)
{
    AppendBatchTestNode(m_Queue, m_Mesh, 7, 1.0f);
    AppendBatchTestNode(m_Queue, m_Mesh, 7, 2.0f);
    m_Batch.AddRenderNode(0, 0, m_Channels);
    // Renderer and key are the same as before, so the new address of the channel set is the sole
    // reason for the flush.
    m_Batch.AddRenderNode(1, 0, m_OtherChannels);
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0].channels, &m_Channels);
    m_Batch.Flush();
    ASSERT_EQ(m_Draws.size(), 2u);
    EXPECT_EQ(m_Draws[1].channels, &m_OtherChannels);
}

// Each case turns off one of the two conditions for batching and keeps the key at 7, so a key
// change cannot be what causes the flush.
TEST_F(BatchRendererTest, ADrawThatCannotBatchFlushesTheBatchAndIsDrawnAtOnceUnderItsMatrix)
{
    struct Case
    {
        const char* name;
        bool rendererBatches;
        bool channelsBatch;
    };
    for (const Case& c : {Case{"renderer without multi-draw", false, true}, Case{"pass without batching", true, false}})
    {
        SCOPED_TRACE(c.name);
        m_Draws.clear();
        // Emptying the queue makes the two nodes of each round start again at indices 0 and 1.
        m_Queue.Cleanup();
        const ChannelAssignments unbatchedChannels = MakeBatchTestChannels(c.channelsBatch);
        AppendBatchTestNode(m_Queue, m_Mesh, 7, 1.0f);
        AppendBatchTestNode(m_Queue, c.rendererBatches ? m_OtherMesh : m_Unbatchable, 7, 2.0f);
        m_Batch.AddRenderNode(0, 0, m_Channels);
        // In the first case the shared channel set is kept, so the renderer alone prevents
        // batching; in the second the channels do.
        m_Batch.AddRenderNode(1, 0, c.channelsBatch ? m_Channels : unbatchedChannels);
        ASSERT_EQ(m_Draws.size(), 2u) << "the pending node first, then the unbatchable one";
        EXPECT_EQ(m_Draws[0].worldX, 1.0f);
        EXPECT_EQ(m_Draws[1].worldX, 2.0f);
        EXPECT_FALSE(m_Draws[1].multiple);
        // The unbatchable draw was never stored, so the flush below must add nothing to the list.
        EXPECT_EQ(m_Batch.GetPendingCount(), 0u);
        m_Batch.Flush();
        EXPECT_EQ(m_Draws.size(), 2u);
    }
}

// The three nodes stand at x = 0, 1 and 2 and all use m_Mesh. Its own list must stay empty, which
// shows that the callbacks replace the renderer on all three paths.
TEST_F(BatchRendererTest, ANodesCustomCallbacksDrawInPlaceOfItsRenderer)
{
    std::vector<BatchTestDraw> callbackDraws;
    s_CallbackDraws = &callbackDraws;
    for (int32_t i = 0; i < 3; ++i)
    {
        AppendBatchTestNode(m_Queue, m_Mesh, 7, float(i));
        m_Queue.GetNode(size_t(i)).customDraw = &RecordCustomDraw;
        m_Queue.GetNode(size_t(i)).customMultiDraw = &RecordCustomMultiDraw;
    }
    // One alone: the single-draw callback under the node's matrix.
    m_Batch.AddRenderNode(2, 1, m_Channels);
    m_Batch.Flush();
    // Two together: the first node's multi-draw callback.
    m_Batch.AddRenderNode(0, 0, m_Channels);
    m_Batch.AddRenderNode(1, 0, m_Channels);
    m_Batch.Flush();
    // Drawn unbatched: the single-draw callback.
    m_Batch.RenderNodeUnbatched(1, 4, m_Channels);
    // Reset here because the list it points to is local to this test.
    s_CallbackDraws = nullptr;
    EXPECT_TRUE(m_Draws.empty()) << "the renderer itself is not asked";
    ASSERT_EQ(callbackDraws.size(), 3u);
    EXPECT_FALSE(callbackDraws[0].multiple);
    EXPECT_EQ(callbackDraws[0].worldX, 2.0f);
    EXPECT_EQ(callbackDraws[0].subsetIndex, 1);
    EXPECT_TRUE(callbackDraws[1].multiple);
    EXPECT_EQ(callbackDraws[1].count, 2);
    EXPECT_FALSE(callbackDraws[2].multiple);
    // Node 1 stands at x = 1, so the unbatched path set that node's matrix before calling back.
    EXPECT_EQ(callbackDraws[2].worldX, 1.0f);
    EXPECT_EQ(callbackDraws[2].subsetIndex, 4);
}

TEST_F(BatchRendererTest, RenderersAreKeyedByTheirKindAndCarryNoNodeIndex)
{
    // Kind 4 against kind 1 of the fixture's renderers gives a different key for the same
    // channels.
    BatchTestRenderer otherKind{4, true, &m_Draws};
    TransformInfo at1;
    at1.worldMatrix.SetIdentity();
    at1.worldMatrix[12] = 1.0f;
    TransformInfo at2 = at1;
    at2.worldMatrix[12] = 2.0f;
    m_Batch.AddRenderer(m_Mesh, at1, 0, m_Channels);
    m_Batch.AddRenderer(m_OtherMesh, at2, 0, m_Channels);
    EXPECT_TRUE(m_Draws.empty()) << "one kind, one pass: one batch";
    m_Batch.AddRenderer(otherKind, at1, 5, m_Channels);
    // Three entries: the multi-draw noted once with count 2, then one Render for each of its
    // instances. The renderer of the other kind is now the pending one.
    ASSERT_EQ(m_Draws.size(), 3u) << "the batch of two, drawn one by one by the base multi-draw";
    EXPECT_TRUE(m_Draws[0].multiple);
    EXPECT_EQ(m_Draws[0].count, 2);
    EXPECT_EQ(m_Draws[1].worldX, 1.0f);
    EXPECT_EQ(m_Draws[2].worldX, 2.0f);
    m_Batch.AddRenderer(m_Unbatchable, at2, 6, m_Channels);
    // The unbatchable renderer first pushes out the pending one as a single Render, then draws
    // itself: 3 + 1 + 1 = 5.
    ASSERT_EQ(m_Draws.size(), 5u) << "the other kind alone, then the unbatchable renderer at once";
    EXPECT_EQ(m_Draws[3].renderer, &otherKind);
    EXPECT_FALSE(m_Draws[3].multiple);
    EXPECT_EQ(m_Draws[3].subsetIndex, 5);
    EXPECT_EQ(m_Draws[4].renderer, &m_Unbatchable);
    EXPECT_EQ(m_Draws[4].worldX, 2.0f);
    // Drawn at once beside a pending batch, which stays pending.
    m_Batch.AddRenderer(m_Mesh, at1, 0, m_Channels);
    m_Batch.RenderRendererUnbatched(m_OtherMesh, at2, 0, m_Channels);
    // Just the unbatched draw was added; the one before it is still waiting.
    ASSERT_EQ(m_Draws.size(), 6u);
    EXPECT_EQ(m_Draws[5].renderer, &m_OtherMesh);
    EXPECT_EQ(m_Batch.GetPendingCount(), 1u);
}

TEST_F(BatchRendererTest, PendingPropertiesReachTheDeviceBeforeTheNextDrawAndLeaveTheSheetEmpty)
{
    AppendBatchTestNode(m_Queue, m_Unbatchable, 7, 1.0f);
    m_Batch.AddRenderNode(0, 0, m_Channels);
    EXPECT_EQ(Device().CountCalls(GfxDeviceCall::SetShaderPropertiesCopied), 0u) << "nothing pending, nothing sent";
    // Drops the calls of the first draw, so the search below sees those of the second alone.
    Device().ClearCalls();
    m_Batch.GetProperties().SetFloat(PropertyNameToId("_LightmapFade"), 0.5f);
    m_Batch.AddRenderNode(0, 0, m_Channels);
    const std::vector<RecordedGfxDeviceCall>& calls = Device().GetCalls();
    // The list size stands for not found. If no properties were sent, the first check below fails
    // instead of comparing a made-up position.
    size_t properties = calls.size();
    size_t draw = calls.size();
    for (size_t i = 0; i < calls.size(); ++i)
    {
        // Keeps the first property call, while the draw position is overwritten by each later
        // match. One draw was requested here, so first and last draw are the same.
        if (calls[i].call == GfxDeviceCall::SetShaderPropertiesCopied && properties == calls.size())
            properties = i;
        if (calls[i].call == GfxDeviceCall::DrawNullGeometry)
            draw = i;
    }
    ASSERT_LT(properties, calls.size());
    EXPECT_LT(properties, draw);
    EXPECT_EQ(m_Batch.GetProperties().GetPropertyCount(), 0);
}

// The node is unbatchable and would be drawn at once if the queue were set, so an empty list
// proves it was skipped and not merely left waiting.
TEST_F(BatchRendererTest, WithoutAQueueNodesAreIgnored)
{
    AppendBatchTestNode(m_Queue, m_Unbatchable, 7, 1.0f);
    m_Batch.SetRenderNodeQueue(nullptr);
    m_Batch.AddRenderNode(0, 0, m_Channels);
    m_Batch.RenderNodeUnbatched(0, 0, m_Channels);
    m_Batch.Flush();
    EXPECT_TRUE(m_Draws.empty());
}

TEST_F(BatchRendererTest, TheBatchStartsWithRoomFor128AndKeepsItsGrownRoomAfterAFlush)
{
    EXPECT_EQ(m_Batch.GetPendingCapacity(), 128u);
    m_Mesh.SetDrawInstances(false);
    // 129 is one more than the reserved room, so the last node forces the list to grow from 128 to
    // 256.
    for (int32_t i = 0; i < 129; ++i)
        m_Batch.AddRenderNode(AppendBatchTestNode(m_Queue, m_Mesh, 7, 0.0f), 0, m_Channels);
    EXPECT_EQ(m_Batch.GetPendingCapacity(), 256u) << "growing doubles";
    m_Batch.Flush();
    ASSERT_EQ(m_Draws.size(), 1u);
    EXPECT_EQ(m_Draws[0].count, 129);
    // Flush empties the list without giving its memory back, so a later batch of this size needs
    // no new allocation.
    EXPECT_EQ(m_Batch.GetPendingCapacity(), 256u);
}

// One case for each sign class: negative, positive and zero.
TEST_F(BatchRendererTest, TheLODFadeSignPicksItsKeywordAndTheDeviceGetsItsSize)
{
    struct Case
    {
        float fade;
        bool percentage;
        bool crossfade;
    };
    const int32_t percentage = ShaderKeywords::Create("LOD_FADE_PERCENTAGE");
    const int32_t crossfade = ShaderKeywords::Create("LOD_FADE_CROSSFADE");
    for (const Case& c : {Case{-0.5f, true, false}, Case{0.25f, false, true}, Case{0.0f, false, false}})
    {
        SCOPED_TRACE(c.fade);
        ShaderKeywordSet keywords;
        // Both keywords start enabled, so a case passes only if the call also switches off the one
        // it does not want.
        keywords.Enable(percentage);
        keywords.Enable(crossfade);
        SetLODFadeState(Device(), keywords, c.fade);
        EXPECT_EQ(keywords.IsEnabled(percentage), c.percentage);
        EXPECT_EQ(keywords.IsEnabled(crossfade), c.crossfade);
        // Counts the enabled keywords to rule out a third one: 1 for the signed fades, 0 for zero.
        EXPECT_EQ(keywords.Count(), int32_t(c.percentage) + int32_t(c.crossfade));
        EXPECT_EQ(Device().GetBuiltinValues().vectors[kBuiltinVectorLODFade].x, std::fabs(c.fade));
    }
}

TEST_F(BatchRendererTest, TheNegativeScaleSignIsTheWorldTransformParamsW)
{
    InitializeBuiltinShaderParamNames();
    // Starts at -1, which is no valid position, and the assertion stops the test before it could
    // be used as one.
    int32_t index = -1;
    ASSERT_TRUE(FindBuiltinVector("kolvi_WorldTransformParams", index));
    SetNegativeScaleSign(Device(), true);
    EXPECT_EQ(Device().GetBuiltinValues().vectors[index].w, -1.0f);
    // Going from mirrored back to plain shows that +1 is written and not just left from the start.
    SetNegativeScaleSign(Device(), false);
    EXPECT_EQ(Device().GetBuiltinValues().vectors[index].w, 1.0f);
}

TEST(RenderStateKeyTest, FadesCompareBySignClassThenByToleranceOrSixteenthStep)
{
    struct Case
    {
        float a;
        float b;
        bool differ;
    };
    // In sixteenths, 0.50 and 0.55 both floor to 8 and 0.57 to 9, while 0.9999 and 0.9375 both
    // floor to 15. The first negative pair is about 5e-7 apart, inside the tolerance. The pairs
    // around zero and -0.25 / 0.25 test the sign class.
    for (const Case& c : {Case{0.50f, 0.55f, false}, Case{0.50f, 0.57f, true}, Case{-0.5f, -0.5000005f, false},
                          Case{-0.5f, -0.501f, true}, Case{0.0f, -0.0f, false}, Case{0.0f, 0.01f, true},
                          Case{-0.01f, 0.0f, true}, Case{-0.25f, 0.25f, true}, Case{0.9999f, 0.9375f, false}})
    {
        SCOPED_TRACE(testing::Message() << c.a << " / " << c.b);
        RenderStateKey a;
        RenderStateKey b;
        a.lodFade = c.a;
        b.lodFade = c.b;
        EXPECT_EQ(RenderStateKeyDiffers(a, b), c.differ);
        // The swapped call checks that the comparison does not depend on which object came first.
        EXPECT_EQ(RenderStateKeyDiffers(b, a), c.differ);
    }
}

TEST(RenderStateKeyTest, EveryOtherFieldMakesTheKeysDiffer)
{
    const RenderStateKey base;
    // Lends its address as a non-null material and shader. The comparison looks at the pointers
    // alone and never reads through them.
    int32_t stand = 0;
    // Each copy changes one field of the base key, so a comparison that left that field out would
    // fail here. The fade has its own test above.
    RenderStateKey changed[5] = {base, base, base, base, base};
    changed[0].material = reinterpret_cast<const Material*>(&stand);
    changed[1].shader = reinterpret_cast<const Shader*>(&stand);
    changed[2].propertyBlockValue = 3;
    // Bit 15 is the mirrored-object bit, so two objects with the same sub-shader index but
    // opposite scale signs still get different keys.
    changed[3].subShaderBits = 1 << 15;
    changed[4].lightmapIndices = 0xFFFF0000u;
    for (const RenderStateKey& key : changed)
        EXPECT_TRUE(RenderStateKeyDiffers(base, key));
    EXPECT_FALSE(RenderStateKeyDiffers(base, base));
}
