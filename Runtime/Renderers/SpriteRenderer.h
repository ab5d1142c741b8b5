#pragma once
// SpriteRenderer (class 212): draws a sprite tinted by a colour. Its least form: the sprite
// reference, the colour, and the reference on the sprite's arrays a draw holds.
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/Renderer.h"

class SpriteRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
public:
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode, kRendererSprite) {}
    void Render(int32_t, const ChannelAssignments&) override { ReportRenderUnsupported("SpriteRenderer"); }

    Sprite* GetSprite() const { return m_Sprite.Dereference(); }
    void SetSprite(PPtr<Sprite> sprite) { m_Sprite = sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }
    // The sprite's arrays, held for as long as the draw keeps the result; empty without a sprite
    // or when it has nothing to draw.
    SpriteMeshReference TakeSpriteMesh() const
    {
        const Sprite* sprite = GetSprite();
        return sprite ? SpriteMeshReference(sprite->GetRenderData()) : SpriteMeshReference();
    }

protected:
    ~SpriteRenderer() override = default;

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};
