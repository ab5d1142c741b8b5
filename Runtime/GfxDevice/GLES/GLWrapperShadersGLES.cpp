// Shaders and programs with their failure reports, the draw calls and the clear of GLWrapperGLES.
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

// A name comes back even when the source is rejected: the compile status is read only in
// CheckShaderCompile. The null length array makes GL read the source up to its terminator, so it
// must be null-terminated.
uint32_t GLWrapperGLES::CompileShader(int32_t stage, const char* source)
{
    const GLuint shader = gl.glCreateShader(GLEnumTablesGLES::ShaderStage(stage));
    gl.glShaderSource(shader, 1, &source, nullptr);
    gl.glCompileShader(shader);
    return shader;
}

void GLWrapperGLES::ReportShaderFailure(uint32_t shader)
{
    GLint logLength = 0;
    gl.glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    // GL counts the terminator in this length, so 0 means there is no log at all. In that case the
    // source is not printed either.
    if (logLength == 0)
    {
        KV_LOG_ERROR("GLSL compilation failed, no infolog provided");
        return;
    }
    // The extra zeroed byte keeps the text terminated even if the driver fills all logLength
    // characters.
    std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
    gl.glGetShaderInfoLog(shader, logLength, nullptr, log.data());
    GLint sourceLength = 0;
    gl.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
    if (sourceLength >= 1)
    {
        std::vector<char> source(static_cast<size_t>(sourceLength) + 1, '\0');
        gl.glGetShaderSource(shader, sourceLength, nullptr, source.data());
        GLint type = 0;
        gl.glGetShaderiv(shader, GL_SHADER_TYPE, &type);
        ConsolePrint("-------- Shader compilation failed\n");
        ConsolePrintLongText(source.data(), -1);
        ConsolePrint("-------- failed compiling:\n");
        // GL reports the stage as its own enum; this maps it back to the engine's index, the
        // reverse of the lookup in CompileShader.
        const uint32_t stage = GLEnumTablesGLES::ShaderStageIndex(static_cast<uint32_t>(type));
        ConsolePrintLongText(GLEnumTablesGLES::ShaderStageName(static_cast<int32_t>(stage)), -1);
    }
    ConsolePrintLongText(log.data(), -1);
}

// On failure the shader is reported first and deleted second, because the log and the source are
// read from the shader object. The caller's variable then holds kGLNoName.
bool GLWrapperGLES::CheckShaderCompile(uint32_t& shader)
{
    GLint compiled = GL_FALSE;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled == GL_TRUE)
        return true;
    ReportShaderFailure(shader);
    DeleteShader(shader);
    return false;
}

void GLWrapperGLES::DeleteShader(uint32_t& shader)
{
    // Since a deleted name becomes kGLNoName, a second call on the same variable does nothing.
    if (shader == 0 || shader == kGLNoName)
        return;
    gl.glDeleteShader(shader);
    shader = kGLNoName;
}

// Attaches the stages without linking; LinkProgram and then CheckProgramLink complete the program.
// A stage passed as 0 is absent.
uint32_t GLWrapperGLES::CreateProgram(uint32_t vertex, uint32_t tessControl, uint32_t tessEvaluation,
                                      uint32_t geometry, uint32_t fragment)
{
    const GLuint program = gl.glCreateProgram();
    for (uint32_t shader : {vertex, tessControl, tessEvaluation, geometry, fragment})
        if (shader != 0)
            gl.glAttachShader(program, shader);
    return program;
}

// Links at once, unlike CreateProgram, but the result still has to be read through
// CheckProgramLink.
uint32_t GLWrapperGLES::CreateComputeProgram(uint32_t compute)
{
    const GLuint program = gl.glCreateProgram();
    gl.glAttachShader(program, compute);
    gl.glLinkProgram(program);
    return program;
}

void GLWrapperGLES::LinkProgram(uint32_t program) { gl.glLinkProgram(program); }

bool GLWrapperGLES::CheckProgramLink(uint32_t& program)
{
    GLint linked = GL_FALSE;
    gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
    if (linked == GL_TRUE)
        return true;
    GLint logLength = 0;
    gl.glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength > 0)
    {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, '\0');
        gl.glGetProgramInfoLog(program, logLength, nullptr, log.data());
        KV_LOG_ERROR(FormatString("-------- GLSL link error: %s\n\n", log.data()));
    }
    else
    {
        KV_LOG_ERROR("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(program);
    return false;
}

void GLWrapperGLES::DeleteProgram(uint32_t& program)
{
    if (program == 0 || program == kGLNoName)
        return;
    // GL only marks a program for deletion while it is in use, so it is released first. Clearing
    // the cache also matters because GL may hand out the same name again, and UseProgram would
    // then skip the needed call.
    if (program == m_Program)
    {
        m_Program = 0;
        m_DrawsPatches = false;
        gl.glUseProgram(0);
    }
    gl.glDeleteProgram(program);
    program = kGLNoName;
}

namespace
{
// A program with tessellation stages accepts only GL_PATCHES, so the requested topology is ignored
// for it.
GLenum DrawModeOf(bool drawsPatches, int32_t topology)
{
    return drawsPatches ? GL_PATCHES : GLEnumTablesGLES::Topology(topology);
}
}  // namespace

void GLWrapperGLES::DrawArrays(int32_t topology, int32_t first, int32_t count, int32_t instances)
{
    const GLenum mode = DrawModeOf(m_DrawsPatches, topology);
    // Without instancing support, a request for 5 instances draws the geometry once.
    if (instances > 1 && m_Caps->hasInstancing)
        gl.glDrawArraysInstanced(mode, first, count, instances);
    else
        gl.glDrawArrays(mode, first, count);
}

void GLWrapperGLES::DrawElements(int32_t topology, uintptr_t indexByteOffset, int32_t count, int32_t baseVertex,
                                 int32_t instances)
{
    const GLenum mode = DrawModeOf(m_DrawsPatches, topology);
    // GL takes this pointer argument as a byte offset into the bound element array buffer. Indices
    // are 16 bits wide, so starting at index 6 means an offset of 12.
    const void* offset = reinterpret_cast<const void*>(indexByteOffset);
    const bool instanced = instances > 1 && m_Caps->hasInstancing;
    // Without base-vertex draws a base vertex is ignored.
    if (baseVertex != 0 && m_Caps->gles.hasDrawBaseVertex)
    {
        // The base is added to each index after it is fetched: index 5 with a base vertex of 100
        // reads vertex 105.
        if (instanced)
            gl.glDrawElementsInstancedBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, instances, baseVertex);
        else
            gl.glDrawElementsBaseVertex(mode, count, GL_UNSIGNED_SHORT, offset, baseVertex);
        return;
    }
    if (instanced)
        gl.glDrawElementsInstanced(mode, count, GL_UNSIGNED_SHORT, offset, instances);
    else
        gl.glDrawElements(mode, count, GL_UNSIGNED_SHORT, offset);
}

void GLWrapperGLES::DrawTransformFeedback(int32_t topology, int32_t count)
{
    // The capture mode has to agree with the primitives drawn until the matching end call, so the
    // same topology goes to both.
    gl.glBeginTransformFeedback(GLEnumTablesGLES::Topology(topology));
    DrawArrays(topology, 0, count, 1);
    gl.glEndTransformFeedback();
}

void GLWrapperGLES::DrawArraysIndirect(int32_t topology, uintptr_t bufferOffset)
{
    // The draw's counts come from the buffer bound with BindDrawIndirectBuffer, starting at this
    // byte offset.
    gl.glDrawArraysIndirect(GLEnumTablesGLES::Topology(topology), reinterpret_cast<const void*>(bufferOffset));
}

void GLWrapperGLES::Clear(uint32_t glBufferBits, const std::array<float, 4>& color, int32_t stencil, float depth)
{
    if (glBufferBits == 0)
        return;
    // Clear values are GL state that glClear reads, so they go first, and only for the buffers
    // being cleared.
    if (glBufferBits & GL_COLOR_BUFFER_BIT)
        gl.glClearColor(color[0], color[1], color[2], color[3]);
    if (glBufferBits & GL_DEPTH_BUFFER_BIT)
    {
        // OpenGL ES has only the float version; glClearDepth is a desktop function whose slot can
        // be null on an ES driver.
        if (m_Caps->gles.hasES2Compatibility)
            gl.glClearDepthf(depth);
        else
            gl.glClearDepth(depth);
    }
    if (glBufferBits & GL_STENCIL_BUFFER_BIT)
        gl.glClearStencil(stencil);
    gl.glClear(glBufferBits);
}
