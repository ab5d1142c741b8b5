#pragma once
// Test support: the running engine with the widget layer's assembly and a test's own, and game
// objects the test makes, destroyed whole at its end as a scene does (so each component's disable
// still finds its object's other components); what a test queued for rebuild is run first.
#include <string>
#include <utility>
#include <vector>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "UI/Events/EventSystem.h"
#include "UI/Graphics/CanvasUpdateRegistry.h"
#include "UI/Testing/FakeInput.h"
#include "UI/Testing/TestSprites.h"

namespace KolviEngine::UI::Testing {

class UITest : public ScriptApiTesting::EngineTest
{
protected:
    explicit UITest(const char* testAssembly,
                    ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterSpriteClasses)
        : UITest(std::vector<std::string>{testAssembly}, registerClasses)
    {
    }
    // With several script assemblies of the test's (the widget layer's comes first).
    UITest(std::vector<std::string> testAssemblies, ObjectModelEnvironment::ExtraRegistration registerClasses)
        : EngineTest(registerClasses, WithWidgetAssembly(std::move(testAssemblies)))
    {
        InstallFakeInput();
    }
    static std::vector<std::string> WithWidgetAssembly(std::vector<std::string> assemblies)
    {
        assemblies.insert(assemblies.begin(), kUIAssembly);
        return assemblies;
    }
    ~UITest() override
    {
        // Nothing a test queued waits for the next test.
        CanvasUpdateRegistry::instance().PerformUpdate();
        for (const sr::Ref<GameObject>& object : m_Objects)
            if (object)
                Object::DestroyImmediate(object.Get());
        EventSystem::set_current(nullptr);
    }
    GameObject* NewObject(const char* name, GameObject* parent = nullptr)
    {
        m_Objects.emplace_back(NewGameObject(name));
        GameObject* object = m_Objects.back().Get();
        if (parent)
            TransformOf(object)->SetParent(TransformOf(parent));
        return object;
    }
    // An object whose transform is a rectangle, under `parent` when given.
    GameObject* NewRectObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object = NewObject(name);
        object->AddComponent<RectTransform>();
        if (parent)
            TransformOf(object)->SetParent(TransformOf(parent));
        return object;
    }
    static RectTransform* RectOf(GameObject* object) { return sr::As<RectTransform>(TransformOf(object)); }
    template <class T>
    sr::Ref<T> NewComponent(const char* objectName)
    {
        return NewObject(objectName)->AddComponent<T>();
    }

    sr::Vector<sr::Ref<GameObject>> m_Objects;
};

} // namespace KolviEngine::UI::Testing
