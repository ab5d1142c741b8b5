#pragma once
// Loading a stored bundle into the engine: the loaded-bundle table's entry, the request a load is
// asked with, and the task that reads the file in the background, descrambles it, lets the engine
// build the bundle from the bytes, waits for the bundle manifest and starts the loads of the
// bundle's dependencies. The loader (BundleLoader) finishes every task.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform
{
class FileLoadTask;
}

namespace GameCore
{
// The error code of a finished load (and of event 0x80000007).
enum class BundleLoadError : int32_t
{
    None = 0,
    // The stored file could not be read.
    FileUnreadable = 1,
    // The engine could not make a bundle of the bytes.
    NotABundle = 2,
};

// One bundle in memory, by name. The count is raised once per load that finds or makes it.
class LoadedBundleEntry final : public sr::Object
{
    KV_CLASS(LoadedBundleEntry, sr::Object)
public:
    static sr::Ref<LoadedBundleEntry> Create(const std::string& name);

    void AddReference() { ++ReferenceCount; }
    void ReleaseReference() { --ReferenceCount; }
    // Unloads the bundle with every object loaded from it; logged when there is none.
    void Unload();

    sr::Ref<sr::String> Name;
    sr::Ref<KolviEngine::AssetBundle> Bundle;
    int32_t ReferenceCount = 0;
};

// One load as asked: the bundle (by its entry), the asset wanted from it and what to call at
// the end. The callbacks of a request run only when it ends well.
class BundleLoadRequest final : public sr::Object
{
    KV_CLASS(BundleLoadRequest, sr::Object)
public:
    using Callback = std::function<void(BundleLoadRequest& request)>;
    using AssetCallback = std::function<void(KolviEngine::Object* asset)>;

    void AddCallback(AssetCallback callback) { ExtraCallbacks.push_back(std::move(callback)); }
    // The callback with the request, each extra callback with the asset in order, then the final
    // action.
    void Complete();
    // Drops everything the request refers to.
    void Clear();
    // The bundle's name; empty once cleared.
    std::string BundleName() const;

    sr::Ref<LoadedBundleEntry> Entry;
    // Empty: no asset is loaded.
    sr::Ref<sr::String> AssetName = sr::String::Empty();
    Callback RequestCallback;
    std::vector<AssetCallback> ExtraCallbacks;
    GamePlatform::ThreadAction FinalAction;
    sr::Ref<sr::String> ErrorText = sr::String::Empty();
    sr::Ref<sr::Type> AssetType;
    sr::Ref<KolviEngine::Object> Asset;
};

class BundleLoadTask final : public KolviEngine::UserBehaviour
{
    KV_CLASS(BundleLoadTask, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kObjectPrefix = "BundleLoadTask ";
    static constexpr const char* kTag = "BundleLoadTask";
    // How long a task waits for the bundle manifest.
    static constexpr float kManifestWaitSeconds = 3.0f;
    using FinishedCallback = std::function<void(BundleLoadTask& task)>;

    // A task on a new object named by the prefix and the bundle's name, kept across scene loads.
    static sr::Ref<BundleLoadTask> Create(sr::Ref<BundleLoadRequest> request, FinishedCallback callback);
    // Starts reading the file at Location on a background thread.
    void Begin();
    // The read's end (on its thread): hands the failure or the descrambled bytes to the main
    // thread and waits until it took them.
    void OnFileRead(GamePlatform::FileLoadTask& read);
    sr::Enumerator Run();
    sr::Enumerator LoadFromMemory(std::string name);
    // Starts the loads of the bundle's dependencies without waiting for them.
    static sr::Enumerator LoadDependencies(std::string name);
    void Finish();
    float GetProgress() const;
    void Dispose();
    void OnDestroy() { Dispose(); }

    sr::Ref<BundleLoadRequest> Request;
    std::string Location;
    // The manifest bundle: no wait for the manifest, no dependencies.
    bool IsManifest = false;
    FinishedCallback Callback;
    BundleLoadError ErrorCode = BundleLoadError::None;
    bool Done = false;
    float StartTime = 0.0f;
    bool Failed = false;
    bool InMemoryPhase = false;
    // The descrambled file until the engine has taken it.
    std::vector<uint8_t> Data;
    float Progress = 0.0f;

private:
    void Fail(BundleLoadError code, const char* text);
};
} // namespace GameCore
