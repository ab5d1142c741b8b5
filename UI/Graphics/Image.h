#pragma once
// The sprite graphic: the sprite it shows (or the override sprite while one is set) and the size
// the sprite asks for. Drawing modes, fills and layout answers come with the mesh rebuild.
#include "UI/Graphics/MaskedGraphic.h"

namespace KolviEngine::UI {

class Image : public MaskedGraphic
{
    KV_CLASS(Image, MaskedGraphic)
public:
    // The pixels per unit a sprite is measured against while the image has no canvas.
    static constexpr float kReferencePixelsPerUnit = 100.0f;

    // Its geometry goes through the vertex helper.
    Image() { set_useLegacyMeshPath(false); }

    sr::Ref<Sprite> get_sprite() const { return m_Sprite; }
    // A different sprite marks everything dirty; the same one marks nothing.
    void set_sprite(Sprite* value);
    // The sprite shown: the override sprite while one is set, else the sprite.
    sr::Ref<Sprite> get_overrideSprite() const { return GetActiveSprite(); }
    void set_overrideSprite(Sprite* value);

    // The sprite's pixels per unit (100 without a sprite) over the reference pixels per unit.
    float get_pixelsPerUnit() const;
    // With a shown sprite: the rectangle's anchors close (max = min) and its size becomes the
    // sprite's pixel size in units of the pixels per unit; then everything is dirty. Without a
    // sprite, or without a rectangle, nothing happens.
    void SetNativeSize() override;

private:
    template <class>
    friend class sr::ClassBuilder;
    sr::Ref<Sprite> GetActiveSprite() const { return m_OverrideSprite ? m_OverrideSprite : m_Sprite; }
    // Stores the value and marks everything dirty when it differs from the stored one.
    void Replace(sr::Ref<Sprite>& stored, Sprite* value);

    sr::Ref<Sprite> m_Sprite;
    sr::Ref<Sprite> m_OverrideSprite;
};

} // namespace KolviEngine::UI
