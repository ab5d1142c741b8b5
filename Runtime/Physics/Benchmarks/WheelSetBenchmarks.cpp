// The suspension rays of 100 four-wheel bodies through the wheel-set registry's batch query,
// beside Bullet's own rayTest with its closest-hit callback for the same 400 rays on the same world.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletDynamics/Dynamics/btDiscreteDynamicsWorld.h>

#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/WheelCollider.h"
#include "Runtime/Physics/WheelSetRegistry.h"

namespace
{
constexpr int kVehicles = 100;
// Away from what the other benchmarks of the program build.
constexpr float kOriginX = 2000.0f;

struct SuspensionRay
{
    btVector3 from;
    btVector3 to;
};

// A floor and a 10 x 10 grid of box bodies, four default wheels each, made once; the rays the
// wheels cast (from the attachment point down by the travel and the radius).
const std::vector<SuspensionRay>& EnsureVehicles()
{
    static std::vector<SuspensionRay> rays;
    if (!rays.empty())
        return rays;
    GetPhysicsBenchmarkEngine();
    Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider"});
    floor.QueryTransform()->SetPosition({kOriginX + 25.0f, -0.5f, 25.0f});
    floor.QueryComponent<BoxCollider>()->SetSize({60, 1, 60});
    for (int vehicle = 0; vehicle < kVehicles; ++vehicle)
    {
        Kolvi::GameObject& body = CreateGameObject("Car", {"Transform", "Rigidbody", "BoxCollider"});
        body.QueryComponent<BoxCollider>()->SetSize({1.8f, 0.5f, 4.0f});
        body.QueryTransform()->SetPosition({kOriginX + 5.0f * float(vehicle % 10), 1.0f, 5.0f * float(vehicle / 10)});
        body.QueryComponent<Rigidbody>()->SetMass(1000);
        for (int wheel = 0; wheel < 4; ++wheel)
        {
            Kolvi::GameObject& object = CreateGameObject("Wheel", {"Transform"});
            object.QueryTransform()->SetParent(body.QueryTransform(), kSetParentNoOptions);
            object.QueryTransform()->SetLocalPosition({wheel % 2 ? 0.8f : -0.8f, -0.6f, wheel / 2 ? -1.5f : 1.5f});
            AddComponentsByName(object, {"WheelCollider"});
            const WheelCollider& collider = *object.QueryComponent<WheelCollider>();
            const Vector3f from = object.QueryTransform()->GetPosition();
            const float length = collider.GetScaledSuspensionDistance() + collider.GetScaledRadius();
            rays.push_back({btVector3(from.x, from.y, from.z), btVector3(from.x, from.y - length, from.z)});
        }
    }
    // The sets' filter words stamped once, as the first fixed step would.
    GetWheelSetRegistry().UpdateWheelSets(kTestStepLength, {0, -9.81f, 0});
    return rays;
}

void BM_SuspensionRaycastsThroughTheBatchQuery(benchmark::State& state)
{
    EnsureVehicles();
    WheelSetRegistry& registry = GetWheelSetRegistry();
    for (auto _ : state)
        registry.CastSuspensionRays();
    // The wheels on the floor after one more pass, read from the results the vehicle update writes.
    registry.UpdateWheelSets(kTestStepLength, {0, -9.81f, 0});
    int grounded = 0;
    for (const physicskit::VehicleNoDrive* wheelSet : registry.GetWheelSets())
        for (const physicskit::WheelQueryResult& result :
             static_cast<const Rigidbody*>(wheelSet->getRigidDynamicActor()->userData)->GetWheelResults())
            grounded += !result.isInAir;
    state.counters["grounded_wheels"] = double(grounded);
}

void BM_SuspensionRaysInBareBullet(benchmark::State& state)
{
    const std::vector<SuspensionRay>& rays = EnsureVehicles();
    const btDiscreteDynamicsWorld& world = GetKitScene()->world();
    int hits = 0;
    for (auto _ : state)
        for (const SuspensionRay& ray : rays)
        {
            btCollisionWorld::ClosestRayResultCallback closest(ray.from, ray.to);
            world.rayTest(ray.from, ray.to, closest);
            hits += closest.hasHit();
        }
    benchmark::DoNotOptimize(hits);
    state.counters["hits_per_pass"] = double(hits) / double(state.iterations());
}
} // namespace

BENCHMARK(BM_SuspensionRaycastsThroughTheBatchQuery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SuspensionRaysInBareBullet)->Unit(benchmark::kMicrosecond);
