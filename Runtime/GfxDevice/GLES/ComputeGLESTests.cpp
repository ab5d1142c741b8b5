// Compute on the OpenGL ES device: a dispatch writes a storage buffer or an image, and the
// barriers that a later read and a later draw need are issued once, only after a write.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "Runtime/GfxDevice/GLES/ComputeGLES.h"
#include "Runtime/GfxDevice/GLES/GLCallCounterGLES.h"
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
using namespace glesdrawtest;

constexpr const char* kFillShader = R"(#version 310 es
layout(local_size_x = 4) in;
layout(std430, binding = 0) buffer Data { uint values[]; };
void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 3u + 1u; }
)";
constexpr uint32_t kElements = 8;
constexpr const char* kImageFillShader = R"(#version 310 es
layout(local_size_x = 4, local_size_y = 4) in;
layout(rgba8, binding = 0) writeonly uniform highp image2D image;
void main() { imageStore(image, ivec2(gl_GlobalInvocationID.xy), vec4(1.0, 0.5, 0.25, 1.0)); }
)";

// The device at a level with compute shaders and one compute program of the source.
class ComputeProgramTest : public DeviceDrawTest
{
protected:
    explicit ComputeProgramTest(const char* source) : m_Source(source) {}
    void SetUp() override
    {
        DeviceDrawTest::SetUp();
        ASSERT_TRUE(GetGraphicsCaps().hasComputeShaders);
        m_Program = m_Device->CreateComputeProgram(reinterpret_cast<const uint8_t*>(m_Source), std::strlen(m_Source));
        ASSERT_NE(m_Program, nullptr);
    }
    void TearDown() override
    {
        if (m_Device)
            m_Device->DestroyComputeProgram(m_Program);
        DeviceDrawTest::TearDown();
    }

    const char* m_Source;
    ComputeProgram* m_Program = nullptr;
};

class ComputeGLESTests : public ComputeProgramTest
{
protected:
    ComputeGLESTests() : ComputeProgramTest(kFillShader) {}
    void SetUp() override
    {
        ComputeProgramTest::SetUp();
        m_Buffer = m_Device->CreateComputeBufferID();
        m_Device->CreateComputeBuffer(m_Buffer, kElements, sizeof(uint32_t), 0);
    }
    void TearDown() override
    {
        if (m_Device)
            m_Device->DestroyComputeBuffer(m_Buffer);
        ComputeProgramTest::TearDown();
    }
    void DispatchFill()
    {
        ComputeResourceBindings bindings;
        bindings.randomWrites.push_back({m_Buffer, 0});
        m_Device->UpdateComputeResources(bindings);
        m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    }
    std::vector<uint32_t> ReadBack()
    {
        std::vector<uint32_t> values(kElements, 0xFFFFFFFFu);
        m_Device->GetComputeBufferData(m_Buffer, values.data(), values.size() * sizeof(uint32_t));
        return values;
    }

    ComputeBufferID m_Buffer = 0;
};

TEST_F(ComputeGLESTests, ABufferStartsZeroedAndReadsWithoutBarrierBeforeAnyWrite)
{
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    EXPECT_EQ(ReadBack(), std::vector<uint32_t>(kElements, 0u));
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 0u);
}

TEST_F(ComputeGLESTests, ADispatchWritesTheBufferAndTheReadIssuesOneBufferUpdateBarrier)
{
    DispatchFill();
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    std::vector<uint32_t> expected;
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
    DispatchFill();
    // Bound for reading by a second dispatch: its flush issues the storage barrier once.
    ComputeResourceBindings reading;
    reading.buffers.push_back({m_Buffer, 0, -1, 0});
    m_Device->UpdateComputeResources(reading);
    EXPECT_EQ(m_Device->GetFrameStats().apiDrawCalls, 0);
    GLCallCounterGLES counter(m_Device->GetGLWrapper());
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
    m_Device->UpdateComputeResources(reading);
    m_Device->DispatchComputeProgram(m_Program, kElements / 4, 1, 1);
    EXPECT_EQ(counter.Count(kGLFunction_glMemoryBarrier), 1u);
}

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
    explicit BarrierBitsRecorder(GLWrapperGLES& api) : m_Api(api), m_Saved(api.gl.glMemoryBarrier)
    {
        s_Forward = m_Saved;
        s_Bits.clear();
        api.gl.glMemoryBarrier = &Record;
    }
    ~BarrierBitsRecorder() { m_Api.gl.glMemoryBarrier = m_Saved; }
    const std::vector<uint32_t>& Bits() const { return s_Bits; }

private:
    static void Record(GLbitfield bits)
    {
        s_Bits.push_back(bits);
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
        if (m_Device)
            for (RenderSurfaceBase*& surface : m_Surfaces)
                m_Device->DestroyRenderSurface(surface);
        ComputeProgramTest::TearDown();
    }
    TextureID CreateRenderTexture(int32_t format)
    {
        const TextureID texture = m_Device->CreateTextureID();
        m_Surfaces.push_back(m_Device->CreateRenderColorSurface(texture, kTargetSize, kTargetSize, 1, 1,
                                                                kRenderSurfaceDimension2D, format, 0));
        return texture;
    }
    void DispatchImageFill(TextureID texture)
    {
        ComputeResourceBindings bindings;
        bindings.randomWrites.push_back({uint32_t(texture), kImageUnit0});
        m_Device->UpdateComputeResources(bindings);
        m_Device->DispatchComputeProgram(m_Program, kTargetSize / 4, kTargetSize / 4, 1);
    }
    // A quad over the whole target sampling the texture on unit 0.
    void DrawSampling(TestProgram& program, VertexBuffer* square, TextureID texture)
    {
        program.Apply(*m_Device);
        const GfxTextureBinding binding{0, -1, texture};
        m_Device->SetTextures(kShaderStageFragment, 1, &binding);
        const VertexStream stream{square, 3 * sizeof(float)};
        DrawBuffersRange range;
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
    EXPECT_EQ(barriers.Bits(), std::vector<uint32_t>{GL_TEXTURE_FETCH_BARRIER_BIT});
    ExpectPixelNear(ReadPixel(kTargetSize / 2, kTargetSize / 2), Pixel{255, 128, 64, 255}, 1);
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
    ASSERT_TRUE(m_Device->UploadTexture2D(uploaded, kRenderSurfaceDimension2D, rgba, sizeof(rgba), 1, 1,
                                          kTexFormatRGBA32, 1, 0));
    struct Case
    {
        const char* what;
        TextureID texture;
        uint64_t binds;
        size_t warnings;
    };
    const Case cases[] = {
        {"an image format", CreateRenderTexture(kRenderTextureARGB32), 1, 0},
        {"a format with no image form", CreateRenderTexture(kRenderTextureDesktopOnly), 0, 1},
        {"no render texture", uploaded, 0, 0},
        {"no texture", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        m_Log.Clear();
        GLCallCounterGLES counter(m_Device->GetGLWrapper());
        DispatchImageFill(c.texture);
        EXPECT_EQ(counter.Count(kGLFunction_glBindImageTexture), c.binds);
        EXPECT_EQ(m_Log.CountMessage("Bad render texture format for random writes: Not supported as GL image unit "
                                     "format."),
                  c.warnings);
    }
    m_Device->DeleteTexture(uploaded);
}
}  // namespace
