#pragma once
// Test and benchmark support of animation events and of script curves' binding: the object
// model with script behaviours, an assembly manager that has loaded the engine's assembly and the
// caller's, and the script bridges installed, for one test; script behaviours of a class added to
// game objects.
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animationevents::testing
{
class EventScriptsEnvironment
{
public:
    // extra registers the caller's further classes.
    explicit EventScriptsEnvironment(const char* assemblyName, ObjectModelEnvironment::ExtraRegistration extra = nullptr)
        : m_ObjectModel((s_Extra = extra, &RegisterClasses))
    {
        sr::RegisterAllClasses();
        SetManagerAt(kAssemblyManagerSlot, CreateObject<AssemblyManager>(kMemBaseObject));
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly, assemblyName});
    }
    ~EventScriptsEnvironment()
    {
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
        if (Object* manager = GetManagerAt(kAssemblyManagerSlot))
            Object::DestroySingle(manager);
    }
    EventScriptsEnvironment(const EventScriptsEnvironment&) = delete;
    EventScriptsEnvironment& operator=(const EventScriptsEnvironment&) = delete;

    static UserBehaviour& AddScript(Kolvi::GameObject& gameObject, const sr::ClassInfo& scriptClass)
    {
        auto& behaviour = *CreateObject<UserBehaviour>(kMemBaseObject);
        behaviour.Reset();
        behaviour.SetEnabled(true);
        behaviour.SetClass(&scriptClass);
        gameObject.AddComponentInternal(&behaviour);
        return behaviour;
    }

private:
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterTextureClasses(registry);
        if (s_Extra)
            s_Extra(registry);
    }
    static inline ObjectModelEnvironment::ExtraRegistration s_Extra = nullptr;
    ObjectModelEnvironment m_ObjectModel;
};
} // namespace animationevents::testing
