#pragma once
// SpriteRenderer (class 212): draws one sprite as a flat, tinted, textured mesh written into the
// device's dynamic vertex buffer. Alone it writes the sprite in its local space under the world
// matrix the loop has set; in a batch, geometry jobs on the workers write many sprites already in
// world space into one chunk per draw. The sprite's textures live in the renderer's own property
// sheet, rebuilt only when the sprite changes. Main thread, apart from the jobs, which only touch
// their own record and the sprites' counted vertex data.
#include <cstdint>

#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/PictureChanges.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/Renderer.h"

class GfxDevice;
class Material;

class SpriteRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // A chunk of the batched path holds fewer vertices than this.
    static constexpr uint32_t kMaxChunkVertices = 32768;
    // Sprites per geometry job, and jobs per chunk.
    static constexpr int32_t kSpritesPerJob = 64;
    static constexpr int32_t kJobsPerChunk = 128;

    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode);

    // Registers the default-material look-up and, with an animation module, the sprite binding.
    static void InitializeClass();
    static void CleanupClass();

    Sprite* GetSprite() const { return m_Sprite.Dereference(); }
    PPtr<Sprite> GetSpritePPtr() const { return m_Sprite; }
    // Nothing for the same sprite; else bounds, property sheet and keywords follow the new one.
    void SetSprite(PPtr<Sprite> sprite);
    const ColorRGBAf& GetColor() const { return m_Color; }
    // Read at the next draw; bounds and keywords stay.
    void SetColor(const ColorRGBAf& color)
    {
        NotePictureChange();
        m_Color = color;
    }
    bool GetFlipX() const { return m_FlipX; }
    bool GetFlipY() const { return m_FlipY; }
    void SetFlipX(bool flip);
    void SetFlipY(bool flip);

    // One reference on the sprite's vertex data for the caller to release; null without a sprite
    // or when it has no vertices or no indices.
    SharedSpriteRenderData* AcquireSpriteRenderData() const;

    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    bool CanRenderMultiple() const override { return true; }
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels) override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void ResetHook() override;

protected:
    ~SpriteRenderer() override = default;

private:
    // The texture properties of the renderer's sheet and the alpha keyword of its materials.
    void RefreshSpriteProperties();

    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    bool m_FlipX = false;
    bool m_FlipY = false;
};

// "Sprites-Default.mat" once the graphics are initialised; null before that and after the clean-up.
Material* GetDefaultSpriteMaterial();
// The tint as the vertices carry it: r, g, b to linear in a linear colour space, then bytes.
uint32_t GetSpriteVertexColor(const ColorRGBAf& tint);
