// The blit program's shader texts in each dialect, built on the driver.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GLES/BlitProgramGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperTestFixture.h"

namespace
{
using BlitProgramTest = glestest::WrapperTest;

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

TEST_F(BlitProgramTest, EachLevelGetsItsDialectAndTheProgramBuildsOnce)
{
    struct Case
    {
        int32_t level;
        const char* versionLine;
        const char* vertexInput;
        const char* fragmentOutput;
        // The newer dialects' entries end in a newline, so that "texture" cannot match the start
        // of "texture2D".
        const char* sample;
    };
    for (const Case& c : {Case{kGLApiES20, "", "#define ATTRIBUTE_IN attribute", "#define FRAG_COLOR gl_FragColor",
                               "#define SAMPLE_TEXTURE_2D texture2D"},
                          Case{kGLApiES30, "#version 300 es", "#define ATTRIBUTE_IN in", "#define FRAG_COLOR fragColor",
                               "#define SAMPLE_TEXTURE_2D texture\n"},
                          Case{kGLApiCore45, "#version 150", "#define ATTRIBUTE_IN in", "#define FRAG_COLOR fragColor",
                               "#define SAMPLE_TEXTURE_2D texture\n"}})
    {
        SCOPED_TRACE(c.level);
        const std::string vertex = BlitProgramGLES::VertexSource(c.level);
        const std::string fragment = BlitProgramGLES::FragmentSource(c.level, kBlitOutputOpaque, false);
        // Takes the text before the first newline. At OpenGL ES 2 the newline is at index 0, which
        // gives the expected empty string.
        EXPECT_EQ(vertex.substr(0, vertex.find('\n')), c.versionLine);
        EXPECT_EQ(fragment.substr(0, fragment.find('\n')), c.versionLine);
        EXPECT_TRUE(Contains(vertex, c.vertexInput));
        EXPECT_TRUE(Contains(fragment, c.fragmentOutput));
        EXPECT_TRUE(Contains(fragment, c.sample));
    }
    // The conversion function is there only when asked for.
    EXPECT_FALSE(Contains(BlitProgramGLES::FragmentSource(kGLApiES30, kBlitOutputWithAlpha, false), "LinearToSRGB"));
    // Looks for the function's definition, not just a call to it.
    EXPECT_TRUE(Contains(BlitProgramGLES::FragmentSource(kGLApiES30, kBlitOutputWithAlpha, true),
                         "vec3 LinearToSRGB(vec3 c)"));

    // Both OpenGL ES dialects build on the driver.
    for (int32_t level : {kGLApiES20, kGLApiES30})
    {
        SCOPED_TRACE(level);
        InitAt(level);
        BlitProgramGLES program;
        ASSERT_TRUE(program.Create(Api(), kBlitOutputWithAlpha, true));
        const uint32_t name = program.GetProgram();
        // Create returns true even when the link failed, so the link status is asked of GL itself.
        GLint linked = GL_FALSE;
        glGetProgramiv(name, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        // Other arguments are passed on purpose: the existing program must be kept, not rebuilt to
        // match them.
        EXPECT_TRUE(program.Create(Api(), kBlitOutputOpaque, false));
        EXPECT_EQ(program.GetProgram(), name) << "built once";
        program.Destroy(Api());
        EXPECT_FALSE(program.IsCreated());
        // GL only marks a program for deletion while it is in use, and its name stays valid until
        // then. This test draws nothing with it, so the name is expected to be gone at once.
        EXPECT_FALSE(glIsProgram(name));
        // Building and destroying the program must not log anything at either level.
        EXPECT_TRUE(m_Log.GetMessages().empty());
    }
}
} // namespace
