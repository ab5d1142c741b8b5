#pragma once
// The fixture of the tests that render: Mesa's software rasteriser on the surfaceless platform
// (headless machines have no GPU and no window system), and no context left current after a test.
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
    }

    void TearDown() override { EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr)); }
};
