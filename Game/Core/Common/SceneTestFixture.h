#pragma once
// A test in the running engine with the game's and the widget layer's classes: scene objects are
// made through the script API, and components added to them wake and start as in a scene.
#include <gtest/gtest.h>

#include "Game/Core/Common/GameAssembly.h"
#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "UI/Events/UIBehaviourBase.h"

namespace GameCore
{
class SceneTest : public ::testing::Test
{
protected:
    SceneTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, KolviEngine::UI::kUIAssembly, kGameAssembly});
    }
    // The objects are destroyed whole first, as a scene does, so each component's disable still
    // finds its object's other components.
    ~SceneTest() override
    {
        for (const sr::Ref<KolviEngine::GameObject>& object : m_Objects)
            if (object)
                KolviEngine::Object::DestroyImmediate(object.Get());
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }
    sr::Ref<KolviEngine::GameObject> NewObject(const char* name)
    {
        const sr::Ref<sr::String> text = sr::String::FromUtf8(name);
        m_Objects.push_back(KolviEngine::GameObject::Create(text.Get()));
        return m_Objects.back();
    }
    // A new object of that name under the parent.
    sr::Ref<KolviEngine::GameObject> NewChild(KolviEngine::GameObject* parent, const char* name)
    {
        sr::Ref<KolviEngine::GameObject> child = NewObject(name);
        child->get_transform()->SetParent(parent->get_transform().Get(), false);
        return child;
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterCanvasClasses(registry);
    }
    // First made and last gone, as the engine test's: a stand-in a test registers goes with it
    // (the engine's own calls are registered again as each test starts).
    sr::InternalCallTableScope m_InternalCalls;
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    ScriptApiTesting::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    sr::Vector<sr::Ref<KolviEngine::GameObject>> m_Objects;
};
} // namespace GameCore
