#pragma once
// What the texture upload tests share: a pattern whose every byte tells its position, and the
// sampler state the recording device saw last for a texture.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace texturetest
{
// Top level of image 0 of an RGBA32 texture: x * 2, y * 4, x ^ y, 255.
inline void FillCodedPattern(Texture2D& texture)
{
    ImageReference image;
    ASSERT_TRUE(texture.GetWriteImageReference(image, 0, 0));
    for (int32_t y = 0; y < image.height; ++y)
        for (int32_t x = 0; x < image.width; ++x)
        {
            uint8_t* pixel = image.data + size_t(y) * size_t(image.rowBytes) + size_t(x) * 4;
            pixel[0] = uint8_t(x * 2);
            pixel[1] = uint8_t(y * 4);
            pixel[2] = uint8_t(x ^ y);
            pixel[3] = 255;
        }
}

// The last SetTextureParams of the texture; null when it had none.
inline const RecordedTextureParams* LastTextureParams(const RecordingGfxDevice& device, TextureID texture)
{
    const std::vector<RecordedTextureParams>& params = device.GetTextureParams();
    for (auto it = params.rbegin(); it != params.rend(); ++it)
        if (it->texture == texture)
            return &*it;
    return nullptr;
}
} // namespace texturetest
