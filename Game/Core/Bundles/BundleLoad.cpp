#include "Game/Core/Bundles/BundleLoad.h"

#include "Game/Core/Bundles/BundleLoader.h"
#include "Game/Core/Bundles/BundleNames.h"
#include "Game/Core/Bundles/BundleScrambler.h"
#include "Game/Core/Common/GameAssembly.h"
#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Runtime/FileLoadTask.h"
#include "Game/Platform/Threads/ThreadManager.h"
#include "ScriptAPI/Core/Services.h"

namespace GameCore
{
namespace
{
constexpr const char* kUnreadableText = "The bundle file could not be read.";
constexpr const char* kNotABundleText = "The bundle could not be made from the file.";

sr::Ref<sr::String> NewText(const std::string& text)
{
    return sr::String::FromUtf8(text);
}
} // namespace

KV_REFLECT(LoadedBundleEntry, kCoreNamespace, "LoadedBundleEntry", kGameAssembly)
{
    KV_F(Name);
    KV_F(Bundle);
    KV_F(ReferenceCount);
}

KV_REFLECT(BundleLoadRequest, kCoreNamespace, "BundleLoadRequest", kGameAssembly)
{
    KV_F(Entry);
    KV_F(AssetName);
    KV_F(ErrorText);
    KV_F(AssetType);
    KV_F(Asset);
}

KV_REFLECT(BundleLoadTask, kCoreNamespace, "BundleLoadTask", kGameAssembly)
{
    KV_F(Request);
    KV_F(IsManifest);
    KV_F(Done);
    KV_F(StartTime);
    KV_F(Failed);
    KV_F(InMemoryPhase);
    KV_F(Progress);
    KV_M(OnDestroy);
}

sr::Ref<LoadedBundleEntry> LoadedBundleEntry::Create(const std::string& name)
{
    sr::Ref<LoadedBundleEntry> entry = sr::New<LoadedBundleEntry>();
    entry->Name = NewText(name);
    return entry;
}

void LoadedBundleEntry::Unload()
{
    if (!Bundle)
    {
        LogWithStack("no bundle to unload for " + Utf8(Name.Get()), BundleLoader::kTag);
        return;
    }
    Log("unloading the bundle " + Utf8(Name.Get()), BundleLoader::kTag);
    Bundle->Unload(true);
    // Unloading destroys the bundle object; destroy it here only when it outlived that.
    if (Bundle)
        KolviEngine::Object::Destroy(Bundle.Get());
    Bundle = nullptr;
}

void BundleLoadRequest::Complete()
{
    if (RequestCallback)
        RequestCallback(*this);
    for (const AssetCallback& callback : std::vector<AssetCallback>(ExtraCallbacks))
        callback(Asset.Get());
    if (FinalAction)
        FinalAction();
}

void BundleLoadRequest::Clear()
{
    Entry = nullptr;
    AssetName = sr::String::Empty();
    RequestCallback = nullptr;
    FinalAction = nullptr;
    ErrorText = sr::String::Empty();
    AssetType = nullptr;
    Asset = nullptr;
    ExtraCallbacks.clear();
}

std::string BundleLoadRequest::BundleName() const
{
    return Entry.Get() ? Utf8(Entry->Name.Get()) : std::string();
}

sr::Ref<BundleLoadTask> BundleLoadTask::Create(sr::Ref<BundleLoadRequest> request, FinishedCallback callback)
{
    const sr::Ref<sr::String> name = NewText(kObjectPrefix + request->BundleName());
    const sr::Ref<KolviEngine::GameObject> host = KolviEngine::GameObject::Create(name.Get());
    sr::Ref<BundleLoadTask> task = host->AddComponent<BundleLoadTask>();
    task->Request = std::move(request);
    task->Callback = std::move(callback);
    KolviEngine::Object::DontDestroyOnLoad(host.Get());
    return task;
}

void BundleLoadTask::Begin()
{
    StartTime = KolviEngine::Time::get_realtimeSinceStartup();
    if (!BundleNames::IsSafeName(Request->BundleName()))
    {
        // A name that would lead out of the content folder is never read.
        LogWithStack("refused to read the bundle of the unsafe name " + Request->BundleName(), kTag);
        Fail(BundleLoadError::FileUnreadable, kUnreadableText);
        Finish();
        return;
    }
    if (Location.empty())
    {
        // No data folder: nothing is stored to read (and every such load would share one file key).
        Log("no data folder to read the bundle " + Request->BundleName() + " from", kTag);
        Fail(BundleLoadError::FileUnreadable, kUnreadableText);
        Finish();
        return;
    }
    const sr::Ref<BundleLoadTask> self(this);
    GamePlatform::FileLoadTask::Start(Location, [self](GamePlatform::FileLoadTask& read) { self->OnFileRead(read); });
}

void BundleLoadTask::OnFileRead(GamePlatform::FileLoadTask& read)
{
    GamePlatform::ThreadAction continuation;
    if (read.IsError || !read.Data)
        continuation = [this] {
            Fail(BundleLoadError::FileUnreadable, kUnreadableText);
            Finish();
        };
    else
    {
        Data = std::move(*read.Data);
        BundleScrambler::Descramble(Data);
        continuation = [this] {
            // A task whose loader quit meanwhile has no request left to serve.
            if (Request)
                StartCoroutine(Run());
        };
    }
    GamePlatform::ThreadUtil::RunOnMainThreadAndWait(std::move(continuation));
}

void BundleLoadTask::Fail(BundleLoadError code, const char* text)
{
    Failed = true;
    ErrorCode = code;
    if (Request)
        Request->ErrorText = NewText(text);
}

sr::Enumerator BundleLoadTask::Run()
{
    const std::string name = Request->BundleName();
    bool waitedTooLong = false;
    if (!IsManifest)
    {
        float waited = 0.0f;
        while (!BundleLoader::get_Instance().GetManifest())
        {
            waited += KolviEngine::Time::get_deltaTime();
            co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
            if (waited > kManifestWaitSeconds)
            {
                LogWithStack("no bundle manifest after " + std::to_string(kManifestWaitSeconds) + " s; " + name +
                                 " is not loaded",
                             kTag);
                waitedTooLong = true;
                break;
            }
        }
    }
    if (!waitedTooLong)
    {
        co_yield StartCoroutine(LoadFromMemory(name));
        if (!IsManifest)
            co_yield StartCoroutine(LoadDependencies(name));
    }
    Done = true;
    Finish();
}

sr::Enumerator BundleLoadTask::LoadFromMemory(std::string name)
{
    BundleLoader& loader = BundleLoader::get_Instance();
    if (const sr::Ref<LoadedBundleEntry> entry = loader.GetLoadedBundle(name))
    {
        // Loaded meanwhile through another path: the bytes read are not needed.
        if (Request && Request->BundleName() == Utf8(entry->Name.Get()))
        {
            entry->AddReference();
            Request->Entry = entry;
            Done = true;
        }
        Progress = 1.0f;
        Data = {};
        co_return;
    }
    const float started = KolviEngine::Time::get_realtimeSinceStartup();
    sr::Ref<sr::Array<uint8_t>> bytes = sr::Array<uint8_t>::New(Data.size());
    for (size_t i = 0; i < Data.size(); ++i)
        (*bytes)[i] = Data[i];
    const sr::Ref<KolviEngine::AssetBundleCreateRequest> operation =
        KolviEngine::AssetBundle::LoadFromMemoryAsync(bytes.Get());
    InMemoryPhase = true;
    Data = {};
    bytes = nullptr;
    sr::Ref<KolviEngine::AssetBundle> bundle;
    while (operation)
    {
        Progress = operation->get_progress();
        if (operation->get_isDone())
        {
            bundle = sr::Cast<KolviEngine::AssetBundle>(operation->get_assetBundle());
            break;
        }
        co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    }
    if (!bundle)
    {
        Fail(BundleLoadError::NotABundle, kNotABundleText);
        Log("no bundle could be made of the file of " + name, kTag);
        co_return;
    }
    co_yield sr::New<KolviEngine::WaitForEndOfFrame>();
    if (!Request || !Request->Entry)
        co_return;
    Request->Entry->Bundle = bundle;
    Request->Entry->AddReference();
    loader.AddLoaded(Request->Entry.Get());
    Log(name + " made in " + std::to_string(KolviEngine::Time::get_realtimeSinceStartup() - started) + " s", kTag);
}

sr::Enumerator BundleLoadTask::LoadDependencies(std::string name)
{
    BundleLoader& loader = BundleLoader::get_Instance();
    const sr::Ref<KolviEngine::AssetBundleManifest> manifest = loader.GetManifest();
    if (!manifest)
    {
        LogWithStack("no bundle manifest to find the dependencies of " + name, kTag);
        co_return;
    }
    const sr::Ref<sr::String> bundleName = NewText(name);
    const auto dependencies = manifest->GetAllDependencies(bundleName.Get());
    for (size_t i = 0; dependencies && i < dependencies->Length(); ++i)
        loader.LoadBundle(Utf8((*dependencies)[i].Get()));
}

void BundleLoadTask::Finish()
{
    if (Callback)
        Callback(*this);
}

float BundleLoadTask::GetProgress() const
{
    if (InMemoryPhase)
        return 0.5f + 0.5f * Progress;
    if (GamePlatform::FileLoadTask::IsLoading(Location))
        return 0.5f * GamePlatform::FileLoadTask::GetProgress(Location);
    return 0.5f;
}

void BundleLoadTask::Dispose()
{
    if (Request)
        Request->Clear();
    Request = nullptr;
    Data = {};
    Callback = nullptr;
    Location.clear();
}
} // namespace GameCore
