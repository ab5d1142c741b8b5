#pragma once
// The EGL pieces every OpenGL ES user of the process shares: one initialised EGL display per
// platform display, reference counted so that one user's shutdown never terminates a display
// another still renders on, and the creation of an OpenGL ES context on it. Headless on Mesa:
// the surfaceless platform, or the default display with a 1x1 pbuffer per context when the
// surfaceless platform or surfaceless contexts are missing. EGL types stay opaque here so that
// no platform header (and none of its window-system macros) leaks to the callers.
//
// Shared EGL display: every OpenGL ES user of the process (this device and Host/EAGL) takes a
// counted reference to one initialised EGL display per platform display: Mesa's surfaceless
// platform (eglGetPlatformDisplay with EGL_PLATFORM_SURFACELESS_MESA), else the default display;
// contexts get a 1x1 pbuffer to be current with on the default display and where surfaceless
// contexts are missing. The last reference terminates the display, so one user's shutdown never
// ends another's contexts. The same file creates OpenGL ES contexts (optionally sharing another's
// objects), makes them current and destroys them, and holds the whole-word extension test.
#include <cstdint>

// Whether the space-separated extension list holds the name as a whole word.
bool HasGLExtension(const char* extensions, const char* name);

// A counted reference to an initialised EGL display; the display is terminated when the last
// reference goes. Move-only.
class SharedEGLDisplay
{
public:
    SharedEGLDisplay() = default;
    // The surfaceless platform when there is one, else the default display; only the default
    // display when useDefaultDisplay. Invalid when no display could be initialised.
    static SharedEGLDisplay Acquire(bool useDefaultDisplay = false);

    SharedEGLDisplay(SharedEGLDisplay&& other) noexcept;
    SharedEGLDisplay& operator=(SharedEGLDisplay&& other) noexcept;
    SharedEGLDisplay(const SharedEGLDisplay&) = delete;
    SharedEGLDisplay& operator=(const SharedEGLDisplay&) = delete;
    ~SharedEGLDisplay();

    bool IsValid() const { return m_Display != nullptr; }
    void* GetDisplay() const { return m_Display; }
    // Contexts on this display need a surface (their pbuffer) to be current.
    bool UsesPbuffer() const { return m_UsesPbuffer; }

private:
    SharedEGLDisplay(void* display, bool usesPbuffer) : m_Display(display), m_UsesPbuffer(usesPbuffer) {}
    void Release();

    void* m_Display = nullptr;
    bool m_UsesPbuffer = false;
};

// An OpenGL ES context with the surface it is made current with (no surface, or its own 1x1
// pbuffer on displays that need one).
struct EGLContextHandles
{
    void* context = nullptr;
    void* surface = nullptr;
};

// Creates an OpenGL ES context of the major version (2 or 3) on the display, sharing the objects
// of shareContext when given. Returns empty handles when the display has no such configuration
// or the context cannot be made; nothing is made current.
EGLContextHandles CreateEGLContext(const SharedEGLDisplay& display, int32_t majorVersion, void* shareContext);
// Destroys what CreateEGLContext made; the context must not be current on any thread.
void DestroyEGLContext(const SharedEGLDisplay& display, EGLContextHandles& handles);
// Makes the context current on this thread (empty handles: none). False when EGL refuses, for
// example because the context is current on another thread.
bool MakeEGLContextCurrent(const SharedEGLDisplay& display, const EGLContextHandles& handles);
