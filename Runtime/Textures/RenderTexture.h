#pragma once
// RenderTexture (class 84): a texture the GPU renders into. This is its least form: the size
// scripts read; surfaces and their creation come with the render loops.
#include <cstdint>

#include "Runtime/Textures/Texture.h"

class RenderTexture : public Texture
{
    KV_DECLARE_OBJECT_CLASS(RenderTexture, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // Render textures clamp by default.
    RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) { m_TextureSettings.m_WrapMode = 1; }

    int32_t GetDimension() const override { return m_Dimension; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    void SetWidth(int32_t width) { m_Width = width; }
    void SetHeight(int32_t height) { m_Height = height; }
    // Render textures keep their surfaces through reloads of the textures.
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

protected:
    ~RenderTexture() override = default;

private:
    int32_t m_Dimension = 2;
    int32_t m_Width = 256;
    int32_t m_Height = 256;
};
