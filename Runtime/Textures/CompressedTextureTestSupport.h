#pragma once
// What the texture tests share: random level bytes, a texture drawn by a fragment shader, and
// every texel of a GL texture's top level as the driver samples it, drawn texel for texel into an
// RGBA8 framebuffer of the texture's size and read back (row 0 first, as the texture's rows lie
// in memory). GL objects are made and deleted on the current context.
#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

// The driver settings of the tests, with the software driver pinned for the program.
#include "Runtime/GfxDevice/GLES/GLESDrawTestSupport.h"

namespace texturetest
{
inline std::vector<uint8_t> RandomBytes(size_t count, uint32_t seed)
{
    std::mt19937 random{seed};
    std::vector<uint8_t> bytes(count);
    for (uint8_t& byte : bytes)
        byte = uint8_t(random());
    return bytes;
}

inline GLuint CompileStage(GLenum stage, const char* source)
{
    const GLuint shader = glCreateShader(stage);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    EXPECT_TRUE(compiled);
    return shader;
}

// A texture bound to "image" (unit 0, of the GL target) drawn over a covering triangle by the
// fragment shader into an RGBA8 framebuffer of the given size, read back row 0 first.
inline std::vector<uint8_t> DrawTextureWithShader(GLenum target, GLuint texture, const char* fragmentSource,
                                                  int32_t width, int32_t height)
{
    const GLuint vertex = CompileStage(GL_VERTEX_SHADER, "#version 300 es\n"
                                                         "void main() {\n"
                                                         "  vec2 p = vec2(gl_VertexID & 1, gl_VertexID >> 1);\n"
                                                         "  gl_Position = vec4(p * 4.0 - 1.0, 0.0, 1.0);\n"
                                                         "}\n");
    const GLuint fragment = CompileStage(GL_FRAGMENT_SHADER, fragmentSource);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vertex);
    glAttachShader(program, fragment);
    glLinkProgram(program);
    glDeleteShader(vertex);
    glDeleteShader(fragment);
    GLuint vertexArray = 0;
    glGenVertexArrays(1, &vertexArray);
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    {
        glestest::ShellFramebuffer framebuffer(width, height);
        glViewport(0, 0, width, height);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_SCISSOR_TEST);
        glDisable(GL_CULL_FACE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUseProgram(program);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(target, texture);
        glUniform1i(glGetUniformLocation(program, "image"), 0);
        glBindVertexArray(vertexArray);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.framebuffer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    }
    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vertexArray);
    glUseProgram(0);
    glDeleteProgram(program);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return pixels;
}

// The texture's texels by texelFetch (nearest, no filtering) over a covering triangle.
inline std::vector<uint8_t> DrawTextureTexels(GLuint texture, int32_t width, int32_t height)
{
    return DrawTextureWithShader(GL_TEXTURE_2D, texture,
                                 "#version 300 es\n"
                                 "precision highp float;\n"
                                 "uniform highp sampler2D image;\n"
                                 "out vec4 colour;\n"
                                 "void main() {\n"
                                 "  colour = texelFetch(image, ivec2(gl_FragCoord.xy), 0);\n"
                                 "}\n",
                                 width, height);
}

// A texture of one compressed level as GL decodes it.
inline std::vector<uint8_t> DriverDecode(GLenum internalFormat, int32_t width, int32_t height,
                                         const std::vector<uint8_t>& blocks)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glCompressedTexImage2D(GL_TEXTURE_2D, 0, internalFormat, width, height, 0, GLsizei(blocks.size()), blocks.data());
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    std::vector<uint8_t> pixels = DrawTextureTexels(texture, width, height);
    glDeleteTextures(1, &texture);
    return pixels;
}
} // namespace texturetest
