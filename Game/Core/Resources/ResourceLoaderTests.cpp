// The resource loader in the running engine over bundles the content writer wrote and the bundle
// loader loaded: the name caches, the failures of the synchronous and the asynchronous loads, the
// generic entry, the clean-up between the hall and a game, the hall's shortcuts and the named
// prefab of the component utilities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Core/Common/ComponentUtil.h"
#include "Game/Core/Resources/ResourceLoader.h"

namespace GameCore
{
namespace
{
constexpr int32_t kGame = 7;

std::string NameOf(KolviEngine::Object* object)
{
    return object ? Utf8(object->get_name().Get()) : std::string("(none)");
}

class ResourceLoaderTest : public BundleEngineTest
{
protected:
    ResourceLoaderTest() { resources.SetGameId(kGame); }
    ~ResourceLoaderTest() override
    {
        resources.ClearCaches();
        ResourceLoader::BuiltinClipLoader() = previousClipLoader;
        ResourceLoader::HallMusicPlayer() = previousMusicPlayer;
    }

    // Stores the bundle with prefabs of the names and loads it (the manifest first).
    void LoadPrefabBundle(const std::string& bundle, const std::vector<std::string>& prefabs)
    {
        if (!loader->GetManifest())
            LoadManifest({{bundle, {}}});
        BundleDescription description;
        for (const std::string& prefab : prefabs)
            description.prefabs.push_back({"assets/prefabs/" + prefab + ".prefab", prefab});
        StoreBundle(bundle, description);
        loader->LoadBundle(bundle);
        ASSERT_TRUE(RunFramesUntil([&] { return loader->IsLoaded(bundle); }));
        events.clear();
    }
    // What the asset callbacks were called with, in order.
    ResourceLoader::AssetCallback Recorder()
    {
        return [this](KolviEngine::Object* asset) { answers.push_back(NameOf(asset)); };
    }

    sr::Ref<ResourceLoader> m_Resources = sr::New<ResourceLoader>();
    ResourceLoader& resources = *m_Resources;
    std::vector<std::string> answers;
    std::function<sr::Ref<KolviEngine::AudioClip>(const std::string&)> previousClipLoader =
        ResourceLoader::BuiltinClipLoader();
    std::function<void(const std::string&)> previousMusicPlayer = ResourceLoader::HallMusicPlayer();
};

TEST_F(ResourceLoaderTest, APrefabLoadedTwiceIsOneObjectAndTheSecondLoadNeedsNoBundle)
{
    const std::string bundle = resources.GetGameBundleName(0);
    EXPECT_EQ(bundle, "games/7/extra");
    LoadPrefabBundle(bundle, {"table"});
    const sr::Ref<KolviEngine::GameObject> first = resources.LoadPrefab("table", 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(NameOf(first.Get()), "table");
    EXPECT_TRUE(resources.HasPrefab("table"));

    loader->RemoveLoaded(loader->GetLoadedBundle(bundle).Get());
    EXPECT_EQ(resources.LoadPrefab("table", 0), first) << "the cache answers without the bundle";
    EXPECT_EQ(resources.LoadPrefab("table", 3), first) << "the cache key is the name alone";
}

TEST_F(ResourceLoaderTest, AFailedSynchronousLoadGivesNoneEachTimeAndCachesNothing)
{
    LoadPrefabBundle(resources.GetGameBundleName(0), {"table"});
    const struct
    {
        const char* label;
        const char* name;
        int32_t kind;
    } cases[] = {
        {"the bundle is not loaded", "table", 2},
        {"the asset is not in the bundle", "chair", 0},
    };
    for (const auto& failure : cases)
    {
        SCOPED_TRACE(failure.label);
        EXPECT_FALSE(resources.LoadPrefab(failure.name, failure.kind));
        EXPECT_FALSE(resources.LoadPrefab(failure.name, failure.kind));
        EXPECT_FALSE(resources.HasPrefab(failure.name));
    }
    EXPECT_FALSE(resources.LoadMaterial("table", 0)) << "a prefab is not a material";
    EXPECT_FALSE(resources.HasMaterial("table"));
}

TEST_F(ResourceLoaderTest, TheGenericLoadAnswersACachedNameBeforeReturningAndAnUncachedOneLater)
{
    LoadPrefabBundle(resources.GetGameBundleName(0), {"table"});
    EXPECT_FALSE(resources.Load<KolviEngine::GameObject>("table", Recorder(), 0));
    EXPECT_TRUE(answers.empty());
    ASSERT_TRUE(RunFramesUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"table"});
    EXPECT_TRUE(resources.HasPrefab("table"));

    answers.clear();
    const sr::Ref<KolviEngine::GameObject> cached = resources.Load<KolviEngine::GameObject>("table", Recorder(), 0);
    EXPECT_EQ(NameOf(cached.Get()), "table");
    EXPECT_EQ(answers, std::vector<std::string>{"table"}) << "called before the return";

    answers.clear();
    EXPECT_FALSE(resources.Load<KolviEngine::TextAsset>("table", Recorder(), 0));
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    EXPECT_TRUE(answers.empty()) << "another type does nothing";
}

TEST_F(ResourceLoaderTest, AnAsynchronousLoadOfAMissingAssetCachesNothingAndAnswersNone)
{
    const std::string bundle = resources.GetGameBundleName(0);
    LoadPrefabBundle(bundle, {"table"});
    resources.LoadPrefabAsync(bundle, "chair", Recorder());
    ASSERT_TRUE(RunFramesUntil([&] { return !answers.empty(); }));
    EXPECT_EQ(answers, std::vector<std::string>{"(none)"});
    EXPECT_FALSE(resources.HasPrefab("chair"));

    answers.clear();
    resources.LoadPrefab("table", 0);
    resources.LoadPrefabAsync(bundle, "table", Recorder());
    for (int frame = 0; frame < 5; ++frame)
        RunFrame();
    EXPECT_TRUE(answers.empty()) << "a cached name makes no request";
}

TEST_F(ResourceLoaderTest, MovingBetweenHallAndGameEmptiesTheCachesButUnloadingAStoppedGameDoesNot)
{
    const std::string bundle = resources.GetGameBundleName(0);
    LoadPrefabBundle(bundle, {"table"});
    ASSERT_TRUE(resources.LoadPrefab("table", 0));
    ResourceLoader::UnloadGameBundles(8);
    EXPECT_TRUE(resources.HasPrefab("table"));

    resources.UnloadAll();
    EXPECT_FALSE(resources.HasPrefab("table"));
    EXPECT_FALSE(loader->IsLoaded(bundle));
    EXPECT_TRUE(loader->IsLoaded(loader->PlatformFolder));
}

TEST_F(ResourceLoaderTest, TheHallMusicIsLoadedFromTheBuiltInResourcesOnce)
{
    std::vector<std::string> loadedPaths;
    std::vector<std::string> played;
    ResourceLoader::BuiltinClipLoader() = [&](const std::string& path) {
        loadedPaths.push_back(path);
        return sr::Ref<KolviEngine::AudioClip>();
    };
    ResourceLoader::HallMusicPlayer() = [&](const std::string& name) { played.push_back(name); };
    resources.PlayHallMusic();
    resources.PlayHallMusic();
    EXPECT_EQ(loadedPaths, std::vector<std::string>{"Audio/hall_music"});
    EXPECT_EQ(played, (std::vector<std::string>{"hall_music", "hall_music"}));
    EXPECT_TRUE(resources.HasAudioClip("hall_music")) << "cached even when none was found";
}

TEST_F(ResourceLoaderTest, TheHallShortcutsLoadBundlesAndAnnounceTheManifest)
{
    LoadManifest({{BundleNames::kSharedBundleName, {}}});
    StoreBundle(BundleNames::kSharedBundleName);
    ResourceLoader::PreloadSharedBundle();
    ASSERT_TRUE(RunFramesUntil([&] { return loader->IsLoaded(BundleNames::kSharedBundleName); }));

    const std::string other = BundleNames::GetCommonName(BundleKind::CommonFonts);
    StoreBundle(other);
    bool ran = false;
    ResourceLoader::LoadBundle(other, [&] { ran = loader->IsLoaded(other); });
    ASSERT_TRUE(RunFramesUntil([&] { return ran; }));

    events.clear();
    ResourceLoader::AnnounceManifestBundle();
    ASSERT_TRUE(RunFramesUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, (std::vector<RecordedLoad>{{"ios", true, 0}}));
}

TEST_F(ResourceLoaderTest, ANamedPrefabIsCopiedUnderItsParentWithTheComponent)
{
    // The engine's own copy, in place of the counting stand-in the engine fixture installs.
    sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
    ResourceLoader::get_Instance().SetGameId(kGame);
    LoadPrefabBundle(resources.GetGameBundleName(0), {"table"});
    const sr::Ref<KolviEngine::GameObject> prefab = ResourceLoader::get_Instance().LoadPrefab("table", 0);
    ASSERT_TRUE(prefab);
    const sr::Ref<KolviEngine::GameObject> parent = KolviEngine::GameObject::Create(Text("room"));
    const sr::Ref<PointerEventRelay> relay =
        ComponentUtil::AddNamedPrefab<PointerEventRelay>(Text("table"), parent->get_transform().Get());
    ASSERT_TRUE(relay);
    const sr::Ref<KolviEngine::GameObject> copy = relay->get_gameObject();
    EXPECT_EQ(NameOf(copy.Get()), "table");
    EXPECT_EQ(copy->get_transform()->get_parent(), parent->get_transform());
    EXPECT_NE(copy, prefab) << "a copy, not the prefab";

    EXPECT_FALSE(ComponentUtil::AddNamedPrefab<PointerEventRelay>(Text("chair"), parent->get_transform().Get()));
    ResourceLoader::get_Instance().ClearCaches();
}
} // namespace
} // namespace GameCore
