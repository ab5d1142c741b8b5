/*
 * Copies the three planes of a decoded Theora frame into three OpenGL alpha textures. The
 * constructor reserves their storage, and each upload lays a plane out in a shared staging buffer
 * before sending it to its texture. The renderer kind given at construction decides whether OpenGL
 * is called: for other kinds the set only carries its sizes, its handles read 0 and its uploads
 * fail.
 */
#include "Game/Platform/Video/PlaneTextureSet.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "Game/Platform/Video/OggVideoPlugin.h"

namespace OggVideo {
namespace {

bool IsOpenGLKind(int32_t kind)
{
    return kind == kOggRendererOpenGL || kind == kOggRendererOpenGLES2 || kind == kOggRendererOpenGLES3;
}

} // namespace

PlaneTextureSet::PlaneTextureSet(int32_t rendererKind, uint32_t lumaWidth_, uint32_t lumaHeight_,
                                 uint32_t chromaWidth_, uint32_t chromaHeight_)
    : lumaWidth(lumaWidth_), lumaHeight(lumaHeight_), chromaWidth(chromaWidth_), chromaHeight(chromaHeight_),
      m_Kind(rendererKind)
{
    if (!IsOpenGLKind(m_Kind))
        return;
    for (int32_t plane = 0; plane < 3; ++plane)
    {
        GLuint name = 0;
        glGenTextures(1, &name);
        // A plane without a name keeps kNoTexture, so its uploads fail and the destructor skips
        // it.
        if (name == 0)
            continue;
        m_Textures[plane] = name;
        glBindTexture(GL_TEXTURE_2D, name);
        // Sampled without mipmaps: a texture with the default filter would be incomplete.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        const bool luma = plane == 0;
        // Null data only reserves storage. The contents stay undefined until the first upload,
        // which covers the whole texture.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, GLsizei(luma ? lumaWidth : chromaWidth),
                     GLsizei(luma ? lumaHeight : chromaHeight), 0, GL_ALPHA, GL_UNSIGNED_BYTE, nullptr);
    }
}

PlaneTextureSet::~PlaneTextureSet()
{
    if (!IsOpenGLKind(m_Kind))
        return;
    for (uint32_t& name : m_Textures)
        if (name != kNoTexture)
        {
            glDeleteTextures(1, &name);
            name = kNoTexture;
        }
}

bool PlaneTextureSet::HasSizes(uint32_t lw, uint32_t lh, uint32_t cw, uint32_t ch) const
{
    // Chroma is compared too, since it depends on the pixel format: luma of 672 by 480 goes with
    // chroma of 336 by 240 in 4:2:0 but 672 by 480 in 4:4:4.
    return lumaWidth == lw && lumaHeight == lh && chromaWidth == cw && chromaHeight == ch;
}

uint64_t PlaneTextureSet::Handle(int32_t plane) const
{
    if (plane < 0 || plane > 2 || !IsOpenGLKind(m_Kind))
        return 0;
    return m_Textures[plane];
}

bool PlaneTextureSet::UploadPlane(int32_t plane, const th_img_plane& source, uint32_t width, uint32_t height)
{
    if (!IsOpenGLKind(m_Kind) || m_Textures[plane] == kNoTexture || !source.data)
        return false;
    // The decoder keeps its rows bottom-up (a negative stride steps from the top row down): the
    // rows are laid out top row first at the texture's pitch, each the frame's row followed by
    // its border bytes. Rows the plane does not have (a power-of-two height) stay zero.
    const size_t pitch = size_t(std::abs(source.stride));
    // Neither side may be overrun: with a texture 1024 wide and a pitch of 672, 672 bytes are
    // copied and the other 352 stay zero.
    const size_t rowBytes = std::min<size_t>(width, pitch);
    const uint32_t rows = std::min<uint32_t>(height, uint32_t(source.height));
    // Clearing on every call matters because the planes share the buffer, and rows of the previous
    // one would otherwise show below or beside a smaller one.
    m_Staging.assign(size_t(width) * height, 0);
    for (uint32_t row = 0; row < rows; ++row)
        std::memcpy(m_Staging.data() + size_t(row) * width, source.data + std::ptrdiff_t(row) * source.stride, rowBytes);
    glBindTexture(GL_TEXTURE_2D, m_Textures[plane]);
    // Staging rows are packed without padding. With OpenGL's default alignment of 4, a width of
    // 338 would be read as 340 and each row would slip.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GLsizei(width), GLsizei(height), GL_ALPHA, GL_UNSIGNED_BYTE,
                    m_Staging.data());
    return glGetError() == GL_NO_ERROR;
}

bool PlaneTextureSet::Upload(const th_ycbcr_buffer planes)
{
    bool all = UploadPlane(0, planes[0], lumaWidth, lumaHeight);
    // The call stands before the && so that a failed plane does not keep the later ones from being
    // uploaded.
    all = UploadPlane(1, planes[1], chromaWidth, chromaHeight) && all;
    all = UploadPlane(2, planes[2], chromaWidth, chromaHeight) && all;
    return all;
}

} // namespace OggVideo
