#pragma once
// The fixture of the tests that render: Mesa's software rasteriser on the surfaceless platform
// (headless machines have no GPU and no window system), and no context left current after a test.
// The display stays open for the whole run, as it does for the player, whose contexts live as
// long as the process: terminating it unloads the driver, which costs a start-up per test and
// leaves the driver's caches unreachable at exit.
#include <gtest/gtest.h>

#include <cstdlib>

#include "Host/EAGL/EAGLContext.h"

class EAGLTestEnvironment : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        setenv("EGL_PLATFORM", "surfaceless", 0);
        static SharedEGLDisplay* const s_OpenForTheRun = new SharedEGLDisplay(SharedEGLDisplay::Acquire());
        ASSERT_TRUE(s_OpenForTheRun->IsValid());
    }

    void TearDown() override { EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr)); }
};
