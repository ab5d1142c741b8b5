// Command buffers replayed on the OpenGL ES device: a camera event's list drawing through a
// temporary, the state put back afterwards, the stream's bounds and the log-once messages.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Camera/CommandBuffers/CommandBufferEventLists.h"
#include "Runtime/Camera/CommandBuffers/CommandBufferRecorder.h"
#include "Runtime/Camera/CommandBuffers/RenderingCommandBuffer.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/FullScreenDrawGLESTestSupport.h"

// Damages a recorded stream, which nothing but the recorder may write otherwise.
class RenderingCommandBufferStreamAccess
{
public:
    // Appends the raw bytes past the recorder, so a test can put a kind into the stream that has
    // no record behind it.
    static void AppendWord(RenderingCommandBuffer& buffer, int32_t word)
    {
        uint8_t bytes[sizeof(word)];
        std::memcpy(bytes, &word, sizeof(word));
        for (uint8_t byte : bytes)
            buffer.m_Stream.push_back(byte);
    }
    // The count must not exceed the stream's size, since the unsigned subtraction would wrap.
    static void Truncate(RenderingCommandBuffer& buffer, size_t bytes)
    {
        buffer.m_Stream.resize(buffer.m_Stream.size() - bytes);
    }
    // The offset must leave room for a whole word inside the stream; memcpy checks nothing.
    static void OverwriteWord(RenderingCommandBuffer& buffer, size_t offset, int32_t word)
    {
        std::memcpy(buffer.m_Stream.data() + offset, &word, sizeof(word));
    }
};

namespace commandbuffertest
{
using namespace fullscreentest;
using glestest::ExpectPixelNear;
using Stream = RenderingCommandBufferStreamAccess;

const float kGreenColor[4] = {0.0f, 1.0f, 0.0f, 1.0f};
const float kRedColor[4] = {1.0f, 0.0f, 0.0f, 1.0f};
const float kBlueColor[4] = {0.0f, 0.0f, 1.0f, 1.0f};

// Holds the creation reference of every buffer made through NewBuffer until TearDown, so a test
// can attach a buffer to a list without releasing it itself. The marked matrices are loaded before
// a run and compared after it, which shows whether Execute restored the device.
class CommandBufferGLESTest : public FullScreenDrawGLESTest
{
protected:
    void TearDown() override
    {
        // Only the fixture's own reference goes here; a list that still holds the buffer keeps its
        // own.
        for (RenderingCommandBuffer* buffer : m_Buffers)
            buffer->ReleaseReference();
        FullScreenDrawGLESTest::TearDown();
    }
    RenderingCommandBuffer& NewBuffer(const char* name)
    {
        m_Buffers.push_back(KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, name));
        return *m_Buffers.back();
    }
    Matrix4x4f Translation(float x)
    {
        Matrix4x4f matrix;
        matrix.SetTranslate(Vector3f(x, 0.0f, 0.0f));
        return matrix;
    }
    // Distinct matrices, so what the buffer puts back can be told from what it loaded.
    void LoadMarkedMatrices()
    {
        // A new view resets the world matrix, so the world goes last.
        Device().SetProjectionMatrix(Translation(3.0f));
        Device().SetViewMatrix(Translation(2.0f));
        Device().SetWorldMatrix(Translation(1.0f));
    }
    void ExpectMarkedMatrices()
    {
        EXPECT_EQ(Device().GetWorldMatrix(), Translation(1.0f));
        EXPECT_EQ(Device().GetViewMatrix(), Translation(2.0f));
        EXPECT_EQ(Device().GetProjectionMatrix(), Translation(3.0f));
    }
    // A unit square at z = 0, from (0, 0) to (1, 1), made of two triangles that share the edge
    // between corners 0 and 2.
    Mesh& NewQuadMesh()
    {
        Mesh& mesh = *CreateObject<Mesh>(kMemBaseObject);
        const Vector3f positions[] = {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
        mesh.SetVertices(positions, 4);
        const uint32_t indices[] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(mesh.SetIndices(indices, 6, 0, kPrimitiveTriangles, 0));
        return mesh;
    }

    std::vector<RenderingCommandBuffer*> m_Buffers;
};

TEST_F(CommandBufferGLESTest, ATemporaryClearedGreenAndBlitToTheCameraTargetShowsGreenAndPutsTheStateBack)
{
    RenderTexture& cameraTarget = NewRenderTexture(kSize, kSize);
    m_Camera->SetTargetTexture(&cameraTarget);
    Fill(cameraTarget, kBlueColor);
    // Filled last, which leaves it the active target when the event runs. It is therefore the one
    // the buffer has to make active again, and its red must survive.
    RenderTexture& other = NewRenderTexture(kSize, kSize);
    Fill(other, kRedColor);
    LoadMarkedMatrices();
    Context().applyStencil = false;

    RenderingCommandBuffer& buffer = NewBuffer("Green");
    const int32_t temporary = PropertyNameToId("_GreenTemp");
    CommandBufferRecorder recorder(buffer);
    recorder.GetTemporaryTexture(temporary, kSize, kSize, 0, 0, 0, 0, 1);
    recorder.SetRenderTarget(RenderTargetByTemporaryName(temporary));
    recorder.ClearRenderTarget(kGfxClearAll, kGreenColor, 1.0f, 0);
    recorder.Blit(RenderTargetByTemporaryName(temporary), RenderTargetByBuiltinType(kBuiltinTextureCameraTarget));
    recorder.ReleaseTemporaryTexture(temporary);
    m_Camera->GetCommandBuffers().AddCommandBuffer(kCameraEventBeforeForwardOpaque, buffer);
    // One reference from creation, held by the fixture, and one from the list.
    EXPECT_EQ(buffer.GetRefCount(), 2) << "the list holds a reference";

    m_Camera->GetCommandBuffers().ExecuteEvent(kCameraEventBeforeForwardOpaque, Context());

    EXPECT_EQ(RenderTexture::GetActive(), &other) << "the target active before is active again";
    EXPECT_EQ(Device().GetActiveRenderColorSurface(0), other.GetColorSurface());
    EXPECT_EQ(Device().GetActiveRenderDepthSurface(), other.GetDepthSurface());
    ExpectMarkedMatrices();
    EXPECT_FALSE(Context().applyStencil);
    EXPECT_TRUE(buffer.GetTemporaries().empty());
    // Shows that the release command returned the texture to the pool, and did not merely drop the
    // buffer's entry for it.
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
    ExpectPixelNear(At(other, kSize / 2, kSize / 2), kRed);
    // The points run from one corner to the opposite one, so a blit that misses the outer pixels
    // on any side leaves blue at one of them.
    for (const int32_t x : {0, kSize / 2, kSize - 1})
        ExpectPixelNear(At(cameraTarget, x, kSize - 1 - x), kGreen);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// Damages a stream at three different depths, so the walk stops before any command, inside the
// clear, or inside the draw after the clear. The colour left in the target tells how far it got.
TEST_F(CommandBufferGLESTest, UnreadableCommandsStopTheWalkWithOneErrorAndTheStateIsPutBack)
{
    enum Damage
    {
        kKindFirst,
        kTruncatedRecord,
        kBlockPastTheEnd,
    };
    struct Case
    {
        const char* name;
        Damage damage;
        const char* message;
        // The target the buffer set before the fault: cleared red only when the clear was whole.
        Pixel targetAfter;
    };
    // The numbers follow the recording order: target change 4, clear 7, mesh draw 1. In the first
    // case nothing ran before the bad kind, and the previous command is then reported as the kind
    // count itself, 16.
    const Case cases[] = {
        {"KindFirst", kKindFirst, "Unknown RenderingCommandBuffer command: 16 (previous command: 16) in KindFirst",
         kBlue},
        {"Overrun", kTruncatedRecord, "Unknown RenderingCommandBuffer command: 7 (previous command: 4) in Overrun",
         kBlue},
        {"BlockOverrun", kBlockPastTheEnd,
         "Unknown RenderingCommandBuffer command: 1 (previous command: 7) in BlockOverrun", kRed},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        m_Log.Clear();
        RenderTexture& target = NewRenderTexture(kSize, kSize);
        Fill(target, kBlueColor);
        RenderTexture& other = NewRenderTexture(kSize, kSize);
        Fill(other, kBlueColor);
        LoadMarkedMatrices();
        RenderingCommandBuffer& buffer = NewBuffer(test.name);
        CommandBufferRecorder recorder(buffer);
        // Written before the first real record, so the walk stops ahead of the target change and
        // the clear, and the target keeps its blue.
        if (test.damage == kKindFirst)
            Stream::AppendWord(buffer, kRenderCommandTypeCount);
        recorder.SetRenderTarget(RenderTargetByInstanceID(target.GetInstanceID()));
        recorder.ClearRenderTarget(kGfxClearAll, kRedColor, 1.0f, 0);
        // The clear is the last record so far, so losing four bytes leaves its kind readable but
        // its data short. It must not run in part, hence blue.
        if (test.damage == kTruncatedRecord)
            Stream::Truncate(buffer, 4);
        if (test.damage == kBlockPastTheEnd)
        {
            // The clear before this draw is whole and runs, which is why this case expects red.
            recorder.DrawMesh(NewQuadMesh().GetInstanceID(), Matrix4x4f::identity, 0, 0, 0, nullptr);
            // The record's last word is its property block's length.
            Stream::OverwriteWord(buffer, buffer.GetStreamSize() - 4, 1 << 20);
        }
        // Every run meets the same fault again, so a message per run would be counted three times
        // below.
        for (int run = 0; run < 3; ++run)
            buffer.Execute(Context());

        EXPECT_EQ(m_Log.CountMessage(test.message), 1u) << "logged once however often it runs";
        EXPECT_EQ(m_Log.GetMessages().size(), 1u);
        EXPECT_EQ(RenderTexture::GetActive(), &other) << "the target before is active again";
        // Restoring must not depend on reaching the end of the stream: the matrices and the
        // earlier target come back after a stopped walk too.
        ExpectMarkedMatrices();
        ExpectPixelNear(At(other, 1, 1), kBlue);
        ExpectPixelNear(At(target, 1, 1), test.targetAfter);
    }
}

// Pass 5 lies beyond the material's two passes. The command is dropped with a single message for
// the buffer, however often it runs, and must not reach the device as a draw.
TEST_F(CommandBufferGLESTest, AnInvalidPassIsLoggedOnceOverTenRunsAndDrawsNothingWhileAValidPassDraws)
{
    Material& material = NewTwoPassMaterial();
    ASSERT_EQ(material.GetPassCount(), 2);
    Mesh& mesh = NewQuadMesh();
    RenderingCommandBuffer& invalid = NewBuffer("Invalid");
    CommandBufferRecorder(invalid).DrawMesh(mesh.GetInstanceID(), Matrix4x4f::identity, material.GetInstanceID(), 0,
                                            5, nullptr);
    // Draws are counted from here to the end of the test, without another reset in between.
    Device().ResetFrameStats();
    for (int run = 0; run < 10; ++run)
        invalid.Execute(Context());
    EXPECT_EQ(m_Log.CountMessage("RenderingCommandBuffer: invalid pass index 5 in DrawMesh"), 1u);
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, 0);

    RenderingCommandBuffer& valid = NewBuffer("Valid");
    CommandBufferRecorder validRecorder(valid);
    // Pass 1 alone makes one draw and the all-passes record below makes two. With the count still
    // 0 after the invalid runs, the total is 1 + 2 = 3.
    validRecorder.DrawMesh(mesh.GetInstanceID(), Matrix4x4f::identity, material.GetInstanceID(), 0, 1, nullptr);
    validRecorder.DrawMesh(mesh.GetInstanceID(), Matrix4x4f::identity, material.GetInstanceID(), 0,
                           kCommandBufferAllPasses, nullptr);
    valid.Execute(Context());
    EXPECT_EQ(Device().GetFrameStats().apiDrawCalls, 3) << "one pass, then both";
    EXPECT_EQ(m_Log.GetMessages().size(), 1u);
}

TEST_F(CommandBufferGLESTest, TwoTemporariesUnderOneNameResolveToTheFirstAndOneReleaseLeavesTheSecond)
{
    RenderingCommandBuffer& buffer = NewBuffer("Twice");
    const int32_t name = PropertyNameToId("_Twice");
    const int32_t global = PropertyNameToId("_Seen");
    CommandBufferRecorder recorder(buffer);
    // The sizes differ so that the survivor can be told by its width: the release takes the first
    // entry, 8 wide, and the one 4 wide stays.
    recorder.GetTemporaryTexture(name, 8, 8, 0, 0, 0, 0, 1);
    recorder.GetTemporaryTexture(name, 4, 4, 0, 0, 0, 0, 1);
    recorder.SetGlobalTexture(global, RenderTargetByTemporaryName(name));
    recorder.ReleaseTemporaryTexture(name);
    buffer.Execute(Context());

    ASSERT_EQ(buffer.GetTemporaries().size(), 1u);
    RenderTexture* second = buffer.GetTemporaries()[0].texture;
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetWidth(), 4);
    // The global was set before the release, while both entries existed, so it shows which one the
    // name resolved to at that moment.
    const int32_t seen = Context().globalSheet.FindProperty(global);
    ASSERT_NE(seen, -1);
    EXPECT_NE(Context().globalSheet.GetTexture(seen).textureID, second->GetTextureID()) << "the first one";
    // Execute does not give back a temporary that the stream leaves unreleased. It stays lent
    // until ReleaseTemporaries is called.
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 1u);

    buffer.ReleaseTemporaries();
    EXPECT_TRUE(buffer.GetTemporaries().empty());
    EXPECT_EQ(GetTemporaryRenderTexturePool()->GetLentCount(), 0u);
}

TEST_F(CommandBufferGLESTest, BuiltinTargetsResolveThroughTheCurrentCamera)
{
    RenderTexture& cameraTarget = NewRenderTexture(kSize, kSize);
    m_Camera->SetTargetTexture(&cameraTarget);
    RenderTexture& other = NewRenderTexture(kSize, kSize);
    struct Case
    {
        BuiltinTextureType type;
        bool changes;
    };
    // The camera has a target texture, so the first type resolves. The depth type does not in this
    // setup: the target change is skipped with a warning, yet the walk goes on and the clear still
    // runs.
    for (const Case test : {Case{kBuiltinTextureCameraTarget, true}, Case{kBuiltinTextureDepth, false}})
    {
        SCOPED_TRACE(test.type);
        m_Log.Clear();
        RenderingCommandBuffer& buffer = NewBuffer("Builtin");
        CommandBufferRecorder recorder(buffer);
        recorder.SetRenderTarget(RenderTargetByBuiltinType(test.type));
        recorder.ClearRenderTarget(kGfxClearAll, kGreenColor, 1.0f, 0);
        // Both are refilled in every round, and the other one last, so that it is active when the
        // buffer starts.
        Fill(cameraTarget, kBlueColor);
        Fill(other, kBlueColor);
        buffer.Execute(Context());
        EXPECT_EQ(RenderTexture::GetActive(), &other);
        // A type that is not found leaves the clear on the target that was active.
        ExpectPixelNear(At(cameraTarget, 1, 1), test.changes ? kGreen : kBlue);
        ExpectPixelNear(At(other, 1, 1), test.changes ? kBlue : kGreen);
        // Counted in both rounds: the type that resolves must not produce this warning, and the
        // one that does not must produce it once.
        const size_t warnings = m_Log.CountMessage(
            "CommandBuffer: built-in render texture type 3 not found while executing Builtin (SetRenderTarget)");
        EXPECT_EQ(warnings, test.changes ? 0u : 1u);
    }
}

// The callback is a plain function pointer without state of its own, so it reports through this
// variable.
int32_t g_LastPluginEvent = 0;
void RecordPluginEvent(int32_t eventID)
{
    g_LastPluginEvent = eventID;
}

TEST_F(CommandBufferGLESTest, APluginEventRecordStartsAtAMultipleOfEightAndItsCallbackRuns)
{
    RenderingCommandBuffer& buffer = NewBuffer("Plugin");
    CommandBufferRecorder recorder(buffer);
    const int32_t name = PropertyNameToId("_PluginValue");
    recorder.SetGlobalFloat(name, 0.5f);
    // The kind at 12, its record at 16.
    recorder.IssuePluginEvent(&RecordPluginEvent, 42);
    // The float's kind, name and value take 4 + 4 + 4 = 12 bytes and the event's kind fills 12 to
    // 16. Its record then starts at a multiple of eight without padding and ends at 32.
    EXPECT_EQ(buffer.GetStreamSize(), 32u);
    int32_t kind = 0;
    // Copied out of the byte stream instead of being read through a cast pointer, which would rely
    // on alignment and aliasing.
    std::memcpy(&kind, buffer.GetStreamData() + 12, sizeof(kind));
    EXPECT_EQ(kind, kRenderCommandIssuePluginEvent);
    // Cleared just before the run, so a 42 afterwards can only come from the callback.
    g_LastPluginEvent = 0;
    buffer.Execute(Context());
    EXPECT_EQ(g_LastPluginEvent, 42);
    const int32_t value = Context().globalSheet.FindFloat(name);
    ASSERT_NE(value, -1) << "global properties stay after the buffer";
    EXPECT_EQ(Context().globalSheet.GetFloat(value), 0.5f);
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// What the shadow map looked like while the buffer ran.
RenderTexture* g_WatchedShadowMap = nullptr;
// Both values stay -1 until the callback has run, which no expected mode matches for the filter.
int32_t g_FilterModeDuring = -1;
int32_t g_CompareModeDuring = -1;
// Runs in the middle of Execute, the one point where the changed modes can be observed, because
// they are put back before it returns. The watched texture has to be set first; the pointer is not
// tested.
void WatchShadowMap(int32_t)
{
    g_FilterModeDuring = g_WatchedShadowMap->GetFilterMode();
    g_CompareModeDuring = g_WatchedShadowMap->GetDepthCompareMode();
}

// Runs the same buffer on a texture of format 0 and on a shadow map. The first must ignore the
// sampling command, and the second must take it only while the buffer runs.
TEST_F(CommandBufferGLESTest, OnlyAShadowMapTakesTheSamplingModeAndGetsItsModesBackAfterTheBuffer)
{
    for (const int32_t format : {0, RenderTexture::kColorFormatShadowMap})
    {
        SCOPED_TRACE(format);
        RenderTexture& texture = *CreateObject<RenderTexture>(kMemBaseObject);
        texture.Reset();
        texture.SetColorFormat(format);
        // A filter mode other than the 0 expected during the buffer, so both the change and its
        // return are visible.
        texture.SetFilterMode(1);
        texture.SetDepthCompareMode(Texture::kDepthCompareReference);
        g_WatchedShadowMap = &texture;
        RenderingCommandBuffer& buffer = NewBuffer("Shadow");
        CommandBufferRecorder recorder(buffer);
        recorder.SetShadowSamplingMode(RenderTargetByInstanceID(texture.GetInstanceID()), Texture::kDepthCompareNone);
        // Recorded after the mode change, so the callback sees its effect.
        recorder.IssuePluginEvent(&WatchShadowMap, 0);
        buffer.Execute(Context());
        const bool shadowMap = format == RenderTexture::kColorFormatShadowMap;
        EXPECT_EQ(g_FilterModeDuring, shadowMap ? 0 : 1) << "raw depth is read unfiltered";
        // For the ordinary format the value seen during the run is compared with what the texture
        // reports now. That checks that the buffer left the mode alone, without assuming which
        // mode such a texture holds.
        EXPECT_EQ(g_CompareModeDuring, shadowMap ? Texture::kDepthCompareNone : texture.GetDepthCompareMode());
        EXPECT_EQ(texture.GetFilterMode(), 1);
        if (shadowMap)
        {
            EXPECT_EQ(texture.GetDepthCompareMode(), Texture::kDepthCompareReference);
        }
    }
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

// Needs no device: the buffers are recorded, copied and counted but never executed. It follows the
// count of each buffer through adding, copying and removing.
TEST(CommandBufferEventListsTest, ListsHoldReferencesAndCopiesGetTheirOwnBuffers)
{
    CommandBufferEventLists lists;
    lists.Create(kLightEventCount);
    RenderingCommandBuffer* first = KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "First");
    RenderingCommandBuffer* second = KV_NEW(RenderingCommandBuffer, RenderingCommandBuffer::kLabel, "Second");
    // The property id is arbitrary here, as nothing looks it up; the records only give the streams
    // some content to compare after the copy.
    CommandBufferRecorder(*first).SetGlobalFloat(7, 1.0f);
    CommandBufferRecorder(*second).SetGlobalFloat(7, 2.0f);
    lists.AddCommandBuffer(kLightEventAfterShadowMap, *first);
    lists.AddCommandBuffer(kLightEventAfterShadowMap, *second);
    // The count is one past the last valid index: the events run from 0 to 3 and this is 4. The
    // buffer's count therefore stays at 2, one from creation and one from the list above.
    lists.AddCommandBuffer(kLightEventCount, *first);
    EXPECT_EQ(first->GetRefCount(), 2) << "an event out of range adds nothing";

    CommandBufferEventLists copy;
    copy.Copy(lists);
    ASSERT_EQ(copy.GetCommandBuffers(kLightEventAfterShadowMap).size(), 2u);
    const RenderingCommandBuffer& copied = *copy.GetCommandBuffers(kLightEventAfterShadowMap)[0];
    // The copy holds a new object with equal contents, so removing or releasing buffers in one set
    // of lists does not touch the other.
    EXPECT_NE(&copied, first);
    EXPECT_EQ(copied.GetName(), "First");
    EXPECT_EQ(copied.GetStreamSize(), first->GetStreamSize());
    EXPECT_EQ(copied.GetStreamCapacity(), first->GetStreamCapacity());
    EXPECT_TRUE(copy.GetCommandBuffers(kLightEventBeforeShadowMap).empty());

    // Takes the count from 2 back to 1 and leaves the second buffer as the only entry.
    lists.RemoveCommandBuffer(kLightEventAfterShadowMap, *first);
    EXPECT_EQ(first->GetRefCount(), 1);
    ASSERT_EQ(lists.GetCommandBuffers(kLightEventAfterShadowMap).size(), 1u);
    lists.RemoveAll();
    EXPECT_EQ(second->GetRefCount(), 1);
    EXPECT_TRUE(lists.GetCommandBuffers(kLightEventAfterShadowMap).empty());
    // Has to come before Destroy, which drops the pointers without releasing the buffers. Nothing
    // else holds these copies, so they go here. The first set was already emptied above.
    copy.RemoveAll();
    copy.Destroy();
    lists.Destroy();
    // The creation references are the last ones left, since the lists have given theirs back.
    first->ReleaseReference();
    second->ReleaseReference();
}
} // namespace commandbuffertest
