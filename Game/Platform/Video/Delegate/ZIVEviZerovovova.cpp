#include "Game/Platform/Video/Delegate/ZIVEviZerovovova.h"

#include "Game/Platform/Video/OggVideoPlugin.h"
#include "Runtime/Player/iOS/EntryPoints.h"

KOLVI_REGISTER_APPLICATION_DELEGATE(ZIVEviZerovovova, ZIVEviZerovovova::kClassName);

namespace {
// The category's load step: runs when the program is loaded, before the process entry.
const bool g_ZIVEviZerovovovaOverridesAppDelegate = [] {
    g_AppControllerClassName = ZIVEviZerovovova::kClassName;
    return true;
}();
} // namespace

void ZIVEviZerovovova::shouldAttachRenderDelegate()
{
    AppRegisterRenderingPlugin(&OggPluginSetGraphicsDevice, &OggPluginRenderEvent);
}
