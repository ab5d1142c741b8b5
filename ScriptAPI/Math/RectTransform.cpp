// The rectangle transform's values and the edits built on them. Nothing is cached: each step
// reads what it needs from the engine again, so a change an earlier step made is seen.
//
// RectTransform's values (each read from the engine afresh), the corner moves set_offsetMin and
// set_offsetMax, SetInsetAndSizeFromParentEdge (an unknown edge is the left),
// SetSizeWithCurrentAnchors (the parent's size when it is a live rectangle transform, else zero;
// axis 2 raises IndexOutOfRangeException) and the four corners, local and world (a null or short
// array: one logged error, the array untouched).
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviEngine {

namespace Calls = InternalCalls;

Rect RectTransform::get_rect()
{
    return sr::CallWithResult<Calls::RectTransform_INTERNAL_get_rect>(this);
}

Vector2 RectTransform::get_anchorMin()
{
    return sr::CallWithResult<Calls::RectTransform_INTERNAL_get_anchorMin>(this);
}

void RectTransform::set_anchorMin(const Vector2& value)
{
    // The engine call receives the address of a local copy, not of the caller's const value; the
    // other setters do the same.
    Vector2 copy = value;
    Calls::RectTransform_INTERNAL_set_anchorMin(this, &copy);
}

Vector2 RectTransform::get_anchorMax()
{
    return sr::CallWithResult<Calls::RectTransform_INTERNAL_get_anchorMax>(this);
}

void RectTransform::set_anchorMax(const Vector2& value)
{
    Vector2 copy = value;
    Calls::RectTransform_INTERNAL_set_anchorMax(this, &copy);
}

Vector2 RectTransform::get_anchoredPosition()
{
    return sr::CallWithResult<Calls::RectTransform_INTERNAL_get_anchoredPosition>(this);
}

void RectTransform::set_anchoredPosition(const Vector2& value)
{
    Vector2 copy = value;
    Calls::RectTransform_INTERNAL_set_anchoredPosition(this, &copy);
}

Vector2 RectTransform::get_sizeDelta()
{
    return sr::CallWithResult<Calls::RectTransform_INTERNAL_get_sizeDelta>(this);
}

void RectTransform::set_sizeDelta(const Vector2& value)
{
    Vector2 copy = value;
    Calls::RectTransform_INTERNAL_set_sizeDelta(this, &copy);
}

Vector2 RectTransform::get_pivot()
{
    return sr::CallWithResult<Calls::RectTransform_INTERNAL_get_pivot>(this);
}

void RectTransform::set_pivot(const Vector2& value)
{
    Vector2 copy = value;
    Calls::RectTransform_INTERNAL_set_pivot(this, &copy);
}

void RectTransform::set_offsetMin(const Vector2& value)
{
    // The corner must be worked out before either write, since size and position both feed it.
    // With position 0, size 100 and pivot 0.5 it is -50; a value of -30 gives offset 20, size 80
    // and position 10, so the opposite corner stays at 50.
    const Vector2 corner = get_anchoredPosition() - Vector2::Scale(get_sizeDelta(), get_pivot());
    const Vector2 offset = value - corner;
    set_sizeDelta(get_sizeDelta() - offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, Vector2::get_one() - get_pivot()));
}

void RectTransform::set_offsetMax(const Vector2& value)
{
    // The mirror case: the size grows by the offset and the position moves by the pivot's share of
    // it, which keeps the minimum corner in place.
    const Vector2 corner = get_anchoredPosition() + Vector2::Scale(get_sizeDelta(), Vector2::get_one() - get_pivot());
    const Vector2 offset = value - corner;
    set_sizeDelta(get_sizeDelta() + offset);
    set_anchoredPosition(get_anchoredPosition() + Vector2::Scale(offset, get_pivot()));
}

void RectTransform::SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size)
{
    // Edges 2 and 3 work on the vertical axis, edges 1 and 2 on the far end. Any other number
    // fails both tests and lands on axis 0 at the near end.
    const int32_t axis = (edge == 2 || edge == 3) ? 1 : 0;
    const bool farEnd = edge == 1 || edge == 2;
    const float end = farEnd ? 1.0f : 0.0f;

    // Both anchors go to the same parent edge, so the anchors span nothing on this axis and
    // sizeDelta is the size itself. Reading each vector first preserves the other axis.
    Vector2 anchor = get_anchorMin();
    anchor.set_Item(axis, end);
    set_anchorMin(anchor);
    anchor = get_anchorMax();
    anchor.set_Item(axis, end);
    set_anchorMax(anchor);

    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);

    const float pivot = get_pivot().get_Item(axis);
    Vector2 position = get_anchoredPosition();
    // The position is that of the pivot, measured from the anchored edge. With inset 10, size 100
    // and pivot 0.25 it is 10 + 25 = 35 from the near edge, or -10 - 75 = -85 from the far one.
    position.set_Item(axis, farEnd ? -inset - (1.0f - pivot) * size : inset + pivot * size);
    set_anchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(int32_t axis, float size)
{
    Vector2 parentSize;
    const sr::Ref<Transform> parent = get_parent();
    // The cast gives null for no parent or a plain transform, and parentSize then stays zero.
    if (auto* parentRect = dynamic_cast<RectTransform*>(parent.Get()); Object::IsTruthy(parentRect))
    {
        const Rect rect = parentRect->get_rect();
        parentSize = Vector2(rect.width, rect.height);
    }
    Vector2 sizeDelta = get_sizeDelta();
    // This is the part of the size the anchors already supply. A parent 200 wide with anchors at
    // 0.25 and 0.75 supplies 100, so a size of 150 needs a sizeDelta of 50. A bad axis raises
    // here, before anything is written.
    const float anchored = parentSize.get_Item(axis) * (get_anchorMax().get_Item(axis) - get_anchorMin().get_Item(axis));
    sizeDelta.set_Item(axis, size - anchored);
    set_sizeDelta(sizeDelta);
}

namespace {
bool HoldsFourCorners(sr::Array<Vector3>* corners, const char* message)
{
    // Null is tested before the length is read. Longer arrays pass, and only their first four
    // elements are written.
    if (corners && corners->Length() >= 4)
        return true;
    Debug::LogError(sr::Autorelease(sr::String::FromUtf8(message)));
    return false;
}
} // namespace

void RectTransform::GetLocalCorners(sr::Array<Vector3>* corners)
{
    if (!HoldsFourCorners(corners, "Calling GetLocalCorners with an array that is null or has less than 4 elements."))
        return;
    // One read serves all four corners, so they agree with each other. They run from the minimum
    // corner up to yMax, across to xMax and back down, with z at 0.
    const Rect r = get_rect();
    const float xMax = r.x + r.width;
    const float yMax = r.y + r.height;
    (*corners)[0] = Vector3(r.x, r.y, 0);
    (*corners)[1] = Vector3(r.x, yMax, 0);
    (*corners)[2] = Vector3(xMax, yMax, 0);
    (*corners)[3] = Vector3(xMax, r.y, 0);
}

void RectTransform::GetWorldCorners(sr::Array<Vector3>* corners)
{
    if (!HoldsFourCorners(corners, "Calling GetWorldCorners with an array that is null or has less than 4 elements."))
        return;
    // The check above has already passed, so the same check inside cannot log a second error under
    // the other method's name.
    GetLocalCorners(corners);
    // The array doubles as scratch space: each local corner is read once and then replaced by its
    // world position.
    for (uintptr_t i = 0; i < 4; ++i)
        (*corners)[i] = TransformPoint((*corners)[i]);
}

} // namespace KolviEngine
