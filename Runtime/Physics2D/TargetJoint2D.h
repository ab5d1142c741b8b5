#pragma once
// TargetJoint2D (class 257): pulls the own body's point m_Anchor (scaled) towards the world point
// m_Target through a spring of m_Frequency and m_DampingRatio within m_MaxForce; always against
// the world, with collision on. With m_AutoConfigureTarget every creation targets the body's
// current position, so it holds the body where it is. The spring keeps its frequency when the
// body's mass changes. Main thread.
#include "Runtime/Physics2D/Joint2D.h"

class TargetJoint2D : public Joint2D
{
    KV_DECLARE_OBJECT_CLASS(TargetJoint2D, Joint2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    TargetJoint2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // No anchor or target, force 10000, damping 1, frequency 5, the target measured.
    void Reset() override;
    // The target at the transform's world position.
    void ResetHook() override;
    // Force within 0..1000000, damping within 0..1, frequency within 0..1000000, non-finite anchor
    // and target (0, 0); no connected body and collision on.
    void CheckConsistency() override;

    const Vector2f& GetTarget() const { return m_Target; }
    void SetTarget(const Vector2f& target) { m_Target = target; }
    void SetAnchor(const Vector2f& anchor) { m_Anchor = anchor; }
    void SetAutoConfigureTarget(bool autoConfigure) { m_AutoConfigureTarget = autoConfigure; }

protected:
    ~TargetJoint2D() override = default;
    void CreateJoint() override;
    // The world is the library's body A, as its target joint requires.
    bool SwapsBodies() const override { return true; }
    bool UsesConnectedBody() const override { return false; }

private:
    // No connected body and collision on: a target joint always holds against the world.
    void HoldAgainstTheWorld();

    Vector2f m_Anchor;
    Vector2f m_Target;
    float m_MaxForce = 10000.0f;
    float m_DampingRatio = 1.0f;
    float m_Frequency = 5.0f;
    bool m_AutoConfigureTarget = true;
};
