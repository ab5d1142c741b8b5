#pragma once
// WindZone (class 182): a behaviour that makes wind. A directional zone blows everywhere along
// its transform's forward axis; a spherical one blows outward from its position and reaches the
// boxes that come within its radius. Enabled zones are kept in one list in the order they were
// enabled, which the tree wind and the tree renderers evaluate. Main thread only: no lock.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"

enum WindZoneMode : int32_t
{
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

class WindZone;
// The root of the enabled zones; readers walk from its next node back to it.
using WindZoneList = ListNode<WindZone>;

class WindZone : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(WindZone, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    WindZone(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_ListNode(this) {}

    // The direction and strength the zone gives a box; false when a spherical zone does not
    // reach it. No fall-off: a zone gives its full main strength wherever it reaches.
    bool ComputeWindDirection(const AABB& box, Vector3f& outDirection, float& outStrength) const;
    // The pulsing force at a box at time t (seconds): direction x main strength, turbulence.
    Vector4f ComputeWindForce(const AABB& box, float time) const;
    // The pulse at a phase (radians) the main strength is scaled by: 1, give or take the pulse
    // magnitude.
    float ComputePulse(float phase) const;

    // Any mode other than directional counts as spherical in the force and direction formulas.
    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }
    float GetRadius() const { return m_Radius; }
    void SetRadius(float radius) { m_Radius = radius; }
    float GetWindMain() const { return m_WindMain; }
    void SetWindMain(float strength) { m_WindMain = strength; }
    float GetWindTurbulence() const { return m_WindTurbulence; }
    void SetWindTurbulence(float turbulence) { m_WindTurbulence = turbulence; }
    float GetWindPulseMagnitude() const { return m_WindPulseMagnitude; }
    void SetWindPulseMagnitude(float magnitude) { m_WindPulseMagnitude = magnitude; }
    float GetWindPulseFrequency() const { return m_WindPulseFrequency; }
    void SetWindPulseFrequency(float frequency) { m_WindPulseFrequency = frequency; }

protected:
    ~WindZone() override = default;
    // Links the zone at the end of the list (moving it there when it is linked already); nothing
    // while there is no list.
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    Vector3f GetPosition() const;
    Vector3f GetForward() const;
    // 1 - squared distance / radius squared: above 0 where a spherical zone reaches the box.
    float ComputeFalloff(const Vector3f& position, const AABB& box) const;

    int32_t m_Mode = kWindZoneDirectional;
    float m_Radius = 20.0f;
    float m_WindMain = 1.0f;
    float m_WindTurbulence = 1.0f;
    float m_WindPulseMagnitude = 0.5f;
    float m_WindPulseFrequency = 0.01f;
    WindZoneList m_ListNode;
};

// The process-wide list, made by the start-up entry of order 0 and freed (every zone unlinked
// first) by its clean-up; null outside.
WindZoneList* GetWindZoneList();
void InitializeWindZoneList(void* userData);
void CleanupWindZoneList(void* userData);

// The sum of direction x strength over the zones of exactly this mode that reach the box; 0
// without a list.
Vector3f SumWindZones(const AABB& box, WindZoneMode mode);
// The sum of the pulsing forces of every zone of the list at time.
Vector4f ComputeWindZonesForce(const WindZoneList& root, const AABB& box, float time);
// The same at the time since the current scene finished loading.
Vector4f ComputeWindZonesForce(const WindZoneList& root, const AABB& box);
