#pragma once
// A bundle load test in the running engine: the object model with the bundle classes, the file
// system, the persistent manager and the loading queue, the engine's, the platform library's and
// the game's script assemblies, a content environment with its own persistent data folder, a
// private event bus that records the bundle load events, and a loader on its own object. Frames
// run the behaviours, the loading queue, the main-thread actions and one bus delivery each.
// Bundles are written by the content writer into the device's content folder, scrambled with
// the scrambler's key as the server serves them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Content/BundleWriter.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Bundles/Testing/ContentTestEnvironment.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/FileLoadTask.h"
#include "Game/Platform/Threads/HostBehaviours.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/Behaviours/TimeClocks.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Files/Bundles/CachingManager.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Scripting/Behaviours/UserBehaviour.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Runtime/Serialize/Persistent/PreloadManager.h"
#include "ScriptAPI/EngineTestFixture.h"
#include "Testing/FrameDriver.h"

namespace GameCore
{
struct RecordedLoad
{
    std::string name;
    bool success = false;
    int32_t code = -1;
    bool operator==(const RecordedLoad&) const = default;
};

// The real time, as the tests' frames set it (the time manager's engine sides are not part of
// this executable); the frame's time step is the engine test's fake one.
inline float BundleTestRealtime()
{
    return float(GetTimeClocks().GetFrameClockTime());
}

class BundleEngineTest : public ScriptApiTesting::EngineTest
{
protected:
    BundleEngineTest() : EngineTest(&RegisterClasses, {GamePlatform::kPlatformAssembly, kGameAssembly})
    {
        // Every time: a call resolves on its first use, and a test in between may have registered
        // the engine's own sides again.
        sr::RegisterInternalCall("KolviEngine.Time::get_deltaTime", &ScriptApiTesting::FakeFrameSeconds);
        sr::RegisterInternalCall("KolviEngine.Time::get_realtimeSinceStartup", &BundleTestRealtime);
        CreateFileSystem();
        m_PreviousLibrary = GetLibraryFolderPath();
        SetLibraryFolderPath((environment.Root() / "Library").string());
        CreatePersistentManager();
        // Loads read the download cache's compression option; its index is read on a thread of
        // its own, which must be done before the file system goes.
        GetCachingManager().GetCurrentCache().WaitForIndex();
        GetPreloadManager().SetSleepFunction([](double) { std::this_thread::yield(); });
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(bus);
        bus->AddListener(EventKey(EventId::BundleLoaded).Get(),
                         EventCallback::FromLambda([this](sr::Ref<GameEvent> event) {
                             auto* loaded = static_cast<BundleLoadedEvent*>(event.Get());
                             events.push_back({Utf8(loaded->BundleName.Get()), loaded->Success, loaded->ErrorCode});
                         }).Get());
        const sr::Ref<KolviEngine::GameObject> host = KolviEngine::GameObject::Create(Text(BundleLoader::kObjectName));
        loader = host->AddComponent<BundleLoader>();
        BundleLoader::Install(loader.Get());
    }
    ~BundleEngineTest() override
    {
        // Every read handed to the main thread is answered before the engine goes.
        RunFramesUntil([] { return true; });
        for (int frame = 0; frame < 5; ++frame)
            RunFrame();
        BundleLoader::Install(nullptr);
        GamePlatform::BehaviourSingleton<EventDispatcher>::Install(nullptr);
        loader = nullptr;
        GetDelayedCallManager().ClearQueue();
        UnloadAllAssetBundles();
        DestroyPreloadManager();
        CleanupPersistentManager();
        SetLibraryFolderPath(m_PreviousLibrary);
        DestroyFileSystem();
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterUserBehaviourClass(registry);
        RegisterSerializeAssetClasses(registry);
        AssetBundle::RegisterClass(registry);
        AssetBundleManifest::RegisterClass(registry);
        // Textures made by the engine (a download's) get their script twins; sprites make meshes.
        RegisterTextureClasses(registry);
        RegisterMeshClasses(registry);
    }

    // Writes the bundle of the name into the device's content folder, scrambled unless told not.
    void StoreBundle(const std::string& name, BundleDescription description = {}, bool scrambled = true)
    {
        description.bundleName = name;
        if (description.texts.empty() && description.prefabs.empty() && description.manifest.empty())
            description.texts = {{"assets/texts/greeting.txt", "hello from " + name}};
        if (scrambled)
            description.scrambleKey = BundleScrambler::GetKey();
        const std::string path = BundlePaths::GetLocalPath(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(WriteBundle(description, path), "");
    }
    // The manifest bundle of the platform, listing the bundles with their dependencies.
    void StoreManifest(std::vector<BundleManifestEntry> bundles)
    {
        BundleDescription description;
        description.manifest = std::move(bundles);
        StoreBundle(loader->PlatformFolder, std::move(description));
    }
    // Stores the manifest bundle and loads it.
    void LoadManifest(std::vector<BundleManifestEntry> bundles)
    {
        StoreManifest(std::move(bundles));
        loader->LoadManifestBundle();
        ASSERT_TRUE(RunFramesUntil([this] { return loader->GetManifest() != nullptr; }));
        events.clear();
    }
    static bool IsStored(const std::string& name) { return std::filesystem::exists(BundlePaths::GetLocalPath(name)); }

    // One frame of dt seconds.
    void RunFrame(double dt = 0.02)
    {
        ScriptApiTesting::g_FrameSeconds = float(dt);
        m_Frames.RunFrame(dt);
        if (frameStep)
            frameStep();
        GetPreloadManager().UpdatePreloading();
        GamePlatform::MainThreadDispatcher::Shared().Pump();
        bus->DispatchOne();
    }
    // Runs frames until the condition holds and no load is reading or running (20 s at most).
    bool RunFramesUntil(const std::function<bool()>& condition, double dt = 0.02)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!condition() || loader->Tasks->Count() > 0 || bus->QueuedCount() > 0)
        {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            RunFrame(dt);
        }
        return true;
    }

    ContentTestEnvironment environment;
    sr::Ref<EventDispatcher> bus = sr::New<EventDispatcher>();
    sr::Ref<BundleLoader> loader;
    std::vector<RecordedLoad> events;
    // Run in every frame after the behaviours (tests of further engine services).
    std::function<void()> frameStep;

private:
    FrameDriver m_Frames;
    std::string m_PreviousLibrary;
};
} // namespace GameCore
