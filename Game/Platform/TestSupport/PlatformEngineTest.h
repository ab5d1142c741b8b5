#pragma once
// Test support: the object model, the twin and message bridges and the engine's and the platform
// library's script assemblies, for tests of the library's behaviours in the running engine.
#include <gtest/gtest.h>

#include "Game/Platform/Threads/HostBehaviours.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "ScriptAPI/EngineTestFixture.h"

namespace GamePlatform {

class PlatformEngineTest : public ScriptApiTesting::EngineTest
{
protected:
    PlatformEngineTest() : PlatformEngineTest(&RegisterClasses) {}
    // With further classes of the object model, registered by the given function (which calls
    // RegisterClasses too).
    explicit PlatformEngineTest(ObjectModelEnvironment::ExtraRegistration registerClasses)
        : EngineTest(registerClasses, {kPlatformAssembly})
    {
    }

    // How many loaded objects have the script class T.
    template <class T>
    static size_t LoadedCount()
    {
        const sr::Ref<sr::ArrayBase> found = KolviEngine::Object::FindObjectsOfType(sr::TypeOf<T>());
        return found ? found->Length() : 0;
    }
    // How many engine log messages hold the text.
    size_t Logged(const std::string& part) const
    {
        size_t count = 0;
        for (const auto& message : m_Log.GetMessages())
            count += message.message.find(part) != std::string::npos;
        return count;
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
    }
};

} // namespace GamePlatform
