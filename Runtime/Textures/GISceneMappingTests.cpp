/*
 * Checks RealtimeGISceneMapping on small tables built in memory: appending and removing scenes,
 * lookups by renderer, system hash and terrain, stored indices that point outside the tables, and
 * the lightmap scale-offset. MakeScene fills one scene's tables from a base number, so an expected
 * ID or hash can be worked out from the base and a position. The ThreeScenes fixture joins three
 * such scenes through AppendScene, and its tests follow how indices move when a range comes or
 * goes. Other tests write to the public tables directly and rebuild the renderer map after
 * changing renderer entries, because lookups by renderer go through that map.
 */
#include "Runtime/Textures/GISceneMapping.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// The second word is three times the first, so two small values that differ give hashes that
// differ in both words.
Hash128 HashOf(uint64_t value)
{
    Hash128 hash;
    hash.u64[0] = value;
    hash.u64[1] = value * 3;
    return hash;
}

// One scene's tables: systems with their renderer counts and atlas indices; renderer IDs from
// the base up, input hashes from the base, each system's renderers one after another.
RealtimeGISceneMapping MakeScene(int32_t base, const std::vector<uint32_t>& renderersPerSystem,
                                 const std::vector<int32_t>& atlasOfSystem, int32_t atlasCount)
{
    // atlasOfSystem is read at every system's position, so it must be at least as long as
    // renderersPerSystem.
    RealtimeGISceneMapping scene;
    for (size_t system = 0; system < renderersPerSystem.size(); ++system)
    {
        RealtimeGISystemInformation info;
        // Taken before the system's renderers are pushed, so it names the first of them: counts 2
        // and 1 give the start indices 0 and 2.
        info.rendererIndex = uint32_t(scene.m_Renderers.size());
        info.rendererSize = renderersPerSystem[system];
        info.atlasIndex = atlasOfSystem[system];
        info.inputSystemHash = HashOf(uint64_t(base + int32_t(system)));
        // The offsets 1000, 5000 and 9000 keep the four families of hashes apart for the small
        // bases used here, so a lookup answering from the wrong field or table shows up.
        info.radiositySystemHash = HashOf(uint64_t(1000 + base + int32_t(system)));
        scene.m_Systems.push_back(info);
        for (uint32_t r = 0; r < renderersPerSystem[system]; ++r)
        {
            RealtimeGIRendererInformation renderer;
            renderer.renderer = base + int32_t(scene.m_Renderers.size());
            renderer.systemId = int32_t(system);
            renderer.instanceHash = HashOf(uint64_t(5000 + renderer.renderer));
            scene.m_Renderers.push_back(renderer);
        }
    }
    for (int32_t atlas = 0; atlas < atlasCount; ++atlas)
    {
        RealtimeGISystemAtlasInformation info;
        info.atlasSize = 256;
        info.atlasHash = HashOf(uint64_t(9000 + base + atlas));
        // Each atlas starts at system 0 here; a scene with a second atlas sets that atlas's first
        // system itself.
        info.firstSystemId = 0;
        scene.m_SystemAtlases.push_back(info);
    }
    scene.RebuildRendererMap();
    return scene;
}

// Scene A (renderers 10, 11): two systems in one atlas. Scene B (renderers 20-22): two systems
// in two atlases, a terrain chunk entry at its second system. Scene C (renderer 30): one system.
class ThreeScenes : public ::testing::Test
{
protected:
    ThreeScenes() : m_Mapping(MakeScene(10, {1, 1}, {0, 0}, 1))
    {
        // Has to come before the appends: it makes one range over the systems present at that
        // moment, which are A's two.
        m_Mapping.ResetSceneRanges(kSceneA);
        // B's local indices move by what A holds: 2 systems, 2 renderers and 1 atlas. C's then
        // move by 4 systems, 5 renderers and 3 atlases.
        RealtimeGISceneMapping b = MakeScene(20, {2, 1}, {0, 1}, 2);
        b.m_SystemAtlases[1].firstSystemId = 1;
        b.m_TerrainChunks.push_back({1, 1, 1});
        b.m_Probesets.push_back(HashOf(77));
        m_Mapping.AppendScene(kSceneB, b);
        m_Mapping.AppendScene(kSceneC, MakeScene(30, {1}, {0}, 1));
    }
    static constexpr int32_t kSceneA = 101, kSceneB = 102, kSceneC = 103;
    RealtimeGISceneMapping m_Mapping;
};
} // namespace

TEST_F(ThreeScenes, AppendingMovesTheNewEntriesPastThePresentOnes)
{
    const SceneRangeList& ranges = m_Mapping.GetSceneRanges();
    ASSERT_EQ(ranges.size(), 3u);
    const int32_t expectedRanges[3][3] = {{kSceneA, 0, 2}, {kSceneB, 2, 2}, {kSceneC, 4, 1}};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(ranges[i].sceneHandle, expectedRanges[i][0]);
        EXPECT_EQ(ranges[i].firstIndex, expectedRanges[i][1]);
        EXPECT_EQ(ranges[i].count, expectedRanges[i][2]);
        EXPECT_EQ(ranges[i].reserved[0] | ranges[i].reserved[1], 0u);
    }
    EXPECT_EQ(FindSceneRange(ranges, kSceneB), 1);
    EXPECT_EQ(FindSceneRange(ranges, 999), -1);

    const struct
    {
        // Renderer 22 belongs to B's local system 1, which becomes 1 + 2 = 3; renderer 30 goes
        // from system 0 to 0 + 4 = 4.
        int32_t renderer, systemId;
    } renderers[] = {{10, 0}, {11, 1}, {20, 2}, {21, 2}, {22, 3}, {30, 4}};
    for (const auto& r : renderers)
    {
        const RealtimeGIRendererInformation* info = m_Mapping.FindRendererInformation(r.renderer);
        ASSERT_NE(info, nullptr) << r.renderer;
        EXPECT_EQ(info->systemId, r.systemId) << r.renderer;
    }
    // B's start indices 0 and 2 become 2 and 4, and C's 0 becomes 5. The atlas indices of B, 0 and
    // 1, become 1 and 2, and C's 0 becomes 3.
    const uint32_t rendererIndices[] = {0, 1, 2, 4, 5};
    const int32_t atlasIndices[] = {0, 0, 1, 2, 3};
    ASSERT_EQ(m_Mapping.m_Systems.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(m_Mapping.m_Systems[i].rendererIndex, rendererIndices[i]) << i;
        EXPECT_EQ(m_Mapping.m_Systems[i].atlasIndex, atlasIndices[i]) << i;
    }
    // The link from atlas back to system moves by the system count, not the atlas count: B's 0 and
    // 1 become 2 and 3.
    const int32_t atlasFirstSystems[] = {0, 2, 3, 4};
    ASSERT_EQ(m_Mapping.m_SystemAtlases.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(m_Mapping.m_SystemAtlases[i].firstSystemId, atlasFirstSystems[i]) << i;
    ASSERT_EQ(m_Mapping.m_TerrainChunks.size(), 1u);
    EXPECT_EQ(m_Mapping.m_TerrainChunks[0].firstSystemId, 3);
    EXPECT_TRUE(m_Mapping.m_Probesets.empty()) << "probe sets are not appended";

    // Renderer 22 leads to system 3, B's second, whose input hash was made from 20 + 1.
    EXPECT_EQ(m_Mapping.GetInputSystemHash(22), HashOf(21));
    EXPECT_EQ(m_Mapping.GetRendererInformationForSystem(3)->renderer, 22);
    EXPECT_EQ(m_Mapping.GetRendererCountForSystem(2), 2u);
    EXPECT_EQ(m_Mapping.FindSystemIndex(HashOf(30)), 4);
    // The hash made from 21 finds system 3, and that system's moved atlas index is 2.
    EXPECT_EQ(m_Mapping.GetSystemAtlasForHash(HashOf(21)), &m_Mapping.m_SystemAtlases[2]);
    std::vector<Hash128> radiosity;
    m_Mapping.GetRadiositySystemHashes(radiosity);
    ASSERT_EQ(radiosity.size(), 5u);
    EXPECT_EQ(radiosity[4], HashOf(1030));
}

TEST_F(ThreeScenes, RemovingARangeClosesItsGapsAndNamesTheAtlasShift)
{
    // Scene B: systems 2-3, renderers 2-4, atlases 1-2.
    EXPECT_EQ(m_Mapping.RemoveSceneRange(1), std::make_pair(3, -2));
    // The answer (3, -2) says that lightmap indices from 3 up, the first past the removed atlases
    // 1 and 2, drop by 2, so C's atlas 3 becomes 1.
    EXPECT_EQ(m_Mapping.m_Renderers.size(), 3u);
    for (const int32_t gone : {20, 21, 22})
        EXPECT_EQ(m_Mapping.FindRendererInformation(gone), nullptr) << gone;
    const RealtimeGIRendererInformation* c = m_Mapping.FindRendererInformation(30);
    ASSERT_NE(c, nullptr);
    // C's system goes from 4 to 2, its first renderer from 5 to 2 and its atlas from 3 to 1, each
    // by the number of entries removed from that table.
    EXPECT_EQ(c->systemId, 2);
    ASSERT_EQ(m_Mapping.m_Systems.size(), 3u);
    EXPECT_EQ(m_Mapping.m_Systems[2].rendererIndex, 2u);
    EXPECT_EQ(m_Mapping.m_Systems[2].atlasIndex, 1);
    EXPECT_EQ(m_Mapping.m_Systems[1].atlasIndex, 0) << "systems before the range keep theirs";
    ASSERT_EQ(m_Mapping.m_SystemAtlases.size(), 2u);
    EXPECT_EQ(m_Mapping.m_SystemAtlases[1].firstSystemId, 2);
    EXPECT_TRUE(m_Mapping.m_TerrainChunks.empty()) << "the removed scene's terrain goes with it";
    ASSERT_EQ(m_Mapping.GetSceneRanges().size(), 2u);
    EXPECT_EQ(m_Mapping.GetSceneRanges()[1].sceneHandle, kSceneC);
    EXPECT_EQ(m_Mapping.GetSceneRanges()[1].firstIndex, 2);
    EXPECT_EQ(m_Mapping.GetInputSystemHash(30), HashOf(30));

    // Scene A: systems 0-1, renderers 0-1, atlas 0.
    EXPECT_EQ(m_Mapping.RemoveSceneRange(0), std::make_pair(1, -1));
    // With A gone as well, C's system, renderer and atlas all land at index 0, as in the scene it
    // was built from.
    ASSERT_EQ(m_Mapping.m_Systems.size(), 1u);
    EXPECT_EQ(m_Mapping.m_Systems[0].rendererIndex, 0u);
    EXPECT_EQ(m_Mapping.m_Systems[0].atlasIndex, 0);
    EXPECT_EQ(m_Mapping.FindRendererInformation(30)->systemId, 0);
    EXPECT_EQ(m_Mapping.GetSceneRanges()[0].firstIndex, 0);

    // The only range left.
    EXPECT_EQ(m_Mapping.RemoveSceneRange(0), std::make_pair(-1, 0));
    // Removing the last range empties the tables, and since no entry is left to move, the answer
    // is the no-change pair.
    EXPECT_TRUE(m_Mapping.m_Renderers.empty());
    EXPECT_TRUE(m_Mapping.m_Systems.empty());
    EXPECT_TRUE(m_Mapping.m_SystemAtlases.empty());
    EXPECT_EQ(m_Mapping.FindRendererInformation(30), nullptr);
    EXPECT_EQ(m_Mapping.RemoveSceneRange(0), std::make_pair(-1, 0)) << "no range to remove";
}

TEST(RealtimeGISceneMapping, StoredIndicesBeyondTheTablesAreCutToThem)
{
    // System 1 names atlas 5 where one atlas exists, and below it claims 90 renderers where two
    // exist. The removal has to stop at the ends of the tables.
    RealtimeGISceneMapping mapping = MakeScene(10, {1, 1}, {0, 5}, 1);
    mapping.m_Systems[1].rendererSize = 90;
    mapping.ResetSceneRanges(1);
    EXPECT_EQ(mapping.RemoveSceneRange(0), std::make_pair(-1, 0));
    EXPECT_TRUE(mapping.m_Systems.empty());
    EXPECT_TRUE(mapping.m_Renderers.empty());
    EXPECT_TRUE(mapping.m_SystemAtlases.empty()) << "the atlas span ends at the last atlas";

    RealtimeGISceneMapping broken = MakeScene(10, {1}, {0}, 1);
    // Each of the three links points outside its table of one entry: system 7, renderer 3 and
    // atlas -2. The lookups must answer with an empty hash or null rather than read there.
    broken.m_Renderers[0].systemId = 7;
    broken.m_Systems[0].rendererIndex = 3;
    broken.m_Systems[0].atlasIndex = -2;
    broken.RebuildRendererMap();
    EXPECT_EQ(broken.GetInputSystemHash(10), Hash128());
    EXPECT_EQ(broken.GetRendererInformationForSystem(0), nullptr);
    EXPECT_EQ(broken.GetSystemAtlas(broken.m_Systems[0]), nullptr);
}

TEST(RealtimeGISceneMapping, AppendingAMappingWithoutSystemsAddsAnEmptyRangeAndMovesNothing)
{
    RealtimeGISceneMapping mapping = MakeScene(10, {1, 1}, {0, 0}, 1);
    mapping.ResetSceneRanges(1);
    mapping.AppendScene(2, RealtimeGISceneMapping());
    ASSERT_EQ(mapping.GetSceneRanges().size(), 2u);
    // The empty range starts at the present system count, 2, which is where its first system would
    // have gone.
    EXPECT_EQ(mapping.GetSceneRanges()[1].firstIndex, 2);
    EXPECT_EQ(mapping.GetSceneRanges()[1].count, 0);
    EXPECT_EQ(mapping.m_Systems[1].rendererIndex, 1u);
    EXPECT_EQ(mapping.FindRendererInformation(11)->systemId, 1);

    RealtimeGISceneMapping empty;
    empty.ResetSceneRanges(3);
    EXPECT_TRUE(empty.GetSceneRanges().empty()) << "no systems, no range";
}

TEST(RealtimeGISceneMapping, TheRendererMapKeepsTheFirstEntryOfARenderer)
{
    RealtimeGISceneMapping mapping = MakeScene(10, {1, 1, 1}, {0, 0, 0}, 1);
    // The IDs 50, 7, 50 are both out of order and repeated, so the map has to sort them and still
    // prefer index 0 over index 2 for renderer 50.
    mapping.m_Renderers[0].renderer = 50;
    mapping.m_Renderers[1].renderer = 7;
    mapping.m_Renderers[2].renderer = 50;
    mapping.RebuildRendererMap();
    // Comparing addresses tells the two entries of renderer 50 apart, which comparing their IDs
    // could not.
    EXPECT_EQ(mapping.FindRendererInformation(50), &mapping.m_Renderers[0]);
    EXPECT_EQ(mapping.FindRendererInformation(7), &mapping.m_Renderers[1]);
    EXPECT_EQ(mapping.FindRendererInformation(8), nullptr);
    EXPECT_EQ(mapping.GetInputSystemHash(8), Hash128());
    EXPECT_EQ(mapping.GetInstanceHash(8), Hash128());
    // Index 3 is one past the three systems and -1 is below them; both ends of the range check are
    // tried.
    EXPECT_EQ(mapping.GetRendererInformationForSystem(3), nullptr);
    EXPECT_EQ(mapping.GetRendererCountForSystem(-1), 0u);
}

TEST(RealtimeGISceneMapping, ATerrainChunkGivesItsPlaceInTheTerrainsGrid)
{
    // A terrain (renderer 10, one entry per chunk system) of 2 x 3 chunks at systems 1-6.
    RealtimeGISceneMapping mapping = MakeScene(9, {1, 1, 1, 1, 1, 1, 1}, {0, 0, 0, 0, 0, 0, 0}, 1);
    // System 0 keeps renderer 9 as an ordinary renderer outside the terrain, so the terrain's
    // first system is not 0 and a missing offset would show.
    for (size_t i = 1; i < mapping.m_Renderers.size(); ++i)
        mapping.m_Renderers[i].renderer = 10;
    mapping.m_TerrainChunks.push_back({1, 2, 3});
    mapping.RebuildRendererMap();

    int32_t first = 0, nx = 0, ny = 0;
    ASSERT_TRUE(mapping.GetTerrainChunks(10, first, nx, ny));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(nx, 2);
    EXPECT_EQ(ny, 3);
    EXPECT_FALSE(mapping.GetTerrainChunks(9, first, nx, ny));

    float scaleOffset[4] = {};
    // Hash 14 is system 5, chunk 5 - 1 = 4 of the terrain. With two chunks in x, that is column 4
    // % 2 = 0 and row 4 / 2 = 2, giving the offsets 0 / 2 and 2 / 3.
    ASSERT_TRUE(mapping.GetTerrainChunkScaleOffset(10, HashOf(9 + 1 + 4), scaleOffset));
    EXPECT_FLOAT_EQ(scaleOffset[0], 0.5f);
    EXPECT_FLOAT_EQ(scaleOffset[1], 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(scaleOffset[2], 0.0f);
    EXPECT_FLOAT_EQ(scaleOffset[3], 2.0f / 3.0f);
    EXPECT_FALSE(mapping.GetTerrainChunkScaleOffset(10, HashOf(9), scaleOffset)) << "not a chunk's system";

    ASSERT_TRUE(mapping.GetTerrainChunkCounts(HashOf(10), nx, ny));
    EXPECT_EQ(nx * ny, 6);
    EXPECT_FALSE(mapping.GetTerrainChunkCounts(HashOf(11), nx, ny)) << "only the first system names the entry";
    // Both routes agree for renderer 10: the terrain's first system is 1, and the entry of that
    // system is index 1.
    EXPECT_EQ(mapping.GetInstanceHash(10), mapping.m_Renderers[1].instanceHash);
    EXPECT_EQ(mapping.GetInstanceHash(9), mapping.m_Renderers[0].instanceHash);
}

TEST(RealtimeGISceneMapping, TheLightmapScaleOffsetMapsIntoTheOutputsAreaOnlyWhenItHoldsTheRenderer)
{
    // Stands in for the GI runtime with a fixed area and a switchable answer about the renderer,
    // so the two conditions can be tried apart.
    class Output final : public RealtimeGISystemOutput
    {
    public:
        explicit Output(bool holds) : m_Holds(holds) {}
        bool HoldsRenderer(const RealtimeGIRendererInformation&) const override { return m_Holds; }
        void GetScaleOffset(float scaleOffset[4]) const override
        {
            const float values[4] = {0.5f, 0.25f, 0.125f, 0.5f};
            std::copy(values, values + 4, scaleOffset);
        }

    private:
        bool m_Holds;
    };
    RealtimeGIRendererInformation renderer;
    const float st[4] = {0.5f, 0.5f, 0.25f, 0.75f};
    std::copy(st, st + 4, renderer.dynamicLightmapSTInSystem);
    const Output holding(true), other(false);
    // With a holding output, each scale is divided by the output's scale: 0.5 / 0.5 = 1 and 0.5 /
    // 0.25 = 2. Each offset loses the renderer's scale times the output's offset over its scale:
    // 0.25 - 0.125 = 0.125 and 0.75 - 1 = -0.25.
    const struct
    {
        const RealtimeGISystemOutput* output;
        float expected[4];
    } cases[] = {
        {nullptr, {0.5f, 0.5f, 0.25f, 0.75f}},
        {&other, {0.5f, 0.5f, 0.25f, 0.75f}},
        {&holding, {1.0f, 2.0f, 0.25f - 0.5f * 0.125f / 0.5f, 0.75f - 0.5f * 0.5f / 0.25f}},
    };
    for (const auto& c : cases)
    {
        float result[4] = {};
        RealtimeGISceneMapping::GetLightmapScaleOffset(c.output, renderer, result);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(result[i], c.expected[i]) << i;
    }
}
