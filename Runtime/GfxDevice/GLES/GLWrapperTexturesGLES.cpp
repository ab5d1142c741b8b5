// Texture storage, uploads, sampling parameters and sampler objects of GLWrapperGLES. Every
// operation that binds a texture restores the active unit's binding it found.
#include <algorithm>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GLES/GLDefinesGLES.h"
#include "Runtime/GfxDevice/GLES/GLWrapperGLES.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
// The smallest block a mip level of the row may have.
int32_t MinimumTextureBlock(int32_t row, int32_t dimension, uint32_t flags)
{
    // These rows are tested first, so for them the block comes from the row and dimension alone
    // and the flags are not consulted.
    if (row == 39 || row == 40 || row == 43 || row == 44)
        return 16;
    if (row == 41 || row == 42 || row == 45 || row == 46)
        return dimension == kTexDim2D ? 8 : 16;
    return (flags & kGLFormatBlockAligned) ? 4 : 1;
}

// Halves the side until it reaches 1, counting the steps: 16 gives 5 (16, 8, 4, 2, 1), 1 gives 1,
// and zero or a negative side also gives 1.
int32_t MipLevelCount(int32_t largestSide)
{
    int32_t levels = 1;
    while (largestSide > 1)
    {
        largestSide >>= 1;
        ++levels;
    }
    return levels;
}

// A face of 0 to 5 picks one side of a cube map, whose six target values are consecutive, so face
// 2 is GL_TEXTURE_CUBE_MAP_POSITIVE_Y. A negative face means the texture is addressed by the
// target of its dimension.
GLenum UploadTarget(const GLEnumTablesGLES& tables, int32_t dimension, int32_t face)
{
    return face >= 0 ? static_cast<GLenum>(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face) : tables.TextureTarget(dimension);
}
}  // namespace

// Binds the texture to the active unit and returns what that unit held. Each caller hands the
// result to RestoreBinding on every path out, and must not change the active unit in between,
// because the restore goes to whichever unit is active then.
GLWrapperGLES::SavedTextureBinding GLWrapperGLES::BindForUpdate(uint32_t name, int32_t dimension)
{
    // A negative m_ActiveUnit means no unit has been selected yet; unit 0 is read because unit 0
    // is the one activated below.
    const TextureUnit& unit = m_Units[static_cast<size_t>(std::max(m_ActiveUnit, 0))];
    // Taken by value before the bind, since unit refers to the live record.
    const SavedTextureBinding saved = {unit.texture, unit.dimension};
    if (m_ActiveUnit < 0)
        ActiveTexture(0);
    BindTexture(name, dimension);
    return saved;
}

void GLWrapperGLES::RestoreBinding(const SavedTextureBinding& saved) { BindTexture(saved.texture, saved.dimension); }

// The name is only reserved here. OpenGL creates the texture object at its first bind, and that
// bind fixes its target for good.
uint32_t GLWrapperGLES::GenTexture()
{
    GLuint name = 0;
    gl.glGenTextures(1, &name);
    return name;
}

uint32_t GLWrapperGLES::CreateTexture(int32_t dimension, int32_t row, int32_t mipCount, int32_t width, int32_t height,
                                      int32_t depth)
{
    const uint32_t name = GenTexture();
    AllocateTextureStorage(name, dimension, row, mipCount, width, height, depth);
    return name;
}

// Gives the texture its storage and returns how many mip levels count as allocated, which can be
// fewer than mipCount. No pixels are supplied, so the contents are undefined until an upload.
int32_t GLWrapperGLES::AllocateTextureStorage(uint32_t name, int32_t dimension, int32_t row, int32_t mipCount,
                                              int32_t width, int32_t height, int32_t depth)
{
    const GLFormatRowGLES& format = m_Tables->Row(row);
    const GraphicsCaps& caps = *m_Caps;
    int32_t allocated = mipCount;
    if (mipCount >= 2)
    {
        // Drops the tail of the chain below the block. With a block of 16, blockLevels is 5, so 9
        // levels from a 256 side become 9 - 5 + 1 = 5 (256 down to 16), and a chain of 3 becomes
        // 1. A depth larger than the block takes its place in the count.
        const int32_t block = MinimumTextureBlock(row, dimension, format.flags);
        const int32_t blockLevels = MipLevelCount(std::max(block, depth));
        // Levels smaller than the block are not allocated.
        allocated = mipCount < blockLevels ? 1 : mipCount - blockLevels + 1;
    }
    const GLenum target = m_Tables->TextureTarget(dimension);
    const SavedTextureBinding saved = BindForUpdate(name, dimension);

    // Stays GL_FALSE where texture storage is unsupported, as the query would not be valid there.
    GLint immutable = GL_FALSE;
    if (caps.gles.hasTextureStorage)
        gl.glGetTexParameteriv(target, GL_TEXTURE_IMMUTABLE_FORMAT, &immutable);
    // Immutable storage cannot be specified a second time, so an already allocated texture keeps
    // its storage and parameters. The count returned is still worked out from the arguments, not
    // read from the texture.
    if (immutable == GL_TRUE)
    {
        RestoreBinding(saved);
        return allocated;
    }

    // OpenGL's default minification filter expects mipmaps, which would leave a texture with a
    // single level incomplete.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER, mipCount < 2 ? GL_NEAREST : GL_NEAREST_MIPMAP_NEAREST);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    if (caps.gles.isNotGLES2)
        gl.glTexParameteri(target, GL_TEXTURE_BASE_LEVEL, 0);
    // The parameter is an index, so 5 allocated levels give 4. Without it the chain would have to
    // reach 1x1 for the texture to be complete.
    if (caps.hasMipMaxLevel)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_LEVEL, allocated - 1);

    // glTexStorage allocates all levels, and all six faces of a cube, in one call, so this path
    // needs neither the face loop nor generated mipmaps.
    if (format.flags & kGLFormatImmutable)
    {
        // With hasMaxLevelES2 the storage takes the full mipCount, while the return value remains
        // the shortened count. The calls below raise 0 to 1 because OpenGL rejects storage without
        // levels.
        const int32_t levels = caps.gles.hasMaxLevelES2 ? mipCount : allocated;
        if (dimension == kTexDim3D)
            gl.glTexStorage3D(target, std::max(levels, 1), format.internalFormat, width, height, depth);
        else
            gl.glTexStorage2D(target, std::max(levels, 1), format.internalFormat, width, height);
        RestoreBinding(saved);
        return allocated;
    }

    // A mutable cube map has each face specified on its own; any other dimension takes one pass
    // with face -1.
    const int32_t faces = dimension == kTexDimCube ? 6 : 1;
    // OpenGL ES 2.0 wants the internal format equal to the format.
    const GLint internalFormat =
        static_cast<GLint>(IsGLES2Level(m_Level) ? format.format : format.internalFormat);
    for (int32_t face = 0; face < faces; ++face)
    {
        const GLenum faceTarget = UploadTarget(*m_Tables, dimension, dimension == kTexDimCube ? face : -1);
        if (format.flags & kGLFormatCompressed)
            gl.glCompressedTexImage2D(faceTarget, 0, format.internalFormat, width, height, 0, 0, nullptr);
        else if (dimension == kTexDim3D)
            gl.glTexImage3D(faceTarget, 0, internalFormat, width, height, depth, 0, format.format, format.type,
                            nullptr);
        else
            gl.glTexImage2D(faceTarget, 0, internalFormat, width, height, 0, format.format, format.type, nullptr);
    }
    // The loop specified level 0 only; this asks the driver for the levels after it.
    if (mipCount >= 2)
        gl.glGenerateMipmap(target);
    RestoreBinding(saved);
    return allocated;
}

// Returns false for a size that does not fit the tiles, before anything is bound or allocated. The
// tile size is filled in even then, but sparseLevels only on success.
bool GLWrapperGLES::CreateSparseTexture(uint32_t name, int32_t dimension, int32_t row, int32_t levels, int32_t width,
                                        int32_t height, int32_t& tileWidth, int32_t& tileHeight,
                                        int32_t& sparseLevels)
{
    const GLFormatRowGLES& format = m_Tables->Row(row);
    const GLenum target = m_Tables->TextureTarget(dimension);
    GLint pageWidth = 0;
    GLint pageHeight = 0;
    // Both sizes start at 0, so a query that writes nothing leaves a tile that refuses every size
    // but 0.
    gl.glGetInternalformativ(target, format.internalFormat, GL_VIRTUAL_PAGE_SIZE_X_ARB, 1, &pageWidth);
    gl.glGetInternalformativ(target, format.internalFormat, GL_VIRTUAL_PAGE_SIZE_Y_ARB, 1, &pageHeight);
    tileWidth = pageWidth;
    tileHeight = pageHeight;
    // A tile of -1 takes any size, a tile of 0 only 0.
    const auto fits = [](int32_t size, int32_t tile) {
        // Zero is singled out before the remainder, which would otherwise divide by it. With a
        // tile of 128, 512 fits and 500 does not (remainder 116).
        return tile == -1 || (tile == 0 ? size == 0 : size % tile == 0);
    };
    if (!fits(width, tileWidth) || !fits(height, tileHeight))
    {
        KV_LOG_ERROR(FormatString("Sparse textures on OpenGL must be multiple of tile size. Tile size for this format "
                                  "is %ix%i; trying to create texture of size %ix%i",
                                  tileWidth, tileHeight, width, height));
        return false;
    }
    const SavedTextureBinding saved = BindForUpdate(name, dimension);
    // Has to precede glTexStorage2D, because the sparse property is fixed once the storage is
    // immutable.
    gl.glTexParameteri(target, GL_TEXTURE_SPARSE_ARB, GL_TRUE);
    gl.glTexStorage2D(target, levels, format.internalFormat, width, height);
    GLint numSparse = 0;
    // Known only once the storage exists.
    gl.glGetTexParameteriv(target, GL_NUM_SPARSE_LEVELS_ARB, &numSparse);
    sparseLevels = numSparse;
    // Levels from numSparse on form the mip tail, too small for pages of their own, and it is
    // committed at once. The region is the size of its first level: width 1024 with numSparse 4
    // gives 64, and never less than 1.
    if (numSparse < levels && gl.glTexPageCommitment)
        gl.glTexPageCommitment(target, numSparse, 0, 0, 0, std::max(width >> numSparse, 1),
                               std::max(height >> numSparse, 1), 1, GL_TRUE);
    RestoreBinding(saved);
    return true;
}

// Acts on the texture bound to the active unit, which the caller must have bound. The region
// follows the tile size reported by CreateSparseTexture.
void GLWrapperGLES::CommitSparsePages(int32_t dimension, int32_t level, int32_t x, int32_t y, int32_t z, int32_t width,
                                      int32_t height, int32_t depth, bool commit)
{
    gl.glTexPageCommitment(m_Tables->TextureTarget(dimension), level, x, y, z, width, height, depth,
                           commit ? GL_TRUE : GL_FALSE);
}

// Replaces a whole level of one face, or of the texture when face is negative.
void GLWrapperGLES::UploadTextureImage(uint32_t name, int32_t dimension, int32_t face, int32_t row, int32_t level,
                                       int32_t width, int32_t height, int32_t depth, int32_t imageSize,
                                       const void* data)
{
    const GLFormatRowGLES& format = m_Tables->Row(row);
    const SavedTextureBinding saved = BindForUpdate(name, dimension);
    const GLenum target = UploadTarget(*m_Tables, dimension, face);
    const bool compressed = (format.flags & kGLFormatCompressed) != 0;
    // Immutable storage rejects glTexImage calls, so its levels are filled in place and must
    // already be allocated. The other branch defines the level as it uploads it.
    if (format.flags & kGLFormatImmutable)
    {
        if (compressed)
            gl.glCompressedTexSubImage2D(target, level, 0, 0, width, height, format.internalFormat, imageSize, data);
        else if (dimension == kTexDim3D)
            gl.glTexSubImage3D(target, level, 0, 0, 0, width, height, depth, format.format, format.type, data);
        else
            gl.glTexSubImage2D(target, level, 0, 0, width, height, format.format, format.type, data);
    }
    else
    {
        const GLint internalFormat =
            static_cast<GLint>(IsGLES2Level(m_Level) ? format.format : format.internalFormat);
        if (compressed)
            gl.glCompressedTexImage2D(target, level, format.internalFormat, width, height, 0, imageSize, data);
        else if (dimension == kTexDim3D)
            gl.glTexImage3D(target, level, internalFormat, width, height, depth, 0, format.format, format.type, data);
        else
            gl.glTexImage2D(target, level, internalFormat, width, height, 0, format.format, format.type, data);
    }
    RestoreBinding(saved);
}

// Writes into a level that must already exist. The z and depth arguments matter only for
// uncompressed 3D textures.
void GLWrapperGLES::UploadTextureSubImage(uint32_t name, int32_t dimension, int32_t row, int32_t level, int32_t x,
                                          int32_t y, int32_t z, int32_t width, int32_t height, int32_t depth,
                                          int32_t imageSize, const void* data)
{
    const GLFormatRowGLES& format = m_Tables->Row(row);
    const SavedTextureBinding saved = BindForUpdate(name, dimension);
    const GLenum target = m_Tables->TextureTarget(dimension);
    if (format.flags & kGLFormatCompressed)
        gl.glCompressedTexSubImage2D(target, level, x, y, width, height, format.internalFormat, imageSize, data);
    else if (dimension == kTexDim3D)
        gl.glTexSubImage3D(target, level, x, y, z, width, height, depth, format.format, format.type, data);
    else
        gl.glTexSubImage2D(target, level, x, y, width, height, format.format, format.type, data);
    RestoreBinding(saved);
}

// Overwrites the levels after the base level, so it belongs after the base level's upload.
void GLWrapperGLES::GenerateMipmaps(uint32_t name, int32_t dimension)
{
    const SavedTextureBinding saved = BindForUpdate(name, dimension);
    gl.glGenerateMipmap(m_Tables->TextureTarget(dimension));
    RestoreBinding(saved);
}

// Sets the parameters on whatever the active unit has bound for this dimension; unlike the uploads
// it binds nothing itself.
void GLWrapperGLES::SetTextureParams(int32_t dimension, const TextureParamsGLES& params)
{
    const GraphicsCaps& caps = *m_Caps;
    const GLenum target = m_Tables->TextureTarget(dimension);
    const GLint wrap = static_cast<GLint>(GLEnumTablesGLES::Wrap(params.wrap));
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_S, wrap);
    gl.glTexParameteri(target, GL_TEXTURE_WRAP_T, wrap);
    if (caps.has3DTextures)
        gl.glTexParameteri(target, GL_TEXTURE_WRAP_R, wrap);
    gl.glTexParameteri(target, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLEnumTablesGLES::MagFilter(params.filter)));
    // The filter depends on hasMipmaps because a mipmapping filter on a texture lacking its levels
    // makes it incomplete.
    gl.glTexParameteri(target, GL_TEXTURE_MIN_FILTER,
                       static_cast<GLint>(GLEnumTablesGLES::MinFilter(params.filter, params.hasMipmaps)));
    // An anisotropy of 0 leaves the texture's present value alone. Requests are capped at the
    // device's limit: 16 with a maximum of 8 sets 8.
    if (params.anisotropy > 0 && caps.hasAnisotropicFiltering)
        gl.glTexParameteri(target, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisotropy, params.anisotropy));
    if (caps.hasMipLevelBias)
        gl.glTexParameterf(target, GL_TEXTURE_LOD_BIAS, params.mipBias);
    if (caps.hasNativeShadowMap)
    {
        // Mode 0 turns depth comparison on, passing where the reference is at most the stored
        // depth, and mode 1 turns it off. Other values keep the current state.
        if (params.shadowMode == 0)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        }
        else if (params.shadowMode == 1)
        {
            gl.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_NONE);
        }
    }
    // The sense is inverted: 1 skips the sRGB decode and 0 performs it. Other values change
    // nothing.
    if (caps.gles.hasSRGBDecode && (params.sRGBDecode == 0 || params.sRGBDecode == 1))
        gl.glTexParameteri(target, GL_TEXTURE_SRGB_DECODE_EXT,
                           params.sRGBDecode == 1 ? GL_SKIP_DECODE_EXT : GL_DECODE_EXT);
}

void GLWrapperGLES::SetTextureSwizzle(int32_t dimension, int32_t swizzleKind)
{
    const GLenum target = m_Tables->TextureTarget(dimension);
    const std::array<uint32_t, 4>& sources = GLEnumTablesGLES::Swizzle(swizzleKind);
    const GLenum parameters[4] = {GL_TEXTURE_SWIZZLE_R, GL_TEXTURE_SWIZZLE_G, GL_TEXTURE_SWIZZLE_B,
                                  GL_TEXTURE_SWIZZLE_A};
    // Each parameter names the source for one component the shader reads. OpenGL ES has no single
    // parameter for all four, hence the loop.
    for (size_t i = 0; i < 4; ++i)
        gl.glTexParameteri(target, parameters[i], static_cast<GLint>(sources[i]));
}

// While bound to a unit, a sampler object's settings override those of the texture there. The
// caller owns the name and gives it back through DeleteSampler.
uint32_t GLWrapperGLES::CreateSampler(int32_t filter, int32_t wrap, int32_t anisotropy)
{
    const GraphicsCaps& caps = *m_Caps;
    GLuint sampler = 0;
    gl.glGenSamplers(1, &sampler);
    const GLint wrapMode = static_cast<GLint>(GLEnumTablesGLES::Wrap(wrap));
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, wrapMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, wrapMode);
    if (caps.has3DTextures)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_WRAP_R, wrapMode);
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(GLEnumTablesGLES::MagFilter(filter)));
    // Passing false selects a filter without mipmaps, so sampling stays on the base level.
    gl.glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                           static_cast<GLint>(GLEnumTablesGLES::MinFilter(filter, false)));
    if (anisotropy > 0 && caps.hasAnisotropicFiltering)
        gl.glSamplerParameteri(sampler, GL_TEXTURE_MAX_ANISOTROPY_EXT, std::min(caps.maxAnisotropy, anisotropy));
    return sampler;
}

// Overwrites the caller's name with kGLNoName, so a repeated call returns early and cannot delete
// a sampler that has since been given the same name.
void GLWrapperGLES::DeleteSampler(uint32_t& name)
{
    if (name == 0 || name == kGLNoName)
        return;
    gl.glDeleteSamplers(1, &name);
    name = kGLNoName;
}
