/*
 * Builds a small GLSL program for the context's API level and uses it to draw a texture over the
 * current viewport. The shader texts are put together from a version line, a block of macros that
 * hides the dialect, and an output expression. Create has to succeed before Blit draws; BlitFull
 * and BlitRect only work out the offset and scale and hand over to Blit, BlitRect also swapping
 * the viewport and scissor test around it. The fixed render states are taken from the device on
 * the first Blit and kept until the record is emptied.
 */
#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GLES/DeviceStateGLES.h"
#include "Runtime/GfxDevice/GLES/FramebufferManagerGLES.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GLES/GfxDeviceGLES.h"

namespace
{
constexpr int32_t kBlitVertexStage = 0;
constexpr int32_t kBlitFragmentStage = 4;
constexpr uint32_t kBlitVertexAttribute = 0;
constexpr int32_t kBlitFloatType = 0;
constexpr int32_t kBlitTriangles = 0;

// GLSL takes a version line only at the very start of a shader, so callers print this first.
// OpenGL ES 2 gets an empty line, since a shader without a version is read as GLSL ES 1.00.
const char* VersionLine(int32_t level)
{
    if (IsGLES3Level(level))
        return "#version 300 es";
    return IsGLES2Level(level) ? "" : "#version 150";
}

// DECLARE_FRAG_COLOR is defined only outside OpenGL ES 2, where the built-in gl_FragColor needs no
// declaration; FragmentSource tests for it with #ifdef.
const char* Definitions(int32_t level)
{
    if (IsGLES2Level(level))
        return "#define ATTRIBUTE_IN attribute\n#define VARYING_IN varying\n#define VARYING_OUT varying\n"
               "#define FRAG_COLOR gl_FragColor\n#define SAMPLE_TEXTURE_2D texture2D\n";
    return "#define ATTRIBUTE_IN in\n#define VARYING_IN in\n#define VARYING_OUT out\n"
           "#define DECLARE_FRAG_COLOR out vec4 fragColor\n#define FRAG_COLOR fragColor\n"
           "#define SAMPLE_TEXTURE_2D texture\n";
}

// The expression refers to "c", the sampled colour in main(), and to LinearToSRGB, so the text
// around it must be built with the same linearToSRGB flag. Alpha is never converted.
const char* OutputExpression(int32_t output, bool linearToSRGB)
{
    if (output == kBlitOutputOpaque)
        return linearToSRGB ? "vec4(LinearToSRGB(c.rgb), 1.0)" : "vec4(c.rgb, 1.0)";
    return linearToSRGB ? "vec4(LinearToSRGB(c.rgb), c.a)" : "c";
}

// Three vertices (x, y, u, v) of a triangle twice the viewport's size in each direction.
constexpr float kBlitTriangle[] = {-1.0f, 3.0f, 0.0f, 2.0f, -1.0f, -1.0f, 0.0f, 0.0f, 3.0f, -1.0f, 2.0f, 0.0f};
constexpr uint16_t kBlitIndices[] = {0, 1, 2};
} // namespace

// One attribute carries both the position (xy) and the texture coordinates (zw). With an offset of
// (0.25, 0.5) and a scale of (0.5, 0.25), the viewport corner at (1, 1) samples (0.75, 0.75).
std::string BlitProgramGLES::VertexSource(int32_t level)
{
    return FormatString("%s\n%s\nprecision highp float;\nATTRIBUTE_IN vec4 vertex;\nuniform vec4 uvOffsetAndScale;\n"
                        "VARYING_OUT vec2 texCoord;\nvoid main()\n{\n    gl_Position = vec4(vertex.xy, 0.0, 1.0);\n"
                        "    texCoord = vertex.zw * uvOffsetAndScale.zw + uvOffsetAndScale.xy;\n}\n",
                        VersionLine(level), Definitions(level));
}

std::string BlitProgramGLES::FragmentSource(int32_t level, int32_t output, bool linearToSRGB)
{
    // step() picks the curve per channel: 0.002 is below the threshold and becomes 0.002 * 12.92 =
    // 0.02584, while 0.5 takes the power branch and becomes about 0.735.
    const char* conversion =
        linearToSRGB ? "vec3 LinearToSRGB(vec3 c)\n{\n    return mix(c * 12.92, pow(c, vec3(0.41666)) * 1.055 - "
                       "vec3(0.055), step(vec3(0.003130), c));\n}\n"
                     : "";
    return FormatString("%s\n%s\nprecision mediump float;\nVARYING_IN vec2 texCoord;\n#ifdef DECLARE_FRAG_COLOR\n"
                        "    DECLARE_FRAG_COLOR;\n#endif\nuniform sampler2D tex;\n%svoid main()\n{\n"
                        "    vec4 c = SAMPLE_TEXTURE_2D(tex, texCoord);\n    FRAG_COLOR = %s;\n}\n",
                        VersionLine(level), Definitions(level), conversion, OutputExpression(output, linearToSRGB));
}

bool BlitProgramGLES::Create(GLWrapperGLES& api, int32_t output, bool linearToSRGB)
{
    // An existing program is kept whatever output and conversion are asked for; changing them
    // takes a Destroy first.
    if (m_Program != 0)
        return true;
    const int32_t level = api.GetLevel();
    uint32_t vertex = api.CompileShader(kBlitVertexStage, VertexSource(level).c_str());
    uint32_t fragment = api.CompileShader(kBlitFragmentStage, FragmentSource(level, output, linearToSRGB).c_str());
    m_Program = api.CreateProgram(vertex, 0, 0, 0, fragment);
    // An attribute location takes effect at the next link, so this must stay ahead of LinkProgram.
    // Blit feeds the vertices to this same location.
    api.gl.glBindAttribLocation(m_Program, kBlitVertexAttribute, "vertex");
    api.LinkProgram(m_Program);
    // The linked program keeps its own executable, so the shader objects are not needed any more.
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
    // Uniform locations are assigned by the link and can be queried only after it.
    m_TextureLocation = api.gl.glGetUniformLocation(m_Program, "tex");
    m_UVOffsetAndScaleLocation = api.gl.glGetUniformLocation(m_Program, "uvOffsetAndScale");
    if (m_Program == 0)
        return false;
    m_VertexBuffer = api.CreateBuffer(kBufferTargetArray, sizeof(kBlitTriangle), kBlitTriangle, GL_STATIC_DRAW);
    m_IndexBuffer = api.CreateBuffer(kBufferTargetElementArray, sizeof(kBlitIndices), kBlitIndices, GL_STATIC_DRAW);
    return true;
}

// Each name is tested, so this can be called on an empty record. The cached state pointers are
// dropped as well, and the next Blit takes them again.
void BlitProgramGLES::Destroy(GLWrapperGLES& api)
{
    if (m_Program != 0)
        api.DeleteProgram(m_Program);
    for (uint32_t* buffer : {&m_VertexBuffer, &m_IndexBuffer})
        if (*buffer != 0)
            api.DeleteBuffer(*buffer);
    Forget();
}

void BlitProgramGLES::TakeStates(GfxDeviceGLES& device)
{
    // The blend state stands for all four, which are set together. They come from the device of
    // the first call and are reused for later ones.
    if (m_BlendState)
        return;
    m_DepthState = device.CreateDepthState(GfxDepthState{0, kFuncDisabled});
    m_StencilState = device.CreateStencilState(GfxStencilState{});
    m_BlendState = device.CreateBlendState(GfxBlendState{});
    m_RasterState = device.CreateRasterState(GfxRasterState{kCullOff, 0, 0.0f});
}

bool BlitProgramGLES::Blit(GfxDeviceGLES& device, TextureID texture, const std::array<float, 4>& uvOffsetAndScale)
{
    const NativeTextureRecord* source = device.GetNativeTextureMap().Find(texture);
    FramebufferManagerGLES* framebuffers = device.GetCurrentFramebufferManager();
    // These tests come before any state is changed, so a refused copy leaves the device as it was.
    if (m_Program == 0 || !source || !framebuffers)
        return false;
    framebuffers->ApplyPending();
    GLWrapperGLES& api = device.GetGLWrapper();
    DeviceStateGLES& state = device.GetDeviceState();
    TakeStates(device);

    // The glUniform calls below write to the program in use, so it has to be bound before them.
    state.BindProgram(m_Program, false, 0);
    // Attribute pointers and the index buffer binding are recorded in the bound vertex array, so
    // it is bound before either is set.
    api.BindVertexArray(device.GetContextMap().GetCurrentVertexArray());
    api.SetVertexAttrib(kBlitVertexAttribute, m_VertexBuffer, kVertexAttribFloat, 4, kBlitFloatType, 0, 0);
    api.BindElementArrayBuffer(m_IndexBuffer);
    state.BindTexture(source->name, kTexDim2D, 0, kSamplerTextureOwn);
    // A sampler uniform holds a texture unit, not a texture name.
    api.gl.glUniform1i(m_TextureLocation, 0);
    api.gl.glUniform4fv(m_UVOffsetAndScaleLocation, 1, uvOffsetAndScale.data());

    device.SetBlendState(m_BlendState);
    device.SetDepthState(m_DepthState);
    device.SetStencilState(m_StencilState, 0);
    device.SetRasterState(m_RasterState);
    api.DrawElements(kBlitTriangles, 0, 3, 0, 1);
    // Left bound, the index buffer would stay attached to the device's vertex array for later
    // draws.
    api.BindElementArrayBuffer(0);
    return true;
}

bool BlitProgramGLES::BlitFull(GfxDeviceGLES& device, TextureID texture)
{
    return Blit(device, texture, {0.0f, 0.0f, 1.0f, 1.0f});
}

bool BlitProgramGLES::BlitRect(GfxDeviceGLES& device, int32_t sourceWidth, int32_t sourceHeight, TextureID texture,
                               const std::array<int32_t, 4>& source, const std::array<int32_t, 4>& destination)
{
    FramebufferManagerGLES* framebuffers = device.GetCurrentFramebufferManager();
    // The source size is a divisor below, so zero and negative sizes are refused.
    if (!framebuffers || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    GLWrapperGLES& api = device.GetGLWrapper();
    const float width = float(sourceWidth);
    const float height = float(sourceHeight);
    // Rectangles are x, y, width, height. For a 256 x 128 texture, the source {64, 32, 128, 64}
    // gives {0.25, 0.25, 0.5, 0.5}. Nothing is clamped to the texture.
    const std::array<float, 4> uvOffsetAndScale = {float(source[0]) / width, float(source[1]) / height,
                                                   float(source[2]) / width, float(source[3]) / height};
    const TargetRectGLES savedViewport = framebuffers->GetViewport();
    const bool scissored = api.IsEnabled(kCapScissorTest);
    framebuffers->ApplyPending();
    framebuffers->SetViewport({destination[0], destination[1], destination[2], destination[3]});
    // An enabled scissor test would clip the copy to the caller's rectangle.
    api.Disable(kCapScissorTest);
    const bool drawn = Blit(device, texture, uvOffsetAndScale);
    // Put back even when Blit returned false, so a failed copy does not leave the destination
    // viewport behind.
    framebuffers->SetViewport(savedViewport);
    if (scissored)
        api.Enable(kCapScissorTest);
    return drawn;
}
