#pragma once
// SparseTexture (class 171): the stored record of a texture made of tiles: its size, format,
// mipmap count, colour space and sampler settings. Nothing here gives it GPU storage: it never
// uploads and never marks itself created; unloading and cleanup only delete what would have been.
//
// SparseTexture (class 171): the stored record (size, mipmap count, format, colour space, sampler
// settings); it never uploads and never becomes created.
#include <cstdint>

#include "Runtime/Textures/Texture.h"

class SparseTexture : public Texture
{
    KV_DECLARE_OBJECT_CLASS(SparseTexture, Texture)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 1;

    SparseTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    int32_t GetDimension() const override { return 2; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetTextureFormat() const { return m_Format; }
    bool IsCreated() const { return m_Created; }
    void UnloadFromGfxDevice(bool force) override;
    void UploadToGfxDevice() override {}

protected:
    ~SparseTexture() override;
    void Cleanup() override;

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = 5;
    bool m_Created = false;
};
