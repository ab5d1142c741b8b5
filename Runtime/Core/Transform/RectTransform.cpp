/*
 * Places a rectangle within its parent from anchors, an anchored position, a size and a pivot, and
 * keeps the transform's local position in step with them. The setters store a value and lay out
 * again, which moves the transform, updates the child rects and announces new dimensions. In the
 * other direction, a local position changed from outside is turned back into an anchored position.
 * Moves made by the layout carry kChangedByLoadOrLayout, which keeps the second path from
 * answering the first.
 */
#include "Runtime/Core/Transform/RectTransform.h"

#include <algorithm>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace UI
{
namespace
{
// Null until a reader is set; ResetHook then leaves the size and pivot as they are.
SpriteRendererSpriteReader g_SpriteReader = nullptr;

// The tolerance is 8e-5 for values up to 80 and grows with the value beyond that: at 1000 it is
// 0.001.
bool NearlyEqual(float a, float b)
{
    return Abs(a - b) < std::max(1e-6f * std::max(Abs(a), Abs(b)), 8e-5f);
}

void SendDimensionsChanged(Transform& transform)
{
    if (Kolvi::GameObject* gameObject = transform.GetGameObjectPtr())
    {
        MessageData none;
        gameObject->SendMessageAny(kOnRectTransformDimensionsChange, none);
    }
}
} // namespace

void SetSpriteRendererSpriteReader(SpriteRendererSpriteReader reader)
{
    g_SpriteReader = reader;
}

bool IsRectTransform(const Kolvi::Component* component)
{
    return component && ::IsDerivedFrom(component->GetClassID(), kClassID_RectTransform);
}

RectTransform* AsRectTransform(Transform* transform)
{
    return IsRectTransform(transform) ? static_cast<RectTransform*>(transform) : nullptr;
}

RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode)
{
    SetChangedListener(true);
    SetDefaults();
}

void RectTransform::SetDefaults()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0.0f, 0.0f);
    m_SizeDelta = Vector2f(100.0f, 100.0f);
    m_Pivot = Vector2f(0.5f, 0.5f);
}

void RectTransform::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    // Stored data of older builds names the anchored position "m_Position".
    GetRenameRegistry().RegisterFieldRename(kClassName, "m_Position", "m_AnchoredPosition");
}

void RectTransform::HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<RectTransform&>(receiver).OnTransformChanged(uint32_t(data.GetInt()));
}

void RectTransform::SetVectorIfChanged(Vector2f& field, const Vector2f& value)
{
    // A change within the tolerance on both axes is dropped whole: nothing is stored, laid out or
    // announced.
    if (NearlyEqual(value.x, field.x) && NearlyEqual(value.y, field.y))
        return;
    field = value;
    UpdateRect();
}

void RectTransform::SetAnchorMin(const Vector2f& value)
{
    SetVectorIfChanged(m_AnchorMin, value);
}

void RectTransform::SetAnchorMax(const Vector2f& value)
{
    SetVectorIfChanged(m_AnchorMax, value);
}

void RectTransform::SetAnchoredPosition(const Vector2f& value)
{
    SetVectorIfChanged(m_AnchoredPosition, value);
}

void RectTransform::SetSizeDelta(const Vector2f& value)
{
    SetVectorIfChanged(m_SizeDelta, value);
}

void RectTransform::SetPivot(const Vector2f& value)
{
    SetVectorIfChanged(m_Pivot, value);
}

const Rectf& RectTransform::GetRect()
{
    // Computed on first use. This can also move the transform, and it works its way up through
    // parents whose rect is still empty.
    if (m_Rect.IsEmptyValue())
        UpdateRectAndPosition();
    return m_Rect;
}

// The size is added to the span between the anchors. In a parent with x -100 and width 200, both
// anchors at 0.5 give a span of 0 at x 0; position 10, size 100 and pivot 0.5 then give x = 0 + 10
// - 50 = -40 and width 100. Anchors 0 and 1 would give width 200 + 100.
Rectf RectTransform::CalculateRectInParentSpace()
{
    RectTransform* parent = AsRectTransform(GetParent());
    const Rectf parentRect = parent ? parent->GetRect() : Rectf();
    const float minX = parentRect.x + parentRect.width * m_AnchorMin.x;
    const float minY = parentRect.y + parentRect.height * m_AnchorMin.y;
    const float maxX = parentRect.x + parentRect.width * m_AnchorMax.x;
    const float maxY = parentRect.y + parentRect.height * m_AnchorMax.y;
    return Rectf(minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x,
                 minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y, maxX - minX + m_SizeDelta.x,
                 maxY - minY + m_SizeDelta.y);
}

uint32_t RectTransform::UpdateRectAndPosition()
{
    uint32_t result = 0;
    const Rectf inParent = CalculateRectInParentSpace();
    // The pivot's place in the parent, which is where the transform has to sit: -40 + 100 * 0.5 =
    // 10 in the example above.
    const Vector2f implied(inParent.x + inParent.width * m_Pivot.x, inParent.y + inParent.height * m_Pivot.y);
    const Vector3f& local = GetLocalPosition();
    if (local.x != implied.x || local.y != implied.y)
    {
        SetLocalPositionNoNotify(Vector3f(implied.x, implied.y, local.z));
        AddPendingChanges(kPositionChanged);
        // The layout flag makes OnTransformChanged return early; without it this move would be
        // taken for an outside one and fed back into the anchored position.
        SendTransformChanged(kPositionChanged | kChangedByLoadOrLayout);
        result |= kPositionUpdated;
    }
    // Kept relative to the pivot, -40 - 10 = -50 in the example. A change of the anchored position
    // alone therefore moves the transform but leaves the rect, and with it the children's layout,
    // as it was.
    const Rectf rect(inParent.x - implied.x, inParent.y - implied.y, inParent.width, inParent.height);
    if (!(rect == m_Rect))
    {
        m_Rect = rect;
        result |= kRectUpdated;
    }
    return result;
}

void RectTransform::UpdateChildRects()
{
    for (int32_t i = 0; i < GetChildCount(); ++i)
    {
        RectTransform* child = AsRectTransform(&GetChild(i));
        // The call repositions the child in any case; the walk goes deeper only when its rect
        // changed, since that is all its own children depend on.
        if (!child || !(child->UpdateRectAndPosition() & kRectUpdated))
            continue;
        // Goes down before announcing, so a child hears of its new size when the rects below it
        // are already up to date.
        child->UpdateChildRects();
        SendDimensionsChanged(*child);
    }
}

void RectTransform::UpdateRect()
{
    if (!(UpdateRectAndPosition() & kRectUpdated))
        return;
    UpdateChildRects();
    SendDimensionsChanged(*this);
}

void RectTransform::OnTransformChanged(uint32_t mask)
{
    if (mask & kParentChanged)
    {
        UpdateRect();
        return;
    }
    // Only a move from outside goes on from here.
    if (!(mask & kPositionChanged) || (mask & (kChangedByLoadOrLayout | kSiblingOrderChanged)))
        return;
    const Rectf inParent = CalculateRectInParentSpace();
    const Vector3f& local = GetLocalPosition();
    // Adds the distance between the actual and the implied position: with both at 10, a move to 25
    // gives 10 + (25 - 10) = 25. The layout that follows then implies the position already set.
    SetAnchoredPosition(
        Vector2f(m_AnchoredPosition.x + (local.x - (inParent.x + inParent.width * m_Pivot.x)),
                 m_AnchoredPosition.y + (local.y - (inParent.y + inParent.height * m_Pivot.y))));
}

RectTransform::KeptPlacement RectTransform::KeepPlacement()
{
    // The rect comes first, and braces evaluate in order: GetRect may still lay out and move the
    // transform, so the world position is read after it.
    return KeptPlacement{GetRect(), GetPosition()};
}

void RectTransform::RestorePlacement(const KeptPlacement& kept)
{
    UpdateRectAndPosition();
    // Width is anchor span plus size, so adding the difference restores it: a kept 100 against 150
    // now takes 50 off the size.
    m_SizeDelta = m_SizeDelta + Vector2f(kept.rect.width - m_Rect.width, kept.rect.height - m_Rect.height);
    UpdateRectAndPosition();
    const Vector3f d = kept.worldPosition - GetPosition();
    const Matrix4x4f worldToLocal = GetParent() ? GetParent()->GetWorldToLocalMatrix() : GetWorldToLocalMatrix();
    // Uses only the rotation and scale part of the matrix, because d is a distance and must not be
    // shifted by the parent's position.
    m_AnchoredPosition.x += worldToLocal.Get(0, 0) * d.x + worldToLocal.Get(0, 1) * d.y + worldToLocal.Get(0, 2) * d.z;
    m_AnchoredPosition.y += worldToLocal.Get(1, 0) * d.x + worldToLocal.Get(1, 1) * d.y + worldToLocal.Get(1, 2) * d.z;
    UpdateRect();
}

void RectTransform::TakeMergedLocalPosition(const Vector3f& position)
{
    Super::TakeMergedLocalPosition(position);
    SetAnchoredPosition(Vector2f(position.x, position.y));
}

void RectTransform::Reset()
{
    Super::Reset();
    SetDefaults();
}

void RectTransform::ResetHook()
{
    Kolvi::GameObject* gameObject = GetGameObjectPtr();
    Kolvi::Component* spriteRenderer =
        gameObject ? gameObject->QueryComponentDerivedFrom(kClassID_SpriteRenderer) : nullptr;
    if (!spriteRenderer || !g_SpriteReader)
        return;
    SpriteShape sprite;
    if (!g_SpriteReader(*spriteRenderer, sprite))
    {
        SetSizeDelta(Vector2f(1.0f, 1.0f));
        return;
    }
    // Pixels to units: 200 pixels at 100 per unit make 2.
    const Vector2f size(sprite.rectSizeInPixels.x / sprite.pixelsPerUnit,
                        sprite.rectSizeInPixels.y / sprite.pixelsPerUnit);
    SetSizeDelta(size);
    // The pivot is the fraction of the size that lies before the sprite's origin: a minimum of -1
    // in a width of 2 gives 0.5. A zero size would divide by zero, so the pivot then stays.
    if (size.x != 0.0f && size.y != 0.0f)
        SetPivot(Vector2f(-sprite.boundsMin.x / size.x, -sprite.boundsMin.y / size.y));
}

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateRect();
    SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    if (operation == kWillDestroySingleComponentDeactivate)
    {
        MessageData none;
        BroadcastMessage(kOnRectTransformRemoved, none);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SupportedMessagesDidChange(uint32_t)
{
    SetChangedListener(true);
}
} // namespace UI
