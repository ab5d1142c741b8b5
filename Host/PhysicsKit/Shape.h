#pragma once
// A shape: one geometry with one material at a local pose on its actor. A simulation shape is solid
// (a child of the actor's compound in Bullet); a trigger or a query-only shape is an object of its
// own that takes no contact response and is carried with its actor after every step.
#include <cstdint>

#include "Host/PhysicsKit/Geometry.h"

class btCollisionObject;
class btCollisionShape;

namespace physicskit
{
class Material;
class RigidActor;

enum ShapeFlag : uint32_t
{
    kSimulationShape = 1,
    kSceneQueryShape = 2,
    kTriggerShape = 4,
    kVisualization = 8,
};

struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
    bool operator==(const FilterData&) const = default;
};

class Shape
{
public:
    const Geometry& getGeometry() const { return m_Geometry; }
    // An invalid geometry is refused (an invalid-parameter report; the shape stays as it was).
    void setGeometry(const Geometry& geometry);
    // The geometries accepted so far, the same one again included.
    uint32_t getGeometryWriteCount() const { return m_GeometryWrites; }
    const Transform& getLocalPose() const { return m_LocalPose; }
    void setLocalPose(const Transform& pose);
    uint32_t getFlags() const { return m_Flags; }
    // Simulation and trigger together are refused.
    void setFlags(uint32_t flags);
    // In a scene that is not stepping, the shape's touching pairs are filtered again.
    void setSimulationFilterData(const FilterData& data);
    const FilterData& getSimulationFilterData() const { return m_SimulationFilter; }
    void setQueryFilterData(const FilterData& data) { m_QueryFilter = data; }
    const FilterData& getQueryFilterData() const { return m_QueryFilter; }
    // Exactly one material.
    void setMaterials(Material* const* materials, uint16_t count);
    Material* getMaterial() const { return m_Material; }
    // The contact offset is finite and above the rest offset.
    void setContactOffset(float offset);
    float getContactOffset() const { return m_ContactOffset; }
    void setRestOffset(float offset);
    float getRestOffset() const { return m_RestOffset; }
    RigidActor& getActor() const { return m_Actor; }
    bool isSolid() const { return (m_Flags & kSimulationShape) != 0; }
    bool isTrigger() const { return (m_Flags & kTriggerShape) != 0; }

    void* userData = nullptr;

    Shape(RigidActor& actor, uint64_t serial, const Geometry& geometry, Material& material, uint32_t flags);
    ~Shape();

    // Creation order among all shapes of the physics object: pairs are keyed and reported by it.
    const uint64_t m_Serial;
    btCollisionShape* m_BulletShape = nullptr;
    // A trigger's or query-only shape's own object; null for a solid shape.
    btCollisionObject* m_SeparateObject = nullptr;
    // The first of its touching pairs in its scene's table, which links each pair's shapes'
    // pairs; none while it touches nothing.
    uint32_t m_FirstTouch = UINT32_MAX;

private:
    // Read for each contact point and report of a step: beside the serial, on the shape's first line.
    uint32_t m_Flags;
    float m_ContactOffset = 0.02f;
    RigidActor& m_Actor;

    bool accepts(bool valid, const char* what) const;

    uint32_t m_GeometryWrites = 0;
    // Takes the shape off its actor's Bullet objects and puts it back as it now is.
    void rebuild();

    Geometry m_Geometry;
    Transform m_LocalPose;
    FilterData m_SimulationFilter;
    FilterData m_QueryFilter;
    Material* m_Material;
    float m_RestOffset = 0.0f;
};
} // namespace physicskit
