#pragma once
// BaseVideoTexture (class 237, abstract): a texture whose image changes while it plays. It owns the
// image size, an optional image buffer in main memory (32-bit pixels) and the play state, uploads
// the buffer to the device, and keeps every live video texture in one list the audio module
// drives once a frame. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Textures/Texture.h"

struct ImageReference;

class BaseVideoTexture : public Texture
{
    KV_DECLARE_OBJECT_CLASS(BaseVideoTexture, Texture)
public:
    BaseVideoTexture(MemoryLabel label, ObjectCreationMode mode);

    // Joins the live list (once).
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    int64_t GetRuntimeMemorySize() const override { return int64_t(m_Width) * m_Height * 4; }
    int32_t GetDimension() const override { return 2; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    // The device copy follows the frames, not a stored image.
    void UnloadFromGfxDevice(bool) override {}
    void UploadToGfxDevice() override {}

    // The buffer, seen as a width x height image of the buffer format, blitted into the image.
    virtual bool ExtractImage(const ImageReference& image, int32_t blitMode) const;
    // Takes the size; with an image buffer allocates it (one spare row in front, every pixel 255)
    // and uploads it; in every case applies the sampler settings.
    virtual void InitVideoMemory(int32_t width, int32_t height);
    virtual void ReleaseVideoMemory();
    virtual const uint32_t* GetImageBuffer() { return m_ImageBuffer; }
    virtual void UploadTextureData();
    // Fetches the newest image (only while playing).
    virtual void Update() = 0;
    virtual void Play() { m_IsPlaying = true; }
    virtual void Pause() { m_IsPlaying = false; }
    virtual void Stop() { m_IsPlaying = false; }
    bool IsPlaying() const { return m_IsPlaying; }
    bool DidUpdateThisFrame() const { return m_DidUpdateThisFrame; }
    // Per-texture hooks of the live list; no texture kind here acts on them.
    virtual void FirstHook() {}
    virtual void SecondHook() {}
    virtual int32_t GetVideoRotationAngle() const { return 0; }
    virtual bool IsVideoVerticallyMirrored() const { return false; }
    // 5 (alpha, red, green, blue).
    virtual int32_t GetBufferTextureFormat() const { return 5; }

    // The live list, in the order textures joined it.
    static void StopVideoTextures();
    static void UpdateVideoTextures();
    static void PauseVideoTextures();
    static void VideoTexturesFirstHook();
    static void VideoTexturesSecondHook();
    static const std::vector<BaseVideoTexture*>& GetLiveVideoTextures();

protected:
    ~BaseVideoTexture() override;
    // Deletes the device texture and leaves the live list.
    void Cleanup() override;
    // The sampler settings every video texture samples with (bilinear, clamped, no mipmaps).
    void ApplyVideoSamplerSettings(int32_t colorSpace) const;
    // Takes a new size: the texel size follows, (1, 1) for an empty side.
    void SetImageSize(int32_t width, int32_t height);

    uint32_t* m_ImageBuffer = nullptr;
    // The buffer as allocated: with the spare row (m_ImageBuffer one row in), or without.
    uint32_t* m_ImageBlock = nullptr;
    int32_t m_Width = 16;
    int32_t m_Height = 16;
    bool m_IsPlaying = false;
    bool m_DidUpdateThisFrame = false;
    bool m_UsesImageBuffer = true;

private:
    bool m_InLiveList = false;
};

void RegisterBaseVideoTextureClass(ClassRegistry& registry);
