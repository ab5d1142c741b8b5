/*
 * Keeps a shape's settings and its Bullet collision shape in step. Most setters pass through one
 * gate that refuses bad values and calls made while the actor is simulating. A change that
 * Bullet's objects must reflect then detaches the shape from its actor and attaches it again,
 * while offsets are only stored. The shape owns its Bullet shape and holds one counted reference
 * on its material.
 */
#include "Host/PhysicsKit/Shape.h"

#include <cmath>

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Material.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
Shape::Shape(RigidActor& actor, uint64_t serial, const Geometry& geometry, Material& material, uint32_t flags)
    : m_Serial(serial), m_Flags(flags), m_Actor(actor), m_Geometry(geometry), m_Material(&material)
{
    // Attaching to the actor is left to the caller, and this first geometry is not counted as a
    // write.
    m_BulletShape = CreateBulletShape(geometry);
    m_BulletShape->setUserPointer(this);
    material.addShapeReference();
}

Shape::~Shape()
{
    // Nothing here detaches the shape, so the actor's Bullet objects must have let go of it
    // before.
    delete m_BulletShape;
    m_Material->dropShapeReference();
}

bool Shape::accepts(bool valid, const char* what) const
{
    if (!valid)
        KIT_REPORT(kErrorInvalidParameter, what);
    // An invalid value is reported without asking the actor, so one call never yields both
    // refusals.
    return valid && !m_Actor.refuseWhileSimulating(what);
}

void Shape::rebuild()
{
    m_Actor.detachBullet(*this);
    m_Actor.attachBullet(*this);
}

void Shape::setGeometry(const Geometry& geometry)
{
    if (!accepts(isValid(geometry), "Shape::setGeometry: the geometry is not valid."))
        return;
    ++m_GeometryWrites;
    // The same geometry again leaves Bullet's objects as they are.
    if (geometry == m_Geometry)
        return;
    // Detaching comes before the delete, or the actor's Bullet objects would still point at freed
    // memory.
    m_Actor.detachBullet(*this);
    delete m_BulletShape;
    m_Geometry = geometry;
    m_BulletShape = CreateBulletShape(geometry);
    m_BulletShape->setUserPointer(this);
    m_Actor.attachBullet(*this);
}

void Shape::setLocalPose(const Transform& pose)
{
    if (!accepts(pose.isValid(), "Shape::setLocalPose: the pose is not valid."))
        return;
    if (pose == m_LocalPose)
        return;
    m_LocalPose = pose;
    rebuild();
}

void Shape::setFlags(uint32_t flags)
{
    // Flags 5 (1 + 4) are refused; 3 masks to 1 and passes, as does a query-only 2.
    if (!accepts((flags & (kSimulationShape | kTriggerShape)) != (kSimulationShape | kTriggerShape),
                 "Shape::setFlags: a shape cannot be a simulation shape and a trigger at once."))
        return;
    // Bullet's objects change only for new flags: a rebuild takes the actor out of its world.
    if (flags == m_Flags)
        return;
    // A shape turned trigger or solid loses its touches and touches anew; a new geometry or pose
    // keeps them.
    if (Scene* scene = m_Actor.getScene())
        scene->forgetShape(*this, false);
    m_Flags = flags;
    rebuild();
}

void Shape::setSimulationFilterData(const FilterData& data)
{
    const bool changed = !(data == m_SimulationFilter);
    // Stored even during a step, unlike the other settings; only the refiltering is skipped then.
    m_SimulationFilter = data;
    if (Scene* scene = m_Actor.getScene(); changed && scene && !scene->isSimulating())
        scene->refilterShape(*this);
}

void Shape::setMaterials(Material* const* materials, uint16_t count)
{
    if (!accepts(count == 1 && materials && materials[0], "Shape::setMaterials: a shape takes exactly one material."))
        return;
    // Adding before dropping keeps the count above zero when the same material is set again.
    materials[0]->addShapeReference();
    m_Material->dropShapeReference();
    m_Material = materials[0];
    m_Actor.refreshMaterialCopy();
}

void Shape::setContactOffset(float offset)
{
    // Order matters when raising both: from 0.02 and 0, a rest offset of 0.05 is refused until the
    // contact offset is above it.
    if (accepts(std::isfinite(offset) && offset > m_RestOffset, "Shape::setContactOffset: invalid offset."))
        m_ContactOffset = offset;
}

void Shape::setRestOffset(float offset)
{
    if (accepts(std::isfinite(offset) && offset < m_ContactOffset, "Shape::setRestOffset: invalid offset."))
        m_RestOffset = offset;
}
} // namespace physicskit
