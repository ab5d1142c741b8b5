// Framebuffers, renderbuffers, blits and object labels of GLWrapperGLES.
#include <string>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The returned names are string literals, so the caller frees nothing. A status outside the list,
// such as the 0 that glCheckFramebufferStatus gives on an error, comes back as "unknown error".
const char* FramebufferStatusName(GLenum status)
{
    switch (status)
    {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: return "INCOMPLETE_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: return "INCOMPLETE_MISSING_ATTACHMENT";
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: return "INCOMPLETE_DIMENSIONS";
    case GL_FRAMEBUFFER_INCOMPLETE_FORMATS: return "INCOMPLETE_FORMATS";
    case GL_FRAMEBUFFER_INCOMPLETE_DRAW_BUFFER: return "INCOMPLETE_DRAW_BUFFER";
    case GL_FRAMEBUFFER_INCOMPLETE_READ_BUFFER: return "INCOMPLETE_READ_BUFFER";
    case GL_FRAMEBUFFER_UNSUPPORTED: return "UNSUPPORTED";
    case GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE: return "GL_FRAMEBUFFER_INCOMPLETE_MULTISAMPLE";
    default: return "unknown error";
    }
}

// GL_FRAMEBUFFER_DEFAULT has no case of its own and prints as GL_NONE.
const char* AttachmentTypeName(GLint type)
{
    switch (type)
    {
    case GL_RENDERBUFFER: return "GL_RENDERBUFFER";
    case GL_TEXTURE: return "GL_TEXTURE";
    default: return "GL_NONE";
    }
}
}  // namespace

// Reserves a name and no more: GL creates the framebuffer object when the name is first bound. The
// caller gets 0 if GL writes nothing.
uint32_t GLWrapperGLES::GenFramebuffer()
{
    GLuint name = 0;
    gl.glGenFramebuffers(1, &name);
    return name;
}

void GLWrapperGLES::BindFramebuffer(int32_t bindingIndex, uint32_t name)
{
    // Masking keeps the array index in range: 0 and 1 stay as they are, 2 becomes 0.
    const int32_t index = bindingIndex & 1;
    // With caching off the bind reaches GL even for an equal name, and the entry is still written
    // below, so callers can save and restore bindings from it.
    if (m_Caching && m_Framebuffers[static_cast<size_t>(index)] == name)
        return;
    const GLenum target = m_Tables->FramebufferTarget(index);
    // One GL_FRAMEBUFFER bind changes the draw and read bindings together, so both entries must
    // follow. Going from {3, 3} to {7, 3} instead of {7, 7} would let a later read bind of 3 be
    // skipped while GL has 7 bound.
    if (target == GL_FRAMEBUFFER)
        m_Framebuffers = {name, name};
    else
        m_Framebuffers[static_cast<size_t>(index)] = name;
    gl.glBindFramebuffer(target, name);
}

void GLWrapperGLES::DeleteFramebuffer(uint32_t& name, uint32_t replacement)
{
    // 0 is the default framebuffer and kGLNoName one already deleted, so a second call with the
    // same variable does nothing.
    if (name == 0 || name == kGLNoName)
        return;
    const uint32_t substitute = replacement == name ? 0 : replacement;
    // Rebinding comes before the delete. GL drops a deleted framebuffer's binding to 0 by itself,
    // but the cache would keep the old name, and if GL handed that name out again its first bind
    // could be skipped.
    for (int32_t index : {kFramebufferBindingDraw, kFramebufferBindingRead})
        if (m_Framebuffers[static_cast<size_t>(index)] == name)
            BindFramebuffer(index, substitute);
    gl.glDeleteFramebuffers(1, &name);
    name = kGLNoName;
}

// Binds the framebuffer for drawing, asks GL, then binds the previous one again. The report has to
// be built before that last bind, because the attachment queries read the framebuffer bound at
// that moment.
bool GLWrapperGLES::CheckFramebufferStatus(uint32_t name, uint32_t report)
{
    const uint32_t previous = m_Framebuffers[kFramebufferBindingDraw];
    BindFramebuffer(kFramebufferBindingDraw, name);
    const GLenum status = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && (report & 1u))
    {
        std::string text = FormatString("OPENGL ERROR, framebuffer fail: %s\nDetailed description:\n",
                                        FramebufferStatusName(status));
        // Returns the attached object's name and passes its type out through `type`. With nothing
        // attached the name query is skipped and 0 comes back.
        const auto attachment = [this](GLenum point, GLint& type) {
            GLint object = 0;
            type = GL_NONE;
            gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE,
                                                     &type);
            if (type != GL_NONE)
                gl.glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, point, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME,
                                                         &object);
            return object;
        };
        GLint type = GL_NONE;
        // Colour points are listed when the object name is nonzero, depth and stencil when the
        // type is not GL_NONE. Each call rewrites `type`, so the text describes the point just
        // queried.
        for (int32_t i = 0; i < m_Caps->maxColorAttachments; ++i)
            if (const GLint object = attachment(static_cast<GLenum>(GL_COLOR_ATTACHMENT0 + i), type); object != 0)
                text += FormatString("GL_COLOR_ATTACHMENT%d Type:%s Value:%d\n", i, AttachmentTypeName(type), object);
        if (const GLint object = attachment(GL_DEPTH_ATTACHMENT, type); type != GL_NONE)
            text += FormatString("GL_DEPTH_ATTACHMENT Type:%s Value:%d\n", AttachmentTypeName(type), object);
        if (const GLint object = attachment(GL_STENCIL_ATTACHMENT, type); type != GL_NONE)
            text += FormatString("GL_STENCIL_ATTACHMENT Type:%s Value:%d\n", AttachmentTypeName(type), object);
        KV_LOG_ERROR(text);
    }
    // kGLNoName stands for an unknown binding and is not a name to hand to GL, so 0 is bound in
    // its place.
    BindFramebuffer(kFramebufferBindingDraw, previous == kGLNoName ? 0 : previous);
    return status == GL_FRAMEBUFFER_COMPLETE;
}

uint32_t GLWrapperGLES::CreateRenderbuffer(int32_t samples, int32_t row, int32_t width, int32_t height)
{
    GLuint name = 0;
    gl.glGenRenderbuffers(1, &name);
    const bool directStateAccess = m_Caps->gles.hasDirectStateAccess;
    if (!directStateAccess)
        gl.glBindRenderbuffer(GL_RENDERBUFFER, name);
    const GLenum internalFormat = m_Tables->Row(row).internalFormat;
    // Two samples or more need the capability too; a request for 4 without it gets ordinary
    // storage, and the return value does not tell the caller.
    if (samples > 1 && m_Caps->hasMultisampleRenderTexture)
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, internalFormat, width, height);
    else
        gl.glRenderbufferStorage(GL_RENDERBUFFER, internalFormat, width, height);
    if (!directStateAccess)
        gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

void GLWrapperGLES::DeleteRenderbuffer(uint32_t& name)
{
    if (name == 0 || name == kGLNoName)
        return;
    // The renderbuffer binding has no cache entry, so it is reset without checking what was bound.
    gl.glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gl.glDeleteRenderbuffers(1, &name);
    name = kGLNoName;
}

// Blits in one step where GL can, otherwise through `intermediate`, and puts the cached draw and
// read bindings back at the end. `intermediate` matters just for the two-step path, where it must
// be single-sampled, hold the buffers named by the bits and cover sourceRect at the same position.
void GLWrapperGLES::BlitFramebuffer(uint32_t source, int32_t readBufferIndex, uint32_t destination,
                                    uint32_t intermediate, const GLRectGLES& sourceRect,
                                    const GLRectGLES& destinationRect, int32_t bufferBitsIndex)
{
    const GraphicsCapsGLES& gles = m_Caps->gles;
    const uint32_t previousDraw = m_Framebuffers[kFramebufferBindingDraw];
    const uint32_t previousRead = m_Framebuffers[kFramebufferBindingRead];
    BindFramebuffer(kFramebufferBindingDraw, source);
    // GL_SAMPLES describes the draw framebuffer, which is why the source is bound for drawing
    // first.
    const int32_t samples = GetInteger(GL_SAMPLES);
    if (gles.requiresAMDVersionWorkaround)
    {
        BindFramebuffer(kFramebufferBindingRead, previousRead);
        BindFramebuffer(kFramebufferBindingDraw, previousDraw);
    }
    const bool sameSize =
        sourceRect.width == destinationRect.width && sourceRect.height == destinationRect.height;
    const bool multisampled = samples > 1;
    // The scaled-resolve filter is valid only with the scaled-blit extension. Without it a
    // multisampled source of another size takes the two-step path below, which ignores this value.
    const GLenum filter = sameSize ? GL_NEAREST : (multisampled ? GL_SCALED_RESOLVE_FASTEST_EXT : GL_LINEAR);
    const GLint previousReadBuffer = GetInteger(GL_READ_BUFFER);
    BindFramebuffer(kFramebufferBindingRead, source);
    // Index 1 leaves the read buffer as it is, and then nothing is restored afterwards either.
    const bool setsReadBuffer = readBufferIndex != 1;
    if (setsReadBuffer)
        gl.glReadBuffer(GLEnumTablesGLES::DrawBuffer(source == 0 ? 2 : readBufferIndex));
    const GLbitfield bits = GLEnumTablesGLES::BufferBits(bufferBitsIndex);
    const auto blit = [this, bits](const GLRectGLES& from, const GLRectGLES& to, GLenum mode) {
        // GL takes two corners, not a size: x 10, y 20, width 100, height 50 becomes (10, 20) to
        // (110, 70).
        gl.glBlitFramebuffer(from.x, from.y, from.x + from.width, from.y + from.height, to.x, to.y, to.x + to.width,
                             to.y + to.height, bits, mode);
    };
    // A 4-sample source going from 1920x1080 to 960x540 without scaled blits is the case that
    // fails all three tests.
    if (sameSize || !multisampled || gles.hasBlitScaled)
    {
        BindFramebuffer(kFramebufferBindingDraw, destination);
        blit(sourceRect, destinationRect, filter);
    }
    else
    {
        // Resolve first, then scale.
        BindFramebuffer(kFramebufferBindingDraw, intermediate);
        // Plain GL requires equal rectangles for a multisample resolve, so this step keeps the
        // size and the second one scales.
        blit(sourceRect, sourceRect, GL_NEAREST);
        BindFramebuffer(kFramebufferBindingRead, intermediate);
        BindFramebuffer(kFramebufferBindingDraw, destination);
        blit(sourceRect, destinationRect, GL_LINEAR);
    }
    // The read framebuffer returns before glReadBuffer, which acts on whichever one is bound. Draw
    // goes last, so where both share one target the previous draw framebuffer ends up bound.
    BindFramebuffer(kFramebufferBindingRead, previousRead);
    if (setsReadBuffer)
        gl.glReadBuffer(static_cast<GLenum>(previousReadBuffer));
    BindFramebuffer(kFramebufferBindingDraw, previousDraw);
}

void GLWrapperGLES::CopyFramebuffer(uint32_t source, int32_t readBufferIndex, uint32_t destination, int32_t width,
                                    int32_t height, int32_t bufferBitsIndex)
{
    if (!m_Caps->gles.hasBlitFramebuffer)
        return;
    const GLRectGLES rect = {0, 0, width, height};
    // Equal rectangles force the one-step path, so the 0 passed as intermediate is never bound.
    BlitFramebuffer(source, readBufferIndex, destination, 0, rect, rect, bufferBitsIndex);
}

void GLWrapperGLES::DrawBuffers(int32_t count, const uint32_t* buffers)
{
    // OpenGL ES has no glDrawBuffer, so its levels take the array call even for one buffer. On
    // other levels buffers[0] is read even for a count of 0, so the array needs at least one
    // element.
    if (count > 1 || IsGLESLevel(m_Level))
        gl.glDrawBuffers(count, buffers);
    else
        gl.glDrawBuffer(buffers[0]);
}

// The values describe the framebuffer bound when this is called. Fields whose capability is absent
// are not queried and keep their 0.
FramebufferBitsGLES GLWrapperGLES::QueryFramebufferBits()
{
    const GraphicsCaps& caps = *m_Caps;
    FramebufferBitsGLES bits;
    bits.red = GetInteger(GL_RED_BITS);
    bits.green = GetInteger(GL_GREEN_BITS);
    bits.blue = GetInteger(GL_BLUE_BITS);
    bits.alpha = GetInteger(GL_ALPHA_BITS);
    bits.depth = GetInteger(GL_DEPTH_BITS);
    if (caps.hasStencil)
        bits.stencil = GetInteger(GL_STENCIL_BITS);
    if (caps.hasMultisampleRenderTexture)
    {
        bits.samples = GetInteger(GL_SAMPLES);
        bits.sampleBuffers = GetInteger(GL_SAMPLE_BUFFERS);
    }
    if (caps.gles.hasCoverageSample)
    {
        bits.coverageSamples = GetInteger(GL_COVERAGE_SAMPLES_NV);
        bits.coverageBuffers = GetInteger(GL_COVERAGE_BUFFERS_NV);
    }
    return bits;
}

void GLWrapperGLES::SetObjectLabel(int32_t labelNamespace, uint32_t name, const char* label)
{
    if (!m_Caps->gles.hasDebugLabel || !gl.glLabelObject)
        return;
    // In GL_EXT_debug_label a length of 0 means the label is null-terminated.
    gl.glLabelObject(m_Tables->LabelNamespace(labelNamespace), name, 0, label);
}

// Without the extension the buffer is left untouched, so a caller that reads it regardless must
// initialise it first.
void GLWrapperGLES::GetObjectLabel(int32_t labelNamespace, uint32_t name, char* buffer)
{
    if (!m_Caps->gles.hasDebugLabel || !gl.glGetObjectLabelEXT)
        return;
    gl.glGetObjectLabelEXT(m_Tables->LabelNamespace(labelNamespace), name, kObjectLabelLength, nullptr, buffer);
}
