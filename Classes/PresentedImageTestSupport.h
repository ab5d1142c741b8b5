#pragma once
// What the whole-player drawing tests read of the layer's last presented image (rows top first).
#include <cstdlib>

#include "Host/EAGL/EAGLLayer.h"
#include "Runtime/GfxDevice/GLES/GLESTestSupport.h"

namespace presentedimagetest
{
using glestest::Pixel;

inline Pixel PixelAt(const EAGLPresentedImage& image, int32_t x, int32_t y)
{
    const size_t at = (size_t(y) * size_t(image.width) + size_t(x)) * 4;
    return {image.rgba[at], image.rgba[at + 1], image.rgba[at + 2], image.rgba[at + 3]};
}

// Every channel within one step: the software driver rounds blends and samples.
inline bool IsNear(const Pixel& actual, const Pixel& expected)
{
    for (size_t channel = 0; channel < 4; ++channel)
        if (std::abs(int(actual[channel]) - int(expected[channel])) > 1)
            return false;
    return true;
}
}  // namespace presentedimagetest
