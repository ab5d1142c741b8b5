#pragma once
// PlatformEffector2D (class 251): one-way platforms. When a solid contact with one of its
// colliders begins it judges the contact once, from the normal against the platform's up
// direction (its transform's Y axis in the world, so a turned or mirrored platform works the
// other way): outside the surface arc the contact is marked disabled for its whole life (with
// grouping, so is every contact of a body that already has a marked one with this platform);
// within one of the side arcs it loses its friction and bounce unless the side settings keep
// them. It keeps no contact list, so a refresh re-filters its colliders but does not re-judge
// contacts it already marked: they stay disabled until they end. Trigger contacts have no
// normal and are left alone. Main thread (inside the step).
#include "Runtime/Physics2D/Effector2D.h"

class PlatformEffector2D : public Effector2D
{
    KV_DECLARE_OBJECT_CLASS(PlatformEffector2D, Effector2D)
    KV_DECLARE_OBJECT_TRANSFER
public:
    PlatformEffector2D(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The older names of four fields.
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;

    void OnContactBegin(const EffectorContact2D& contact) override;
    void ApplyEffects(float) override {}
    bool KeepsContacts() const override { return false; }

    bool GetUseOneWay() const { return m_UseOneWay; }
    void SetUseOneWay(bool oneWay) { m_UseOneWay = oneWay; }
    void SetUseOneWayGrouping(bool grouping) { m_UseOneWayGrouping = grouping; }
    float GetSurfaceArc() const { return m_SurfaceArc; }
    void SetSurfaceArc(float degrees) { m_SurfaceArc = degrees; }
    bool GetUseSideFriction() const { return m_UseSideFriction; }
    void SetUseSideFriction(bool keep) { m_UseSideFriction = keep; }
    bool GetUseSideBounce() const { return m_UseSideBounce; }
    void SetUseSideBounce(bool keep) { m_UseSideBounce = keep; }
    float GetSideArc() const { return m_SideArc; }
    void SetSideArc(float degrees) { m_SideArc = degrees; }

protected:
    ~PlatformEffector2D() override = default;

private:
    // The body already has a contact with this platform that is marked disabled.
    bool HasMarkedContactWith(b2Body& body) const;

    float m_SurfaceArc = 180.0f;
    float m_SideArc = 1.0f;
    bool m_UseOneWay = true;
    bool m_UseOneWayGrouping = false;
    bool m_UseSideFriction = false;
    bool m_UseSideBounce = false;
};
