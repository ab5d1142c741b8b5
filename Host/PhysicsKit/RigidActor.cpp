/*
 * Keeps a kit actor and its Bullet object in step as shapes, pose, mass and settings change. Solid
 * shapes share one collision shape on the actor's object, while other shapes get objects of their
 * own that follow the actor. The object's transform is the actor's pose times the mass frame, so
 * code that sets or reads a pose must apply or undo that frame. Changes to the shapes end in
 * solidShapesChanged, and m_InWorld records whether the object is in the scene's Bullet world. The
 * mass setters store their values and leave updateMassProperties to derive the rest.
 */
#include "Host/PhysicsKit/RigidActor.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Material.h"
#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
// Query-only objects meet nothing in the simulation.
constexpr int kQueryOnlyGroup = 64;

// The centre is in the actor's space, axes is the rotation of the principal axes and inertia holds
// the moments about them. The defaults leave centre and axes at the actor's own frame.
struct MassDistribution
{
    btVector3 centre{0, 0, 0};
    btMatrix3x3 axes = btMatrix3x3::getIdentity();
    btVector3 inertia{0, 0, 0};
};

// Where a shape's volume is centred on the actor.
btVector3 MassPoint(const Shape& shape)
{
    return ToBullet(shape.getLocalPose()) * ToBullet(computeCentroid(shape.getGeometry()));
}

// The solid shapes of one density sharing the mass: their inertia about the centre (the shapes'
// own centre of mass without one), turned onto its principal axes.
MassDistribution DistributeMass(const KitVector<Shape*>& shapes, float mass, const btVector3* centre)
{
    MassDistribution result;
    btScalar volume = 0;
    for (const Shape* shape : shapes)
        volume += computeVolume(shape->getGeometry());
    // Surfaces alone (meshes) hold no mass of their own: a unit inertia about the given centre.
    if (volume <= 0)
    {
        if (centre)
            result.centre = *centre;
        result.inertia = btVector3(1, 1, 1);
        return result;
    }
    if (centre)
    {
        result.centre = *centre;
    }
    else
    {
        // The centre is the mean weighted by volume: volume 1 at x = 0 and volume 3 at x = 4 give
        // 12 / 4 = 3.
        for (const Shape* shape : shapes)
            result.centre += MassPoint(*shape) * computeVolume(shape->getGeometry());
        result.centre /= volume;
    }
    btMatrix3x3 tensor(0, 0, 0, 0, 0, 0, 0, 0, 0);
    for (const Shape* shape : shapes)
    {
        // Equal density means mass by volume: a mass of 8 over volumes 1 and 3 gives shares of 2
        // and 6. A shape without volume has no share and is skipped.
        const btScalar share = mass * computeVolume(shape->getGeometry()) / volume;
        if (share <= 0)
            continue;
        btVector3 own(0, 0, 0);
        shape->m_BulletShape->calculateLocalInertia(share, own);
        // Bullet gives the inertia as a diagonal in the shape's own axes. Turning it into the
        // actor's axes lets the tensors be summed.
        const btMatrix3x3 turn = ToBullet(shape->getLocalPose()).getBasis();
        tensor += turn.scaled(own) * turn.transpose();
        // Parallel axes: the shape's mass away from the centre.
        const btVector3 d = MassPoint(*shape) - result.centre;
        // A share of 2 at d = (3, 0, 0) has d2 = 9 and adds 18 about y and z, and nothing about x.
        const btScalar d2 = d.length2();
        tensor += btMatrix3x3(d2 - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(), -d.y() * d.x(), d2 - d.y() * d.y(),
                              -d.y() * d.z(), -d.z() * d.x(), -d.z() * d.y(), d2 - d.z() * d.z()) *
                  share;
    }
    // Afterwards tensor = axesᵀ · before · axes is diagonal.
    tensor.diagonalize(result.axes, btScalar(1e-5), 20);
    result.inertia = btVector3(tensor[0][0], tensor[1][1], tensor[2][2]);
    return result;
}
} // namespace

RigidActor::RigidActor(Physics& physics, ActorTypeFlag type, const Transform& pose) : m_Physics(physics), m_Type(type)
{
    if (type == kActorTypeRigidDynamic)
    {
        // Mass 1 and, without shapes, no inertia: the dynamic actor's starting mass properties.
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, nullptr, btVector3(0.0f, 0.0f, 0.0f));
        m_Object = new btRigidBody(info);
    }
    else
    {
        m_Object = new btCollisionObject();
        m_Object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    // The user pointer leads from Bullet's object back to the actor. The user index tells it from
    // a separate shape object, whose pointer is a Shape, and MaterialCombine tests the same index.
    m_Object->setUserPointer(this);
    m_Object->setUserIndex(kBulletActorObject);
    // The pose goes in without the mass frame, which is right only while that frame is the
    // identity.
    m_Object->setWorldTransform(ToBullet(pose));
}

// Bullet does not own the shapes and objects it is given, so the actor deletes them itself. The
// object must be out of the world by now; release calls Scene::removeActor first.
RigidActor::~RigidActor()
{
    delete m_Object;
    for (Shape* shape : m_Shapes)
    {
        delete shape->m_SeparateObject;
        m_Physics.getFoundation().destroy(shape);
    }
    delete m_Compound;
}

RigidStatic::RigidStatic(Physics& physics, const Transform& pose) : RigidActor(physics, kActorTypeRigidStatic, pose) {}

RigidDynamic::RigidDynamic(Physics& physics, const Transform& pose) : RigidActor(physics, kActorTypeRigidDynamic, pose)
{
}

// True means the report is made and the caller must return without a change. An actor without a
// scene is not refused.
bool RigidActor::refuseWhileSimulating(const char* what) const
{
    const bool refused = m_Scene && m_Scene->isSimulating();
    if (refused)
        KIT_REPORT(kErrorInvalidOperation, what);
    return refused;
}

void RigidActor::release()
{
    // The scene comes first, while the actor is whole. forgetActor then tells the joints and takes
    // the actor off the physics object's list, which the loop in Physics::release depends on to
    // end.
    if (m_Scene)
        m_Scene->removeActor(*this);
    m_Physics.forgetActor(*this);
    m_Physics.getFoundation().destroy(this);
}

Shape* RigidActor::createShape(const Geometry& geometry, Material& material, uint32_t flags)
{
    if (!isValid(geometry))
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidActor::createShape: the geometry is not valid.");
        return nullptr;
    }
    if ((flags & (kSimulationShape | kTriggerShape)) == (kSimulationShape | kTriggerShape))
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidActor::createShape: a shape cannot simulate and be a trigger.");
        return nullptr;
    }
    if (refuseWhileSimulating("RigidActor::createShape: the scene is simulating."))
        return nullptr;
    Shape* shape = m_Physics.getFoundation().create<Shape>("Shape", *this, m_Physics.nextShapeSerial(), geometry,
                                                          material, flags);
    if (!shape)
        return nullptr;
    m_Shapes.push_back(shape);
    attachBullet(*shape);
    return shape;
}

void RigidActor::detachShape(Shape& shape, bool)
{
    // Another actor's shape is ignored without a report: the search below would not find it, and
    // erasing at the end of the list is not allowed.
    if (&shape.getActor() != this || refuseWhileSimulating("RigidActor::detachShape: the scene is simulating."))
        return;
    if (m_Scene)
        m_Scene->forgetShape(shape, true);
    detachBullet(shape);
    m_Shapes.erase(std::find(m_Shapes.begin(), m_Shapes.end(), &shape));
    m_Physics.getFoundation().destroy(&shape);
}

uint32_t RigidActor::getShapes(Shape** buffer, uint32_t size, uint32_t start) const
{
    uint32_t written = 0;
    for (uint32_t index = start; index < m_Shapes.size() && written < size; ++index)
        buffer[written++] = m_Shapes[index];
    return written;
}

// Solid shapes join the list the shared collision shape is built from. A trigger or query-only
// shape gets its own object without contact response, placed at the actor's pose times the local
// pose.
void RigidActor::attachBullet(Shape& shape)
{
    const btTransform local = ToBullet(shape.getLocalPose());
    if (shape.isSolid())
        m_SolidShapes.push_back(&shape);
    else
    {
        btCollisionObject* object = new btCollisionObject();
        object->setCollisionShape(shape.m_BulletShape);
        object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE);
        object->setUserPointer(&shape);
        object->setUserIndex(kBulletSeparateShapeObject);
        object->setWorldTransform(ToBullet(getGlobalPose()) * local);
        shape.m_SeparateObject = object;
        if (m_Scene)
        {
            // Bullet pairs two objects only if each one's group is in the other's mask, so a mask
            // of 0 rules out every pair.
            int group = kQueryOnlyGroup, mask = 0;
            if (shape.isTrigger())
            {
                group = btBroadphaseProxy::SensorTrigger;
                // The exclusive or takes the trigger bit out of the full mask, so two triggers do
                // not pair.
                mask = btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::SensorTrigger;
                // Static triggers meet only what moves.
                if (m_Type == kActorTypeRigidStatic)
                    mask &= ~btBroadphaseProxy::StaticFilter;
            }
            m_Scene->world().addCollisionObject(object, group, mask);
        }
    }
    solidShapesChanged();
}

void RigidActor::detachBullet(Shape& shape)
{
    // Having an object of its own marks a shape as not solid. The object leaves the world before
    // it is deleted, because the world keeps a bare pointer to it.
    if (btCollisionObject* object = shape.m_SeparateObject)
    {
        if (m_Scene)
            m_Scene->world().removeCollisionObject(object);
        delete object;
        shape.m_SeparateObject = nullptr;
    }
    else
    {
        m_SolidShapes.erase(std::find(m_SolidShapes.begin(), m_SolidShapes.end(), &shape));
        // The cached contact points name children by their old places; an actor left without solid
        // shapes leaves the world, which drops its pairs anyway.
        if (m_InWorld && !m_SolidShapes.empty())
        {
            btDiscreteDynamicsWorld& world = m_Scene->world();
            world.getBroadphase()->getOverlappingPairCache()->cleanProxyFromPairs(m_Object->getBroadphaseHandle(),
                                                                                 world.getDispatcher());
        }
    }
    solidShapesChanged();
}

// Gives null without solid shapes, the shape itself when it is alone and sits exactly on the mass
// frame, and the compound otherwise. The compound is made once and refilled, so its pointer can
// stay the same while its children change.
btCollisionShape* RigidActor::wantedCollisionShape()
{
    if (m_SolidShapes.empty())
        return nullptr;
    if (m_SolidShapes.size() == 1 && m_SolidShapes[0]->getLocalPose() == m_MassFrame)
        return m_SolidShapes[0]->m_BulletShape;
    // The compound's children are the solid shapes in their list's order.
    if (!m_Compound)
        m_Compound = new btCompoundShape(true);
    while (m_Compound->getNumChildShapes() > 0)
        m_Compound->removeChildShapeByIndex(m_Compound->getNumChildShapes() - 1);
    // Children are placed relative to the body's origin, which is the mass frame: with the frame
    // at (0, 1, 0), a shape at (0, 3, 0) becomes a child at (0, 2, 0).
    const btTransform fromMassFrame = ToBullet(m_MassFrame).inverse();
    for (Shape* shape : m_SolidShapes)
        m_Compound->addChildShape(fromMassFrame * ToBullet(shape->getLocalPose()), shape->m_BulletShape);
    m_Compound->recalculateLocalAabb();
    return m_Compound;
}

// May take the object out of the world and does not put it back, so a caller must follow with
// refreshWorldMembership, as solidShapesChanged and moveMassFrame do. A refilled compound keeps
// its pointer; the object then stays in and only its bounds are renewed.
void RigidActor::refreshCollisionShape()
{
    btCollisionShape* wanted = wantedCollisionShape();
    if (m_Object->getCollisionShape() != wanted)
    {
        // Bullet takes a new shape only outside the world.
        leaveWorld();
        m_Object->setCollisionShape(wanted);
    }
    else if (m_InWorld)
        m_Scene->world().updateSingleAabb(m_Object);
}

// The collision shape is settled first and the world is entered last, so the object goes in with
// its new shape and material values in place.
void RigidActor::solidShapesChanged()
{
    refreshCollisionShape();
    shapesChanged();
    refreshMaterialCopy();
    refreshWorldMembership();
}

void RigidActor::refreshMaterialCopy()
{
    // The first solid shape's material stands for the actor. If another shape's differs, the flag
    // makes Bullet call the contact-added hook, which replaces these values at each new point.
    const Material* common = m_SolidShapes.empty() ? nullptr : m_SolidShapes[0]->getMaterial();
    const bool mixed = std::any_of(m_SolidShapes.begin(), m_SolidShapes.end(),
                                   [&](const Shape* shape) { return shape->getMaterial() != common; });
    int flags = m_Object->getCollisionFlags() & ~btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    if (mixed)
        flags |= btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
    m_Object->setCollisionFlags(flags);
    if (!common)
        return;
    m_Object->setFriction(common->getDynamicFriction());
    m_Object->setRestitution(common->getRestitution());
    m_Object->setUserIndex2(common->getFrictionCombineMode());
    m_Object->setUserIndex3(common->getRestitutionCombineMode());
}

// Does nothing when the object is out already. It reaches the world through m_Scene, so it must
// run before the actor's scene is cleared.
void RigidActor::leaveWorld()
{
    if (!m_InWorld)
        return;
    btDiscreteDynamicsWorld& world = m_Scene->world();
    if (m_Type == kActorTypeRigidDynamic)
        world.removeRigidBody(static_cast<btRigidBody*>(m_Object));
    else
        world.removeCollisionObject(m_Object);
    m_InWorld = false;
}

void RigidActor::refreshWorldMembership()
{
    // Bullet takes an object's bounds from its collision shape on entry, so an actor without solid
    // shapes stays out even when it has a scene.
    const bool wanted = m_Scene && !m_SolidShapes.empty();
    if (!wanted)
    {
        leaveWorld();
        return;
    }
    if (m_InWorld)
        return;
    btDiscreteDynamicsWorld& world = m_Scene->world();
    if (m_Type == kActorTypeRigidDynamic)
        world.addRigidBody(static_cast<btRigidBody*>(m_Object));
    else
        world.addCollisionObject(m_Object, btBroadphaseProxy::StaticFilter,
                                 btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    m_InWorld = true;
}

void RigidActor::carrySeparateObjects()
{
    // Most actors carry no separate object: their pose is not read back for nothing.
    std::optional<btTransform> pose;
    for (Shape* shape : m_Shapes)
    {
        if (btCollisionObject* object = shape->m_SeparateObject)
        {
            if (!pose)
                pose = ToBullet(getGlobalPose());
            object->setWorldTransform(*pose * ToBullet(shape->getLocalPose()));
            if (m_Scene)
                m_Scene->world().updateSingleAabb(object);
        }
    }
}

void RigidActor::setGlobalPose(const Transform& pose, bool autowake)
{
    if (!pose.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidActor::setGlobalPose: the pose is not valid.");
        return;
    }
    if (refuseWhileSimulating("RigidActor::setGlobalPose: the scene is simulating."))
        return;
    // Bullet's transform is that of the mass frame: an unturned actor put at (5, 0, 0) with its
    // centre at (0, 1, 0) has its body at (5, 1, 0).
    const btTransform transform = ToBullet(pose) * ToBullet(m_MassFrame);
    m_Object->setWorldTransform(transform);
    if (m_Type == kActorTypeRigidDynamic)
    {
        // The interpolation pose moves along, so that Bullet does not take the jump for motion.
        // applyKinematicTarget, by contrast, leaves it where it was.
        m_Object->setInterpolationWorldTransform(transform);
        if (autowake)
            m_Object->activate(true);
    }
    if (m_InWorld)
        m_Scene->world().updateSingleAabb(m_Object);
    carrySeparateObjects();
}

// The body's transform is pose times frame, so the frame's inverse on the right gives the pose
// back: a body at (5, 1, 0) with its centre at (0, 1, 0) yields (5, 0, 0).
Transform RigidActor::getGlobalPose() const
{
    return FromBullet(m_Object->getWorldTransform() * ToBullet(m_MassFrame).inverse());
}

btRigidBody& RigidDynamic::body() const
{
    return *static_cast<btRigidBody*>(m_Object);
}

// Derives what is left to the shapes, then hands mass and inertia to Bullet. Centre and inertia
// each have a flag: a value set by hand clears its flag and is kept here. With both set by hand,
// only the hand-over at the end runs.
void RigidDynamic::updateMassProperties()
{
    if (m_InertiaFromShapes || m_CentreFromShapes)
    {
        Transform frame = m_MassFrame;
        if (m_SolidShapes.empty())
        {
            // Without solid shapes a derived centre returns to the actor's origin and a derived
            // inertia becomes zero, which Bullet treats as a body that torque cannot turn.
            if (m_CentreFromShapes)
                frame.p = {};
            if (m_InertiaFromShapes)
                m_Inertia = {};
        }
        else
        {
            const btVector3 fixedCentre = ToBullet(m_MassFrame.p);
            const MassDistribution mass =
                DistributeMass(m_SolidShapes, m_Mass, m_CentreFromShapes ? nullptr : &fixedCentre);
            frame.p = FromBullet(mass.centre);
            if (m_InertiaFromShapes)
            {
                // The moments hold about the principal axes, so the mass frame turns with them.
                // With an inertia set by hand the frame keeps its rotation.
                btQuaternion axes;
                mass.axes.getRotation(axes);
                frame.q = {axes.x(), axes.y(), axes.z(), axes.w()};
                m_Inertia = FromBullet(mass.inertia);
            }
        }
        moveMassFrame(frame);
    }
    // Bullet moves a body of no mass only as its pose says.
    const bool kinematic = isKinematic();
    // The members keep their values while Bullet gets zeros, so mass and inertia come back when
    // the body stops being kinematic.
    body().setMassProps(kinematic ? 0.0f : m_Mass, kinematic ? btVector3(0, 0, 0) : ToBullet(m_Inertia));
    // setMassProps changes the inertia in the body's own axes; this renews the one in world axes
    // that torques work through.
    body().updateInertiaTensor();
}

// Moves the mass frame but not the actor. The pose is read with the old frame and applied to the
// new one: an unturned actor at (5, 0, 0) whose centre goes from the origin to (0, 1, 0) keeps its
// pose, while its body goes to (5, 1, 0).
void RigidDynamic::moveMassFrame(const Transform& frame)
{
    if (frame == m_MassFrame)
        return;
    const btTransform pose = ToBullet(getGlobalPose());
    m_MassFrame = frame;
    const btTransform moved = pose * ToBullet(frame);
    m_Object->setWorldTransform(moved);
    m_Object->setInterpolationWorldTransform(moved);
    // The collision shape is laid out relative to the mass frame, so it has to be built anew, and
    // a change of shape takes the object out of the world.
    refreshCollisionShape();
    refreshWorldMembership();
}

void RigidDynamic::setMassSpaceInertiaTensor(const Vec3& inertia)
{
    if (!inertia.isFinite() || inertia.x < 0.0f || inertia.y < 0.0f || inertia.z < 0.0f)
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMassSpaceInertiaTensor: the inertia is not valid.");
        return;
    }
    // An equal value is still a change while the inertia comes from the shapes, since it must stop
    // following them.
    if (!m_InertiaFromShapes && inertia == m_Inertia)
        return;
    m_Inertia = inertia;
    m_InertiaFromShapes = false;
    updateMassProperties();
}

void RigidDynamic::setCMassLocalPose(const Transform& pose)
{
    if (!pose.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setCMassLocalPose: the pose is not valid.");
        return;
    }
    if (refuseWhileSimulating("RigidDynamic::setCMassLocalPose: the scene is simulating."))
        return;
    if (!m_CentreFromShapes && pose == m_MassFrame)
        return;
    m_CentreFromShapes = false;
    // While the inertia still comes from solid shapes, the update below keeps this centre but
    // replaces the rotation with their principal axes.
    moveMassFrame(pose);
    updateMassProperties();
}

void RigidDynamic::setMassAndUpdateInertia(float mass, const Vec3* centreOfMass)
{
    if (!IsPositiveFinite(mass) || (centreOfMass && !centreOfMass->isFinite()))
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMassAndUpdateInertia: the mass or centre is not valid.");
        return;
    }
    // A repeated call is skipped only if the inertia is derived already, the mass is equal, and
    // the centre is either the same fixed point or, with none given, derived already.
    const bool unchanged = m_InertiaFromShapes && mass == m_Mass &&
                           (centreOfMass ? !m_CentreFromShapes && *centreOfMass == m_MassFrame.p : m_CentreFromShapes);
    if (unchanged)
        return;
    m_InertiaFromShapes = true;
    m_CentreFromShapes = centreOfMass == nullptr;
    // updateMassProperties reads a fixed centre from m_MassFrame, so it has to be there first.
    if (centreOfMass)
        moveMassFrame({*centreOfMass, m_MassFrame.q});
    m_Mass = mass;
    updateMassProperties();
}

void RigidDynamic::setRigidBodyFlag(RigidBodyFlag flag, bool value)
{
    if (refuseWhileSimulating("RigidDynamic::setRigidBodyFlag: the scene is simulating."))
        return;
    const uint32_t flags = value ? m_RigidBodyFlags | flag : m_RigidBodyFlags & ~uint32_t(flag);
    if (flags == m_RigidBodyFlags)
        return;
    m_RigidBodyFlags = flags;
    btRigidBody& rigidBody = body();
    // The sweep settings can change in place, so the body stays in the world. A threshold of 0
    // turns the sweep off.
    if (flag == kRigidBodyEnableCCD)
    {
        // Bullet sweeps a body that moves more than this in one step.
        rigidBody.setCcdMotionThreshold(value ? 1e-3f : 0.0f);
        rigidBody.setCcdSweptSphereRadius(value ? 0.05f : 0.0f);
        return;
    }
    // Bullet files a body as static or moving when it enters the world.
    leaveWorld();
    if (value)
    {
        rigidBody.setCollisionFlags(rigidBody.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigidBody.setLinearVelocity(btVector3(0, 0, 0));
        rigidBody.setAngularVelocity(btVector3(0, 0, 0));
        rigidBody.setActivationState(DISABLE_DEACTIVATION);
    }
    else
    {
        rigidBody.setCollisionFlags(rigidBody.getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        // setActivationState has no effect on a body in the state DISABLE_DEACTIVATION, so the
        // state is forced.
        rigidBody.forceActivationState(ACTIVE_TAG);
        // A target still waiting is dropped, so it cannot move the body if it becomes kinematic
        // again.
        m_HasKinematicTarget = false;
    }
    updateMassProperties();
    refreshWorldMembership();
}

void RigidDynamic::setKinematicTarget(const Transform& target)
{
    if (!isKinematic())
    {
        KIT_REPORT(kErrorInvalidOperation, "RigidDynamic::setKinematicTarget: the body is not kinematic.");
        return;
    }
    if (!target.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setKinematicTarget: the pose is not valid.");
        return;
    }
    // The target only waits here until applyKinematicTarget moves the body; a second call before
    // that replaces the first.
    m_KinematicTarget = target;
    m_HasKinematicTarget = true;
}

bool RigidDynamic::getKinematicTarget(Transform& target) const
{
    // This is also the answer once the target has been applied. The caller's value is then left
    // untouched.
    if (!m_HasKinematicTarget)
        return false;
    target = m_KinematicTarget;
    return true;
}

void RigidDynamic::applyKinematicTarget()
{
    if (!m_HasKinematicTarget)
        return;
    // Bullet takes the move from the interpolation pose to this one as the step's velocity.
    m_Object->setWorldTransform(ToBullet(m_KinematicTarget) * ToBullet(m_MassFrame));
    m_HasKinematicTarget = false;
}

void RigidDynamic::addTorque(const Vec3& torque, ForceMode mode, bool autowake)
{
    if (!torque.isFinite())
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::addTorque: the torque is not valid.");
        return;
    }
    btRigidBody& rigidBody = body();
    const btVector3 value = ToBullet(torque);
    // Impulse and velocity change alter the velocity at once, the impulse through the inertia.
    // Acceleration and force add to the torque of the next step. With an inertia of 2 about z, an
    // acceleration of 3 about z becomes a torque of 6.
    switch (mode)
    {
    case kImpulse:
        rigidBody.applyTorqueImpulse(value);
        break;
    case kVelocityChange:
        rigidBody.setAngularVelocity(rigidBody.getAngularVelocity() + value);
        break;
    case kAcceleration:
        // The inertia tensor turns an angular acceleration into the torque that causes it.
        rigidBody.applyTorque(rigidBody.getInvInertiaTensorWorld().inverse() * value);
        break;
    case kForce:
        rigidBody.applyTorque(value);
        break;
    }
    if (autowake)
        wakeUp();
}

void RigidDynamic::setMass(float mass)
{
    if (!IsPositiveFinite(mass))
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setMass: the mass is not valid.");
        return;
    }
    // Every change of the shapes or the settings brought the mass properties up to date already.
    if (mass == m_Mass)
        return;
    // A derived inertia follows the mass, so twice the mass gives twice the inertia for shapes
    // with volume; one set by hand stays.
    m_Mass = mass;
    updateMassProperties();
}

void RigidDynamic::setLinearVelocity(const Vec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setLinearVelocity: the velocity is not valid.");
        return;
    }
    body().setLinearVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

Vec3 RigidDynamic::getLinearVelocity() const
{
    return FromBullet(body().getLinearVelocity());
}

void RigidDynamic::setAngularVelocity(const Vec3& velocity, bool autowake)
{
    if (!velocity.isFinite())
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::setAngularVelocity: the velocity is not valid.");
        return;
    }
    body().setAngularVelocity(ToBullet(velocity));
    if (autowake)
        wakeUp();
}

Vec3 RigidDynamic::getAngularVelocity() const
{
    return FromBullet(body().getAngularVelocity());
}

void RigidDynamic::addForce(const Vec3& force, ForceMode mode, bool autowake)
{
    if (!force.isFinite())
    {
        KIT_REPORT(kErrorInvalidParameter, "RigidDynamic::addForce: the force is not valid.");
        return;
    }
    const btVector3 value = ToBullet(force);
    switch (mode)
    {
    case kImpulse:
        body().applyCentralImpulse(value);
        break;
    case kVelocityChange:
        body().setLinearVelocity(body().getLinearVelocity() + value);
        break;
    case kAcceleration:
        // Force is mass times acceleration: a mass of 4 and (0, 3, 0) give (0, 12, 0), so heavy
        // and light bodies speed up alike.
        body().applyCentralForce(value * m_Mass);
        break;
    case kForce:
        body().applyCentralForce(value);
        break;
    }
    if (autowake)
        wakeUp();
}

bool RigidDynamic::acceptsDamping(float damping, const char* what) const
{
    const bool valid = std::isfinite(damping) && damping >= 0.0f;
    if (!valid)
        KIT_REPORT(kErrorInvalidParameter, what);
    return valid;
}

void RigidDynamic::setLinearDamping(float damping)
{
    if (!acceptsDamping(damping, "RigidDynamic::setLinearDamping: the damping is not valid."))
        return;
    m_LinearDamping = damping;
    // Bullet takes both dampings in one call, so the stored angular one is passed along unchanged.
    body().setDamping(m_LinearDamping, m_AngularDamping);
}

float RigidDynamic::getLinearDamping() const
{
    return m_LinearDamping;
}

void RigidDynamic::setAngularDamping(float damping)
{
    if (!acceptsDamping(damping, "RigidDynamic::setAngularDamping: the damping is not valid."))
        return;
    m_AngularDamping = damping;
    body().setDamping(m_LinearDamping, m_AngularDamping);
}

float RigidDynamic::getAngularDamping() const
{
    return m_AngularDamping;
}

void RigidDynamic::setActorFlag(ActorFlag flag, bool value)
{
    m_ActorFlags = value ? m_ActorFlags | flag : m_ActorFlags & ~uint32_t(flag);
    if (flag != kActorDisableGravity)
        return;
    // Bullet's world leaves a body with this flag out of its gravity, also when it enters later.
    btRigidBody& rigidBody = body();
    if (value)
    {
        rigidBody.setFlags(rigidBody.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        // The flag alone does not clear the gravity the body was given when it entered the world.
        rigidBody.setGravity(btVector3(0, 0, 0));
    }
    else
    {
        rigidBody.setFlags(rigidBody.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
        // Without a scene there is no gravity to restore; the body is given it on entering a
        // world.
        if (m_Scene)
            rigidBody.setGravity(ToBullet(m_Scene->getGravity()));
    }
}

void RigidDynamic::wakeUp()
{
    // Forced activation also restarts the time Bullet counts towards sleep.
    body().activate(true);
}

void RigidDynamic::putToSleep()
{
    if (isKinematic())
        return;
    // The velocities are cleared so that the body does not resume its old motion when it is woken.
    body().setLinearVelocity(btVector3(0, 0, 0));
    body().setAngularVelocity(btVector3(0, 0, 0));
    body().setActivationState(ISLAND_SLEEPING);
}

bool RigidDynamic::isSleeping() const
{
    // A body that merely wants to deactivate still counts as active in Bullet, and so as awake
    // here.
    return !body().isActive();
}
} // namespace physicskit
