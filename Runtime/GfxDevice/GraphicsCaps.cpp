/*
 * Fills in the defaults of the capability record, derives the render-path flags from it and
 * decides whether the GPU's version is sufficient. The record is shared by the whole process
 * through GetGraphicsCaps, so the flags and the version check are only meaningful once the device
 * has written its values.
 */
#include "Runtime/GfxDevice/GraphicsCaps.h"

#include <unistd.h>

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

GraphicsCaps::GraphicsCaps()
{
    for (int format = 0; format <= 21; ++format)
        textureFormatSupported[format] = true;
    renderTextureFormatSupported[7] = true;
    renderTextureFormatSupported[9] = true;
    for (uint32_t& mask : msaaSampleMask)
        mask = ~0u;
}

void GraphicsCaps::ComputeRenderPathSupport(uint64_t physicalMemoryMB)
{
    // Format 1 is off by default, so this stays false until a device has reported it. Calling this
    // before the device has filled the record would freeze the wrong answer.
    allowsRenderPath2 = shaderLevel >= 30 && hasRenderToTexture && renderTextureFormatSupported[1] &&
                        hasRenderToCubemap && hasShadows && (physicalMemoryMB >= 450 || physicalMemoryMB == 0);
    allowsRenderPath3 = false;
}

uint64_t GraphicsCaps::GetPhysicalMemoryMB()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 on failure, which ends as 0. Widening before the product avoids overflow
    // where long has 32 bits: 2097152 pages of 4096 bytes give 8192 MB.
    return pages > 0 && pageSize > 0 ? uint64_t(pages) * uint64_t(pageSize) / (1024 * 1024) : 0;
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps caps;
    return caps;
}

namespace
{
std::string OlderVersionText(const char* required, const char* api, const GraphicsCaps& caps)
{
    return FormatString("%s is required. Your GPU (%s) or %s drivers only supports OpenGL %i.%i", required,
                        caps.rendererName.c_str(), api, caps.majorVersion, caps.minorVersion);
}
}  // namespace

std::string CheckGPUSupport(const GraphicsCaps& caps)
{
    // Must come first, since the renderer is asked of the current device.
    if (!IsGfxDevice())
        return {};
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    // Version 3.1 becomes 31, so "above 31" below means 3.2 or later.
    const int32_t version = caps.majorVersion * 10 + caps.minorVersion;
    if (renderer == kGfxRendererOpenGLCore)
        return version > 31 ? std::string() : OlderVersionText("OpenGL 3.2", "OpenGL", caps);
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return {};
    switch (caps.gles.glLevel)
    {
    case 1: return version > 19 ? std::string() : OlderVersionText("OpenGL ES 2.0", "OpenGL ES", caps);
    case 2:
        // A version of 0.0 would make the usual message meaningless, so it has its own text.
        if (version == 0)
            return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", caps.rendererName.c_str());
        return version > 29 ? std::string() : OlderVersionText("OpenGL ES 3.0", "OpenGL ES", caps);
    case 3:
    case 4: return version > 30 ? std::string() : OlderVersionText("OpenGL ES 3.1", "OpenGL ES", caps);
    // Levels outside 1 to 4 have no minimum here and pass.
    default: return {};
    }
}
