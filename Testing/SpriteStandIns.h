#pragma once
// Stand-ins for the sprite and the sprite renderer, as far as the RectTransform reset hook
// reads them: the sprite's rectangle size, pixels per unit and lower bounds corner, and the
// renderer's sprite reference. Registering them installs the reader the reset hook uses.
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;

// In namespace StandIn: the mesh and renderer modules have the real classes.
namespace StandIn
{
class Sprite : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(Sprite, NamedObject)
public:
    Sprite(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    Rectf m_Rect;
    float m_PixelsToUnits = 100.0f;
    // Lower corner of the local bounds.
    Vector2f m_BoundsMin;

protected:
    ~Sprite() override = default;
};

// Registered with Component as its base: the renderer classes in between are not built yet.
class SpriteRenderer : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS_BODY(SpriteRenderer, Kolvi::Component, kClassID_SpriteRenderer, false)
public:
    SpriteRenderer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    PPtr<Sprite> m_Sprite;

protected:
    ~SpriteRenderer() override = default;
};

} // namespace StandIn

void RegisterSpriteStandIns(ClassRegistry& registry);
