#pragma once
// The rendering size of each display the cameras may target, asked of the shell on demand. Index
// 0 is the main display; cameras whose target display has no record use the screen manager's
// size. The same file answers the shell's AppUpdateDisplayList. Main thread only.
#include <cstdint>

struct DisplayRenderingRecord
{
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
};

constexpr uint32_t kMaxDisplays = 8;

// The record of a display, with the size the shell reports (which also makes the display's
// surface ready); null for an index of 8 or more, one without a screen, or a screen the shell
// has no display for.
DisplayRenderingRecord* GetDisplayRenderingRecord(uint32_t displayIndex);

extern "C" {
// The platform's screens, the main screen at index 0; null for an index out of range.
int32_t ShellScreenCount();
void* ShellScreenAtIndex(int32_t index);
// Makes the screen's display surface ready and gives its rendering size; false when the screen
// has no display.
bool ShellDisplayRenderingSize(void* screen, int32_t* width, int32_t* height);
}
