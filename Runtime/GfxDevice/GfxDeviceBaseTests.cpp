/*
 * Checks the state handling that GfxDevice does itself, by driving a RecordingGfxDevice and
 * reading results back through getters or its recorded list of calls. Capabilities are global
 * state, so the fixture resets them around each test, while the device is a fixture member and
 * therefore new for each test. Where a test counts calls after some preparation, it clears the
 * recording first, so the preparation does not show up in the count. The rectangle flip at the end
 * needs neither device nor capabilities and uses a plain table of cases.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Testing/LogCapture.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
class GfxDeviceBaseTests : public testing::Test
{
protected:
    // Members are constructed before SetUp runs, so this also replaces whatever the device
    // constructor may have written to the capabilities.
    void SetUp() override { GetGraphicsCaps() = GraphicsCaps{}; }
    // Runs before the device member is destroyed, and keeps changed capabilities from leaking into
    // tests outside this fixture.
    void TearDown() override { GetGraphicsCaps() = GraphicsCaps{}; }

    RecordingGfxDevice device{kGfxRendererOpenGLES3x};
};

// Element i holds i + 1, so all sixteen values are distinct and non-zero: a sign change or a mixed
// row shows up in the value itself. Elements are stored by column, so index 13 is row 1 of column
// 3 and holds 14.
Matrix4x4f CountingMatrix()
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m[i] = float(i + 1);
    return m;
}
}  // namespace

TEST_F(GfxDeviceBaseTests, BuiltinDefaultsLightPositionsAndTextureSlots)
{
    const BuiltinValuesBlock& values = device.GetBuiltinValues();
    // Of the builtin vectors, slots 8 to 15 start with x at 1 and the rest with x at 0.
    for (int i = 0; i < kBuiltinVectorCount; ++i)
        EXPECT_EQ(values.vectors[i].x, i >= 8 && i < 16 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(values.textures[0].reserved1, 5);
    EXPECT_EQ(values.textures[23].reserved2, -1);
}

TEST_F(GfxDeviceBaseTests, InvertingTheProjectionTwiceNegatesOnce)
{
    // The matrix is written straight into the builtin block, so the inversion below has to work on
    // the stored values in place.
    device.GetBuiltinValues().matrices[kBuiltinMatrixProjection] = CountingMatrix();
    device.SetInvertProjectionMatrix(true);
    // Asking for the state that is already set must leave the matrix alone. A second negation
    // would bring element 5 back from -6 to 6.
    device.SetInvertProjectionMatrix(true);
    // Held by reference, so the checks after the inversion is switched off see the updated matrix
    // without fetching it again.
    const Matrix4x4f& projection = device.GetBuiltinValues().matrices[kBuiltinMatrixProjection];
    EXPECT_EQ(projection[5], -6.0f);
    EXPECT_EQ(projection[13], -14.0f);
    // Index 4 lies in row 0; the inversion touches row 1 only.
    EXPECT_EQ(projection[4], 5.0f);
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x, -1.0f);
    device.SetInvertProjectionMatrix(false);
    EXPECT_EQ(projection[5], 6.0f);
    EXPECT_EQ(device.GetBuiltinValues().vectors[kBuiltinVectorProjectionParams].x, 1.0f);
}

TEST_F(GfxDeviceBaseTests, DeviceProjectionKeepsTheOpenGLDepthRangeAndMapsOthersToZeroToOne)
{
    for (const bool invert : {false, true})
    {
        const Matrix4x4f original = CountingMatrix();
        Matrix4x4f matrix = original;
        // With the second argument true the matrix must stay identical byte for byte, whether or
        // not inversion is asked for.
        GfxDevice::CalculateDeviceProjectionMatrix(matrix, true, invert);
        EXPECT_EQ(std::memcmp(&matrix, &original, sizeof(matrix)), 0);
    }
    Matrix4x4f matrix = CountingMatrix();
    // Both changes apply here: row 1 is negated (2 becomes -2), and depth is remapped as 0.5 * z +
    // 0.5 * w, which takes z = -w to 0 and z = w to w. Element 2 becomes 1.5 + 2 = 3.5.
    GfxDevice::CalculateDeviceProjectionMatrix(matrix, false, true);
    EXPECT_EQ(matrix[1], -2.0f);
    EXPECT_EQ(matrix[13], -14.0f);
    // Row 2 becomes half of itself plus half of row 3.
    EXPECT_EQ(matrix[2], 0.5f * 3.0f + 0.5f * 4.0f);
    EXPECT_EQ(matrix[14], 0.5f * 15.0f + 0.5f * 16.0f);
    EXPECT_EQ(matrix[0], 1.0f);
}

TEST_F(GfxDeviceBaseTests, LODFadeQuantizesInSixteenthsBelowOne)
{
    // Pairs of input and expected y. 0.99 is 15.84 sixteenths and drops to 15/16 = 0.9375; 1.0 is
    // held at 15/16 too instead of reaching 16/16. Sixteenths are exact in binary floating point,
    // so comparing with EXPECT_EQ is sound.
    const std::pair<float, float> cases[] = {{1.0f, 0.9375f}, {0.5f, 0.5f}, {0.0f, 0.0f}, {0.99f, 0.9375f}};
    for (const auto& [fade, quantized] : cases)
    {
        device.SetLODFadeParams(fade);
        const Vector4Values& value = device.GetBuiltinValues().vectors[kBuiltinVectorLODFade];
        EXPECT_EQ(value.x, fade);
        EXPECT_EQ(value.y, quantized) << fade;
    }
}

TEST_F(GfxDeviceBaseTests, TextureIdentifiersStartAfterTenAndAreNeverReused)
{
    const TextureID first = device.CreateTextureID();
    // Freed before the next identifier is requested, so a device that recycled identifiers would
    // hand out the same one again.
    device.FreeTextureID(first);
    EXPECT_GE(first, 11);
    EXPECT_EQ(device.CreateTextureID(), first + 1);
    EXPECT_EQ(device.CreateTextureID(), first + 2);
}

TEST_F(GfxDeviceBaseTests, DefaultVertexBufferGrowsToPowersOfTwoAndUploadsOnlyWhenTooSmall)
{
    uint32_t stride = 0;
    VertexBuffer* buffer = device.GetDefaultVertexBuffer(0, 0, stride);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(stride, 8u);
    EXPECT_GE(buffer->size, 8u);
    // One vertex of 8 bytes fits the existing buffer, so the same object comes back.
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 1, stride), buffer);
    // 100 vertices of 8 bytes need 800 bytes, which rounds up to 1024.
    EXPECT_EQ(device.GetDefaultVertexBuffer(0, 100, stride)->size, 1024u);
    // Drops the calls made while growing, so that the repeated request below is measured alone.
    device.ClearCalls();
    device.GetDefaultVertexBuffer(0, 100, stride);
    EXPECT_EQ(device.CountCalls(GfxDeviceCall::UpdateBuffer), 0u);
    // Growing replaced the storage instead of registering a second vertex buffer.
    EXPECT_EQ(device.CountRegisteredBuffers(kGfxBufferVertex), 1u);
    // The second kind is a buffer of its own.
    EXPECT_NE(device.GetDefaultVertexBuffer(1, 1, stride), buffer);
    EXPECT_EQ(device.CountRegisteredBuffers(kGfxBufferVertex), 2u);
}

TEST_F(GfxDeviceBaseTests, BackBufferRecordsAreNeverDestroyedAndFailedSurfacesAreStillReturned)
{
    RenderSurfaceBase* color = device.CreateRenderColorSurface(0, 32, 16, 1, 1, kRenderSurfaceDimension2D, 0, 0);
    ASSERT_NE(color, nullptr);
    // The recording device has no storage for surfaces: the platform part fails.
    EXPECT_EQ(color->flags & kRenderSurfaceNoStorage, kRenderSurfaceNoStorage);
    EXPECT_EQ(color->width, 32);
    device.SetBackBufferColorDepthSurface(color, nullptr);
    RenderSurfaceBase* backBuffer = device.GetBackBufferColorSurface();
    ASSERT_NE(backBuffer, nullptr);
    EXPECT_EQ(backBuffer->backBuffer, 1);
    EXPECT_EQ(backBuffer->height, 16);
    // DestroyRenderSurface takes the pointer by reference and nulls it for an ordinary surface, as
    // the end of this test shows. A copy is passed so that an unchanged pointer proves the back
    // buffer was skipped.
    RenderSurfaceBase* reference = backBuffer;
    device.DestroyRenderSurface(reference);
    EXPECT_EQ(reference, backBuffer);
    EXPECT_EQ(device.GetBackBufferColorSurface()->width, 32);
    device.DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
}

TEST_F(GfxDeviceBaseTests, RenderTargetsUpToTheCapabilityAreValid)
{
    const int32_t limit = GetGraphicsCaps().maxRenderTextureSize;
    // The limit is inclusive, and each dimension is checked separately: one past it fails even
    // when the other is 1.
    EXPECT_TRUE(device.IsRenderTargetConfigValid(limit, limit));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(limit + 1, 1));
    EXPECT_FALSE(device.IsRenderTargetConfigValid(1, limit + 1));
}

TEST_F(GfxDeviceBaseTests, TransformTypeBitTwoFlipsTheWinding)
{
    // 4 is binary 100, so bit two is set. The 3 used below is binary 011: both lower bits are set,
    // yet the winding must return to normal.
    device.SetWorldMatrixAndType(CountingMatrix(), 4);
    EXPECT_TRUE(device.GetNegativeScaleWinding());
    EXPECT_EQ(device.GetWorldMatrix()[15], 16.0f);
    device.SetWorldMatrixAndType(CountingMatrix(), 3);
    EXPECT_FALSE(device.GetNegativeScaleWinding());
}

TEST_F(GfxDeviceBaseTests, PluginEventsAreBracketedByTheCallbacks)
{
    // Static because a lambda that converts to a plain function pointer cannot capture, and a
    // static local can be used without capturing.
    static int32_t s_Event = 0;
    device.IssuePluginEvent([](int32_t eventId) { s_Event = eventId; }, 42);
    EXPECT_EQ(s_Event, 42);
    // State is invalidated once after each of the two notifications, four calls in total, in this
    // exact order.
    EXPECT_EQ(device.GetCallSequence(),
              (std::vector<GfxDeviceCall>{GfxDeviceCall::BeforePluginCallback, GfxDeviceCall::InvalidateState,
                                          GfxDeviceCall::AfterPluginCallback, GfxDeviceCall::InvalidateState}));
    device.ClearCalls();
    // A null callback skips the notifications as well, so nothing at all is recorded.
    device.IssuePluginEvent(nullptr, 1);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(GfxDeviceBaseTests, InvalidateStateResetsCullingAndTheImmediateVertex)
{
    // Each value is set away from its default first; otherwise the reset could not be told from
    // doing nothing.
    device.SetInvertCulling(true);
    device.SetForceCullMode(2);
    device.ImmediateColor(0.0f, 0.0f, 0.0f, 0.0f);
    device.InvalidateState();
    EXPECT_FALSE(device.GetInvertCulling());
    EXPECT_EQ(device.GetForceCullMode(), -1);
    EXPECT_EQ(device.GetImmediateModeRecord().current.color[3], 1.0f);
}

TEST_F(GfxDeviceBaseTests, StatisticsAddSaveAndRestore)
{
    device.AddDrawCallStats(10, 30, 2);
    device.AddBatchStats(4, 12, 3);
    device.IncrementStatsCounter();
    device.SaveStats();
    // Added after the save, so the restore has to discard it: primitives go from 11 back to 10 and
    // calls from 2 back to 1.
    device.AddDrawCallStats(1, 3, 1);
    device.GetFrameStatsForUpdate().SetScreenParams(1024, 768, 4, 4, 0, 0);
    // 1024 * 768 is 786432 pixels, and 8 bytes for each gives 6291456.
    EXPECT_EQ(device.GetFrameStats().screenBytes, 6291456);
    device.RestoreStats();
    const GfxDeviceStats& stats = device.GetFrameStats();
    EXPECT_EQ(stats.drawCalls.calls, 1);
    EXPECT_EQ(stats.drawCalls.primitives, 10);
    EXPECT_EQ(stats.drawCalls.vertices, 30);
    EXPECT_EQ(stats.drawCalls.objects, 2);
    EXPECT_EQ(stats.staticBatches.objects, 3);
    EXPECT_EQ(stats.setPassCalls, 1);
    // The screen is not a counter: restoring keeps it.
    EXPECT_EQ(stats.screenBytes, 6291456);
}

TEST_F(GfxDeviceBaseTests, DeletingNullBuffersAndProgramsDoesNothing)
{
    device.DeleteBuffer(nullptr);
    device.DestroyGpuProgram(nullptr);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST_F(GfxDeviceBaseTests, WorldViewIsViewTimesWorldAndFollowsChanges)
{
    Matrix4x4f world;
    world.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    Matrix4x4f view;
    view.SetTranslate(Vector3f(10.0f, 0.0f, 0.0f));
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    // Elements 12 and 13 hold the x and y translation: 10 + 1 = 11 and 0 + 2 = 2.
    EXPECT_EQ(device.GetWorldViewMatrix()[12], 11.0f);
    EXPECT_EQ(device.GetWorldViewMatrix()[13], 2.0f);
    world.SetTranslate(Vector3f(-1.0f, 0.0f, 0.0f));
    // Only the world matrix changes, and the view is not set again. A stale product would still
    // give 11 instead of 10 - 1 = 9.
    device.SetWorldMatrix(world);
    EXPECT_EQ(device.GetWorldViewMatrix()[12], 9.0f);
    EXPECT_EQ(device.GetWorldViewMatrix()[13], 0.0f);
}

TEST_F(GfxDeviceBaseTests, ActiveTargetsGiveTheCurrentTargetSize)
{
    // Without an active target the size reads as zero.
    EXPECT_EQ(device.GetCurrentTargetWidth(), 0);
    RenderSurfaceBase* color = device.CreateRenderColorSurface(0, 320, 200, 1, 1, 2, 0, 0);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(0, 320, 200, 1, 2, 0, 0);
    RenderTargetSet targets;
    targets.color[0] = color;
    targets.colorCount = 1;
    targets.depth = depth;
    device.SetRenderTargets(targets);
    EXPECT_EQ(device.GetCurrentTargetWidth(), 320);
    EXPECT_EQ(device.GetCurrentTargetHeight(), 200);
    EXPECT_EQ(device.GetActiveRenderTargetCount(), 1);
    EXPECT_EQ(device.GetActiveRenderDepthSurface(), depth);
    // Indices at or beyond the colour count, and negative ones, give null.
    EXPECT_EQ(device.GetActiveRenderColorSurface(1), nullptr);
    EXPECT_EQ(device.GetActiveRenderColorSurface(-1), nullptr);
    EXPECT_EQ(device.GetCalls().back(), (RecordedGfxDeviceCall{GfxDeviceCall::SetRenderTargets, 1, 0}));
    // Unbinds both surfaces before they are destroyed, so the device is not left with active
    // targets that no longer exist.
    device.SetRenderTargets(RenderTargetSet{});
    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
}

TEST_F(GfxDeviceBaseTests, ScissorIsEnabledBySettingItsRectangle)
{
    EXPECT_FALSE(device.IsScissorEnabled());
    device.SetScissorRect({4, 8, 16, 32});
    EXPECT_TRUE(device.IsScissorEnabled());
    EXPECT_EQ(device.GetScissorRect(), (GfxRect{4, 8, 16, 32}));
    device.DisableScissor();
    EXPECT_FALSE(device.IsScissorEnabled());
    device.SetViewport({0, 0, 640, 480});
    EXPECT_EQ(device.GetViewport(), (GfxRect{0, 0, 640, 480}));
}

TEST_F(GfxDeviceBaseTests, WithoutComputeOrSkinningNothingIsMadeButIdentifiersAre)
{
    const ComputeBufferID first = device.CreateComputeBufferID();
    EXPECT_GE(first, 1u);
    EXPECT_EQ(device.CreateComputeBufferID(), first + 1);
    const uint8_t source[] = {'x'};
    ComputeProgram* program = device.CreateComputeProgram(source, sizeof(source));
    EXPECT_EQ(program, nullptr);
    // Destroying the null program from the failed creation is accepted.
    device.DestroyComputeProgram(program);
    const uint32_t sizes[2] = {16, 64};
    // Filled with non-zero values so that the zeros checked below prove both entries were
    // overwritten.
    ComputeBufferID constantBuffers[2] = {7, 8};
    device.CreateComputeConstantBuffers(2, sizes, constantBuffers);
    EXPECT_EQ(constantBuffers[0], 0u);
    EXPECT_EQ(constantBuffers[1], 0u);
    EXPECT_EQ(device.CreateGPUSkinPoseBuffer(), nullptr);
    const SparseTextureTileSize tile = device.CreateSparseTexture(11, 256, 256, 4, 1);
    EXPECT_EQ(tile.width, 1);
    EXPECT_EQ(tile.height, 1);
    EXPECT_EQ(device.GetDefaultRTFormat(), 0);
    EXPECT_EQ(device.GetDefaultHDRRTFormat(), 2);
}

TEST_F(GfxDeviceBaseTests, RandomWriteTargetsHoldOneKindPerIndexWithinEight)
{
    device.SetRandomWriteTargetTexture(2, 40);
    device.SetRandomWriteTargetBuffer(5, 9);
    EXPECT_EQ(device.GetRandomWriteTargets().highestIndex, 5);
    // Index 2 held texture 40. Setting a buffer there clears the texture, since an index holds one
    // kind at a time.
    device.SetRandomWriteTargetBuffer(2, 3);
    EXPECT_EQ(device.GetRandomWriteTargets().textures[2], 0);
    EXPECT_EQ(device.GetRandomWriteTargets().buffers[2], 3u);
    // Setting a lower index does not pull the highest index down from 5.
    device.SetRandomWriteTargetTexture(1, 41);
    EXPECT_EQ(device.GetRandomWriteTargets().highestIndex, 5);
    // Valid indices are 0 to 7, so these are the nearest values outside on either side. Each
    // setter logs once, hence two messages per index, and the capture is created inside the loop
    // so that its count starts afresh.
    for (const int32_t index : {8, -1})
    {
        LogCapture capture;
        device.SetRandomWriteTargetTexture(index, 42);
        device.SetRandomWriteTargetBuffer(index, 42);
        EXPECT_EQ(capture.CountMessage("Random write target index out of bounds"), 2u) << index;
        EXPECT_EQ(device.GetRandomWriteTargets().highestIndex, 5);
    }
    EXPECT_TRUE(device.HasActiveRandomWriteTarget());
    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasActiveRandomWriteTarget());
    EXPECT_EQ(device.GetRandomWriteTargets().buffers[5], 0u);
}

TEST_F(GfxDeviceBaseTests, SharedDataIsFreedWithItsLastReference)
{
    // Reports its own destruction through a counter that outlives it, so the test can check
    // deletion without touching freed memory.
    struct CountedData final : GfxSharedData
    {
        explicit CountedData(int& destroyed) : m_Destroyed(destroyed) {}
        ~CountedData() override { ++m_Destroyed; }
        int& m_Destroyed;
    };
    int destroyed = 0;
    auto* data = new CountedData(destroyed);
    // A new object already holds one reference, so this makes two. The first release leaves one,
    // and the second, through a different release function, deletes the object; data must not be
    // used after that.
    data->AddRef();
    device.ReleaseSharedMeshData(data);
    EXPECT_EQ(destroyed, 0);
    EXPECT_EQ(data->GetReferenceCount(), 1);
    device.ReleaseSharedTextureData(data);
    EXPECT_EQ(destroyed, 1);
    device.ReleaseSharedData(nullptr);
}

TEST_F(GfxDeviceBaseTests, ExecuteAsyncRunsTheFunctionOnTheCallingThread)
{
    int calls = 0;
    // The counter is read straight after the call with no wait, so the function must have finished
    // before ExecuteAsync returns.
    device.ExecuteAsync([](void* argument) { ++*static_cast<int*>(argument); }, &calls, nullptr);
    EXPECT_EQ(calls, 1);
}

TEST_F(GfxDeviceBaseTests, NativeTexturesAreKeptUntilUnregistered)
{
    int nativeTexture = 0;
    device.RegisterNativeTexture(11, &nativeTexture, 2);
    EXPECT_EQ(device.FindRegisteredNativeTexture(11), &nativeTexture);
    // The registration is a separate lookup: registering a texture does not make it visible
    // through GetNativeTexturePointer.
    EXPECT_EQ(device.GetNativeTexturePointer(11), nullptr);
    device.UnregisterNativeTexture(11);
    EXPECT_EQ(device.FindRegisteredNativeTexture(11), nullptr);
}

TEST(FlipRectYTests, FlipsBetweenOriginsAndClampsAtZero)
{
    struct Case
    {
        GfxRect rect;
        int32_t height;
        GfxRect flipped;
    };
    // The new y is height - (y + rect height), so the first case gives 100 - 20 = 80. In the
    // second, 100 - 110 = -10 is clamped to 0 and the height loses those 10. The third lies wholly
    // outside and ends with height 0. The fourth has a negative height: it flips to 110 with
    // height -20, which is the same span as 90 with height 20.
    const Case cases[] = {
        {{0, 0, 10, 20}, 100, {0, 80, 10, 20}},
        {{5, 90, 10, 20}, 100, {5, 0, 10, 10}},
        {{0, 120, 10, 20}, 100, {0, 0, 10, 0}},
        {{0, 10, 10, -20}, 100, {0, 90, 10, 20}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlipRectY(c.rect, c.height), c.flipped) << c.rect.y << " " << c.rect.height;
}
