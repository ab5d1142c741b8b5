// Loads by path, text assets, operations, downloads, hashes and scene queries through their
// internal calls, from the script side's classes and slots.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Files/Downloads/DownloadTestSupport.h"
#include "Runtime/Files/Downloads/WWW.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Persistent/AsyncOperation.h"
#include "Runtime/Serialize/Resources/ResourceManager.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;

// An operation the test finishes by hand; it records its deletion.
class HandMadeOperation : public PreloadManagerOperation
{
public:
    explicit HandMadeOperation(bool* deleted) : m_Deleted(deleted) {}
    void Perform() override {}

protected:
    // Protected, so a test can't delete the operation directly; it goes away when the last
    // reference is released.
    ~HandMadeOperation() override { *m_Deleted = true; }

private:
    // Belongs to the test and is written by the destructor, so it must outlive the operation.
    bool* m_Deleted;
};

// Starts a test with the script bridges installed, the engine's script assembly loaded and an
// empty ResourceManager in its slot. Tests go through the script-side calls and classes, so the
// conversion of arguments and the wrapping of results are covered too.
class ResourceBindingsTest : public ::testing::Test
{
protected:
    ResourceBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        m_Resources = CreateObject<ResourceManager>(kMemResource);
        // Resources_Load is given no manager, so the one the test fills has to be reachable
        // through the slot.
        SetManagerAt(kResourceManagerSlot, m_Resources);
    }
    ~ResourceBindingsTest() override
    {
        // The slot is emptied first, because the manager is itself a live object and would
        // otherwise leave a dangling pointer there.
        SetManagerAt(kResourceManagerSlot, nullptr);
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }

    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterSerializeAssetClasses(registry);
        RegisterResourceClasses(registry);
    }
    // The pool owns the string, so the bare pointer is good until the innermost pool scope closes.
    static sr::String* Text(const char* text) { return sr::Autorelease(sr::String::FromUtf8(text)); }
    template <class T>
    static sr::Type* TypeOf()
    {
        return sr::TypeOf<T>();
    }
    TextAsset& NewTextAsset(std::string_view bytes)
    {
        auto* asset = CreateObject<TextAsset>(kMemBaseObject);
        asset->SetScript(bytes);
        return *asset;
    }
    // Compares the message as well as the class, because several guards raise the same class and
    // the text shows which one answered.
    static void ExpectNullReference(const std::function<void()>& call, const char* message)
    {
        std::string raised;
        EXPECT_EQ(sr::RaisedClassName(call, &raised), "System.NullReferenceException");
        EXPECT_EQ(raised, message);
    }

    // Declaration order matters: the environment and the assembly manager exist before the
    // constructor body loads assemblies and creates objects, and the pool lets go of its script
    // objects before either of them is torn down.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    ResourceManager* m_Resources = nullptr;
};

TEST_F(ResourceBindingsTest, APathWithBackslashesAndCapitalsFindsTheLowerCaseSlashPath)
{
    TextAsset& asset = NewTextAsset("notes");
    m_Resources->AddResource("texts/readme", PPtr<Object>(asset.GetInstanceID()));
    for (const char* path : {"texts/readme", "Texts\\ReadMe", "TEXTS\\README"})
    {
        sr::Ref<KolviEngine::Object> found = Calls::Resources_Load(Text(path), TypeOf<KolviEngine::TextAsset>());
        ASSERT_NE(found.Get(), nullptr) << path;
        EXPECT_EQ(found->m_InstanceID, asset.GetInstanceID()) << path;
        EXPECT_EQ(found->GetClass(), &KolviEngine::TextAsset::Class());
    }
    EXPECT_EQ(Calls::Resources_Load(Text("texts/missing"), TypeOf<KolviEngine::TextAsset>()).Get(), nullptr);
    EXPECT_EQ(Calls::Resources_Load(Text("texts/readme"), TypeOf<KolviEngine::Transform>()).Get(), nullptr)
        << "an asset of another type does not answer";
}

TEST_F(ResourceBindingsTest, AComponentTypeOnAPrefabPathGivesTheRootsComponent)
{
    Kolvi::GameObject& root = CreateGameObjectWithTransform("prefab");
    Kolvi::GameObject& child = CreateGameObjectWithTransform("child");
    // The child brings a second Transform into the prefab, so a load that picked the wrong one
    // would fail the identifier check.
    child.QueryComponent<Transform>()->SetParent(root.QueryComponent<Transform>());
    m_Resources->AddResource("prefabs/table", PPtr<Object>(root.GetInstanceID()));

    sr::Ref<KolviEngine::Object> found =
        Calls::Resources_Load(Text("Prefabs/Table"), TypeOf<KolviEngine::Transform>());
    ASSERT_NE(found.Get(), nullptr);
    EXPECT_EQ(found->m_InstanceID, root.QueryComponent<Transform>()->GetInstanceID());
    sr::Ref<KolviEngine::Object> gameObject =
        Calls::Resources_Load(Text("prefabs/table"), TypeOf<KolviEngine::GameObject>());
    ASSERT_NE(gameObject.Get(), nullptr);
    EXPECT_EQ(gameObject->m_InstanceID, root.GetInstanceID());
}

TEST_F(ResourceBindingsTest, AResourceRequestsAssetIsAFreshLoadOfItsPathAndType)
{
    const sr::Ref<KolviEngine::ResourceRequest> request = sr::New<KolviEngine::ResourceRequest>();
    request->m_Path = sr::String::FromUtf8("texts/readme");
    request->m_Type = sr::TypeOf<KolviEngine::TextAsset>();
    // Nothing is registered yet, so this read gives null. The later read finds the asset, which
    // shows that the null was not remembered.
    EXPECT_EQ(request->get_asset().Get(), nullptr);
    TextAsset& asset = NewTextAsset("notes");
    m_Resources->AddResource("texts/readme", PPtr<Object>(asset.GetInstanceID()));
    const sr::Ref<KolviEngine::Object> found = request->get_asset();
    ASSERT_NE(found.Get(), nullptr) << "each read loads again";
    EXPECT_EQ(found->m_InstanceID, asset.GetInstanceID());
}

TEST_F(ResourceBindingsTest, ALoadWithoutATypeRaisesNullReference)
{
    // No asset has this path, yet the call raises instead of answering null, because the type is
    // checked first.
    ExpectNullReference([&] { Calls::Resources_Load(Text("texts/readme"), nullptr); }, "(null)");
}

TEST_F(ResourceBindingsTest, ATextAssetGivesItsTextUpToTheFirstZeroAndEveryByte)
{
    // The length is given explicitly, 4 + 1 + 4 = 9 bytes, because a plain literal would end at
    // the zero and both getters would then agree.
    const std::string stored("line\0rest", 9);
    TextAsset& asset = NewTextAsset(stored);
    auto* twin = static_cast<KolviEngine::TextAsset*>(ToScriptObject(&asset));
    ASSERT_NE(twin, nullptr);
    EXPECT_EQ(twin->get_text()->ToUtf8(), "line");
    sr::Ref<sr::Array<uint8_t>> bytes = twin->get_bytes();
    ASSERT_EQ(bytes->Length(), stored.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*bytes)[0]), bytes->Length()), stored);
}

TEST_F(ResourceBindingsTest, AnOperationReportsItsStateAndRefusesANegativePriority)
{
    bool deleted = false;
    auto* operation = new HandMadeOperation(&deleted);
    // The handle takes over the reference the new operation starts with, so the test has none of
    // its own to release.
    sr::Ref<KolviEngine::AsyncOperation> handle(WrapAsyncOperation(operation));
    EXPECT_FALSE(handle->get_isDone());
    handle->set_priority(3);
    EXPECT_EQ(handle->get_priority(), 3);
    // A refused priority does not keep the earlier value: after 3, setting -5 leaves 0.
    handle->set_priority(-5);
    EXPECT_EQ(m_Log.CountMessage("Priority can't be set to negative value"), 1u);
    EXPECT_EQ(handle->get_priority(), 0);
    operation->SetProgress(0.5f);
    // The status decides isDone, not the progress, which is still at 0.5 when isDone turns true.
    operation->SetStatus(kPreloadOperationDone);
    EXPECT_FLOAT_EQ(handle->get_progress(), 0.5f);
    EXPECT_TRUE(handle->get_isDone());

    // This gives up the handle's reference and deletes the operation, so the pointer named
    // operation must not be used below. The handle itself survives, and its calls raise from then
    // on.
    Calls::AsyncOperation_InternalDestroy(handle.Get());
    EXPECT_TRUE(deleted) << "the script object held the last reference";
    ExpectNullReference([&] { handle->get_isDone(); }, "GetRef");
    ExpectNullReference([&] { Calls::AsyncOperation_InternalDestroy(handle.Get()); }, "GetRef");
    ExpectNullReference([&] { Calls::AsyncOperation_get_progress(nullptr); }, "GetRef");
}

TEST_F(ResourceBindingsTest, AFinalisedOperationHandleReleasesItsOperation)
{
    bool deleted = false;
    auto* operation = new HandMadeOperation(&deleted);
    // A second reference keeps the operation alive past its handle, so that the handle's release
    // can be told apart from the deletion.
    operation->Retain();
    {
        // An inner pool makes sure that nothing autoreleased keeps the script object alive beyond
        // this block.
        sr::PoolScope pool;
        sr::Ref<KolviEngine::AsyncOperation> handle(WrapAsyncOperation(operation));
    }
    EXPECT_FALSE(deleted) << "the test's own reference is left";
    operation->Release();
    EXPECT_TRUE(deleted);
}

TEST_F(ResourceBindingsTest, AHashPrintsItsSixteenBytesAsLowerCaseHexInMemoryOrder)
{
    uint8_t bytes[16];
    for (uint8_t i = 0; i < 16; ++i)
        bytes[i] = uint8_t(i + 1);
    KolviEngine::Hash128 hash;
    // Raw bytes are copied in so that the check is about memory order. On a little-endian machine
    // the first word is then 0x04030201, though the text begins with 01020304.
    std::memcpy(static_cast<void*>(&hash), bytes, sizeof hash);
    EXPECT_EQ(hash.ToString()->ToUtf8(), "0102030405060708090a0b0c0d0e0f10");
    EXPECT_EQ(KolviEngine::Hash128().ToString()->ToUtf8(), std::string(32, '0'));
    EXPECT_EQ((KolviEngine::Hash128{1, 0, 0, 0}.ToString()->ToUtf8().substr(0, 8)), "01000000");
}

// Adds scripted connections, so no download reaches a network: the test answers for the server and
// reads a request by its index in creation order.
class DownloadBindingsTest : public ResourceBindingsTest
{
protected:
    sr::Ref<KolviEngine::WWW> NewDownload(sr::Array<sr::Ref<sr::String>>* headers = nullptr)
    {
        return sr::New<KolviEngine::WWW>(Text("http://127.0.0.1/table.json"), nullptr, headers);
    }
    ScriptedWebConnections m_Connections;
};

TEST_F(DownloadBindingsTest, HeaderPairsBecomeRequestHeadersAndAnOddLastNameIsIgnored)
{
    struct HeaderCase
    {
        std::vector<const char*> pairs;
        WebHeaders expected;
    };
    // The headers arrive as a flat list of name, value, name, value. Three entries make one pair
    // and a leftover name; a repeated name keeps the later value.
    const HeaderCase cases[] = {
        {{}, {}},
        {{"Accept", "text/plain", "Dangling"}, {{"Accept", "text/plain"}}},
        {{"Accept", "a", "Accept", "b"}, {{"Accept", "b"}}},
    };
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        auto pairs = sr::Array<sr::Ref<sr::String>>::New(cases[i].pairs.size());
        for (size_t j = 0; j < cases[i].pairs.size(); ++j)
            (*pairs)[j] = sr::String::FromUtf8(cases[i].pairs[j]);
        sr::Ref<KolviEngine::WWW> download = NewDownload(pairs.Get());
        ASSERT_EQ(m_Connections.Count(), i + 1);
        // This is a copy, so the version header can be taken out and the rest compared as a whole.
        // Disposed downloads still count, which is why case i has request i.
        WebHeaders sent = m_Connections.Request(i).headers;
        EXPECT_EQ(sent.erase(kKolviVersionHeader), 1u) << "the engine adds its version header";
        EXPECT_EQ(sent, cases[i].expected) << "case " << i;
        download->Dispose();
    }
}

TEST_F(DownloadBindingsTest, ADownloadReportsItsEndAndItsError)
{
    sr::Ref<KolviEngine::WWW> download = NewDownload();
    EXPECT_FALSE(download->get_isDone());
    EXPECT_EQ(download->get_error().Get(), nullptr);
    m_Connections.Respond(0, "HTTP/1.1 404 Not Found\r\n", 0);
    // isDone turns true although the download failed, so a script has to read the error as well.
    m_Connections.Finish(0, "404 Not Found");
    EXPECT_TRUE(download->get_isDone());
    ASSERT_NE(download->get_error().Get(), nullptr);
    EXPECT_EQ(download->get_error()->ToUtf8(), "404 Not Found");
    EXPECT_EQ(download->get_assetBundle().Get(), nullptr);
}

TEST_F(DownloadBindingsTest, DisposingTwiceCancelsOnceAndLaterCallsRaise)
{
    sr::Ref<KolviEngine::WWW> download = NewDownload();
    download->Dispose();
    EXPECT_TRUE(m_Connections.IsCancelled(0));
    EXPECT_FALSE(m_Connections.IsAlive(0)) << "the script object held the last reference";
    // A repeated Dispose passes without an exception, unlike the getters after it.
    download->Dispose();
    ExpectNullReference([&] { download->get_isDone(); }, "WWW class has already been disposed.");
    ExpectNullReference([&] { download->get_progress(); }, "WWW class has already been disposed.");
}

TEST_F(DownloadBindingsTest, StartingADownloadForNoScriptObjectRaisesBeforeItConnects)
{
    ExpectNullReference([&] { Calls::WWW_InitWWW(nullptr, Text("http://127.0.0.1/table.json"), nullptr, nullptr); },
                        "WWW class has already been disposed.");
    KolviEngine::Hash128 version{};
    ExpectNullReference([&] { Calls::WWW_INTERNAL_CALL_WWW(nullptr, Text("http://127.0.0.1/table.json"), &version, 0); },
                        "WWW class has already been disposed.");
    EXPECT_EQ(m_Connections.Count(), 0u) << "no download was made";
}

class SceneBindingsTest : public ResourceBindingsTest
{
protected:
    // Runs after the base constructor and is undone before the base destructor, so the scene
    // manager is gone by the time the live objects are destroyed.
    SceneBindingsTest() { CreateRuntimeSceneManager(); }
    ~SceneBindingsTest() override { DestroyRuntimeSceneManager(); }
};

TEST_F(SceneBindingsTest, AHandleNoSceneHasGivesNoNameAndBuildIndexMinusOne)
{
    // An empty scene made at run time has build index -1, the same answer as an unknown handle, so
    // the test compares names too.
    RuntimeScene* scene = GetRuntimeSceneManager()->CreateAndActivateEmptyScene();
    scene->name = "Lobby";
    KolviEngine::SceneManagement::Scene active;
    Calls::SceneManagement_SceneManager_INTERNAL_CALL_GetActiveScene(&active);
    EXPECT_EQ(active.m_Handle, scene->handle);
    EXPECT_EQ(Calls::SceneManagement_Scene_GetNameInternal(active.m_Handle)->ToUtf8(), "Lobby");
    EXPECT_EQ(Calls::SceneManagement_Scene_GetBuildIndexInternal(active.m_Handle), -1);

    const int32_t unknown = scene->handle + 1000;
    EXPECT_EQ(Calls::SceneManagement_Scene_GetNameInternal(unknown).Get(), nullptr);
    EXPECT_EQ(Calls::SceneManagement_Scene_GetBuildIndexInternal(unknown), -1);
}

TEST_F(SceneBindingsTest, ASceneOutsideTheBuildIsReportedAndNeitherLoadedNorUnloaded)
{
    // With index -1 the name has to identify the scene, and the logged message shows both, as
    // 'Missing' (-1).
    sr::Ref<KolviEngine::AsyncOperation> operation =
        Calls::SceneManagement_SceneManager_LoadSceneAsyncNameIndexInternal(Text("Missing"), -1, true, false);
    EXPECT_EQ(operation.Get(), nullptr);
    EXPECT_EQ(m_Log.CountMessage("Scene 'Missing' (-1) couldn't be loaded because it has not been added to the build "
                                 "settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
                                 "settings use the menu File->Build Settings..."),
              1u);
    EXPECT_FALSE(Calls::SceneManagement_SceneManager_UnloadSceneNameIndexInternal(Text("Missing"), -1));
}

} // namespace
