/*
 * Builds small manifests through the setters and checks what the queries return, from name
 * matching and warnings to dependency walks. Each test starts with an empty manifest from the
 * fixture and fills in only the tables it needs, so missing names and missing info are covered as
 * well. Expected lists are written in byte order, as the queries return them.
 */
#include "Runtime/Files/Bundles/AssetBundleManifest.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Files/Bundles/ManifestTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
class AssetBundleManifestTest : public ManifestTest
{
protected:
    void SetUp() override
    {
        ManifestTest::SetUp();
        m_Manifest = Make();
        // A fatal failure in SetUp makes the framework skip the test body, so tests can use the
        // pointer unchecked.
        ASSERT_NE(m_Manifest, nullptr);
    }

    std::vector<std::string> DependenciesOf(std::string_view name) const
    {
        return ManifestTest::DependenciesOf(*m_Manifest, name);
    }

    AssetBundleManifest* m_Manifest = nullptr;
};
} // namespace

TEST_F(AssetBundleManifestTest, RegisteredUnderItsClassWithHideFlags)
{
    const ClassRecord* record = FindClassRecord(kClassID_AssetBundleManifest);
    ASSERT_NE(record, nullptr);
    EXPECT_TRUE(IsDerivedFrom(kClassID_AssetBundleManifest, kClassID_NamedObject));
    // Written as plain numbers, so that changing either constant fails here.
    EXPECT_EQ(m_Manifest->GetClassID(), 290);
    EXPECT_EQ(m_Manifest->GetHideFlags(), 61u);
}

TEST_F(AssetBundleManifestTest, QueriesMatchTheStoredLowerCaseNameWithSlashes)
{
    m_Manifest->SetAssetBundleName(0, "ui/icons");
    m_Manifest->SetAssetBundleName(1, "scenes/lobby");
    m_Manifest->SetAssetBundleInfo(1, Hash128{{7, 8}}, {});
    EXPECT_EQ(m_Manifest->GetAssetBundleIndex("UI\\Icons"), 0);
    EXPECT_EQ(m_Manifest->GetAssetBundleIndex("Scenes/LOBBY"), 1);
    // The start of a stored name is no match; the whole name must be equal.
    EXPECT_EQ(m_Manifest->GetAssetBundleIndex("ui"), -1);
    EXPECT_EQ(m_Manifest->GetAssetBundleHash("scenes\\lobby"), (Hash128{{7, 8}}));
}

TEST_F(AssetBundleManifestTest, SameNameTwiceAnswersTheLowerIndex)
{
    // The higher index is stored first on purpose: the insertion has to put 4 ahead of 9 for the
    // scan to meet it first.
    m_Manifest->SetAssetBundleName(9, "twice");
    m_Manifest->SetAssetBundleName(4, "twice");
    EXPECT_EQ(m_Manifest->GetAssetBundleIndex("twice"), 4);
}

TEST_F(AssetBundleManifestTest, UnknownNameWarnsWithTheNameAsGivenAndAnswersZeroBytes)
{
    m_Manifest->SetAssetBundleName(0, "known");
    LogCapture log;
    const Hash128 hash = m_Manifest->GetAssetBundleHash("Missing\\Bundle");
    const uint8_t zero[16] = {};
    EXPECT_EQ(std::memcmp(hash.u64, zero, sizeof(zero)), 0);
    // The warning quotes the caller's spelling, with its capital letters and backslash, and not
    // the converted query.
    EXPECT_EQ(log.CountMessage("AssetBundle with name \"Missing\\Bundle\" doesn't exist in the AssetBundleManifest."), 1u);
    ASSERT_EQ(log.GetMessages().size(), 1u);
    EXPECT_EQ(log.GetMessages()[0].type, kLogTypeWarning);

    // Emptied so that the last check covers just the two queries below.
    log.Clear();
    EXPECT_EQ(DependenciesOf("missing"), std::vector<std::string>{});
    EXPECT_FALSE(m_Manifest->GetAssetBundleHash("known").IsValid()) << "a bundle without info has the zero hash";
    EXPECT_TRUE(log.GetMessages().empty()) << "neither query logs for these";
}

TEST_F(AssetBundleManifestTest, DependenciesFollowCyclesAndLeaveTheBundleItselfOut)
{
    m_Manifest->SetAssetBundleName(0, "a");
    m_Manifest->SetAssetBundleName(1, "b");
    m_Manifest->SetAssetBundleName(2, "c");
    // A ring of 0 to 1, 1 to 2 and 2 to 0. Whichever bundle is asked about, the walk comes back to
    // it and must still list only the other two.
    m_Manifest->SetAssetBundleInfo(0, Hash128{{1, 0}}, {1});
    m_Manifest->SetAssetBundleInfo(1, Hash128{{2, 0}}, {2});
    m_Manifest->SetAssetBundleInfo(2, Hash128{{3, 0}}, {0});
    EXPECT_EQ(DependenciesOf("A"), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(DependenciesOf("c"), (std::vector<std::string>{"a", "b"}));
}

TEST_F(AssetBundleManifestTest, ListsAreSortedByNameWhateverTheIndexOrder)
{
    struct Bundle
    {
        int32_t index;
        const char* name;
    };
    for (const Bundle& bundle : {Bundle{0, "zeta"}, Bundle{1, "alpha/b"}, Bundle{2, "alpha"}, Bundle{3, "mid"}, Bundle{4, "root"}})
        m_Manifest->SetAssetBundleName(bundle.index, bundle.name);
    // Index 7 has no name; it contributes an empty name, which sorts first.
    m_Manifest->SetAssetBundleInfo(4, Hash128(), {0, 3, 1, 7, 2});
    // Bundle 2 is now reached from both 4 and 3, yet "alpha" may appear only once.
    m_Manifest->SetAssetBundleInfo(3, Hash128(), {2});
    EXPECT_EQ(DependenciesOf("root"), (std::vector<std::string>{"", "alpha", "alpha/b", "mid", "zeta"}));
    for (int32_t index : {3, 0, 2})
        m_Manifest->AddAssetBundleWithVariant(index);
    // The leftover entry shows that the query clears the output list before filling it. Indices 3,
    // 0 and 2 stand for "mid", "zeta" and "alpha", so the result also proves the sorting.
    std::vector<std::string> variants{"left over"};
    m_Manifest->GetAllAssetBundlesWithVariant(variants);
    EXPECT_EQ(variants, (std::vector<std::string>{"alpha", "mid", "zeta"}));
}

TEST_F(AssetBundleManifestTest, LongDependencyChainsNeedNoDeepStack)
{
    // Each bundle depends on the next, so a recursive walk would go 100000 calls deep. Index
    // 100000 has no info and ends the chain.
    constexpr int32_t kChain = 100000;
    for (int32_t i = 0; i < kChain; ++i)
        m_Manifest->SetAssetBundleInfo(i, Hash128(), {i + 1});
    m_Manifest->SetAssetBundleName(0, "head");
    m_Manifest->SetAssetBundleName(kChain, "tail");
    const std::vector<std::string> dependencies = DependenciesOf("head");
    // Indices 1 to 100000 are reached, which makes 100000 results. All but the last lack a name
    // and sort first as empty strings, leaving "tail" at the end.
    EXPECT_EQ(dependencies.size(), size_t(kChain));
    EXPECT_EQ(dependencies.back(), "tail");
}
