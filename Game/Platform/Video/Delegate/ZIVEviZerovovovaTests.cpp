// The application delegate subclass: linked, it is the application's delegate class, and it
// registers the video plugin's two callbacks while the shell sets up rendering.
#include "Game/Platform/Video/Delegate/ZIVEviZerovovova.h"

#include <gtest/gtest.h>

#include "Runtime/Player/iOS/EntryPoints.h"

namespace {

TEST(ZIVEviZerovovovaTest, TheApplicationDelegateSubclassRegistersThePlugin)
{
    EXPECT_STREQ(g_AppControllerClassName, "ZIVEviZerovovova");
    ClearRenderingPlugins();
    ZIVEviZerovovova delegate;
    delegate.shouldAttachRenderDelegate();
    EXPECT_EQ(GetRenderingPluginCount(), 1);
    ClearRenderingPlugins();
}

} // namespace
