// The table's prefab spawner over a game bundle the content writer wrote: the prefab of its name
// is copied into the scene; a bundle without it is one line and nothing is placed.
#include "Game/Games/Bet15/Bet15PrefabSpawner.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Core/Resources/ResourceLoader.h"

namespace Bet15
{
namespace
{
using Spawner = Scene::Bet15PrefabSpawner;

class Bet15PrefabSpawnerTest : public GameCore::BundleEngineTest
{
protected:
    Bet15PrefabSpawnerTest()
    {
        // The engine's own copy, in place of the counting stand-in the engine fixture installs.
        sr::RegisterInternalCall("KolviEngine.Object::Internal_CloneSingle", &ICALL_Object_Internal_CloneSingle);
        GameCore::ResourceLoader::get_Instance().SetGameId(kGame);
        spawner = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("Table")))->AddComponent<Spawner>();
    }
    ~Bet15PrefabSpawnerTest() override { GameCore::ResourceLoader::get_Instance().ClearCaches(); }
    void LoadGameBundle(const std::string& prefab)
    {
        const std::string bundle = GameCore::ResourceLoader::get_Instance().GetGameBundleName(0);
        LoadManifest({{bundle, {}}});
        BundleDescription description;
        // Bundles list their asset paths in lower case.
        std::string path = "assets/prefabs/" + prefab + ".prefab";
        std::transform(path.begin(), path.end(), path.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        description.prefabs.push_back({path, prefab});
        StoreBundle(bundle, description);
        loader->LoadBundle(bundle);
        ASSERT_TRUE(RunFramesUntil([&] { return loader->IsLoaded(bundle); }));
    }
    static constexpr int32_t kGame = 106;

    sr::Ref<Spawner> spawner;
};

TEST_F(Bet15PrefabSpawnerTest, SpawnCopiesTheNamedPrefabIntoTheScene)
{
    LoadGameBundle(Spawner::kPrefabName);
    const sr::Ref<KolviEngine::GameObject> prefab = GameCore::ResourceLoader::get_Instance().LoadPrefab(Spawner::kPrefabName, 0);
    ASSERT_TRUE(prefab);
    const sr::Ref<KolviEngine::GameObject> copy = spawner->Spawn();
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, prefab) << "a copy, not the prefab";
    EXPECT_EQ(GameCore::Utf8(copy->get_name().Get()), Spawner::kPrefabName);
    EXPECT_EQ(m_Log.CountMessage(std::string(Spawner::kMissingPrefix) + Spawner::kPrefabName), 0u);
}

TEST_F(Bet15PrefabSpawnerTest, ABundleWithoutThePrefabIsOneLineAndPlacesNothing)
{
    LoadGameBundle("Other");
    EXPECT_FALSE(spawner->Spawn());
    EXPECT_EQ(m_Log.CountMessage("Bet15: the game's bundle has no prefab Bet15Extras"), 1u);
}
} // namespace
} // namespace Bet15
