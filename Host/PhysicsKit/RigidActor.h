#pragma once
// Static and dynamic actors: a static one is a Bullet collision object, a dynamic one a rigid body;
// the solid shapes of either are the children of its compound shape, in the order of the actor's
// solid-shape list (a lone one at the mass frame is the object's shape itself). Bullet's object sits
// at the actor's mass frame (a dynamic actor's centre of mass and principal axes; the actor's own
// pose for a static one), so the actor's pose is Bullet's with the mass frame taken off. An actor
// sits in its scene's Bullet world while it has a solid shape.
#include <cstdint>

#include "Host/PhysicsKit/KitContainers.h"
#include "Host/PhysicsKit/KitMath.h"
#include "Host/PhysicsKit/Shape.h"

class btCollisionObject;
class btCompoundShape;
class btRigidBody;

namespace physicskit
{
class Material;
class Physics;
class Scene;

enum ActorTypeFlag : uint32_t
{
    kActorTypeRigidStatic = 1,
    kActorTypeRigidDynamic = 2,
    kActorTypeCloth = 4,
};

enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
    kVelocityChange = 2,
    kAcceleration = 3,
};

enum ActorFlag : uint32_t
{
    kActorDisableGravity = 1,
};

enum RigidBodyFlag : uint32_t
{
    kRigidBodyKinematic = 1,
    kRigidBodyEnableCCD = 4,
};

class RigidActor
{
public:
    ActorTypeFlag getType() const { return m_Type; }
    // Null and a report for an invalid geometry or while its scene simulates.
    Shape* createShape(const Geometry& geometry, Material& material,
                       uint32_t flags = kSimulationShape | kSceneQueryShape | kVisualization);
    // Detaches and releases the shape.
    void detachShape(Shape& shape, bool wakeOnLostTouch = true);
    uint32_t getNbShapes() const { return uint32_t(m_Shapes.size()); }
    uint32_t getShapes(Shape** buffer, uint32_t size, uint32_t start = 0) const;
    // A pose that is not valid is refused (an invalid-parameter report; the pose stays).
    void setGlobalPose(const Transform& pose, bool autowake = true);
    Transform getGlobalPose() const;
    Scene* getScene() const { return m_Scene; }
    Physics& getPhysics() const { return m_Physics; }
    // Leaves its scene and releases its shapes.
    void release();

    void* userData = nullptr;

    RigidActor(Physics& physics, ActorTypeFlag type, const Transform& pose);
    virtual ~RigidActor();

    // The Bullet side, for the scene and the shapes.
    btCollisionObject* m_Object = nullptr;
    // Where Bullet's object sits relative to the actor.
    Transform m_MassFrame;
    // Null until the solid shapes need it.
    btCompoundShape* m_Compound = nullptr;
    KitVector<Shape*> m_Shapes;
    // The solid shapes, in the compound's order.
    KitVector<Shape*> m_SolidShapes;
    Scene* m_Scene = nullptr;
    bool m_InWorld = false;
    // Places in the physics object's and the scene's actor lists.
    uint32_t m_PhysicsSlot = 0;
    uint32_t m_SceneSlot = 0;

    void attachBullet(Shape& shape);
    void detachBullet(Shape& shape);
    // Moves the separate objects of the trigger and query-only shapes to the actor's pose.
    void carrySeparateObjects();
    // Enters or leaves the Bullet world as its scene and solid shapes say.
    void refreshWorldMembership();
    void leaveWorld();
    // Gives the Bullet object its solid shapes' material when they share one (Bullet's combined
    // callbacks read it there); with several, each contact point takes its two shapes' materials.
    void refreshMaterialCopy();
    // What the actor's kind does once its solid shapes changed.
    virtual void shapesChanged() = 0;
    bool refuseWhileSimulating(const char* what) const;
    // Bullet's object at the wanted collision shape, its bounds brought up to date.
    void refreshCollisionShape();

private:
    // One solid shape at the mass frame is the object's shape itself, sparing Bullet the
    // compound's work; several, or one elsewhere, the compound (made on first need) of them all,
    // each posed relative to the mass frame.
    btCollisionShape* wantedCollisionShape();
    // After the solid shapes changed: the object's shape, the inertia and the world membership.
    void solidShapesChanged();

    Physics& m_Physics;
    ActorTypeFlag m_Type;
};

class RigidStatic : public RigidActor
{
public:
    RigidStatic(Physics& physics, const Transform& pose);

protected:
    // A static actor has no mass, so its shapes leave nothing to recompute.
    void shapesChanged() override {}
};

class RigidDynamic : public RigidActor
{
public:
    RigidDynamic(Physics& physics, const Transform& pose);

    // Mass above zero and finite; the inertia and the mass frame follow from the solid shapes
    // (their volumes at one density), unless they were set.
    void setMass(float mass);
    float getMass() const { return m_Mass; }
    // An inertia of the mass frame that the shapes no longer change; each component finite and
    // zero or more (zero locks that axis).
    void setMassSpaceInertiaTensor(const Vec3& inertia);
    Vec3 getMassSpaceInertiaTensor() const { return m_Inertia; }
    // The centre of mass and the principal axes relative to the actor, which the shapes no longer
    // change (the inertia from the shapes turns the axes again); the actor's pose stays.
    void setCMassLocalPose(const Transform& pose);
    Transform getCMassLocalPose() const { return m_MassFrame; }
    // The mass; the inertia and the principal axes from the solid shapes again, about the given
    // centre of mass or, without one, about the shapes' own.
    void setMassAndUpdateInertia(float mass, const Vec3* centreOfMass = nullptr);
    void setLinearVelocity(const Vec3& velocity, bool autowake = true);
    Vec3 getLinearVelocity() const;
    void setAngularVelocity(const Vec3& velocity, bool autowake = true);
    Vec3 getAngularVelocity() const;
    void addForce(const Vec3& force, ForceMode mode = kForce, bool autowake = true);
    // About the centre of mass (the actor's origin): force and acceleration act over the step,
    // impulse and velocity change at once.
    void addTorque(const Vec3& torque, ForceMode mode = kForce, bool autowake = true);
    // A kinematic body has no mass for the simulation: it moves only by its pose and its target,
    // and pushes what it meets.
    void setRigidBodyFlag(RigidBodyFlag flag, bool value);
    uint32_t getRigidBodyFlags() const { return m_RigidBodyFlags; }
    bool isKinematic() const { return (m_RigidBodyFlags & kRigidBodyKinematic) != 0; }
    // Kinematic only (refused otherwise): the pose the next step moves the body to.
    void setKinematicTarget(const Transform& target);
    bool getKinematicTarget(Transform& target) const;
    // At the start of a step: a pending target becomes the pose Bullet moves the body to.
    void applyKinematicTarget();
    // Damping is finite and zero or more. The actor answers what it was given; Bullet applies at
    // most 1 per second, so a larger damping stops the body within the step.
    void setLinearDamping(float damping);
    float getLinearDamping() const;
    void setAngularDamping(float damping);
    float getAngularDamping() const;
    // Gravity off keeps the body out of its scene's gravity until it is on again.
    void setActorFlag(ActorFlag flag, bool value);
    uint32_t getActorFlags() const { return m_ActorFlags; }
    void wakeUp();
    // Still, until something wakes it.
    void putToSleep();
    bool isSleeping() const;

    btRigidBody& body() const;
    void shapesChanged() override { updateMassProperties(); }

private:
    // The mass frame and inertia the shapes give where they still set them, then Bullet's mass.
    void updateMassProperties();
    // Moves Bullet's object under the actor's unchanged pose.
    void moveMassFrame(const Transform& frame);
    bool acceptsDamping(float damping, const char* what) const;
    float m_Mass = 1.0f;
    bool m_InertiaFromShapes = true;
    bool m_CentreFromShapes = true;
    Vec3 m_Inertia;
    float m_LinearDamping = 0.0f;
    float m_AngularDamping = 0.0f;
    uint32_t m_ActorFlags = 0;
    uint32_t m_RigidBodyFlags = 0;
    bool m_HasKinematicTarget = false;
    Transform m_KinematicTarget;
};
} // namespace physicskit
