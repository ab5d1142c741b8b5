/*
 * Checks two things: that a name matches an extension list only as a whole word, and that two
 * acquired handles share one EGL display which lives until the last handle goes. The second test
 * drops one user, renders through the other, then moves and drops that one.
 */
#include "Runtime/GfxDevice/GLES/SharedEGLDisplay.h"

#include <EGL/egl.h>
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
TEST(SharedEGLDisplayTests, ExtensionsMatchOnlyAsWholeWords)
{
    struct Case
    {
        const char* list;
        const char* name;
        bool found;
    };
    // "GL_AB GL_A" must be found although its first word begins with the name, so a failed partial
    // match may not end the search.
    for (const Case& c : {Case{"GL_A GL_B", "GL_A", true}, Case{"GL_A GL_B", "GL_B", true},
                          Case{"GL_AB GL_B", "GL_A", false}, Case{"GL_XGL_A", "GL_A", false},
                          Case{"GL_AB GL_A", "GL_A", true}, Case{"", "GL_A", false}, Case{nullptr, "GL_A", false}})
    {
        SCOPED_TRACE(c.list ? c.list : "(none)");
        EXPECT_EQ(HasGLExtension(c.list, c.name), c.found);
    }
}

TEST(SharedEGLDisplayTests, OneUsersReleaseKeepsTheDisplayForTheOthersAndTheLastEndsIt)
{
    // The final 0 keeps any value already set in the environment.
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    SharedEGLDisplay first = SharedEGLDisplay::Acquire();
    SharedEGLDisplay second = SharedEGLDisplay::Acquire();
    ASSERT_TRUE(first.IsValid());
    ASSERT_TRUE(second.IsValid());
    void* const display = first.GetDisplay();
    EXPECT_EQ(second.GetDisplay(), display);

    first = SharedEGLDisplay();
    EXPECT_FALSE(first.IsValid());
    EGLContextHandles context = CreateEGLContext(second, 2, nullptr);
    ASSERT_NE(context.context, nullptr);
    ASSERT_TRUE(MakeEGLContextCurrent(second, context));
    EXPECT_NE(glGetString(GL_VERSION), nullptr);
    // The context is made non-current before it is destroyed, because EGL only defers the
    // destruction of a current one.
    EXPECT_TRUE(MakeEGLContextCurrent(second, {}));
    DestroyEGLContext(second, context);
    EXPECT_EQ(context.context, nullptr);

    SharedEGLDisplay moved = std::move(second);
    EXPECT_FALSE(second.IsValid());
    EXPECT_NE(eglQueryString(display, EGL_VENDOR), nullptr);
    moved = SharedEGLDisplay();
    // Terminated: an uninitialised display answers no queries.
    EXPECT_EQ(eglQueryString(display, EGL_VENDOR), nullptr);
    // Drops this thread's EGL state, including the error left by the failed query.
    eglReleaseThread();
}
}  // namespace
