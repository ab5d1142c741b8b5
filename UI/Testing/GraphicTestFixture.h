#pragma once
// Test support for graphics on real canvases: canvas objects, graphics with their canvas renderers
// placed from their parent's lower-left corner (so canvas units are the parent's), a material of a
// shader with the UI stencil properties, and one frame of the canvas hooks.
#include <string>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Canvas/Canvas.h"
#include "Runtime/Canvas/CanvasManager.h"
#include "Runtime/Canvas/CanvasRenderer.h"
#include "Runtime/Core/Behaviours/ScriptMessages.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/ScriptingRuntimeInterface.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "ScriptAPI/InternalCalls.h"
#include "ScriptAPI/UI/UIShaderProperties.h"
#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Testing/UITestFixture.h"

namespace KolviEngine::UI::Testing {

inline void RegisterGraphicTestClasses(ClassRegistry& registry)
{
    RegisterSpriteClasses(registry);
    RegisterShaderClasses(registry);
    RegisterCameraClasses(registry);
    RegisterCanvasClasses(registry);
}

// A shader whose properties are the UI shader's, less any named in `without`.
inline std::string StencilShaderText(const std::string& without = "")
{
    using namespace UIShaderProperties;
    std::string properties;
    for (const char* name : {kStencilRef, kStencilOp, kStencilComp, kStencilReadMask, kStencilWriteMask, kColorMask,
                             kAlphaClip})
        if (without != name)
            properties += std::string("  ") + name + " (\"" + name + "\", Float) = 0\n";
    return "Shader \"Test/Stencil\" {\n Properties {\n" + properties +
           " }\n SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } "
           "}\n}\n";
}

// Places the rectangle (x, y, width, height) from its parent's lower-left corner.
inline void PlaceFromLowerLeft(RectTransform* rect, float x, float y, float width, float height)
{
    Vector2 zero(0, 0), position(x, y), size(width, height);
    InternalCalls::RectTransform_INTERNAL_set_anchorMin(rect, &zero);
    InternalCalls::RectTransform_INTERNAL_set_anchorMax(rect, &zero);
    InternalCalls::RectTransform_INTERNAL_set_pivot(rect, &zero);
    InternalCalls::RectTransform_INTERNAL_set_anchoredPosition(rect, &position);
    InternalCalls::RectTransform_INTERNAL_set_sizeDelta(rect, &size);
}

class GraphicTest : public UITest
{
protected:
    explicit GraphicTest(const char* testAssembly,
                         ObjectModelEnvironment::ExtraRegistration registerClasses = &RegisterGraphicTestClasses)
        : GraphicTest(std::vector<std::string>{testAssembly}, registerClasses)
    {
    }
    GraphicTest(std::vector<std::string> testAssemblies, ObjectModelEnvironment::ExtraRegistration registerClasses)
        : UITest(std::move(testAssemblies), registerClasses)
    {
        // Materials read their shaders' properties through these.
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
    }

    // A screen-space canvas.
    GameObject* NewCanvas(const char* name, GameObject* parent = nullptr)
    {
        GameObject* object = NewRectObject(name, parent);
        object->AddComponent<Canvas>();
        if (::CanvasManager* manager = GetCanvasManager())
            manager->UpdateCanvasRectTransforms();
        return object;
    }
    // The rectangle (x, y, width, height) from the parent's lower-left corner.
    static void Place(GameObject* object, float x, float y, float width, float height)
    {
        PlaceFromLowerLeft(RectOf(object), x, y, width, height);
    }
    template <class G = MaskedGraphic>
    sr::Ref<G> NewGraphic(const char* name, GameObject* parent)
    {
        GameObject* object = NewRectObject(name, parent);
        object->AddComponent<CanvasRenderer>();
        return object->AddComponent<G>();
    }
    // The rebuild and the canvases' batching of one frame (which forgets which renderers moved).
    static void Frame()
    {
        CanvasUpdateRegistry::instance().PerformUpdate();
        if (::CanvasManager* manager = GetCanvasManager())
            manager->WillRenderCanvases();
    }
    static sr::Ref<Material> NewStencilMaterial(const std::string& without = "")
    {
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        shader->SetText(StencilShaderText(without));
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        material->SetName("stencil base");
        return sr::Ref<Material>(static_cast<Material*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(material))));
    }
    template <class Engine>
    static Engine& EngineOf(KolviEngine::Object* twin)
    {
        return RequireEngineObject<Engine>(twin);
    }
};

} // namespace KolviEngine::UI::Testing
