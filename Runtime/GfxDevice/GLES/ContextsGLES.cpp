/*
 * Keeps one set of context data per platform context and tracks which is current. MakeCurrent
 * finds or creates the data, and the other methods work on the current entry or on the rest. GL
 * calls reach only the current context, so the others have work queued or their objects forgotten.
 */
#include "Runtime/GfxDevice/GLES/ContextsGLES.h"

#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"

GLContextMapGLES::GLContextMapGLES(const NativeTextureMap& textures) : m_Textures(textures) {}

GLContextMapGLES::~GLContextMapGLES()
{
    // Data that has forgotten its GL objects has no framebuffers left to delete when the map
    // destroys it.
    for (auto& [key, data] : m_Contexts)
        if (data.get() != m_Current)
            data->ForgetGLObjects();
}

GLContextDataGLES& GLContextMapGLES::MakeCurrent(GLWrapperGLES& api, uintptr_t key)
{
    if (key == kMasterContextKey && m_First)
    {
        m_CurrentKey = m_FirstKey;
        m_Current = m_First;
    }
    else if (key != m_CurrentKey || !m_Current)
    {
        // The map owns the data through unique_ptr, so m_Current and m_First stay valid as it
        // grows.
        std::unique_ptr<GLContextDataGLES>& slot = m_Contexts[key];
        // A null slot means the key is new.
        if (!slot)
            slot = std::make_unique<GLContextDataGLES>(api, m_Textures);
        m_CurrentKey = key;
        m_Current = slot.get();
        if (!m_First)
        {
            m_FirstKey = key;
            m_First = m_Current;
        }
    }
    api.ResetState(*m_Current);
    return *m_Current;
}

FramebufferManagerGLES* GLContextMapGLES::GetCurrentFramebufferManager()
{
    return m_Current ? &m_Current->GetFramebufferManager() : nullptr;
}

uint32_t GLContextMapGLES::GetCurrentVertexArray()
{
    return m_Current ? m_Current->GetVertexArray() : 0;
}

void GLContextMapGLES::SchedulePurge(const RenderSurfaceGLES& surface)
{
    // The current context is skipped because RemoveSurface, which calls this, deletes its
    // framebuffers at once.
    for (auto& [key, data] : m_Contexts)
        if (data.get() != m_Current)
            data->GetFramebufferManager().ScheduleSurfacePurge(surface);
}

void GLContextMapGLES::ForgetAll()
{
    for (auto& [key, data] : m_Contexts)
        data->ForgetGLObjects();
    // The data and m_First stay, so key 1 still finds the first context afterwards. Key 0 would
    // now equal m_CurrentKey, which is why MakeCurrent tests m_Current as well.
    m_CurrentKey = 0;
    m_Current = nullptr;
}
