#pragma once
// Character controllers: upright capsules moved through a scene by sweeps, not by the simulation.
// A move goes up by the step offset, along its horizontal part sliding on what it meets (a slope
// steeper than the limit counts as a wall), then down by the step offset and its fall; a move that
// ends standing on a slope too steep keeps only its vertical part. It stays the contact offset
// away from what it meets, reports each shape or controller it touches once and in order, and
// answers where it collided (sides, above, below). Each controller has a kinematic actor with its
// capsule, so bodies meet it. Positions in double precision; up is +Y. Main thread, outside a step.
#include <cstdint>
#include <functional>
#include <unordered_map>

#include "Host/PhysicsKit/KitContainers.h"
#include "Host/PhysicsKit/KitMath.h"
#include "Host/PhysicsKit/SceneQuery.h"

namespace physicskit
{
class Controller;
class Material;
class RigidDynamic;
class Scene;
class Shape;

struct ExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};

enum ControllerCollisionFlag : uint8_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

struct ControllerHit
{
    Controller* controller = nullptr;
    ExtendedVec3 worldPos;
    Vec3 worldNormal;
    // The move's direction and length.
    Vec3 dir;
    float length = 0.0f;
};
struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
};
struct ControllersHit : ControllerHit
{
    Controller* other = nullptr;
};

class UserControllerHitReport
{
public:
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;

protected:
    ~UserControllerHitReport() = default;
};

// Whether two controllers collide.
class ControllerFilterCallback
{
public:
    virtual bool filter(const Controller& a, const Controller& b) = 0;

protected:
    ~ControllerFilterCallback() = default;
};

struct ControllerFilters
{
    // The moving capsule's query data, handed to the filter callback.
    const FilterData* filterData = nullptr;
    QueryFilterCallback* filterCallback = nullptr;
    uint32_t filterFlags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
    // Without one, controllers always collide.
    ControllerFilterCallback* cctFilterCallback = nullptr;
};

enum ControllerClimbingMode : int32_t
{
    kClimbingEasy = 0,
    kClimbingConstrained = 1,
};

struct CapsuleControllerDesc
{
    ExtendedVec3 position;
    // The cosine of the steepest walkable slope.
    float slopeLimit = 0.707f;
    float contactOffset = 0.1f;
    float stepOffset = 0.5f;
    float density = 10.0f;
    float scaleCoeff = 0.8f;
    float volumeGrowth = 1.5f;
    float radius = 0.0f;
    // The core's length, caps excluded.
    float height = 0.0f;
    Material* material = nullptr;
    UserControllerHitReport* reportCallback = nullptr;
    void* userData = nullptr;
    ControllerClimbingMode climbingMode = kClimbingEasy;

    // Every value finite; scale coefficient, density, slope limit and step offset zero or more,
    // volume growth at least 1, contact offset, radius and height above zero, a material, and a
    // step offset no higher than the height and both caps.
    bool isValid() const;
};

class ControllerManager;

class Controller
{
public:
    // Moves by the displacement; the collision flags. A displacement that is not finite moves
    // nothing and answers 0. Parts shorter than the minimum distance are not moved.
    uint8_t move(const Vec3& displacement, float minDistance, float elapsedTime, const ControllerFilters& filters);
    const ExtendedVec3& getPosition() const { return m_Position; }
    // The capsule's centre; false for a position that is not finite.
    bool setPosition(const ExtendedVec3& position);
    RigidDynamic* getActor() const { return m_Actor; }
    // Forgets what the last move touched (nothing is kept between moves here).
    void invalidateCache() {}
    float getRadius() const { return m_Radius; }
    float getHeight() const { return m_Height; }
    // Above zero and finite, else refused with a report.
    bool setRadius(float radius);
    bool setHeight(float height);
    float getContactOffset() const { return m_ContactOffset; }
    float getStepOffset() const { return m_StepOffset; }
    float getSlopeLimit() const { return m_SlopeLimit; }
    // Takes the actor out of the scene and ends the controller.
    void release();

    void* userData = nullptr;

    Controller(ControllerManager& manager, const CapsuleControllerDesc& desc, RigidDynamic& actor);

private:
    struct Touch
    {
        Shape* shape;
        SweepHit hit;
    };
    // The nearest shape the capsule meets going the distance along the unit direction from the
    // centre, through the filters; false when it meets none.
    bool sweep(const Vec3& centre, const Vec3& direction, float distance, const ControllerFilters& filters,
               Touch& touch) const;
    // One pass: along the motion, sliding on what it meets; the flags of its contacts.
    Vec3 slide(const Vec3& centre, Vec3 motion, bool sideways, const ControllerFilters& filters, uint8_t& flags,
               Vec3* groundNormal);
    void record(const Touch& touch);
    bool resize(float radius, float height, const char* refusal);
    // The touched shape's own surface just past the point met, seen from above: a step's edge
    // shows the step's top, a slope itself.
    Vec3 surfaceAt(const Touch& touch, const Vec3& centre) const;
    void placeActor();

    ControllerManager& m_Manager;
    RigidDynamic* m_Actor;
    ExtendedVec3 m_Position;
    float m_Radius, m_Height, m_ContactOffset, m_StepOffset, m_SlopeLimit;
    UserControllerHitReport* m_Report;
    // What the current move touched, reported once each.
    KitVector<const Shape*> m_Touched;
    Vec3 m_MoveDirection;
    float m_MoveLength = 0.0f;
};

class ControllerManager
{
public:
    explicit ControllerManager(Scene& scene) : m_Scene(scene) {}
    // Null, with a report, for a description that is not valid or when the actor cannot be made.
    Controller* createController(const CapsuleControllerDesc& desc);
    uint32_t getNbControllers() const { return uint32_t(m_Controllers.size()); }
    Scene& getScene() { return m_Scene; }
    // The controller whose actor this is, or null.
    Controller* controllerOf(const RigidActor& actor) const;
    // Releases its controllers, then itself.
    void release();
    void forget(Controller& controller);

private:
    Scene& m_Scene;
    KitVector<Controller*> m_Controllers;
    // Each sweep asks it of every shape it finds.
    std::unordered_map<const RigidActor*, Controller*, std::hash<const RigidActor*>, std::equal_to<const RigidActor*>,
                       KitStdAllocator<std::pair<const RigidActor* const, Controller*>>>
        m_ByActor;
};

ControllerManager* CreateControllerManager(Scene& scene);
} // namespace physicskit
