/*
 * Refills a fixed table entry on every successful lookup, so the returned pointer stays valid
 * after the call and a later lookup of the same index overwrites what it shows.
 */
#include "Runtime/Player/Screen/DisplayRenderingTable.h"

#include "Runtime/Player/iOS/EntryPoints.h"

namespace
{
DisplayRenderingRecord g_DisplayRenderingTable[kMaxDisplays];
}

DisplayRenderingRecord* GetDisplayRenderingRecord(uint32_t displayIndex)
{
    // Checked while still unsigned, so the cast below cannot turn negative.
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
