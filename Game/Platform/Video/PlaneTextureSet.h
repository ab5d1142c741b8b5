#pragma once
// The three 8-bit textures of a player (Y at the luma size, Cb and Cr at the chroma size) for the
// current renderer kind: OpenGL (ES) alpha textures, none for other kinds. Made with the set,
// deleted with it; rendering side only (the thread with the current context).
#include <cstdint>
#include <vector>

#include <theora/codec.h>

namespace OggVideo {

class PlaneTextureSet
{
public:
    static constexpr uint32_t kNoTexture = 1281; // the OpenGL handle meaning none

    PlaneTextureSet(int32_t rendererKind, uint32_t lumaWidth, uint32_t lumaHeight, uint32_t chromaWidth,
                    uint32_t chromaHeight);
    ~PlaneTextureSet();
    PlaneTextureSet(const PlaneTextureSet&) = delete;
    PlaneTextureSet& operator=(const PlaneTextureSet&) = delete;

    bool HasSizes(uint32_t lumaWidth, uint32_t lumaHeight, uint32_t chromaWidth, uint32_t chromaHeight) const;
    // Each plane into its texture, top image row into texture row 0; true when all three succeed.
    bool Upload(const th_ycbcr_buffer planes);
    uint64_t Handle(int32_t plane) const;

    uint32_t lumaWidth;
    uint32_t lumaHeight;
    uint32_t chromaWidth;
    uint32_t chromaHeight;

private:
    bool UploadPlane(int32_t plane, const th_img_plane& source, uint32_t width, uint32_t height);

    int32_t m_Kind;
    uint32_t m_Textures[3] = {kNoTexture, kNoTexture, kNoTexture};
    // Rows of the plane in texture order, at the texture's pitch.
    std::vector<uint8_t> m_Staging;
};

} // namespace OggVideo
