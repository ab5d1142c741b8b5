/*
 * Tests path lookup, dependency preloading and the stored form of the resource manager against a
 * small data folder written for each test. The fixture puts a fresh manager in its slot, and the
 * tests fill it through AddResource and SetDependencies, then load through ResourcesLoad or
 * PreloadDependencies. The order of loading is read from the wake log, which SetUp clears last so
 * that it holds only what the test itself causes.
 */
#include "Runtime/Serialize/Resources/ResourceManager.h"

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Serialize/Resources/AssetTestSupport.h"
#include "Runtime/Serialize/Transfer/MemorySerialization.h"
#include "Testing/LogCapture.h"

namespace
{
void RegisterResourceManager(ClassRegistry& registry)
{
    RegisterResourceClasses(registry);
}

// The shared assets of the first scene hold the assets the resource manager names:
// 2 a texture, 3 and 4 scripts, 5 and 6 materials.
class ResourcesTest : public AssetTest
{
protected:
    ResourcesTest() : AssetTest(&RegisterResourceManager) {}

    void SetUp() override
    {
        AssetTest::SetUp();
        PlayerDataDescription description;
        description.sharedAssets = {
            {"Texture2D", 2, Named("logo")},  {"UserScript", 3, Named("Deep")},  {"UserScript", 4, Named("Near")},
            {"Material", 5, Named("first")}, {"Material", 6, Named("second")},
        };
        WriteData(description);
        m_Manager = CreateObject<ResourceManager>(kMemResource);
        // ResourcesLoad takes no manager argument and finds it through this slot, so entries added
        // to m_Manager count only once it is installed.
        SetManagerAt(kResourceManagerSlot, m_Manager);
        AssetStandInWakeLog().clear();
    }
    void TearDown() override
    {
        // The slot is emptied before the base fixture tears down, so it does not go on pointing at
        // this test's manager.
        SetManagerAt(kResourceManagerSlot, nullptr);
        AssetTest::TearDown();
    }

    int32_t Asset(int64_t localIdentifier) const
    {
        // Tests name assets by local identifier, while the manager and the log use instance
        // identifiers. The two need not rise together, so expected values go through this
        // conversion.
        return InstanceIDOf(DataFolder() + kFirstSharedAssetsFileName, localIdentifier);
    }
    PPtr<Object> AssetRef(int64_t localIdentifier) const { return PPtr<Object>(Asset(localIdentifier)); }

    ResourceManager* m_Manager = nullptr;
};
} // namespace

TEST_F(ResourcesTest, BackslashesAndCapitalsFindTheLowerCasePath)
{
    m_Manager->AddResource("textures/logo", AssetRef(2));
    for (const char* path : {"textures/logo", "Textures\\Logo", "TEXTURES/LOGO"})
    {
        Object* found = ResourcesLoad(path, kClassID_Texture2D);
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(found->GetInstanceID(), Asset(2)) << path;
        EXPECT_STREQ(found->GetName(), "logo");
    }
    // Found through a base class too.
    EXPECT_NE(ResourcesLoad("textures/logo", kClassID_NamedObject), nullptr);
}

TEST_F(ResourcesTest, APathWithoutEntryOrOfAnotherTypeGivesNullWithoutMessage)
{
    m_Manager->AddResource("textures/logo", AssetRef(2));
    LogCapture capture;
    EXPECT_EQ(ResourcesLoad("textures/missing", kClassID_Texture2D), nullptr);
    // The path exists here, but a texture neither derives from Material nor is a game object, so
    // the loop runs out of entries.
    EXPECT_EQ(ResourcesLoad("textures/logo", kClassID_Material), nullptr);
    EXPECT_TRUE(capture.GetMessages().empty());
}

TEST_F(ResourcesTest, ANullTypeIsRefusedWithAnError)
{
    m_Manager->AddResource("textures/logo", AssetRef(2));
    LogCapture capture;
    EXPECT_EQ(ResourcesLoad("textures/logo", kNoClassID), nullptr);
    EXPECT_EQ(capture.CountMessage("The type of the resource to load is null."), 1u);
    // The refusal comes before the lookup, so the texture under the path was not loaded.
    EXPECT_FALSE(IsAlive(Asset(2)));
}

TEST_F(ResourcesTest, OneKeyWithATextureAndAGameObjectAnswersByType)
{
    Kolvi::GameObject& carrier = CreateGameObject("Carrier", {"Transform", "MeshRenderer"});
    m_Manager->AddResource("shared", AssetRef(2));
    m_Manager->AddResource("shared", PPtr<Object>(carrier.GetInstanceID()));

    // The texture was added first and is tried first; it does not fit, and the search goes on to
    // the game object, whose component is returned.
    Object* renderer = ResourcesLoad("shared", kClassID_MeshRenderer);
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer, carrier.QueryComponentExact(kClassID_MeshRenderer));
    Object* texture = ResourcesLoad("shared", kClassID_Texture2D);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetInstanceID(), Asset(2));
    // The game object's own class fits, so it is returned itself and its components are not asked.
    EXPECT_EQ(ResourcesLoad("shared", kClassID_GameObject), &carrier);
}

TEST_F(ResourcesTest, ScriptDependenciesLoadFirstAlsoFromDeeperInTheGraph)
{
    // texture -> first material -> deep script; texture -> second material; texture -> near script.
    m_Manager->AddResource("textures/logo", AssetRef(2));
    m_Manager->SetDependencies(AssetRef(2), {AssetRef(5), AssetRef(6), AssetRef(4)});
    m_Manager->SetDependencies(AssetRef(5), {AssetRef(3)});

    ASSERT_NE(ResourcesLoad("textures/logo", kClassID_Texture2D), nullptr);
    // The texture is dereferenced before its dependencies. The scripts-only walk then passes over
    // 5 but goes below it to 3, passes over 6 and reaches 4; the second walk adds 5 and 6. Script
    // 3 precedes 4 although 4 is a direct dependency, because the walk is depth first.
    EXPECT_EQ(AssetStandInWakeLog(), (std::vector<int32_t>{Asset(2), Asset(3), Asset(4), Asset(5), Asset(6)}));
}

TEST_F(ResourcesTest, ADependencyLoopEndsWithoutRepeating)
{
    m_Manager->AddResource("materials/first", AssetRef(5));
    m_Manager->SetDependencies(AssetRef(5), {AssetRef(6)});
    m_Manager->SetDependencies(AssetRef(6), {AssetRef(5), AssetRef(3)});

    ASSERT_NE(ResourcesLoad("materials/first", kClassID_Material), nullptr);
    // The first walk goes from 5 through 6, finds 5 already visited and loads script 3. The second
    // loads 6; dereferencing 5 and 3 again leaves no new entry in the log.
    EXPECT_EQ(AssetStandInWakeLog(), (std::vector<int32_t>{Asset(5), Asset(3), Asset(6)}));
}

TEST_F(ResourcesTest, AChainOfAHundredThousandDependenciesIsWalkedToItsEnd)
{
    // Identifiers of no object, each needing the next; the last needs the texture.
    constexpr int32_t kChainLength = 100000;
    constexpr int32_t kFirstLink = 1000001;
    for (int32_t link = 0; link < kChainLength; ++link)
    {
        // Identifiers run 1000001, 1000003 and so on up to 1199999. Rising order makes each
        // insertion an append, which keeps the setup cheap.
        const int32_t id = kFirstLink + 2 * link;
        m_Manager->SetDependencies(PPtr<Object>(id), {link + 1 < kChainLength ? PPtr<Object>(id + 2) : AssetRef(2)});
    }
    m_Manager->PreloadDependencies(kFirstLink);
    // The links have no object behind them and leave nothing in the log, so the single entry
    // proves that the last link was reached.
    EXPECT_EQ(AssetStandInWakeLog(), (std::vector<int32_t>{Asset(2)}));
}

TEST_F(ResourcesTest, TheStoredFormKeepsEntriesInKeyOrderAndSortsTheDependencies)
{
    m_Manager->AddResource("b", AssetRef(6));
    m_Manager->AddResource("a", AssetRef(5));
    m_Manager->AddResource("b", AssetRef(2));
    m_Manager->SetDependencies(AssetRef(6), {AssetRef(3)});
    m_Manager->SetDependencies(AssetRef(5), {AssetRef(4), AssetRef(3)});

    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*m_Manager, bytes, 0);
    ResourceManager* copy = CreateObject<ResourceManager>(kMemResource);
    ReadObjectFromMemory(*copy, bytes, 0);

    std::vector<std::pair<std::string, int32_t>> entries;
    for (const auto& [path, object] : copy->GetContainer())
        entries.emplace_back(path, object.GetInstanceID());
    // "a" comes first although it was added second, while the two "b" entries keep the order they
    // were added in, 6 before 2.
    EXPECT_EQ(entries, (std::vector<std::pair<std::string, int32_t>>{{"a", Asset(5)}, {"b", Asset(6)}, {"b", Asset(2)}}));
    // Sorted by the asset's identifier (the sixth asset got the smaller one).
    const auto& dependencies = copy->GetDependentAssets();
    ASSERT_EQ(dependencies.size(), 2u);
    ASSERT_LT(Asset(6), Asset(5));
    EXPECT_EQ(dependencies[0].object.GetInstanceID(), Asset(6));
    EXPECT_EQ(dependencies[0].dependencies.size(), 1u);
    EXPECT_EQ(dependencies[1].object.GetInstanceID(), Asset(5));
    EXPECT_EQ(dependencies[1].dependencies.size(), 2u);
    EXPECT_TRUE(copy->ShouldIgnoreInGarbageDependencyTracking());
    // The copy was not put in the manager slot; the test destroys it itself.
    Object::DestroySingle(copy);
}
