/*
 * Drives wheeled vehicles on a rigid body through suspension rays rather than colliding wheels.
 * VehicleSuspensionRaycasts queues one ray per enabled wheel in a BatchQuery, runs the batch and
 * leaves the outcome in each vehicle's m_Rays. VehicleUpdates then reads those rays, integrates
 * wheel spin, spring load and tire friction in sub-steps against local copies of the body's
 * velocities, and writes the velocities back once at the end. The raycasts therefore come first,
 * then the updates, then the scene's own step, which moves the body and adds gravity.
 * VehicleComputeSprungMasses is a separate helper that shares a body's mass among its wheels.
 */
#include "Host/PhysicsKit/Vehicle.h"

#include <algorithm>
#include <cmath>

#include <LinearMath/btMatrix3x3.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/Foundation.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"

namespace physicskit
{
namespace
{
// Has no storage for touches, so a query's outcome is read from hasBlock and block alone.
class BlockOnly : public HitCallback<SceneRaycastHit>
{
public:
    BlockOnly() : HitCallback(nullptr, 0) {}
    bool processTouches(const SceneRaycastHit*, uint32_t) override { return true; }
};

// Lets the plain shader function of a batch stand where the scene's raycast expects a filter
// callback.
class ShaderFilter : public QueryFilterCallback
{
public:
    explicit ShaderFilter(BatchQueryPreFilterShader shader) : m_Shader(shader) {}
    QueryHitType preFilter(const FilterData& queryData, const Shape& shape, const RigidActor&) override
    {
        // Without a shader every shape offered to the filter blocks the ray.
        return m_Shader ? m_Shader(queryData, shape.getQueryFilterData()) : kQueryHitBlock;
    }
    QueryHitType postFilter(const FilterData&, const SceneRaycastHit&) override { return kQueryHitBlock; }

private:
    BatchQueryPreFilterShader m_Shader;
};

// Zero counts as positive, so the result is 1 or -1 and never 0.
float Sign(float value)
{
    return value >= 0.0f ? 1.0f : -1.0f;
}
} // namespace

// Sets every pair back to a friction of 1, so frictions are to be set after this call, not before.
void VehicleFrictionPairs::setup(uint32_t tireTypes, uint32_t surfaceTypes)
{
    m_TireTypes = tireTypes;
    m_Friction.assign(size_t(tireTypes) * surfaceTypes, 1.0f);
}

void VehicleFrictionPairs::setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float friction)
{
    // One row per surface, m_TireTypes wide: with 3 tire types, surface 2 and tire 1 lie at 2 * 3
    // + 1 = 7.
    const size_t index = size_t(surfaceType) * m_TireTypes + tireType;
    // The index check alone is not enough: with 3 tire types, tire 3 on surface 0 would land on
    // index 3, which belongs to surface 1 and tire 0. Pairs out of range are ignored.
    if (tireType < m_TireTypes && index < m_Friction.size())
        m_Friction[index] = friction;
}

float VehicleFrictionPairs::getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const
{
    const size_t index = size_t(surfaceType) * m_TireTypes + tireType;
    // A pair outside the table reads as 1, the same value setup gives to pairs nobody has set.
    return tireType < m_TireTypes && index < m_Friction.size() ? m_Friction[index] : 1.0f;
}

VehicleWheelsSimData::VehicleWheelsSimData(uint32_t wheelCount) : m_Wheels(wheelCount) {}

void VehicleWheelsSimData::setSubStepCount(float thresholdSpeed, uint32_t belowThreshold, uint32_t aboveThreshold)
{
    m_SubStepThreshold = thresholdSpeed;
    // At least one sub-step on either side of the threshold, because update divides the step by
    // this count.
    m_SubStepsBelow = std::max(belowThreshold, 1u);
    m_SubStepsAbove = std::max(aboveThreshold, 1u);
}

uint32_t VehicleWheelsSimData::getSubStepCount(float forwardSpeed) const
{
    // The speed's size decides, so reversing gets the same count as driving forward. A speed
    // exactly at the threshold takes the count for above.
    return std::fabs(forwardSpeed) < m_SubStepThreshold ? m_SubStepsBelow : m_SubStepsAbove;
}

// Carries over one wheel's entry; the target's sub-step settings stay as they are. A wheel index
// out of range on either side leaves the target unchanged.
void VehicleWheelsSimData::copy(const VehicleWheelsSimData& source, uint32_t sourceWheel, uint32_t targetWheel)
{
    if (sourceWheel < source.getNbWheels() && targetWheel < getNbWheels())
        m_Wheels[targetWheel] = source.m_Wheels[sourceWheel];
}

// Only queues the ray; nothing is cast before execute. The n-th accepted ray gets the n-th place
// in the user's result buffer, and a refused ray takes no place.
bool BatchQuery::raycast(const Vec3& origin, const Vec3& unitDirection, float distance, const FilterData& filterData)
{
    // This bound is what keeps execute from writing past the user's buffer, as execute does not
    // check again.
    if (m_Rays.size() >= m_Desc.raycastCapacity)
    {
        KIT_REPORT(kErrorInvalidOperation, "BatchQuery::raycast: the result buffer is full");
        return false;
    }
    // The negated comparison also turns away a NaN distance. The direction's length is not
    // checked, so the caller has to pass a unit vector.
    if (!origin.isFinite() || !unitDirection.isFinite() || !(distance >= 0.0f))
    {
        KIT_REPORT(kErrorInvalidParameter, "BatchQuery::raycast: the ray is not valid");
        return false;
    }
    m_Rays.push_back({origin, unitDirection, distance, filterData});
    return true;
}

// Casts the queued rays in the order they came in, writing each result at its ray's index, and
// empties the queue so the next batch starts at place 0 again.
void BatchQuery::execute()
{
    ShaderFilter filter(m_Desc.preFilterShader);
    QueryFilterData filterData;
    filterData.flags = kQueryStatic | kQueryDynamic | kQueryPrefilter;
    for (size_t index = 0; index < m_Rays.size(); ++index)
    {
        const Ray& ray = m_Rays[index];
        BlockOnly hits;
        filterData.data = ray.filter;
        m_Scene.raycast(ray.origin, ray.direction, ray.distance, hits, filterData, &filter);
        RaycastQueryResult& result = m_Desc.userRaycastResultBuffer[index];
        result.hasBlock = hits.hasBlock;
        // A miss overwrites the place with an empty hit, so no contact from an earlier batch stays
        // behind in the reused buffer.
        result.block = hits.hasBlock ? hits.block : SceneRaycastHit{};
    }
    m_Rays.clear();
}

// The counterpart of CreateBatchQuery: the object goes back to the foundation that created it, and
// its pointer is dead afterwards.
void BatchQuery::release()
{
    GetFoundation()->destroy(this);
}

BatchQuery* CreateBatchQuery(const Scene& scene, const BatchQueryDesc& desc)
{
    // A null buffer is accepted with a capacity of zero, since raycast then refuses each ray and
    // nothing is ever written.
    if (!desc.userRaycastResultBuffer && desc.raycastCapacity > 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "CreateBatchQuery: no result buffer for the capacity");
        return nullptr;
    }
    return GetFoundation()->create<BatchQuery>("BatchQuery", scene, desc);
}

VehicleNoDrive* VehicleNoDrive::allocate(uint32_t wheelCount)
{
    // The upper limit matters beyond this call: update keeps its contacts in a fixed array of
    // kMaxWheelsPerVehicle entries and does not check the count.
    if (wheelCount == 0 || wheelCount > kMaxWheelsPerVehicle)
    {
        KIT_REPORT(kErrorInvalidParameter, "VehicleNoDrive::allocate: a vehicle has 1 to 20 wheels");
        return nullptr;
    }
    return GetFoundation()->create<VehicleNoDrive>("VehicleNoDrive", wheelCount);
}

void VehicleNoDrive::free()
{
    GetFoundation()->destroy(this);
}

void VehicleNoDrive::setup(Physics&, RigidDynamic* actor, const VehicleWheelsSimData& simData)
{
    m_Actor = actor;
    // The caller may have filled the vehicle's own data in place and pass that, in which case
    // there is nothing to copy. Wheels that simData lacks keep their present data.
    if (&simData != &mWheelsSimData)
        for (uint32_t wheel = 0; wheel < getNbWheels(); ++wheel)
            mWheelsSimData.copy(simData, wheel, wheel);
}

// Clears spin, angle and the torque inputs, so drive and brake must be set again afterwards. The
// body's own velocities are not touched.
void VehicleNoDrive::setToRestState()
{
    for (auto& wheel : mWheelsDynData.m_Wheels)
    {
        wheel.rotationSpeed = 0.0f;
        wheel.rotationAngle = 0.0f;
        wheel.driveTorque = 0.0f;
        wheel.brakeTorque = 0.0f;
    }
    // Hits from before the reset are dropped too, so a vehicle placed elsewhere does not press on
    // its old ground before the next raycasts.
    for (WheelRay& ray : m_Rays)
        ray = WheelRay{};
}

// For a shape about to go away: update hands the stored shape and actor out in its results, so
// they must not outlive the shape. The wheel counts as in the air until the next raycasts.
void VehicleNoDrive::forgetContactShape(const Shape& shape)
{
    for (WheelRay& ray : m_Rays)
        if (ray.hit && ray.contact.shape == &shape)
        {
            ray.hit = false;
            ray.contact = SceneRaycastHit{};
        }
}

namespace
{
// The wheels' frame: the actor's rotation at its centre of mass (the principal axes do not turn it).
btTransform MassFrame(const RigidDynamic& actor)
{
    // Only the centre of mass position is applied. An unturned actor at (0, 1, 0) with its centre
    // of mass at (0, -0.5, 0) gives a frame at (0, 0.5, 0), and wheel offsets count from there.
    return ToBullet(actor.getGlobalPose()) * btTransform(btQuaternion::getIdentity(), ToBullet(actor.getCMassLocalPose().p));
}

// A wheel's ray in world space, with a direction of unit length.
struct RayGeometry
{
    btVector3 origin;
    btVector3 direction;
    float length;
};

// The ray starts at the wheel's centre under full compression and ends where the tire's far edge
// is at full droop. With compression 0.3, droop 0.1 and radius 0.5 it is 0.9 long.
RayGeometry SuspensionRay(const btTransform& frame, const VehicleWheelsSimData& sim, uint32_t wheel)
{
    const VehicleSuspensionData& suspension = sim.getSuspensionData(wheel);
    const btVector3 travel = frame.getBasis() * ToBullet(sim.getSuspTravelDirection(wheel)).normalized();
    const btVector3 centre = frame * ToBullet(sim.getWheelCentreOffset(wheel));
    return {centre - travel * suspension.maxCompression, travel,
            suspension.maxCompression + suspension.maxDroop + sim.getWheelData(wheel).radius};
}
} // namespace

// The query's queue must be empty on entry, because the results are matched to wheels by counting
// from place 0. Vehicles without an actor in a scene are passed over and keep the rays they had.
void VehicleSuspensionRaycasts(BatchQuery& query, uint32_t vehicleCount, VehicleNoDrive* const* vehicles)
{
    const uint32_t bufferSize = query.getDesc().raycastCapacity;
    uint32_t used = 0;
    struct Cast
    {
        VehicleNoDrive* vehicle;
        uint32_t wheel;
    };
    KitVector<Cast> casts;
    for (uint32_t index = 0; index < vehicleCount; ++index)
    {
        VehicleNoDrive* vehicle = vehicles[index];
        const RigidDynamic* actor = vehicle ? vehicle->getRigidDynamicActor() : nullptr;
        if (!actor || !actor->getScene())
            continue;
        const VehicleWheelsSimData& sim = vehicle->mWheelsSimData;
        uint32_t enabled = 0;
        for (uint32_t wheel = 0; wheel < sim.getNbWheels(); ++wheel)
            enabled += !sim.getIsWheelDisabled(wheel);
        // The enabled wheels are counted before any is queued, so a vehicle is not cut in half by
        // a full buffer. The first one that does not fit ends the loop, and it and those after it
        // keep their previous rays.
        if (used + enabled > bufferSize)
            break;
        const btTransform frame = MassFrame(*actor);
        for (uint32_t wheel = 0; wheel < sim.getNbWheels(); ++wheel)
        {
            // Cleared before the wheel can be skipped, so a disabled wheel or a refused ray does
            // not pass off an older hit as a new one.
            vehicle->m_Rays[wheel].cast = false;
            if (sim.getIsWheelDisabled(wheel))
                continue;
            const RayGeometry ray = SuspensionRay(frame, sim, wheel);
            if (!query.raycast(FromBullet(ray.origin), FromBullet(ray.direction), ray.length,
                               sim.getSceneQueryFilterData(wheel)))
                continue;
            // Recorded only after the query took the ray, which keeps casts[n] and the n-th result
            // on the same wheel.
            casts.push_back({vehicle, wheel});
            ++used;
        }
    }
    query.execute();
    const RaycastQueryResult* results = query.getDesc().userRaycastResultBuffer;
    for (size_t index = 0; index < casts.size(); ++index)
    {
        VehicleNoDrive::WheelRay& ray = casts[index].vehicle->m_Rays[casts[index].wheel];
        ray.cast = true;
        ray.hit = results[index].hasBlock;
        ray.contact = results[index].block;
    }
}

// Turns the stored hits into impulses on the body and spins the wheels. The body is not moved
// meanwhile, so contact planes and force points hold for the whole step while velocities, jounce
// and spin change. The early returns leave results unwritten.
void VehicleNoDrive::update(float step, const Vec3& gravity, const VehicleFrictionPairs& friction,
                            WheelQueryResult* results, uint32_t resultCount)
{
    RigidDynamic* actor = m_Actor;
    if (!actor || !actor->getScene() || actor->isKinematic())
        return;
    const VehicleWheelsSimData& sim = mWheelsSimData;
    const btTransform frame = MassFrame(*actor);
    const btMatrix3x3& basis = frame.getBasis();
    const btVector3 centre = frame.getOrigin();
    const float mass = actor->getMass();
    const btVector3 inertia = ToBullet(actor->getMassSpaceInertiaTensor());
    // A zero inertia stands for an axis that does not turn, so its inverse is zero instead of a
    // division by zero.
    const btVector3 inverseInertia(inertia.x() > 0 ? 1 / inertia.x() : 0, inertia.y() > 0 ? 1 / inertia.y() : 0,
                                   inertia.z() > 0 ? 1 / inertia.z() : 0);
    // The diagonal inverse inertia turned into world axes, since the impulses and lever arms below
    // are in world space.
    const btMatrix3x3 worldInverseInertia = basis.scaled(inverseInertia) * basis.transpose();
    btVector3 linear = ToBullet(actor->getLinearVelocity());
    btVector3 angular = ToBullet(actor->getAngularVelocity());
    if (!(mass > 0.0f))
        return;
    const btVector3 forward = basis * btVector3(0, 0, 1);
    // The vehicle drives along its local z axis. The count is chosen once, from the speed at the
    // start of the step.
    const uint32_t subSteps = sim.getSubStepCount(linear.dot(forward));
    const float h = step / float(subSteps);
    // The sub-steps see gravity act, as the scene's step will; it is taken out again at the end,
    // since that step adds it itself.
    const btVector3 fall =
        (actor->getActorFlags() & kActorDisableGravity) ? btVector3(0, 0, 0) : ToBullet(gravity) * h;

    // What a wheel needs during the sub-steps. The vectors are filled in only when touching is
    // set, and the defaults describe a wheel in the air.
    struct Contact
    {
        bool touching = false;
        float jounce = 0.0f;
        btVector3 travel;
        btVector3 normal;
        btVector3 longitudinal;
        btVector3 lateral;
        btVector3 suspensionPoint;
        btVector3 tirePoint;
        float springForce = 0.0f;
        float longitudinalSlip = 0.0f;
        float lateralSlip = 0.0f;
    };
    Contact contacts[kMaxWheelsPerVehicle];
    const uint32_t wheelCount = getNbWheels();
    for (uint32_t wheel = 0; wheel < wheelCount; ++wheel)
    {
        Contact& contact = contacts[wheel];
        const WheelRay& ray = m_Rays[wheel];
        if (sim.getIsWheelDisabled(wheel) || !ray.cast || !ray.hit)
            continue;
        const VehicleSuspensionData& suspension = sim.getSuspensionData(wheel);
        const float radius = sim.getWheelData(wheel).radius;
        const RayGeometry geometry = SuspensionRay(frame, sim, wheel);
        // How far the wheel sits above its rest centre. With compression 0.3 and radius 0.5, a hit
        // at 0.8 gives 0, at 0.5 gives 0.3 and at 0.9 gives -0.1.
        const float jounce = suspension.maxCompression - (ray.contact.distance - radius);
        if (jounce < -suspension.maxDroop)
            continue;
        contact.touching = true;
        // A hit nearer than the radius would press the wheel past its stop: at distance 0.3 the
        // same wheel would get 0.5 and is held at 0.3.
        contact.jounce = std::min(jounce, suspension.maxCompression);
        contact.travel = geometry.direction;
        contact.normal = ToBullet(ray.contact.normal);
        // Takes out the part of forward that points into the ground, leaving the rolling direction
        // in the contact plane.
        btVector3 along = forward - contact.normal * contact.normal.dot(forward);
        // When the vehicle faces straight along the normal nothing is left to normalize. The
        // body's y axis is at right angles to forward, so it lies in the plane then.
        if (along.length2() < 1e-12f)
            along = basis * btVector3(0, 1, 0);
        contact.longitudinal = along.normalized();
        contact.lateral = contact.normal.cross(contact.longitudinal);
        // The force points move with the wheel along its travel.
        const btVector3 lift = -contact.travel * contact.jounce;
        // Both points are kept as arms from the centre of mass, as the cross products for point
        // velocity and torque need them.
        contact.suspensionPoint = frame * ToBullet(sim.getSuspForceAppPointOffset(wheel)) + lift - centre;
        contact.tirePoint = frame * ToBullet(sim.getTireForceAppPointOffset(wheel)) + lift - centre;
    }

    // Wheels are handled one after another and each sees the velocities already changed by the
    // wheels before it, so their order affects the result slightly.
    for (uint32_t sub = 0; sub < subSteps; ++sub)
    {
        linear += fall;
        for (uint32_t wheel = 0; wheel < wheelCount; ++wheel)
        {
            if (sim.getIsWheelDisabled(wheel))
                continue;
            VehicleWheelsDynData::Wheel& dynamic = mWheelsDynData.m_Wheels[wheel];
            const VehicleWheelData& wheelData = sim.getWheelData(wheel);
            const VehicleSuspensionData& suspension = sim.getSuspensionData(wheel);
            // A wheel without a moment of inertia gets zero here, and neither torque, brake nor
            // tire changes its spin.
            const float inverseMoi = wheelData.moi > 0.0f ? 1.0f / wheelData.moi : 0.0f;
            float spin = dynamic.rotationSpeed;
            spin += h * (dynamic.driveTorque - wheelData.dampingRate * spin) * inverseMoi;
            const float brake = h * std::min(dynamic.brakeTorque, wheelData.maxBrakeTorque) * inverseMoi;
            // The brake takes away at most the spin that is there: with a brake change of 3 a spin
            // of 2 becomes 0, not -1, while a change of 0.5 leaves 1.5.
            spin = std::fabs(spin) <= brake ? 0.0f : spin - Sign(spin) * brake;
            Contact& contact = contacts[wheel];
            if (contact.touching)
            {
                // The mass scales the friction limits below. A negative one would swap the lower
                // and upper bound, which std::clamp does not allow.
                const float sprungMass = std::max(suspension.sprungMass, 1e-5f);
                btVector3 pointVelocity = linear + angular.cross(contact.suspensionPoint);
                const float jounceSpeed = pointVelocity.dot(contact.travel);
                // The ray is not cast again between sub-steps, so the point's speed along the
                // travel carries the compression forward. Positive speed means the spring is being
                // pressed in.
                contact.jounce = std::min(contact.jounce + jounceSpeed * h, suspension.maxCompression);
                // The spring may push but not pull the body down. With strength 20000, jounce
                // 0.05, damper 2000 and speed -0.6 the sum is 1000 - 1200, and the load is 0.
                const float load = std::max(0.0f, suspension.springStrength * contact.jounce +
                                                      suspension.springDamperRate * jounceSpeed);
                contact.springForce = load;
                btVector3 impulse = -contact.travel * (load * h);

                const btVector3 tireVelocity = linear + angular.cross(contact.tirePoint);
                const float longitudinalSpeed = tireVelocity.dot(contact.longitudinal);
                const float lateralSpeed = tireVelocity.dot(contact.lateral);
                const float radius = wheelData.radius;
                // The floor keeps the slip from blowing up near standstill. With a floor of 4,
                // road speed 0.5 and tire surface speed 2.5 the slip is 2 / 4 = 0.5 instead of 4.
                const float denominator = std::max(std::fabs(longitudinalSpeed), sim.getMinLongSlipDenominator());
                contact.longitudinalSlip = (spin * radius - longitudinalSpeed) / denominator;
                contact.lateralSlip = std::atan2(lateralSpeed, denominator);
                TireForceOutput tire;
                if (mWheelsDynData.m_TireForce)
                    tire = mWheelsDynData.m_TireForce(dynamic.tireForceData, contact.longitudinalSlip,
                                                      contact.lateralSlip, radius, load);
                // Friction stops the slip within a sub-step but never turns it round.
                const float slipSpeed = spin * radius - longitudinalSpeed;
                // Mass times slip speed is the impulse that would just end the slip: a sprung mass
                // of 400 slipping at 0.1 takes at most 40, whatever the tire function returns.
                const float longitudinalImpulse =
                    std::clamp(tire.longitudinal * h, -sprungMass * std::fabs(slipSpeed), sprungMass * std::fabs(slipSpeed));
                const float lateralImpulse =
                    std::clamp(tire.lateral * h, -sprungMass * std::fabs(lateralSpeed), sprungMass * std::fabs(lateralSpeed));
                impulse += contact.longitudinal * longitudinalImpulse;
                const btVector3 tireImpulse =
                    contact.longitudinal * longitudinalImpulse + contact.lateral * lateralImpulse;
                // The impulse already holds the spring and the longitudinal part, so only the
                // lateral part is added here.
                linear += (impulse + contact.lateral * lateralImpulse) / mass;
                // Spring and tire act at different points, so each impulse gets its own arm. This
                // is why tireImpulse is kept apart from the sum.
                angular += worldInverseInertia * (contact.suspensionPoint.cross(-contact.travel * (load * h)) +
                                                  contact.tirePoint.cross(tireImpulse));
                // The tire's torque turns the wheel towards rolling, never past it.
                const float rolling = longitudinalSpeed / radius;
                // The reaction to the push on the body: a tire driving the vehicle forward slows
                // its wheel.
                const float change = -longitudinalImpulse * radius * inverseMoi;
                // With spin 10 and rolling spin 8, a change of -5 stops at 8 and one of -1 gives
                // 9. A change leading away from rolling is applied in full.
                spin = (rolling - spin) * change > 0.0f && std::fabs(change) > std::fabs(rolling - spin) ? rolling
                                                                                                        : spin + change;
            }
            dynamic.rotationSpeed = spin;
            // Kept within one turn either way, so the angle does not lose precision as a float
            // while the wheel keeps spinning.
            dynamic.rotationAngle = std::fmod(dynamic.rotationAngle + spin * h, 6.2831853f);
        }
    }
    // With gravity -10, a step of 0.02 and 4 sub-steps, each added -0.05, so -0.2 is taken out.
    // What stays is the effect of the wheels alone.
    linear -= fall * float(subSteps);

    actor->setLinearVelocity(FromBullet(linear), true);
    actor->setAngularVelocity(FromBullet(angular), true);

    // Writes no more than the caller's array holds, and nothing when there is none.
    for (uint32_t wheel = 0; wheel < std::min(wheelCount, resultCount) && results; ++wheel)
    {
        WheelQueryResult& result = results[wheel];
        const Contact& contact = contacts[wheel];
        const WheelRay& ray = m_Rays[wheel];
        const VehicleSuspensionData& suspension = sim.getSuspensionData(wheel);
        result = WheelQueryResult{};
        result.isInAir = !contact.touching;
        // A wheel in the air is shown hanging at full droop.
        result.suspJounce = contact.touching ? contact.jounce : -suspension.maxDroop;
        const btVector3 localTravel = ToBullet(sim.getSuspTravelDirection(wheel)).normalized();
        // The wheel turns about its local x axis, and jounce moves it against the travel: with
        // travel pointing down, offset -0.4 and jounce 0.1, it sits at height -0.3.
        const btTransform wheelInMassFrame(btQuaternion(btVector3(1, 0, 0), mWheelsDynData.m_Wheels[wheel].rotationAngle),
                                           ToBullet(sim.getWheelCentreOffset(wheel)) - localTravel * result.suspJounce);
        // Wheel offsets count from the centre of mass, so its position is added to give a pose
        // relative to the actor.
        result.localPose =
            FromBullet(btTransform(btQuaternion::getIdentity(), ToBullet(actor->getCMassLocalPose().p)) * wheelInMassFrame);
        if (!contact.touching)
            continue;
        result.tireContactActor = ray.contact.actor;
        result.tireContactShape = ray.contact.shape;
        result.tireSurfaceType = 0;
        result.tireContactPoint = ray.contact.position;
        result.tireContactNormal = ray.contact.normal;
        result.tireFriction = friction.getTypePairFriction(0, sim.getTireData(wheel).type);
        result.suspSpringForce = contact.springForce;
        result.longitudinalSlip = contact.longitudinalSlip;
        result.lateralSlip = contact.lateralSlip;
    }
}

// Expects this step's VehicleSuspensionRaycasts to have run. Null vehicles are skipped without
// shifting the others, so results[n] belongs to vehicles[n].
void VehicleUpdates(float step, const Vec3& gravity, const VehicleFrictionPairs& friction, uint32_t vehicleCount,
                    VehicleNoDrive* const* vehicles, VehicleWheelQueryResult* results)
{
    if (!IsPositiveFinite(step))
    {
        KIT_REPORT(kErrorInvalidParameter, "VehicleUpdates: the step is not positive and finite");
        return;
    }
    for (uint32_t index = 0; index < vehicleCount; ++index)
        if (vehicles[index])
            vehicles[index]->update(step, gravity, friction, results ? results[index].wheelQueryResults : nullptr,
                                    results ? results[index].nbWheelQueryResults : 0);
}

// Wheel offsets and centre of mass must share one frame. gravityDirection is the axis index, 0 to
// 2 for x to z. On false, sprungMasses is not written.
bool VehicleComputeSprungMasses(uint32_t wheelCount, const Vec3* wheelOffsets, const Vec3& centreOfMass,
                                float totalMass, uint32_t gravityDirection, float* sprungMasses)
{
    if (wheelCount == 0 || wheelCount > kMaxWheelsPerVehicle || gravityDirection > 2)
        return false;
    // The two axes across gravity.
    const uint32_t a = gravityDirection == 0 ? 1 : 0, b = gravityDirection == 2 ? 1 : 2;
    const auto axis = [](const Vec3& v, uint32_t i) { return i == 0 ? v.x : i == 1 ? v.y : v.z; };
    // The masses nearest an even share whose sum is the total and whose moments balance the
    // centre of mass: rows of constraints dropped while they are dependent on the others.
    double rows[3][kMaxWheelsPerVehicle];
    // One target per row: the masses add up to the total, and their moments along each cross axis
    // equal those of the whole mass at its centre.
    double targets[3] = {totalMass, double(totalMass) * axis(centreOfMass, a), double(totalMass) * axis(centreOfMass, b)};
    for (uint32_t wheel = 0; wheel < wheelCount; ++wheel)
    {
        rows[0][wheel] = 1.0;
        rows[1][wheel] = axis(wheelOffsets[wheel], a);
        rows[2][wheel] = axis(wheelOffsets[wheel], b);
    }
    const double even = double(totalMass) / wheelCount;
    for (uint32_t wheel = 0; wheel < wheelCount; ++wheel)
        sprungMasses[wheel] = float(even);
    // All three rows; without one of the moments; the sum alone.
    static const uint32_t kRowSets[4][3] = {{0, 1, 2}, {0, 1, 3}, {0, 2, 3}, {0, 3, 3}};
    // Tries the fullest set first and takes the first that can be solved. Index 3 is only filler.
    // Wheels all on one axle line make a moment row a multiple of the sum row, so a smaller set is
    // used and that moment is left unbalanced.
    for (const auto& rowSet : kRowSets)
    {
        uint32_t chosen[3];
        uint32_t n = 0;
        for (uint32_t r : rowSet)
            if (r < 3)
                chosen[n++] = r;
        // Solves for the smallest correction to the even shares. Two wheels at 1 and -1 with total
        // 100 and centre 0.2 have residuals 0 and 20 and a diagonal of 2 and 2, giving 60 and 40,
        // whose moment is 20 as wanted.
        double gram[3][3] = {}, residual[3] = {};
        for (uint32_t i = 0; i < n; ++i)
        {
            residual[i] = targets[chosen[i]];
            for (uint32_t wheel = 0; wheel < wheelCount; ++wheel)
                residual[i] -= rows[chosen[i]][wheel] * even;
            for (uint32_t j = 0; j < n; ++j)
                for (uint32_t wheel = 0; wheel < wheelCount; ++wheel)
                    gram[i][j] += rows[chosen[i]][wheel] * rows[chosen[j]][wheel];
        }
        // Makes the pivot test relative to the size of the entries, so large wheel offsets do not
        // hide dependent rows behind rounding.
        double scale = 1.0;
        for (uint32_t i = 0; i < n; ++i)
            scale = std::max(scale, std::fabs(gram[i][i]));
        // Gauss-Jordan with partial pivoting; a vanishing pivot means dependent rows.
        bool singular = false;
        for (uint32_t col = 0; col < n && !singular; ++col)
        {
            uint32_t pivot = col;
            for (uint32_t r = col + 1; r < n; ++r)
                if (std::fabs(gram[r][col]) > std::fabs(gram[pivot][col]))
                    pivot = r;
            singular = std::fabs(gram[pivot][col]) <= 1e-9 * scale;
            if (singular)
                break;
            std::swap(gram[pivot], gram[col]);
            std::swap(residual[pivot], residual[col]);
            // Rows above the pivot are cleared as well, so the matrix ends up diagonal and each
            // unknown is one division below.
            for (uint32_t r = 0; r < n; ++r)
                if (r != col)
                {
                    const double factor = gram[r][col] / gram[col][col];
                    for (uint32_t c = col; c < n; ++c)
                        gram[r][c] -= factor * gram[col][c];
                    residual[r] -= factor * residual[col];
                }
        }
        if (singular)
            continue;
        for (uint32_t wheel = 0; wheel < wheelCount; ++wheel)
        {
            double value = even;
            // Each constraint's multiplier is spread back over the wheels by that wheel's entry in
            // the row.
            for (uint32_t i = 0; i < n; ++i)
                value += rows[chosen[i]][wheel] * residual[i] / gram[i][i];
            sprungMasses[wheel] = float(value);
        }
        return true;
    }
    return true;
}
} // namespace physicskit
