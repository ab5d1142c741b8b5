/*
 * Keeps the device's and the server's content versions and brings bundles into memory. A check
 * reads the device file, asks the server and then shows a box, or drops outdated bundles and posts
 * the checked event. A load runs from StartRequest through a task registered by name to
 * FinishTask, which answers the request, posts the load event and destroys the task; a bundle
 * already in memory goes straight to Deliver. The version sets are swapped under VersionManager's
 * lock because request threads reach them, while the tables of loaded bundles and tasks take no
 * lock.
 */
#include "Game/Core/Bundles/BundleLoader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "Game/Core/Bundles/BundleDownload.h"
#include "Game/Core/Bundles/BundleEvents.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Core/Events/CoreEvents.h"
#include "Game/Core/Events/EventDispatcher.h"
#include "Game/Core/Resources/AppUpdateDownloader.h"
#include "Game/Platform/Runtime/BehaviourSingleton.h"
#include "Game/Platform/Runtime/HttpRequest.h"
#include "Game/Platform/Threads/MainThreadDispatcher.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "Host/ScriptRuntime/Core/Collector.h"

namespace GameCore
{
namespace
{
// An installed loader takes precedence over the one made on demand. Both pointers are atomic, as
// threads other than the main one may ask for the loader.
std::atomic<BundleLoader*> g_InstalledLoader{nullptr};
std::atomic<BundleLoader*> g_MadeLoader{nullptr};
constexpr const char* kUpdateDialogFormat = "A new version is required (%d). Please update the game.";
// How long a new check waits for the last one's request to end (see RequestRemoteVersions).
constexpr auto kEndingRequestWait = std::chrono::seconds(10);
// How often, in seconds, a waiting check looks whether the last request has ended.
constexpr float kEndingRequestLook = 0.02f;
constexpr const char* kRetryText = "Could not reach the content server. Please try again.";
constexpr const char* kManifestFailureFormat = "The content list %s could not be loaded. Please try again.";

// The number tells the two causes apart: 1 when the server's versions could not be read, 0 when
// they demand a newer client.
std::string UpdateDialogText(int32_t number)
{
    char text[128];
    std::snprintf(text, sizeof text, kUpdateDialogFormat, number);
    return text;
}
} // namespace

KV_REFLECT(BundleLoader, kCoreNamespace, "BundleLoader", kGameAssembly)
{
    KV_F(Manifest);
    KV_F(Tasks).Private();
    KV_F(Loaded).Private();
    KV_M(OnDestroy);
}

// The data folder is read once, here; a later change of it does not reach these roots. FileRoot
// copies LoadRoot, so LoadRoot must stay declared before it.
BundleLoader::BundleLoader()
    : PlatformFolder(BundleNames::GetManifestBundleName()), LoadRoot(BundlePaths::GetPersistentDataPath()),
      FileRoot(LoadRoot)
{
}

BundleLoader& BundleLoader::get_Instance()
{
    if (BundleLoader* installed = g_InstalledLoader.load())
        return *installed;
    // Never destroyed: a download's thread may still reach the loader while the process ends.
    static sr::StaticRef<BundleLoader>& s_Instance = *new sr::StaticRef<BundleLoader>();
    if (!s_Instance)
    {
        const sr::Ref<sr::String> name = sr::String::FromUtf8(kObjectName);
        const sr::Ref<KolviEngine::GameObject> host = KolviEngine::GameObject::Create(name.Get());
        s_Instance = host->AddComponent<BundleLoader>();
        KolviEngine::Object::DontDestroyOnLoad(host.Get());
        // Published last, when the component and its host are complete, so that Existing does not
        // hand out a loader still being made.
        g_MadeLoader = s_Instance.Get();
    }
    return *s_Instance.Get();
}

// Unlike get_Instance this makes nothing: the result is null while no loader was installed or
// made.
BundleLoader* BundleLoader::Existing()
{
    if (BundleLoader* installed = g_InstalledLoader.load())
        return installed;
    return g_MadeLoader.load();
}

// Keeps a plain pointer and takes no ownership, so the caller must uninstall the loader before it
// dies. Null brings back the loader made on demand.
void BundleLoader::Install(BundleLoader* loader)
{
    g_InstalledLoader = loader;
}

// Hands out a shared pointer copied under the lock, so the caller's set stays alive when another
// thread swaps in a new one. It is null until a set was read or received, and callers have to test
// it.
std::shared_ptr<VersionManager> BundleLoader::Local() const
{
    std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
    return LocalVersions;
}

std::shared_ptr<VersionManager> BundleLoader::Remote() const
{
    std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
    return RemoteVersions;
}

void BundleLoader::Initialize()
{
    Log("checking the content versions", kTag);
    Reload();
}

// The device's versions go first because the server's answer is compared with them, and is taken
// over whole when there are none.
void BundleLoader::Reload()
{
    LoadLocalVersions();
    RequestRemoteVersions();
}

void BundleLoader::LoadLocalVersions()
{
    const std::string path = BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, true);
    try
    {
        std::error_code error;
        if (std::filesystem::exists(path, error))
        {
            std::ifstream in(path, std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), {});
            // Filled and indexed before it is published, so a text that fails to parse cannot
            // leave a half-filled set in LocalVersions. The lock is needed only for the swap.
            auto local = std::make_shared<VersionManager>();
            local->LoadXml(text);
            local->BuildIndex();
            std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
            LocalVersions = std::move(local);
        }
        else
        {
            Log("no device copy of the versions at " + path, kTag);
            // Without the record nothing tells which version the stored bundles have, so they are
            // removed.
            DeleteLocalBundles();
        }
    }
    catch (const std::exception& failure)
    {
        Log(std::string("the device copy of the versions is unreadable: ") + failure.what(), kTag);
        // Removed with the bundles, so that the next check does not stumble over the same
        // unreadable file.
        DeleteLocalVersionFile();
        DeleteLocalBundles();
    }
}

void BundleLoader::DeleteLocalBundles()
{
    if (FileRoot.empty())
        return; // without a data folder nothing is stored, and the content folder at the root is not ours
    Log("deleting the stored bundles", kTag);
    std::error_code error;
    // Removes the folder of this platform's bundles and leaves the rest of the content folder. The
    // error code keeps a missing or locked folder from throwing.
    std::filesystem::remove_all(FileRoot + BundleNames::kContentFolder + PlatformFolder, error);
}

void BundleLoader::DeleteLocalVersionFile()
{
    std::error_code error;
    std::filesystem::remove(BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, true), error);
}

void BundleLoader::RequestRemoteVersions()
{
    // The limit is a fixed point in time, handed on through every repeat, so the whole wait is
    // bounded by 10 seconds instead of starting anew with each look.
    RequestRemoteVersionsBy(std::chrono::steady_clock::now() + kEndingRequestWait);
}

void BundleLoader::RequestRemoteVersionsBy(std::chrono::steady_clock::time_point limit)
{
    const std::string address = BundlePaths::GetVersionFilePath(BundleNames::kVersionFileName, false);
    // A failed check shows its box from its request's callback, and the request leaves the running
    // list only after that callback returns: a retry pressed at once would be refused as a request
    // already running and be lost. So the new request waits for the last one's end, looked at
    // again each frame on the main thread (which never waits), until the limit passes.
    if (GamePlatform::HttpRequest::IsRunning(address, "") && std::chrono::steady_clock::now() < limit)
    {
        // Queues another look and returns at once. At 0.02 s apart this makes at most about 500
        // looks before the limit.
        GamePlatform::MainThreadDispatcher::Shared().QueueOnMainThreadDelayed(
            [this, limit] { RequestRemoteVersionsBy(limit); }, kEndingRequestLook);
        return;
    }
    Log("requesting the versions from " + address, kTag);
    const auto request = GamePlatform::HttpRequest::CreateWithBody(
        address, [this](GamePlatform::HttpRequest& answered) { OnRemoteVersions(answered); }, kVersionRequestType);
    // Past the limit the request is tried even if the last one still runs; when none could be
    // made, nothing is started.
    if (request)
        request->StartThread();
}

// Runs on the request's thread. A good answer is worked on right there, while a box belongs to the
// main thread, and this thread waits until it is shown.
void BundleLoader::OnRemoteVersions(GamePlatform::HttpRequest& request)
{
    if (!request.IsError)
        ApplyRemoteVersions(request.get_Text());
    else
        GamePlatform::ThreadUtil::RunOnMainThreadAndWait([this] { ShowRetryMessage(); });
}

void BundleLoader::ShowMessage(const std::string& text, GamePlatform::ThreadAction ok,
                               GamePlatform::ThreadAction cancel, bool single)
{
    // A single box gets no cancel action, even if the caller passed one.
    ContentEnvironment::Current().showMessage(text, std::move(ok), single ? nullptr : std::move(cancel));
}

void BundleLoader::ShowRetryMessage()
{
    ShowMessage(kRetryText, [this] { OnFailureAction(); }, nullptr, true);
}

void BundleLoader::ShowUpdateDialog(int32_t number)
{
    const std::string text = UpdateDialogText(number);
    // The text is captured by value along with the two answers: OK leads to the update address,
    // cancel to the failure action.
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait(
        [this, text] { ShowMessage(text, [this] { OpenUpdateUrl(); }, [this] { OnFailureAction(); }, false); });
}

// The steps build on each other: publish the server's set, fill in a missing device set, test the
// client, test the content, then build the startup list. Unreadable versions and a forced update
// both return before the checked event, so whoever waits for that event hears nothing in these
// cases.
void BundleLoader::ApplyRemoteVersions(const std::string& text)
{
    Log("received the versions: " + text, kTag);
    try
    {
        auto remote = std::make_shared<VersionManager>();
        remote->LoadXml(text);
        remote->BuildIndex();
        // Thrown into the handler below, so a readable text without these two versions is treated
        // like a broken one.
        if (!remote->ClientVersion || !remote->ContentVersion)
            throw std::runtime_error("the server's versions carry no client or content version");
        // Released at the end of the try block. Held any longer, it would block the main thread in
        // Local or Remote while a dialog below waits for that thread.
        std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
        RemoteVersions = std::move(remote);
    }
    catch (const std::exception& failure)
    {
        Log(std::string("the server's versions are unreadable: ") + failure.what(), kTag);
        ShowUpdateDialog(1);
        return;
    }
    if (!Local())
    {
        // On a first start the device takes over the server's set. Both pointers then share one
        // object, so the content test below finds equal versions and deletes nothing. The inner
        // block gives the lock back before the file is written.
        std::shared_ptr<VersionManager> remote = Remote();
        {
            std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
            LocalVersions = remote;
        }
        remote->Save(false);
    }
    // Tested before the content version, so that no stored bundle is deleted for a client that has
    // to be replaced first.
    if (IsForcedUpdate())
    {
        Log("the server requires a newer client", kTag);
        ShowUpdateDialog(0);
        return;
    }
    if (IsContentVersionNewer())
    {
        // The old bundles go before the new versions are taken over, and outside the lock, since
        // deleting a folder may take long. Afterwards both pointers share the server's set.
        DeleteLocalBundles();
        std::lock_guard<std::recursive_mutex> hold(VersionManager::Lock());
        LocalVersions = RemoteVersions;
    }
    // Comes after the version sets are settled, so the list is built against the device set as it
    // will stay.
    if (const auto downloader = BundleDownloader::get_Instance())
        downloader->BuildStartupList();
    PostContentEvent(sr::New<VersionCheckedEvent>(true, sr::String::Empty()));
}

// Null when bundles are switched off as well as when no server versions arrived; both tests below
// then answer false.
std::shared_ptr<VersionManager> BundleLoader::RemoteToCompare() const
{
    if (!ContentEnvironment::Current().useBundles)
        return nullptr;
    auto remote = Remote();
    if (!remote)
        Log("no server versions to compare", kTag);
    return remote;
}

bool BundleLoader::IsForcedUpdate() const
{
    const auto remote = RemoteToCompare();
    // An equal version passes; only a higher one on the server forces the update.
    return remote && remote->ClientVersion && remote->ClientVersion->Value > kClientVersion;
}

bool BundleLoader::IsContentVersionNewer() const
{
    const auto remote = RemoteToCompare();
    if (!remote)
        return false;
    const double remoteValue = remote->ContentVersion ? remote->ContentVersion->Value : 0.0;
    // A server version of 0 or none at all does not count as newer. Otherwise a missing device
    // version counts as 0: server 3 against device 2 or against nothing gives true, 3 against 3
    // false.
    if (remoteValue == 0.0)
        return false;
    const auto local = Local();
    const double localValue = local && local->ContentVersion ? local->ContentVersion->Value : 0.0;
    return remoteValue > localValue;
}

void BundleLoader::OpenUpdateUrl()
{
    const auto remote = Remote();
    const std::string address = remote ? remote->Update.Url : std::string();
    if (address.empty())
        return;
    // On platform 8 the address is opened as a link; elsewhere the update is downloaded. Without
    // an address neither happens.
    if (ContentEnvironment::Current().platform() == 8)
        ContentEnvironment::Current().openUrl(address);
    else
        AppUpdateDownloader::DownloadUpdate(address);
}

// Without server versions there is nothing to update to, so the answer is no; without device
// versions everything needs an update.
bool BundleLoader::NeedsUpdate(const std::string& name) const
{
    const auto remote = Remote();
    if (!remote)
    {
        Log("no server versions: " + name + " needs no update", kTag);
        return false;
    }
    const auto local = Local();
    if (!local)
    {
        Log("no device versions: " + name + " needs an update", kTag);
        return true;
    }
    const double r = remote->GetVersion(name);
    const double l = local->GetVersion(name);
    // Any difference counts, not just a higher number: device 5 against server 4 also needs an
    // update, so the server can go back to an older bundle. The downloaded mark is logged but does
    // not change the answer.
    if (r == l)
        return false;
    Log(name + " has version " + std::to_string(l) + ", the server " + std::to_string(r) + ", downloaded " +
            (local->IsDownloaded(name) ? "true" : "false"),
        kTag);
    return true;
}

bool BundleLoader::IsDownloaded(const std::string& name) const
{
    const auto local = Local();
    return local && local->IsDownloaded(name);
}

void BundleLoader::MarkDownloaded(const std::string& name, bool downloaded)
{
    const auto local = Local();
    if (!local)
        return;
    const auto remote = Remote();
    // Stores the server's version with the mark, so that NeedsUpdate finds both sides equal from
    // now on. Without server versions 0 is stored.
    local->SetEntry(name, downloaded, remote ? remote->GetVersion(name) : 0.0);
}

bool BundleLoader::IsBundleReady(const std::string& name)
{
    // The mark alone is not enough, as the file may have been deleted since, nor is a file that
    // was not marked as downloaded.
    return BundlePaths::IsBundleFilePresent(name) && get_Instance().IsDownloaded(name);
}

bool BundleLoader::IsBundleCurrent(const std::string& name)
{
    return BundleDownloader::IsReady(name);
}

// Passes on the mark without a version, unlike MarkDownloaded.
void BundleLoader::SetDownloaded(const std::string& name, bool downloaded)
{
    if (const auto local = Local())
        local->SetDownloaded(name, downloaded);
}

// This and the other game queries below answer from the device's versions. While there are none,
// lists are empty, yes-or-no questions are false and changes are ignored.
std::vector<int32_t> BundleLoader::GetEnabledGameIds() const
{
    const auto local = Local();
    return local ? local->GetEnabledGameIds() : std::vector<int32_t>{};
}

std::vector<int32_t> BundleLoader::GetDisabledGameIds() const
{
    const auto local = Local();
    return local ? local->GetDisabledGameIds() : std::vector<int32_t>{};
}

std::vector<int32_t> BundleLoader::GetAllGameIds() const
{
    const auto local = Local();
    return local ? local->GetAllGameIds() : std::vector<int32_t>{};
}

bool BundleLoader::IsGameEnabled(int32_t gameId) const
{
    const auto local = Local();
    return local && local->IsGameEnabled(gameId);
}

void BundleLoader::SetGameEnabled(int32_t gameId, bool enabled)
{
    if (const auto local = Local())
        local->SetGameEnabled(gameId, enabled);
}

void BundleLoader::SetEnabledGames(const std::vector<int32_t>& gameIds)
{
    if (const auto local = Local())
        local->SetEnabledGames(gameIds);
}

bool BundleLoader::HasGameVersion(int32_t gameId) const
{
    const auto local = Local();
    return local && local->HasGame(gameId);
}

std::vector<std::string> BundleLoader::GetGameBundles(int32_t gameId) const
{
    const auto local = Local();
    return local ? local->GetGameBundleNames(gameId) : std::vector<std::string>{};
}

BundleDownloader& BundleLoader::CreateStartupDownloader()
{
    // Replaces the startup downloader of an earlier call. The loader shares ownership, so the
    // returned reference holds at least until the next call.
    StartupDownloader = std::make_shared<BundleDownloader>();
    return *StartupDownloader;
}

namespace
{
sr::Ref<sr::String> NameKey(const std::string& name)
{
    return sr::String::FromUtf8(name);
}

template <class TableType, class Value>
Value FindByName(TableType& table, const std::string& name)
{
    // Starts as a null reference, which is what the caller gets when the table has no such name.
    Value value;
    table.TryGetValue(NameKey(name), value);
    return value;
}
} // namespace

// Goes to StartTask directly, past the test for a loaded bundle, so a retry reads the file again.
// The callback covers the good end only; after a failed read FinishTask calls OnManifestLoaded
// itself.
void BundleLoader::LoadManifestBundle()
{
    sr::Ref<BundleLoadRequest> request = sr::New<BundleLoadRequest>();
    request->Entry = LoadedBundleEntry::Create(PlatformFolder);
    request->RequestCallback = [this](BundleLoadRequest& loaded) { OnManifestLoaded(loaded); };
    StartTask(std::move(request), true);
}

void BundleLoader::OnManifestLoaded(BundleLoadRequest& request)
{
    // No bundle here means that the load failed, or ended well without giving one. Either way the
    // box is shown, as dependencies cannot be looked up without the manifest.
    if (!request.Entry || !request.Entry->Bundle)
    {
        char text[256];
        std::snprintf(text, sizeof text, kManifestFailureFormat, request.BundleName().c_str());
        LogWithStack(text, kTag);
        ShowMessage(text, [this] { OnFailureAction(); }, nullptr, true);
        return;
    }
    const sr::Ref<sr::String> assetName = sr::String::FromUtf8(kManifestAssetName);
    const sr::Ref<KolviEngine::AssetBundleManifest> manifest = sr::Cast<KolviEngine::AssetBundleManifest>(
        request.Entry->Bundle->LoadAsset(assetName.Get(), sr::TypeOf<KolviEngine::AssetBundleManifest>()));
    // An earlier manifest is kept when this bundle holds none.
    if (manifest)
        Manifest = manifest;
    if (Manifest)
        Log("the bundle manifest is loaded", kTag);
    else
        LogWithStack("the bundle " + request.BundleName() + " holds no manifest", kTag);
}

void BundleLoader::LoadBundle(const std::string& name, BundleLoadRequest::Callback callback,
                              const std::string& assetName, sr::Type* assetType,
                              GamePlatform::ThreadAction finalAction)
{
    sr::Ref<BundleLoadRequest> request = sr::New<BundleLoadRequest>();
    request->Entry = LoadedBundleEntry::Create(name);
    request->RequestCallback = std::move(callback);
    request->AssetName = sr::String::FromUtf8(assetName);
    request->AssetType = assetType;
    request->FinalAction = std::move(finalAction);
    StartRequest(std::move(request));
}

// Answers from memory when the bundle is there, and otherwise starts a task. An entry whose engine
// bundle is gone is removed first.
void BundleLoader::StartRequest(sr::Ref<BundleLoadRequest> request)
{
    const std::string name = request->BundleName();
    if (const sr::Ref<LoadedBundleEntry> entry = GetLoadedBundle(name))
    {
        if (entry->Bundle)
        {
            Log(name + " is loaded already", kTag);
            // The request came with an entry of its own that has just the name; LoadAsset needs
            // the one that holds the engine bundle.
            request->Entry = entry;
            // Posted before the delivery starts, so listeners must not take the event as a sign
            // that the request's callbacks have run. A fresh load does it the other way round in
            // FinishTask.
            BundleLoadedEvent::Post(name, true, static_cast<int32_t>(BundleLoadError::None));
            StartCoroutine(Deliver(std::move(request)));
            return;
        }
        // Its bundle was destroyed elsewhere: load it again.
        RemoveLoaded(entry.Get());
    }
    StartTask(std::move(request), false);
}

void BundleLoader::StartTask(sr::Ref<BundleLoadRequest> request, bool isManifest)
{
    // Taken before the request is moved into the task, as the log line below still needs it.
    const std::string name = request->BundleName();
    const sr::Ref<BundleLoadTask> task =
        BundleLoadTask::Create(std::move(request), [this](BundleLoadTask& finished) { OnTaskFinished(finished); });
    task->IsManifest = isManifest;
    // Registered before Begin, so that a second request for the name is refused from the first
    // moment and FinishTask finds the task in the table.
    if (!RegisterTask(task.Get()))
    {
        // The running task's event answers this request too; its callbacks never run.
        Log("a load of " + name + " is running already; the request is dropped", kTag);
        // Create has already made an object for the task. Begin was not called, so no read is
        // under way and the object can go.
        KolviEngine::Object::DestroyObject(task->get_gameObject().Get());
        return;
    }
    task->Location = BundlePaths::GetBundleUrl(name, true);
    task->Begin();
}

sr::Ref<LoadedBundleEntry> BundleLoader::GetLoadedBundle(const std::string& name) const
{
    return FindByName<Table, sr::Ref<LoadedBundleEntry>>(*Loaded, name);
}

// Asks the table alone: an entry whose engine bundle was destroyed elsewhere still counts as
// loaded until StartRequest removes it.
bool BundleLoader::IsLoaded(const std::string& name) const
{
    return Loaded->ContainsKey(NameKey(name));
}

// The first entry of a name stays; a second one, or one without a name, is refused with false and
// the table is unchanged.
bool BundleLoader::AddLoaded(LoadedBundleEntry* entry)
{
    if (!entry || !entry->Name || entry->Name->Length() == 0 || Loaded->ContainsKey(entry->Name))
        return false;
    Loaded->Add(entry->Name, sr::Ref<LoadedBundleEntry>(entry));
    return true;
}

bool BundleLoader::RemoveLoaded(LoadedBundleEntry* entry)
{
    if (!entry || !entry->Name || entry->Name->Length() == 0)
        return false;
    // Removes whatever entry is stored under the name, without comparing it with the one given.
    return Loaded->Remove(entry->Name);
}

bool BundleLoader::RegisterTask(BundleLoadTask* task)
{
    // The name comes from the request, so a task whose request is gone or cleared cannot be
    // registered.
    if (!task || !task->Request || task->Request->BundleName().empty())
        return false;
    const sr::Ref<sr::String> name = task->Request->Entry->Name;
    if (Tasks->ContainsKey(name))
        return false;
    Tasks->Add(name, sr::Ref<BundleLoadTask>(task));
    return true;
}

bool BundleLoader::UnregisterTask(BundleLoadTask* task)
{
    if (!task || !task->Request || task->Request->BundleName().empty())
        return false;
    const sr::Ref<sr::String> name = task->Request->Entry->Name;
    sr::Ref<BundleLoadTask> registered;
    Tasks->TryGetValue(name, registered);
    // A task refused for a taken name carries the same name as the running one. Comparing the
    // objects keeps it from removing the other's registration.
    if (registered.Get() != task)
        return false;
    return Tasks->Remove(name);
}

bool BundleLoader::HasTask(const std::string& name) const
{
    return Tasks->ContainsKey(NameKey(name));
}

sr::Ref<BundleLoadTask> BundleLoader::GetTask(const std::string& name) const
{
    return FindByName<TaskTable, sr::Ref<BundleLoadTask>>(*Tasks, name);
}

void BundleLoader::OnTaskFinished(BundleLoadTask& task)
{
    // The coroutine gets a counted reference, which keeps the task alive over the frames that the
    // delivery takes.
    StartCoroutine(FinishTask(sr::Ref<BundleLoadTask>(&task)));
}

sr::Enumerator BundleLoader::FinishTask(sr::Ref<BundleLoadTask> task)
{
    const sr::Ref<BundleLoadRequest> request = task->Request;
    // Copied now because the request is cleared by the delivery, while the event and the log need
    // the name afterwards.
    const std::string name = request ? request->BundleName() : std::string();
    // Comes first, while the request still has its name, and so that a callback may start a load
    // of the same name without being refused.
    UnregisterTask(task.Get());
    if (!task->Failed)
    {
        // Waits for the asset and the callbacks, so the success event below follows them.
        if (request)
            co_yield StartCoroutine(Deliver(request));
    }
    else
    {
        Log("the load of " + name + " failed (" + std::to_string(static_cast<int32_t>(task->ErrorCode)) +
                "); its file is deleted so that it is downloaded again",
            kTag);
        // A file that could not be used would fail again at the next try.
        BundlePaths::DeleteBundleFile(name);
        // The manifest bundle's failure shows the failure box: without it nothing loads.
        if (task->IsManifest && request)
            OnManifestLoaded(*request);
    }
    BundleLoadedEvent::Post(name, !task->Failed, static_cast<int32_t>(task->ErrorCode));
    // Needed for a failed request, which was not delivered; after a delivery it finds the request
    // cleared already.
    if (request)
        request->Clear();
    if (const sr::Ref<KolviEngine::GameObject> host = task->get_gameObject())
        KolviEngine::Object::DestroyObject(host.Get());
    // Asked for last, when the request is empty and the task's object is on its way out, so that
    // both can be collected.
    sr::RequestGarbageCollection();
}

sr::Enumerator BundleLoader::Deliver(sr::Ref<BundleLoadRequest> request)
{
    // Complete hands the asset to the extra callbacks, so it has to wait until LoadAsset has
    // filled it in.
    co_yield StartCoroutine(LoadAsset(request));
    request->Complete();
    request->Clear();
}

sr::Enumerator BundleLoader::LoadAsset(sr::Ref<BundleLoadRequest> request)
{
    // A request for the bundle alone, or one whose load gave no engine bundle, ends here without a
    // log line and with a null asset.
    if (!request->AssetName || request->AssetName->Length() == 0 || !request->Entry || !request->Entry->Bundle ||
        !request->AssetType)
        co_return;
    const sr::Ref<KolviEngine::AssetBundleRequest> load =
        request->Entry->Bundle->LoadAssetAsync(request->AssetName.Get(), request->AssetType.Get());
    if (load)
        co_yield load;
    request->Asset = load ? load->get_asset() : nullptr;
    // A missing asset is logged but is no failure: the request still completes and its callbacks
    // get null.
    if (!request->Asset)
        LogWithStack("the asset " + Utf8(request->AssetName.Get()) + " of type " +
                         Utf8(request->AssetType->ToString()) + " is not in " + request->BundleName(),
                     kTag);
}

void BundleLoader::UnloadBundle(const std::string& name)
{
    Log("unloading " + name, kTag);
    // The bundle goes before its dependencies. Without a manifest these are unknown and stay in
    // memory.
    UnloadOne(name);
    if (Manifest)
    {
        const sr::Ref<sr::String> bundleName = sr::String::FromUtf8(name);
        const auto dependencies = Manifest->GetAllDependencies(bundleName.Get());
        for (size_t i = 0; dependencies && i < dependencies->Length(); ++i)
            UnloadOne(Utf8((*dependencies)[i].Get()));
    }
    sr::RequestGarbageCollection();
}

void BundleLoader::UnloadOne(const std::string& name)
{
    // Tested first, so a resident bundle survives even when it is named directly or is a
    // dependency of an unloaded one.
    if (BundlePaths::IsResident(name))
        return;
    if (const sr::Ref<LoadedBundleEntry> entry = GetLoadedBundle(name))
    {
        // Out of the table before it is unloaded, so that no lookup finds an entry whose engine
        // bundle is going away.
        RemoveLoaded(entry.Get());
        entry->Unload();
        return;
    }
    LogWithStack(name + " is not loaded", kTag);
}

void BundleLoader::UnloadAllExcept(const std::vector<std::string>* keep)
{
    std::vector<std::string> kept = keep ? *keep : std::vector<std::string>{};
    // Added to whatever the caller keeps, because dependencies cannot be looked up without the
    // manifest.
    kept.push_back(BundleNames::GetManifestBundleName());
    // Names are collected first and unloaded after the walk, since unloading removes entries from
    // the table being walked. A name already gone as a dependency of an earlier one is just logged
    // when its turn comes.
    std::vector<std::string> names;
    Loaded->ForEach([&](const sr::Ref<sr::String>& name, const sr::Ref<LoadedBundleEntry>&) {
        const std::string text = Utf8(name.Get());
        if (std::find(kept.begin(), kept.end(), text) == kept.end())
            names.push_back(text);
    });
    for (const std::string& name : names)
        UnloadBundle(name);
}

void BundleLoader::DropTasks()
{
    sr::Vector<sr::Ref<BundleLoadTask>> running;
    // The references copied here keep the tasks alive once the table is cleared. Clearing comes
    // before disposal, so anything that asks the loader meanwhile sees no running task.
    Tasks->ForEach([&](const sr::Ref<sr::String>&, const sr::Ref<BundleLoadTask>& task) { running.push_back(task); });
    Tasks->Clear();
    for (const sr::Ref<BundleLoadTask>& task : running)
    {
        task->Dispose();
        if (const sr::Ref<KolviEngine::GameObject> host = task->get_gameObject())
            KolviEngine::Object::DestroyObject(host.Get());
    }
}

void BundleLoader::Quit()
{
    Log("quitting", kTag);
    // Before the application ends, so that a read finishing during shutdown finds no request to
    // answer. The dropped requests get neither callbacks nor an event.
    DropTasks();
    ContentEnvironment::Current().quit();
}

void BundleLoader::OnDestroy()
{
    if (Tasks->Count() > 0)
        Log("destroyed with " + std::to_string(Tasks->Count()) + " loads running; they are dropped", kTag);
    // The tasks hold a callback to this loader, so they must not outlive it.
    DropTasks();
}

void BundleLoader::DeleteAllFiles()
{
    if (LoadRoot.empty())
        return; // as in DeleteLocalBundles
    std::error_code error;
    // Removes the whole content folder, not just this platform's part as DeleteLocalBundles does.
    // Bundles in memory and the version sets are left as they are.
    std::filesystem::remove_all(LoadRoot + BundleNames::kContentFolder, error);
}
} // namespace GameCore
