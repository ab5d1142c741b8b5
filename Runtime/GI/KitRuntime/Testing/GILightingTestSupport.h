/*
 * Sets up and tears down the engine state that GI lighting tests need, and offers helpers to add
 * lights and scene settings to it. The class registry comes up first through a member, then the
 * constructor body adds the device, the names, the shader language and the halo manager. Objects
 * made by the helpers are not freed by the tests: the destructor destroys them while the systems
 * they may rely on are still up.
 */
#pragma once
// The GI runtime tests' scene: the lighting classes on the recording device, render settings and
// lightmap settings installed as the active scene's managers, lights on game objects.
#include <gtest/gtest.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/HaloManager.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

inline void RegisterGILightingTestClasses(ClassRegistry& registry)
{
    RegisterTextureClasses(registry);
    RegisterShaderClasses(registry);
    RegisterPlayerManagerClasses(registry);
    RegisterLightingClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLightmapSettingsClasses(registry);
}

// The lighting classes and the recording device for one test; the managers table is emptied and
// every object destroyed at the end.
class GILightingEnvironment
{
public:
    GILightingEnvironment()
    {
        // The device comes first here and goes last in the destructor, so it outlasts everything
        // set up after it.
        SetGfxDevice(new RecordingGfxDevice(kGfxRendererOpenGLES3x));
        GetClassRegistry()->CallClassPostInitializers();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        InitializeHaloManager();
    }
    ~GILightingEnvironment()
    {
        // Emptied before the objects are destroyed, so that no slot is left pointing at a dead
        // manager.
        GetManagerTable() = ManagerTable();
        DestroyAllLiveObjects();
        CleanupHaloManager();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        DestroyGfxDevice();
    }
    GILightingEnvironment(const GILightingEnvironment&) = delete;
    GILightingEnvironment& operator=(const GILightingEnvironment&) = delete;

    static RenderSettings& InstallRenderSettings()
    {
        RenderSettings& settings = *CreateObject<RenderSettings>(kMemBaseObject);
        // Brings the settings to their defaults before the scene can see them through the manager
        // slot.
        settings.Reset();
        SetManagerAt(kRenderSettingsSlot, &settings);
        return settings;
    }
    static LightmapSettings& InstallLightmapSettings()
    {
        LightmapSettings& settings = *CreateObject<LightmapSettings>(kMemBaseObject);
        settings.Reset();
        SetManagerAt(kLightmapSettingsSlot, &settings);
        return settings;
    }
    static Light& NewLight(int32_t type, const Vector3f& position = Vector3f(0.0f, 0.0f, 0.0f))
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Lamp", {"Transform", "Light"});
        Light& light = *gameObject.QueryComponent<Light>();
        // The type is written straight into the shared data, before the light is placed and handed
        // to the test.
        Edit(light, [&](SharedLightData& data) { data.m_Type = type; });
        TransformOf(light).SetPosition(position);
        return light;
    }
    static Transform& TransformOf(Light& light) { return *light.GetGameObjectPtr()->QueryTransform(); }
    // Writes the light's settings directly, as a loaded file would.
    template <class Change>
    static void Edit(Light& light, Change change)
    {
        // GetLightData returns a const reference, so the cast is needed to write. No setter runs,
        // so a test that depends on a setter's further effects must call that setter instead.
        change(const_cast<SharedLightData&>(light.GetLightData()));
    }

private:
    // As a member it is built before the constructor's body, which already uses the class
    // registry, and destroyed after the destructor's body.
    ObjectModelEnvironment m_Environment{&RegisterGILightingTestClasses};
};

// The test framework makes a new fixture object for each test, so every test starts with a fresh
// environment.
class GILightingTest : public ::testing::Test, public GILightingEnvironment
{
};
