#pragma once
#include <cstdint>

// One image and mip level as a reader sees it: rowBytes apart, in the format.
struct ImageReference
{
    uint8_t* data = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    int32_t format = 0;

    bool IsEmpty() const { return data == nullptr; }
};
