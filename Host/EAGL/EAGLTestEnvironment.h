#pragma once
// The fixture of the tests that render: the OpenGL ES tests' driver settings (Mesa's software
// rasteriser on the surfaceless platform, no shader cache, no rasteriser threads), and no
// context left current after a test.
// The display stays open for the whole run, as it does for the player, whose contexts live as
// long as the process: terminating it unloads the driver, which costs a start-up per test and
// leaves the driver's caches unreachable at exit.
#include <gtest/gtest.h>

#include "Host/EAGL/EAGLContext.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"

class EAGLTestEnvironment : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(glestest::kSoftwareRenderingForTests);
        static SharedEGLDisplay* const s_OpenForTheRun = new SharedEGLDisplay(SharedEGLDisplay::Acquire());
        ASSERT_TRUE(s_OpenForTheRun->IsValid());
    }

    void TearDown() override { EXPECT_TRUE(EAGLContext::SetCurrentContext(nullptr)); }
};
