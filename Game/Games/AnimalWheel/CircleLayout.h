#pragma once
// The wheel's ring of 24 slots round its centre: `CircleItem` is the base of every ring member
// (placed on the circle at its slot's angle, facing the centre's way), `CircleLayout` the base of
// the two rings that collect, order and place their members. The slot unit is 15 degrees.
// Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/List.h"
#include "ScriptAPI/ScriptTypes.h"

namespace AnimalWheel
{
class CircleItem : public KolviEngine::UserBehaviour
{
    KV_CLASS(CircleItem, KolviEngine::UserBehaviour)
public:
    // 360 / the slot count (integer division), 0 without slots.
    virtual float SlotAngle();
    virtual int32_t SlotCount() { return 24; }
    // The member's Y rotation at a position angle (`Facing`).
    virtual float FacingFor(float angle) { return Facing(angle); }
    // -a below 180, 360 - a up to 360, else a; the fireworks face their sparks by it too.
    static float Facing(float angle);
    // Told the local position and Y rotation a placement gave (nothing in the base).
    virtual void OnPlaced(const KolviEngine::Vector3&, float) {}

    // Stores the slot and places the member at slot x slot angle on the circle.
    void Place(int32_t index, float radius);
    // Stops the member's tweens and puts it at (r cos a, 0, r sin a) facing `FacingFor`(a); the
    // local position it gave.
    KolviEngine::Vector3 PlaceAt(float radius, float angle);

    // The world Y rotation after placement.
    float angle = 0.0f;
    int32_t slotIndex = 0;
    // The member's animal or colour kind, set on the scene object.
    int32_t kind = 0;
};

class CircleLayout : public KolviEngine::UserBehaviour
{
    KV_CLASS(CircleLayout, KolviEngine::UserBehaviour)
public:
    static constexpr float kRadius = 9.0f;

    virtual void ApplyRadius() { radius = kRadius; }
    // The rings order their members here.
    virtual void ArrangeItems() {}

    // A new list of every member among the children, in child order.
    void Collect();
    // Collect, order, radius, then place.
    void Arrange();
    void PlaceAll();
    // Exchanges two entries (one line and nothing done for an index outside the list).
    void Swap(int32_t first, int32_t second);
    // Radius, order and place over the current list.
    void Relayout();

    sr::Ref<sr::List<sr::Ref<CircleItem>>> items = sr::New<sr::List<sr::Ref<CircleItem>>>();
    float radius = 0.0f;
};
} // namespace AnimalWheel
