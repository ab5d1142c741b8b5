#include "UI/Graphics/Image.h"

#include "ScriptAPI/InternalCalls.h"

namespace KolviEngine::UI {

KV_REFLECT(Image, kUINamespace, "Image", kUIAssembly)
{
    KV_F(m_Sprite).Private();
    KV_F(m_OverrideSprite).Private();
    KV_M(get_sprite);
    KV_M(set_sprite);
    KV_M(get_overrideSprite);
    KV_M(set_overrideSprite);
    KV_M(get_pixelsPerUnit);
}

void Image::set_sprite(Sprite* value)
{
    Replace(m_Sprite, value);
}

void Image::set_overrideSprite(Sprite* value)
{
    Replace(m_OverrideSprite, value);
}

void Image::Replace(sr::Ref<Sprite>& stored, Sprite* value)
{
    if (stored.Get() == value)
        return;
    stored = sr::Ref<Sprite>(value);
    MarkAllDirty();
}

float Image::get_pixelsPerUnit() const
{
    const float spritePixelsPerUnit =
        m_Sprite ? InternalCalls::Sprite_get_pixelsPerUnit(m_Sprite.Get()) : kReferencePixelsPerUnit;
    return spritePixelsPerUnit / kReferencePixelsPerUnit;
}

void Image::SetNativeSize()
{
    const sr::Ref<Sprite> sprite = GetActiveSprite();
    if (!sprite)
        return;
    const sr::Ref<RectTransform> rectangle = GetComponent<RectTransform>();
    if (!rectangle)
        return;
    Rect pixels;
    InternalCalls::Sprite_INTERNAL_get_rect(sprite.Get(), &pixels);
    const float pixelsPerUnit = get_pixelsPerUnit();
    Vector2 anchor;
    InternalCalls::RectTransform_INTERNAL_get_anchorMin(rectangle.Get(), &anchor);
    InternalCalls::RectTransform_INTERNAL_set_anchorMax(rectangle.Get(), &anchor);
    Vector2 size(pixels.width / pixelsPerUnit, pixels.height / pixelsPerUnit);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rectangle.Get(), &size);
    MarkAllDirty();
}

} // namespace KolviEngine::UI
