#include "Host/PhysicsKit/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/CollisionShapes/btCompoundShape.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/Cloth.h"
#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/RigidActor.h"

namespace physicskit
{
namespace
{
// The kit shape a manifold side's contact point belongs to, reached from the Bullet shape the object
// collides with: a kit shape's own carries it, the actor's compound has the solid shapes as its
// children in their order.
Shape* ShapeAt(const btCollisionObject* object, int childIndex)
{
    if (object->getUserIndex() != kBulletSeparateShapeObject && object->getUserIndex() != kBulletActorObject)
        return nullptr;
    const btCollisionShape* collisionShape = object->getCollisionShape();
    if (void* shape = collisionShape->getUserPointer())
        return static_cast<Shape*>(shape);
    if (!collisionShape->isCompound())
        return nullptr;
    const btCompoundShape& compound = *static_cast<const btCompoundShape*>(collisionShape);
    if (childIndex < 0 || childIndex >= compound.getNumChildShapes())
        childIndex = compound.getNumChildShapes() == 1 ? 0 : -1;
    return childIndex < 0 ? nullptr : static_cast<Shape*>(compound.getChildShape(childIndex)->getUserPointer());
}

PairFilterResult DefaultPairFlags(const FilterData&, bool, const FilterData&, bool)
{
    return {kPairFilterKeep, kPairSolveContact | kPairNotifyTouchFound | kPairNotifyTouchLost};
}

// Bullet's world with the scene's pair filter between its narrow phase and its solver.
class FilteredWorld final : public btDiscreteDynamicsWorld
{
public:
    FilteredWorld(Scene& scene, btDispatcher* dispatcher, btBroadphaseInterface* broadphase,
                  btConstraintSolver* solver, btCollisionConfiguration* configuration)
        : btDiscreteDynamicsWorld(dispatcher, broadphase, solver, configuration), m_Scene(scene)
    {
    }

protected:
    void calculateSimulationIslands() override
    {
        m_Scene.gatherTouches();
        btDiscreteDynamicsWorld::calculateSimulationIslands();
    }

private:
    Scene& m_Scene;
};

// Whether a manifold point counts as a touch of its two shapes.
bool Touches(const btManifoldPoint& contact, const Shape& a, const Shape& b, bool trigger)
{
    // Solid shapes touch within their contact offsets; a trigger only where the shapes overlap.
    const float reach = trigger ? 0.0f : std::max(a.getContactOffset(), b.getContactOffset());
    return contact.getDistance() <= reach;
}

// A manifold's points and their shapes. Its points mostly share their child indices, so the
// shapes are looked up again only when the indices change.
class ManifoldShapes
{
public:
    explicit ManifoldShapes(const btPersistentManifold& manifold) : m_Manifold(manifold) {}
    // The point's shapes when they may touch at all: a trigger and another shape, or two solid ones.
    bool at(const btManifoldPoint& contact, Shape*& a, Shape*& b, bool& trigger)
    {
        if (!m_Known || contact.m_index0 != m_Index0 || contact.m_index1 != m_Index1)
        {
            m_Known = true;
            m_Index0 = contact.m_index0;
            m_Index1 = contact.m_index1;
            m_A = ShapeAt(m_Manifold.getBody0(), m_Index0);
            m_B = ShapeAt(m_Manifold.getBody1(), m_Index1);
            m_Trigger = m_A && m_B && (m_A->isTrigger() || m_B->isTrigger());
            m_Touchable = m_A && m_B && (m_Trigger || (m_A->isSolid() && m_B->isSolid()));
        }
        a = m_A;
        b = m_B;
        trigger = m_Trigger;
        return m_Touchable;
    }

private:
    const btPersistentManifold& m_Manifold;
    bool m_Known = false;
    int m_Index0 = 0;
    int m_Index1 = 0;
    Shape* m_A = nullptr;
    Shape* m_B = nullptr;
    bool m_Trigger = false;
    bool m_Touchable = false;
};

// Asks for the lines of a manifold that the touches are read from: each point's shape indices and
// distance, and the point count beside the bodies.
constexpr int kManifoldsAhead = 6;
void PrefetchManifold(const btPersistentManifold& manifold)
{
    for (int point = 0; point < MANIFOLD_CACHE_SIZE; ++point)
        __builtin_prefetch(&manifold.getContactPoint(point).m_index0);
    __builtin_prefetch(&manifold.getContactPoint(MANIFOLD_CACHE_SIZE - 1) + 1);
}
} // namespace

bool SceneDesc::isValid() const
{
    return cpuDispatcher && gravity.isFinite() && std::isfinite(bounceThresholdVelocity) &&
           bounceThresholdVelocity >= 0.0f && IsPositiveFinite(wakeCounterResetValue);
}

Scene::Scene(Physics& physics, const SceneDesc& desc)
    : m_Physics(physics), m_Desc(desc), m_TaskManager(*desc.cpuDispatcher)
{
    m_Configuration = new btDefaultCollisionConfiguration();
    m_Dispatcher = new btCollisionDispatcher(m_Configuration);
    m_Broadphase = new btDbvtBroadphase();
    m_Solver = new btSequentialImpulseConstraintSolver();
    m_World = new FilteredWorld(*this, m_Dispatcher, m_Broadphase, m_Solver, m_Configuration);
    m_World->setGravity(ToBullet(desc.gravity));
    m_World->getSolverInfo().m_restitutionVelocityThreshold = desc.bounceThresholdVelocity;
    // Bullet's own shared fixed body would keep blocks of this foundation past its release.
    m_FixedBody = new btRigidBody(0.0f, nullptr, nullptr);
    m_FixedBody->setMassProps(0.0f, btVector3(0, 0, 0));
}

Scene::~Scene()
{
    delete m_FixedBody;
    delete m_World;
    delete m_Solver;
    delete m_Broadphase;
    delete m_Dispatcher;
    delete m_Configuration;
}

bool Scene::refuseWhileSimulating(const char* what) const
{
    if (m_Simulating)
        KIT_REPORT(kErrorInvalidOperation, what);
    return m_Simulating;
}

void Scene::release()
{
    if (refuseWhileSimulating("Scene::release: the scene is simulating."))
        return;
    while (!m_Actors.empty())
        removeActor(*m_Actors.back());
    while (!m_Cloths.empty())
        removeActor(*m_Cloths.back());
    m_Physics.forgetScene(*this);
    m_Physics.getFoundation().destroy(this);
}

bool Scene::addActor(RigidActor& actor)
{
    if (refuseWhileSimulating("Scene::addActor: the scene is simulating."))
        return false;
    if (actor.m_Scene)
    {
        KIT_REPORT(kErrorInvalidOperation, "Scene::addActor: the actor is in a scene already.");
        return false;
    }
    AddToSlotList<RigidActor, &RigidActor::m_SceneSlot>(m_Actors, actor);
    actor.m_Scene = this;
    // The separate objects enter the world with their actor.
    for (Shape* shape : KitVector<Shape*>(actor.m_Shapes))
        if (!shape->isSolid())
        {
            actor.detachBullet(*shape);
            actor.attachBullet(*shape);
        }
    actor.refreshWorldMembership();
    return true;
}

void Scene::removeActor(RigidActor& actor, bool)
{
    if (actor.m_Scene != this || refuseWhileSimulating("Scene::removeActor: the scene is simulating."))
        return;
    for (Shape* shape : actor.m_Shapes)
    {
        forgetShape(*shape, true);
        if (shape->m_SeparateObject)
            m_World->removeCollisionObject(shape->m_SeparateObject);
    }
    for (Joint* joint : m_Physics.joints())
        joint->actorLeftScene(actor);
    actor.leaveWorld();
    actor.m_Scene = nullptr;
    RemoveFromSlotList<RigidActor, &RigidActor::m_SceneSlot>(m_Actors, actor);
}

bool Scene::addActor(Cloth& cloth)
{
    if (refuseWhileSimulating("Scene::addActor: the scene is simulating."))
        return false;
    if (cloth.m_Scene)
    {
        KIT_REPORT(kErrorInvalidOperation, "Scene::addActor: the cloth is in a scene already.");
        return false;
    }
    AddToSlotList<Cloth, &Cloth::m_SceneSlot>(m_Cloths, cloth);
    cloth.m_Scene = this;
    return true;
}

void Scene::removeActor(Cloth& cloth)
{
    if (cloth.m_Scene != this || refuseWhileSimulating("Scene::removeActor: the scene is simulating."))
        return;
    cloth.m_Scene = nullptr;
    RemoveFromSlotList<Cloth, &Cloth::m_SceneSlot>(m_Cloths, cloth);
}

uint32_t Scene::getCloths(Cloth** buffer, uint32_t size, uint32_t start) const
{
    uint32_t written = 0;
    for (size_t i = start; i < m_Cloths.size() && written < size; ++i)
        buffer[written++] = m_Cloths[i];
    return written;
}

uint32_t Scene::getNbShapes() const
{
    uint32_t count = 0;
    for (const RigidActor* actor : m_Actors)
        count += actor->getNbShapes();
    return count;
}

uint32_t Scene::getNbActors(uint32_t typeFlags) const
{
    const uint32_t cloths = (typeFlags & kActorTypeCloth) ? uint32_t(m_Cloths.size()) : 0u;
    return cloths + uint32_t(std::count_if(m_Actors.begin(), m_Actors.end(), [&](const RigidActor* actor) {
               return (actor->getType() & typeFlags) != 0;
           }));
}

void Scene::setGravity(const Vec3& gravity)
{
    if (!gravity.isFinite())
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::setGravity: the gravity is not valid.");
        return;
    }
    if (refuseWhileSimulating("Scene::setGravity: the scene is simulating."))
        return;
    m_Desc.gravity = gravity;
    m_World->setGravity(ToBullet(gravity));
}

void Scene::setBounceThresholdVelocity(float velocity)
{
    if (!std::isfinite(velocity) || velocity < 0.0f)
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::setBounceThresholdVelocity: the velocity is not valid.");
        return;
    }
    if (refuseWhileSimulating("Scene::setBounceThresholdVelocity: the scene is simulating."))
        return;
    m_Desc.bounceThresholdVelocity = velocity;
    m_World->getSolverInfo().m_restitutionVelocityThreshold = velocity;
}

void Scene::setSimulationEventCallback(SimulationEventCallback* callback, uint32_t client)
{
    if (client != 0)
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::setSimulationEventCallback: only client 0 exists.");
        return;
    }
    m_Desc.simulationEventCallback = callback;
}

SimulationEventCallback* Scene::getSimulationEventCallback(uint32_t client) const
{
    return client == 0 ? m_Desc.simulationEventCallback : nullptr;
}

bool Scene::simulate(float elapsedTime, BaseTask* completionTask, void*, uint32_t, bool)
{
    if (!IsPositiveFinite(elapsedTime))
    {
        KIT_REPORT(kErrorInvalidParameter, "Scene::simulate: the step length is not valid.");
        return false;
    }
    if (refuseWhileSimulating("Scene::simulate: a step is under way; fetch its results first."))
        return false;
    if (m_MaterialRevision != m_Physics.getMaterialRevision())
    {
        m_MaterialRevision = m_Physics.getMaterialRevision();
        for (RigidActor* actor : m_Actors)
            actor->refreshMaterialCopy();
    }
    for (RigidActor* actor : m_Actors)
        if (actor->getType() == kActorTypeRigidDynamic)
            static_cast<RigidDynamic*>(actor)->applyKinematicTarget();
    // Cloth is simulated here, on the caller's thread, before the rigid step is handed over.
    for (Cloth* cloth : m_Cloths)
        cloth->step(elapsedTime, m_Desc.gravity);
    m_StepJoints.clear();
    for (Joint* joint : m_Physics.joints())
    {
        joint->prepareStep(*this, elapsedTime);
        if (joint->actsIn(*this))
            m_StepJoints.push_back(joint);
    }
    m_Simulating = true;
    m_StepLength = elapsedTime;
    m_StepDone.store(false, std::memory_order_relaxed);
    m_StepTask.setContinuation(m_TaskManager, completionTask);
    m_StepTask.removeReference();
    return true;
}

void Scene::runStep()
{
    ++m_StepCount;
    m_World->stepSimulation(m_StepLength, 0);
    for (RigidActor* actor : m_Actors)
        if (actor->getType() == kActorTypeRigidDynamic)
            actor->carrySeparateObjects();
    for (Joint* joint : m_StepJoints)
        if (joint->checkBreak())
            m_BrokenJoints.push_back({joint, joint->userData});
    buildReports();
    m_StepDone.store(true, std::memory_order_release);
}

bool Scene::checkResults(bool block)
{
    if (!m_Simulating)
        return false;
    while (!m_StepDone.load(std::memory_order_acquire))
    {
        if (!block)
            return false;
        std::this_thread::yield();
    }
    return true;
}

bool Scene::fetchResults(bool block, uint32_t* errorState)
{
    if (errorState)
        *errorState = 0;
    if (!checkResults(block))
        return false;
    m_Simulating = false;
    // The callback may act on the scene: it gets copies and the lists are empty meanwhile.
    KitVector<TriggerPair> triggers;
    KitVector<ContactPair> contacts;
    KitVector<ContactPoint> points;
    KitVector<ConstraintInfo> broken;
    broken.swap(m_BrokenJoints);
    triggers.swap(m_TriggerReports);
    contacts.swap(m_ContactReports);
    points.swap(m_ContactPoints);
    for (size_t index = 0; index < contacts.size(); ++index)
        contacts[index].points = contacts[index].contactCount ? points.data() + m_ContactPointStarts[index] : nullptr;
    m_ContactPointStarts.clear();
    if (SimulationEventCallback* callback = m_Desc.simulationEventCallback)
    {
        if (!broken.empty())
            callback->onConstraintBreak(broken.data(), uint32_t(broken.size()));
        if (!triggers.empty())
            callback->onTrigger(triggers.data(), uint32_t(triggers.size()));
        if (!contacts.empty())
            callback->onContact(contacts.data(), uint32_t(contacts.size()));
    }
    return true;
}

void Scene::forgetShape(const Shape& shape, bool removed)
{
    // The shape's pairs in the order of the table, as its touches lost have always gone out.
    KitVector<uint32_t> indices;
    for (uint32_t index = shape.m_FirstTouch; index != kNoTouch;)
    {
        indices.push_back(index);
        const Touch& touch = m_Touches.at(index);
        index = touch.next[sideOf(touch, shape)];
    }
    std::sort(indices.begin(), indices.end());
    for (size_t next = 0; next < indices.size();)
    {
        const uint32_t index = indices[next];
        const uint32_t last = m_Touches.size() - 1;
        const Touch& touch = m_Touches.at(index);
        // A removed shape's solid touches are not reported: their listeners go with it.
        if (touch.reported && (touch.trigger || !removed))
        {
            report(touch, kPairNotifyTouchLost);
            if (touch.trigger && removed)
            {
                TriggerPair& lost = m_TriggerReports.back();
                lost.flags = lost.triggerShape == &shape ? kTriggerPairRemovedTriggerShape : kTriggerPairRemovedOtherShape;
            }
        }
        eraseTouch(index);
        // The last pair took the erased one's place: one of the shape's comes next from there.
        if (index != last && indices.back() == last)
            indices.pop_back();
        else
            ++next;
    }
}

void Scene::linkTouch(uint32_t index)
{
    Touch& touch = m_Touches.at(index);
    for (int side = 0; side < 2; ++side)
    {
        Shape& shape = *touch.shapes[side];
        touch.previous[side] = kNoTouch;
        touch.next[side] = shape.m_FirstTouch;
        if (shape.m_FirstTouch != kNoTouch)
        {
            Touch& head = m_Touches.at(shape.m_FirstTouch);
            head.previous[sideOf(head, shape)] = index;
        }
        shape.m_FirstTouch = index;
    }
}

void Scene::eraseTouch(uint32_t index)
{
    const Touch& touch = m_Touches.at(index);
    for (int side = 0; side < 2; ++side)
    {
        Shape& shape = *touch.shapes[side];
        const uint32_t previous = touch.previous[side];
        const uint32_t next = touch.next[side];
        if (previous == kNoTouch)
            shape.m_FirstTouch = next;
        else
        {
            Touch& before = m_Touches.at(previous);
            before.next[sideOf(before, shape)] = next;
        }
        if (next != kNoTouch)
        {
            Touch& after = m_Touches.at(next);
            after.previous[sideOf(after, shape)] = previous;
        }
    }
    const uint32_t last = m_Touches.size() - 1;
    if (index != last)
    {
        const Touch& moved = m_Touches.at(last);
        for (int side = 0; side < 2; ++side)
        {
            Shape& shape = *moved.shapes[side];
            if (moved.previous[side] == kNoTouch)
                shape.m_FirstTouch = index;
            else
            {
                Touch& before = m_Touches.at(moved.previous[side]);
                before.next[sideOf(before, shape)] = index;
            }
            if (moved.next[side] != kNoTouch)
            {
                Touch& after = m_Touches.at(moved.next[side]);
                after.previous[sideOf(after, shape)] = index;
            }
        }
    }
    m_Touches.erase(index);
}

void Scene::applyFilter(Touch& touch) const
{
    const PairFlagHook hook = m_Desc.filterShader ? m_Desc.filterShader : &DefaultPairFlags;
    const PairFilterResult result = hook(touch.shapes[0]->getSimulationFilterData(), touch.shapes[0]->isTrigger(),
                                         touch.shapes[1]->getSimulationFilterData(), touch.shapes[1]->isTrigger());
    touch.suppressed = result.status == kPairFilterSuppress;
    // A pair suppressed after its touch was reported keeps the flags its touch lost goes out by.
    if (!touch.suppressed)
        touch.pairFlags = result.pairFlags;
}

void Scene::refilterShape(const Shape& shape)
{
    for (uint32_t index = shape.m_FirstTouch; index != kNoTouch;)
    {
        Touch& touch = m_Touches.at(index);
        applyFilter(touch);
        index = touch.next[sideOf(touch, shape)];
    }
}

uint32_t Scene::filteredTouch(Shape& a, Shape& b, bool trigger)
{
    Shape* first = &a;
    Shape* second = &b;
    if (second->m_Serial < first->m_Serial)
        std::swap(first, second);
    bool inserted = false;
    const uint32_t index =
        m_Touches.findOrInsert(first->m_Serial, second->m_Serial, Touch{{first, second}, 0, 0, trigger, 0}, inserted);
    if (inserted)
    {
        linkTouch(index);
        applyFilter(m_Touches.at(index));
    }
    return index;
}

void Scene::gatherTouches()
{
    m_GatheredStep = m_StepCount;
    m_StepTouches.clear();
    m_TouchingPoints.clear();
    const uint64_t step = m_StepCount;
    // A manifold's shape pairs (in its order of sides) with their places among the touches: it
    // mostly holds one, at most one per point.
    struct ManifoldPair
    {
        const Shape* a;
        const Shape* b;
        uint32_t pair;
        bool suppressed;
        // Bullet's normal points from its body 1 to its body 0; the pair's towards its first shape.
        float towardsFirst;
    };
    std::array<ManifoldPair, MANIFOLD_CACHE_SIZE> pairs;
    // Each point's pair among them (none where the shapes cannot touch) and whether it touches.
    struct PointPair
    {
        int pair;
        bool touching;
    };
    std::array<PointPair, MANIFOLD_CACHE_SIZE> pointPairs;
    // A manifold's touching points: their touch among the step's and their normal's turn.
    struct ManifoldPoint
    {
        size_t touch;
        TouchingPoint point;
    };
    std::array<ManifoldPoint, MANIFOLD_CACHE_SIZE> touching;
    const int manifoldCount = m_Dispatcher->getNumManifolds();
    for (int index = 0; index < manifoldCount; ++index)
    {
        // The manifolds lie apart: those a few ahead are fetched meanwhile.
        if (index + kManifoldsAhead < manifoldCount)
            PrefetchManifold(*m_Dispatcher->getManifoldByIndexInternal(index + kManifoldsAhead));
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(index);
        size_t pairCount = 0;
        ManifoldShapes shapes(*manifold);
        for (int point = manifold->getNumContacts() - 1; point >= 0; --point)
        {
            const btManifoldPoint& contact = manifold->getContactPoint(point);
            Shape* a = nullptr;
            Shape* b = nullptr;
            bool trigger = false;
            pointPairs[size_t(point)] = {-1, false};
            // Every point of a suppressed pair goes, the predictive ones of continuous bodies too.
            if (!shapes.at(contact, a, b, trigger))
                continue;
            if (pairCount == 0 || pairs[pairCount - 1].a != a || pairs[pairCount - 1].b != b)
            {
                const uint32_t pair = filteredTouch(*a, *b, trigger);
                Touch& touch = m_Touches.at(pair);
                // A suppressed pair stays known while it touches, so the filter is not asked again.
                if (touch.suppressed)
                    touch.step = step;
                pairs[pairCount++] = {a, b, pair, touch.suppressed, b->m_Serial < a->m_Serial ? -1.0f : 1.0f};
            }
            if (pairs[pairCount - 1].suppressed)
            {
                // The last point takes the removed one's place, with what was found of it.
                const int last = manifold->getNumContacts() - 1;
                pointPairs[size_t(point)] = pointPairs[size_t(last)];
                manifold->removeContactPoint(point);
                continue;
            }
            pointPairs[size_t(point)] = {int(pairCount - 1), Touches(contact, *a, *b, trigger)};
        }
        // The touching points left: each pair once per manifold, and no pair in two manifolds.
        const size_t first = m_StepTouches.size();
        size_t touchingCount = 0;
        for (int point = 0; point < manifold->getNumContacts(); ++point)
        {
            const PointPair& found = pointPairs[size_t(point)];
            if (!found.touching)
                continue;
            const ManifoldPair& pair = pairs[size_t(found.pair)];
            auto same = std::find_if(m_StepTouches.begin() + ptrdiff_t(first), m_StepTouches.end(),
                                     [&](const StepTouch& touch) { return touch.pair == pair.pair; });
            if (same == m_StepTouches.end())
            {
                m_StepTouches.push_back({pair.pair, 0, 0});
                same = m_StepTouches.end() - 1;
            }
            ++same->contactCount;
            touching[touchingCount++] = {size_t(same - m_StepTouches.begin()),
                                         {pair.towardsFirst, &manifold->getContactPoint(point)}};
        }
        // The points of each pair of the manifold, together; a trigger's overlap has none.
        for (size_t touchIndex = first; touchIndex < m_StepTouches.size(); ++touchIndex)
        {
            StepTouch& touch = m_StepTouches[touchIndex];
            touch.firstPoint = uint32_t(m_TouchingPoints.size());
            if (m_Touches.at(touch.pair).trigger)
                continue;
            for (size_t point = 0; point < touchingCount; ++point)
                if (touching[point].touch == touchIndex)
                    m_TouchingPoints.push_back(touching[point].point);
        }
    }
}

void Scene::report(const Touch& touch, uint32_t event)
{
    if (touch.trigger)
    {
        const bool firstIsTrigger = touch.shapes[0]->isTrigger();
        Shape* triggerShape = touch.shapes[firstIsTrigger ? 0 : 1];
        Shape* otherShape = touch.shapes[firstIsTrigger ? 1 : 0];
        m_TriggerReports.push_back(
            {triggerShape, &triggerShape->getActor(), otherShape, &otherShape->getActor(), event});
        return;
    }
    if (!(touch.pairFlags & event))
        return;
    const uint32_t count = event == kPairNotifyTouchLost ? 0 : touch.contactCount;
    m_ContactPointStarts.push_back(uint32_t(m_ContactPoints.size()));
    m_ContactPoints.insert(m_ContactPoints.end(), m_NextPoints.begin() + touch.firstPoint,
                           m_NextPoints.begin() + touch.firstPoint + count);
    m_ContactReports.push_back({{touch.shapes[0], touch.shapes[1]},
                                {&touch.shapes[0]->getActor(), &touch.shapes[1]->getActor()},
                                event,
                                count,
                                nullptr});
}

void Scene::buildReports()
{
    // Without a narrow phase in this step (a step too short for Bullet) the manifolds are as left.
    if (m_GatheredStep != m_StepCount)
        gatherTouches();
    m_NextPoints.clear();
    for (size_t index = 0; index < m_TouchingPoints.size(); ++index)
    {
        // Read after the solver: the points a few ahead are fetched meanwhile.
        if (index + 4 < m_TouchingPoints.size())
            __builtin_prefetch(m_TouchingPoints[index + 4].contact);
        const TouchingPoint& point = m_TouchingPoints[index];
        const btManifoldPoint& contact = *point.contact;
        const btVector3 normal = contact.m_normalWorldOnB * point.towardsFirst;
        m_NextPoints.push_back({FromBullet((contact.getPositionWorldOnA() + contact.getPositionWorldOnB()) * 0.5f),
                                FromBullet(normal), contact.getDistance(),
                                FromBullet(normal * contact.getAppliedImpulse())});
    }
    const uint64_t step = m_StepCount;
    for (size_t index = 0; index < m_StepTouches.size(); ++index)
    {
        // The pairs lie in the order they first touched: those a few ahead are fetched meanwhile.
        if (index + 4 < m_StepTouches.size())
            __builtin_prefetch(&m_Touches.at(m_StepTouches[index + 4].pair));
        const StepTouch& touch = m_StepTouches[index];
        Touch& pair = m_Touches.at(touch.pair);
        pair.contactCount = touch.contactCount;
        pair.firstPoint = touch.firstPoint;
        pair.step = step;
        if (pair.suppressed)
            continue;
        if (!pair.reported)
        {
            pair.reported = true;
            report(pair, kPairNotifyTouchFound);
        }
        else if (!pair.trigger)
            report(pair, kPairNotifyTouchPersists);
    }
    m_StepTouches.clear();
    m_TouchingPoints.clear();
    for (uint32_t index = 0; index < m_Touches.size();)
    {
        Touch& pair = m_Touches.at(index);
        if (pair.step == step)
        {
            // Suppressed since its filter data changed: it is lost to its listeners.
            if (pair.suppressed && pair.reported)
            {
                pair.reported = false;
                report(pair, kPairNotifyTouchLost);
            }
            ++index;
            continue;
        }
        if (pair.reported)
            report(pair, kPairNotifyTouchLost);
        eraseTouch(index);
    }
}
} // namespace physicskit
