// 2D physics beside the library stepped directly, counting heap allocations:
// - 1,000 dynamic boxes falling into a pile on a static ground for 600 fixed steps, through the
//   manager (the world's step, the pose write-back into 1,000 transforms, the contact report)
//   beside the same bodies in a second world stepped directly with the same iterations;
// - 10,000 rays over 2,000 colliders through the manager's ray query beside the library's ray
//   cast with a closest-hit callback;
// - 200 chains of 10 hinged links for 300 fixed steps through the manager beside the same bodies
//   and revolute joints in a second world stepped directly;
// - a polygon collider's rebuild of a 200-point outline with one hole beside the tessellation of
//   the same contours alone;
// - an area effector's work of one step on 1,000 boxes inside it beside a plain loop giving the
//   same bodies the same force;
// - a buoyancy effector's work of one step on 500 boxes floating in it, reported beside the
//   library's step of the same world.
// Setting up and tearing down the scene is not timed. Each repetition of a stepped row starts, as
// its peer does, from a fresh library world: the manager's world is made again once the last
// repetition's bodies are gone, as after a scene unload, since a world that held and lost a
// thousand bodies steps its next ones about an eighth slower.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Meshes/Sprites/Tess2.h"
#include "Runtime/Physics2D/AreaEffector2D.h"
#include "Runtime/Physics2D/BuoyancyEffector2D.h"
#include "Runtime/Physics2D/BoxCollider2D.h"
#include "Runtime/Physics2D/HingeJoint2D.h"
#include "Runtime/Physics2D/Physics2DManager.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Physics2D/PolygonCollider2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
constexpr int32_t kBoxCount = 1000;
constexpr int32_t kStepCount = 600;
constexpr int32_t kWarmUpSteps = 300;
constexpr float kStepLength = 0.02f;
constexpr int32_t kColliderCount = 2000;
constexpr int32_t kRayCount = 10000;

// Ten layers of 10 x 10 boxes a little apart above a ground at y = 0.
b2Vec2 BoxStart(int32_t index)
{
    const int32_t layer = index / 100, column = index % 100;
    return b2Vec2(1.05f * float(column) - 52.0f + 0.01f * float(layer), 1.0f + 1.1f * float(layer));
}

// The module and the object model as the engine starts them, with the settings in slot 16.
struct Physics2DLayer
{
    Physics2DLayer()
    {
        InitializePhysics2DModule();
        environment = std::make_unique<ObjectModelEnvironment>(&RegisterPhysics2DClasses);
        settings = CreateObject<Physics2DSettings>(kMemManager);
        settings->Reset();
        SetManagerAt(kPhysics2DSettingsSlot, settings);
    }
    std::unique_ptr<ObjectModelEnvironment> environment;
    Physics2DSettings* settings = nullptr;
};

Physics2DLayer& GetLayer()
{
    static Physics2DLayer layer;
    return layer;
}

Kolvi::GameObject& MakeBox(const char* name, const b2Vec2& position, const Vector2f& size, bool dynamic)
{
    Kolvi::GameObject& object = dynamic ? CreateGameObject(name, {"Transform", "Rigidbody2D", "BoxCollider2D"})
                                        : CreateGameObject(name, {"Transform", "BoxCollider2D"});
    object.QueryTransform()->SetPosition(Vector3f(position.x, position.y, 0.0f));
    BoxCollider2D& box = *object.QueryComponent<BoxCollider2D>();
    box.SetSize(size);
    box.Recreate(true, nullptr);
    return object;
}

void SetStepCounters(benchmark::State& state, uint64_t allocations, int64_t steps)
{
    state.counters["allocations_per_step"] =
        benchmark::Counter(double(allocations) / double(steps * int64_t(state.iterations())));
}

void BM_PileThroughTheManager(benchmark::State& state)
{
    GetLayer();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        PhysicsWorld2D::RecreateWorldIfEmpty();
        std::vector<Kolvi::GameObject*> objects;
        objects.push_back(&MakeBox("Ground", b2Vec2(0.0f, -0.5f), Vector2f(120.0f, 1.0f), false));
        for (int32_t i = 0; i < kBoxCount; ++i)
            objects.push_back(&MakeBox("Box", BoxStart(i), Vector2f(1.0f, 1.0f), true));
        state.ResumeTiming();
        Physics2DManager& manager = *GetPhysics2DManager();
        for (int32_t step = 0; step < kWarmUpSteps; ++step)
            manager.Step(kStepLength);
        const uint64_t before = GetHeapAllocationCount();
        for (int32_t step = kWarmUpSteps; step < kStepCount; ++step)
            manager.Step(kStepLength);
        allocations += GetHeapAllocationCount() - before;
        state.PauseTiming();
        for (Kolvi::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        state.ResumeTiming();
    }
    SetStepCounters(state, allocations, kStepCount - kWarmUpSteps);
}

void BM_PileInALibraryWorld(benchmark::State& state)
{
    GetLayer();
    uint64_t allocations = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
        b2BodyDef groundDef;
        b2Body* ground = world->CreateBody(&groundDef);
        b2PolygonShape groundShape;
        groundShape.SetAsBox(60.0f, 0.5f, b2Vec2(0.0f, -0.5f), 0.0f);
        // The colliders' defaults: friction 0.4, no bounce, density 1.
        b2FixtureDef fixture;
        fixture.friction = 0.4f;
        fixture.shape = &groundShape;
        ground->CreateFixture(&fixture);
        b2PolygonShape boxShape;
        boxShape.SetAsBox(0.5f, 0.5f);
        boxShape.m_radius = 0.01f;
        fixture.shape = &boxShape;
        fixture.density = 1.0f;
        for (int32_t i = 0; i < kBoxCount; ++i)
        {
            b2BodyDef def;
            def.type = b2_dynamicBody;
            def.position = BoxStart(i);
            def.angularDamping = 0.05f;
            world->CreateBody(&def)->CreateFixture(&fixture);
        }
        state.ResumeTiming();
        for (int32_t step = 0; step < kWarmUpSteps; ++step)
            world->Step(kStepLength, 8, 3);
        const uint64_t before = GetHeapAllocationCount();
        for (int32_t step = kWarmUpSteps; step < kStepCount; ++step)
            world->Step(kStepLength, 8, 3);
        allocations += GetHeapAllocationCount() - before;
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    SetStepCounters(state, allocations, kStepCount - kWarmUpSteps);
}

// 2,000 unit boxes on a 50 x 40 grid two units apart, and rays across it.
b2Vec2 ColliderPosition(int32_t index)
{
    return b2Vec2(2.0f * float(index % 50), 2.0f * float(index / 50));
}

void RayFromIndex(int32_t index, b2Vec2& origin, b2Vec2& end)
{
    const float row = float(index % 40) * 2.0f + 0.25f;
    origin.Set(-5.0f, row);
    end.Set(105.0f, row + float(index % 7) * 0.5f);
}

void BM_RaysThroughTheManager(benchmark::State& state)
{
    GetLayer();
    std::vector<Kolvi::GameObject*> objects;
    for (int32_t i = 0; i < kColliderCount; ++i)
        objects.push_back(&MakeBox("Target", ColliderPosition(i), Vector2f(1.0f, 1.0f), false));
    Physics2DManager& manager = *GetPhysics2DManager();
    int64_t hits = 0;
    for (auto _ : state)
        for (int32_t i = 0; i < kRayCount; ++i)
        {
            b2Vec2 origin, end;
            RayFromIndex(i, origin, end);
            const b2Vec2 along = end - origin;
            RaycastHit2D hit;
            hits += manager.Raycast(Vector2f(origin.x, origin.y), Vector2f(along.x, along.y), 0xFFFFFFFFu, false,
                                    &hit, 1, along.Length(), -INFINITY, INFINITY);
        }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = benchmark::Counter(double(hits) / double(state.iterations()));
    for (Kolvi::GameObject* object : objects)
        DestroyGameObjectHierarchy(*object);
}

void BM_RaysInALibraryWorld(benchmark::State& state)
{
    GetLayer();
    b2World world(b2Vec2(0.0f, -9.81f));
    b2BodyDef def;
    b2Body* ground = world.CreateBody(&def);
    for (int32_t i = 0; i < kColliderCount; ++i)
    {
        b2PolygonShape box;
        box.SetAsBox(0.5f, 0.5f, ColliderPosition(i), 0.0f);
        box.m_radius = 0.01f;
        ground->CreateFixture(&box, 0.0f);
    }
    struct Closest final : b2RayCastCallback
    {
        float ReportFixture(b2Fixture*, const b2Vec2&, const b2Vec2&, float fraction) override
        {
            hit = true;
            return fraction;
        }
        bool hit = false;
    };
    int64_t hits = 0;
    for (auto _ : state)
        for (int32_t i = 0; i < kRayCount; ++i)
        {
            b2Vec2 origin, end;
            RayFromIndex(i, origin, end);
            Closest closest;
            world.RayCast(&closest, origin, end);
            hits += closest.hit;
        }
    benchmark::DoNotOptimize(hits);
    state.counters["hits"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
// 200 chains 21 units apart (farther than two chains can swing, so they never meet), each of 10
// links 1 by 0.2 held out sideways from a world point, each link hinged at its left end.
constexpr int32_t kChainCount = 200;
constexpr int32_t kLinksPerChain = 10;
constexpr int32_t kChainSteps = 300;
const Vector2f kLinkSize(1.0f, 0.2f);

b2Vec2 LinkCentre(int32_t chain, int32_t link)
{
    return b2Vec2(21.0f * float(chain) + float(link) + 0.5f, 0.0f);
}

void BM_HingeChainsThroughTheManager(benchmark::State& state)
{
    GetLayer();
    for (auto _ : state)
    {
        state.PauseTiming();
        PhysicsWorld2D::RecreateWorldIfEmpty();
        std::vector<Kolvi::GameObject*> objects;
        for (int32_t chain = 0; chain < kChainCount; ++chain)
        {
            Rigidbody2D* previous = nullptr;
            for (int32_t link = 0; link < kLinksPerChain; ++link)
            {
                Kolvi::GameObject& object = MakeBox("Link", LinkCentre(chain, link), kLinkSize, true);
                std::string error;
                auto& hinge =
                    *static_cast<HingeJoint2D*>(ProduceAndAttachComponent(object, HingeJoint2D::kClassID, error));
                hinge.SetAnchor(Vector2f(-0.5f, 0.0f));
                hinge.SetConnectedBody(previous);
                hinge.ReCreate(false);
                previous = object.QueryComponent<Rigidbody2D>();
                objects.push_back(&object);
            }
        }
        state.ResumeTiming();
        Physics2DManager& manager = *GetPhysics2DManager();
        for (int32_t step = 0; step < kChainSteps; ++step)
            manager.Step(kStepLength);
        state.PauseTiming();
        for (Kolvi::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
        state.ResumeTiming();
    }
}

void BM_HingeChainsInALibraryWorld(benchmark::State& state)
{
    GetLayer();
    for (auto _ : state)
    {
        state.PauseTiming();
        auto world = std::make_unique<b2World>(b2Vec2(0.0f, -9.81f));
        b2BodyDef groundDef;
        b2Body* ground = world->CreateBody(&groundDef);
        b2PolygonShape linkShape;
        linkShape.SetAsBox(0.5f * kLinkSize.x, 0.5f * kLinkSize.y);
        linkShape.m_radius = 0.01f;
        b2FixtureDef fixture;
        fixture.friction = 0.4f;
        // A rigidbody's own mass of 1 over the link's area.
        fixture.density = 1.0f / (kLinkSize.x * kLinkSize.y);
        fixture.shape = &linkShape;
        for (int32_t chain = 0; chain < kChainCount; ++chain)
        {
            b2Body* previous = ground;
            for (int32_t link = 0; link < kLinksPerChain; ++link)
            {
                b2BodyDef def;
                def.type = b2_dynamicBody;
                def.position = LinkCentre(chain, link);
                def.angularDamping = 0.05f;
                b2Body* body = world->CreateBody(&def);
                body->CreateFixture(&fixture);
                b2RevoluteJointDef joint;
                joint.Initialize(body, previous, def.position - b2Vec2(0.5f, 0.0f));
                world->CreateJoint(&joint);
                previous = body;
            }
        }
        state.ResumeTiming();
        for (int32_t step = 0; step < kChainSteps; ++step)
            world->Step(kStepLength, 8, 3);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}

// A wavy ring of 200 points around a hole of 50.
constexpr int32_t kOutlinePoints = 200;
constexpr int32_t kHolePoints = 50;

dynamic_array<Vector2f> Ring(int32_t count, float radius, float wave)
{
    dynamic_array<Vector2f> points(kMemTempAlloc);
    for (int32_t i = 0; i < count; ++i)
    {
        const float angle = 6.2831855f * float(i) / float(count);
        const float r = radius + (i % 2 ? wave : 0.0f);
        points.push_back(Vector2f(r * std::cos(angle), r * std::sin(angle)));
    }
    return points;
}

void BM_PolygonRebuild(benchmark::State& state)
{
    GetLayer();
    Kolvi::GameObject& object = CreateGameObject("Outline", {"Transform", "PolygonCollider2D"});
    PolygonCollider2D& polygon = *object.QueryComponent<PolygonCollider2D>();
    polygon.GetPaths() = {Ring(kOutlinePoints, 10.0f, -0.5f), Ring(kHolePoints, 4.0f, 0.0f)};
    Physics2DManager& manager = *GetPhysics2DManager();
    for (auto _ : state)
    {
        polygon.Recreate(true, nullptr);
        // The library keeps every new fixture in a list that only a step empties, and scans it
        // for each fixture destroyed: rebuilds are a step apart in a game, so they are here.
        state.PauseTiming();
        manager.Step(0.0f);
        state.ResumeTiming();
    }
    state.counters["fixtures"] = benchmark::Counter(double(polygon.GetFixtures().size()));
    DestroyGameObjectHierarchy(object);
}

void BM_TessellateAlone(benchmark::State& state)
{
    const dynamic_array<Vector2f> outline = Ring(kOutlinePoints, 10.0f, -0.5f);
    const dynamic_array<Vector2f> hole = Ring(kHolePoints, 4.0f, 0.0f);
    int pieces = 0;
    for (auto _ : state)
    {
        TESStesselator* tessellator = tessNewTess(nullptr);
        tessAddContour(tessellator, 2, outline.data(), int(sizeof(Vector2f)), int(outline.size()));
        tessAddContour(tessellator, 2, hole.data(), int(sizeof(Vector2f)), int(hole.size()));
        tessTesselate(tessellator, 0, TESS_POLYGONS, 8, 2, nullptr);
        pieces = tessGetElementCount(tessellator);
        tessDeleteTess(tessellator);
    }
    state.counters["pieces"] = benchmark::Counter(double(pieces));
}

// A field of the effector class 400 wide and 100 high whose box is a trigger used by it, and
// the boxes in rows of 50 inside it, 2 apart (without gravity they never touch), the top row on
// the line y = 0 (the buoyancy's surface), stepped once so that every box is recorded. Gravity
// off for the area's boxes.
struct EffectorScene
{
    template <class Effector>
    Effector& Make(int32_t count, bool gravity)
    {
        Kolvi::GameObject& field = CreateGameObject("Field", {"Transform", "BoxCollider2D"});
        objects.push_back(&field);
        BoxCollider2D& area = *field.QueryComponent<BoxCollider2D>();
        Effector& effector = *static_cast<Effector*>(AddComponentOfClass(field, Effector::kClassID));
        area.SetSize(Vector2f(400.0f, 100.0f));
        area.SetIsTrigger(true);
        area.SetUsedByEffector(true);
        area.Recreate(true, nullptr);
        for (int32_t i = 0; i < count; ++i)
        {
            const b2Vec2 position(2.0f * float(i % 50) - 50.0f, -2.0f * float(i / 50));
            Kolvi::GameObject& box = MakeBox("Box", position, Vector2f(1.0f, 1.0f), true);
            box.QueryComponent<Rigidbody2D>()->SetGravityScale(gravity ? 1.0f : 0.0f);
            bodies.push_back(box.QueryComponent<Rigidbody2D>()->GetBody());
            objects.push_back(&box);
        }
        GetPhysics2DManager()->Step(kStepLength);
        return effector;
    }
    ~EffectorScene()
    {
        for (Kolvi::GameObject* object : objects)
            DestroyGameObjectHierarchy(*object);
    }
    static Kolvi::Component* AddComponentOfClass(Kolvi::GameObject& object, int32_t classID)
    {
        std::string error;
        return ProduceAndAttachComponent(object, classID, error);
    }
    std::vector<Kolvi::GameObject*> objects;
    std::vector<b2Body*> bodies;
};

void BM_AreaEffectorApplyEffects(benchmark::State& state)
{
    GetLayer();
    EffectorScene scene;
    AreaEffector2D& area = scene.Make<AreaEffector2D>(kBoxCount, false);
    for (auto _ : state)
        area.ApplyEffects(kStepLength);
    state.counters["records"] = benchmark::Counter(double(area.GetContacts().size()));
}

void BM_AreaForcesByAPlainLoop(benchmark::State& state)
{
    GetLayer();
    EffectorScene scene;
    scene.Make<AreaEffector2D>(kBoxCount, false);
    const b2Vec2 force(10.0f, 0.0f);
    for (auto _ : state)
        for (b2Body* body : scene.bodies)
            body->ApplyForce(force, body->GetWorldCenter(), true);
}

constexpr int32_t kFloatingBoxCount = 500;

void BM_BuoyancyEffectorApplyEffects(benchmark::State& state)
{
    GetLayer();
    EffectorScene scene;
    BuoyancyEffector2D& pool = scene.Make<BuoyancyEffector2D>(kFloatingBoxCount, true);
    b2World& world = *GetWorld2D();
    for (auto _ : state)
    {
        state.PauseTiming();
        world.Step(kStepLength, 8, 3);
        state.ResumeTiming();
        pool.ApplyEffects(kStepLength);
    }
    state.counters["records"] = benchmark::Counter(double(pool.GetContacts().size()));
}

void BM_BuoyancyWorldStep(benchmark::State& state)
{
    GetLayer();
    EffectorScene scene;
    BuoyancyEffector2D& pool = scene.Make<BuoyancyEffector2D>(kFloatingBoxCount, true);
    b2World& world = *GetWorld2D();
    for (auto _ : state)
    {
        world.Step(kStepLength, 8, 3);
        state.PauseTiming();
        pool.ApplyEffects(kStepLength);
        state.ResumeTiming();
    }
}
} // namespace

BENCHMARK(BM_AreaEffectorApplyEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AreaForcesByAPlainLoop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuoyancyEffectorApplyEffects)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BuoyancyWorldStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HingeChainsThroughTheManager)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_HingeChainsInALibraryWorld)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PolygonRebuild)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TessellateAlone)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PileThroughTheManager)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileInALibraryWorld)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RaysThroughTheManager)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaysInALibraryWorld)->Unit(benchmark::kMillisecond);
