#pragma once
// What the drawing benchmarks with the built-in shaders share: the OpenGL ES device, a player data
// folder of the content writer's built-in shaders loaded through the persistent manager, and the
// global pass context. Null device: no OpenGL ES here.
#include <filesystem>
#include <string>

#include <unistd.h>

#include "Content/BuiltinResourcesTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GUIElement.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GLES/GLESDeviceScope.h"
#include "Runtime/Meshes/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Testing/ObjectModelEnvironment.h"

inline void RegisterBuiltinShaderBenchmarkClasses(ClassRegistry& registry)
{
    RegisterLoadingClasses(registry);
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterCameraClasses(registry);
    RegisterRendererClasses(registry);
    RegisterGUIElementClasses(registry);
}

class BuiltinShadersBenchmarkSetup
{
public:
    // The registration may add classes to the drawing classes above.
    // The edit adds to the player data after the built-in shaders; the managers of the slots' bits load.
    explicit BuiltinShadersBenchmarkSetup(
        ObjectModelEnvironment::ExtraRegistration registration = &RegisterBuiltinShaderBenchmarkClasses,
        void (*editPlayerData)(PlayerDataDescription&) = nullptr, uint32_t managerSlots = 1u << kScriptMapperSlot)
    {
        m_Root = (std::filesystem::temp_directory_path() / ("kolvi_shader_benchmark_" + std::to_string(getpid())))
                     .string();
        std::filesystem::create_directories(m_Root + "/Data");
        CreateFileSystem();
        m_Environment = std::make_unique<ObjectModelEnvironment>(registration);
        InitializeManagerClassIDs();
        CreatePersistentManager();
        RunInitCallbacks();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        InstallGenericDynamicVBOFactory();
        m_Device = std::make_unique<glestest::DeviceScope>();
        PlayerDataDescription description;
        m_Loaded = m_Device->Get() && AddBuiltinShaderSet(description).empty();
        if (m_Loaded && editPlayerData)
            editPlayerData(description);
        m_Loaded = m_Loaded && LoadPlayerDataWithBuiltinResources(description, m_Root + "/Data/", managerSlots).empty();
    }
    ~BuiltinShadersBenchmarkSetup()
    {
        m_Device.reset();
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        GetManagerTable() = ManagerTable();
        m_Environment.reset();
        DestroyFileSystem();
        DestroyBuiltinResources();
        SetDynamicVBOFactory(nullptr);
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        RunCleanupCallbacks();
        std::error_code ignored;
        std::filesystem::remove_all(m_Root, ignored);
    }
    BuiltinShadersBenchmarkSetup(const BuiltinShadersBenchmarkSetup&) = delete;
    BuiltinShadersBenchmarkSetup& operator=(const BuiltinShadersBenchmarkSetup&) = delete;

    // False without a device or when the shaders did not load.
    bool IsReady() const { return m_Loaded; }
    GfxDevice& Device() { return *m_Device->Get(); }

private:
    std::string m_Root;
    std::unique_ptr<ObjectModelEnvironment> m_Environment;
    std::unique_ptr<glestest::DeviceScope> m_Device;
    bool m_Loaded = false;
};
