#pragma once
#include <cstdint>

#include "Runtime/GfxDevice/TextureFormat.h"

// One image and mip level as a reader sees it: rowBytes apart, in the format, owned elsewhere.
// Data is kept only for a positive size in a format an image can hold; every operation treats
// null data as an empty image.
struct ImageReference
{
    int32_t format = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    uint8_t* data = nullptr;

    ImageReference() = default;
    ImageReference(int32_t imageFormat, int32_t imageWidth, int32_t imageHeight, int32_t imageRowBytes,
                   uint8_t* imageData)
        : format(imageFormat), width(imageWidth), height(imageHeight), rowBytes(imageRowBytes),
          data(imageWidth > 0 && imageHeight > 0 && IsValidImageFormat(imageFormat) ? imageData : nullptr)
    {
    }

    bool IsEmpty() const { return data == nullptr; }
};
