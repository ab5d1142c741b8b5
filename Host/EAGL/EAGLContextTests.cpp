/*
 * Checks context creation, sharegroups and the per-thread current context against the driver.
 * Tests make a context current and then compare what EAGLContext reports with what GL itself
 * answers through the version string or glIsTexture. GL calls answer for the context current on
 * the calling thread, so the SetCurrentContext before a query decides which context is being
 * tested. A test may end with a context still current, because the fixture's TearDown clears it.
 */
#include "Host/EAGL/EAGLContext.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <thread>

#include "Host/EAGL/EAGLTestEnvironment.h"

namespace
{
// Gives 0 when no context is current (glGetString returns null) or when the string does not parse;
// both numbers must convert, so "OpenGL ES 3.2 ..." gives 3.
int32_t CurrentGLMajorVersion()
{
    const auto version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0;
    int minor = 0;
    return version && std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) == 2 ? major : 0;
}

class EAGLContextTests : public EAGLTestEnvironment
{
};

TEST_F(EAGLContextTests, CreatesAContextForEachAPILevel)
{
    for (EAGLRenderingAPI api : {kEAGLRenderingAPIOpenGLES3, kEAGLRenderingAPIOpenGLES2})
    {
        SCOPED_TRACE(api);
        std::shared_ptr<EAGLContext> context = EAGLContext::Create(api);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->GetAPI(), api);
        ASSERT_NE(context->GetSharegroup(), nullptr);
        // The thread's own reference keeps the first pass's context alive after its local pointer
        // goes; this call in the second pass replaces it.
        ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
        EXPECT_EQ(EAGLContext::CurrentContext(), context);
        // The driver may hand out a later compatible version, never an earlier one.
        EXPECT_GE(CurrentGLMajorVersion(), static_cast<int32_t>(api));
    }
}

TEST_F(EAGLContextTests, AnUnknownAPILevelGivesNoContext)
{
    // 1 and 4 lie just outside the two enumerators, 2 and 3; the enum's fixed underlying type
    // makes both casts well defined.
    EXPECT_EQ(EAGLContext::Create(static_cast<EAGLRenderingAPI>(1)), nullptr);
    EXPECT_EQ(EAGLContext::Create(static_cast<EAGLRenderingAPI>(4)), nullptr);
}

TEST_F(EAGLContextTests, ContextsOfOneSharegroupSeeEachOthersTextures)
{
    std::shared_ptr<EAGLContext> first = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(first));
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // glGenTextures only reserves a name; glIsTexture answers true for it only after this first
    // bind.
    glBindTexture(GL_TEXTURE_2D, texture);
    const uint8_t pixel[4] = {1, 2, 3, 4};
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    // Completes the upload before another context of the group looks at the texture.
    glFinish();

    std::shared_ptr<EAGLContext> second = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, first->GetSharegroup());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetSharegroup(), first->GetSharegroup());
    ASSERT_TRUE(EAGLContext::SetCurrentContext(second));
    EXPECT_TRUE(glIsTexture(texture));

    std::shared_ptr<EAGLContext> stranger = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(stranger, nullptr);
    EXPECT_NE(stranger->GetSharegroup(), first->GetSharegroup());
    ASSERT_TRUE(EAGLContext::SetCurrentContext(stranger));
    EXPECT_FALSE(glIsTexture(texture));

    // The group outlives the context that made the texture: a later member still sees it.
    first.reset();
    // With the stranger current, the reset above dropped the last reference to the first context,
    // so the new member has to share through the second.
    std::shared_ptr<EAGLContext> third = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3, second->GetSharegroup());
    ASSERT_NE(third, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(third));
    EXPECT_TRUE(glIsTexture(texture));
}

TEST_F(EAGLContextTests, TheCurrentContextBelongsToTheThread)
{
    std::shared_ptr<EAGLContext> mainContext = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    std::shared_ptr<EAGLContext> workerContext = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
    ASSERT_NE(mainContext, nullptr);
    ASSERT_NE(workerContext, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(mainContext));

    // Each flag starts at the opposite of its expected value, so a step that never ran fails the
    // test. The join orders the worker's writes before the reads below.
    bool workerStartedWithNone = false;
    bool workerTookMainContext = true;
    bool workerTookItsOwn = false;
    bool workerSawItsOwn = false;
    std::thread worker([&] {
        workerStartedWithNone = EAGLContext::CurrentContext() == nullptr;
        // A context is current on one thread at a time.
        workerTookMainContext = EAGLContext::SetCurrentContext(mainContext);
        workerTookItsOwn = EAGLContext::SetCurrentContext(workerContext);
        workerSawItsOwn = EAGLContext::CurrentContext() == workerContext && CurrentGLMajorVersion() >= 3;
        // The thread ends with its context still current: its exit lets go of it.
    });
    worker.join();

    EXPECT_TRUE(workerStartedWithNone);
    EXPECT_FALSE(workerTookMainContext);
    EXPECT_TRUE(workerTookItsOwn);
    EXPECT_TRUE(workerSawItsOwn);
    EXPECT_EQ(EAGLContext::CurrentContext(), mainContext);
    // This would be refused if the finished worker thread still held the context.
    EXPECT_TRUE(EAGLContext::SetCurrentContext(workerContext));
    EXPECT_EQ(EAGLContext::CurrentContext(), workerContext);
}

TEST_F(EAGLContextTests, SettingNoContextLeavesTheThreadWithoutOne)
{
    std::shared_ptr<EAGLContext> context = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(EAGLContext::SetCurrentContext(context));
    EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr));
    EXPECT_EQ(EAGLContext::CurrentContext(), nullptr);
    EXPECT_EQ(glGetString(GL_VERSION), nullptr);
    // The thread no longer holds it: the test's reference is the last.
    EXPECT_EQ(context.use_count(), 1);
}
}  // namespace
