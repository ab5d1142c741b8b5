/*
 * Owns the GL objects that belong to one context: its framebuffers and, on ES 3.1 and desktop core
 * levels, one vertex array bound at construction.
 */
#include "Runtime/GfxDevice/GLES/GLContextDataGLES.h"

#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

GLContextDataGLES::GLContextDataGLES(GLWrapperGLES& api, const NativeTextureMap& textures)
    : m_Api(api), m_Framebuffers(api, textures)
{
    if (!m_Api.GetCaps().gles.hasES31OrCore)
        return;
    // GL knows a generated name as a vertex array object only once it was bound.
    m_VertexArray = m_Api.GenVertexArray();
    m_Api.BindVertexArray(m_VertexArray);
}

GLContextDataGLES::~GLContextDataGLES()
{
    if (m_VertexArray != 0)
        m_Api.DeleteVertexArray(m_VertexArray);
}

uint32_t GLContextDataGLES::GetVertexArray()
{
    if (m_Api.GetCaps().gles.hasES31OrCore && !m_Api.IsVertexArray(m_VertexArray))
        m_VertexArray = m_Api.GenVertexArray();
    return m_VertexArray;
}

void GLContextDataGLES::ForgetGLObjects()
{
    m_Framebuffers.ForgetGLObjects();
    // The name is dropped without a GL delete, and 0 makes the destructor skip its own.
    m_VertexArray = 0;
}
