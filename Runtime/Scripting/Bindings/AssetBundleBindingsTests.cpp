// Asset bundles and their manifest through the script side's classes: the argument checks, the
// loads of a bundle's assets, the refusal of a bundle of scenes, and the manifest's answers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Scripting/ScriptingTwins.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "ScriptAPI/InternalCalls.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

namespace Calls = KolviEngine::InternalCalls;

// Bridges, assembly and persistent manager are set up in that order on top of the members, which
// are built first. The script twins that the tests ask for need the first two.
class AssetBundleBindingsTest : public ::testing::Test
{
protected:
    AssetBundleBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        CreatePersistentManager();
    }
    ~AssetBundleBindingsTest() override
    {
        // The live objects are destroyed while the script bridges are still installed, because an
        // engine object keeps its twin alive and has to let go of it.
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        UninstallScriptBridgesForTest();
    }

    // Static, so that its address can be given to the environment member. The classes are thus
    // registered before a test creates its first object.
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterSerializeAssetClasses(registry);
        AssetBundle::RegisterClass(registry);
        AssetBundleManifest::RegisterClass(registry);
    }
    // Null stays null, so a test can pass a missing name as well as an empty one. The strings
    // belong to the pool and live as long as the fixture's pool scope.
    static sr::String* Text(const char* text) { return text ? sr::Autorelease(sr::String::FromUtf8(text)) : nullptr; }

    // A loaded bundle (in memory) holding one text asset under the path.
    KolviEngine::AssetBundle* NewBundle(const char* path, bool ofScenes = false)
    {
        auto* text = CreateObject<TextAsset>(kMemBaseObject);
        text->SetName("readme");
        text->SetScript("welcome");
        m_Text = text;
        auto* bundle = CreateObject<AssetBundle>(kMemBaseObject);
        // The same text asset is entered in the preload table and in the container, both times by
        // instance ID, so a load can find it without a file.
        bundle->m_PreloadTable.push_back(PPtr<Object>(text->GetInstanceID()));
        bundle->m_Container.emplace(path, AssetInfo{0, 1, PPtr<Object>(text->GetInstanceID())});
        bundle->m_IsStreamedSceneAssetBundle = ofScenes;
        // Has to follow the filling of the container, because a bundle built by hand has no
        // lookups for the new entry until they are rebuilt.
        bundle->RebuildLookups();
        // The raw pointer may be kept for the whole test, because the engine bundle keeps its twin
        // alive. The cast holds as the twin is made from the bundle's own engine class.
        return static_cast<KolviEngine::AssetBundle*>(ToScriptObject(bundle));
    }

    // Members are destroyed in reverse order, so the log capture and the pool go before the
    // assembly manager, and the environment goes last.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    LogCapture m_Log;
    TextAsset* m_Text = nullptr;
};

TEST_F(AssetBundleBindingsTest, AnAssetLoadChecksTheNameBeforeTheType)
{
    KolviEngine::AssetBundle* bundle = NewBundle("assets/texts/readme.txt");
    sr::Type* textType = sr::TypeOf<KolviEngine::TextAsset>();
    struct CheckCase
    {
        const char* name;
        sr::Type* type;
        const char* raised;
    };
    // The middle case is wrong in both arguments: an empty name and a null type. Its
    // ArgumentException can only come from the name, which proves the order; the last case has a
    // good name and so reaches the type check.
    const CheckCase cases[] = {
        {nullptr, textType, "System.NullReferenceException"},
        {"", nullptr, "System.ArgumentException"},
        {"readme", nullptr, "System.NullReferenceException"},
    };
    for (const CheckCase& check : cases)
    {
        SCOPED_TRACE(check.name ? check.name : "(null name)");
        EXPECT_EQ(sr::RaisedClassName([&] { bundle->LoadAsset(Text(check.name), check.type); }), check.raised);
        EXPECT_EQ(sr::RaisedClassName([&] { bundle->LoadAssetAsync(Text(check.name), check.type); }), check.raised);
    }
    // An empty class name means that nothing was raised, so the same call with two good arguments
    // passes.
    EXPECT_EQ(sr::RaisedClassName([&] { bundle->LoadAsset(Text("readme"), textType); }), "");
}

TEST_F(AssetBundleBindingsTest, AnAssetLoadsByNameAndTypeFromTheBundle)
{
    KolviEngine::AssetBundle* bundle = NewBundle("assets/texts/readme.txt");
    sr::Ref<KolviEngine::Object> asset = bundle->LoadAsset(Text("readme"), sr::TypeOf<KolviEngine::TextAsset>());
    ASSERT_NE(asset.Get(), nullptr);
    // Equal instance IDs show that the twin stands for the very object put into the bundle and not
    // for a copy.
    EXPECT_EQ(asset->m_InstanceID, m_Text->GetInstanceID());
    EXPECT_EQ(static_cast<KolviEngine::TextAsset*>(asset.Get())->get_text()->ToUtf8(), "welcome");
    // An unknown name and a known name with the wrong type both answer null without raising.
    EXPECT_EQ(bundle->LoadAsset(Text("missing"), sr::TypeOf<KolviEngine::TextAsset>()).Get(), nullptr);
    EXPECT_EQ(bundle->LoadAsset(Text("readme"), sr::TypeOf<KolviEngine::GameObject>()).Get(), nullptr);
}

TEST_F(AssetBundleBindingsTest, TheTypedLoadsAnswerTheAssetAsTOrNull)
{
    KolviEngine::AssetBundle* bundle = NewBundle("assets/texts/readme.txt");
    const sr::Ref<KolviEngine::TextAsset> text = bundle->LoadAsset<KolviEngine::TextAsset>(Text("readme"));
    ASSERT_NE(text.Get(), nullptr);
    EXPECT_EQ(text->m_InstanceID, m_Text->GetInstanceID());
    EXPECT_EQ(bundle->LoadAsset<KolviEngine::TextAsset>(Text("missing")).Get(), nullptr) << "null stays null";

    EXPECT_EQ(bundle->LoadAsset<KolviEngine::GameObject>(Text("readme")).Get(), nullptr)
        << "the bundle answers only assets of the type, so nothing is left to fail the cast";
    // Pointer equality shows that a load through the base type hands out the twin that already
    // exists.
    EXPECT_EQ(bundle->LoadAsset<KolviEngine::Object>(Text("readme")).Get(), text.Get()) << "a base type passes";

    EXPECT_EQ(KolviEngine::RequestedAsset<KolviEngine::TextAsset>(nullptr).Get(), nullptr) << "no request yet";
    // An asset made in memory is no stored object the asynchronous load can find: done, with none.
    const sr::Ref<KolviEngine::AssetBundleRequest> request =
        bundle->LoadAssetAsync(Text("readme"), sr::TypeOf<KolviEngine::TextAsset>());
    // The request is already finished when it is returned, so its asset can be read at once
    // without running the loading loop.
    ASSERT_TRUE(request->get_isDone());
    EXPECT_EQ(KolviEngine::RequestedAsset<KolviEngine::GameObject>(request.Get()).Get(), nullptr)
        << "null stays null whatever the type";
}

TEST_F(AssetBundleBindingsTest, ABundleOfScenesRefusesBothAssetLoads)
{
    // Only the flag makes this a bundle of scenes. The name and the type used below are valid, so
    // nothing but the flag can cause the exception.
    KolviEngine::AssetBundle* bundle = NewBundle("assets/scenes/lobby.scene", true);
    sr::Type* type = sr::TypeOf<KolviEngine::TextAsset>();
    // Each lambda has a type of its own, so both are wrapped in std::function to share one list.
    // Both loads must give the same class and message.
    for (const std::function<void()>& load :
         {std::function<void()>([&] { bundle->LoadAsset(Text("lobby"), type); }),
          std::function<void()>([&] { bundle->LoadAssetAsync(Text("lobby"), type); })})
    {
        std::string message;
        EXPECT_EQ(sr::RaisedClassName(load, &message), "System.InvalidOperationException");
        EXPECT_EQ(message, "This method cannot be used on a streamed scene AssetBundle.");
    }
}

TEST_F(AssetBundleBindingsTest, ALoadFromNoBytesMakesNoOperation)
{
    // The array is null here, not empty: the binding returns before it starts an operation, and
    // the script side passes the null on.
    EXPECT_EQ(KolviEngine::AssetBundle::LoadFromMemoryAsync(nullptr).Get(), nullptr);
}

TEST_F(AssetBundleBindingsTest, TheManifestAnswersHashesAndDependenciesAndZeroForAnUnknownName)
{
    auto* manifest = CreateObject<AssetBundleManifest>(kMemBaseObject);
    manifest->SetAssetBundleName(0, "tables");
    manifest->SetAssetBundleName(1, "cards");
    Hash128 tablesHash;
    // The bytes run from 0xA0 to 0xAF and are all different, so a copy that is cut short or
    // changes their order cannot compare equal.
    for (uint8_t i = 0; i < 16; ++i)
        reinterpret_cast<uint8_t*>(&tablesHash)[i] = uint8_t(0xA0 + i);
    // Dependencies are given as indices into the names set above: {1} makes "tables" depend on
    // "cards". The second bundle has an empty list.
    manifest->SetAssetBundleInfo(0, tablesHash, {1});
    manifest->SetAssetBundleInfo(1, Hash128(), {});
    auto* script = static_cast<KolviEngine::AssetBundleManifest*>(ToScriptObject(manifest));
    ASSERT_NE(script, nullptr);

    const KolviEngine::Hash128 known = script->GetAssetBundleHash(Text("tables"));
    EXPECT_EQ(std::memcmp(&known, &tablesHash, 16), 0);
    // An unknown name answers the zero hash, which "cards" has as well, so only the logged line
    // tells the two apart.
    const KolviEngine::Hash128 unknown = script->GetAssetBundleHash(Text("chips"));
    EXPECT_EQ(unknown, KolviEngine::Hash128());
    // Counted before the dependencies of "chips" are asked for, so the one line comes from the
    // hash lookup.
    EXPECT_EQ(m_Log.CountMessage("AssetBundle with name \"chips\" doesn't exist in the AssetBundleManifest."), 1u);

    sr::Ref<sr::Array<sr::Ref<sr::String>>> dependencies = script->GetAllDependencies(Text("tables"));
    ASSERT_EQ(dependencies->Length(), 1u);
    EXPECT_EQ((*dependencies)[0]->ToUtf8(), "cards");
    // For an unknown name the array exists and is empty, so a script can loop over it without a
    // null check.
    EXPECT_EQ(script->GetAllDependencies(Text("chips"))->Length(), 0u);
}

} // namespace
