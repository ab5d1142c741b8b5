// The bundle writer read back through the engine: a manifest bundle whose manifest answers the
// dependencies it was written with, and the scrambled form, which is the plain file XORed with
// the repeating key.
#include "Content/BundleWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Files/Bundles/AssetBundleManifest.h"
#include "Runtime/Serialize/Bundles/AssetBundleAssetLoads.h"
#include "Runtime/Serialize/Bundles/BundleTestSupport.h"

namespace
{
// The bundle load fixture of the engine's tests, whose class system has the manifest's class.
class BundleWriterTest : public AssetBundleLoadTest
{
protected:
    AssetBundle* Load(const Bytes& bytes) { return BundleOf(*LoadFromMemory(bytes)); }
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
