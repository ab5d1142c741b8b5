#include "Host/EAGL/EAGLContext.h"

#include <EGL/egl.h>
#include <GLES3/gl3.h>
// After the OpenGL ES 3 header: the extensions' names for the reverse-row-order packing.
#include <GLES2/gl2ext.h>

#include <algorithm>

#include "Host/EAGL/EAGLLayer.h"

namespace
{
// The thread's current context. At thread exit the context is unbound before the reference
// goes, so that EGL never keeps a context current on a thread that no longer exists.
struct CurrentContextSlot
{
    std::shared_ptr<EAGLContext> context;

    ~CurrentContextSlot()
    {
        if (!context)
            return;
        MakeEGLContextCurrent(SharedEGLDisplay(), {});
        eglReleaseThread();
    }
};

thread_local CurrentContextSlot t_CurrentContext;

// The renderbuffer format of a layer's colour format at the context's level; 0 when that level
// cannot render it.
GLenum ColorRenderbufferFormat(EAGLColorFormat format, EAGLRenderingAPI api)
{
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    switch (format)
    {
        case kEAGLColorFormatRGBA8:
            return api >= kEAGLRenderingAPIOpenGLES3 || HasGLExtension(extensions, "GL_OES_rgb8_rgba8") ? GL_RGBA8 : 0;
        case kEAGLColorFormatRGB565:
            return GL_RGB565;
        case kEAGLColorFormatSRGBA8:
            return api >= kEAGLRenderingAPIOpenGLES3 || HasGLExtension(extensions, "GL_EXT_sRGB") ? GL_SRGB8_ALPHA8 : 0;
    }
    return 0;
}

GLint RenderbufferParameter(GLenum name)
{
    GLint value = 0;
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, name, &value);
    return value;
}

GLint IntegerState(GLenum name)
{
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Turns rows read bottom first into rows top first, in place.
void FlipRowsInPlace(uint8_t* rgba, GLint width, GLint height)
{
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    for (GLint top = 0, bottom = height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(rgba + rowBytes * top, rgba + rowBytes * (top + 1), rgba + rowBytes * bottom);
}

// Reads the renderbuffer into rgba (RGBA8, rows top first) through a framebuffer of its own,
// leaving the caller's framebuffer bindings and pixel-pack state as they were. Where the driver
// packs rows in reverse order it writes them top first itself; elsewhere the rows OpenGL ES reads
// bottom first are swapped afterwards.
void ReadRenderbufferPixels(GLuint renderbuffer, GLint width, GLint height, bool es3, bool packsRowsReversed,
                            uint8_t* rgba)
{
    const GLint drawFramebuffer = IntegerState(GL_FRAMEBUFFER_BINDING);
    const GLint readFramebuffer = es3 ? IntegerState(GL_READ_FRAMEBUFFER_BINDING) : 0;
    const GLint packBuffer = es3 ? IntegerState(GL_PIXEL_PACK_BUFFER_BINDING) : 0;
    const GLint packRowLength = es3 ? IntegerState(GL_PACK_ROW_LENGTH) : 0;
    const GLint packAlignment = IntegerState(GL_PACK_ALIGNMENT);
    const GLint packReversed = packsRowsReversed ? IntegerState(GL_PACK_REVERSE_ROW_ORDER_ANGLE) : 0;
    if (es3)
    {
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    }
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    if (packsRowsReversed)
        glPixelStorei(GL_PACK_REVERSE_ROW_ORDER_ANGLE, GL_TRUE);

    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, renderbuffer);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    glDeleteFramebuffers(1, &framebuffer);

    glPixelStorei(GL_PACK_ALIGNMENT, packAlignment);
    if (packsRowsReversed)
        glPixelStorei(GL_PACK_REVERSE_ROW_ORDER_ANGLE, packReversed);
    if (es3)
    {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFramebuffer);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
        glPixelStorei(GL_PACK_ROW_LENGTH, packRowLength);
    }
    if (!packsRowsReversed)
        FlipRowsInPlace(rgba, width, height);
}
}  // namespace

void* EAGLSharegroup::AnyMemberContext() const
{
    return m_Members.empty() ? nullptr : m_Members.front()->m_Handles.context;
}

void EAGLSharegroup::AddMember(EAGLContext* context)
{
    std::lock_guard lock(m_Mutex);
    m_Members.push_back(context);
}

void EAGLSharegroup::RemoveMember(EAGLContext* context)
{
    std::lock_guard lock(m_Mutex);
    std::erase(m_Members, context);
}

void EAGLSharegroup::LinkLayer(uint32_t renderbuffer, const std::shared_ptr<EAGLLayer>& layer)
{
    std::lock_guard lock(m_Mutex);
    // A renderbuffer presents to one layer, and a layer is backed by one renderbuffer.
    std::erase_if(m_LayerStorages, [&](const LayerStorage& storage) {
        return storage.renderbuffer == renderbuffer || storage.layer.lock() == layer || storage.layer.expired();
    });
    m_LayerStorages.push_back({renderbuffer, layer});
}

void EAGLSharegroup::UnlinkRenderbuffer(uint32_t renderbuffer)
{
    std::lock_guard lock(m_Mutex);
    std::erase_if(m_LayerStorages, [&](const LayerStorage& storage) { return storage.renderbuffer == renderbuffer; });
}

std::shared_ptr<EAGLLayer> EAGLSharegroup::LayerOf(uint32_t renderbuffer) const
{
    std::lock_guard lock(m_Mutex);
    for (const LayerStorage& storage : m_LayerStorages)
        if (storage.renderbuffer == renderbuffer)
            return storage.layer.lock();
    return nullptr;
}

std::shared_ptr<EAGLContext> EAGLContext::Create(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup)
{
    if (api != kEAGLRenderingAPIOpenGLES2 && api != kEAGLRenderingAPIOpenGLES3)
        return nullptr;
    SharedEGLDisplay display = SharedEGLDisplay::Acquire();
    if (!display.IsValid())
        return nullptr;
    if (!sharegroup)
        sharegroup = std::make_shared<EAGLSharegroup>();

    std::lock_guard lock(sharegroup->m_Mutex);
    EGLContextHandles handles = CreateEGLContext(display, api, sharegroup->AnyMemberContext());
    if (!handles.context)
        return nullptr;
    std::shared_ptr<EAGLContext> context(new EAGLContext(api, sharegroup, std::move(display)));
    context->m_Handles = handles;
    sharegroup->AddMember(context.get());
    return context;
}

EAGLContext::EAGLContext(EAGLRenderingAPI api, std::shared_ptr<EAGLSharegroup> sharegroup, SharedEGLDisplay display)
    : m_API(api), m_Sharegroup(std::move(sharegroup)), m_Display(std::move(display))
{
}

EAGLContext::~EAGLContext()
{
    // Only the thread's own slot can hold the last reference to a context current on it.
    if (IsCurrentOnThisThread())
        MakeEGLContextCurrent(m_Display, {});
    m_Sharegroup->RemoveMember(this);
    DestroyEGLContext(m_Display, m_Handles);
}

bool EAGLContext::SetCurrentContext(const std::shared_ptr<EAGLContext>& context)
{
    // No context: the thread's EGL state goes too (the driver frees its per-thread caches).
    const bool madeCurrent =
        context ? MakeEGLContextCurrent(context->m_Display, context->m_Handles) : eglReleaseThread();
    if (madeCurrent)
        t_CurrentContext.context = context;
    return madeCurrent;
}

std::shared_ptr<EAGLContext> EAGLContext::CurrentContext()
{
    return t_CurrentContext.context;
}

bool EAGLContext::IsCurrentOnThisThread() const
{
    return m_Handles.context && eglGetCurrentContext() == m_Handles.context;
}

uint32_t EAGLContext::BoundRenderbuffer(uint32_t target) const
{
    if (target != GL_RENDERBUFFER || !IsCurrentOnThisThread())
        return 0;
    return static_cast<uint32_t>(IntegerState(GL_RENDERBUFFER_BINDING));
}

bool EAGLContext::RenderbufferStorageFromDrawable(uint32_t target, const std::shared_ptr<EAGLLayer>& layer)
{
    const uint32_t renderbuffer = BoundRenderbuffer(target);
    if (!renderbuffer)
        return false;
    if (!layer)
    {
        // Empty storage: the renderbuffer keeps its name but no pixels.
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGB565, 0, 0);
        m_Sharegroup->UnlinkRenderbuffer(renderbuffer);
        return true;
    }
    const GLenum format = ColorRenderbufferFormat(layer->GetDrawableProperties().colorFormat, m_API);
    const GLint width = layer->GetDrawableWidth();
    const GLint height = layer->GetDrawableHeight();
    const GLint maxSize = IntegerState(GL_MAX_RENDERBUFFER_SIZE);
    if (!format || width > maxSize || height > maxSize)
        return false;
    glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
    // Read back rather than ask glGetError, whose queue may hold the caller's earlier errors.
    const bool allocated = RenderbufferParameter(GL_RENDERBUFFER_WIDTH) == width &&
                           RenderbufferParameter(GL_RENDERBUFFER_HEIGHT) == height &&
                           static_cast<GLenum>(RenderbufferParameter(GL_RENDERBUFFER_INTERNAL_FORMAT)) == format;
    if (!allocated)
        return false;
    m_Sharegroup->LinkLayer(renderbuffer, layer);
    return true;
}

int32_t EAGLContext::GetMaxRenderbufferSize()
{
    const std::shared_ptr<EAGLContext> previous = CurrentContext();
    if (previous.get() != this && !SetCurrentContext(shared_from_this()))
        return 0;
    const int32_t size = IntegerState(GL_MAX_RENDERBUFFER_SIZE);
    if (previous.get() != this)
        SetCurrentContext(previous);
    return size;
}

bool EAGLContext::PresentRenderbuffer(uint32_t target)
{
    const uint32_t renderbuffer = BoundRenderbuffer(target);
    if (!renderbuffer)
        return false;
    const std::shared_ptr<EAGLLayer> layer = m_Sharegroup->LayerOf(renderbuffer);
    const GLint width = RenderbufferParameter(GL_RENDERBUFFER_WIDTH);
    const GLint height = RenderbufferParameter(GL_RENDERBUFFER_HEIGHT);
    if (!layer || width <= 0 || height <= 0)
        return false;
    if (!m_PacksRowsReversed)
        m_PacksRowsReversed = HasGLExtension(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)),
                                             "GL_ANGLE_pack_reverse_row_order");
    layer->StorePresentedFrame(width, height, [&](uint8_t* rgba) {
        ReadRenderbufferPixels(renderbuffer, width, height, m_API >= kEAGLRenderingAPIOpenGLES3, *m_PacksRowsReversed,
                               rgba);
    });
    return true;
}
