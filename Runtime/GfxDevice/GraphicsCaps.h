#pragma once
// The capabilities of the current device: one process-wide record, reset to its defaults and
// filled while a device initialises, read-only afterwards.
#include <cstdint>
#include <string>

struct GraphicsCaps
{
    std::string rendererName;
    std::string vendorName;
    std::string versionString;
    // Linear colour space rendering (sRGB reads and writes).
    bool hasSRGBReadWrite = false;
    // Transform-feedback skinning.
    bool hasGPUSkinning = false;
    int32_t maxRenderTextureSize = 128;
    // OpenGL ES API level: 1 ES 2.0, 2 ES 3.0, 3 ES 3.1; 0 for other APIs.
    int32_t glLevel = 0;
    // The API version the driver reports.
    int32_t majorVersion = 0;
    int32_t minorVersion = 0;
};

GraphicsCaps& GetGraphicsCaps();

// Empty when the current device's GPU is good enough, else the reason: the OpenGL ES kinds need
// the version their API level stands for; every other renderer kind is supported.
std::string GetUnsupportedGPUText(const GraphicsCaps& caps);
