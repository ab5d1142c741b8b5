/*
 * Downloads asset bundles and runs the load operations that wait for them, with everything kept in
 * one process-wide state. A load call picks the variant name, starts the downloads of the bundle
 * and its dependencies, and queues an operation. Each Update first moves finished downloads into
 * the ready or the failed table, then lets the queued operations look there and start their asset
 * or scene request. The manifest has to be loaded first through Initialize: without it there are
 * no hashes, variants or dependency lists, and requests for other bundles fail.
 */
#include "Game/Core/Bundles/BundleManager.h"

#include <algorithm>
#include <limits>

#include "Host/ScriptRuntime/Core/RefContainers.h"

#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Logging.h"

namespace GameCore
{
namespace
{
constexpr const char* kTag = "BundleManager";
constexpr const char* kNoManifestError = "The bundle manifest is not loaded yet.";
constexpr const char* kNotABundleError = "The download holds no bundle.";

// A table by bundle name that keeps the order names were added in.
template<class V>
class NamedTable
{
public:
    // A linear search. The pointer aims into the vector, so it holds only until the next Set,
    // Remove or Clear on the same table.
    V* Find(const std::string& name)
    {
        for (auto& [key, value] : m_Entries)
            if (key == name)
                return &value;
        return nullptr;
    }
    // Adds the name, or replaces its value.
    void Set(const std::string& name, V value)
    {
        // Replacing keeps the entry at its old position; only a new name goes to the end.
        if (V* found = Find(name))
            *found = std::move(value);
        else
            m_Entries.emplace_back(name, std::move(value));
    }
    void Remove(const std::string& name)
    {
        std::erase_if(m_Entries, [&](const auto& entry) { return entry.first == name; });
    }
    void Clear() { m_Entries.clear(); }
    sr::Vector<std::pair<std::string, V>>& Entries() { return m_Entries; }

private:
    sr::Vector<std::pair<std::string, V>> m_Entries;
};

// A requested name starts in `downloads` and leaves it for `readyBundles` or `downloadErrors`.
// Names in these tables are the resolved ones, with the variant already chosen, so a lookup with
// an unresolved name can miss.
struct ManagerState
{
    std::string downloadBaseUrl;
    std::vector<std::string> activeVariants;
    sr::Ref<KolviEngine::AssetBundleManifest> manifest;
    NamedTable<sr::Ref<LoadedBundle>> readyBundles;
    NamedTable<sr::Ref<KolviEngine::WWW>> downloads;
    NamedTable<std::string> downloadErrors;
    sr::Vector<sr::Ref<BundleLoadOperation>> operations;
    NamedTable<std::vector<std::string>> dependencies;
    sr::Ref<BundleManager> host;
};

// One state for the process, never destroyed: the script objects it holds must not be released
// after the script runtime is gone.
ManagerState& State()
{
    static ManagerState* state = new ManagerState;
    return *state;
}

sr::Ref<sr::String> Text(const std::string& text)
{
    return sr::String::FromUtf8(text);
}

// A null array gives an empty list, so callers need no check of their own.
std::vector<std::string> Texts(sr::Array<sr::Ref<sr::String>>* array)
{
    std::vector<std::string> texts;
    for (uintptr_t i = 0; array && i < array->Length(); ++i)
        texts.push_back(Utf8((*array)[i].Get()));
    return texts;
}

std::vector<std::string> SplitAtDots(const std::string& name)
{
    // Starts with one empty part, so `front()` is valid on the result even for an empty name.
    // "ui.hd" gives "ui" and "hd"; "ui" gives just "ui".
    std::vector<std::string> parts(1);
    for (char c : name)
        if (c == '.')
            parts.emplace_back();
        else
            parts.back() += c;
    return parts;
}

// The error text of a finished wait, once per question, as the engine's error line.
bool ReportError(const sr::Ref<sr::String>& error)
{
    if (!error)
        return false;
    KolviEngine::Debug::LogError(error.Get());
    return true;
}

// Asks the manager for the operation's bundle, keeping its error; none while it is not ready.
sr::Ref<LoadedBundle> ReadyBundleOf(const sr::Ref<sr::String>& bundleName, sr::Ref<sr::String>& downloadError)
{
    // An empty text means no error was reported, so an error noted earlier in `downloadError` is
    // left as it is. Error and bundle can come back together, when only a dependency failed.
    std::string error;
    sr::Ref<LoadedBundle> bundle = BundleManager::GetReadyBundle(Utf8(bundleName.Get()), error);
    if (!error.empty())
        downloadError = Text(error);
    return bundle;
}
} // namespace

KV_REFLECT(LoadedBundle, kCoreNamespace, "LoadedBundle", kGameAssembly)
{
    KV_F(bundle);
    KV_F(referenceCount);
}

KV_REFLECT(BundleLoadOperation, kCoreNamespace, "BundleLoadOperation", kGameAssembly)
{
    b.Implements<sr::IEnumerator>();
}

KV_REFLECT(BundleAssetOperation, kCoreNamespace, "BundleAssetOperation", kGameAssembly) {}

KV_REFLECT(BundleAssetLoadOperation, kCoreNamespace, "BundleAssetLoadOperation", kGameAssembly)
{
    KV_F(bundleName);
    KV_F(assetName);
    KV_F(downloadError);
    KV_F(assetType);
    KV_F(request);
}

KV_REFLECT(BundleManifestLoadOperation, kCoreNamespace, "BundleManifestLoadOperation", kGameAssembly) {}

KV_REFLECT(BundleLevelLoadOperation, kCoreNamespace, "BundleLevelLoadOperation", kGameAssembly)
{
    KV_F(bundleName);
    KV_F(levelName);
    KV_F(additive);
    KV_F(downloadError);
    KV_F(request);
}

KV_REFLECT(BundleManager, kCoreNamespace, "BundleManager", kGameAssembly)
{
    KV_M(Update);
}

sr::Ref<BundleAssetLoadOperation> BundleAssetLoadOperation::Create(const std::string& bundle,
                                                                   const std::string& asset, sr::Type* type)
{
    sr::Ref<BundleAssetLoadOperation> operation = sr::New<BundleAssetLoadOperation>();
    operation->Fill(bundle, asset, type);
    return operation;
}

void BundleAssetLoadOperation::Fill(const std::string& bundle, const std::string& asset, sr::Type* type)
{
    bundleName = Text(bundle);
    assetName = Text(asset);
    assetType = type;
}

// Returns true while the operation must stay in the manager's list and false once the asset
// request is started. From then on the request itself tells the progress, and the list no longer
// needs the operation.
bool BundleAssetLoadOperation::Update()
{
    if (request)
        return false;
    const sr::Ref<LoadedBundle> ready = ReadyBundleOf(bundleName, downloadError);
    if (!ready)
        return true;
    request = ready->bundle->LoadAssetAsync(assetName.Get(), assetType.Get());
    return false;
}

bool BundleAssetLoadOperation::IsDone()
{
    // A started request decides alone, even if a dependency's error was noted before it. Without a
    // request the operation is done only when an error is known; otherwise it is still waiting for
    // its bundle.
    if (request)
        return request->get_isDone();
    return ReportError(downloadError);
}

sr::Ref<KolviEngine::Object> BundleAssetLoadOperation::GetLoadedAsset()
{
    return KolviEngine::RequestedAsset<KolviEngine::Object>(request.Get());
}

sr::Ref<BundleManifestLoadOperation> BundleManifestLoadOperation::Create(const std::string& bundle)
{
    sr::Ref<BundleManifestLoadOperation> operation = sr::New<BundleManifestLoadOperation>();
    operation->Fill(bundle, BundleManager::kManifestAssetName, sr::TypeOf<KolviEngine::AssetBundleManifest>());
    return operation;
}

bool BundleManifestLoadOperation::Update()
{
    // The base result is ignored on purpose: it turns false as soon as the asset request starts,
    // which would take the operation off the list before the manifest could be handed to the
    // manager. This one stays until the request is done.
    BundleAssetLoadOperation::Update();
    if (!request || !request->get_isDone())
        return true;
    BundleManager::SetManifest(GetAsset<KolviEngine::AssetBundleManifest>().Get());
    return false;
}

sr::Ref<BundleLevelLoadOperation> BundleLevelLoadOperation::Create(const std::string& bundle,
                                                                   const std::string& level, bool additive)
{
    sr::Ref<BundleLevelLoadOperation> operation = sr::New<BundleLevelLoadOperation>();
    operation->bundleName = Text(bundle);
    operation->levelName = Text(level);
    operation->additive = additive;
    return operation;
}

bool BundleLevelLoadOperation::Update()
{
    // The request is started once; a second call must not load the scene again.
    if (request)
        return false;
    // The bundle is only tested for, not used: the scene is loaded by name through the
    // application, which needs the bundle and its dependencies in memory by then.
    if (!ReadyBundleOf(bundleName, downloadError))
        return true;
    // The scene activates as soon as it is loaded.
    request = additive ? KolviEngine::Application::LoadLevelAdditiveAsync(levelName.Get())
                       : KolviEngine::Application::LoadLevelAsync(levelName.Get());
    return false;
}

bool BundleLevelLoadOperation::IsDone()
{
    if (request)
        return request->get_isDone();
    return ReportError(downloadError);
}

sr::Ref<BundleManifestLoadOperation> BundleManager::Initialize(const std::string& manifestBundle)
{
    if (manifestBundle.empty())
    {
        LogWithStack("no manifest bundle is named for this platform", kTag);
        return nullptr;
    }
    ManagerState& state = State();
    // The host object is made once and reused by later calls. It has to survive scene loads,
    // because its Update drives the downloads and operations.
    if (!state.host)
    {
        const sr::Ref<KolviEngine::GameObject> object = KolviEngine::GameObject::Create(Text(kObjectName).Get());
        state.host = object->AddComponent<BundleManager>();
        KolviEngine::Object::DontDestroyOnLoad(object.Get());
    }
    // Requested as the manifest, so the name is taken as given and neither hash nor dependency
    // list is looked up; those come from the manifest that is only now being fetched.
    RequestBundle(manifestBundle, true);
    sr::Ref<BundleManifestLoadOperation> operation = BundleManifestLoadOperation::Create(manifestBundle);
    state.operations.push_back(operation);
    return operation;
}

sr::Ref<BundleAssetLoadOperation> BundleManager::LoadAssetFromBundle(const std::string& bundle,
                                                                     const std::string& asset, sr::Type* type)
{
    // The operation waits for the bundle the request downloads: the chosen variant.
    const std::string resolved = ResolveVariant(bundle);
    RequestBundle(resolved, false);
    sr::Ref<BundleAssetLoadOperation> operation = BundleAssetLoadOperation::Create(resolved, asset, type);
    State().operations.push_back(operation);
    return operation;
}

sr::Ref<BundleLevelLoadOperation> BundleManager::LoadSceneFromBundle(const std::string& bundle,
                                                                     const std::string& scene, bool additive)
{
    const std::string resolved = ResolveVariant(bundle);
    RequestBundle(resolved, false);
    sr::Ref<BundleLevelLoadOperation> operation = BundleLevelLoadOperation::Create(resolved, scene, additive);
    State().operations.push_back(operation);
    return operation;
}

void BundleManager::RequestBundle(std::string name, bool isManifest)
{
    // Callers that resolved the name already lose nothing here: resolving a chosen variant again
    // gives the same name as long as manifest and active variants are unchanged.
    if (!isManifest)
        name = ResolveVariant(name);
    // True means nothing was started: the bundle is ready, under way or refused. Dependencies are
    // requested only along with a new download.
    if (RequestBundleDownload(name, isManifest))
        return;
    if (!isManifest)
        RequestDependencies(name);
}

// Returns false only when it started a new download. A bundle that is already in memory gains one
// reference instead, which a later release gives back.
bool BundleManager::RequestBundleDownload(const std::string& name, bool isManifest)
{
    ManagerState& state = State();
    if (sr::Ref<LoadedBundle>* ready = state.readyBundles.Find(name))
    {
        ++(*ready)->referenceCount;
        return true;
    }
    if (state.downloads.Find(name))
        return true;
    // Plain joining with no separator added, so the base must end with its own: "root/" and
    // "ui.hd" give "root/ui.hd", while "root" would give "rootui.hd".
    const sr::Ref<sr::String> url = Text(state.downloadBaseUrl + name);
    sr::Ref<KolviEngine::WWW> download;
    if (isManifest)
        download = sr::New<KolviEngine::WWW>(url.Get());
    else if (state.manifest)
        download = sr::New<KolviEngine::WWW>(url.Get(), state.manifest->GetAssetBundleHash(Text(name).Get()), 0u);
    else
    {
        // Without the manifest there is no hash to ask the cache with: the request fails, so
        // whoever waits for it ends with the error instead of waiting for good.
        LogWithStack(name + " was requested before the bundle manifest was loaded", kTag);
        state.downloadErrors.Set(name, kNoManifestError);
        return true;
    }
    state.downloads.Set(name, download);
    return false;
}

void BundleManager::RequestDependencies(const std::string& name)
{
    ManagerState& state = State();
    if (!state.manifest)
        return;
    std::vector<std::string> needed = Texts(state.manifest->GetAllDependencies(Text(name).Get()).Get());
    if (needed.empty())
        return;
    // Dependencies are resolved before they are recorded, because GetReadyBundle looks them up by
    // the names they are downloaded under.
    for (std::string& dependency : needed)
        dependency = ResolveVariant(dependency);
    state.dependencies.Set(name, needed);
    // Goes straight to RequestBundleDownload, so no dependency lists are recorded for the
    // dependencies themselves. One that is already loaded just gains a reference.
    for (const std::string& dependency : needed)
        RequestBundleDownload(dependency, false);
}

// Picks the listed variant of the same base name that stands earliest in `activeVariants`. With
// active "hd", "sd" and listed "ui.sd", "ui.hd", a request for "ui.sd" first takes "ui.sd" at
// index 1, then "ui.hd" at index 0, and returns "ui.hd". A name that is not listed, or has no
// active variant, comes back unchanged.
std::string BundleManager::ResolveVariant(const std::string& name)
{
    ManagerState& state = State();
    if (!state.manifest)
        return name;
    const std::vector<std::string> listed = Texts(state.manifest->GetAllAssetBundlesWithVariant().Get());
    if (std::find(listed.begin(), listed.end(), name) == listed.end())
        return name;
    const std::string base = SplitAtDots(name).front();
    size_t best = std::numeric_limits<size_t>::max();
    std::string chosen;
    for (const std::string& candidate : listed)
    {
        const std::vector<std::string> parts = SplitAtDots(candidate);
        if (parts.front() != base || parts.size() < 2)
            continue;
        const auto found = std::find(state.activeVariants.begin(), state.activeVariants.end(), parts[1]);
        const size_t index = size_t(found - state.activeVariants.begin());
        if (found != state.activeVariants.end() && index < best)
        {
            best = index;
            chosen = candidate;
        }
    }
    return chosen.empty() ? name : chosen;
}

// Returns the bundle only when it can be used. If "a" needs "b" and "c", the answer is null while
// "c" is still loading, "a" once both are ready, and "a" together with the error text if "c"
// failed. If "a" itself failed, the answer is null with its error. `error` is written only on
// failure, so pass it in empty.
sr::Ref<LoadedBundle> BundleManager::GetReadyBundle(const std::string& name, std::string& error)
{
    ManagerState& state = State();
    if (const std::string* failed = state.downloadErrors.Find(name))
    {
        error = *failed;
        return nullptr;
    }
    const sr::Ref<LoadedBundle>* ready = state.readyBundles.Find(name);
    if (!ready)
        return nullptr;
    const std::vector<std::string>* needed = state.dependencies.Find(name);
    // No recorded list means there is nothing further to wait for.
    if (!needed)
        return *ready;
    for (const std::string& dependency : *needed)
    {
        if (const std::string* failed = state.downloadErrors.Find(dependency))
        {
            error = *failed;
            return *ready;
        }
        if (!state.readyBundles.Find(dependency))
            return nullptr;
    }
    return *ready;
}

void BundleManager::ReleaseBundle(const std::string& name)
{
    // The bundle goes before its dependencies: ReleaseOnce finds it through GetReadyBundle, which
    // answers null once a dependency is missing, and the bundle would then stay loaded.
    ReleaseOnce(name);
    ManagerState& state = State();
    if (const std::vector<std::string>* needed = state.dependencies.Find(name))
    {
        for (const std::string& dependency : std::vector<std::string>(*needed))
            ReleaseOnce(dependency);
        state.dependencies.Remove(name);
    }
}

void BundleManager::ReleaseOnce(const std::string& name)
{
    std::string error;
    const sr::Ref<LoadedBundle> ready = GetReadyBundle(name, error);
    // Gives back one reference: a count of 2 drops to 1 and the bundle stays, a count of 1 drops
    // to 0 and it is unloaded. A bundle that is not ready is left alone.
    if (!ready || --ready->referenceCount > 0)
        return;
    // Objects loaded from the bundle stay alive.
    if (ready->bundle)
        ready->bundle->Unload(false);
    State().readyBundles.Remove(name);
}

void BundleManager::Update()
{
    // Downloads run first, so a bundle that arrives in this frame can serve its waiting operations
    // in the same frame.
    RunDownloads();
    RunOperations();
}

void BundleManager::RunDownloads()
{
    ManagerState& state = State();
    // Finished names are collected and removed after the loop, since erasing from the table while
    // walking it would invalidate the iteration.
    std::vector<std::string> finished;
    for (auto& [name, download] : state.downloads.Entries())
    {
        // The error is tested before completion, so a failed transfer keeps its own error text
        // instead of being recorded as a download without a bundle. Null and empty both count as
        // no error.
        if (const sr::Ref<sr::String> error = download->get_error(); error && error->Length() > 0)
        {
            Log("the download of " + name + " failed: " + Utf8(error.Get()), kTag);
            state.downloadErrors.Set(name, Utf8(error.Get()));
            finished.push_back(name);
        }
        else if (download->get_isDone())
        {
            const sr::Ref<KolviEngine::AssetBundle> bundle =
                sr::Cast<KolviEngine::AssetBundle>(download->get_assetBundle());
            if (bundle)
            {
                sr::Ref<LoadedBundle> ready = sr::New<LoadedBundle>();
                ready->bundle = bundle;
                state.readyBundles.Set(name, ready);
                // A download asked again after a failure replaces that failure.
                state.downloadErrors.Remove(name);
            }
            else
                // Bytes that are not a bundle fail like a transfer, so no one loads from none.
                state.downloadErrors.Set(name, kNotABundleError);
            finished.push_back(name);
        }
    }
    for (const std::string& name : finished)
    {
        // The lookup cannot miss, as the names were taken from this table just above. The local
        // reference keeps the download alive after its entry is removed, so that it can still be
        // disposed.
        const sr::Ref<KolviEngine::WWW> download = *state.downloads.Find(name);
        state.downloads.Remove(name);
        download->Dispose();
    }
}

void BundleManager::RunOperations()
{
    sr::Vector<sr::Ref<BundleLoadOperation>>& operations = State().operations;
    for (size_t index = 0; index < operations.size();)
    {
        // The local reference keeps the operation alive through its own Update and the erase.
        const sr::Ref<BundleLoadOperation> operation = operations[index];
        if (operation->Update())
            ++index;
        else
            operations.erase(operations.begin() + std::ptrdiff_t(index));
    }
}

const std::string& BundleManager::get_downloadBaseUrl()
{
    return State().downloadBaseUrl;
}

void BundleManager::set_downloadBaseUrl(std::string url)
{
    State().downloadBaseUrl = std::move(url);
}

const std::vector<std::string>& BundleManager::get_activeVariants()
{
    return State().activeVariants;
}

// The order is the preference, earliest first. It applies to names resolved from now on;
// operations already queued keep the variant they were created with.
void BundleManager::set_activeVariants(std::vector<std::string> variants)
{
    State().activeVariants = std::move(variants);
}

// From here on variants, hashes and dependencies are looked up in this manifest. Setting null
// takes the manager back to refusing every new download but the manifest's.
void BundleManager::SetManifest(KolviEngine::AssetBundleManifest* manifest)
{
    State().manifest = manifest;
}

KolviEngine::AssetBundleManifest* BundleManager::GetManifest()
{
    return State().manifest.Get();
}

int32_t BundleManager::OperationCount()
{
    return int32_t(State().operations.size());
}

bool BundleManager::IsDownloading(const std::string& name)
{
    return State().downloads.Find(name) != nullptr;
}

void BundleManager::Clear()
{
    ManagerState& state = State();
    // Transfers still under way are disposed while the table can still reach them; replacing the
    // state merely drops the references.
    for (auto& [name, download] : state.downloads.Entries())
        download->Dispose();
    if (state.host)
        KolviEngine::Object::DestroyImmediate(state.host->get_gameObject().Get());
    // Base address and active variants are reset as well, so they must be set again before the
    // next Initialize, which then makes a new host.
    state = ManagerState();
}
} // namespace GameCore
