#include "Runtime/Player/Screen/DisplayRenderingTable.h"

#include "Runtime/Player/iOS/EntryPoints.h"
#include "Runtime/Player/iOS/PlatformCallbacks.h"

namespace
{
DisplayRenderingRecord g_DisplayRenderingTable[kMaxDisplays];
}

DisplayRenderingRecord* GetDisplayRenderingRecord(uint32_t displayIndex)
{
    if (displayIndex >= kMaxDisplays)
        return nullptr;
    const int32_t index = static_cast<int32_t>(displayIndex);
    if (index >= ShellScreenCount())
        return nullptr;
    void* screen = ShellScreenAtIndex(index);
    if (!screen)
        return nullptr;
    DisplayRenderingRecord& record = g_DisplayRenderingTable[displayIndex];
    if (!ShellDisplayRenderingSize(screen, &record.renderingWidth, &record.renderingHeight))
        return nullptr;
    return &record;
}

// The shell's screen list changed: the scripts' displays-updated callback runs with the next
// frame. The script side keeps no display list of its own yet, so there is none to hand over.
void AppUpdateDisplayList(void*)
{
    NotifyDisplaysUpdated();
}
