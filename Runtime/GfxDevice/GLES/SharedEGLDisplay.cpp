/*
 * Keeps a process-wide table of initialised EGL displays with user counts, and builds OpenGL ES
 * contexts on them. Acquire picks a display and adds a reference under the table's lock; the
 * returned object carries that reference through moves until Release gives it back. The pbuffer
 * flag chosen in Acquire later decides which configuration CreateEGLContext asks for and whether
 * it makes a surface. Contexts hold no reference of their own, so their owner must destroy them
 * before letting go of the display.
 */
#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

namespace
{
struct DisplayReference
{
    EGLDisplay display;
    // At least 1 while the entry is in the table; the entry is erased when it reaches 0.
    int32_t count;
};

// EGL hands out one display handle per platform display, and eglTerminate ends it for every
// user: the table counts the users of each handle. Table and lock are never destroyed, so a
// context that static destruction releases at process exit still finds them.
std::mutex& DisplaysMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

std::vector<DisplayReference>& Displays()
{
    static auto* displays = new std::vector<DisplayReference>;
    return *displays;
}

// Adds a reference to the display, initialising it for its first user; false when it cannot be.
bool ReferenceDisplay(EGLDisplay display)
{
    if (display == EGL_NO_DISPLAY)
        return false;
    // Takes no lock itself: the caller must hold DisplaysMutex across the search and the
    // insertion, or two first users could each add an entry.
    auto found = std::find_if(Displays().begin(), Displays().end(),
                              [display](const DisplayReference& entry) { return entry.display == display; });
    if (found != Displays().end())
    {
        ++found->count;
        return true;
    }
    if (!eglInitialize(display, nullptr, nullptr))
        return false;
    Displays().push_back({display, 1});
    return true;
}
}  // namespace

bool HasGLExtension(const char* extensions, const char* name)
{
    if (!extensions)
        return false;
    const size_t length = std::strlen(name);
    // A hit inside a longer name is skipped and the search goes on behind it. Looking for
    // "EGL_KHR_image" in "EGL_KHR_image_base EGL_KHR_image", the hit at 0 is followed by '_' and
    // fails; the one at 19 follows a space and ends the string, so it counts.
    for (const char* at = std::strstr(extensions, name); at; at = std::strstr(at + length, name))
    {
        const bool startsWord = at == extensions || at[-1] == ' ';
        const bool endsWord = at[length] == '\0' || at[length] == ' ';
        if (startsWord && endsWord)
            return true;
    }
    return false;
}

SharedEGLDisplay SharedEGLDisplay::Acquire(bool useDefaultDisplay)
{
    std::lock_guard lock(DisplaysMutex());
    // This query yields null where EGL has no client extensions; HasGLExtension then answers false
    // and the default display is used.
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!useDefaultDisplay && HasGLExtension(clientExtensions, "EGL_MESA_platform_surfaceless"))
    {
        EGLDisplay display = eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        // Must come before the display's extension query, which needs an initialised display. On
        // failure no reference is held and control falls through to the default display.
        if (ReferenceDisplay(display))
        {
            // Without surfaceless contexts a context still needs a surface to be current.
            const bool surfacelessContexts =
                HasGLExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
            return SharedEGLDisplay(display, !surfacelessContexts);
        }
    }
    EGLDisplay display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    return ReferenceDisplay(display) ? SharedEGLDisplay(display, true) : SharedEGLDisplay();
}

SharedEGLDisplay::SharedEGLDisplay(SharedEGLDisplay&& other) noexcept
    : m_Display(other.m_Display), m_UsesPbuffer(other.m_UsesPbuffer)
{
    // The reference changes owner without touching the count, so no lock is needed; the emptied
    // source releases nothing.
    other.m_Display = nullptr;
}

SharedEGLDisplay& SharedEGLDisplay::operator=(SharedEGLDisplay&& other) noexcept
{
    if (this != &other)
    {
        // If both objects refer to the same display, its count is at least 2 here, so this drops
        // it to 1 at the lowest and the display survives.
        Release();
        m_Display = other.m_Display;
        m_UsesPbuffer = other.m_UsesPbuffer;
        other.m_Display = nullptr;
    }
    return *this;
}

SharedEGLDisplay::~SharedEGLDisplay()
{
    Release();
}

void SharedEGLDisplay::Release()
{
    if (!m_Display)
        return;
    std::lock_guard lock(DisplaysMutex());
    auto found = std::find_if(Displays().begin(), Displays().end(),
                              [this](const DisplayReference& entry) { return entry.display == m_Display; });
    // With two users the first release leaves the count at 1 and the display running; the second
    // reaches 0 and terminates it. The lock is held throughout, so Acquire cannot pick up a
    // display that is being terminated.
    if (found != Displays().end() && --found->count == 0)
    {
        eglTerminate(found->display);
        Displays().erase(found);
    }
    m_Display = nullptr;
}

EGLContextHandles CreateEGLContext(const SharedEGLDisplay& display, int32_t majorVersion, void* shareContext)
{
    // The bound API is per-thread state and decides what kind of context eglCreateContext makes,
    // so it is set on each call.
    if (!display.IsValid() || !eglBindAPI(EGL_OPENGL_ES_API))
        return {};
    // The explicit 0 matters: left out, EGL_SURFACE_TYPE defaults to EGL_WINDOW_BIT and would
    // reject configurations that cannot draw to windows.
    const EGLint configAttributes[] = {
        EGL_RENDERABLE_TYPE, majorVersion >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT,
        EGL_SURFACE_TYPE, display.UsesPbuffer() ? EGL_PBUFFER_BIT : 0,
        EGL_NONE,
    };
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    // eglChooseConfig can succeed with no match, so the count is checked too.
    if (!eglChooseConfig(display.GetDisplay(), configAttributes, &config, 1, &configCount) || configCount < 1)
        return {};

    const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, majorVersion, EGL_NONE};
    EGLContextHandles handles;
    handles.context = eglCreateContext(display.GetDisplay(), config, shareContext ? shareContext : EGL_NO_CONTEXT,
                                       contextAttributes);
    if (handles.context == EGL_NO_CONTEXT)
        return {};
    if (display.UsesPbuffer())
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        handles.surface = eglCreatePbufferSurface(display.GetDisplay(), config, pbufferAttributes);
        if (handles.surface == EGL_NO_SURFACE)
        {
            DestroyEGLContext(display, handles);
            return {};
        }
    }
    return handles;
}

void DestroyEGLContext(const SharedEGLDisplay& display, EGLContextHandles& handles)
{
    // Either handle may be null: the surface on a surfaceless display, or after CreateEGLContext
    // failed to make the pbuffer.
    if (handles.surface)
        eglDestroySurface(display.GetDisplay(), handles.surface);
    if (handles.context)
        eglDestroyContext(display.GetDisplay(), handles.context);
    // Cleared handles make a repeated call do nothing.
    handles = {};
}

bool MakeEGLContextCurrent(const SharedEGLDisplay& display, const EGLContextHandles& handles)
{
    if (!handles.context)
    {
        // Whatever display this thread's context lives on.
        EGLDisplay current = eglGetCurrentDisplay();
        // With nothing current there is nothing to release, which counts as success.
        return current == EGL_NO_DISPLAY || eglMakeCurrent(current, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    }
    return eglMakeCurrent(display.GetDisplay(), handles.surface, handles.surface, handles.context);
}
