#pragma once
// The 3D and 2D physics worlds as the particle collision step asks them, for its tests: the
// colliders are analytic planes (half-spaces whose outside is along the normal) and axis-aligned
// boxes; each segment's closest crossing is answered, and the casts asked for are counted (jobs of
// several systems cast at once). A collider may be told to answer a point that is not a number.
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Player/Modules/ModuleInterfaces.h"

class ParticleWorldShapes
{
public:
    struct Collider
    {
        // A plane through point with normal, or with isBox the box [point, extent].
        Vector3f point;
        Vector3f normal;
        Vector3f extent;
        bool isBox = false;
        int32_t colliderInstanceID = 0;
        int32_t receiverInstanceID = 0;
        bool answersNaN = false;
    };

    void AddPlane(const Vector3f& point, const Vector3f& normal, int32_t collider, int32_t receiver)
    {
        m_Colliders.push_back(Collider{point, Normalize(normal), Vector3f::zero, false, collider, receiver, false});
    }
    void AddBox(const Vector3f& min, const Vector3f& max, int32_t collider, int32_t receiver)
    {
        m_Colliders.push_back(Collider{min, Vector3f::zero, max, true, collider, receiver, false});
    }
    std::vector<Collider>& Colliders() { return m_Colliders; }
    // Segments asked for over every call, and the calls.
    std::atomic<size_t> castSegments{0};
    std::atomic<size_t> calls{0};

protected:
    // Each segment's closest crossing into hits, at most maxHits; flat drops z from the test.
    size_t Cast(const ParticleRay* rays, size_t count, ParticleRayHit* hits, size_t maxHits, bool flat)
    {
        ++calls;
        castSegments += count;
        size_t answered = 0;
        for (size_t r = 0; r < count && answered < maxHits; ++r)
        {
            float best = std::numeric_limits<float>::infinity();
            ParticleRayHit hit;
            for (const Collider& collider : m_Colliders)
            {
                Vector3f normal;
                const float t = Crossing(collider, rays[r].start, rays[r].end, flat, normal);
                if (!(t < best))
                    continue;
                best = t;
                const float nan = std::numeric_limits<float>::quiet_NaN();
                hit.rayIndex = uint32_t(r);
                hit.point = collider.answersNaN ? Vector3f(nan, nan, nan)
                                                : rays[r].start + (rays[r].end - rays[r].start) * t;
                hit.normal = normal;
                hit.colliderInstanceID = collider.colliderInstanceID;
                hit.receiverInstanceID = collider.receiverInstanceID;
            }
            if (best <= 1.0f)
                hits[answered++] = hit;
        }
        return answered;
    }

private:
    // The share of the segment travelled to the collider's surface, infinity when it is not crossed.
    static float Crossing(const Collider& collider, Vector3f start, Vector3f end, bool flat, Vector3f& normal)
    {
        const float none = std::numeric_limits<float>::infinity();
        if (flat)
            start.z = end.z = 0.0f;
        const Vector3f travel = end - start;
        if (!collider.isBox)
        {
            const float from = Dot(start - collider.point, collider.normal);
            const float to = Dot(end - collider.point, collider.normal);
            if (from < 0.0f || to > 0.0f || from == to)
                return none;
            normal = collider.normal;
            return from / (from - to);
        }
        float enter = 0.0f;
        float leave = 1.0f;
        int axisEntered = -1;
        for (int axis = 0; axis < (flat ? 2 : 3); ++axis)
        {
            const float lo = collider.point[axis];
            const float hi = collider.extent[axis];
            if (std::fabs(travel[axis]) < 1e-12f)
            {
                if (start[axis] < lo || start[axis] > hi)
                    return none;
                continue;
            }
            float t0 = (lo - start[axis]) / travel[axis];
            float t1 = (hi - start[axis]) / travel[axis];
            if (t0 > t1)
                std::swap(t0, t1);
            if (t0 > enter)
            {
                enter = t0;
                axisEntered = axis;
            }
            leave = std::min(leave, t1);
            if (enter > leave)
                return none;
        }
        if (axisEntered < 0)
            return none;
        normal = Vector3f::zero;
        normal[axisEntered] = travel[axisEntered] > 0.0f ? -1.0f : 1.0f;
        return enter;
    }

    std::vector<Collider> m_Colliders;
};

// Installed as the raycast interface while it lives.
class ParticleWorld3DDouble final : public IRaycast, public ParticleWorldShapes
{
public:
    ParticleWorld3DDouble() { SetIRaycast(this); }
    ~ParticleWorld3DDouble() override { SetIRaycast(nullptr); }
    ParticleWorld3DDouble(const ParticleWorld3DDouble&) = delete;
    ParticleWorld3DDouble& operator=(const ParticleWorld3DDouble&) = delete;

    bool Raycast(const Ray&, uint32_t, int32_t, RaycastHit&, float) override { return false; }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit&) override { return nullptr; }
    size_t CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits, uint32_t, bool, int32_t,
                            bool) override
    {
        return Cast(rays, count, hits, count, false);
    }
};

// Installed as the 2D physics interface while it lives; hits stand contactOffset off the surface.
class ParticleWorld2DDouble final : public IPhysics2D, public ParticleWorldShapes
{
public:
    ParticleWorld2DDouble() { SetIPhysics2D(this); }
    ~ParticleWorld2DDouble() override { SetIPhysics2D(nullptr); }
    ParticleWorld2DDouble(const ParticleWorld2DDouble&) = delete;
    ParticleWorld2DDouble& operator=(const ParticleWorld2DDouble&) = delete;

    bool GetRayIntersection(const Ray&, uint32_t, RaycastHit2D&, float) override { return false; }
    Kolvi::GameObject* GetHitGameObject(const RaycastHit2D&) override { return nullptr; }
    size_t CastParticleRays(const ParticleRay* rays, size_t count, ParticleRayHit* hits, uint32_t,
                            size_t maxHits) override
    {
        const size_t answered = Cast(rays, count, hits, maxHits, true);
        for (size_t i = 0; i < answered; ++i)
        {
            hits[i].point += hits[i].normal * contactOffset;
            hits[i].point.z = rays[hits[i].rayIndex].end.z;
            hits[i].normal.z = 0.0f;
        }
        return answered;
    }

    float contactOffset = 0.01f;
};
