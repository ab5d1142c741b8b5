#pragma once
// CanvasGroup (class 225): fades a branch of an interface hierarchy (its alpha multiplies into
// every canvas renderer and canvas below it) and stores whether that branch is interactable and
// blocks raycasts, which the widget layer reads. Main thread only.
#include "Runtime/Core/Behaviours/Behaviour.h"

class Transform;

class CanvasGroup : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(CanvasGroup, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    CanvasGroup(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    static void InitializeClass();

    float GetAlpha() const { return m_Alpha; }
    // An equal value does nothing; otherwise stored within 0..1 and announced.
    void SetAlpha(float alpha);
    bool GetInteractable() const { return m_Interactable; }
    bool GetBlocksRaycasts() const { return m_BlocksRaycasts; }
    bool GetIgnoreParentGroups() const { return m_IgnoreParentGroups; }
    void SetInteractable(bool value) { m_Interactable = value; }
    void SetBlocksRaycasts(bool value) { m_BlocksRaycasts = value; }
    void SetIgnoreParentGroups(bool value);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;

protected:
    ~CanvasGroup() override = default;
    void AddToManager() override { NotifyChanged(); }
    void RemoveFromManager() override { NotifyChanged(); }

private:
    static void HandleHierarchyChanged(Object& receiver, int32_t, MessageData&);
    // "OnCanvasGroupChanged" to the game object and all its descendants, while it is active.
    void NotifyChanged();

    float m_Alpha = 1.0f;
    bool m_Interactable = true;
    bool m_BlocksRaycasts = true;
    bool m_IgnoreParentGroups = false;
};

// Group alpha of a transform up to (not including) the stop transform, times the outer factor
// unless a group that ignores its parents ends the walk.
float ComputeGroupAlpha(Transform* from, Transform* stop, float outer);
