#pragma once
// Where the solver writes one output of one GI system: the system's rectangle inside an atlas
// texture's pixels, with the atlas row pitch. Made and freed through the kit's allocator.
#include <cstdint>

#include "Host/GIKit/UpdateManager.h"

class KolviGPUTextureUpdater final : public gikit::IGpuTextureUpdater
{
public:
    // Null when the kit's allocator has no memory.
    static KolviGPUTextureUpdater* Create(int32_t outputType, int32_t rowPitch, void* outputPointer, int32_t width,
                                          int32_t height, int32_t colorSpace, int32_t fixedValue, int32_t outputIndex);
    KolviGPUTextureUpdater(int32_t outputType, int32_t rowPitch, void* outputPointer, int32_t width, int32_t height,
                           int32_t colorSpace, int32_t fixedValue, int32_t outputIndex)
        : m_OutputType(outputType), m_RowPitch(rowPitch), m_Width(width), m_Height(height),
          m_OutputPointer(outputPointer), m_ColorSpace(colorSpace), m_FixedValue(fixedValue), m_OutputIndex(outputIndex)
    {
    }
    ~KolviGPUTextureUpdater() override = default;

    void Release() override;
    void* GetOutputPointer() override { return m_OutputPointer; }
    int32_t GetRowPitch() override { return m_RowPitch; }
    bool HasOutputType(int32_t type) override { return type == m_OutputType; }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    int32_t GetFixedValue() const { return m_FixedValue; }
    int32_t GetOutputIndex() const { return m_OutputIndex; }

private:
    int32_t m_OutputType;
    int32_t m_RowPitch;
    int32_t m_Width;
    int32_t m_Height;
    void* m_OutputPointer;
    int32_t m_ColorSpace;
    int32_t m_FixedValue;
    int32_t m_OutputIndex;
};
