// The component utilities in the running engine: scene objects made through the script API.
#include <gtest/gtest.h>

#include <vector>

#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace GameCore
{
namespace
{
class ComponentUtilTest : public ::testing::Test
{
protected:
    ComponentUtilTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, kGameAssembly});
    }
    ~ComponentUtilTest() override
    {
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    static sr::Ref<KolviEngine::GameObject> NewObject(const char* name)
    {
        const sr::Ref<sr::String> text = sr::String::FromUtf8(name);
        return KolviEngine::GameObject::Create(text.Get());
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    ScriptApiTesting::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
};

TEST_F(ComponentUtilTest, TheRelayIsAddedOnceAndItsSlotsCallBackWithItsObject)
{
    const sr::Ref<KolviEngine::GameObject> object = NewObject("relay");
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::GetOrAddComponent(object.Get());
    ASSERT_TRUE(relay);
    EXPECT_EQ(ComponentUtil::GetOrAddComponent(object.Get()).Get(), relay.Get());

    std::vector<std::pair<int, KolviEngine::GameObject*>> calls;
    const auto callback = [&calls](int label) {
        return ObjectCallback::FromLambda([&calls, label](sr::Ref<KolviEngine::GameObject> from) { calls.emplace_back(label, from.Get()); });
    };
    relay->Callback(PointerEventRelay::Click) = callback(1);
    relay->Callback(PointerEventRelay::Click) = callback(2); // assigning replaces
    relay->Combine(PointerEventRelay::Up, callback(3).Get());
    relay->Combine(PointerEventRelay::Up, callback(4).Get());
    relay->OnPointerClick(nullptr);
    relay->OnPointerUp(nullptr);
    relay->OnPointerEnter(nullptr); // an unset slot does nothing
    const std::vector<std::pair<int, KolviEngine::GameObject*>> expected = {
        {2, object.Get()}, {3, object.Get()}, {4, object.Get()}};
    EXPECT_EQ(calls, expected);
    relay->ClearCallbacks();
    relay->OnPointerClick(nullptr);
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(ComponentUtilTest, APersistentObjectKeepsOnlyItsOwnObjectAcrossSceneLoads)
{
    CreateRuntimeSceneManager();
    const sr::Ref<KolviEngine::GameObject> kept = NewObject("kept"), other = NewObject("other");
    const sr::Ref<sr::Object> added = kept->AddComponent(sr::TypeOf<PersistentObject>());
    ASSERT_TRUE(sr::Cast<PersistentObject>(added));
    EXPECT_EQ(GetRuntimeSceneManager()->GetDontDestroyOnLoadList(), std::vector<int32_t>{kept->GetInstanceID()})
        << "adding the component wakes it";
    DestroyRuntimeSceneManager();
}

TEST_F(ComponentUtilTest, AChildUnderAScaledAndRotatedParentSitsAtItsOriginWithAResetTransform)
{
    const sr::Ref<KolviEngine::GameObject> parent = NewObject("parent");
    const sr::Ref<KolviEngine::Transform> parentTransform = parent->get_transform();
    parentTransform->set_localPosition(KolviEngine::Vector3(3, 4, 5));
    parentTransform->set_localScale(KolviEngine::Vector3(2, 2, 2));
    parentTransform->set_localEulerAngles(KolviEngine::Vector3(0, 90, 0));
    const sr::Ref<sr::String> name = sr::String::FromUtf8("child");
    const sr::Ref<PointerEventRelay> relay = ComponentUtil::CreateChild<PointerEventRelay>(parentTransform.Get(), name.Get());
    ASSERT_TRUE(relay);
    const sr::Ref<KolviEngine::Transform> child = relay->get_transform();
    EXPECT_EQ(child->get_parent().Get(), parentTransform.Get());
    const KolviEngine::Vector3 position = child->get_position(), local = child->get_localPosition(),
                               scale = child->get_localScale(), angles = child->get_localEulerAngles();
    EXPECT_NEAR(position.x, 3, 1e-4);
    EXPECT_NEAR(position.y, 4, 1e-4);
    EXPECT_NEAR(position.z, 5, 1e-4);
    EXPECT_NEAR(local.x * local.x + local.y * local.y + local.z * local.z, 0, 1e-8);
    EXPECT_NEAR(scale.x, 1, 1e-5);
    EXPECT_NEAR(scale.y, 1, 1e-5);
    EXPECT_NEAR(scale.z, 1, 1e-5);
    EXPECT_NEAR(angles.x * angles.x + angles.y * angles.y + angles.z * angles.z, 0, 1e-6);
    EXPECT_EQ(ComponentUtil::EmptyText()->Length(), 0);
}
} // namespace
} // namespace GameCore
