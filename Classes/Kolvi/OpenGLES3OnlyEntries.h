#pragma once
// The engine's entry table with one change, for the display tests and the present benchmark: the
// build offers OpenGL ES 3 alone, so the delegate's selection cannot fall back to another level.
#include <cstdint>

#include "Classes/ShellEngineEntries.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

inline int32_t OpenGLES3OnlyRenderingAPIs(int32_t capacity, int32_t* interfaces)
{
    if (capacity < 1)
        return 0;
    interfaces[0] = kKolviRenderingAPIOpenGLES3;
    return 1;
}

inline ShellEngineEntries EntriesAllowingOpenGLES3()
{
    ShellEngineEntries entries = EngineEntries();
    entries.getRenderingAPIs = &OpenGLES3OnlyRenderingAPIs;
    return entries;
}
