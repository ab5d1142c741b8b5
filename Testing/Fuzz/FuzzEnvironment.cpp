#include "Testing/Fuzz/FuzzEnvironment.h"

#include <unistd.h>

#include <filesystem>
#include <thread>

#include "Host/ScriptRuntime/Core/Reflect.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Navigation/NavMeshData.h"
#include "Runtime/Physics2D/Physics2DModule.h"
#include "Runtime/Player/Preferences/UserDefaults.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
struct FuzzEnvironment
{
    FuzzEnvironment()
    {
        std::filesystem::create_directories(GetFuzzScratchFolder());
        SetLibraryFolderPath(GetFuzzScratchFolder() + "/Library");
        SetStandardUserDefaults(&preferences);
        CreateFileSystem();
        GetFileSystem().AcquireMemoryFileSystem();
        CreateDirectory("mem:/fuzz");
        // As at engine start: the 2D physics manager before the classes initialise, so the world
        // the settings' class makes has it, and loaded rigidbodies and colliders a world to join.
        InitializePhysics2DModule();
        sr::RegisterAllClasses();
        objectModel = new ObjectModelEnvironment(&RegisterFuzzClasses);
        // The player always has a device: shaders, textures and meshes make and free their device
        // objects through it. The recording device stands in for OpenGL ES, which would tie a
        // run to the machine's driver.
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return int32_t(3); };
        SetGfxDeviceFactory([this](GfxDeviceRenderer renderer) -> std::unique_ptr<GfxDevice> {
            auto made = std::make_unique<RecordingGfxDevice>(renderer);
            device = made.get();
            return made;
        });
        InitializeGfxDevice(0);
        CreatePersistentManager();
        // The download cache reads its index on a thread of its own; loads take their
        // compression option from it.
        GetCachingManager().GetCurrentCache().WaitForIndex();
        GetPreloadManager().SetSleepFunction([](double) { std::this_thread::yield(); });
    }

    UserDefaults preferences{""};
    RecordingGfxDevice* device = nullptr;
    // Never destroyed: objects of the last input may still be alive when the process ends.
    ObjectModelEnvironment* objectModel = nullptr;
};
} // namespace

void RegisterFuzzClasses(ClassRegistry& registry)
{
    RegisterSerializeManagerClasses(registry);
    RegisterLoadingClasses(registry);
    RegisterSerializeAssetClasses(registry);
    AssetBundle::RegisterClass(registry);
    // As the player registers them: a stored file may hold any of them.
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterMeshClasses(registry);
    RegisterRendererClasses(registry);
    RegisterTextRenderingClasses(registry);
    RegisterPlayerManagerClasses(registry);
    RegisterScriptingClasses(registry);
    RegisterUserBehaviourClass(registry);
    RegisterTerrainClasses(registry);
    RegisterPhysics2DClasses(registry);
    RegisterNavigationDataClasses(registry);
}

void EnsureFuzzEnvironment()
{
    static FuzzEnvironment* environment = new FuzzEnvironment();
    // What the last input did to the device is of no interest, and would pile up.
    if (environment->device)
        environment->device->ClearCalls();
}

void EnsureShaderLangRegistries()
{
    static const bool ready = [] {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        return true;
    }();
    (void)ready;
}

void EnsureEngineInternalCalls()
{
    static const bool registered = [] {
        RegisterAllInternalCalls();
        return true;
    }();
    (void)registered;
}

std::string WriteFuzzInput(const char* name, const uint8_t* data, size_t size)
{
    const std::string path = std::string("mem:/fuzz/") + name;
    WriteBytesToFile(data, size, path.c_str());
    return path;
}

std::vector<int32_t> GetProducibleClassIDs()
{
    std::vector<int32_t> classIDs;
    for (int32_t classID = 0; classID < kClassIDCount; ++classID)
    {
        const ClassRecord* record = GetClassRegistry()->FindClassRecord(classID);
        if (record && record->factory && !record->isAbstract)
            classIDs.push_back(classID);
    }
    return classIDs;
}

const std::string& GetFuzzScratchFolder()
{
    static const std::string folder =
        (std::filesystem::temp_directory_path() / ("kolvi-fuzz-" + std::to_string(getpid()))).string();
    return folder;
}
