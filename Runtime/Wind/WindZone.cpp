/*
 * Turns the enabled wind zones into a direction sum or a pulsing force for a box. The zones hang
 * in a ring closed by the root g_WindZoneList: enabling links a zone, disabling unlinks it, and
 * the sums walk from the root until they meet it again. A directional zone takes its direction
 * from its transform, a spherical one from the line to the box's sample point, provided
 * ComputeFalloff is above 0. A zone enabled before InitializeWindZoneList has run stays out of the
 * ring.
 */
#include "Runtime/Wind/WindZone.h"

#include <cmath>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"

namespace
{
WindZoneList* g_WindZoneList = nullptr;

[[maybe_unused]] const int g_WindZoneListRegistration =
    RegisterInitCleanupCallbacksStatic(0, &InitializeWindZoneList, &CleanupWindZoneList, 0, nullptr);

// Three quarters of the way up the box.
Vector3f SamplePoint(const AABB& box)
{
    // The extent is half the size: centre y 0 and extent 2 give 0 + (2 - -2) x 0.25 = 1.
    const Vector3f& c = box.m_Center;
    const Vector3f& e = box.m_Extent;
    return Vector3f(c.x, c.y + ((c.y + e.y) - (c.y - e.y)) * 0.25f, c.z);
}

// A zone at the sample point itself has no direction: (0, 0, 0).
Vector3f SphericalDirection(const Vector3f& position, const AABB& box)
{
    return NormalizeSafe(SamplePoint(box) - position, Vector3f::zero, 0.0f);
}
} // namespace

KV_IMPLEMENT_OBJECT_TRANSFER(WindZone)

template <class TransferFunction>
void WindZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_Radius, "m_Radius");
    transfer.Transfer(m_WindMain, "m_WindMain");
    transfer.Transfer(m_WindTurbulence, "m_WindTurbulence");
    transfer.Transfer(m_WindPulseMagnitude, "m_WindPulseMagnitude");
    transfer.Transfer(m_WindPulseFrequency, "m_WindPulseFrequency");
}

void WindZone::AddToManager()
{
    // Tools that load scenes without starting the engine have no list and no wind readers.
    if (WindZoneList* list = GetWindZoneList())
        m_ListNode.InsertBefore(*list);
}

// Does not consult the list, so zones that were never linked, or that clean-up has unlinked, can
// pass through here too.
void WindZone::RemoveFromManager()
{
    m_ListNode.Unlink();
}

Vector3f WindZone::GetPosition() const
{
    return GetGameObject().QueryTransform()->GetPosition();
}

Vector3f WindZone::GetForward() const
{
    return Normalize(GetGameObject().QueryTransform()->TransformDirection(Vector3f::zAxis));
}

float WindZone::ComputeFalloff(const Vector3f& position, const AABB& box) const
{
    // Not clamped, so callers test the sign: with radius 20, a box 10 away gives 1 - 100 / 400 =
    // 0.75, and one beyond 20 a negative value.
    return 1.0f - CalculateSqrDistance(position, box) / (m_Radius * m_Radius);
}

bool WindZone::ComputeWindDirection(const AABB& box, Vector3f& outDirection, float& outStrength) const
{
    if (m_Mode != kWindZoneDirectional)
    {
        const Vector3f position = GetPosition();
        // The negated test also turns away NaN, which a zero radius gives when the zone is inside
        // the box (0 / 0). On false the outputs stay unwritten.
        if (!(ComputeFalloff(position, box) > 0.0f))
            return false;
        outDirection = SphericalDirection(position, box);
    }
    else
    {
        outDirection = GetForward();
    }
    outStrength = m_WindMain;
    return true;
}

float WindZone::ComputePulse(float phase) const
{
    // The three cosines fall back into step only after 40 turns of the first, when the others have
    // made 15 and 2.
    return m_WindPulseMagnitude * ((std::cos(phase) + std::cos(0.375f * phase) + std::cos(0.05f * phase)) * 0.333f) +
           1.0f;
}

Vector4f WindZone::ComputeWindForce(const AABB& box, float time) const
{
    constexpr float kPi = 3.1415927f;
    // Ten units along x or z shift the phase by one radian, so boxes apart pulse out of step. Time
    // adds pi x frequency a second: at 0.01 the fastest cosine takes 200 seconds.
    const float phase =
        box.m_Center.z * 0.1f + (box.m_Center.x * 0.1f + time * kPi * m_WindPulseFrequency);
    const float pulse = ComputePulse(phase);
    Vector3f direction;
    float scale = pulse;
    if (m_Mode != kWindZoneDirectional)
    {
        const Vector3f position = GetPosition();
        const float falloff = ComputeFalloff(position, box);
        if (!(falloff > 0.0f))
            return Vector4f();
        direction = SphericalDirection(position, box);
        scale = pulse * falloff;
    }
    else
    {
        direction = GetForward();
    }
    const Vector3f wind = direction * m_WindMain;
    // Turbulence depends on neither direction nor m_WindMain, so it remains when the direction is
    // zero.
    return Vector4f(wind.x * scale, wind.y * scale, wind.z * scale, m_WindTurbulence * scale);
}

WindZoneList* GetWindZoneList()
{
    return g_WindZoneList;
}

void InitializeWindZoneList(void*)
{
    g_WindZoneList = KV_NEW(WindZoneList, kMemRenderer);
}

void CleanupWindZoneList(void*)
{
    // Freeing the root with zones attached would leave their nodes pointing into freed memory.
    while (g_WindZoneList->IsLinked())
        g_WindZoneList->GetNext()->Unlink();
    KV_DELETE(g_WindZoneList, kMemRenderer);
    g_WindZoneList = nullptr;
}

Vector3f SumWindZones(const AABB& box, WindZoneMode mode)
{
    Vector3f sum = Vector3f::zero;
    const WindZoneList* root = GetWindZoneList();
    if (!root)
        return sum;
    for (const WindZoneList* node = root->GetNext(); node != root; node = node->GetNext())
    {
        const WindZone& zone = *node->GetOwner();
        Vector3f direction;
        float strength;
        // The call must come before the sum: it sets direction and strength only when it returns
        // true.
        if (zone.GetMode() == mode && zone.ComputeWindDirection(box, direction, strength))
            sum += direction * strength;
    }
    return sum;
}

Vector4f ComputeWindZonesForce(const WindZoneList& root, const AABB& box, float time)
{
    Vector4f sum;
    for (const WindZoneList* node = root.GetNext(); node != &root; node = node->GetNext())
    {
        const Vector4f force = node->GetOwner()->ComputeWindForce(box, time);
        sum = Vector4f(sum.x + force.x, sum.y + force.y, sum.z + force.z, sum.w + force.w);
    }
    return sum;
}

Vector4f ComputeWindZonesForce(const WindZoneList& root, const AABB& box)
{
    return ComputeWindZonesForce(root, box, float(GetTimeManager().GetTimeSinceLevelLoad()));
}
