#pragma once
// What one GL context owns of the OpenGL ES layer: objects that hold other objects (framebuffer
// objects, vertex array objects) are not shared between contexts, so each context keeps its own
// framebuffer manager (with its back buffer's framebuffer and its render targets) and its own
// vertex array object. The wrapper's state reset binds both for the context it resets.
//
// Per-context data: what a GL context does not share, its framebuffer manager (with the back
// buffer's framebuffer) and its vertex array object (made anew when GL lost it); ForgetGLObjects
// after a context loss.
#include <cstdint>

#include "Runtime/GfxDevice/GLES/FramebufferManagerGLES.h"

class GLWrapperGLES;
class NativeTextureMap;

class GLContextDataGLES
{
public:
    // On the context it belongs to, which must be current; generates the vertex array object
    // where the level has one to bind (ES 3.1 and core).
    GLContextDataGLES(GLWrapperGLES& api, const NativeTextureMap& textures);
    ~GLContextDataGLES();
    GLContextDataGLES(const GLContextDataGLES&) = delete;
    GLContextDataGLES& operator=(const GLContextDataGLES&) = delete;

    FramebufferManagerGLES& GetFramebufferManager() { return m_Framebuffers; }
    // The framebuffer the context renders its back buffer into.
    uint32_t GetDefaultFramebuffer() const { return m_Framebuffers.GetBackBufferFramebuffer(); }
    // The context's vertex array object (0 where none is used); one GL no longer knows is
    // generated anew.
    uint32_t GetVertexArray();
    // The context was lost or replaced: its framebuffer objects, blit program and vertex array
    // object are forgotten without GL calls (the vertex array object is made anew when asked for).
    void ForgetGLObjects();

private:
    GLWrapperGLES& m_Api;
    FramebufferManagerGLES m_Framebuffers;
    uint32_t m_VertexArray = 0;
};
