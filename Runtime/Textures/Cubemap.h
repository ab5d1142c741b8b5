#pragma once
// Cubemap (class 89): a Texture2D whose data holds six square faces one after another (each with
// its mipmaps), uploaded to the device as one cube texture in the order the device assigns the
// faces. It stores Texture2D's fields and then the list of its source textures, which nothing
// reads at run time.
//
// Cubemap (class 89): a Texture2D of six square power-of-two faces (InitTexture refuses others and
// always makes six images) stored with its list of source references (six null ones at first; a
// read takes the stored count); stored data of other than six square faces is dropped with one
// error. UploadTexture makes one UploadTextureCube of the six faces (flags 3 forced or first, else
// 1; a missing or incomplete cube is reported and still handed over, with no pixels), forces
// clamped wrapping and drops an unreadable cube's CPU copy; RebuildMipMap builds each face's chain
// (refused for compressed formats and without six faces); FillAsyncUploadSizes fills a streamed
// upload with the six faces as one image, clamped and without power-of-two copies. Texture2D's
// InitTexture, UploadTexture and RebuildMipMap are virtual for it.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Textures/Texture2D.h"

struct AsyncUploadCommand;

class Cubemap : public Texture2D
{
    KV_DECLARE_OBJECT_CLASS(Cubemap, Texture2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kFaceCount = 6;

    // Six null source references.
    Cubemap(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetDimension() const override { return 4; }
    // Refuses sides that are not powers of two ("Texture has non-power of two size") and faces
    // that are not square ("Cubemap faces must be square"); always six images.
    bool InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags = kMipmapMask,
                     int32_t imageCount = 1, int32_t mipCount = -1,
                     void* nativeTexture = nullptr) override;
    // One cube upload of the six faces (flags 3 when forced or first, else 1), clamped wrapping;
    // an unreadable cubemap then drops its CPU copy.
    void UploadTexture(bool force) override;
    // Every face's chain from its top level; refused for compressed formats and incomplete cubes.
    void RebuildMipMap() override;
    // The sizes of a streamed upload: the six faces as one image, clamped, no power-of-two copy.
    bool FillAsyncUploadSizes(AsyncUploadCommand& command) override;

    const std::vector<PPtr<Texture2D>>& GetSourceTextures() const { return m_SourceTextures; }

protected:
    ~Cubemap() override = default;

private:
    std::vector<PPtr<Texture2D>> m_SourceTextures;
};
