#include "Host/PhysicsKit/Scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <thread>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletDynamics/ConstraintSolver/btSequentialImpulseConstraintSolver.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Host/PhysicsKit/BulletConvert.h"
#include "Host/PhysicsKit/Joint.h"
#include "Host/PhysicsKit/KitReport.h"
#include "Host/PhysicsKit/RigidActor.h"

namespace physicskit
{
namespace
{
// The kit shape a manifold side's contact point belongs to: the separate object's own shape, or the
// actor's solid shape at the point's child index.
Shape* ShapeAt(const btCollisionObject* object, int childIndex)
{
    if (object->getUserIndex() == kBulletSeparateShapeObject)
        return static_cast<Shape*>(object->getUserPointer());
    if (object->getUserIndex() != kBulletActorObject)
        return nullptr;
    const RigidActor* actor = static_cast<const RigidActor*>(object->getUserPointer());
    if (childIndex < 0 || size_t(childIndex) >= actor->m_SolidShapes.size())
        return actor->m_SolidShapes.size() == 1 ? actor->m_SolidShapes[0] : nullptr;
    return actor->m_SolidShapes[size_t(childIndex)];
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
        m_Scene.dropSuppressedContacts();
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

uint32_t Scene::getNbShapes() const
{
    uint32_t count = 0;
    for (const RigidActor* actor : m_Actors)
        count += actor->getNbShapes();
    return count;
}

uint32_t Scene::getNbActors(uint32_t typeFlags) const
{
    return uint32_t(std::count_if(m_Actors.begin(), m_Actors.end(),
                                  [&](const RigidActor* actor) { return (actor->getType() & typeFlags) != 0; }));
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
    for (auto entry = m_Touches.begin(); entry != m_Touches.end();)
    {
        Touch& touch = entry->second;
        if (touch.shapes[0] != &shape && touch.shapes[1] != &shape)
        {
            ++entry;
            continue;
        }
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
        entry = m_Touches.erase(entry);
    }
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
    for (auto& [key, touch] : m_Touches)
        if (touch.shapes[0] == &shape || touch.shapes[1] == &shape)
            applyFilter(touch);
}

Scene::Touch& Scene::filteredTouch(Shape& a, Shape& b, bool trigger)
{
    Shape* first = &a;
    Shape* second = &b;
    if (second->m_Serial < first->m_Serial)
        std::swap(first, second);
    const auto [entry, inserted] = m_Touches.try_emplace({first->m_Serial, second->m_Serial},
                                                         Touch{{first, second}, 0, 0, trigger, 0});
    if (inserted)
        applyFilter(entry->second);
    return entry->second;
}

void Scene::dropSuppressedContacts()
{
    const uint64_t step = m_StepCount;
    for (int index = 0; index < m_Dispatcher->getNumManifolds(); ++index)
    {
        btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(index);
        // Most manifolds hold one shape pair: its filter answer is looked up once.
        const Shape* lastA = nullptr;
        const Shape* lastB = nullptr;
        bool lastSuppressed = false;
        ManifoldShapes shapes(*manifold);
        for (int point = manifold->getNumContacts() - 1; point >= 0; --point)
        {
            const btManifoldPoint& contact = manifold->getContactPoint(point);
            Shape* a = nullptr;
            Shape* b = nullptr;
            bool trigger = false;
            // Every point of a suppressed pair goes, the predictive ones of continuous bodies too.
            if (!shapes.at(contact, a, b, trigger))
                continue;
            if (a != lastA || b != lastB)
            {
                Touch& touch = filteredTouch(*a, *b, trigger);
                lastA = a;
                lastB = b;
                lastSuppressed = touch.suppressed;
                // A suppressed pair stays known while it touches, so the filter is not asked again.
                if (touch.suppressed)
                    touch.step = step;
            }
            if (lastSuppressed)
                manifold->removeContactPoint(point);
        }
    }
}

void Scene::collectTouches(KitVector<Touch>& touches)
{
    touches.clear();
    m_NextPoints.clear();
    // A manifold's touching points: their touch and whether Bullet's normal needs turning.
    struct TouchingPoint
    {
        size_t touch;
        float towardsFirst;
        const btManifoldPoint* contact;
    };
    std::array<TouchingPoint, MANIFOLD_CACHE_SIZE> touching;
    for (int index = 0; index < m_Dispatcher->getNumManifolds(); ++index)
    {
        const btPersistentManifold* manifold = m_Dispatcher->getManifoldByIndexInternal(index);
        // A manifold's points mostly belong to one shape pair: each pair once per manifold, and no
        // pair in two manifolds.
        const size_t first = touches.size();
        size_t touchingCount = 0;
        ManifoldShapes shapes(*manifold);
        for (int point = 0; point < manifold->getNumContacts(); ++point)
        {
            const btManifoldPoint& contact = manifold->getContactPoint(point);
            Shape* a = nullptr;
            Shape* b = nullptr;
            bool trigger = false;
            if (!shapes.at(contact, a, b, trigger) || !Touches(contact, *a, *b, trigger))
                continue;
            // Bullet's normal points from its body 1 to its body 0; the pair's towards its first shape.
            float towardsFirst = 1.0f;
            if (b->m_Serial < a->m_Serial)
            {
                std::swap(a, b);
                towardsFirst = -1.0f;
            }
            auto same = std::find_if(touches.begin() + ptrdiff_t(first), touches.end(),
                                     [&](const Touch& touch) { return touch.shapes[0] == a && touch.shapes[1] == b; });
            if (same == touches.end())
            {
                touches.push_back({{a, b}, 0, 0, trigger, 0});
                same = touches.end() - 1;
            }
            ++same->contactCount;
            touching[touchingCount++] = {size_t(same - touches.begin()), towardsFirst, &contact};
        }
        // The points of each pair of the manifold, together; a trigger's overlap has none.
        for (size_t touchIndex = first; touchIndex < touches.size(); ++touchIndex)
        {
            Touch& touch = touches[touchIndex];
            touch.firstPoint = uint32_t(m_NextPoints.size());
            if (touch.trigger)
                continue;
            for (size_t point = 0; point < touchingCount; ++point)
            {
                if (touching[point].touch != touchIndex)
                    continue;
                const btManifoldPoint& contact = *touching[point].contact;
                const btVector3 normal = contact.m_normalWorldOnB * touching[point].towardsFirst;
                m_NextPoints.push_back({FromBullet((contact.getPositionWorldOnA() + contact.getPositionWorldOnB()) * 0.5f),
                                        FromBullet(normal), contact.getDistance(),
                                        FromBullet(normal * contact.getAppliedImpulse())});
            }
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
    collectTouches(m_NextTouches);
    const uint64_t step = m_StepCount;
    for (const Touch& touch : m_NextTouches)
    {
        Touch& pair = filteredTouch(*touch.shapes[0], *touch.shapes[1], touch.trigger);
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
    for (auto entry = m_Touches.begin(); entry != m_Touches.end();)
    {
        Touch& pair = entry->second;
        if (pair.step == step)
        {
            // Suppressed since its filter data changed: it is lost to its listeners.
            if (pair.suppressed && pair.reported)
            {
                pair.reported = false;
                report(pair, kPairNotifyTouchLost);
            }
            ++entry;
            continue;
        }
        if (pair.reported)
            report(pair, kPairNotifyTouchLost);
        entry = m_Touches.erase(entry);
    }
}
} // namespace physicskit
