/*
 * Sets up a GL program and its fixed state once in the constructor, then lets a test upload
 * textures, draw meshes and compare the result with a stored image. NewTexture leaves its texture
 * bound, and DrawVertices samples whatever is bound, so a texture comes before the first draw. The
 * frame is cleared only at construction, so successive draws blend over one another until
 * ExpectFrameMatchesGolden reads the pixels back. The GL objects are shared by all draws and live
 * as long as the instance.
 */
#pragma once
// Test support for UI meshes drawn by Mesa's software rasteriser: a frame of the test's size on
// its own context, and a plain textured, vertex-coloured program that draws a vertex helper's
// triangles (nearest filtering, repeat wrap, alpha blending over black). A test fixture holds one
// while its test runs. Frame pixels are y up from the lower-left corner.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"
#include "ScriptAPI/Pools.h"
#include "Testing/GoldenImage/GoldenImage.h"
#include "UI/Graphics/VertexHelper.h"
#include "UI/Testing/TestSprites.h"

namespace KolviEngine::UI::Testing {

// Maps each byte channel to the 0 to 1 range, so 255 gives 1 and 51 gives 0.2.
inline Color ToColor(const glestest::Pixel& p)
{
    return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
}

class MeshPixels
{
public:
    MeshPixels(int32_t width, int32_t height) : m_Width(width), m_Height(height), m_Frame(width, height)
    {
        EXPECT_TRUE(m_Context.IsCurrent());
        m_Program = glCreateProgram();
        const GLuint vertex = Compile(GL_VERTEX_SHADER, kVertexSource);
        const GLuint fragment = Compile(GL_FRAGMENT_SHADER, kFragmentSource);
        glAttachShader(m_Program, vertex);
        glAttachShader(m_Program, fragment);
        // Attribute locations take effect only at the next link, so they are bound before
        // glLinkProgram. The numbers 0, 1 and 2 are the ones DrawVertices feeds.
        glBindAttribLocation(m_Program, 0, "a_Position");
        glBindAttribLocation(m_Program, 1, "a_UV");
        glBindAttribLocation(m_Program, 2, "a_Color");
        glLinkProgram(m_Program);
        // The shaders are still attached, so this only flags them; GL frees them when the program
        // is deleted.
        glDeleteShader(vertex);
        glDeleteShader(fragment);
        GLint linked = 0;
        glGetProgramiv(m_Program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        glUseProgram(m_Program);
        // glUniform calls write to the program in use, so these follow glUseProgram.
        glUniform2f(glGetUniformLocation(m_Program, "u_FrameSize"), float(m_Width), float(m_Height));
        glUniform1i(glGetUniformLocation(m_Program, "u_Texture"), 0);
        glGenBuffers(1, &m_Buffer);
        glViewport(0, 0, m_Width, m_Height);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    ~MeshPixels()
    {
        // The destructor body runs before the members are destroyed, so m_Context still exists for
        // these deletions.
        for (GLuint texture : m_Textures)
            glDeleteTextures(1, &texture);
        glDeleteBuffers(1, &m_Buffer);
        glDeleteProgram(m_Program);
    }

    // The texels as a texture of both sides: the engine's and the frame's (bound for the draws).
    template <class TexelOf>
    sr::Ref<Texture2D> NewTexture(int32_t width, int32_t height, TexelOf texel)
    {
        // Rows go in from y = 0 up, and GL takes the first row as the bottom one, so texel(0, 0)
        // is the lower-left corner. The callback runs again for the engine's copy below, so it
        // must give the same pixel for the same coordinates.
        std::vector<uint8_t> texels;
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x)
            {
                const glestest::Pixel p = texel(x, y);
                texels.insert(texels.end(), p.begin(), p.end());
            }
        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        // Only level 0 is uploaded. The default minifying filter wants mipmaps and would leave the
        // texture incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        m_Textures.push_back(texture);
        // The qualifier is needed because this member hides the namespace's function of the same
        // name.
        return Testing::NewTexture(width, height, [&](int32_t x, int32_t y) { return ToColor(texel(x, y)); });
    }
    // The frame-side name of the last texture made, for tests that rebind it between draws.
    GLuint LastTexture() const { return m_Textures.back(); }
    // The helper's triangles, moved to (x, y) of the frame, drawn with the last texture made.
    void DrawVertices(VertexHelper& helper, float x, float y)
    {
        // The list is borrowed from the pool, so its count is taken before it is given back.
        const sr::Ref<sr::List<UIVertex>> triangles = ListPool<UIVertex>::Get();
        helper.GetTriangleStream(triangles.Get());
        std::vector<float> floats;
        for (int32_t i = 0; i < triangles->Count(); ++i)
        {
            const UIVertex& v = (*triangles)[i];
            // Eight floats a vertex: x, y, u, v, r, g, b, a. The depth is dropped.
            floats.insert(floats.end(), {v.position.x + x, v.position.y + y, v.uv0.x, v.uv0.y, v.color.r / 255.0f,
                                         v.color.g / 255.0f, v.color.b / 255.0f, v.color.a / 255.0f});
        }
        const GLsizei count = GLsizei(triangles->Count());
        ListPool<UIVertex>::Release(triangles);
        glBindBuffer(GL_ARRAY_BUFFER, m_Buffer);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(floats.size() * sizeof(float)), floats.data(), GL_STREAM_DRAW);
        const GLsizei stride = 8 * sizeof(float);
        for (GLuint attribute = 0; attribute < 3; ++attribute)
            glEnableVertexAttribArray(attribute);
        // With a stride of 32 bytes, the position starts at byte 0, the UV at 8 and the colour at
        // 16.
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        glDrawArrays(GL_TRIANGLES, 0, count);
        // GL keeps an error until it is read, so this also reports one raised by earlier calls.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    }
    // The whole frame compared with Testing/Golden/<name>.png.
    void ExpectFrameMatchesGolden(const char* name)
    {
        std::vector<uint8_t> frame(size_t(m_Width) * size_t(m_Height) * 4);
        glReadPixels(0, 0, m_Width, m_Height, GL_RGBA, GL_UNSIGNED_BYTE, frame.data());
        // glReadPixels returns the bottom row first, while the comparison takes the top row first.
        const std::vector<uint8_t> topFirst = FlipRows(frame.data(), m_Width, m_Height);
        ExpectMatchesGolden(name, topFirst.data(), m_Width, m_Height);
    }

private:
    // The vertex stage turns frame pixels into clip space: in a frame 64 wide, x = 16 becomes 16 /
    // 64 * 2 - 1 = -0.5. The #version directive must open the source, so it directly follows the
    // raw string's parenthesis.
    static constexpr const char* kVertexSource = R"(#version 300 es
in vec2 a_Position;
in vec2 a_UV;
in vec4 a_Color;
uniform vec2 u_FrameSize;
out vec2 v_UV;
out vec4 v_Color;
void main()
{
    gl_Position = vec4(a_Position / u_FrameSize * 2.0 - 1.0, 0.0, 1.0);
    v_UV = a_UV;
    v_Color = a_Color;
}
)";
    static constexpr const char* kFragmentSource = R"(#version 300 es
precision mediump float;
in vec2 v_UV;
in vec4 v_Color;
uniform sampler2D u_Texture;
out vec4 o_Color;
void main() { o_Color = texture(u_Texture, v_UV) * v_Color; }
)";
    static GLuint Compile(GLenum stage, const char* source)
    {
        const GLuint shader = glCreateShader(stage);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        GLint compiled = 0;
        glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
        EXPECT_EQ(compiled, GL_TRUE);
        return shader;
    }

    int32_t m_Width, m_Height;
    // Declared before m_Frame so that the context is made first and destroyed after it.
    glestest::CurrentContext m_Context;
    glestest::ShellFramebuffer m_Frame;
    GLuint m_Program = 0;
    GLuint m_Buffer = 0;
    std::vector<GLuint> m_Textures;
};

} // namespace KolviEngine::UI::Testing
