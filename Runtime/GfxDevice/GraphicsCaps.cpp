#include "Runtime/GfxDevice/GraphicsCaps.h"

#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps caps;
    return caps;
}

std::string GetUnsupportedGPUText(const GraphicsCaps& caps)
{
    if (!IsGfxDevice())
        return {};
    const GfxDeviceRenderer renderer = GetGfxDevice().GetRenderer();
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x)
        return {};
    // The API version each OpenGL ES level needs, as major x 10 + minor.
    int32_t required = 0;
    const char* requiredName = "";
    switch (caps.glLevel)
    {
    case 1: required = 20, requiredName = "OpenGL ES 2.0"; break;
    case 2: required = 30, requiredName = "OpenGL ES 3.0"; break;
    case 3: required = 31, requiredName = "OpenGL ES 3.1"; break;
    default: return {};
    }
    const int32_t version = caps.majorVersion * 10 + caps.minorVersion;
    if (version >= required)
        return {};
    if (caps.glLevel == 2 && version == 0)
        return FormatString("Your GPU (%s) or driver doesn't support OpenGL ES 3", caps.rendererName.c_str());
    return FormatString("%s is required. Your GPU (%s) or OpenGL ES drivers only supports OpenGL %i.%i", requiredName,
                        caps.rendererName.c_str(), caps.majorVersion, caps.minorVersion);
}
