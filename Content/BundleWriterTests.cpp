// The bundle writer read back through the engine: a manifest bundle whose manifest answers the
// dependencies it was written with, and the scrambled form, which is the plain file XORed with
// the repeating key.
#include "Content/BundleWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"

namespace
{
class BundleWriterTest : public FileSystemTest
{
protected:
    void SetUp() override
    {
        FileSystemTest::SetUp();
        m_PreviousLibrary = GetLibraryFolderPath();
        SetLibraryFolderPath(PathOf("Library"));
        InitializeClassSystem();
        RegisterCoreClasses(*GetClassRegistry());
        AssetBundle::RegisterClass(*GetClassRegistry());
        AssetBundleManifest::RegisterClass(*GetClassRegistry());
        RegisterSerializeAssetClasses(*GetClassRegistry());
        GetClassRegistry()->InitializeClasses();
        CreatePersistentManager();
        GetCachingManager().GetCurrentCache().WaitForIndex();
        GetPreloadManager().SetSleepFunction([](double) { std::this_thread::yield(); });
    }
    void TearDown() override
    {
        if (m_Operation)
            m_Operation->Release();
        dynamic_array<Object*> bundles(kMemTempAlloc);
        FindObjectsOfClass(AssetBundle::kClassID, bundles, true);
        for (Object* bundle : bundles)
            UnloadAssetBundle(*static_cast<AssetBundle*>(bundle), false);
        DestroyPreloadManager();
        CleanupPersistentManager();
        DestroyAllLiveObjects();
        CleanupClassSystem();
        SetLibraryFolderPath(m_PreviousLibrary);
        FileSystemTest::TearDown();
    }

    AssetBundle* Load(const Bytes& bytes)
    {
        m_Operation = RunAssetBundleLoadFromMemory(bytes);
        return dynamic_cast<AssetBundle*>(InstanceIDToObject(m_Operation->GetAssetBundleInstanceID(), kInstanceIDLookupLocked));
    }

    std::string m_PreviousLibrary;
    AssetBundleLoadFromMemoryAsyncOperation* m_Operation = nullptr;
};

TEST_F(BundleWriterTest, AManifestBundleAnswersTheDependenciesItWasWrittenWith)
{
    BundleDescription description;
    description.bundleName = "ios";
    description.manifest = {{"games/7/scene", {"common/fonts", "common/effects"}}, {"common/fonts", {"common/base"}}};
    ASSERT_EQ(WriteBundle(description, PathOf("manifest.bundle")), "");
    AssetBundle* bundle = Load(ReadDiskFile(PathOf("manifest.bundle")));
    ASSERT_NE(bundle, nullptr);
    auto* manifest = dynamic_cast<AssetBundleManifest*>(LoadAssetSync(*bundle, "AssetBundleManifest", AssetBundleManifest::kClassID));
    ASSERT_NE(manifest, nullptr);
    std::vector<std::string> dependencies;
    manifest->GetAllDependencies("games/7/scene", dependencies);
    EXPECT_EQ(dependencies, (std::vector<std::string>{"common/base", "common/effects", "common/fonts"}));
    std::vector<std::string> all;
    manifest->GetAllAssetBundlesWithVariant(all);
    EXPECT_TRUE(all.empty()) << "no bundle of the set has variants";
    dependencies.clear();
    manifest->GetAllDependencies("common/effects", dependencies);
    EXPECT_TRUE(dependencies.empty()) << "a dependency listed only as one has none of its own";
}

TEST_F(BundleWriterTest, TheScrambledFileIsThePlainFileXoredWithTheRepeatingKeysLowBytes)
{
    BundleDescription description;
    description.bundleName = "hall/shared";
    description.texts = {{"assets/texts/greeting.txt", "hello"}};
    ASSERT_EQ(WriteBundle(description, PathOf("plain.bundle")), "");
    // The key's characters above 8 bits count with their low byte only.
    description.scrambleKey = u"k\u0141y";
    ASSERT_EQ(WriteBundle(description, PathOf("scrambled.bundle")), "");
    const Bytes plain = ReadDiskFile(PathOf("plain.bundle"));
    Bytes scrambled = ReadDiskFile(PathOf("scrambled.bundle"));
    ASSERT_EQ(scrambled.size(), plain.size());
    const uint8_t key[] = {'k', 0x41, 'y'};
    for (size_t i = 0; i < scrambled.size(); ++i)
        scrambled[i] ^= key[i % 3];
    EXPECT_EQ(scrambled, plain);
    EXPECT_NE(Load(plain), nullptr);
}
} // namespace
