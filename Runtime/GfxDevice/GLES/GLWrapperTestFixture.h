#pragma once
// The fixture of the wrapper tests: a wrapper initialised at a level on an OpenGL ES context of
// its own (Mesa's software driver, as GLESTestSupport.h sets it up), with a capabilities record
// and the data of its context of its own, its state reset for that context, and the console
// lines of its start swallowed.
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GLES/GLContextDataGLES.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NativeTextureMap.h"
#include "Testing/LogCapture.h"

namespace glestest
{
class WrapperTest : public testing::Test
{
protected:
    void SetUp() override { InitAt(kGLApiES30); }

    void InitAt(int32_t level)
    {
        ASSERT_TRUE(m_Context.IsCurrent());
        m_ContextData.reset();
        m_Caps = GraphicsCaps();
        m_Wrapper = std::make_unique<GLWrapperGLES>();
        m_Wrapper->Init(level, m_Caps);
        m_ContextData = std::make_unique<GLContextDataGLES>(*m_Wrapper, m_Textures);
        m_Wrapper->ResetState(*m_ContextData);
        m_Log.Clear();
    }

    GLWrapperGLES& Api() { return *m_Wrapper; }
    GLContextDataGLES& ContextData() { return *m_ContextData; }

    CurrentContext m_Context;
    LogCapture m_Log;
    GraphicsCaps m_Caps;
    NativeTextureMap m_Textures;
    std::unique_ptr<GLWrapperGLES> m_Wrapper;
    std::unique_ptr<GLContextDataGLES> m_ContextData;
};
}  // namespace glestest
