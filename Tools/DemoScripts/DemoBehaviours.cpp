/*
 * Runs the demo scenes' behaviours: stored fields say what to do, and fields marked as not
 * serialized keep what happened so that a watcher can read it. Work that has to wait, such as
 * loading a bundle or a scene, runs in coroutines begun by Start, which yield the request and use
 * its result only after they resume. Bundles from the data folder go through one shared loader for
 * both the spawner and the text reader. A step that yields nothing ends its coroutine early and
 * leaves the later result fields at their defaults. The reflection blocks at the end tell the
 * script runtime which fields and methods each class has.
 */
#include "Tools/DemoScripts/DemoBehaviours.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "ScriptAPI/Application.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"

namespace KolviDemo {

void DemoMover::Record(sr::String* call)
{
    // The list is not stored and starts null, so the first recorded call makes it; a reader may
    // still find null before then.
    if (!calls)
        calls = sr::New<sr::List<sr::Ref<sr::String>>>();
    calls->Add(sr::Ref<sr::String>(call));
}

void DemoMover::Awake()
{
    Record(KV_STR(u"Awake"));
}

void DemoMover::Start()
{
    Record(KV_STR(u"Start"));
}

void DemoMover::Update()
{
    Record(KV_STR(u"Update"));
    // A count of zero or less means no movement at all. The call has been recorded by now, so the
    // list goes on growing after the movement ends.
    if (framesMoved >= framesToMove)
        return;
    sr::Ref<KolviEngine::Transform> transform = get_transform();
    // The step is per frame and not scaled by time: a height of 0.5 over 3 frames raises the
    // object by 1.5 at any frame rate.
    transform->set_position(transform->get_position() + KolviEngine::Vector3{0, heightPerFrame, 0});
    ++framesMoved;
}

void DemoAnimatorParameter::Update()
{
    // The count goes up before the comparison, so the first update is 1 and an atFrame of 0
    // matches no update. Counting goes on after the match, which keeps the parameter from being
    // set again.
    if (++frames != atFrame)
        return;
    sr::Ref<KolviEngine::Animator> animator = GetComponent<KolviEngine::Animator>();
    // The single matching frame is used up even when no animator is found; later updates do not
    // try again.
    if (!animator)
    {
        KolviEngine::Debug::LogError(KV_STR(u"DemoAnimatorParameter has no animator beside it"));
        return;
    }
    animator->SetFloat(parameterName.Get(), value);
}

sr::Ref<KolviEngine::AssetBundleCreateRequest> LoadBundleFromDataFolder(sr::String* fileName)
{
    const std::string path = KolviEngine::Application::get_dataPath()->ToUtf8() + "/" + fileName->ToUtf8();
    std::ifstream file(path, std::ios::binary);
    // Reading a stream that failed to open gives an empty vector, so the check for failure can
    // wait until after the read.
    const std::vector<char> read(std::istreambuf_iterator<char>(file), {});
    // An empty file counts as unreadable too, so no load is started with zero bytes.
    if (!file.is_open() || read.empty())
    {
        KolviEngine::Debug::LogError(sr::String::FromUtf8("The bundle '" + path + "' could not be read").Get());
        return nullptr;
    }
    sr::Ref<sr::Array<uint8_t>> bytes = sr::Array<uint8_t>::New(read.size());
    // Each char becomes an unsigned byte with the same bits, so a char of -1 is stored as 255.
    for (size_t i = 0; i < read.size(); ++i)
        (*bytes)[i] = uint8_t(read[i]);
    return KolviEngine::AssetBundle::LoadFromMemoryAsync(bytes.Get());
}

// The bundle a finished load gave, null when it gave none.
static sr::Ref<KolviEngine::AssetBundle> LoadedBundle(KolviEngine::AssetBundleCreateRequest* request)
{
    // Takes a null request as well; the coroutines ask only after they have yielded the request.
    return request ? sr::Cast<KolviEngine::AssetBundle>(request->get_assetBundle()) : nullptr;
}

void DemoSpawner::Start()
{
    StartCoroutine(Spawn());
}

sr::Enumerator DemoSpawner::Spawn()
{
    // These three lookups come before the first wait, so their results can be read even when the
    // bundle later fails to load.
    landmark = KolviEngine::GameObject::Find(landmarkName.Get());
    anchors = KolviEngine::GameObject::FindGameObjectsWithTag(anchorTag.Get());
    anchor = KolviEngine::GameObject::FindWithTag(anchorTag.Get());
    sr::Ref<KolviEngine::AssetBundleCreateRequest> request = LoadBundleFromDataFolder(bundleFile.Get());
    if (!request || !anchor)
        co_return;
    // The bundle is asked for only after this wait, since the load runs asynchronously.
    co_yield request;
    sr::Ref<KolviEngine::AssetBundle> bundle = LoadedBundle(request.Get());
    if (!bundle)
        co_return;
    sr::Ref<KolviEngine::Object> prefab =
        bundle->LoadAsset(prefabName.Get(), sr::TypeOf<KolviEngine::GameObject>());
    if (!prefab)
        co_return;
    spawned = sr::Cast<KolviEngine::GameObject>(KolviEngine::Object::Instantiate(prefab.Get()));
    spawned->get_transform()->SetParent(anchor->get_transform().Get(), false);
    // The delayed destruction is requested before the flag is set, so whoever sees the flag knows
    // both are done. The flag stays true after the copy is gone.
    KolviEngine::Object::Destroy(spawned.Get(), lifetime);
    placed = true;
}

void DemoSceneLoader::Start()
{
    StartCoroutine(LoadAndFind());
}

sr::Enumerator DemoSceneLoader::LoadAndFind()
{
    using KolviEngine::SceneManagement::LoadSceneMode;
    using KolviEngine::SceneManagement::SceneManager;
    sr::Ref<KolviEngine::AsyncOperation> load = SceneManager::LoadSceneAsync(sceneName.Get(), LoadSceneMode::Additive);
    // Without an operation there is nothing to wait for: loadDone stays false and found stays
    // null.
    if (!load)
        co_return;
    co_yield load;
    loadDone = load->get_isDone();
    // The search has to follow the wait, because the loaded scene's objects are not there before
    // it.
    found = KolviEngine::GameObject::Find(objectName.Get());
}

// Chooses between two coroutines that both finish in ReadFrom. The null test comes first so that
// Length is asked only of a real text.
void DemoTextReader::Start()
{
    // A scene stores an unset address as an empty text.
    StartCoroutine(bundleUrl && bundleUrl->Length() > 0 ? Download() : Read());
}

sr::Enumerator DemoTextReader::Read()
{
    sr::Ref<KolviEngine::AssetBundleCreateRequest> request = LoadBundleFromDataFolder(bundleFile.Get());
    if (!request)
        co_return;
    co_yield request;
    ReadFrom(LoadedBundle(request.Get()).Get());
}

sr::Enumerator DemoTextReader::Download()
{
    KolviEngine::Hash128 version;
    // Only the first part of the hash carries the version, so version 3 gives u0 = 3; a negative
    // one wraps to a large unsigned value.
    version.u0 = uint32_t(bundleVersion);
    sr::Ref<KolviEngine::WWW> download = KolviEngine::WWW::LoadFromCacheOrFetch(bundleUrl.Get(), version, 0);
    co_yield download;
    // A non-null error text means the download failed; it is logged and the bundle is not asked
    // for.
    if (sr::Ref<sr::String> error = download->get_error())
    {
        KolviEngine::Debug::LogError(error.Get());
        co_return;
    }
    ReadFrom(sr::Cast<KolviEngine::AssetBundle>(download->get_assetBundle()).Get());
}

// The shared end of both ways of reading. A missing bundle or asset is passed over without a log,
// and text keeps its null.
void DemoTextReader::ReadFrom(KolviEngine::AssetBundle* bundle)
{
    if (!bundle)
        return;
    sr::Ref<KolviEngine::TextAsset> asset =
        sr::Cast<KolviEngine::TextAsset>(bundle->LoadAsset(assetName.Get(), sr::TypeOf<KolviEngine::TextAsset>()));
    if (asset)
        text = asset->get_text();
}

void DemoCollisionCounter::OnCollisionEnter2D(KolviEngine::Collision2D* collision)
{
    ++enters;
    // A null collision, or one without a collider, still counts as an entry but sets the name to
    // null, so the name of an earlier contact does not linger.
    sr::Ref<KolviEngine::Collider2D> collider = collision ? collision->get_collider() : nullptr;
    lastColliderName = collider ? collider->get_gameObject()->get_name() : nullptr;
}

void DemoJointBreakLogger::OnJointBreak2D()
{
    ++breaks;
    KolviEngine::Debug::Log(KV_STR(u"OnJointBreak2D"));
}

// A field without NonSerialized is one the scene stores, so its registered name must match the
// scene data. The header declares the life-cycle methods without override, and they are listed
// here by name; Record is an ordinary helper and is left out.
KV_REFLECT(DemoMover, kDemoNamespace, "DemoMover", kDemoScriptAssembly)
{
    KV_F(label);
    KV_F(heightPerFrame);
    KV_F(framesToMove);
    KV_F(calls).NonSerialized();
    KV_F(framesMoved).NonSerialized();
    KV_M(Awake);
    KV_M(Start);
    KV_M(Update);
}

// Spawn is not registered because Start calls it directly and hands the result to StartCoroutine.
// The coroutines of the two classes below are left out in the same way.
KV_REFLECT(DemoSpawner, kDemoNamespace, "DemoSpawner", kDemoScriptAssembly)
{
    KV_F(landmarkName);
    KV_F(anchorTag);
    KV_F(bundleFile);
    KV_F(prefabName);
    KV_F(lifetime);
    KV_F(landmark).NonSerialized();
    KV_F(anchors).NonSerialized();
    KV_F(anchor).NonSerialized();
    KV_F(spawned).NonSerialized();
    KV_F(placed).NonSerialized();
    KV_M(Start);
}

KV_REFLECT(DemoSceneLoader, kDemoNamespace, "DemoSceneLoader", kDemoScriptAssembly)
{
    KV_F(sceneName);
    KV_F(objectName);
    KV_F(loadDone).NonSerialized();
    KV_F(found).NonSerialized();
    KV_M(Start);
}

KV_REFLECT(DemoTextReader, kDemoNamespace, "DemoTextReader", kDemoScriptAssembly)
{
    KV_F(bundleFile);
    KV_F(bundleUrl);
    KV_F(bundleVersion);
    KV_F(assetName);
    KV_F(text).NonSerialized();
    KV_M(Start);
}

// Nothing here is stored: both fields are results of the run.
KV_REFLECT(DemoCollisionCounter, kDemoNamespace, "DemoCollisionCounter", kDemoScriptAssembly)
{
    KV_F(enters).NonSerialized();
    KV_F(lastColliderName).NonSerialized();
    KV_M(OnCollisionEnter2D);
}

KV_REFLECT(DemoJointBreakLogger, kDemoNamespace, "DemoJointBreakLogger", kDemoScriptAssembly)
{
    KV_F(breaks).NonSerialized();
    KV_M(OnJointBreak2D);
}

KV_REFLECT(DemoAnimatorParameter, kDemoNamespace, "DemoAnimatorParameter", kDemoScriptAssembly)
{
    KV_F(parameterName);
    KV_F(value);
    KV_F(atFrame);
    KV_F(frames).NonSerialized();
    KV_M(Update);
}

} // namespace KolviDemo
