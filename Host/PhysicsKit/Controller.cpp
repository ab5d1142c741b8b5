/*
 * Moves an upright capsule through a scene by sweeping it, with a kinematic actor that follows the
 * result. A move runs up to three slides, up, sideways and down, which together carry the capsule
 * over low steps. Each slide asks sweep for the nearest hit, stops a contact offset short of it
 * and records the shape for the report callback. The controller's own position is the master copy,
 * and the actor is placed from it after each change. The manager creates each capsule with its
 * actor, and its map from actor to controller lets a sweep recognise other controllers.
 */
#include "Host/PhysicsKit/Controller.h"

#include <algorithm>
#include <cmath>

#include <LinearMath/btTransform.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/Foundation.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Host/PhysicsKit/Shape.h"

namespace physicskit
{
namespace
{
// The capsule's core along the actor's Y: the kit's capsules lie along X.
const Quat kUpright{0.0f, 0.0f, 0.70710678f, 0.70710678f};
// Slide passes of one move.
constexpr int kSlideIterations = 4;
// Moves below this are left out.
constexpr float kNegligible = 1e-6f;

float Length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
Vec3 Scaled(const Vec3& v, float s)
{
    return {v.x * s, v.y * s, v.z * s};
}
Vec3 Plus(const Vec3& a, const Vec3& b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
float Dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The shapes in a box, through the caller's pre-filter; the controller's own actor and triggers
// left out.
class SweepCandidates final : public QueryFilterCallback, public HitCallback<SceneOverlapHit>
{
public:
    SweepCandidates(const RigidActor& own, const ControllerFilters& filters, KitVector<Shape*>& found)
        : HitCallback(nullptr, 0), m_Own(own), m_Filters(filters), m_Found(found)
    {
    }
    // Collects shapes as a side effect and always answers none, so the overlap itself gathers no
    // hits and the empty hit buffer is enough.
    QueryHitType preFilter(const FilterData& queryData, const Shape& shape, const RigidActor& actor) override
    {
        if (&actor == &m_Own || shape.isTrigger())
            return kQueryHitNone;
        // Only a none from the caller's filter matters: a touch answer makes the shape as solid as
        // a block.
        if (m_Filters.filterCallback && (m_Filters.filterFlags & kQueryPrefilter) &&
            m_Filters.filterCallback->preFilter(queryData, shape, actor) == kQueryHitNone)
            return kQueryHitNone;
        m_Found.push_back(const_cast<Shape*>(&shape));
        return kQueryHitNone;
    }
    QueryHitType postFilter(const FilterData&, const SceneRaycastHit&) override { return kQueryHitBlock; }
    bool processTouches(const SceneOverlapHit*, uint32_t) override { return true; }

private:
    const RigidActor& m_Own;
    const ControllerFilters& m_Filters;
    KitVector<Shape*>& m_Found;
};
} // namespace

// The fields outside the finite list still refuse NaN, because every comparison with NaN is false.
// The step may not exceed the capsule's full height: with height 1 and radius 0.5 that is 1 + 2 ×
// 0.5 = 2.
bool CapsuleControllerDesc::isValid() const
{
    const bool finite = std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z) &&
                        std::isfinite(slopeLimit) && std::isfinite(contactOffset) && std::isfinite(stepOffset) &&
                        std::isfinite(radius) && std::isfinite(height);
    return finite && scaleCoeff >= 0.0f && volumeGrowth >= 1.0f && density >= 0.0f && slopeLimit >= 0.0f &&
           stepOffset >= 0.0f && contactOffset > 0.0f && material && radius > 0.0f && height > 0.0f &&
           stepOffset <= height + 2.0f * radius;
}

Controller::Controller(ControllerManager& manager, const CapsuleControllerDesc& desc, RigidDynamic& actor)
    : userData(desc.userData), m_Manager(manager), m_Actor(&actor), m_Position(desc.position), m_Radius(desc.radius),
      m_Height(desc.height), m_ContactOffset(desc.contactOffset), m_StepOffset(desc.stepOffset),
      m_SlopeLimit(desc.slopeLimit), m_Report(desc.reportCallback)
{
}

// The pose carries no rotation because the upright turn sits in the shape's local pose.
void Controller::placeActor()
{
    m_Actor->setGlobalPose({{float(m_Position.x), float(m_Position.y), float(m_Position.z)}, {}}, true);
}

// Places the capsule directly, with no sweep on the way and no test for overlap at the target. A
// refused position leaves everything as it was.
bool Controller::setPosition(const ExtendedVec3& position)
{
    if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(position.z))
    {
        KIT_REPORT(kErrorInvalidParameter, "Controller::setPosition: the position is not finite.");
        return false;
    }
    m_Position = position;
    placeActor();
    return true;
}

bool Controller::setRadius(float radius)
{
    return resize(radius, m_Height, "Controller::setRadius: the radius is not valid.");
}

bool Controller::setHeight(float height)
{
    return resize(m_Radius, height, "Controller::setHeight: the height is not valid.");
}

// Shared by setRadius and setHeight, each of which passes the other value unchanged. Nothing is
// stored until both values pass.
bool Controller::resize(float radius, float height, const char* refusal)
{
    if (!IsPositiveFinite(radius) || !IsPositiveFinite(height))
    {
        KIT_REPORT(kErrorInvalidParameter, refusal);
        return false;
    }
    m_Radius = radius;
    m_Height = height;
    // The actor's first shape must be the capsule that createController made; its geometry is
    // replaced in place.
    Shape* shape = nullptr;
    m_Actor->getShapes(&shape, 1);
    // The capsule takes half the length of its straight part, without the caps. The centre stays
    // put, so going from height 1 to 2 pushes both the top and the bottom out by 0.5.
    shape->setGeometry(CapsuleGeometry{m_Radius, m_Height * 0.5f});
    return true;
}

// Finds candidates with one box overlap, then sweeps the capsule against each and keeps the
// nearest hit. The direction must have unit length for the box and the distances to agree. On
// false, touch is left as it was.
bool Controller::sweep(const Vec3& centre, const Vec3& direction, float distance, const ControllerFilters& filters,
                       Touch& touch) const
{
    // The box the capsule passes through, a contact offset larger.
    const float reach = m_ContactOffset;
    // With radius 0.5, height 1, offset 0.1 and a sweep of 2 along x, the half sizes are 0.5 + 1 +
    // 0.1 = 1.6, 0.5 + 0.5 + 0.1 = 1.1 and 0.6, centred halfway along the path.
    const Vec3 half{m_Radius + std::fabs(direction.x) * distance * 0.5f + reach,
                    m_Radius + m_Height * 0.5f + std::fabs(direction.y) * distance * 0.5f + reach,
                    m_Radius + std::fabs(direction.z) * distance * 0.5f + reach};
    const Vec3 middle = Plus(centre, Scaled(direction, distance * 0.5f));
    KitVector<Shape*> found;
    SweepCandidates candidates(*m_Actor, filters, found);
    QueryFilterData query;
    if (filters.filterData)
        query.data = *filters.filterData;
    // The prefilter bit is forced on because the candidates are gathered in preFilter. The
    // caller's own bit is still honoured, inside SweepCandidates.
    query.flags = (filters.filterFlags & (kQueryStatic | kQueryDynamic)) | kQueryPrefilter;
    m_Manager.getScene().overlap(BoxGeometry{half}, {middle, {}}, candidates, query, &candidates);
    bool met = false;
    for (Shape* shape : found)
    {
        // Other controllers can be let through one by one; without a callback they block like any
        // other shape.
        if (const Controller* other = m_Manager.controllerOf(shape->getActor()))
            if (filters.cctFilterCallback && !filters.cctFilterCallback->filter(*this, *other))
                continue;
        // The shape's place in the world is its actor's pose followed by its local pose within the
        // actor.
        const btTransform pose = ToBullet(shape->getActor().getGlobalPose()) * ToBullet(shape->getLocalPose());
        SweepHit hit;
        if (sweepCapsule(m_Radius, m_Height * 0.5f, {centre, {}}, direction, distance, shape->getGeometry(),
                         FromBullet(pose), hit) &&
            (!met || hit.distance < touch.hit.distance))
        {
            touch = {shape, hit};
            met = true;
        }
    }
    return met;
}

// Where the round end of the capsule rests on an edge, the sweep's normal can lean although the
// surface beside it is flat. A short ray just past the contact reads the normal of the surface
// itself.
Vec3 Controller::surfaceAt(const Touch& touch, const Vec3& centre) const
{
    constexpr float kAside = 0.01f, kAbove = 0.05f;
    // Points level from the capsule's axis towards the contact, so the ray starts slightly beyond
    // it. A contact straight below the centre gets no shift.
    Vec3 away{touch.hit.position.x - centre.x, 0.0f, touch.hit.position.z - centre.z};
    const float across = Length(away);
    away = across > kNegligible ? Scaled(away, kAside / across) : Vec3{};
    const Vec3 origin{touch.hit.position.x + away.x, touch.hit.position.y + kAbove, touch.hit.position.z + away.z};
    const btTransform pose = ToBullet(touch.shape->getActor().getGlobalPose()) * ToBullet(touch.shape->getLocalPose());
    RaycastHit below;
    // The ray runs from 0.05 above the contact to 0.05 below it. A miss or a distance of zero
    // falls back to the sweep's normal.
    if (raycast(origin, {0.0f, -1.0f, 0.0f}, touch.shape->getGeometry(), FromBullet(pose), 2.0f * kAbove, below) &&
        below.distance > 0.0f)
        return below.normal;
    return touch.hit.normal;
}

void Controller::record(const Touch& touch)
{
    // Each shape is reported once per move, however many slides meet it; move clears the list at
    // its start.
    if (std::find(m_Touched.begin(), m_Touched.end(), touch.shape) != m_Touched.end())
        return;
    m_Touched.push_back(touch.shape);
    if (!m_Report)
        return;
    const ExtendedVec3 point{touch.hit.position.x, touch.hit.position.y, touch.hit.position.z};
    if (Controller* other = m_Manager.controllerOf(touch.shape->getActor()))
    {
        ControllersHit hit;
        hit.controller = this;
        hit.other = other;
        hit.worldPos = point;
        hit.worldNormal = touch.hit.normal;
        // The direction and length are those of the whole requested move, not of the slide that
        // made the contact.
        hit.dir = m_MoveDirection;
        hit.length = m_MoveLength;
        m_Report->onControllerHit(hit);
        return;
    }
    ControllerShapeHit hit;
    hit.controller = this;
    hit.shape = touch.shape;
    hit.actor = &touch.shape->getActor();
    hit.worldPos = point;
    hit.worldNormal = touch.hit.normal;
    hit.dir = m_MoveDirection;
    hit.length = m_MoveLength;
    m_Report->onShapeHit(hit);
}

// Moves from start along motion and returns where the centre ends. A vertical motion stops at its
// first contact, so a standing capsule does not creep down a slope; a sideways one is turned along
// the surface and tried again. Contact bits are added to flags, never cleared.
Vec3 Controller::slide(const Vec3& start, Vec3 motion, bool sideways, const ControllerFilters& filters,
                       uint8_t& flags, Vec3* groundNormal)
{
    Vec3 centre = start;
    for (int iteration = 0; iteration < kSlideIterations; ++iteration)
    {
        const float length = Length(motion);
        if (length <= kNegligible)
            break;
        const Vec3 direction = Scaled(motion, 1.0f / length);
        Touch touch;
        // Looking a contact offset further keeps the capsule that far from what it meets.
        if (!sweep(centre, direction, length + m_ContactOffset, filters, touch))
        {
            centre = Plus(centre, motion);
            break;
        }
        // With length 1, offset 0.1 and a hit at 0.6 the capsule travels 0.5. A hit at 0.05 would
        // give −0.05 and is held at 0, so it never backs away.
        const float travel = std::clamp(touch.hit.distance - m_ContactOffset, 0.0f, length);
        centre = Plus(centre, Scaled(direction, travel));
        record(touch);
        const Vec3& normal = touch.hit.normal;
        // The slope limit is compared with the normal's upward part, which is the cosine of the
        // slope: 1 is flat ground, and about 0.707 is 45 degrees.
        const bool walkable = normal.y >= m_SlopeLimit;
        if (!sideways)
        {
            if (direction.y > 0.0f)
                flags |= kControllerCollisionUp;
            else
            {
                flags |= kControllerCollisionDown;
                if (groundNormal)
                    *groundNormal = surfaceAt(touch, centre);
            }
            break;
        }
        if (!walkable)
            flags |= kControllerCollisionSides;
        // What is left slides along the surface; a wall or a slope too steep only sideways.
        motion = Scaled(direction, length - travel);
        Vec3 plane = normal;
        if (!walkable)
        {
            // Flattening the normal keeps a steep face from lifting the capsule. With a limit of
            // 0.7, normal (−0.8, 0.6, 0) becomes (−1, 0, 0), and a remaining motion of (0.5, 0,
            // 0.5) turns into (0, 0, 0.5).
            plane.y = 0.0f;
            // A surface facing almost straight down has no level part to slide along, so the
            // motion ends there.
            const float across = Length(plane);
            if (across <= kNegligible)
                break;
            plane = Scaled(plane, 1.0f / across);
        }
        // Takes out the part of the motion that goes into the surface. On a walkable slope with
        // normal (−0.6, 0.8, 0), a motion of (1, 0, 0) becomes (0.64, 0.48, 0) and climbs.
        motion = Plus(motion, Scaled(plane, -Dot(motion, plane)));
    }
    return centre;
}

// Returns the contact bits of the move. A displacement that is not finite returns 0 and moves
// nothing.
uint8_t Controller::move(const Vec3& displacement, float minDistance, float, const ControllerFilters& filters)
{
    if (!displacement.isFinite())
        return 0;
    m_Touched.clear();
    m_MoveLength = Length(displacement);
    m_MoveDirection = m_MoveLength > 0.0f ? Scaled(displacement, 1.0f / m_MoveLength) : Vec3{};
    const Vec3 start{float(m_Position.x), float(m_Position.y), float(m_Position.z)};
    const Vec3 horizontal{displacement.x, 0.0f, displacement.z};
    const bool walking = Length(horizontal) >= minDistance && Length(horizontal) > kNegligible;
    const float rise = std::max(displacement.y, 0.0f), fall = std::max(-displacement.y, 0.0f);
    // One full attempt from a given start. Without step it makes only the vertical slides, which
    // is what the retry below relies on.
    const auto pass = [&](const Vec3& from, bool step, uint8_t& flags, Vec3& ground) {
        const float stepUp = step ? m_StepOffset : 0.0f;
        Vec3 centre = from;
        // The step and a jump's rise go up together. With step 0.3 and rise 0.2 the capsule lifts
        // 0.5, of which 0.3 comes down again, leaving the 0.2 asked for. Under a ceiling that
        // stops it at 0.1, only 0.1 comes down.
        if (stepUp + rise >= minDistance)
            centre = slide(centre, {0.0f, stepUp + rise, 0.0f}, false, filters, flags, nullptr);
        // Only what the step lifted comes down again with the fall.
        const float stepped = std::min(centre.y - from.y, stepUp);
        if (step)
            centre = slide(centre, horizontal, true, filters, flags, nullptr);
        // The second test matters when minDistance is 0, where an empty downward slide would
        // otherwise pass the first.
        if (stepped + fall >= minDistance && stepped + fall > 0.0f)
            centre = slide(centre, {0.0f, -(stepped + fall), 0.0f}, false, filters, flags, &ground);
        return centre;
    };
    uint8_t flags = 0;
    // Starts as level ground, so a move that lands on nothing is not taken for a steep slope.
    Vec3 ground{0.0f, 1.0f, 0.0f};
    Vec3 end = pass(start, walking, flags, ground);
    // Standing higher on a slope too steep: the climb is undone, the wall kept.
    if (walking && (flags & kControllerCollisionDown) && ground.y < m_SlopeLimit && end.y > start.y + kNegligible)
    {
        // The retry starts again from the original position with fresh flags, so contacts of the
        // undone climb do not show in the result. The touched list is kept, so shapes already
        // reported are not reported twice.
        uint8_t vertical = 0;
        Vec3 level{0.0f, 1.0f, 0.0f};
        end = pass(start, false, vertical, level);
        flags = uint8_t(vertical | kControllerCollisionSides);
    }
    m_Position = {end.x, end.y, end.z};
    placeActor();
    return flags;
}

// The actor and the foundation are fetched while the controller still exists, because both are
// used around its destruction. The controller leaves the manager first, so no sweep can find it
// through the map.
void Controller::release()
{
    m_Manager.forget(*this);
    RigidDynamic* actor = m_Actor;
    Foundation& foundation = m_Manager.getScene().getPhysics().getFoundation();
    foundation.destroy(this);
    actor->release();
}

Controller* ControllerManager::createController(const CapsuleControllerDesc& desc)
{
    if (!desc.isValid())
    {
        KIT_REPORT(kErrorInvalidParameter, "ControllerManager::createController: the description is not valid.");
        return nullptr;
    }
    Physics& physics = m_Scene.getPhysics();
    RigidDynamic* actor =
        physics.createRigidDynamic({{float(desc.position.x), float(desc.position.y), float(desc.position.z)}, {}});
    if (!actor)
        return nullptr;
    // A kinematic body ignores forces and gravity and goes only where placeActor puts it.
    actor->setRigidBodyFlag(kRigidBodyKinematic, true);
    Shape* shape = actor->createShape(CapsuleGeometry{desc.radius, desc.height * 0.5f}, *desc.material,
                                      kSimulationShape | kSceneQueryShape);
    Controller* controller = shape ? physics.getFoundation().create<Controller>("Controller", *this, desc, *actor)
                                   : nullptr;
    // Covers both a failed shape and a failed controller. The actor is not in the scene yet, so
    // releasing it undoes everything.
    if (!controller)
    {
        actor->release();
        return nullptr;
    }
    // The actor joins the scene only after this turn, so it is never there with its capsule lying
    // down.
    shape->setLocalPose({{}, kUpright});
    m_Scene.addActor(*actor);
    m_Controllers.push_back(controller);
    m_ByActor.emplace(actor, controller);
    return controller;
}

// Null means an ordinary actor, which is how sweep and record tell controllers from the rest of
// the scene.
Controller* ControllerManager::controllerOf(const RigidActor& actor) const
{
    const auto found = m_ByActor.find(&actor);
    return found == m_ByActor.end() ? nullptr : found->second;
}

// The list and the map must change together, and the actor is the map's key, so this has to run
// while the controller can still name it.
void ControllerManager::forget(Controller& controller)
{
    m_Controllers.erase(std::remove(m_Controllers.begin(), m_Controllers.end(), &controller), m_Controllers.end());
    m_ByActor.erase(controller.getActor());
}

void ControllerManager::release()
{
    // Each release removes its controller from this list through forget, so the loop takes the
    // last one until none is left; iterating over the list would break as it shrinks.
    while (!m_Controllers.empty())
        m_Controllers.back()->release();
    Foundation& foundation = m_Scene.getPhysics().getFoundation();
    foundation.destroy(this);
}

// The manager reaches the foundation through the scene when it is released, so the scene must
// outlive it.
ControllerManager* CreateControllerManager(Scene& scene)
{
    return scene.getPhysics().getFoundation().create<ControllerManager>("ControllerManager", scene);
}
} // namespace physicskit
