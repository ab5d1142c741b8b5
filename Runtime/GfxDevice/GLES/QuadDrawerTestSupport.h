#pragma once
// Flat-coloured quads drawn straight through a device's wrapper, and a pixel comparison with the
// driver's rounding: what the OpenGL ES device tests draw with where no engine draw is needed.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"

namespace glestest
{
// Draws flat-coloured quads through the device's wrapper, wound clockwise (the device's front
// faces) unless asked otherwise.
class QuadDrawer
{
public:
    explicit QuadDrawer(GLWrapperGLES& api) : m_Api(api)
    {
        uint32_t vertex = api.CompileShader(0, "attribute vec3 position;\n"
                                               "void main() { gl_Position = vec4(position, 1.0); }\n");
        uint32_t fragment = api.CompileShader(4, "precision mediump float;\nuniform vec4 colour;\n"
                                                 "void main() { gl_FragColor = colour; }\n");
        EXPECT_TRUE(api.CheckShaderCompile(vertex) && api.CheckShaderCompile(fragment));
        m_Program = api.CreateProgram(vertex, 0, 0, 0, fragment);
        api.gl.glBindAttribLocation(m_Program, 0, "position");
        api.LinkProgram(m_Program);
        EXPECT_TRUE(api.CheckProgramLink(m_Program));
        api.DeleteShader(vertex);
        api.DeleteShader(fragment);
        m_ColourLocation = api.gl.glGetUniformLocation(m_Program, "colour");
        m_Buffer = api.CreateBuffer(kBufferTargetArray, 12 * sizeof(float), nullptr, GL_DYNAMIC_DRAW);
    }
    ~QuadDrawer()
    {
        m_Api.DeleteProgram(m_Program);
        m_Api.DeleteBuffer(m_Buffer);
    }

    // Covers x0..x1 of the whole height at depth z (normalised device coordinates).
    void Draw(float x0, float x1, float z, const std::array<float, 4>& colour, bool clockwise = true)
    {
        const float top = clockwise ? 1.0f : -1.0f;
        const float bottom = -top;
        const float vertices[] = {x0, bottom, z, x0, top, z, x1, bottom, z, x1, top, z};
        m_Api.BufferSubData(m_Buffer, kBufferTargetArray, 0, sizeof(vertices), vertices);
        m_Api.UseProgram(m_Program);
        m_Api.gl.glUniform4fv(m_ColourLocation, 1, colour.data());
        m_Api.SetVertexAttrib(0, m_Buffer, kVertexAttribFloat, 3, 0, 3 * sizeof(float), 0);
        m_Api.DrawArrays(1, 0, 4, 1);
    }

private:
    GLWrapperGLES& m_Api;
    uint32_t m_Program = 0;
    int32_t m_ColourLocation = -1;
    uint32_t m_Buffer = 0;
};

} // namespace glestest
