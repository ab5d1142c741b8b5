#include "Runtime/Scripting/Behaviours/UserBehaviourPropertyBinding.h"

#include <gtest/gtest.h>

#include "Runtime/Animation/Binding/PropertyBindingCache.h"
#include "Runtime/Animator/AnimationModule.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/UserScript.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterBehaviourBindingClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
}

// The animation module's start comes before the class initialisers, as in the engine's start.
struct AnimationModuleScope
{
    AnimationModuleScope() { InitializeAnimationModule(); }
    ~AnimationModuleScope() { CleanupAnimationModule(); }
};

struct UserBehaviourPropertyBindingTest : ::testing::Test
{
    ~UserBehaviourPropertyBindingTest() override { DestroyAllLiveObjects(); }

    AnimationModuleScope module;
    ObjectModelEnvironment environment{&RegisterBehaviourBindingClasses};
};
} // namespace

TEST_F(UserBehaviourPropertyBindingTest, AnEnabledCurveSwitchesTheBehaviour)
{
    PropertyBindingCache& cache = *GetPropertyBindingCache();
    ASSERT_NE(cache.GetCustomBinding(UserBehaviourPropertyBinding::kBindingKind), nullptr);

    GenericBinding binding;
    cache.CreateGenericBinding("", kClassID_UserBehaviour, 0, "m_Enabled", false, binding);
    EXPECT_EQ(binding.customType, UserBehaviourPropertyBinding::kBindingKind);
    GenericBinding reference;
    cache.CreateGenericBinding("", kClassID_UserBehaviour, 0, "m_Enabled", true, reference);
    EXPECT_EQ(reference.customType, 0) << "reference curves are not the flag's";

    Kolvi::GameObject& holder = CreateGameObject("Holder", {"Transform", "UserBehaviour"});
    auto& behaviour = *holder.QueryComponent<UserBehaviour>();
    CurveTarget target;
    EXPECT_EQ(cache.BindFloatCurve(binding, *holder.QueryTransform(), target), kDiscreteValueClass);
    EXPECT_EQ(target.bound.targetObject, &behaviour);

    EXPECT_FALSE(WriteFloatValue(target, 0.0005f));
    EXPECT_FALSE(behaviour.GetEnabled());
    EXPECT_EQ(ReadFloatValue(target), 0.0f);
    EXPECT_FALSE(WriteFloatValue(target, 0.002f));
    EXPECT_TRUE(behaviour.GetEnabled());
    EXPECT_EQ(ReadFloatValue(target), 1.0f);
}

TEST_F(UserBehaviourPropertyBindingTest, ACurveOfAScriptDrivesTheBehaviourOfThatScript)
{
    LogCapture log;
    PropertyBindingCache& cache = *GetPropertyBindingCache();
    auto* first = CreateObject<UserScript>(kMemBaseObject);
    auto* second = CreateObject<UserScript>(kMemBaseObject);
    Kolvi::GameObject& holder = CreateGameObject("Holder", {"Transform"});
    AddComponentsByName(holder, {"UserBehaviour", "UserBehaviour"});
    auto& firstBehaviour = static_cast<UserBehaviour&>(holder.GetComponentAtIndex(1));
    auto& secondBehaviour = static_cast<UserBehaviour&>(holder.GetComponentAtIndex(2));
    firstBehaviour.SetScript(PPtr<UserScript>(first));
    secondBehaviour.SetScript(PPtr<UserScript>(second));

    GenericBinding binding;
    cache.CreateGenericBinding("", kClassID_UserBehaviour, second->GetInstanceID(), "m_Enabled", false, binding);
    CurveTarget target;
    ASSERT_EQ(cache.BindFloatCurve(binding, *holder.QueryTransform(), target), kDiscreteValueClass);
    EXPECT_EQ(target.bound.targetObject, &secondBehaviour);

    binding.script = PPtr<Object>(holder.GetInstanceID());
    CurveTarget none;
    EXPECT_EQ(cache.BindFloatCurve(binding, *holder.QueryTransform(), none), -1);
    EXPECT_EQ(none.kind, kCurveTargetUnbound);
}
