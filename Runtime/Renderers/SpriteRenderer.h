#pragma once
// SpriteRenderer (class 212): draws a sprite tinted by a colour. Its least form: the sprite
// reference and the colour.
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Renderers/Renderer.h"

class SpriteRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(SpriteRenderer, Renderer)
public:
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    Sprite* GetSprite() const { return m_Sprite.Dereference(); }
    void SetSprite(PPtr<Sprite> sprite) { m_Sprite = sprite; }
    const ColorRGBAf& GetColor() const { return m_Color; }
    void SetColor(const ColorRGBAf& color) { m_Color = color; }

protected:
    ~SpriteRenderer() override = default;

private:
    PPtr<Sprite> m_Sprite;
    ColorRGBAf m_Color{1.0f, 1.0f, 1.0f, 1.0f};
};
