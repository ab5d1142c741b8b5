#pragma once
// Test support for the shared effect components: the running engine with the game's classes and
// cameras, and frames run on a fake clock (1/60 s unless a test asks for another step) that both
// the frame time and the delayed calls follow; graphics, sprites and renderers as the widget
// layer's tests have them.
#include <gtest/gtest.h>

#include <atomic>

#include "Game/Core/Common/BlinkEffect.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Host/Tween/Tween.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/BoxCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"
#include "UI/Testing/GraphicTestFixture.h"
#include "UI/Testing/TestSprites.h"

namespace GameCore
{
inline void ExpectNearVector(const KolviEngine::Vector3& actual, const KolviEngine::Vector3& expected,
                             float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The game clock and time scale the engine's player would answer; the frames below set the clock.
inline std::atomic<float> g_EffectGameTime{0};
inline std::atomic<float> g_EffectTimeScale{1};
// The running test's frame clock, whose count the engine's player would answer.
inline const TimeManagerStandIn* g_EffectFrameClock = nullptr;

class EffectTest : public KolviEngine::UI::Testing::GraphicTest
{
protected:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    EffectTest() : EffectTest(std::vector<std::string>{}) {}
    // With the test's own assemblies after the game's and the tween kit's.
    explicit EffectTest(std::vector<std::string> moreAssemblies) : EffectTest(std::move(moreAssemblies), &RegisterClasses) {}
    // With classes of the test's own too; `registerClasses` calls `RegisterClasses` first.
    EffectTest(std::vector<std::string> moreAssemblies, ObjectModelEnvironment::ExtraRegistration registerClasses)
        : GraphicTest(WithGameAssemblies(std::move(moreAssemblies)), registerClasses)
    {
        g_EffectGameTime = 0;
        g_EffectTimeScale = 1;
        sr::RegisterInternalCall("KolviEngine.Time::get_time", +[] { return g_EffectGameTime.load(); });
        sr::RegisterInternalCall("KolviEngine.Time::get_timeScale", +[] { return g_EffectTimeScale.load(); });
        g_EffectFrameClock = &m_Frames.GetTime();
        sr::RegisterInternalCall("KolviEngine.Time::get_frameCount", +[] { return g_EffectFrameClock ? g_EffectFrameClock->frameCount : 0; });
    }
    ~EffectTest() override
    {
        g_EffectFrameClock = nullptr;
        ScriptApiTesting::g_FrameSeconds = 0;
        ScriptApiTesting::g_UnscaledFrameSeconds = 0;
    }
    static std::vector<std::string> WithGameAssemblies(std::vector<std::string> assemblies)
    {
        assemblies.insert(assemblies.begin(), {kGameAssembly, Tweening::kTweenAssembly});
        return assemblies;
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        // The graphic classes bring the scripting, user behaviour and mesh classes.
        KolviEngine::UI::Testing::RegisterGraphicTestClasses(registry);
        RegisterRendererClasses(registry);
        // The physics manager's class start-up starts the kit the colliders' shapes live in.
        RegisterPhysicsManagerClasses(registry);
        RegisterPhysicsClasses(registry);
    }
    void RunFrames(int count, double seconds = kFrameSeconds)
    {
        for (int i = 0; i < count; ++i)
        {
            ScriptApiTesting::g_FrameSeconds = float(seconds);
            ScriptApiTesting::g_UnscaledFrameSeconds = float(seconds);
            g_EffectGameTime = float(m_Frames.GetTime().frameTime + seconds);
            m_Frames.RunFrame(seconds);
        }
    }
    // A material whose shader has the blink sweep's property.
    static sr::Ref<KolviEngine::Material> BlinkLevelMaterial()
    {
        ::Shader* shader = CreateObject<::Shader>(kMemShader);
        shader->SetText(std::string("Shader \"Test/Blink\" {\n Properties {\n  ") + BlinkEffect::kLevelProperty +
                        " (\"Level\", Float) = 0\n }\n SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } "
                        "Program \"fp\" { SubProgram { \"\" } } } }\n}\n");
        ::Material* material = ::Material::CreateMaterial(shader, 0);
        return sr::Ref<KolviEngine::Material>(
            static_cast<KolviEngine::Material*>(reinterpret_cast<sr::Object*>(GetOrCreateScriptingObject(material))));
    }
    template<class T>
    static sr::Ref<T> Add(KolviEngine::GameObject* object)
    {
        return object->AddComponent<T>();
    }
    KolviEngine::GameObject* Child(KolviEngine::GameObject* parent, const char* name)
    {
        return NewObject(name, parent);
    }
    size_t ErrorCount(const char* text) const { return m_Log.CountMessage(text); }

    FrameDriver m_Frames;
};
} // namespace GameCore
