// The table's prefab spawner over a game bundle the content writer wrote: the prefab of its name
// is copied under the spawner; a bundle without it is one line and nothing is placed; the feature
// notice, through the table's controller, places it once the feature is on while the scene has no
// value panel.
#include "Game/Games/Bet15/Bet15PrefabSpawner.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Core/Bundles/Testing/BundleEngineTestFixture.h"
#include "Game/Core/Resources/ResourceLoader.h"
#include "Game/Games/Bet15/AreaDesignatePanel.h"
#include "Game/Games/Bet15/Bet15State.h"
#include "Game/Games/Bet15/GameController.h"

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
    ~Bet15PrefabSpawnerTest() override
    {
        spawner->get_gameObject()->SetActive(false);
        GameController::get_Instance()->Exit();
        Bet15State::ReleaseInstance();
        GameCore::ResourceLoader::get_Instance().ClearCaches();
    }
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
    // The table's feature notice (SubId 65: a byte, then the flag) as the controller takes it.
    void DeliverFlagNotice(uint8_t flag)
    {
        GameController::OnMessage(std::vector<uint8_t>{0, flag}, 65);
        while (bus->QueuedCount() > 0)
            bus->Update();
    }
    int32_t PlacedCount() const
    {
        const sr::Ref<KolviEngine::Transform> at = spawner->get_transform();
        int32_t placed = 0;
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            placed += GameCore::Utf8(at->GetChild(i)->get_name().Get()) == Spawner::kPrefabName;
        return placed;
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
    EXPECT_EQ(copy->get_transform()->get_parent(), spawner->get_transform()) << "placed in the table, under the spawner";
    EXPECT_EQ(m_Log.CountMessage(std::string(Spawner::kMissingPrefix) + Spawner::kPrefabName), 0u);
}

TEST_F(Bet15PrefabSpawnerTest, ABundleWithoutThePrefabIsOneLineAndPlacesNothing)
{
    LoadGameBundle("Other");
    EXPECT_FALSE(spawner->Spawn());
    EXPECT_EQ(m_Log.CountMessage("Bet15: the game's bundle has no prefab Bet15Extras"), 1u);
}
// The notices in turn: off places nothing, on places the extras, on again while the scene has a
// value panel places nothing more (the extras' own panel, here one beside the spawner).
TEST_F(Bet15PrefabSpawnerTest, TheFeatureNoticeTurningTheFeatureOnPlacesTheExtrasWhileTheSceneHasNoValuePanel)
{
    LoadGameBundle(Spawner::kPrefabName);
    DeliverFlagNotice(0);
    EXPECT_EQ(PlacedCount(), 0) << "the feature off";
    DeliverFlagNotice(1);
    EXPECT_TRUE(Bet15State::get_Instance().featureFlag);
    EXPECT_EQ(PlacedCount(), 1) << "the feature on";
    const sr::Ref<KolviEngine::GameObject> beside = KolviEngine::GameObject::Create(sr::Autorelease(sr::String::FromUtf8("Values")));
    beside->AddComponent<Bet15ValuePanel>();
    ASSERT_NE(Bet15ValuePanel::get_Instance(), nullptr);
    DeliverFlagNotice(1);
    EXPECT_EQ(PlacedCount(), 1) << "a value panel in the scene already";
    EXPECT_EQ(m_Log.CountMessage(std::string(Spawner::kMissingPrefix) + Spawner::kPrefabName), 0u);
}

TEST_F(Bet15PrefabSpawnerTest, AnInactiveSpawnerPlacesNothingAtTheNotice)
{
    LoadGameBundle(Spawner::kPrefabName);
    spawner->get_gameObject()->SetActive(false);
    DeliverFlagNotice(1);
    EXPECT_EQ(PlacedCount(), 0);
}
} // namespace
} // namespace Bet15
