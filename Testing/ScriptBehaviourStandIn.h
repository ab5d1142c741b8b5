#pragma once
// A stand-in for the script behaviour (class 114, "UserBehaviour") for the tests of modules below
// the scripting bridge, which holds the real one: a script class is a name, an execution order and a table of methods by
// name. Binding a class caches its Update, FixedUpdate and LateUpdate; the behaviour joins
// exactly the update lists whose method the class has, with the class's execution order, and a
// class with "Start" (or "Main") queues the first Start as a delayed call (mode 7, delay -10)
// when it joins, if the delayed-call manager exists; leaving cancels that call.
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

class ClassRegistry;

namespace StandIn
{
class UserBehaviour;

struct ScriptClass
{
    using Method = std::function<void(UserBehaviour& self, ScriptingObjectPtr argument)>;

    std::string name;
    int32_t executionOrder = 0;
    std::map<std::string, Method, std::less<>> methods;

    // Null when the class has no method of that name.
    const Method* FindMethod(std::string_view methodName) const;
};

class UserBehaviour : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(UserBehaviour, Behaviour)
public:
    UserBehaviour(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Binds the class (not owned; it outlives the behaviour). A registered behaviour leaves its
    // lists and joins those of the new class.
    void SetScript(const ScriptClass* script);
    const ScriptClass* GetScript() const { return m_Script; }
    int32_t GetScriptExecutionOrder() const override { return m_Script ? m_Script->executionOrder : 0; }

    void Update() override { Call(m_UpdateMethod); }
    void FixedUpdate() override { Call(m_FixedUpdateMethod); }
    void LateUpdate() override { Call(m_LateUpdateMethod); }

protected:
    ~UserBehaviour() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    void Call(const ScriptClass::Method* method)
    {
        if (method)
            (*method)(*this, nullptr);
    }
    const ScriptClass::Method* FindStartMethod() const;
    static void CallStart(Object* object, void* userData);

    const ScriptClass* m_Script = nullptr;
    const ScriptClass::Method* m_UpdateMethod = nullptr;
    const ScriptClass::Method* m_FixedUpdateMethod = nullptr;
    const ScriptClass::Method* m_LateUpdateMethod = nullptr;
    bool m_DidStart = false;
    UpdateListNode m_UpdateNode{this};
    UpdateListNode m_FixedUpdateNode{this};
    UpdateListNode m_LateUpdateNode{this};
};

// Produces a stand-in behaviour on the game object, binds the class and wakes it (so an enabled
// behaviour of an active game object is registered at once).
UserBehaviour& AddScriptBehaviour(Kolvi::GameObject& gameObject, const ScriptClass& script);
} // namespace StandIn

// Registers the stand-in under class 114.
void RegisterScriptBehaviourStandIn(ClassRegistry& registry);
