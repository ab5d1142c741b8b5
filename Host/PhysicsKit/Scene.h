#pragma once
// A scene: a Bullet discrete dynamics world (dynamic AABB tree broad phase, sequential-impulse
// solver). simulate submits the step as one task through the scene's CPU dispatcher, with the given
// task as its continuation; the step runs Bullet once for the whole step length (no sub-steps, no
// interpolation of Bullet's own), filters each new touching shape pair between Bullet's narrow phase
// and its solver (a suppressed pair's points leave the manifolds), carries the trigger and
// query-only objects with their actors and diffs Bullet's contact manifolds per shape pair, with
// their points, into the step's reports. fetchResults hands the
// reports to the simulation event callback on the calling thread.
#include <atomic>
#include <cstdint>

#include "Host/PhysicsKit/KitContainers.h"
#include "Host/PhysicsKit/KitMath.h"
#include "Host/PhysicsKit/Physics.h"
#include "Host/PhysicsKit/SceneQuery.h"
#include "Host/PhysicsKit/Shape.h"
#include "Host/PhysicsKit/ShapePairTable.h"
#include "Host/PhysicsKit/SimulationEvents.h"
#include "Host/PhysicsKit/Tasks.h"

class btBroadphaseInterface;
class btCollisionConfiguration;
class btCollisionDispatcher;
class btConstraintSolver;
class btDiscreteDynamicsWorld;
class btManifoldPoint;
class btRigidBody;

namespace physicskit
{
class Cloth;
class Joint;
class RigidActor;

enum SceneFlag : uint32_t
{
    kSceneEnableCCD = 4,
    kSceneAdaptiveForce = 16,
};

enum PairFilterStatus : uint32_t
{
    kPairFilterKeep = 0,
    // Neither solved nor reported while the shapes touch.
    kPairFilterSuppress = 2,
};

struct PairFilterResult
{
    uint32_t status = kPairFilterKeep;
    // The report flags of a kept pair (a trigger pair reports found and lost whatever it answers).
    uint32_t pairFlags = 0;
};

// Asked on the step's thread for each new touching shape pair, and again for the pairs of a shape
// whose simulation filter data change.
using PairFlagHook = PairFilterResult (*)(const FilterData& a, bool triggerA, const FilterData& b, bool triggerB);

struct SceneDesc
{
    explicit SceneDesc(const TolerancesScale& scale) : bounceThresholdVelocity(0.2f * scale.speed) {}
    Vec3 gravity;
    SimulationEventCallback* simulationEventCallback = nullptr;
    // None: every pair solves and reports touch found and touch lost.
    PairFlagHook filterShader = nullptr;
    CpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = 0;
    // Restitution acts above this approach speed only.
    float bounceThresholdVelocity;
    float wakeCounterResetValue = 0.4f;

    // A dispatcher, finite gravity, a threshold and a wake counter finite and above zero.
    bool isValid() const;
};

class Scene
{
public:
    // Refused (a report, false) for an actor in another scene, or while the scene simulates.
    bool addActor(RigidActor& actor);
    void removeActor(RigidActor& actor, bool wakeOnLostTouch = true);
    // A cloth steps with the scene, on the thread that calls simulate; refused like a rigid actor.
    bool addActor(Cloth& cloth);
    void removeActor(Cloth& cloth);
    // Actors of the given type flags (kActorTypeCloth for the cloths).
    uint32_t getNbActors(uint32_t typeFlags) const;
    // Up to size cloths from the start-th on; how many were written.
    uint32_t getCloths(Cloth** buffer, uint32_t size, uint32_t start = 0) const;
    // The shapes of all its actors.
    uint32_t getNbShapes() const;
    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const { return m_Desc.gravity; }
    void setBounceThresholdVelocity(float velocity);
    float getBounceThresholdVelocity() const { return m_Desc.bounceThresholdVelocity; }
    void setSimulationEventCallback(SimulationEventCallback* callback, uint32_t client = 0);
    SimulationEventCallback* getSimulationEventCallback(uint32_t client = 0) const;
    uint32_t getFlags() const { return m_Desc.flags; }
    float getWakeCounterResetValue() const { return m_Desc.wakeCounterResetValue; }
    CpuDispatcher* getCpuDispatcher() const { return m_Desc.cpuDispatcher; }
    PairFlagHook getFilterShader() const { return m_Desc.filterShader; }
    TaskManager* getTaskManager() { return &m_TaskManager; }

    // The scene-query shapes a ray meets (origin finite, direction of unit length, distance zero or
    // more, infinity counting as the largest float), into the callback with point, normal and
    // distance; true with any hit. A ray that starts inside a shape meets it at distance 0.
    // Refused (a report, false) for a ray that is not valid or while the scene simulates.
    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, HitCallback<SceneRaycastHit>& hits,
                 const QueryFilterData& filterData = {}, QueryFilterCallback* filter = nullptr) const;
    // The scene-query shapes a valid geometry at a valid pose touches or holds.
    bool overlap(const Geometry& geometry, const Transform& pose, HitCallback<SceneOverlapHit>& hits,
                 const QueryFilterData& filterData = {}, QueryFilterCallback* filter = nullptr) const;

    // Starts a step of the length (finite, above zero); false and a report while a step is under way.
    // The completion task is submitted when the step is done.
    bool simulate(float elapsedTime, BaseTask* completionTask = nullptr, void* scratchBlock = nullptr,
                  uint32_t scratchSize = 0, bool controlSimulation = true);
    // Whether the step is done; with block, waits for it.
    bool checkResults(bool block = false);
    // Ends the step and delivers its reports; false when no step is done (without block) or under way.
    bool fetchResults(bool block = false, uint32_t* errorState = nullptr);
    bool isSimulating() const { return m_Simulating; }
    Physics& getPhysics() const { return m_Physics; }
    // Takes its actors out (they live on) and releases the scene; refused while it simulates.
    void release();

    Scene(Physics& physics, const SceneDesc& desc);
    ~Scene();

    btDiscreteDynamicsWorld& world() const { return *m_World; }
    // What joints hang on where they meet the world or a static actor (never in the world).
    btRigidBody& fixedBody() const { return *m_FixedBody; }
    // Drops the touches of a shape that goes (removed) or changes between trigger and solid; each
    // reported one goes out as lost at the next fetch. A removed shape's trigger overlaps carry its
    // removed-shape flag and its solid touches go unreported.
    void forgetShape(const Shape& shape, bool removed);
    // Asks the filter again for the pairs of a shape whose filter data changed.
    void refilterShape(const Shape& shape);
    void runStep();
    // Between Bullet's narrow phase and its solver: the points of suppressed pairs leave the
    // manifolds, so those pairs neither solve nor report, and this step's touches are gathered, one
    // per pair and manifold in the order of Bullet's manifolds, each pair looked up once.
    void gatherTouches();

private:
    class StepTask : public LightCpuTask
    {
    public:
        explicit StepTask(Scene& scene) : m_Scene(scene) {}
        void run() override { m_Scene.runStep(); }
        const char* getName() const override { return "Scene Step"; }

    private:
        Scene& m_Scene;
    };
    // A touching shape pair, the lower shape serial first.
    struct Touch
    {
        Shape* shapes[2];
        uint32_t pairFlags;
        uint32_t contactCount;
        bool trigger;
        // The last step that found it touching.
        uint64_t step;
        // This step's points in m_NextPoints.
        uint32_t firstPoint = 0;
        bool suppressed = false;
        // Its touch found went out (and its touch lost is owed).
        bool reported = false;
        // The neighbours among each shape's pairs (kNoTouch at the ends), so a shape's pairs are
        // found without walking all.
        uint32_t previous[2] = {kNoTouch, kNoTouch};
        uint32_t next[2] = {kNoTouch, kNoTouch};
    };
    static constexpr uint32_t kNoTouch = UINT32_MAX;
    // This step's touch of a pair: its place among the pairs and its points among m_TouchingPoints.
    struct StepTouch
    {
        uint32_t pair;
        uint32_t firstPoint;
        uint32_t contactCount;
    };
    // A touching manifold point, its normal turned towards the pair's first shape when needed; its
    // impulse is read after the solver.
    struct TouchingPoint
    {
        float towardsFirst;
        const btManifoldPoint* contact;
    };
    void buildReports();
    void report(const Touch& touch, uint32_t event);
    // The pair's place among the touches; a new pair is filtered first.
    uint32_t filteredTouch(Shape& a, Shape& b, bool trigger);
    void applyFilter(Touch& touch) const;
    // Links a new pair into its shapes' lists. Erasing takes a pair out of them and the table; the
    // last pair moves into its place and what led to it follows.
    void linkTouch(uint32_t index);
    void eraseTouch(uint32_t index);
    static int sideOf(const Touch& touch, const Shape& shape) { return touch.shapes[0] == &shape ? 0 : 1; }
    bool refuseWhileSimulating(const char* what) const;

    Physics& m_Physics;
    SceneDesc m_Desc;
    TaskManager m_TaskManager;
    StepTask m_StepTask{*this};
    btCollisionConfiguration* m_Configuration = nullptr;
    btCollisionDispatcher* m_Dispatcher = nullptr;
    btBroadphaseInterface* m_Broadphase = nullptr;
    btConstraintSolver* m_Solver = nullptr;
    btDiscreteDynamicsWorld* m_World = nullptr;
    btRigidBody* m_FixedBody = nullptr;
    KitVector<RigidActor*> m_Actors;
    KitVector<Cloth*> m_Cloths;
    float m_StepLength = 0.0f;
    bool m_Simulating = false;
    std::atomic<bool> m_StepDone{false};
    // The pairs touching after the last step (and this step's new ones); this step's touches and
    // their points. The step whose touches were gathered.
    ShapePairTable<Touch> m_Touches;
    KitVector<StepTouch> m_StepTouches;
    KitVector<TouchingPoint> m_TouchingPoints;
    KitVector<ContactPoint> m_NextPoints;
    uint64_t m_GatheredStep = 0;
    uint64_t m_StepCount = 0;
    // The physics object's material revision the actors' copies were made at.
    uint64_t m_MaterialRevision = 0;
    KitVector<ContactPair> m_ContactReports;
    // The reports' points and each report's first point among them; the fetch points the reports
    // at them.
    KitVector<ContactPoint> m_ContactPoints;
    KitVector<uint32_t> m_ContactPointStarts;
    KitVector<TriggerPair> m_TriggerReports;
    // The joints acting in this step's world, and those that broke in it.
    KitVector<Joint*> m_StepJoints;
    KitVector<ConstraintInfo> m_BrokenJoints;
};
} // namespace physicskit
