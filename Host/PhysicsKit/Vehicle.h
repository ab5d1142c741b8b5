#pragma once
// The kit's vehicle of wheels without a drive: per-wheel suspension, wheel and tire records, the
// batched suspension raycasts, and an update that turns each wheel's ground contact into spring,
// damper and tire impulses on its actor's velocities before the scene steps. The tire forces come
// from the caller's tire-force function. Main thread, outside a step.
#include <cstdint>

#include "Host/PhysicsKit/KitContainers.h"
#include "Host/PhysicsKit/SceneQuery.h"

namespace physicskit
{
class Physics;
class RigidDynamic;
class Scene;

constexpr uint32_t kMaxWheelsPerVehicle = 20;

struct VehicleSuspensionData
{
    float springStrength = 0.0f;
    float springDamperRate = 0.0f;
    float maxCompression = 0.0f;
    float maxDroop = 0.0f;
    float sprungMass = 0.0f;
    float camberAtRest = 0.0f;
    float camberAtMaxCompression = 0.0f;
    float camberAtMaxDroop = 0.0f;
};

struct VehicleWheelData
{
    float radius = 0.0f;
    float width = 0.0f;
    float mass = 20.0f;
    float moi = 1.0f;
    float dampingRate = 0.25f;
    float maxBrakeTorque = 1500.0f;
    float maxHandBrakeTorque = 0.0f;
    float maxSteer = 0.0f;
    float toeAngle = 0.0f;
};

// Kept as given; the tire forces come from the set's tire-force function.
struct VehicleTireData
{
    float latStiffX = 2.0f;
    float latStiffY = 17.90493f;
    float longitudinalStiffnessPerUnitGravity = 1000.0f;
    float camberStiffnessPerUnitGravity = 5.7295775f;
    float frictionVsSlipGraph[3][2] = {{0.0f, 1.0f}, {0.1f, 1.0f}, {1.0f, 1.0f}};
    uint32_t type = 0;
};

// The forces a tire gives for its slips, radius and load; data is the wheel's tire-force data.
struct TireForceOutput
{
    float longitudinal = 0.0f;
    float lateral = 0.0f;
    float wheelTorque = 0.0f;
};
using TireForceFunction = TireForceOutput (*)(const void* data, float longitudinalSlip, float lateralSlip,
                                               float wheelRadius, float tireLoad);

// What the kit's update found for one wheel; written by each update, cleared by the caller when a
// contact shape goes.
struct WheelQueryResult
{
    bool isInAir = true;
    RigidActor* tireContactActor = nullptr;
    Shape* tireContactShape = nullptr;
    uint32_t tireSurfaceType = 0xFFFFFFFFu;
    Vec3 tireContactPoint;
    Vec3 tireContactNormal;
    float tireFriction = 0.0f;
    // Up from the rest position along the travel, in [-max droop, max compression].
    float suspJounce = 0.0f;
    float suspSpringForce = 0.0f;
    float longitudinalSlip = 0.0f;
    float lateralSlip = 0.0f;
    // The wheel's pose in the actor's frame.
    Transform localPose;
};

struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};

// One tire type on one surface type, the friction each pair gives.
class VehicleFrictionPairs
{
public:
    void setup(uint32_t tireTypes, uint32_t surfaceTypes);
    void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float friction);
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;

private:
    uint32_t m_TireTypes = 0;
    KitVector<float> m_Friction;
};

class VehicleWheelsSimData
{
public:
    explicit VehicleWheelsSimData(uint32_t wheelCount);
    uint32_t getNbWheels() const { return uint32_t(m_Wheels.size()); }

    void setSuspensionData(uint32_t wheel, const VehicleSuspensionData& data) { m_Wheels[wheel].suspension = data; }
    const VehicleSuspensionData& getSuspensionData(uint32_t wheel) const { return m_Wheels[wheel].suspension; }
    void setWheelData(uint32_t wheel, const VehicleWheelData& data) { m_Wheels[wheel].wheel = data; }
    const VehicleWheelData& getWheelData(uint32_t wheel) const { return m_Wheels[wheel].wheel; }
    void setTireData(uint32_t wheel, const VehicleTireData& data) { m_Wheels[wheel].tire = data; }
    const VehicleTireData& getTireData(uint32_t wheel) const { return m_Wheels[wheel].tire; }
    void setSuspTravelDirection(uint32_t wheel, const Vec3& direction) { m_Wheels[wheel].travelDirection = direction; }
    const Vec3& getSuspTravelDirection(uint32_t wheel) const { return m_Wheels[wheel].travelDirection; }
    // Offsets from the actor's centre of mass, along the actor's axes.
    void setWheelCentreOffset(uint32_t wheel, const Vec3& offset) { m_Wheels[wheel].centreOffset = offset; }
    const Vec3& getWheelCentreOffset(uint32_t wheel) const { return m_Wheels[wheel].centreOffset; }
    void setSuspForceAppPointOffset(uint32_t wheel, const Vec3& offset) { m_Wheels[wheel].suspensionForcePoint = offset; }
    const Vec3& getSuspForceAppPointOffset(uint32_t wheel) const { return m_Wheels[wheel].suspensionForcePoint; }
    void setTireForceAppPointOffset(uint32_t wheel, const Vec3& offset) { m_Wheels[wheel].tireForcePoint = offset; }
    const Vec3& getTireForceAppPointOffset(uint32_t wheel) const { return m_Wheels[wheel].tireForcePoint; }
    void setWheelShapeMapping(uint32_t wheel, int32_t shape) { m_Wheels[wheel].shapeMapping = shape; }
    int32_t getWheelShapeMapping(uint32_t wheel) const { return m_Wheels[wheel].shapeMapping; }
    void setSceneQueryFilterData(uint32_t wheel, const FilterData& data) { m_Wheels[wheel].queryFilter = data; }
    const FilterData& getSceneQueryFilterData(uint32_t wheel) const { return m_Wheels[wheel].queryFilter; }
    void enableWheel(uint32_t wheel) { m_Wheels[wheel].disabled = false; }
    void disableWheel(uint32_t wheel) { m_Wheels[wheel].disabled = true; }
    bool getIsWheelDisabled(uint32_t wheel) const { return m_Wheels[wheel].disabled; }
    // Below the forward speed threshold the update takes the first count of sub-steps, else the second.
    void setSubStepCount(float thresholdSpeed, uint32_t belowThreshold, uint32_t aboveThreshold);
    uint32_t getSubStepCount(float forwardSpeed) const;
    // The least denominator of the longitudinal slip, so a tire at rest does not divide by zero.
    void setMinLongSlipDenominator(float denominator) { m_MinLongSlipDenominator = denominator; }
    float getMinLongSlipDenominator() const { return m_MinLongSlipDenominator; }
    // Wheel source of another set into wheel target of this one, enabled state included.
    void copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t targetWheel);

private:
    struct Wheel
    {
        VehicleSuspensionData suspension;
        VehicleWheelData wheel;
        VehicleTireData tire;
        Vec3 travelDirection{0.0f, -1.0f, 0.0f};
        Vec3 centreOffset;
        Vec3 suspensionForcePoint;
        Vec3 tireForcePoint;
        int32_t shapeMapping = -1;
        FilterData queryFilter;
        bool disabled = false;
    };
    KitVector<Wheel> m_Wheels;
    float m_SubStepThreshold = 5.0f;
    uint32_t m_SubStepsBelow = 3;
    uint32_t m_SubStepsAbove = 1;
    float m_MinLongSlipDenominator = 4.0f;
};

class VehicleWheelsDynData
{
public:
    explicit VehicleWheelsDynData(uint32_t wheelCount) : m_Wheels(wheelCount) {}
    void setWheelRotationSpeed(uint32_t wheel, float speed) { m_Wheels[wheel].rotationSpeed = speed; }
    float getWheelRotationSpeed(uint32_t wheel) const { return m_Wheels[wheel].rotationSpeed; }
    void setWheelRotationAngle(uint32_t wheel, float angle) { m_Wheels[wheel].rotationAngle = angle; }
    float getWheelRotationAngle(uint32_t wheel) const { return m_Wheels[wheel].rotationAngle; }
    void setUserData(uint32_t wheel, void* data) { m_Wheels[wheel].userData = data; }
    void* getUserData(uint32_t wheel) const { return m_Wheels[wheel].userData; }
    // The tire-force function's data of the wheel; the kit keeps the pointer, not a copy.
    void setTireForceShaderData(uint32_t wheel, const void* data) { m_Wheels[wheel].tireForceData = data; }
    const void* getTireForceShaderData(uint32_t wheel) const { return m_Wheels[wheel].tireForceData; }
    void setTireForceShaderFunction(TireForceFunction function) { m_TireForce = function; }
    TireForceFunction getTireForceShaderFunction() const { return m_TireForce; }

private:
    friend class VehicleNoDrive;
    struct Wheel
    {
        float rotationSpeed = 0.0f;
        float rotationAngle = 0.0f;
        void* userData = nullptr;
        const void* tireForceData = nullptr;
        float driveTorque = 0.0f;
        float brakeTorque = 0.0f;
    };
    KitVector<Wheel> m_Wheels;
    TireForceFunction m_TireForce = nullptr;
};

// A ray of the suspension raycasts: the closest block the pre-filter lets through.
struct RaycastQueryResult
{
    SceneRaycastHit block;
    bool hasBlock = false;
};

// The batch query's filter: block (2) or no hit (0) for a query's and a candidate shape's data.
using BatchQueryPreFilterShader = QueryHitType (*)(const FilterData& queryData, const FilterData& shapeData);

struct BatchQueryDesc
{
    RaycastQueryResult* userRaycastResultBuffer = nullptr;
    uint32_t raycastCapacity = 0;
    BatchQueryPreFilterShader preFilterShader = nullptr;
};

// Rays queued, then run against one scene's scene-query shapes into the caller's buffer.
class BatchQuery
{
public:
    BatchQuery(const Scene& scene, const BatchQueryDesc& desc) : m_Scene(scene), m_Desc(desc) {}
    const BatchQueryDesc& getDesc() const { return m_Desc; }
    // Refused (a report, false) past the buffer's capacity or for a ray that is not valid.
    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, const FilterData& filterData);
    // Runs the queued rays, each result in queue order, then empties the queue.
    void execute();
    uint32_t getNbQueued() const { return uint32_t(m_Rays.size()); }
    void release();

private:
    struct Ray
    {
        Vec3 origin;
        Vec3 direction;
        float distance;
        FilterData filter;
    };
    const Scene& m_Scene;
    BatchQueryDesc m_Desc;
    KitVector<Ray> m_Rays;
};
BatchQuery* CreateBatchQuery(const Scene& scene, const BatchQueryDesc& desc);

class VehicleNoDrive
{
public:
    // Null (a report) for no wheel or more than the most.
    static VehicleNoDrive* allocate(uint32_t wheelCount);
    void free();
    // Ties the set to its actor with the simulation data given; the dynamic data keeps its records.
    void setup(Physics& physics, RigidDynamic* actor, const VehicleWheelsSimData& simData);
    // Wheels still, torques zero.
    void setToRestState();
    RigidDynamic* getRigidDynamicActor() const { return m_Actor; }
    uint32_t getNbWheels() const { return mWheelsSimData.getNbWheels(); }
    void setDriveTorque(uint32_t wheel, float torque) { mWheelsDynData.m_Wheels[wheel].driveTorque = torque; }
    float getDriveTorque(uint32_t wheel) const { return mWheelsDynData.m_Wheels[wheel].driveTorque; }
    // At most the wheel's most brake torque.
    void setBrakeTorque(uint32_t wheel, float torque) { mWheelsDynData.m_Wheels[wheel].brakeTorque = torque; }
    float getBrakeTorque(uint32_t wheel) const { return mWheelsDynData.m_Wheels[wheel].brakeTorque; }
    // A shape going: the wheels whose last ray met it have no ground until their next ray.
    void forgetContactShape(const Shape& shape);

    VehicleWheelsSimData mWheelsSimData;
    VehicleWheelsDynData mWheelsDynData;

    explicit VehicleNoDrive(uint32_t wheelCount) : mWheelsSimData(wheelCount), mWheelsDynData(wheelCount), m_Rays(wheelCount) {}

private:
    friend void VehicleSuspensionRaycasts(BatchQuery&, uint32_t, VehicleNoDrive* const*);
    friend void VehicleUpdates(float, const Vec3&, const VehicleFrictionPairs&, uint32_t, VehicleNoDrive* const*,
                               VehicleWheelQueryResult*);
    void update(float step, const Vec3& gravity, const VehicleFrictionPairs& friction, WheelQueryResult* results,
                uint32_t resultCount);

    // The last suspension ray of each wheel.
    struct WheelRay
    {
        bool cast = false;
        bool hit = false;
        SceneRaycastHit contact;
    };
    RigidDynamic* m_Actor = nullptr;
    KitVector<WheelRay> m_Rays;
};

// The suspension ray of every enabled wheel, from the wheel's centre at full compression along its
// travel by the whole travel and the radius, through the query into its buffer in vehicle and wheel order.
// Vehicles whose rays do not fit keep their last contacts.
void VehicleSuspensionRaycasts(BatchQuery& query, uint32_t vehicleCount, VehicleNoDrive* const* vehicles);
// Each vehicle's wheels on its last rays, in sub-steps: spring and damper along the travel, tire
// forces in the ground's plane, wheel spin from drive, brake, damping and the tire's torque; the
// actor's velocities take the impulses. Results per vehicle (may be null).
void VehicleUpdates(float step, const Vec3& gravity, const VehicleFrictionPairs& friction, uint32_t vehicleCount,
                    VehicleNoDrive* const* vehicles, VehicleWheelQueryResult* results);
// The share of the mass each wheel carries so the wheels' weights balance about the centre of mass
// in the plane across the gravity axis (0 x, 1 y, 2 z); false when the wheels cannot balance it.
bool VehicleComputeSprungMasses(uint32_t wheelCount, const Vec3* wheelOffsets, const Vec3& centreOfMass,
                                float totalMass, uint32_t gravityDirection, float* sprungMasses);
} // namespace physicskit
