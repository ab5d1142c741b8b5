#pragma once
// The fixture of the behaviour, delayed-call and frame tests: the object model with the
// script-behaviour stand-in and a counting behaviour (class 39) registered, a frame driver, and
// script classes whose methods log "<class>.<method>" and then run the test's action for it.
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/FrameDriver.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/ScriptBehaviourStandIn.h"

using Kolvi::GameObject;
using StandIn::ScriptClass;
using StandIn::UserBehaviour;

// Counts its joins, leaves and updates (each update runs onUpdate, if any); joins the per-frame
// list with order 0.
class CountingBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS_WITH_ID(CountingBehaviour, Behaviour, 39, false)
public:
    CountingBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    int adds = 0;
    int removes = 0;
    int updates = 0;
    std::function<void()> onUpdate;
    UpdateListNode& UpdateNode() { return m_Node; }
    void Update() override
    {
        ++updates;
        if (onUpdate)
            onUpdate();
    }

protected:
    ~CountingBehaviour() override = default;
    void AddToManager() override
    {
        ++adds;
        GetBehaviourManager().AddBehaviour(m_Node, 0);
    }
    void RemoveFromManager() override
    {
        ++removes;
        BaseBehaviourManager::RemoveBehaviour(m_Node);
    }

private:
    UpdateListNode m_Node{this};
};

inline void RegisterTestBehaviours(ClassRegistry& registry)
{
    RegisterScriptBehaviourStandIn(registry);
    RegisterClassCallbacksOf<CountingBehaviour>(registry);
}
class BehaviourTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // A made object a test parented under another would go with its parent's hierarchy: detach
        // every one first, so each is destroyed exactly once.
        for (GameObject* gameObject : m_GameObjects)
            gameObject->QueryTransform()->SetParent(nullptr);
        for (GameObject* gameObject : m_GameObjects)
            DestroyGameObjectHierarchy(*gameObject);
    }

    GameObject& MakeGameObject(const char* name)
    {
        GameObject& gameObject = CreateGameObject(name, {"Transform"});
        m_GameObjects.push_back(&gameObject);
        return gameObject;
    }

    CountingBehaviour& AddCounting(GameObject& gameObject)
    {
        std::string error;
        return *static_cast<CountingBehaviour*>(ProduceAndAttachComponent(gameObject, 39, error));
    }

    // A class whose every update method logs "<name>.<method>" and runs the action, if any.
    ScriptClass& MakeScript(const std::string& name, int32_t order, std::vector<std::string> methodNames = {"Update"})
    {
        ScriptClass& script = m_Scripts.emplace_back();
        script.name = name;
        script.executionOrder = order;
        for (const std::string& method : methodNames)
            script.methods[method] = [this, name, method](UserBehaviour& self, ScriptingObjectPtr) {
                m_Log.push_back(name + "." + method);
                // A copy runs: an action may clear the table, itself included.
                if (auto found = m_Actions.find(name + "." + method); found != m_Actions.end())
                {
                    const std::function<void(UserBehaviour&)> action = found->second;
                    action(self);
                }
            };
        return script;
    }

    UserBehaviour& AddScript(const std::string& name, int32_t order, std::vector<std::string> methodNames = {"Update"})
    {
        ScriptClass& script = MakeScript(name, order, std::move(methodNames));
        UserBehaviour& behaviour = StandIn::AddScriptBehaviour(MakeGameObject(name.c_str()), script);
        m_Behaviours[name] = &behaviour;
        return behaviour;
    }

    std::vector<std::string> TakeLog() { return std::exchange(m_Log, {}); }

    ObjectModelEnvironment m_Environment{&RegisterTestBehaviours};
    FrameDriver m_Frames;
    std::vector<GameObject*> m_GameObjects;
    std::deque<ScriptClass> m_Scripts;
    std::map<std::string, UserBehaviour*> m_Behaviours;
    std::map<std::string, std::function<void(UserBehaviour&)>> m_Actions;
    std::vector<std::string> m_Log;
};

