/*
 * Tests the bundle registry and the collecting of preload objects on a manager of the fixture's
 * own, not the process-wide one. Make creates a bundle and AddAsset fills its tables; each test
 * then registers the bundle itself, because names and scenes are read at that moment. Collect runs
 * CollectPreloadDependencies and returns the result as a set, so these tests check which objects
 * are reached and not their order.
 */
#include "Runtime/Serialize/Bundles/AssetBundleManager.h"

#include <gtest/gtest.h>

#include <set>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Bundles/AssetBundle.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/LogCapture.h"

namespace
{
// The registry on bundles made in place (no archive, no files): identifiers are plain numbers
// the persistent manager does not know.
class AssetBundleManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order matters: classes are registered before InitializeClasses, and all of that
        // comes before the first CreateObject. The persistent manager is needed too, since
        // collecting dereferences it even for identifiers it does not know.
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        AssetBundle::RegisterClass(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        CreatePersistentManager();
    }
    void TearDown() override
    {
        for (AssetBundle* bundle : m_Made)
        {
            // Unregistering reads the bundle's name and container, so it has to come before the
            // bundle is destroyed. The class system goes last, after the objects made with it.
            m_Manager.UnregisterAssetBundle(*bundle);
            Object::DestroySingle(bundle);
        }
        CleanupPersistentManager();
        CleanupClassSystem();
    }

    // The fixture keeps the bundle in m_Made and destroys it in TearDown; registering is left to
    // the test.
    AssetBundle* Make(const char* name, std::vector<std::string> dependencies = {})
    {
        AssetBundle* bundle = CreateObject<AssetBundle>(kMemBaseObject);
        bundle->m_AssetBundleName.Assign(name, kMemString);
        for (const std::string& dependency : dependencies)
            bundle->m_Dependencies.emplace_back().Assign(dependency, kMemString);
        m_Made.push_back(bundle);
        return bundle;
    }

    // An asset whose preload range lists the identifiers.
    static void AddAsset(AssetBundle& bundle, const std::string& path, int32_t asset, const std::vector<int32_t>& preload)
    {
        // The range starts where the table ends now: a first asset with three entries gets start 0
        // and size 3, and the next starts at 3.
        const int32_t start = int32_t(bundle.m_PreloadTable.size());
        for (int32_t instanceID : preload)
            bundle.m_PreloadTable.push_back(PPtr<Object>(instanceID));
        bundle.m_Container.emplace(path, AssetInfo{start, int32_t(preload.size()), PPtr<Object>(asset)});
        // The lookups are built from the tables, so they are renewed after each change.
        bundle.RebuildLookups();
    }

    std::set<int32_t> Collect(const AssetBundle* bundle, const std::vector<std::string>& dependencies,
                              std::vector<int32_t> list)
    {
        m_Manager.CollectPreloadDependencies(bundle, dependencies, false, list);
        const std::set<int32_t> unique(list.begin(), list.end());
        EXPECT_EQ(unique.size(), list.size()) << "each object is listed once";
        return unique;
    }

    AssetBundleManager m_Manager;
    std::vector<AssetBundle*> m_Made;
};
} // namespace

TEST_F(AssetBundleManagerTest, SecondBundleOfANameReplacesTheFirst)
{
    AssetBundle* first = Make("ui");
    AssetBundle* second = Make("ui");
    AssetBundle* other = Make("fonts");
    m_Manager.RegisterAssetBundle(*first);
    m_Manager.RegisterAssetBundle(*other);
    EXPECT_EQ(m_Manager.FindBundleByName("ui"), first);
    m_Manager.RegisterAssetBundle(*second);
    EXPECT_EQ(m_Manager.FindBundleByName("ui"), second);
    EXPECT_EQ(m_Manager.FindBundleByName("fonts"), other);
    EXPECT_EQ(m_Manager.FindBundleByName("UI"), nullptr) << "names match exactly";

    m_Manager.UnregisterAssetBundle(*first);
    EXPECT_EQ(m_Manager.FindBundleByName("ui"), nullptr) << "unloading either removes the name";
    EXPECT_EQ(m_Manager.FindBundleByName("fonts"), other);
}

TEST_F(AssetBundleManagerTest, DuplicateSceneStaysWithTheFirstBundle)
{
    AssetBundle* first = Make("");
    AssetBundle* second = Make("");
    for (AssetBundle* bundle : {first, second})
    {
        bundle->m_IsStreamedSceneAssetBundle = true;
        AddAsset(*bundle, "assets/scenes/lobby.kolvi", 0, {});
    }
    // The second bundle gets one scene of its own, so that just "lobby" clashes and a single
    // warning is expected.
    AddAsset(*second, "assets/scenes/table.kolvi", 0, {});
    EXPECT_EQ(AssetBundleManager::GetSceneNames(*second), (std::vector<std::string>{"lobby", "table"}));

    LogCapture log;
    m_Manager.RegisterAssetBundle(*first);
    m_Manager.RegisterAssetBundle(*second);
    EXPECT_EQ(log.CountMessage("Level 'lobby' is already registered with another AssetBundle"), 1u);
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].type, kLogTypeWarning);

    // Registering the second bundle again must warn again, which it would not do if unregistering
    // it had also removed the first bundle's "lobby".
    m_Manager.UnregisterAssetBundle(*second);
    m_Manager.RegisterAssetBundle(*second);
    EXPECT_EQ(log.CountMessage("Level 'lobby' is already registered with another AssetBundle"), 2u)
        << "unloading the second left the first's scene registered";
    EXPECT_EQ(m_Manager.GetScenePath("lobby"), "") << "a bundle without archive gives no path";
    EXPECT_EQ(m_Manager.GetScenePath("missing"), "");
}

TEST_F(AssetBundleManagerTest, DependenciesAreFollowedIntoRegisteredBundlesOnce)
{
    AssetBundle* a = Make("a", {"b", "unloaded"});
    // The two bundles depend on each other, and 201 refers back to 100, so the walk must stop at
    // objects it has seen.
    AssetBundle* b = Make("b", {"a"});
    AddAsset(*a, "a/root", 100, {100, 200, 201});
    AddAsset(*b, "b/shared", 200, {200, 300});
    AddAsset(*b, "b/other", 201, {201, 300, 100});
    AddAsset(*b, "b/leaf", 300, {300, 301});
    m_Manager.RegisterAssetBundle(*a);
    m_Manager.RegisterAssetBundle(*b);

    // 100 is found in a and leads to 200 and 201, which are found in b and lead to 300, and that
    // to 301. No bundle holds 301, so it is kept but leads no further.
    EXPECT_EQ(Collect(a, {"b", "unloaded"}, {100, 200, 201}), (std::set<int32_t>{100, 200, 201, 300, 301}));
    // Here b is reached through a's own dependency list, since the call names just a.
    EXPECT_EQ(Collect(nullptr, {"a"}, {100}), (std::set<int32_t>{100, 200, 201, 300, 301}))
        << "the scene loader's form: no bundle, names only";
    EXPECT_EQ(Collect(a, {}, {100, 200}), (std::set<int32_t>{100, 200})) << "without dependencies nothing is expanded";
    m_Manager.UnregisterAssetBundle(*b);
    EXPECT_EQ(Collect(a, {"b"}, {100, 200, 201}), (std::set<int32_t>{100, 200, 201}))
        << "an unregistered dependency contributes nothing";

    std::vector<int32_t> scripts{100, 200};
    m_Manager.CollectPreloadDependencies(a, {}, true, scripts);
    EXPECT_TRUE(scripts.empty()) << "only scripts are kept";
}

TEST_F(AssetBundleManagerTest, LongReferenceChainsNeedNoDeepStack)
{
    // The bundle names itself as a dependency because an empty list would skip the expansion
    // altogether.
    AssetBundle* bundle = Make("chain", {"chain"});
    constexpr int32_t kLength = 20000;
    for (int32_t i = 1; i <= kLength; ++i)
    {
        // Asset i needs asset i + 1.
        bundle->m_Container.emplace("c/" + std::to_string(i), AssetInfo{i - 1, 1, PPtr<Object>(i)});
        // Entry i - 1 holds the identifier i + 1, so asset 1 leads to 2, and the last asset,
        // 20000, leads to 20001, which no bundle holds. That extra object makes the expected count
        // kLength + 1.
        bundle->m_PreloadTable.push_back(PPtr<Object>(i + 1));
    }
    // Built once after the loop; AddAsset would rebuild the lookups for each of the 20000 assets.
    bundle->RebuildLookups();
    m_Manager.RegisterAssetBundle(*bundle);
    EXPECT_EQ(Collect(bundle, {"chain"}, {1}).size(), size_t(kLength + 1));
}
