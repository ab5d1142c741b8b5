/*
 * Keeps a video texture's size, main-memory pixels and device copy in step, and drives the awake
 * video textures as a group. AwakeFromLoad enters a texture in the file-wide list and Cleanup
 * takes it out; the static functions walk that list in order. InitVideoMemory allocates the buffer
 * and creates the device texture, and UploadTextureData later overwrites that same texture in
 * place, so a size change has to go through InitVideoMemory again. A null m_ImageBuffer marks a
 * texture without main-memory pixels, and the readers test for it.
 */
#include "Runtime/Video/BaseVideoTexture.h"

#include <algorithm>
#include <limits>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/ImageReference.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/TextureIdMap.h"

namespace
{
// Main thread only, like every video texture operation.
std::vector<BaseVideoTexture*> g_LiveVideoTextures;

// By index: no visit destroys a texture, but the list is read afresh at each step all the same.
template <class Visit>
void ForEachLiveVideoTexture(Visit visit)
{
    // No iterator is held, so a visit may append to the list: the new texture is reached in the
    // same pass even if the vector reallocates.
    for (size_t index = 0; index < g_LiveVideoTextures.size(); ++index)
        visit(*g_LiveVideoTextures[index]);
}
} // namespace

BaseVideoTexture::BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    m_TexelSizeX = 1.0f / float(m_Width);
    m_TexelSizeY = 1.0f / float(m_Height);
}

BaseVideoTexture::~BaseVideoTexture()
{
    // During destruction this runs the version of this class, not an override, so a subclass frees
    // its own memory in its own destructor.
    ReleaseVideoMemory();
}

void BaseVideoTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A texture can be awakened more than once; a second entry would be visited twice a pass and
    // would outlive the single erase in Cleanup.
    if (!m_InLiveList)
    {
        g_LiveVideoTextures.push_back(this);
        m_InLiveList = true;
    }
}

void BaseVideoTexture::Cleanup()
{
    if (IsGfxDevice())
        GetGfxDevice().DeleteTexture(m_TextureID);
    if (m_InLiveList)
    {
        // The flag guarantees that find succeeds; erasing end() would be undefined.
        g_LiveVideoTextures.erase(std::find(g_LiveVideoTextures.begin(), g_LiveVideoTextures.end(), this));
        m_InLiveList = false;
    }
    Super::Cleanup();
}

bool BaseVideoTexture::ExtractImage(const ImageReference& image, int32_t blitMode) const
{
    if (!m_ImageBuffer)
        return false;
    const ImageReference source(GetBufferTextureFormat(), m_Width, m_Height, m_Width * 4,
                                reinterpret_cast<uint8_t*>(m_ImageBuffer));
    BlitImage(image, source, false, blitMode);
    return true;
}

void BaseVideoTexture::SetImageSize(int32_t width, int32_t height)
{
    m_Width = width;
    m_Height = height;
    // An empty side would divide by zero, so both texel sizes fall back to 1, even if the other
    // side is not empty.
    const bool empty = width == 0 || height == 0;
    m_TexelSizeX = empty ? 1.0f : 1.0f / float(width);
    m_TexelSizeY = empty ? 1.0f : 1.0f / float(height);
}

void BaseVideoTexture::InitVideoMemory(int32_t width, int32_t height)
{
    if ((!IsPowerOfTwoSize(width) || !IsPowerOfTwoSize(height)) && !IsNPOTTextureAllowed(false))
        KV_LOG_WARNING("Warning! Video texture requires non-power-of-two-textures support in hardware.");
    // The size is taken before the checks below. After a failed allocation the getters report the
    // new size while the buffer is null, so test the buffer, not the size.
    SetImageSize(width, height);
    if (!m_UsesImageBuffer)
    {
        ApplyVideoSamplerSettings(GetActiveColorSpaceValue());
        return;
    }
    ReleaseVideoMemory();
    if (height == std::numeric_limits<int32_t>::max())
    {
        KV_LOG_ERROR("integer overflow in addition");
        return;
    }
    // The spare row counts towards the limit: 46341 x 46340 alone fits in 32 bits, but 46341 x
    // 46341 is 2147488281 and is refused.
    const int64_t pixels = int64_t(width) * (int64_t(height) + 1);
    if (width < 0 || height < 0 || pixels > std::numeric_limits<int32_t>::max())
    {
        KV_LOG_ERROR("integer overflow in multiplication");
        return;
    }
    m_ImageBlock = static_cast<uint32_t*>(
        KV_MALLOC_NULL(GetMemoryLabel(), size_t(pixels) * 4, kDefaultMemoryAlignment));
    if (!m_ImageBlock)
    {
        KV_LOG_ERROR("Video texture: out of memory for the image buffer");
        return;
    }
    // For 4 x 2 the block holds 12 pixels and the image starts at pixel 4. Only m_ImageBlock may
    // be freed.
    m_ImageBuffer = m_ImageBlock + width;
    // Each pixel is the 32-bit number 255, so one of its bytes is 255 and the other three are 0.
    std::fill_n(m_ImageBuffer, size_t(width) * size_t(height), 255u);

    GfxDevice& device = GetGfxDevice();
    device.DeleteTexture(m_TextureID);
    device.UploadTexture2D(m_TextureID, 2, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                           size_t(width) * size_t(height) * 4, width, height, GetBufferTextureFormat(), 1,
                           kGfxUploadCreate, 0, GetActiveColorSpaceValue());
    if (TextureIdMap* map = GetTextureIdMapPtr())
        map->UpdateTexture(m_TextureID, this);
    m_DidUpdateThisFrame = true;
    ApplyVideoSamplerSettings(GetActiveColorSpaceValue());
}

void BaseVideoTexture::ReleaseVideoMemory()
{
    if (m_ImageBlock)
        KV_FREE(GetMemoryLabel(), m_ImageBlock);
    m_ImageBlock = nullptr;
    m_ImageBuffer = nullptr;
}

void BaseVideoTexture::UploadTextureData()
{
    if (!m_ImageBuffer)
    {
        // A texture that works without a buffer counts as updated; one that should have a buffer
        // but has none does not.
        m_DidUpdateThisFrame = !m_UsesImageBuffer;
        return;
    }
    GetGfxDevice().UploadTextureSubData2D(m_TextureID, reinterpret_cast<const uint8_t*>(m_ImageBuffer),
                                          size_t(m_Width) * size_t(m_Height) * 4, 0, 0, 0, m_Width, m_Height,
                                          GetBufferTextureFormat());
    m_DidUpdateThisFrame = true;
}

void BaseVideoTexture::ApplyVideoSamplerSettings(int32_t colorSpace) const
{
    GetGfxDevice().SetTextureParams(m_TextureID, 2, 1, 1, 1, false, colorSpace, kDepthCompareDeviceDefault, 0.0f);
}

void BaseVideoTexture::StopVideoTextures()
{
    ForEachLiveVideoTexture([](BaseVideoTexture& texture) {
        texture.Stop();
        texture.UnloadFromGfxDevice(false);
        texture.UploadToGfxDevice();
    });
}

void BaseVideoTexture::UpdateVideoTextures()
{
    ForEachLiveVideoTexture([](BaseVideoTexture& texture) {
        // Cleared for paused textures too, and before Update, which may set it again for this
        // frame.
        texture.m_DidUpdateThisFrame = false;
        if (texture.m_IsPlaying)
            texture.Update();
    });
}

void BaseVideoTexture::PauseVideoTextures()
{
    ForEachLiveVideoTexture([](BaseVideoTexture& texture) { texture.Pause(); });
}

void BaseVideoTexture::VideoTexturesFirstHook()
{
    ForEachLiveVideoTexture([](BaseVideoTexture& texture) { texture.FirstHook(); });
}

void BaseVideoTexture::VideoTexturesSecondHook()
{
    ForEachLiveVideoTexture([](BaseVideoTexture& texture) { texture.SecondHook(); });
}

const std::vector<BaseVideoTexture*>& BaseVideoTexture::GetLiveVideoTextures()
{
    return g_LiveVideoTextures;
}

void RegisterBaseVideoTextureClass(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<BaseVideoTexture>(registry);
}
