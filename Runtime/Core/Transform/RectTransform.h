#pragma once
// RectTransform: the transform of user-interface objects. It places a rectangle inside its
// parent's rectangle through anchors, a pivot, an anchored position and a size delta, keeps
// its local position in step with them, and tells its components and RectTransform children
// whenever the rectangle changes size ("OnRectTransformDimensionsChange", children first).
#include <cstdint>

#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Transform/Transform.h"

namespace UI
{
// What the reset hook needs of the sprite a sprite renderer shows: its rectangle's size in
// pixels, its pixels per unit and the lower corner of its local bounds.
struct SpriteShape
{
    Vector2f rectSizeInPixels;
    float pixelsPerUnit = 1.0f;
    Vector2f boundsMin;
};
// False when the sprite renderer has no sprite. Installed by the renderers module.
using SpriteRendererSpriteReader = bool (*)(Kolvi::Component& spriteRenderer, SpriteShape& out);
void SetSpriteRendererSpriteReader(SpriteRendererSpriteReader reader);

class RectTransform : public Transform
{
    KV_DECLARE_OBJECT_CLASS(RectTransform, Transform)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // What re-parenting with kept world placement remembers before the move.
    struct KeptPlacement
    {
        Rectf rect;
        Vector3f worldPosition;
    };

    RectTransform(MemoryLabel label, ObjectCreationMode mode);

    // Registers the handler of "OnTransformChanged".
    static void InitializeClass();

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // A value equal to the stored one within tolerance changes nothing; otherwise the value is
    // stored and the rectangle updated.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    // In the transform's own space, relative to its pivot; computed first while all zero.
    const Rectf& GetRect();
    Rectf CalculateRectInParentSpace();
    void UpdateRect();

    KeptPlacement KeepPlacement();
    void RestorePlacement(const KeptPlacement& kept);

    // Asks the script side to reapply the properties that layout drives. The script bridge is
    // not attached to the object model yet, so there is nobody to ask.
    void SendReapplyDrivenProperties() {}

    void Reset() override;
    void ResetHook() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void SupportedMessagesDidChange(uint32_t mask) override;

protected:
    ~RectTransform() override = default;
    void TakeMergedLocalPosition(const Vector3f& position) override;

private:
    enum UpdateResult : uint32_t
    {
        kPositionUpdated = 1,
        kRectUpdated = 2,
    };
    uint32_t UpdateRectAndPosition();
    void UpdateChildRects();
    void OnTransformChanged(uint32_t mask);
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);
    void SetVectorIfChanged(Vector2f& field, const Vector2f& value);
    void SetDefaults();

    Rectf m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
};

// True for a non-null component whose class derives from RectTransform.
bool IsRectTransform(const Kolvi::Component* component);
RectTransform* AsRectTransform(Transform* transform);
} // namespace UI
