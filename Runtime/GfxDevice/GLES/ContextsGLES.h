#pragma once
// The device's GL contexts: objects that hold other objects (framebuffer objects, vertex array
// objects) belong to one context, so each platform context the device renders on gets data of
// its own (GLContextDataGLES), found by the context's key (its pointer value). Making a context
// current selects its data, creating it on first use, and resets the wrapper for it. The first
// context ever made current is the master one, which key 1 asks for.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>

#include "Runtime/GfxDevice/GLES/GLContextDataGLES.h"

class GLWrapperGLES;
class NativeTextureMap;
struct RenderSurfaceGLES;

class GLContextMapGLES
{
public:
    static constexpr uintptr_t kMasterContextKey = 1;

    explicit GLContextMapGLES(const NativeTextureMap& textures);
    // The current context's GL objects are deleted; those of the others belong to contexts that
    // are not current and go with their contexts.
    ~GLContextMapGLES();
    GLContextMapGLES(const GLContextMapGLES&) = delete;
    GLContextMapGLES& operator=(const GLContextMapGLES&) = delete;

    // Selects the data of the key (key 1 selects the first context while there is one), creating
    // it when the key is new, and resets the wrapper for it; the key's context must be current.
    GLContextDataGLES& MakeCurrent(GLWrapperGLES& api, uintptr_t key);
    // Null while no context is current.
    GLContextDataGLES* GetCurrent() { return m_Current; }
    FramebufferManagerGLES* GetCurrentFramebufferManager();
    // The current context's vertex array object, generated anew when GL lost it; 0 without one.
    uint32_t GetCurrentVertexArray();
    // Every context but the current one drops the surface from its targets and deletes the
    // framebuffers that use it the next time it is made current.
    void SchedulePurge(const RenderSurfaceGLES& surface);
    // After the GL context was lost or replaced: every context forgets its framebuffer objects
    // and blit program without GL calls; afterwards no context is current.
    void ForgetAll();

    uintptr_t GetCurrentKey() const { return m_CurrentKey; }
    uintptr_t GetFirstKey() const { return m_FirstKey; }
    size_t GetContextCount() const { return m_Contexts.size(); }

private:
    const NativeTextureMap& m_Textures;
    std::map<uintptr_t, std::unique_ptr<GLContextDataGLES>> m_Contexts;
    uintptr_t m_CurrentKey = 0;
    GLContextDataGLES* m_Current = nullptr;
    uintptr_t m_FirstKey = 0;
    GLContextDataGLES* m_First = nullptr;
};
