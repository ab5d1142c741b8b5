/*
 * Places ring members on a circle in the order of one shared list. The layout fills that list from
 * its children, lets a subclass order it and set the radius, and then gives each member its list
 * index as slot. A swap therefore moves nothing on screen until the next placement. Relayout keeps
 * the list as it stands, while Arrange starts again from the children.
 */
#include "Game/Games/AnimalWheel/CircleLayout.h"

#include <cmath>
#include <string>

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Games/AnimalWheel/WheelUtil.h"
#include "Host/Tween/Tween.h"

namespace AnimalWheel
{
KV_REFLECT(CircleItem, "Kolvi.Game.AnimalWheel", "CircleItem", GameCore::kGameAssembly)
{
    KV_F(angle);
    KV_F(slotIndex);
    KV_F(kind);
}

KV_REFLECT(CircleLayout, "Kolvi.Game.AnimalWheel", "CircleLayout", GameCore::kGameAssembly)
{
    KV_F(items);
    KV_F(radius);
}

float CircleItem::SlotAngle()
{
    const int32_t count = SlotCount();
    // 24 slots give 15 degrees; a count that does not divide 360 leaves a gap, as 7 gives 51 and
    // covers 357.
    return count == 0 ? 0.0f : float(360 / count);
}

float CircleItem::Facing(float angle)
{
    if (angle >= 0.0f && angle < 180.0f)
        return -angle;
    if (angle >= 180.0f && angle < 360.0f)
        return 360.0f - angle;
    return angle;
}

void CircleItem::Place(int32_t index, float radius)
{
    slotIndex = index;
    const float a = float(index) * SlotAngle();
    // PlaceAt runs as an argument, so the member already stands in place when OnPlaced is called.
    OnPlaced(PlaceAt(radius, a), FacingFor(a));
}

KolviEngine::Vector3 CircleItem::PlaceAt(float radius, float a)
{
    const sr::Ref<KolviEngine::Transform> own = get_transform();
    // A tween still running would move the member off its slot on later frames.
    Tweening::DOKill(own.Get());
    const float theta = WheelUtil::DegToRad(a);
    const KolviEngine::Vector3 position(radius * std::cos(theta), 0.0f, radius * std::sin(theta));
    own->set_localPosition(position);
    own->set_localEulerAngles(KolviEngine::Vector3(0.0f, FacingFor(a), 0.0f));
    // This is the world rotation, so it includes any turn of the parents.
    angle = own->get_eulerAngles().y;
    return position;
}

void CircleLayout::Collect()
{
    items = sr::New<sr::List<sr::Ref<CircleItem>>>();
    GetComponentsInChildren<CircleItem>(false, items.Get());
}

void CircleLayout::Arrange()
{
    Collect();
    ArrangeItems();
    ApplyRadius();
    PlaceAll();
}

void CircleLayout::PlaceAll()
{
    // An empty entry is skipped and its slot stays free, as the others keep their indexes.
    for (int32_t i = 0; i < items->Count(); ++i)
        if (CircleItem* item = (*items)[i].Get())
            item->Place(i, radius);
}

void CircleLayout::Swap(int32_t first, int32_t second)
{
    if (first < 0 || second < 0 || first >= items->Count() || second >= items->Count())
    {
        GameCore::Log("Ring swap of " + std::to_string(first) + " and " + std::to_string(second) + " outside its " +
                          std::to_string(items->Count()) + " members",
                      "CircleLayout");
        return;
    }
    // The extra reference holds the first member while its entry is overwritten.
    const sr::Ref<CircleItem> kept = (*items)[first];
    (*items)[first] = (*items)[second];
    (*items)[second] = kept;
}

void CircleLayout::Relayout()
{
    ApplyRadius();
    ArrangeItems();
    PlaceAll();
}
} // namespace AnimalWheel
