/*
 * Brings the engine up in two stages, loads the first scene and takes everything down again at
 * quit. The first stage sets up folders, the persistent manager, the classes and the settings
 * managers; the second needs the graphics capabilities and loads the remaining global managers.
 * Each stage prints its reason and returns false when it fails. Code below the player reaches
 * managers through function pointers and a clock object installed here, which the shutdown clears
 * again. The shutdown leans on order throughout: objects go before their classes, graphics and
 * services, and the persistent manager goes last of these.
 */
#include "Runtime/Player/Initialization/PlayerInitialization.h"
#include "Runtime/Player/iOS/SystemInfo.h"

#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Camera/PooledRenderTextures.h"
#include "Runtime/Core/BatchDelete/BatchDeleteObjects.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Threads/ThreadIdentity.h"
#include "Runtime/Core/Utilities/DataFolders.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/AsyncUploadManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Network/WebRequest/HardwareStatistics.h"
#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Core/Utilities/EngineVersion.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Runtime/Player/Initialization/PlayerPause.h"
#include "Runtime/Player/Initialization/RuntimeInitializeCalls.h"
#include "Runtime/Player/Initialization/SceneLoadSteps.h"
#include "Runtime/Player/Input/InputManager.h"
#include "Runtime/Player/Input/TouchInput.h"
#include "Runtime/Player/Loop/CameraRenderingServices.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Modules/RuntimeModuleCallbacks.h"
#include "Runtime/Player/Preferences/PlayerPrefs.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Screenshots/Screenshot.h"
#include "Runtime/Player/Settings/BuildSettings.h"
#include "Runtime/Player/Settings/GraphicsSettings.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/PlatformHelpers.h"
#include "Runtime/Player/iOS/PlatformQueries.h"
#include "Runtime/Player/iOS/SystemLanguage.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Serialize/Bundles/AssetBundleChecks.h"
#include "Runtime/Serialize/Bundles/AssetBundleUnloading.h"
#include "Runtime/Serialize/Files/PathNameRegistry.h"
#include "Runtime/Serialize/Managers/GameManagerLoading.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "Runtime/Serialize/Resources/BuiltinResources.h"
#include "Runtime/Serialize/Scenes/LoadSceneOperation.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"

namespace
{
// Quality changes that need a new screen surface re-request the resolution through the screen
// manager while it exists.
void InstallScreenResolutionTarget(void (*requestCurrentResolution)())
{
    // Reads the whole set and writes it back with one entry changed, so the other targets stay as
    // they were. A null pointer takes the entry out again, as the shutdown does.
    QualityTargets targets = GetQualityTargets();
    targets.requestCurrentResolution = requestCurrentResolution;
    SetQualityTargets(targets);
}

// Bare names: the existence test joins the data folder itself, while the loaders get the name
// alone, after that folder has become the current directory.
constexpr const char* kGlobalGameManagersFile = "globalgamemanagers";
constexpr const char* kGlobalGameManagerAssetsFile = "globalgamemanagers.assets";
constexpr const char* kFirstLevelFile = "level0";
constexpr const char* kFirstSharedAssetsFile = "sharedassets0.assets";
constexpr const char* kBuiltinExtraResources = "Resources/kolvi_builtin_extra";
constexpr uint8_t kNoSceneGUID[16] = {};
// Hide-flag value of game objects that survive scene changes.
constexpr uint32_t kSurvivingHideFlag = 4;

// Set at the end of InitializeEngineGraphics and cleared by CleanupEngineGraphics. It makes a
// repeated start, or a clean-up without a start, do nothing.
bool g_EngineGraphicsInitialized = false;

// The time manager's clocks as the code below the player reads them.
class TimeManagerClocks final : public ITimeClocks
{
public:
    // The manager is looked up again on each read and may be missing, before loading or after
    // CleanupAllObjects; the clocks then read zero.
    double GetFixedStepTime() const override { return Time() ? Time()->GetFixedTime().time : 0.0; }
    double GetFrameClockTime() const override { return Time() ? Time()->GetFrameTime().time : 0.0; }
    double GetCurTime() const override { return Time() ? Time()->GetCurTime() : 0.0; }
    int32_t GetFrameCount() const override { return Time() ? Time()->GetFrameCount() : 0; }

private:
    static const TimeManager* Time() { return GetTimeManagerPtr(); }
};
// SetTimeClocks is given this object's address, so it lives at namespace scope and not in the
// function that installs it.
const TimeManagerClocks g_TimeManagerClocks;

// Installed as a callback together with BuildScriptHash. While no build settings exist both answer
// with a default-made hash.
Hash128 BuildClassHash(int32_t classID)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->GetClassHash(classID) : Hash128();
}

Hash128 BuildScriptHash(const Hash128& scriptID)
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->GetScriptHash(scriptID) : Hash128();
}

// The global managers the graphics start loads: every global slot the first group left out.
uint32_t RemainingGlobalManagerMask()
{
    // Starts with one bit for each slot and clears those of the start-up group. With four slots
    // and a group of 0 and 2, 1111 becomes 1010 in binary, which leaves slots 1 and 3. The shift
    // needs a slot count below 32.
    uint32_t mask = (1u << kGlobalManagerCount) - 1;
    for (const int32_t slot : kStartupManagerSlots)
        mask &= ~(1u << slot);
    return mask;
}

// Needs the persistent manager, which owns the table.
void InstallBuiltinResourcePaths(const char* applicationFolder)
{
    PathRemapTable& remaps = GetPersistentManager()->GetPathRemapTable();
    remaps.SetPathRemap(ToLowerASCII(BuiltinResources::kResourcePath),
                        JoinPath(applicationFolder, "Data/kolvi default resources"));
    // The key is lowered but the target keeps its case: "resources/kolvi_builtin_extra" leads to
    // "Resources/kolvi_builtin_extra".
    remaps.SetPathRemap(ToLowerASCII(kBuiltinExtraResources), kBuiltinExtraResources);
}

// The scene manager and the built-in resource list live as long as the runtime.
void CreatePlayerServices(void*)
{
    CreateRuntimeSceneManager();
    CreateBuiltinResources();
    InstallCameraRenderingServices();
}

// Undoes CreatePlayerServices in reverse order, so the rendering services go while the scene
// manager and the resources still exist.
void DestroyPlayerServices(void*)
{
    UninstallCameraRenderingServices();
    DestroyBuiltinResources();
    DestroyRuntimeSceneManager();
}

// The comma expression registers the pair during static initialization, before any function here
// is called; the bool exists only to give that call a place to run.
[[maybe_unused]] const bool g_PlayerServicesListed =
    (RegisterInitCleanupCallbacks(&CreatePlayerServices, &DestroyPlayerServices, 10, nullptr), true);

// Destroys the game objects of the list that are still alive; destroying one may have taken
// later ones with it.
void DestroyGameObjects(const std::vector<int32_t>& instanceIDs)
{
    // Works from identifiers because a pointer to an object that went with its parent would
    // dangle. Its identifier finds nothing, the cast of null gives null, and the loop moves on.
    for (const int32_t instanceID : instanceIDs)
        if (auto* gameObject = dynamic_cast<Kolvi::GameObject*>(InstanceIDToObject(instanceID, kInstanceIDLookupLocked)))
            DestroyGameObjectHierarchy(*gameObject);
}

// Every live object of the class whose persistent and surviving bits pass the filter.
std::vector<int32_t> CollectObjects(int32_t classID, bool keepPersistent, bool keepSurviving, bool skipManagers)
{
    // Collecting is kept apart from destroying: the array holds raw pointers, which are all read
    // before the caller destroys the first object.
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfClass(classID, objects, false);
    std::vector<int32_t> instanceIDs;
    for (Object* object : objects)
    {
        if (keepPersistent && object->IsPersistent())
            continue;
        // Tests one bit and ignores the others: flags of 5 contain the 4 and are kept out of the
        // list, flags of 3 are not.
        if (keepSurviving && (object->GetHideFlags() & kSurvivingHideFlag))
            continue;
        if (skipManagers && dynamic_cast<GameManager*>(object))
            continue;
        instanceIDs.push_back(object->GetInstanceID());
    }
    return instanceIDs;
}

// Looks each identifier up just before use, so an object that an earlier destruction took along is
// skipped.
void DestroyObjects(const std::vector<int32_t>& instanceIDs)
{
    for (const int32_t instanceID : instanceIDs)
        if (Object* object = InstanceIDToObject(instanceID, kInstanceIDLookupLocked))
            Object::DestroySingle(object);
}

bool DeviceSupportsSRGB()
{
    return GetGraphicsCaps().hasSRGBReadWrite;
}

void SendQuitMessage()
{
    MessageData none;
    SendMessageToAllGameObjects(kOnApplicationQuit, none);
}
} // namespace

// Order matters here: classes are registered before they are initialized, and their own
// initializers run at the very end, when messages, modules and the screen manager are there for
// them. The post-initializers wait for InitializeEngineGraphics.
bool InitializeEngine()
{
    // Comes first, so that the steps below already find the calling thread recorded as the main
    // one.
    SetMainThreadID(GetCurrentThreadID());
    StartBatchDeleteObjects();
    // Made by the start-up list; does nothing when it exists.
    InitializeClassSystem();
    RegisterAllClasses(*GetClassRegistry());
    GetClassRegistry()->InitializeClasses();
    CreateAsyncReadManager();
    InitializeMessages();
    CreateTemporaryRenderTexturePool(GetPooledRenderTextures());
    InitializeManagerClassIDs();
    InstallSceneLoadSteps();
    // Handed over as functions, so the answer is taken when asked for; no graphics device needs to
    // exist yet.
    SetPlayerGraphicsQueries({&IsGfxDevice, &DeviceSupportsSRGB});
    RegisterRuntimeInitializeCalls();
    RunModuleInitialize(GetRuntimeModuleCallbacks());
    CreateScreenManager();
    // Follows the creation of the screen manager it works through; ShutdownEngine undoes the two
    // in the opposite order.
    InstallScreenResolutionTarget(&ReapplyScreenResolutionRequest);
    GetClassRegistry()->CallClassInitializers();
    return true;
}

// The second half of the engine's start. A further call returns true at once and does not invoke
// the callback again.
bool InitializeEngineGraphics()
{
    if (g_EngineGraphicsInitialized)
        return true;
    ConsolePrint("Initialize engine version: %s\n", kEngineVersion);
    // A queue that something else has already created is used as it is.
    if (!JobQueueExists())
        CreateJobQueue("Kolvi Job System", "Worker Thread");
    GetClassRegistry()->CallClassPostInitializers();
    BuildMessageTables();
    // Dereferenced without a test, so CreatePlayerServices must have run by now.
    GetBuiltinResources()->BuildList();
    // The shader names and registries, the error shader every unusable shader draws with, then
    // the preloaded shader variants.
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    Shader::LoadDefaultShader();
    if (GraphicsSettings* settings = GetGraphicsSettingsPtr())
        settings->WarmUpPreloadedShaders();
    // Set before the callback, so that a handler asking IsEngineGraphicsInitialized gets true.
    g_EngineGraphicsInitialized = true;
    GlobalCallbacks::Get().afterGraphicsInitialized.Invoke();
    return true;
}

bool IsEngineGraphicsInitialized()
{
    return g_EngineGraphicsInitialized;
}

// Takes down what InitializeEngineGraphics set up, last made first: built-in resources, default
// shader, shader language, property names. With the flag cleared a later start runs in full.
void CleanupEngineGraphics()
{
    if (!g_EngineGraphicsInitialized)
        return;
    if (BuiltinResources* resources = GetBuiltinResources())
        resources->DestroyAll();
    Shader::ReleaseDefaultShader();
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
    g_EngineGraphicsInitialized = false;
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder)
{
    // The folder the player runs from is the application's contents folder, which the script
    // layer's data folders ("<contents>/Data") are made from.
    SetApplicationFolders(applicationFolder, GetCachesFolder());
    DataFolderPlatform folders;
    folders.getApplicationContentsPath = &GetBundlePath;
    // The persistent data path is the sandbox's Documents folder; without it the scripts' stored
    // content had no folder and landed at the file system's root.
    folders.getDocumentsFolder = &GetDocumentsPath;
    SetDataFolderPlatform(folders);
    // The managers are loaded by bare file name further down, so this has to come before them.
    FileSystem::SetCurrentDirectory(dataFolder);
    // Must precede the next call, which writes into this manager's remap table.
    CreatePersistentManager();
    InstallBuiltinResourcePaths(applicationFolder);

    if (!InitializeEngine())
    {
        ConsolePrint("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }

    // Mounted ahead of both the existence test and the settings load, so that the archive is in
    // place for the two of them.
    GetFileSystem().MountPlayerDataArchive(dataFolder, JoinPath(dataFolder, kPlayerDataArchiveName).c_str());
    if (!FileExists(JoinPath(dataFolder, kGlobalGameManagersFile).c_str()))
    {
        ConsolePrint("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }

    // The loader reports by text: an empty string means success, anything else is the reason to
    // print.
    const std::string error = LoadGlobalSettingsManagers(kGlobalGameManagersFile);
    if (!error.empty())
    {
        ConsolePrint("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    SetRuntimeTypeHashes({&BuildClassHash, &BuildScriptHash});
    // Invoked only when the settings have loaded and the hash callbacks are in place, so handlers
    // can use both.
    GlobalCallbacks::Get().afterManagersLoaded.Invoke();
    return true;
}

namespace
{
// The bits of the statistics report, from the capability record.
int32_t FormatBits(const bool* supported, std::initializer_list<int32_t> formats)
{
    // Bit 0 is set whatever is supported; the first format listed gets bit 1, the second bit 2 and
    // so on. For {12, 33, 34} with 12 and 34 supported the result is 1 + 2 + 8 = 11.
    int32_t bits = 1;
    int32_t bit = 1;
    for (const int32_t format : formats)
    {
        if (supported[format])
            bits |= 1 << bit;
        // Advances for unsupported formats too, so a format's place in the list fixes its bit;
        // inserting one in the middle would shift the meaning of those after it.
        ++bit;
    }
    return bits;
}

HardwareFacts CollectHardwareFacts()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // May be null, as may the build settings and the screen manager below; each is tested where it
    // is read.
    const PlayerSettings* player = GetPlayerSettingsPtr();
    HardwareFacts facts;
    // A null C string must not reach a std::string, so the platform's answers are replaced by
    // empty text when missing.
    facts.osName = GetSystemName() ? GetSystemName() : "";
    facts.osVersion = GetSystemVersion() ? GetSystemVersion() : "";
    facts.cpu = GetProcessorArchitectureName();
    facts.gfxName = caps.rendererName;
    facts.gfxVendor = caps.vendorName;
    facts.gfxVersion = caps.versionString;
    facts.gfxDriver = caps.driverVersion;
    facts.shaderLevel = caps.shaderLevel;
    facts.hasGraphicsDevice = IsGfxDevice();
    // The device is asked only when there is one; without it the value is 0.
    facts.gfxApi = facts.hasGraphicsDevice ? int32_t(GetGfxDevice().GetRenderer()) : 0;
    facts.textureFormatBits = FormatBits(caps.textureFormatSupported, {12, 33, 34, 36, 47, 57, 20, 17, 18});
    facts.renderTextureFormatBits = FormatBits(caps.renderTextureFormatSupported, {1, 3, 2, 11, 8, 14, 13});
    // A npotSupport of 2 sets bits 0 and 1, any other value bit 0 alone. With that and compute
    // shaders but nothing else the word is 3 + 4 = 7. Bits 4 and 8 to 10 stay clear.
    facts.capabilityBits = (caps.npotSupport == 2 ? 3 : 1) | (caps.hasComputeShaders ? 1 << 2 : 0) |
                           (caps.hasInstancing ? 1 << 3 : 0) | (caps.hasNativeShadowMap ? 1 << 5 : 0) |
                           (caps.hasSparseTextures ? 1 << 6 : 0) | (caps.hasHalfVertexFormat ? 1 << 7 : 0) |
                           (caps.reportFlag11 ? 1 << 11 : 0) | (caps.hasTimerQuery ? 1 << 12 : 0) |
                           (caps.has3DTextures ? 1 << 13 : 0);
    // Built from unsigned values because bit 31 is among the fixed ones. With neither optional
    // flag the word is 0xC0000842, a negative number once it is an int32_t.
    facts.flagsWord = int32_t((1u << 1) | (1u << 6) | (1u << 11) | (1u << 30) | (1u << 31) |
                              (caps.hasDepthTexture ? 1u << 24 : 0u) | (caps.hasNativeShadowMap ? 1u << 25 : 0u));
    // The standard library may answer 0 here when it cannot tell the count.
    facts.cpuCount = int32_t(std::thread::hardware_concurrency());
    facts.ramMB = GetPhysicalMemoryMB();
    facts.vramMB = int32_t(caps.videoMemoryMB);
    if (const ScreenManager* screen = GetScreenManagerPtr())
    {
        facts.screenWidth = uint32_t(screen->GetWidth());
        facts.screenHeight = uint32_t(screen->GetHeight());
        facts.dpi = int32_t(screen->GetDPI());
    }
    facts.platform = GetPlayerPlatform();
    facts.appId = player ? player->bundleIdentifier : "";
    facts.projectId = player ? player->cloudProjectId : "";
    facts.build = GetBuildSettingsPtr() ? GetBuildSettingsPtr()->m_Version : "";
    facts.engineVersion = kEngineVersion;
    facts.uuid = GetDeviceUniqueIdentifier() ? GetDeviceUniqueIdentifier() : "";
    facts.model = GetDeviceModel() ? GetDeviceModel() : "";
    facts.language = DeviceLanguageToISOCode(GetSystemLanguage());
    facts.computeMD5 = &ComputeMD5;
    return facts;
}

// The endpoint is empty: this build names no statistics server, so the report registers its
// resume callback and sends nothing.
void StartHardwareReporter()
{
    const PlayerSettings* player = GetPlayerSettingsPtr();
    HardwareReportSettings settings;
    // Without player settings this is false.
    settings.submitAnalytics = player && player->GetSubmitAnalytics();
    settings.testRun = HasCommandLineArgument("batchmode") || HasCommandLineArgument("automated");
    SendHardwareReport(GetHardwareInfoReporter(), CollectHardwareFacts(), settings);
}
} // namespace

// The second stage, to be called after PlayerInitEngineNoGraphics. The device is judged before the
// remaining managers are read, so an unsupported GPU ends the start without that loading.
bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphics())
    {
        ConsolePrint("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }

    const std::string unsupported = CheckGPUSupport(GetGraphicsCaps());
    if (!unsupported.empty())
    {
        ConsolePrint("PlayerInitEngineGraphics: GPU not supported; %s\n", unsupported.c_str());
        return false;
    }

    // The mask leaves out the slots of the start-up group, so managers the first stage loaded are
    // not loaded a second time.
    const std::string error =
        LoadGameManagerAssets(kGlobalGameManagersFile, kGlobalGameManagerAssetsFile, RemainingGlobalManagerMask());
    if (!error.empty())
    {
        ConsolePrint("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    // Installed only after the managers have loaded.
    SetTimeClocks(&g_TimeManagerClocks);
    StartHardwareReporter();
    return true;
}

// Returns the running operation when asynchronous and null otherwise, so null from the synchronous
// form does not mean failure. The scene manager, time manager and build settings must all exist.
AsyncOperation* PlayerLoadFirstScene(bool asynchronous)
{
    // Nothing survives into the first scene.
    RuntimeSceneManager& scenesManager = *GetRuntimeSceneManager();
    scenesManager.ClearDontDestroyOnLoadList();
    GetTimeManager().ResetTime(true);
    const std::vector<std::string>& scenes = GetBuildSettings().scenes;
    // The path may be empty when the build lists no scenes; the files loaded are level0 and its
    // shared assets either way.
    const std::string path = scenes.empty() ? std::string() : scenes.front();
    if (asynchronous)
        return scenesManager.LoadSceneAsync(path, kFirstLevelFile, kFirstSharedAssetsFile, kNoSceneGUID, 0,
                                            kSceneLoadFirstScene, false, nullptr);
    scenesManager.LoadScene(path, kFirstLevelFile, kFirstSharedAssetsFile, kNoSceneGUID, 0, kSceneLoadFirstScene);
    return nullptr;
}

// A VR device that wants its splash screen gets that in place of the first scene, which is then
// not loaded here. The result is null on both paths.
AsyncOperation* LoadFirstSceneOrDeviceScene()
{
    IVRDevice* device = GetIVRDevice();
    if (device && device->WantsSplashScreen())
    {
        device->ShowVRSplashScreen();
        return nullptr;
    }
    return PlayerLoadFirstScene(false);
}

bool RequestQuit(bool force)
{
    InputManager* input = GetInputManagerPtr();
    // With no player settings or no input manager there is no one to ask: the quit is granted at
    // once, without the message and without the steps below.
    if (!GetManagerAt(kPlayerSettingsSlot) || !input)
        return true;
    // Set before the message goes out, so that a handler can withdraw it. After such a withdrawal
    // RequestQuit(false) returns false and stops nothing, while RequestQuit(true) carries on.
    input->SetShouldQuit(true);
    input->SetQuitForced(force);
    SendQuitMessage();
    // The forced mark holds only while the handlers run.
    input->SetQuitForced(false);
    if (!force && !input->ShouldQuit())
        return false;

    if (IAudio* audio = GetIAudio())
        audio->StopVideoTextures();
    // An empty slot gives null, which the cast passes on, so missing managers are skipped.
    for (const int32_t slot : {kNetworkManagerSlot, kMasterServerInterfaceSlot})
        if (auto* manager = dynamic_cast<GameManager*>(GetManagerAt(slot)))
            manager->WillQuit();
    if (ScreenManager* screen = GetScreenManagerPtr())
    {
        screen->ApplyCursorLock(true);
        screen->SetMouseInsideWindow(false);
        screen->ApplyCursorHidden(false);
        screen->SetAllowCursorHide(false);
    }
    // Only stopped here; PlayerCleanup destroys it afterwards.
    GetPreloadManager().Stop();
    return true;
}

// Quits the player unless the game refuses, in which case it returns false with the player running
// and nothing torn down.
bool PlayerCleanup(bool force)
{
    // The game is asked while marked as paused, and both ways out set the state back to running.
    SetPlayerPauseStateDirectly(kPlayerPausedByApplication);
    if (!RequestQuit(force))
    {
        SetPlayerPauseStateDirectly(kPlayerRunning);
        return false;
    }
    GlobalCallbacks::Get().playerQuit.Invoke();
    DestroyPreloadManager();
    // Preferences are written out before the engine they belong to is taken down.
    PlayerPrefsSync();
    ShutdownHardwareReporter(GetHardwareInfoReporter());
    ShutdownEngine();
    CleanupScriptingRuntime();
    ShutdownTouchInput();
    // Comes after ShutdownEngine, which still uses this manager to detach the game managers from
    // their files.
    CleanupPersistentManager();
    SetPlayerPauseStateDirectly(kPlayerRunning);
    return true;
}

void ShutdownEngine()
{
    // A screenshot still being written finishes while the files and the log it uses are up.
    WaitForScreenshotWriter();
    // Waits for rendering in flight before the textures and objects it may use are destroyed.
    if (IsGfxDevice())
        GetGfxDevice().FinishRendering();
    // The bundles the game left loaded give their archives back while the files are still up.
    UnloadAllAssetBundles();
    // Only the pool's textures go now; the pool itself stays until the objects have been
    // destroyed.
    if (TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool())
        pool->DestroyAll();
    // The objects must go while their classes are still set up, so this precedes CleanupClasses.
    CleanupAllObjects();
    GetClassRegistry()->CleanupClasses();
    RunModuleCleanup(GetRuntimeModuleCallbacks());
    DestroyTemporaryRenderTexturePool();
    CleanupEngineGraphics();
    DestroyGfxDevice();
    // Before the read service: the upload manager waits for the reads it started.
    DestroyAsyncUploadManager();
    StopBatchDeleteObjects();
    // The time manager went with the objects above, so the readers are detached from its clocks.
    SetTimeClocks(nullptr);
    SetRuntimeTypeHashes({});
    RemoveSceneLoadSteps();
    SetPlayerGraphicsQueries({});
    UnregisterRuntimeInitializeCalls();
    // The read service is stopped by the persistent manager's clean-up, after its file readers.
    if (JobQueueExists())
        DestroyJobQueue();
    CleanupMessages();
    DestroyCursorRecord();
    // Cleared before the manager goes, so that a quality change can no longer ask a destroyed
    // manager for a resolution.
    InstallScreenResolutionTarget(nullptr);
    DestroyScreenManager();
}

// Destroys in widening passes: scene game objects, surviving game objects, other objects, then the
// managers, and finally whatever is left. Each pass collects afresh, so objects that vanished or
// appeared in the one before are accounted for.
void CleanupAllObjects()
{
    GlobalCallbacks& callbacks = GlobalCallbacks::Get();
    callbacks.beforeCleanupAllObjects.Invoke();

    // Scene game objects first, then the surviving ones; persistent ones stay with their files.
    DestroyGameObjects(CollectObjects(kClassID_GameObject, true, true, false));
    DestroyGameObjects(CollectObjects(kClassID_GameObject, true, false, false));

    // Held to the end of the function, so handlers of the callback below run under it and must not
    // wait for a thread that needs it.
    MutexLock hold(GetInstanceIDLock());
    // Persistent objects are included from here on; surviving ones and managers are still spared,
    // and the pass after the callback takes the surviving ones.
    DestroyObjects(CollectObjects(kClassID_Object, false, true, true));
    callbacks.afterNonManagerObjectsDestroyed.Invoke();
    DestroyObjects(CollectObjects(kClassID_Object, false, false, true));

    PersistentManager* persistent = GetPersistentManager();
    // Runs from the highest slot down to 1 and leaves slot 0 alone; the unfiltered pass at the end
    // takes any manager still alive.
    for (int32_t slot = kManagerCount - 1; slot >= 1; --slot)
    {
        Object* manager = GetManagerAt(slot);
        if (!manager)
            continue;
        // Done while the object still exists, as its instance identifier is needed.
        if (persistent)
            persistent->MakeObjectUnpersistent(manager->GetInstanceID(), kDestroyObjectFromFile);
        Object::DestroySingle(manager);
        // Without this the slot would keep pointing at the destroyed manager, and lookups through
        // GetManagerAt would return it.
        SetManagerAt(slot, nullptr);
    }
    DestroyObjects(CollectObjects(kClassID_Object, false, false, false));
}
