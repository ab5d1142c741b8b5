/*
 * Keeps a cube texture as six square images in the pixel store it inherits from its base class,
 * and narrows the base operations to that shape. Loading and initialisation enforce six equal
 * square faces, and the upload, mipmap and asynchronous paths rely on it when they treat the faces
 * as one run of bytes. Both upload paths force clamped wrapping on the texture's own settings.
 * Pixels may be gone after an upload, because a texture that is not readable gives up its CPU copy
 * there.
 */
#include "Runtime/Textures/Cubemap.h"

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/TextureIdMap.h"

namespace {

// The create value is used for a forced or first upload, the replace value when the device already
// holds the texture.
constexpr uint32_t kUploadFlagsCreate = 3;
constexpr uint32_t kUploadFlagsReplace = 1;
constexpr int32_t kClampWrapMode = 1;

// Zero passes: it is refused by the size checks of Texture2D.
bool IsPowerOfTwoOrZeroSide(int32_t value)
{
    return value == 0 || IsPowerOfTwoSize(value);
}

} // namespace

// The source list starts with one empty entry per face.
Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_SourceTextures(kFaceCount)
{
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::kIsReading)
    {
        // Stored faces other than six square ones would be read past their ends.
        const SharedTextureData* data = GetTextureData();
        // A cube with neither images nor bytes is accepted as empty. One image of 64 x 64 is
        // dropped for its count, six of 64 x 32 for their shape.
        if (data && (data->GetImageCount() > 0 || !data->GetData().empty()) &&
            (data->GetImageCount() != kFaceCount || data->GetWidth() != data->GetHeight()))
        {
            KV_LOG_ERROR_OBJECT(FormatString("Cubemap data holds %d images of %d x %d, not six square faces; "
                                             "its pixels are dropped",
                                             data->GetImageCount(), data->GetWidth(), data->GetHeight())
                                    .c_str(),
                                GetInstanceID());
            // Only the pixels are dropped; reading goes on, so the fields that follow are still
            // taken from their right place in the stream.
            ReleaseCPUData();
        }
    }
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}
KV_IMPLEMENT_OBJECT_TRANSFER(Cubemap)

bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t, int32_t mipCount,
                          void* nativeTexture)
{
    if (!IsPowerOfTwoOrZeroSide(width) || !IsPowerOfTwoOrZeroSide(height))
    {
        KV_LOG_ERROR_OBJECT("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height)
    {
        KV_LOG_ERROR_OBJECT("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    // The caller's image count is ignored, as the unnamed parameter shows: a cube is made with six
    // images whatever was asked for.
    return Super::InitTexture(width, width, format, flags, kFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool force)
{
    const SharedTextureData* stored = GetTextureData();
    if (GetGLWidth() != GetGLHeight() || !stored || stored->GetImageCount() != kFaceCount)
        KV_LOG_ERROR("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
    if (!IsGfxDevice())
        return;
    // Unsharing may put another data object in place, so the pointer is fetched again afterwards
    // and the earlier one is not used any more.
    UnshareTextureData();
    SharedTextureData* data = const_cast<SharedTextureData*>(GetTextureData());
    // Without stored bytes the device gets a null pointer; without a data object the size is 0 as
    // well.
    const uint8_t* pixels = data && !data->GetData().empty() ? data->GetData().data() : nullptr;
    const int32_t format = data ? data->GetFormat() : GetTextureFormatOrDefault();
    const size_t faceSize = data ? size_t(data->GetImageSize()) : 0;
    // The upload holds a reference of its own while the device reads the pixels (in the call).
    if (data)
        data->Retain();
    GfxDevice& device = GetGfxDevice();
    const uint32_t flags = force || !IsTextureUploaded() ? kUploadFlagsCreate : kUploadFlagsReplace;
    // The size covers all faces with their mipmaps: faces of 64 bytes give 384.
    device.UploadTextureCube(m_TextureID, pixels, size_t(kFaceCount) * faceSize, GetGLWidth(), format, CountMipmaps(),
                             flags);
    if (data)
        data->Release(kMemTexture);
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    // Must come before ApplySettings, or the device would receive the old wrap mode.
    m_TextureSettings.m_WrapMode = kClampWrapMode;
    ApplySettings();
    MarkTextureUploaded();
    device.SetTextureName(m_TextureID, GetName());
    // Comes last because the steps above still need the pixels.
    if (!IsReadable() && data)
        ReleaseCPUData();
}

void Cubemap::RebuildMipMap()
{
    if (!HasMipMap())
        return;
    const SharedTextureData* data = GetTextureData();
    const int32_t format = data ? data->GetFormat() : GetTextureFormatOrDefault();
    // Compressed formats are turned away before the data is examined, so they get their own
    // message even when no pixels are held.
    if (IsCompressedTextureFormat(format))
    {
        KV_LOG_ERROR_OBJECT("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (!data || data->GetImageCount() != kFaceCount || data->GetData().empty())
    {
        KV_LOG_ERROR_OBJECT("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    if (!CanCreateMipMap(format, 1))
    {
        KV_LOG_ERROR_OBJECT(FormatString("Rebuilding mipmaps of format %d is not supported", format).c_str(),
                            GetInstanceID());
        return;
    }
    // Each face holds its stored levels only: the next face follows them.
    const int32_t width = data->GetWidth();
    for (int32_t face = 0; face < kFaceCount; ++face)
    {
        ImageReference top;
        // The levels are built in place behind each face's top level. The stored level count
        // bounds the writing; a longer chain would run into the next face. A face without a
        // writable image is skipped.
        if (GetWriteImageReference(top, face, 0))
            CreateMipMap(top.data, width, width, 1, format, data->GetMipCount());
    }
}

bool Cubemap::FillAsyncUploadSizes(AsyncUploadCommand& command)
{
    const SharedTextureData* data = GetTextureData();
    // All faces travel as one image, so the size is multiplied here and the count below stays 1:
    // six faces of 64 bytes become one image of 384.
    command.imageSize = data ? uint32_t(data->GetImageCount()) * uint32_t(data->GetImageSize()) : 0;
    command.imageCount = 1;
    command.width = GetGLWidth();
    command.height = GetGLHeight();
    m_TextureSettings.m_WrapMode = kClampWrapMode;
    // The wrap field is cleared before it is set, since OR alone would mix the values: an old 2
    // combined with 1 would give 3.
    command.flags = (command.flags & ~(0x3u << kAsyncUploadWrapModeShift)) |
                    uint32_t(kClampWrapMode) << kAsyncUploadWrapModeShift;
    command.flags &= ~(kAsyncUploadConvertIntoImages | kAsyncUploadSharesSecondTexture);
    return true;
}
