#include "Testing/SpriteStandIns.h"

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/RectTransform.h"

namespace
{
bool ReadSprite(Kolvi::Component& spriteRenderer, UI::SpriteShape& out)
{
    StandIn::Sprite* sprite = static_cast<StandIn::SpriteRenderer&>(spriteRenderer).m_Sprite.Dereference();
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
    RegisterClassCallbacksOf<StandIn::Sprite>(registry);
    RegisterClassCallbacksOf<StandIn::SpriteRenderer>(registry);
    UI::SetSpriteRendererSpriteReader(&ReadSprite);
}
