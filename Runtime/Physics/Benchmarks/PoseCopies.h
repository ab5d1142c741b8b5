#pragma once
// For the benchmarks beside bare Bullet: one game object with a transform per Bullet body, each
// step's poses copied into them as the layer's write-back would. Main thread.
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Transform/Transform.h"

class PoseCopies
{
public:
    explicit PoseCopies(size_t count)
    {
        for (size_t index = 0; index < count; ++index)
            m_Shown.push_back(&CreateGameObject("Shown", {"Transform"}));
    }
    ~PoseCopies()
    {
        for (Kolvi::GameObject* shown : m_Shown)
            DestroyGameObjectHierarchy(*shown);
    }
    PoseCopies(const PoseCopies&) = delete;
    PoseCopies& operator=(const PoseCopies&) = delete;

    void CopyFrom(const std::vector<std::unique_ptr<btRigidBody>>& bodies)
    {
        for (size_t index = 0; index < m_Shown.size(); ++index)
        {
            const btTransform& pose = bodies[index]->getWorldTransform();
            const btVector3& p = pose.getOrigin();
            const btQuaternion q = pose.getRotation();
            m_Shown[index]->QueryTransform()->SetPositionAndRotation(Vector3f(p.x(), p.y(), p.z()),
                                                                    Quaternionf(q.x(), q.y(), q.z(), q.w()));
        }
    }
    Vector3f LastPosition() const { return m_Shown.back()->QueryTransform()->GetPosition(); }

private:
    std::vector<Kolvi::GameObject*> m_Shown;
};

// Times `steps` steps of a bare Bullet scene made fresh each iteration (untimed), each step's poses
// copied into game objects; `bodiesOf` names the scene's body list.
template <class BareScene, class BodiesOf>
void TimeBareStepsCopiedToTransforms(benchmark::State& state, int steps, float stepLength, BodiesOf bodiesOf)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        auto scene = std::make_unique<BareScene>();
        auto shown = std::make_unique<PoseCopies>(bodiesOf(*scene).size());
        state.ResumeTiming();
        for (int step = 0; step < steps; ++step)
        {
            scene->world.stepSimulation(stepLength, 0);
            shown->CopyFrom(bodiesOf(*scene));
        }
        state.PauseTiming();
        benchmark::DoNotOptimize(shown->LastPosition());
        shown.reset();
        scene.reset();
        state.ResumeTiming();
    }
}
