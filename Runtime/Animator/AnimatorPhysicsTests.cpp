// The walker's root motion into a non-kinematic rigidbody: the animator runs in the fixed steps,
// the body follows the walk's root path on a static floor and falls where the floor ends.
#include <gtest/gtest.h>

#include <optional>

#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/HumanoidWalkerTestSupport.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/PhysicsTestSupport.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"

namespace
{
void RegisterWalkerPhysicsClasses(ClassRegistry& registry)
{
    RegisterPhysicsTestClasses(registry);
    RegisterAnimatorClasses(registry);
}

// The floor's top is y 0 from z -1 to its end at z 3.
constexpr float kFloorEnd = 3;

class WalkerPhysicsTest : public PhysicsTimedTest
{
protected:
    WalkerPhysicsTest() : PhysicsTimedTest(&RegisterWalkerPhysicsClasses) {}

    void TearDown() override
    {
        DestroyAllLiveGameObjects();
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
        m_Walker.reset();
        if (m_Frictionless)
            Object::DestroySingle(m_Frictionless);
        PhysicsTimedTest::TearDown();
    }

    void DestroyAllLiveGameObjects()
    {
        for (Kolvi::GameObject* gameObject : m_Made)
            DestroyGameObjectHierarchy(*gameObject);
        m_Made.clear();
    }

    // A walker animating in the fixed steps on a frictionless box body that stands on the floor,
    // kept upright; gravity weight 1 (the walk has no vertical root motion to give).
    Rigidbody& WalkerOnTheFloor()
    {
        Kolvi::GameObject& floor = CreateGameObject("Floor", {"Transform", "BoxCollider"});
        floor.QueryComponent<BoxCollider>()->SetSize(Vector3f(4, 1, kFloorEnd + 1));
        floor.QueryTransform()->SetPosition(Vector3f(0, -0.5f, (kFloorEnd - 1) / 2));
        m_Made.push_back(&floor);

        m_Walker.emplace();
        Kolvi::GameObject& root = CreateGameObject("Walker", {"Transform", "Animator", "BoxCollider", "Rigidbody"});
        m_Made.push_back(&root);
        walkertest::MakeWalker(root, *m_Walker).SetUpdateMode(Animator::kUpdateAnimatePhysics);
        root.QueryComponent<Animator>()->SetApplyRootMotion(true);
        m_Frictionless = CreateObject<PhysicMaterial>(kMemBaseObject);
        m_Frictionless->AwakeFromLoad(kDefaultAwakeFromLoad);
        m_Frictionless->SetDynamicFriction(0);
        m_Frictionless->SetStaticFriction(0);
        m_Frictionless->SetFrictionCombine(physicskit::kCombineMin);
        BoxCollider& box = *root.QueryComponent<BoxCollider>();
        box.SetSize(Vector3f(0.4f, 1.8f, 0.4f));
        box.SetCenter(Vector3f(0, 0.9f, 0));
        box.SetMaterial(PPtr<PhysicMaterial>(m_Frictionless));
        Rigidbody& body = *root.QueryComponent<Rigidbody>();
        body.SetUseGravity(true);
        body.SetMass(60);
        body.SetConstraints(kFreezeRotations);
        return body;
    }

    // One 60 Hz frame as the player loop runs it: the fixed steps due (the animator's passes
    // around the physics step), then the frame's phases.
    void Frame()
    {
        m_Clock.Advance(1.0 / 60);
        m_Time->Update();
        DirectorManager& director = GetDirectorManager();
        bool first = true;
        while (m_Time->StepFixedTime())
        {
            if (first)
                GetPlayerLoopHooks().PhysicsRestoreTransforms();
            first = false;
            director.AdvanceFixedClocks();
            director.RunPhase(kDirectorPhaseFixedUpdate);
            GetPlayerLoopHooks().PhysicsFixedUpdate();
            director.RunPhase(kDirectorPhaseAfterFixedPhysics);
        }
        GetPlayerLoopHooks().PhysicsInterpolation();
        director.AdvanceFrameClocks();
        for (int32_t phase :
             {kDirectorPhaseUpdate, kDirectorPhasePreLegacyAnimation, kDirectorPhasePostLegacyAnimation})
            director.RunPhase(phase);
    }

    FakeClock m_Clock{10.0};
    FakeMachineClock m_MachineClock{m_Clock};
    std::optional<walkertest::WalkerAssets> m_Walker;
    PhysicMaterial* m_Frictionless = nullptr;
    std::vector<Kolvi::GameObject*> m_Made;
};
} // namespace

TEST_F(WalkerPhysicsTest, TheWalkersRootMotionMovesItsBodyAlongTheWalkAndLetsItFallOffTheFloorsEnd)
{
    Rigidbody& body = WalkerOnTheFloor();
    Animator& animator = *body.GetGameObject().QueryComponent<Animator>();
    Transform& root = *body.GetGameObject().QueryTransform();
    for (int32_t frame = 0; frame < 120; ++frame)
        Frame();
    ASSERT_NE(animator.GetGraph(), nullptr);
    const double walked = animator.GetGraph()->m_FrameData.m_Time;
    EXPECT_NEAR(walked, 2.0, 0.03) << "the fixed steps of 2 s";
    const float expected = humanoidwalker::kWalkSpeed * float(walked);
    EXPECT_NEAR(body.GetPosition().z, expected, 0.02f * expected) << "over " << walked << " s";
    EXPECT_NEAR(body.GetPosition().x, 0, 0.02f * expected);
    EXPECT_NEAR(body.GetPosition().y, 0, 0.01f) << "standing on the floor";
    EXPECT_NEAR(root.GetPosition().z, body.GetPosition().z, 0.03f) << "the transform follows the body";

    // The body's back edge leaves the floor's end at z 3.2, about 2.67 s in; by 3.5 s it falls
    // under the whole of gravity, still walking on.
    float previousFall = 0;
    for (int32_t frame = 120; frame < 210; ++frame)
    {
        Frame();
        if (frame >= 180)
        {
            // A frame without a fixed step (50 Hz steps in 60 Hz frames) leaves it as it was.
            EXPECT_LE(body.GetVelocity().y, previousFall) << "never slower, frame " << frame;
            previousFall = body.GetVelocity().y;
        }
    }
    const float fallingFor = 3.5f - (kFloorEnd + 0.2f) / humanoidwalker::kWalkSpeed;
    EXPECT_NEAR(body.GetVelocity().y, -9.81f * fallingFor, 0.1f * 9.81f * fallingFor);
    EXPECT_NEAR(body.GetVelocity().z, humanoidwalker::kWalkSpeed, 0.02f * humanoidwalker::kWalkSpeed);
    EXPECT_LT(body.GetPosition().y, -0.5f);
}
