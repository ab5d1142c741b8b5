#include "Testing/SpriteStandIns.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"

namespace
{
bool ReadSprite(Kolvi::Component& spriteRenderer, UI::SpriteShape& out)
{
    Sprite* sprite = static_cast<SpriteRenderer&>(spriteRenderer).m_Sprite.Dereference();
    if (!sprite)
        return false;
    out.rectSizeInPixels = sprite->m_Rect.GetSize();
    out.pixelsPerUnit = sprite->m_PixelsToUnits;
    out.boundsMin = sprite->m_BoundsMin;
    return true;
}
} // namespace

void RegisterSpriteStandIns(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<Sprite>(registry);
    RegisterClassCallbacksOf<SpriteRenderer>(registry);
    UI::SetSpriteRendererSpriteReader(&ReadSprite);
}
