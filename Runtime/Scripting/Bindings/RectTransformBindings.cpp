// The engine side of KolviEngine.RectTransform: its placement values by address; a new value
// within tolerance of the stored one changes nothing (the rect transform's own rule).
#include "Runtime/Core/Transform/RectTransform.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace
{
// The accessors below all pass through here, so a null self raises a null reference exception
// before any value is read or written.
UI::RectTransform& RequireRectTransform(KolviEngine::RectTransform* self)
{
    return RequireEngineObject<UI::RectTransform>(self);
}

// Copies by value into the caller's struct, so later changes to the rect transform don't show in a
// vector already read.
void CopyOut(const Vector2f& value, KolviEngine::Vector2* out)
{
    *out = KolviEngine::Vector2{value.x, value.y};
}

// Reads straight through the pointer, so value has to point to a vector; only self goes through a
// check in these calls.
Vector2f ToVector2f(const KolviEngine::Vector2* value)
{
    return Vector2f(value->x, value->y);
}
} // namespace

// The rect has a getter and no setter here, as it follows from the other values: a size delta of
// 200 by 100 on an otherwise fresh panel gives that width and height, and x is -200 times the
// pivot's x, so -100 for a pivot of 0.5.
void ICALL_RectTransform_INTERNAL_get_rect(KolviEngine::RectTransform* self, KolviEngine::Rect* out)
{
    // The reference is used only for the copy on the next line; nothing keeps it after the call.
    const Rectf& rect = RequireRectTransform(self).GetRect();
    *out = KolviEngine::Rect{rect.x, rect.y, rect.width, rect.height};
}

void ICALL_RectTransform_INTERNAL_get_anchorMin(KolviEngine::RectTransform* self, KolviEngine::Vector2* out)
{
    CopyOut(RequireRectTransform(self).GetAnchorMin(), out);
}

void ICALL_RectTransform_INTERNAL_get_anchorMax(KolviEngine::RectTransform* self, KolviEngine::Vector2* out)
{
    CopyOut(RequireRectTransform(self).GetAnchorMax(), out);
}

void ICALL_RectTransform_INTERNAL_get_anchoredPosition(KolviEngine::RectTransform* self, KolviEngine::Vector2* out)
{
    CopyOut(RequireRectTransform(self).GetAnchoredPosition(), out);
}

void ICALL_RectTransform_INTERNAL_get_sizeDelta(KolviEngine::RectTransform* self, KolviEngine::Vector2* out)
{
    CopyOut(RequireRectTransform(self).GetSizeDelta(), out);
}

void ICALL_RectTransform_INTERNAL_get_pivot(KolviEngine::RectTransform* self, KolviEngine::Vector2* out)
{
    CopyOut(RequireRectTransform(self).GetPivot(), out);
}

// Both components arrive together, so a caller that wants to change only x has to pass the current
// y as well.
void ICALL_RectTransform_INTERNAL_set_anchorMin(KolviEngine::RectTransform* self, KolviEngine::Vector2* value)
{
    RequireRectTransform(self).SetAnchorMin(ToVector2f(value));
}

void ICALL_RectTransform_INTERNAL_set_anchorMax(KolviEngine::RectTransform* self, KolviEngine::Vector2* value)
{
    RequireRectTransform(self).SetAnchorMax(ToVector2f(value));
}

void ICALL_RectTransform_INTERNAL_set_anchoredPosition(KolviEngine::RectTransform* self, KolviEngine::Vector2* value)
{
    RequireRectTransform(self).SetAnchoredPosition(ToVector2f(value));
}

// Reading the rect after this call gives the new size, with its corner placed by the pivot.
void ICALL_RectTransform_INTERNAL_set_sizeDelta(KolviEngine::RectTransform* self, KolviEngine::Vector2* value)
{
    RequireRectTransform(self).SetSizeDelta(ToVector2f(value));
}

// The tolerance shows up here as a setter that may leave the old value: with 0.5 stored, writing
// 0.50001 still reads back as 0.5, while 0.75 is stored.
void ICALL_RectTransform_INTERNAL_set_pivot(KolviEngine::RectTransform* self, KolviEngine::Vector2* value)
{
    RequireRectTransform(self).SetPivot(ToVector2f(value));
}
