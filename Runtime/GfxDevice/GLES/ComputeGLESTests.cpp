// Compute on the OpenGL ES device: a dispatch writes a storage buffer or an image, and the
// barriers that a later read and a later draw need are issued once, only after a write; append
// counters, constant buffers and uniforms of compute programs; the random-write targets of draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "Runtime/GfxDevice/GLES/ComputeGLES.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using namespace glesdrawtest;

// The tests dispatch small compute programs and draw calls through the device, then check two
// things: the bytes or pixels GL produced, and the barriers or other GL calls spent on the way.
// The fixtures build on one another: the base one makes the device and one compute program, and
// those derived from it add a buffer, render textures, counters, constant buffers or draw state.
// Resources are bound first and the dispatch or draw follows, because binding stamps the writes
// and the flush before the command issues what is pending. Each TearDown releases its own objects
// before calling its base, which needs the device alive until last.
constexpr const char* kFillShader = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 3u + 1u; }
)";
// Dispatches divide this by the shaders' local size of 4, so it has to stay a multiple of 4: 8 / 4
// = 2 groups, 2 x 4 = 8 invocations, one per word.
constexpr uint32_t kElements = 8;
// One work group covers 4 x 4 texels, so a dispatch needs a quarter of the target's size in groups
// along each axis to fill it.
constexpr const char* kImageFillShader = R"(#version 310 es
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8, binding = 0) writeonly uniform highp image2D image;
void main() { imageStore(image, ivec2(gl_GlobalInvocationID.xy), vec4(1.0, 0.5, 0.25, 1.0)); }
)";

// Reads `count` words back through the device, which waits for shader writes itself, so callers
// bind or flush nothing first.
std::vector<uint32_t> ReadComputeBuffer(GfxDeviceGLES& device, ComputeBufferID buffer, size_t count)
{
    // The fill value differs from the zeros of a new buffer, so words the read-back did not touch
    // show up as 0xFFFFFFFF instead of passing for zero-filled data.
    std::vector<uint32_t> values(count, 0xFFFFFFFFu);
    device.GetComputeBufferData(buffer, values.data(), values.size() * sizeof(uint32_t));
    return values;
}

// The device at a level with compute shaders and one compute program of the source.
class ComputeProgramTest : public DeviceDrawTest
{
protected:
    // Keeps the pointer, not a copy, so the source has to outlive the fixture; the shader literals
    // passed here do.
    explicit ComputeProgramTest(const char* source) : m_Source(source) {}
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        // A fatal failure returns from this function only: a derived SetUp carries on after its
        // base call, the test body is skipped, and TearDown still runs.
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
        m_Program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(m_Source), std::strlen(m_Source));
        ASSERT_NE(m_Program, nullptr);
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when there may be no device to hand the program
        // back to.
        if (m_Device)
            m_Device->DestroyComputeProgram(m_Program);
        DeviceDrawTest::TearDown();
    }

    const char* m_Source;
    ComputeProgram* m_Program = nullptr;
};

// A compute program that writes kElements words of one buffer bound at storage binding 0.
class ComputeBufferProgramTest : public ComputeProgramTest
{
protected:
    using ComputeProgramTest::ComputeProgramTest;
    void SetUp() override
    {
        ComputeProgramTest::SetUp();
        m_Buffer = m_Device->CreateComputeBufferID();
        // Flags of 0 ask for no append/consume counter; the storage is 8 x 4 = 32 zeroed bytes.
        m_Device->CreateComputeBuffer(m_Buffer, kElements, sizeof(uint32_t), 0);
    }
    void TearDown() override
    {
        // The buffer goes while the device still exists; the base call below takes the program and
        // then the rest down.
        if (m_Device)
            m_Device->DestroyComputeBuffer(m_Buffer);
        ComputeProgramTest::TearDown();
    }
    // A dispatch of one invocation per word writing the buffer.
    void DispatchWriting()
    {
        ComputeResourceBindings bindings;
        // Listing the buffer as a random write is what stamps it as written. A later use decides
        // from that stamp whether it needs a barrier.
        bindings.randomWrites.push_back({m_Buffer, 0});
        // The stamp is that of the next command, so this has to come right before the dispatch.
        // With a write counter of 5 the buffer is stamped 6, and the dispatch's flush advances the
        // counter to 6.
        m_Device->UpdateComputeResources(bindings);
        m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    }

    ComputeBufferID m_Buffer = 0;
};

class ComputeGLESTests : public ComputeBufferProgramTest
{
protected:
    ComputeGLESTests() : ComputeBufferProgramTest(kFillShader) {}
    std::vector<uint32_t> ReadBack() { return ReadComputeBuffer(*m_Device, m_Buffer, kElements); }
};

TEST_F(ComputeGLESTests, ABufferStartsZeroedAndReadsWithoutBarrierBeforeAnyWrite)
{
    // Counting starts here, after SetUp, so the calls that created the buffer and the program are
    // left out.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    EXPECT_EQ(ReadBack(), std::vector<uint32_t>(kElements, 0u));
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 0u);
}

TEST_F(ComputeGLESTests, ADispatchWritesTheBufferAndTheReadIssuesOneBufferUpdateBarrier)
{
    DispatchWriting();
    // Made after the dispatch, so a barrier its flush might issue is not counted and the one below
    // belongs to the read alone.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    std::vector<uint32_t> expected;
    // The values the shader computes: 1, 4, 7 and so on up to 7 x 3 + 1 = 22.
    for (uint32_t i = 0; i < kElements; ++i)
        expected.push_back(i * 3 + 1);
    EXPECT_EQ(ReadBack(), expected);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
    // Nothing wrote it since: the second read needs no barrier.
    EXPECT_EQ(ReadBack(), expected);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
}

TEST_F(ComputeGLESTests, StorageWrittenByADispatchIsMadeVisibleToTheNextUseOnce)
{
    DispatchWriting();
    // Bound for reading by a second dispatch: its flush issues the storage barrier once.
    ComputeResourceBindings reading;
    // The fields are the buffer, its storage binding 0, a counter binding of -1 for no counter,
    // and the counter offset.
    reading.buffers.push_back({m_Buffer, 0, -1, 0});
    // Binding only marks the storage kind as pending, since the buffer was written after the last
    // storage barrier; the GL call waits for the dispatch's flush.
    m_Device->UpdateComputeResources(reading);
    // Dispatches do not count as draw calls in the frame statistics.
    EXPECT_EQ(m_Device->GetFrameStats().apiDrawCalls, 0);
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    // The shader still stores into the buffer, but the bookkeeping follows how a buffer is bound,
    // not what the shader does. Bound for reading, it gets no new write stamp, which is why the
    // next round adds no barrier.
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
    m_Device->UpdateComputeResources(reading);
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
}

// Worked with a write counter of 1: the first dispatch's buffer is stamped 2 and its flush moves
// the counter to 2. The second dispatch stamps the other buffer 3, and its barrier covers commands
// up to 2 only. As 3 is newer than 2, reading the other buffer makes the kind pending again.
TEST_F(ComputeGLESTests, AWriteByTheDispatchWhoseFlushIssuedABarrierIsWaitedForByTheNextUse)
{
    DispatchWriting();
    const ComputeBufferID other = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBuffer(other, kElements, sizeof(uint32_t), 0);
    // Reads the first buffer (its flush issues the storage barrier) and writes the other.
    ComputeResourceBindings step;
    // The shader declares no block at binding 1, yet binding the buffer there counts as a use and
    // makes the barrier pending. Binding 0 stays free for the buffer that is written.
    step.buffers.push_back({m_Buffer, 1, -1, 0});
    step.randomWrites.push_back({other, 0});
    m_Device->UpdateComputeResources(step);
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
    // That barrier came before the other buffer's writes: reading it needs one of its own.
    ComputeResourceBindings reading;
    reading.buffers.push_back({other, 0, -1, 0});
    m_Device->UpdateComputeResources(reading);
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 2u);
    // Made by the test and not by the fixture, so it is released here; TearDown knows only
    // m_Buffer.
    m_Device->DestroyComputeBuffer(other);
}

// The vertex stage turns positions of -1 to 1 into texture coordinates of 0 to 1 (-1 x 0.5 + 0.5 =
// 0), so a full-target quad shows the whole image once.
constexpr const char* kSampleImageShader = R"(
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
varying vec2 uv;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; uv = _glesVertex.xy * 0.5 + 0.5; }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform sampler2D _Image;
varying vec2 uv;
void main() { gl_FragColor = texture2D(_Image, uv); }
#endif
)";
constexpr int32_t kRenderTextureARGB32 = 0;
// A render-texture format of desktop GL only: no image unit format on OpenGL ES.
constexpr int32_t kRenderTextureDesktopOnly = 8;
// A negative random-write binding names a texture at image unit (binding & 0x7FFFFFFF).
constexpr int32_t kImageUnit0 = INT_MIN;

// Records the bits of every glMemoryBarrier the device's wrapper issues while it lives.
class BarrierBitsRecorder
{
public:
    // Swaps the wrapper's glMemoryBarrier pointer for Record. Only one recorder may live at a
    // time: a second would save Record itself as the function to forward to, and Record would then
    // call itself without end.
    explicit BarrierBitsRecorder(GLWrapperGLES& api) : m_Api(api), m_Saved(api.gl.glMemoryBarrier)
    {
        // A GL function pointer carries no user data, so Record can reach the real function only
        // through a static. It has to be set before Record is installed.
        s_Forward = m_Saved;
        // The list is static and outlasts a recorder, so what an earlier test recorded is dropped
        // here.
        s_Bits.clear();
        api.gl.glMemoryBarrier = &Record;
    }
    // Puts the real function back. The wrapper has to outlive the recorder, which holds for a
    // local of a test body because it ends before TearDown.
    ~BarrierBitsRecorder() { m_Api.gl.glMemoryBarrier = m_Saved; }
    // Returns the live list, so a test can look again after each draw and see the entries added
    // since.
    const std::vector<uint32_t>& Bits() const { return s_Bits; }

private:
    static void Record(GLbitfield bits)
    {
        // One entry per call, not per kind: two kinds issued in one call appear as a single value
        // with both bits set.
        s_Bits.push_back(bits);
        // Passes the barrier on to GL, so the pixels and buffers checked while recording are still
        // properly synchronised.
        s_Forward(bits);
    }
    static inline PFNGLMEMORYBARRIERPROC s_Forward = nullptr;
    static inline std::vector<uint32_t> s_Bits;
    GLWrapperGLES& m_Api;
    PFNGLMEMORYBARRIERPROC m_Saved;
};

class ComputeImageGLESTests : public ComputeProgramTest
{
protected:
    ComputeImageGLESTests() : ComputeProgramTest(kImageFillShader) {}
    void TearDown() override
    {
        // The surfaces belong to the fixture and are destroyed through the device, so this comes
        // before the base TearDown.
        if (m_Device)
            for (RenderSurfaceBase*& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
        ComputeProgramTest::TearDown();
    }
    TextureID CreateRenderTexture(int32_t format)
    {
        const TextureID texture = m_Device->CreateTextureID();
        // Making the colour surface records the render-texture format under the texture, and a
        // random-write binding looks that up. An identifier alone, without a surface, would bind
        // nothing.
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(texture, kTargetSize, kTargetSize, 1, 1,
                                                                kRenderSurfaceDimension2D, format, 0));
        return texture;
    }
    void DispatchImageFill(TextureID texture)
    {
        ComputeResourceBindings bindings;
        // Buffers and textures share this list, and the sign of the binding tells them apart.
        // INT_MIN & 0x7FFFFFFF is 0, so this is image unit 0; INT_MIN + 1 would be unit 1.
        bindings.randomWrites.push_back({uint32_t(texture), kImageUnit0});
        m_Device->UpdateComputeResources(bindings);
        m_Device->DispatchComputeProgram(m_Program, kTargetSize / 4, kTargetSize / 4, 1);
    }
    // A quad over the whole target sampling the texture on unit 0.
    void DrawSampling(TestProgram& program, VertexBuffer* square, TextureID texture)
    {
        program.Apply(*m_Device);
        const GfxTextureBinding binding{0, -1, texture};
        // Binding for sampling is the step that marks the texture-fetch kind pending when a shader
        // wrote the texture; the flush inside DrawBuffers issues it.
        m_Device->SetTextures(kShaderStageFragment, 1, &binding);
        // Positions are three tightly packed floats, a stride of 12 bytes.
        const VertexStream stream{square, 3 * sizeof(float)};
        DrawBuffersRange range;
        // Four strip vertices in the order lower left, upper left, lower right, upper right make
        // two triangles that cover the target.
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(PositionLayout()),
                              *program.output.channels);
    }

    std::vector<RenderSurfaceBase*> m_Surfaces;
};

TEST_F(ComputeImageGLESTests, AnImageWrittenByADispatchIsSampledByTheNextDrawAfterOneTextureFetchBarrier)
{
    const TextureID texture = CreateRenderTexture(kRenderTextureARGB32);
    DispatchImageFill(texture);

    // With identity matrices the quad's positions are clip coordinates already, so -1 to 1 spans
    // the whole target.
    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    m_Device->SetViewMatrix(Matrix4x4f::identity);
    m_Device->SetProjectionMatrix(Matrix4x4f::identity);
    PropertySheet sheet;
    auto program = Build(kSampleImageShader, sheet);
    ASSERT_TRUE(program->program && program->program->IsSupported());
    TestVertexBuffer square(*m_Device, {-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0});

    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    BarrierBitsRecorder barriers(m_Device->GetGLWrapper());
    DrawSampling(*program, square.buffer, texture);
    // Comparing the whole list checks that there was one call and that it held this bit alone, so
    // an unneeded kind issued along with it would fail too.
    EXPECT_EQ(barriers.Bits(), std::vector<uint32_t>{GL_TEXTURE_FETCH_BARRIER_BIT});
    // The shader stored 1.0, 0.5 and 0.25: 0.5 x 255 = 127.5 and 0.25 x 255 = 63.75, so the
    // tolerance of 1 allows for rounding either way.
    ExpectPixelNear(ReadPixel(kTargetSize / 2, kTargetSize / 2), Pixel{255, 128, 64, 255}, 1);
    // A second pixel near a corner shows that the dispatch filled the image out to its edges, not
    // just the middle.
    ExpectPixelNear(ReadPixel(1, kTargetSize - 2), Pixel{255, 128, 64, 255}, 1);

    // Nothing wrote the image since: sampling it again needs no barrier.
    DrawSampling(*program, square.buffer, texture);
    EXPECT_EQ(barriers.Bits().size(), 1u);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
    Destroy(program);
}

TEST_F(ComputeImageGLESTests, OnlyRenderTexturesOfAnImageFormatAreBoundForRandomWrites)
{
    const uint8_t rgba[] = {1, 2, 3, 4};
    const TextureID uploaded = m_Device->CreateTextureID();
    // A plain uploaded texture has an identifier but no render-texture format on record, which is
    // what the third case needs.
    ASSERT_TRUE(m_Device->UploadTexture2D(uploaded, kRenderSurfaceDimension2D, rgba, sizeof(rgba), 1, 1,
                                          kTexFormatRGBA32, 1, 0, 0, 0));
    struct Case
    {
        const char* what;
        TextureID texture;
        // The number of glBindImageTexture calls expected; `warnings` is the number of format
        // messages.
        uint64_t binds;
        size_t warnings;
    };
    // The render textures are created while this array is initialised, before the loop starts
    // counting calls.
    const Case cases[] = {
        {"an image format", CreateRenderTexture(kRenderTextureARGB32), 1, 0},
        {"a format with no image form", CreateRenderTexture(kRenderTextureDesktopOnly), 0, 1},
        {"no render texture", uploaded, 0, 0},
        {"no texture", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the warning count below is that case's own.
        m_Log.Clear();
        GLCallCounterGLES counter(m_Device->GetGLWrapper());
        // The dispatch goes ahead even when nothing was bound; the case is judged by the binding
        // calls and the log, not by pixels.
        DispatchImageFill(c.texture);
        EXPECT_EQ(counter.Count(kGLFunction_glBindImageTexture), c.binds);
        EXPECT_EQ(m_Log.CountMessage("Bad render texture format for random writes: Not supported as GL image unit "
                                     "format."),
                  c.warnings);
    }
    // It has no render surface, so the fixture's TearDown would not release it.
    m_Device->DeleteTexture(uploaded);
}

// Every even invocation appends its index through the block's counter.
constexpr const char* kAppendShader = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
layout(binding = 0, offset = 0) uniform atomic_uint Data_counter;
void main()
{
    if (gl_GlobalInvocationID.x % 2u == 0u)
        values[atomicCounterIncrement(Data_counter)] = gl_GlobalInvocationID.x;
}
)";

class ComputeCounterGLESTests : public ComputeProgramTest
{
protected:
    ComputeCounterGLESTests() : ComputeProgramTest(kAppendShader) {}
    void TearDown() override
    {
        // Covers the scratch buffers of CountOf as well, since they are made by CreateBuffer too.
        if (m_Device)
            for (ComputeBufferID buffer : m_Buffers)
                m_Device->DestroyComputeBuffer(buffer);
        ComputeProgramTest::TearDown();
    }
    ComputeBufferID CreateBuffer(uint32_t flags)
    {
        // The identifier is recorded before the buffer is made, so TearDown releases whatever the
        // tests create.
        m_Buffers.push_back(m_Device->CreateComputeBufferID());
        m_Device->CreateComputeBuffer(m_Buffers.back(), kElements, sizeof(uint32_t), flags);
        return m_Buffers.back();
    }
    // Appends the even indices of `invocations` invocations through the counter at byte 0.
    void DispatchAppend(ComputeBufferID buffer, uint32_t invocations)
    {
        ComputeResourceBindings bindings;
        // The buffer is listed twice on purpose. This entry carries the counter, binding 0 at
        // offset 0, to match the shader's atomic_uint; the random-write entry below has no counter
        // fields but stamps the data as written.
        bindings.buffers.push_back({buffer, 0, 0, 0});
        bindings.randomWrites.push_back({buffer, 0});
        m_Device->UpdateComputeResources(bindings);
        // `invocations` has to be a multiple of 4. As only even indices append, 4 invocations add
        // 2 elements and 8 add 4.
        m_Device->DispatchComputeProgram(m_Program, invocations / 4, 1, 1);
    }
    // The counter, copied into the second word of a fresh buffer.
    uint32_t CountOf(ComputeBufferID buffer)
    {
        // A new destination for each call, so a count left by an earlier copy can't be mistaken
        // for this one.
        const ComputeBufferID destination = CreateBuffer(0);
        // The offset is in bytes: 4 puts the count in word 1, which also exercises an offset other
        // than 0.
        m_Device->CopyComputeBufferCount(buffer, destination, sizeof(uint32_t));
        return ReadComputeBuffer(*m_Device, destination, kElements)[1];
    }

    std::vector<ComputeBufferID> m_Buffers;
};

TEST_F(ComputeCounterGLESTests, AnAppendBufferCountsWhatADispatchAppendedAndKeepsCountingAcrossDispatches)
{
    const ComputeBufferID buffer = CreateBuffer(kComputeBufferAppend);
    DispatchAppend(buffer, 4);
    EXPECT_EQ(CountOf(buffer), 2u);
    std::vector<uint32_t> values = ReadComputeBuffer(*m_Device, buffer, kElements);
    // Invocations 0 and 2 append in no set order, so the two elements are sorted before comparing.
    // The rest stay zero from creation.
    std::sort(values.begin(), values.begin() + 2);
    EXPECT_EQ(values, (std::vector<uint32_t>{0, 2, 0, 0, 0, 0, 0, 0}));

    // The counter is not reset between dispatches: the second appends after the first.
    DispatchAppend(buffer, 4);
    EXPECT_EQ(CountOf(buffer), 4u);
}

TEST_F(ComputeCounterGLESTests, ACounterSlotTakenOverSavesItsOccupantAndGivesItBackAtItsNextBinding)
{
    // Both buffers are bound at counter offset 0, which is slot 0 / 4 = 0 of the shared counter
    // buffer, so they compete for it.
    const ComputeBufferID first = CreateBuffer(kComputeBufferAppend);
    const ComputeBufferID second = CreateBuffer(kComputeBufferCounter);
    DispatchAppend(first, 8);   // first counts 4
    DispatchAppend(second, 4);  // second counts 2 in the same slot; first's 4 saved
    // The slot now holds the other buffer's counter, so this count comes from the first buffer's
    // own 4-byte buffer.
    EXPECT_EQ(CountOf(first), 4u);
    DispatchAppend(first, 4);   // first back in the slot at 4, counts on to 6
    EXPECT_EQ(CountOf(first), 6u);
    // Taking the slot back for the first buffer saved this count of 2 in turn, so the exchange
    // works in both directions.
    EXPECT_EQ(CountOf(second), 2u);
}

TEST_F(ComputeCounterGLESTests, CopyCountCopiesNothingFromABufferWithoutCounterOrIntoTooSmallADestination)
{
    const ComputeBufferID plain = CreateBuffer(0);
    const ComputeBufferID counted = CreateBuffer(kComputeBufferAppend);
    DispatchAppend(counted, 4);
    const ComputeBufferID destination = CreateBuffer(0);
    // A mark of 7 differs from both the zero fill and the count of 2, so any stray write into the
    // destination shows.
    const std::vector<uint32_t> marks(kElements, 7u);
    m_Device->SetComputeBufferData(destination, marks.data(), marks.size() * sizeof(uint32_t));

    m_Device->CopyComputeBufferCount(plain, destination, 0);
    // Offset 8 x 4 - 2 = 30 lies inside the 32 bytes, but the 4 bytes of the count would end at
    // 34.
    m_Device->CopyComputeBufferCount(counted, destination, kElements * sizeof(uint32_t) - 2);
    m_Device->CopyComputeBufferCount(counted, 0, 0);
    EXPECT_EQ(ReadComputeBuffer(*m_Device, destination, kElements), marks);
    // Exactly one message, from the offset that does not fit; the source without a counter must
    // not log this one.
    EXPECT_EQ(m_Log.CountMessage("CopyCount: destination offset 30 is outside the buffer"), 1u);
    // The last word still fits.
    m_Device->CopyComputeBufferCount(counted, destination, (kElements - 1) * sizeof(uint32_t));
    EXPECT_EQ(ReadComputeBuffer(*m_Device, destination, kElements).back(), 2u);
}

// Two uniform blocks, the second at its own binding: values[i] = i * scale + bias.
constexpr const char* kConstantsShader = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
layout(std140, binding = 1) uniform Scale { uint scale; };
layout(std140, binding = 2) uniform Bias { uint bias; };
void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * scale + bias; }
)";

class ComputeConstantsGLESTests : public ComputeBufferProgramTest
{
protected:
    ComputeConstantsGLESTests() : ComputeBufferProgramTest(kConstantsShader) {}
    void SetUp() override
    {
        ComputeBufferProgramTest::SetUp();
        // The device fills m_Constants with the identifiers it picks, so this has to follow the
        // base SetUp that makes the device.
        m_Device->CreateComputeConstantBuffers(2, kSizes, m_Constants);
    }
    void TearDown() override
    {
        if (m_Device)
            m_Device->DestroyComputeConstantBuffers(2, m_Constants);
        ComputeBufferProgramTest::TearDown();
    }
    // Scale and bias, each 16 bytes of one block of data.
    std::vector<uint32_t> Run(uint32_t dirty, uint32_t scale, uint32_t bias, const int32_t* bindings = kBindings)
    {
        // Scale sits at byte 0 and bias at byte 16. The zeros pad each block to its 16 bytes.
        const uint32_t data[8] = {scale, 0, 0, 0, bias, 0, 0, 0};
        const uint32_t offsets[2] = {0, 16};
        // The upload and binding come before the dispatch that reads them. A clear dirty bit makes
        // the scale or bias argument meaningless, as its bytes are then ignored.
        m_Device->UpdateComputeConstantBuffers(2, m_Constants, dirty, kSizes, reinterpret_cast<const uint8_t*>(data),
                                               offsets, bindings);
        DispatchWriting();
        return ReadComputeBuffer(*m_Device, m_Buffer, kElements);
    }
    // The shader's formula on the CPU: a scale of 3 and a bias of 5 give 5, 8, 11 and so on up to
    // 26.
    static std::vector<uint32_t> Expected(uint32_t scale, uint32_t bias)
    {
        std::vector<uint32_t> values;
        for (uint32_t i = 0; i < kElements; ++i)
            values.push_back(i * scale + bias);
        return values;
    }

    // Each block holds one 4-byte uint, but is given 16 bytes, the std140 alignment of a block.
    static constexpr uint32_t kSizes[2] = {16, 16};
    // These have to match the bindings declared in the shader: Scale at 1, Bias at 2.
    static constexpr int32_t kBindings[2] = {1, 2};
    ComputeBufferID m_Constants[2] = {};
};

TEST_F(ComputeConstantsGLESTests, DirtyBuffersUploadTheirBytesFromTheirOffsetsAndEveryBufferIsBound)
{
    // The identifiers are checked here because 0 stands for no buffer, and two equal ones would
    // share storage.
    EXPECT_NE(m_Constants[0], 0u);
    EXPECT_NE(m_Constants[1], m_Constants[0]);
    EXPECT_EQ(Run(0x3, 3, 5), Expected(3, 5));
    // Only the bias is dirty: the scale buffer keeps 3 and is bound all the same.
    EXPECT_EQ(Run(0x2, 100, 9), Expected(3, 9));
    // Nothing dirty: both keep their values.
    EXPECT_EQ(Run(0x0, 100, 100), Expected(3, 9));
}

TEST_F(ComputeConstantsGLESTests, ABufferWithANegativeBindingPointIsNeitherUploadedNorBound)
{
    // Gives both buffers known contents, so a later upload of the scale would be noticed.
    Run(0x3, 2, 1);
    // Bit 0 of the mask below is set, yet the negative binding point takes precedence and the
    // scale of 100 is skipped.
    const int32_t scaleUnbound[2] = {-1, 2};
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    Run(0x3, 100, 4, scaleUnbound);
    // One upload, the bias's (into fresh storage or the old).
    EXPECT_EQ(counter.Count(kGLFunction_glBufferSubData) + counter.Count(kGLFunction_glBufferData), 1u);
    // With nothing dirty, the run shows what the buffers hold: the scale is still 2, not 100, and
    // the bias is the new 4, so the values run 4, 6, 8 and on.
    EXPECT_EQ(Run(0x0, 0, 0), Expected(2, 4));
}

TEST_F(ComputeConstantsGLESTests, DestroyingSetsTheIdentifiersToZeroAndForgetsTheBuffers)
{
    // Destroying overwrites the array with zeros, so the old identifiers have to be copied first
    // to be tried afterwards.
    ComputeBufferID copy[2] = {m_Constants[0], m_Constants[1]};
    // TearDown destroys the same array again; its entries are 0 by then and name no buffer.
    m_Device->DestroyComputeConstantBuffers(2, m_Constants);
    EXPECT_EQ(m_Constants[0], 0u);
    EXPECT_EQ(m_Constants[1], 0u);
    // Updating forgotten identifiers binds nothing.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    const uint32_t data[8] = {};
    const uint32_t offsets[2] = {0, 16};
    m_Device->UpdateComputeConstantBuffers(2, copy, 0x3, kSizes, reinterpret_cast<const uint8_t*>(data), offsets,
                                           kBindings);
    EXPECT_EQ(counter.Total(), 0u);
}

// values[i] = the i-th float of the matrix (column-major), and the integer vector after it.
constexpr const char* kUniformsShader = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
uniform mat4 _Matrix;
uniform ivec2 _Pair;
void main()
{
    uint i = gl_GlobalInvocationID.x;
    values[i] = i < 16u ? uint(_Matrix[i / 4u][i % 4u]) : uint(_Pair[i - 16u]);
}
)";

class ComputeUniformsGLESTests : public ComputeProgramTest
{
protected:
    ComputeUniformsGLESTests() : ComputeProgramTest(kUniformsShader) {}
    std::vector<uint32_t> Run()
    {
        const ComputeBufferID buffer = m_Device->CreateComputeBufferID();
        // A new zeroed buffer per run, so the values read come from this dispatch and not from an
        // earlier one.
        m_Device->CreateComputeBuffer(buffer, kValues, sizeof(uint32_t), 0);
        ComputeResourceBindings resources;
        resources.randomWrites.push_back({buffer, 0});
        m_Device->UpdateComputeResources(resources);
        m_Device->DispatchComputeProgram(m_Program, kValues / 4, 1, 1);
        std::vector<uint32_t> values = ReadComputeBuffer(*m_Device, buffer, kValues);
        m_Device->DestroyComputeBuffer(buffer);
        return values;
    }
    ComputeUniformDesc Uniform(const char* name, int32_t type, int32_t rows, int32_t columns)
    {
        // Uniform locations belong to the GL program, so its name is needed. The cast throws, and
        // the test fails, if the device hands out another kind of program.
        const uint32_t program = dynamic_cast<ComputeProgramGLES&>(*m_Program).program;
        // The fields are the name identifier, type, location, array size, rows and columns. The
        // setter goes by location, so the name identifier stays at -1.
        return {-1, type, glGetUniformLocation(program, name), 1, rows, columns};
    }

    // The matrix takes words 0 to 15 and the pair 16 and 17; 20 rounds that up to whole groups of
    // 4.
    static constexpr uint32_t kValues = 20;
};

TEST_F(ComputeUniformsGLESTests, AUniformIsSetFromAsManyElementsAsItHasAndRefusedWithFewer)
{
    struct Case
    {
        const char* what;
        size_t floats;
        bool set;
        const char* message;
    };
    // The order matters: the refused case needs a case before it that was set, because the check
    // then expects that round's values to remain.
    const Case cases[] = {
        {"exactly 16", 16, true, nullptr},
        {"20 for 16",  20, true,
         "ComputeShader: Trying to set uniform with 20 elements whereas only 16 were expected. The excess data is "
         "being discarded."},
        {"12 for 16",  12, false,
         "ComputeShader: Trying to set uniform with 12 elements whereas 16 were expected. Could not set uniform."},
    };
    const ComputeUniformDesc matrix = Uniform("_Matrix", kComputeUniformFloat, 4, 4);
    ASSERT_GE(matrix.location, 0);
    uint32_t round = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        // Rounds start at 1, so the values are 100 to 115, then 200 to 215, and the refused 300s
        // never reach the program.
        ++round;
        std::vector<float> data;
        for (size_t i = 0; i < c.floats; ++i)
            data.push_back(float(round * 100 + i));
        // The size is in bytes: 20 floats are 80 bytes, or 20 elements, against 4 x 4 x 1 = 16
        // that the uniform holds.
        m_Device->SetComputeUniform(m_Program, matrix, data.size() * sizeof(float), data.data());
        const std::vector<uint32_t> values = Run();
        // A refused value leaves the previous round's.
        const uint32_t base = c.set ? round * 100 : (round - 1) * 100;
        // In the third round nothing was set, so the base is (3 - 1) x 100 = 200, what the second
        // round left in the program.
        for (uint32_t i = 0; i < 16; ++i)
            EXPECT_EQ(values[i], base + i) << i;
        // The total is checked as well as the text, so an extra message of any other kind fails
        // the case.
        EXPECT_EQ(m_Log.GetMessages().size(), c.message ? 1u : 0u);
        if (c.message)
        {
            EXPECT_EQ(m_Log.CountMessage(c.message), 1u);
        }
    }
}

TEST_F(ComputeUniformsGLESTests, IntegerVectorsGoThroughTheIntegerSetterAndShapesWithoutOneSetNothing)
{
    const int32_t pair[2] = {-3, 41};
    // A column vector of two is described as 2 rows by 1 column; the reversed shape below is the
    // one without a setter.
    m_Device->SetComputeUniform(m_Program, Uniform("_Pair", kComputeUniformInt, 2, 1), sizeof(pair), pair);
    std::vector<uint32_t> values = Run();
    // The shader stores uint(-3), which wraps to 4294967293. A value sent through a float setter
    // would not arrive as this.
    EXPECT_EQ(values[16], uint32_t(-3));
    EXPECT_EQ(values[17], 41u);
    // A float row vector of two columns has no setter.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    const float row[2] = {1, 2};
    // Uniform looks the location up by calling GL directly rather than through the wrapper, so the
    // lookup does not disturb the count of zero.
    m_Device->SetComputeUniform(m_Program, Uniform("_Pair", kComputeUniformFloat, 1, 2), sizeof(row), row);
    EXPECT_EQ(counter.Total(), 0u);
}

// The vertex stage of the draws below: positions through the combined matrix.
constexpr const char* kDrawVertexStage310 = R"(#version 310 es
#ifdef VERTEX
in vec4 _glesVertex;
uniform mat4 glstate_matrix_mvp;
void main() { gl_Position = glstate_matrix_mvp * _glesVertex; }
#endif
)";
// A draw that writes its colour into the image at unit 0 at each fragment's position.
const std::string kImageWriteDrawShader = std::string(kDrawVertexStage310) + R"(#ifdef FRAGMENT
precision mediump float;
layout(rgba8, binding = 0) writeonly uniform highp image2D _Marks;
uniform vec4 _Color;
out vec4 colour;
void main()
{
    imageStore(_Marks, ivec2(gl_FragCoord.xy), _Color);
    colour = vec4(0.0);
}
#endif
)";
// A draw that appends each fragment's index (x + 16 y) through the block's counter.
const std::string kAppendDrawShader = std::string(kDrawVertexStage310) + R"(#ifdef FRAGMENT
precision mediump float;
layout(std430, binding = 0) buffer Marks { uint marks[]; };
layout(binding = 0, offset = 0) uniform atomic_uint Marks_counter;
out vec4 colour;
void main()
{
    marks[atomicCounterIncrement(Marks_counter)] = uint(gl_FragCoord.x) + 16u * uint(gl_FragCoord.y);
    colour = vec4(1.0);
}
#endif
)";
// One append per fragment needs this many elements. The shader's index x + 16 y numbers the
// fragments without gaps only for a target 16 wide, so the two have to change together.
constexpr uint32_t kTargetFragments = kTargetSize * kTargetSize;

// Draws over the whole target with random-write targets set on the device.
class DrawRandomWriteGLESTests : public ComputeImageGLESTests
{
protected:
    void SetUp() override
    {
        ComputeImageGLESTests::SetUp();
        m_Device->SetWorldMatrix(Matrix4x4f::identity);
        m_Device->SetViewMatrix(Matrix4x4f::identity);
        m_Device->SetProjectionMatrix(Matrix4x4f::identity);
        // Held by pointer because it needs the device, which exists only once the base SetUp has
        // run.
        m_Square = std::make_unique<TestVertexBuffer>(
            *m_Device, std::vector<float>{-1, -1, 0, -1, 1, 0, 1, -1, 0, 1, 1, 0});
    }
    void TearDown() override
    {
        if (m_Device)
        {
            // The targets stay set on the device until cleared, so they are dropped before the
            // buffer they name is destroyed.
            m_Device->ClearRandomWriteTargets();
            m_Device->DestroyComputeBuffer(m_Marks);
            // Set only in tests that called StartAppending.
            if (m_Appending)
                Destroy(m_Appending);
        }
        // The vertex buffer was made with the device, so it is released before the base TearDown
        // ends the device.
        m_Square.reset();
        ComputeImageGLESTests::TearDown();
    }
    // An append buffer of one element per fragment as the random-write target at the index, and
    // the program appending to it.
    TestProgram& StartAppending(int32_t index)
    {
        // Meant to be called once per test, since a second call would replace the identifier that
        // TearDown destroys.
        m_Marks = m_Device->CreateComputeBufferID();
        m_Device->CreateComputeBuffer(m_Marks, kTargetFragments, sizeof(uint32_t), kComputeBufferAppend);
        m_Appending = BuildDrawProgram(kAppendDrawShader);
        // The index doubles as the storage binding: the draw binds the buffer only if its program
        // has a buffer entry there. The target then applies to each following draw until it is
        // cleared.
        m_Device->SetRandomWriteTargetBuffer(index, m_Marks);
        return *m_Appending;
    }
    std::unique_ptr<TestProgram> BuildDrawProgram(const std::string& source, Vector4Values colour = {0, 0, 0, 0})
    {
        PropertySheet sheet;
        sheet.SetVector("_Color", colour);
        auto program = Build(source, sheet);
        // An ASSERT can't be used in a function that returns a value, so a failed build is
        // reported here and the program is returned all the same.
        EXPECT_TRUE(program->program && program->program->IsSupported());
        return program;
    }
    void DrawWith(TestProgram& program)
    {
        // The random-write targets need no step here: the device binds them itself inside
        // DrawBuffers, ahead of the flush.
        program.Apply(*m_Device);
        const VertexStream stream{m_Square->buffer, 3 * sizeof(float)};
        DrawBuffersRange range;
        range.topology = kPrimitiveTriangleStrip;
        range.vertexCount = 4;
        m_Device->DrawBuffers(nullptr, &stream, 1, &range, 1, m_Device->GetVertexDeclaration(PositionLayout()),
                              *program.output.channels);
    }
    uint32_t CountOf(ComputeBufferID buffer)
    {
        const ComputeBufferID destination = m_Device->CreateComputeBufferID();
        m_Device->CreateComputeBuffer(destination, 1, sizeof(uint32_t), 0);
        // Copying the count and reading it back may issue barriers at once, so a count taken while
        // a recorder is alive can add entries to its list.
        m_Device->CopyComputeBufferCount(buffer, destination, 0);
        const uint32_t count = ReadComputeBuffer(*m_Device, destination, 1)[0];
        m_Device->DestroyComputeBuffer(destination);
        return count;
    }

    std::unique_ptr<TestVertexBuffer> m_Square;
    ComputeBufferID m_Marks = 0;
    std::unique_ptr<TestProgram> m_Appending;
};

TEST_F(DrawRandomWriteGLESTests, ADrawWritesItsImageTargetAndTheNextWriteAndTheNextSampleEachWaitForIt)
{
    const TextureID marks = CreateRenderTexture(kRenderTextureARGB32);
    auto writer = BuildDrawProgram(kImageWriteDrawShader, {0.0f, 1.0f, 0.0f, 1.0f});
    PropertySheet none;
    auto sampler = Build(kSampleImageShader, none);
    m_Device->SetRandomWriteTargetTexture(0, marks);
    EXPECT_TRUE(m_Device->HasActiveRandomWriteTarget());

    BarrierBitsRecorder barriers(m_Device->GetGLWrapper());
    DrawWith(*writer);
    // No shader has written the new texture yet, so binding it as an image leaves nothing pending.
    EXPECT_TRUE(barriers.Bits().empty());
    // A second draw writing the same image waits for the first's writes.
    DrawWith(*writer);
    EXPECT_EQ(barriers.Bits(), std::vector<uint32_t>{GL_SHADER_IMAGE_ACCESS_BARRIER_BIT});

    // Otherwise the sampling draw would bind the image for writing again and add an image-access
    // barrier of its own.
    m_Device->ClearRandomWriteTargets();
    EXPECT_FALSE(m_Device->HasActiveRandomWriteTarget());
    DrawSampling(*sampler, m_Square->buffer, marks);
    // The kinds are tracked apart: the image-access barrier came before the second draw's writes
    // and is no texture-fetch barrier, so sampling still needs one.
    EXPECT_EQ(barriers.Bits(),
              (std::vector<uint32_t>{GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_TEXTURE_FETCH_BARRIER_BIT}));
    ExpectPixelNear(ReadPixel(kTargetSize / 2, kTargetSize / 2), Pixel{0, 255, 0, 255}, 1);
    ExpectPixelNear(ReadPixel(0, kTargetSize - 1), Pixel{0, 255, 0, 255}, 1);
    Destroy(writer);
    Destroy(sampler);
}

TEST_F(DrawRandomWriteGLESTests, ABufferTargetCountsFromZeroAtEveryDrawAndItsWritesAreWaitedFor)
{
    // Index 0 matches the binding of the Marks block in the shader, so the buffer and its counter
    // get bound.
    TestProgram& program = StartAppending(0);
    BarrierBitsRecorder barriers(m_Device->GetGLWrapper());
    DrawWith(program);
    EXPECT_TRUE(barriers.Bits().empty());
    DrawWith(program);
    // Setting the counter to 0 waits for the first draw's counting; the draw then waits for the
    // storage and the counter the first draw wrote, in one barrier.
    EXPECT_EQ(barriers.Bits(), (std::vector<uint32_t>{GL_BUFFER_UPDATE_BARRIER_BIT,
                                                      GL_SHADER_STORAGE_BARRIER_BIT | GL_ATOMIC_COUNTER_BARRIER_BIT}));
    // The count is that of one draw after two, because each draw sets the counter back to 0 first.
    EXPECT_EQ(CountOf(m_Marks), kTargetFragments);
    // Counting waited for the counter; the next draw waits again for the storage only.
    DrawWith(program);
    // Only the last entry is compared, since the count taken above may have recorded barriers of
    // its own.
    EXPECT_EQ(barriers.Bits().back(), uint32_t(GL_SHADER_STORAGE_BARRIER_BIT));
    EXPECT_EQ(CountOf(m_Marks), kTargetFragments);

    // Fragments append in no fixed order. Once sorted, the list has to be 0, 1, 2 and so on, which
    // proves that each fragment appended exactly once, also along the edge shared by the two
    // triangles.
    std::vector<uint32_t> written = ReadComputeBuffer(*m_Device, m_Marks, kTargetFragments);
    std::sort(written.begin(), written.end());
    // ASSERT stops at the first wrong element instead of printing a failure for each fragment.
    for (uint32_t i = 0; i < kTargetFragments; ++i)
        ASSERT_EQ(written[i], i);
    ExpectPixelNear(ReadPixel(3, 3), Pixel{255, 255, 255, 255}, 0);
}

TEST_F(DrawRandomWriteGLESTests, ABufferTargetAtAnIndexTheProgramHasNoBufferForIsNotBound)
{
    // The shader's only block is at binding 0, so index 1 has no entry to match.
    TestProgram& program = StartAppending(1);
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    DrawWith(program);
    // Zero calls rules out the shared counter buffer as well as the data, since both would be
    // bound by this function.
    EXPECT_EQ(counter.Count(kGLFunction_glBindBufferBase), 0u);
    EXPECT_EQ(ReadComputeBuffer(*m_Device, m_Marks, 1)[0], 0u);
}

// A dispatch writes the arguments of an indirect draw (4 vertices, 1 instance); the draw places
// the four vertices of a square over the whole target from their index alone.
constexpr const char* kIndirectArgumentsShader = R"(#version 310 es
layout(local_size_x = 1) in;
layout(std430, binding = 0) buffer Arguments { uint arguments[4]; };
void main() { arguments[0] = 4u; arguments[1] = 1u; arguments[2] = 0u; arguments[3] = 0u; }
)";
// Needs no vertex buffer: indices 0 to 3 give x = -1, -1, 1, 1 from the division by 2 and y = -1,
// 1, -1, 1 from the remainder, the corner order of a strip.
constexpr const char* kVertexIndexSquareShader = R"(#version 310 es
#ifdef VERTEX
void main() { gl_Position = vec4(float(gl_VertexID / 2) * 2.0 - 1.0, float(gl_VertexID % 2) * 2.0 - 1.0, 0.0, 1.0); }
#endif
#ifdef FRAGMENT
precision mediump float;
uniform vec4 _Color;
out vec4 colour;
void main() { colour = _Color; }
#endif
)";

TEST_F(DrawRandomWriteGLESTests, AnIndirectDrawReadsArgumentsADispatchWroteAfterOneCommandBarrier)
{
    // A second compute program next to the fixture's, with a single invocation that writes the
    // four argument words.
    ComputeProgram* writer = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(kIndirectArgumentsShader),
                                                            std::strlen(kIndirectArgumentsShader));
    ASSERT_NE(writer, nullptr);
    const ComputeBufferID arguments = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBuffer(arguments, 4, sizeof(uint32_t), kComputeBufferDrawIndirect);
    ComputeResourceBindings bindings;
    bindings.randomWrites.push_back({arguments, 0});
    m_Device->UpdateComputeResources(bindings);
    m_Device->DispatchComputeProgram(writer, 1, 1, 1);

    auto square = BuildDrawProgram(kVertexIndexSquareShader, {0.0f, 0.0f, 1.0f, 1.0f});
    // Applied once for both indirect draws; the program stays current between them.
    square->Apply(*m_Device);
    BarrierBitsRecorder barriers(m_Device->GetGLWrapper());
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangleStrip, arguments, 0);
    ASSERT_EQ(barriers.Bits().size(), 1u);
    // Tests for the bit instead of the exact value, because other pending kinds may go out in the
    // same call. The command bit 0x40 is in the indirect mask 0x3C6F but not in the draw mask
    // 0x3C2F.
    EXPECT_NE(barriers.Bits()[0] & GL_COMMAND_BARRIER_BIT, 0u);
    ExpectPixelNear(ReadPixel(kTargetSize / 2, kTargetSize / 2), Pixel{0, 0, 255, 255}, 1);
    ExpectPixelNear(ReadPixel(0, kTargetSize - 1), Pixel{0, 0, 255, 255}, 1);
    // Nothing wrote the arguments since: the next draw needs no barrier.
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangleStrip, arguments, 0);
    EXPECT_EQ(barriers.Bits().size(), 1u);
    // No buffer, or one the device does not know: nothing reaches GL.
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangleStrip, 0, 0);
    // An identifier far past the last one handed out names no buffer.
    m_Device->DrawNullGeometryIndirect(kPrimitiveTriangleStrip, arguments + 1000, 0);
    EXPECT_EQ(counter.Total(), 0u);
    Destroy(square);
    m_Device->DestroyComputeBuffer(arguments);
    m_Device->DestroyComputeProgram(writer);
}

// One resource of every kind the reflection hands to the compute shader.
constexpr const char* kResourcesShader = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
layout(binding = 0, offset = 0) uniform atomic_uint Data_counter;
layout(std140) uniform Params { vec4 _Offset; uint _Count; };
uniform float _Scale;
uniform ivec2 _Pair;
uniform highp sampler2D _Source;
layout(rgba8, binding = 1) writeonly uniform highp image2D _Target;
void main()
{
    uint i = gl_GlobalInvocationID.x;
    values[i] = uint(_Offset.y) + _Count * i + uint(_Scale) + uint(_Pair.x) + uint(texelFetch(_Source, ivec2(0), 0).x);
    atomicCounterIncrement(Data_counter);
    imageStore(_Target, ivec2(i, 0), vec4(1.0));
}
)";

class ComputeResourcesGLESTests : public ComputeProgramTest
{
protected:
    ComputeResourcesGLESTests() : ComputeProgramTest(kResourcesShader) {}
    // The reflection lists resources by name identifier, so expected names go through the same
    // lookup before comparing.
    static int32_t Name(const char* name) { return ResolveTestPropertyName(name); }
    // Returns a pointer into the resource lists, valid until they change, or null when the program
    // has no such uniform.
    static const ComputeUniformDesc* FindUniform(const ComputeProgramResources& resources, const char* name)
    {
        for (const ComputeUniformDesc& uniform : resources.uniforms)
            if (uniform.nameID == Name(name))
                return &uniform;
        return nullptr;
    }
};

TEST_F(ComputeResourcesGLESTests, ReflectionListsEveryResourceAndTheBlockLayoutUploadsWhatTheProgramReads)
{
    ComputeProgramResources resources;
    // With preserve off, the empty lists are filled with new entries from the program.
    m_Device->ResolveComputeProgramResources(m_Program, resources, false);

    const ComputeUniformDesc* scale = FindUniform(resources, "_Scale");
    const ComputeUniformDesc* pair = FindUniform(resources, "_Pair");
    ASSERT_TRUE(scale && pair);
    EXPECT_EQ(scale->type, kComputeUniformFloat);
    EXPECT_EQ(std::make_pair(scale->rows, scale->columns), std::make_pair(1, 1));
    EXPECT_EQ(pair->type, kComputeUniformInt);
    EXPECT_EQ(std::make_pair(pair->rows, pair->columns), std::make_pair(2, 1));
    EXPECT_GE(pair->location, 0);

    ASSERT_EQ(resources.constantBuffers.size(), 1u);
    const ComputeProgramResources::ConstantBuffer& params = resources.constantBuffers[0];
    EXPECT_EQ(params.nameID, Name("Params"));
    // The vec4 takes bytes 0 to 15 and the uint 16 to 19, so 20 is the least. GL may report a size
    // rounded up, hence no exact value.
    EXPECT_GE(params.size, 20);
    ASSERT_EQ(params.members.size(), 2u);
    ASSERT_EQ(resources.uniformBlocks.size(), 1u);
    EXPECT_EQ(resources.uniformBlocks[0].nameID, Name("Params"));

    ASSERT_EQ(resources.textures.size(), 1u);
    EXPECT_EQ(resources.textures[0].nameID, Name("_Source"));
    // The shader gives the sampler no binding; the unit is the one the reflection assigned.
    EXPECT_EQ(resources.textures[0].unit, 0);
    ASSERT_EQ(resources.buffers.size(), 1u);
    EXPECT_EQ(resources.buffers[0].nameID, Name("Data"));
    EXPECT_EQ(resources.buffers[0].binding, 0);
    EXPECT_EQ(resources.counters.size(), 1u);
    ASSERT_EQ(resources.randomWriteTextures.size(), 1u);
    EXPECT_EQ(resources.randomWriteTextures[0].nameID, Name("_Target"));
    EXPECT_EQ(resources.randomWriteTextures[0].binding, 1);

    // The members' offsets place the values in the block's bytes.
    std::vector<uint8_t> bytes(size_t(params.size), 0);
    for (const ComputeUniformDesc& member : params.members)
    {
        if (member.nameID == Name("_Offset"))
        {
            // For a member of a block, `location` is the byte offset within the block. Only y is
            // used by the shader: it becomes the constant 40.
            const float offset[4] = {0.0f, 40.0f, 0.0f, 0.0f};
            std::memcpy(bytes.data() + member.location, offset, sizeof(offset));
        }
        else
        {
            const uint32_t count = 3;
            std::memcpy(bytes.data() + member.location, &count, sizeof(count));
        }
    }
    ComputeBufferID constants = 0;
    const uint32_t size = uint32_t(params.size), offset = 0;
    m_Device->CreateComputeConstantBuffers(1, &size, &constants);
    // The mask 1 marks the only buffer dirty. The shader declares no binding for Params, so the
    // binding point has to come from the reflection.
    m_Device->UpdateComputeConstantBuffers(1, &constants, 1, &size, bytes.data(), &offset,
                                           &resources.uniformBlocks[0].binding);
    const ComputeBufferID data = m_Device->CreateComputeBufferID();
    m_Device->CreateComputeBuffer(data, kElements, sizeof(uint32_t), 0);
    ComputeResourceBindings bindings;
    bindings.randomWrites.push_back({data, resources.buffers[0].binding});
    m_Device->UpdateComputeResources(bindings);
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    std::vector<uint32_t> expected;
    for (uint32_t i = 0; i < kElements; ++i)
        expected.push_back(40 + 3 * i);
    EXPECT_EQ(ReadComputeBuffer(*m_Device, data, kElements), expected);
    m_Device->DestroyComputeBuffer(data);
    m_Device->DestroyComputeConstantBuffers(1, &constants);
}

TEST_F(ComputeResourcesGLESTests, PreservingKeepsTheEntriesGivesThemTheProgramsBindingsAndDropsBuffersItLacks)
{
    ComputeProgramResources resources;
    resources.textures.push_back({Name("_Source"), 7, 3});
    // The upper 16 bits are there to be kept and the lower ones to be replaced: 0x00050009 becomes
    // 0x00050000, since the program has Data at binding 0.
    resources.buffers.push_back({Name("Data"), int32_t(0x00050009)});
    resources.buffers.push_back({Name("Gone"), 4});
    // One counter entry for each buffer entry. Dropping "Gone" has to drop its counter too, which
    // leaves one.
    resources.counters.resize(2);
    resources.randomWriteTextures.push_back({Name("_Target"), 6});
    resources.uniformBlocks.push_back({Name("Stale"), 3});
    m_Device->ResolveComputeProgramResources(m_Program, resources, true);

    ASSERT_EQ(resources.textures.size(), 1u);
    EXPECT_EQ(resources.textures[0].unit, 0);
    // The old sampler of 3 does not survive: preserving keeps the entry, while its unit and
    // sampler come from the program.
    EXPECT_EQ(resources.textures[0].sampler, -1);
    ASSERT_EQ(resources.buffers.size(), 1u);
    EXPECT_EQ(resources.buffers[0].nameID, Name("Data"));
    EXPECT_EQ(resources.buffers[0].binding, 0x00050000);
    EXPECT_EQ(resources.counters.size(), 1u);
    ASSERT_EQ(resources.randomWriteTextures.size(), 1u);
    EXPECT_EQ(resources.randomWriteTextures[0].binding, 1);
    // Block bindings are always listed anew.
    ASSERT_EQ(resources.uniformBlocks.size(), 1u);
    EXPECT_EQ(resources.uniformBlocks[0].nameID, Name("Params"));
}
}  // namespace
