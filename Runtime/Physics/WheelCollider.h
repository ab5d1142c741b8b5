#pragma once
// WheelCollider (class 146): a point of the game object that is one wheel of its body's vehicle,
// with a suspension and a tire model. It has no shape of its own; the stored values and the
// tire-force function live here, and a wheel exists only while the body carries it (index not -1):
// one slot of the body's wheel set, the kit vehicle of up to 20 wheels registered with the module's
// wheel-set registry. The kit keeps pointers to the component and its curves while the wheel
// exists. Main thread.
#include <cstdint>

#include "Host/PhysicsKit/Vehicle.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/JointRecords.h"

// A tire's slip-to-force curve: rising to the extremum, easing to the asymptote, flat beyond.
struct WheelFrictionCurve
{
    float m_ExtremumSlip = 0.0f;
    float m_ExtremumValue = 0.0f;
    float m_AsymptoteSlip = 0.0f;
    float m_AsymptoteValue = 0.0f;
    float m_Stiffness = 0.0f;

    static const char* GetTypeString() { return "WheelFrictionCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ExtremumSlip, "m_ExtremumSlip", kColliderDimensionMetaFlags);
        transfer.Transfer(m_ExtremumValue, "m_ExtremumValue", kColliderDimensionMetaFlags);
        transfer.Transfer(m_AsymptoteSlip, "m_AsymptoteSlip", kColliderDimensionMetaFlags);
        transfer.Transfer(m_AsymptoteValue, "m_AsymptoteValue", kColliderDimensionMetaFlags);
        transfer.Transfer(m_Stiffness, "m_Stiffness", kColliderDimensionMetaFlags);
    }
    // The curve's value at the slip's magnitude.
    float Evaluate(float slip) const;
};

// The two curves side by side: the tire-force function's data of one wheel.
struct WheelTireData
{
    WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    WheelFrictionCurve sideways{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
};

struct TireForces
{
    float longitudinal = 0.0f;
    float lateral = 0.0f;
    float wheelTorque = 0.0f;
    float aligningMoment = 0.0f;
};

class WheelCollider : public Collider
{
    KV_DECLARE_OBJECT_CLASS(WheelCollider, Collider)
    KV_DECLARE_OBJECT_TRANSFER
public:
    WheelCollider(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // A live wheel first takes every stored value, then the base makes the wheel when needed.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Every setter with the stored defaults, so a live wheel follows.
    void ResetHook() override;
    // The suspension's target position into [0, 1].
    void CheckConsistency() override;
    // The slot is disabled and cleared; the set goes with its last enabled wheel.
    void DestroyShape() override;
    // The wheel when there is none (enabled on an active game object); its index, -1 without.
    int32_t EnsureWheel();
    void CreateShapeIfNeeded() override { EnsureWheel(); }
    // A new parent with another body makes the wheel again; otherwise the geometry, the sprung
    // masses and, with a new scale, the radius and travel follow.
    void TransformChanged(uint32_t mask) override;
    void OnLayersChanged() override { UpdateLayer(); }
    // Word 0 of the wheel's query filter: the game object's layer.
    void UpdateLayer();
    bool SupportsMaterial() const override { return false; }
    bool SupportsIsTrigger() const override { return false; }

    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius);
    const Kolvi::JointSpring& GetSuspensionSpring() const { return m_SuspensionSpring; }
    void SetSuspensionSpring(const Kolvi::JointSpring& spring);
    float GetSuspensionDistance() const { return m_SuspensionDistance; }
    void SetSuspensionDistance(float distance);
    float GetForceAppPointDistance() const { return m_ForceAppPointDistance; }
    void SetForceAppPointDistance(float distance);
    float GetMass() const { return m_Mass; }
    // At least 1e-5.
    void SetMass(float mass);
    float GetWheelDampingRate() const { return m_WheelDampingRate; }
    // At least 0.001.
    void SetWheelDampingRate(float rate);
    const WheelFrictionCurve& GetForwardFriction() const { return m_Tire.forward; }
    void SetForwardFriction(const WheelFrictionCurve& curve);
    const WheelFrictionCurve& GetSidewaysFriction() const { return m_Tire.sideways; }
    void SetSidewaysFriction(const WheelFrictionCurve& curve);

    // |radius × lossy scale y|, at least 1e-5.
    float GetScaledRadius() const;
    // |travel × lossy scale y|, at least 1e-5.
    float GetScaledSuspensionDistance() const;
    // The distance × |lossy scale y|, its sign kept.
    float GetScaledForceAppPointDistance() const;

    // The body whose vehicle holds the wheel; null without a wheel.
    Rigidbody* GetAttachedRigidbody() const { return m_AttachedRigidbody; }
    int32_t GetWheelIndex() const { return m_WheelIndex; }
    const WheelTireData& GetTireData() const { return m_Tire; }

    // Longitudinal force along the slip's sign, lateral force against the lateral slip's, both
    // inside the friction ellipse of the two extremum values and scaled by the load and stiffness.
    static TireForces ComputeTireForce(const WheelTireData& tire, float longitudinalSlip, float lateralSlip,
                                       float wheelRadius, float tireLoad);

    // The body of the game object unless skipped, else of the nearest ancestor not skipped; active
    // state aside.
    Rigidbody* FindRigidbody(Rigidbody* skip) const;
    // A disabled slot of the body's set reused, else a set one wheel larger.
    void CreateWheel(Rigidbody* skip);
    // The slot's records from the stored values.
    void InitWheel(Rigidbody& body, physicskit::VehicleNoDrive& wheelSet, uint32_t slot);
    // A new set of one more wheel replaces the body's, the old wheels' records, spin and angle copied.
    void AddWheelToWheelSet(Rigidbody& body);
    // The wheel's centre and force points relative to the body's centre of mass.
    void UpdateWheelGeometry();
    // The mass each enabled wheel carries, balancing the centre of mass (an even share when it cannot).
    static void UpdateSprungMasses(physicskit::VehicleNoDrive& wheelSet, float totalMass);

protected:
    // The kit keeps pointers to it while the wheel exists.
    ~WheelCollider() override;
    void Create(Rigidbody* ignore) override;
    void ScaleChanged() override {}

private:
    float LossyScaleY() const;
    // The set holding the wheel when its body has an actor and a set, else null.
    physicskit::VehicleNoDrive* LiveWheelSet() const;
    // Both force points at the wheel centre offset + (radius - force distance) along the travel.
    void PushForcePoints(physicskit::VehicleNoDrive& wheelSet) const;
    void PushTravel(physicskit::VehicleNoDrive& wheelSet) const;
    void PushWheelMass(physicskit::VehicleNoDrive& wheelSet) const;
    void WakeBody() const;

    Vector3f m_Center = Vector3f::zero;
    float m_Radius = 0.5f;
    Kolvi::JointSpring m_SuspensionSpring{35000.0f, 4500.0f, 0.5f};
    float m_SuspensionDistance = 0.3f;
    float m_ForceAppPointDistance = 0.0f;
    float m_Mass = 20.0f;
    float m_WheelDampingRate = 0.25f;
    WheelTireData m_Tire;
    Rigidbody* m_AttachedRigidbody = nullptr;
    int32_t m_WheelIndex = -1;
};
