/*
 * Runs the store against real files: the content writer puts small systems and probe sets in a
 * temporary folder, and single files are removed to provoke failures. LoadScene plays a whole
 * scene load, while some tests call one loader or edit the public hash sets directly. The checks
 * look at the map entries, the sets and the log messages. Every test also ends in a leak check,
 * since TearDown destroys the store and expects the kit allocator to hold no blocks.
 */
#include "Runtime/GI/Realtime/GIDataStore.h"

#include <filesystem>

#include "Content/GIDataWriter.h"
#include "Runtime/GI/Realtime/DataFiles/GIFilesTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Tests vary the first half, which sorts first; the second is given only where key order matters.
Hash128 HashOf(uint64_t low, uint64_t high = 0x5eed)
{
    return Hash128{{low, high}};
}

// A system of two points on an 8 x 4 output.
GISystemContent TwoPointSystem(const Hash128& guid)
{
    GISystemContent system;
    system.guid = guid;
    system.width = 8;
    system.height = 4;
    system.points = {{{0, 0, 0}, {0, 1, 0}, 0.25f, 0.5f}, {{1, 0, 0}, {0, 1, 0}, 0.75f, 0.5f}};
    // 32 texels for 8 x 4: the first two map to the two points and the other 30 to none.
    system.texelPoints.assign(32, gikit::kNoPoint);
    system.texelPoints[0] = 0;
    system.texelPoints[1] = 1;
    system.visibility = {0, 128, 128, 0};
    system.materials = {HashOf(70), HashOf(71)};
    system.rgbTexels.assign(32, 0xFF808080u);
    system.chartIdentifiers.assign(32, 1);
    return system;
}

class GIDataStoreTest : public GIFilesTest
{
protected:
    void SetUp() override
    {
        GIFilesTest::SetUp();
        m_Folder = MakeFolder("GI/Scene");
    }
    void TearDown() override
    {
        // The store goes first, while the allocator its objects came from is still installed; the
        // base TearDown takes that away.
        m_Store.reset();
        EXPECT_EQ(m_Allocator.GetBlockCount(), 0); // tearing the store down frees everything
        GIFilesTest::TearDown();
    }
    void WriteSystem(const Hash128& hash) { ASSERT_TRUE(WriteGISystemFiles(m_Folder, hash, TwoPointSystem(hash))); }
    void RemoveFile(const Hash128& hash, GIDataFileKind kind)
    {
        // remove returns false for a file that was not there, so a wrong name fails the test here
        // instead of letting the later load succeed.
        ASSERT_TRUE(std::filesystem::remove(
            ResolveGIFilePath(m_Folder, BuildGIFileName(hash, GetGIDataFileExtension(kind)))));
    }
    // The runtime manager's order: the four system loads, then commit and unload.
    void LoadScene(std::initializer_list<Hash128> systems)
    {
        Hash128Set<> list;
        for (const Hash128& hash : systems)
        {
            list.Append({hash});
            // Any entry counts as loaded, a partial one too, so its files are not tried again. The
            // hash is on the list by then, which keeps the system from being unloaded below.
            if (m_Store->FindSystemData(hash))
                continue;
            // The results are ignored: a failed load shows in the entry and the sets afterwards.
            m_Store->LoadInputWorkspace(m_Folder, hash);
            m_Store->LoadVisibilityData(m_Folder, hash);
            m_Store->LoadSystemCore(m_Folder, hash);
            m_Store->LoadMaterialData(m_Folder, hash);
        }
        m_Store->CommitNewData();
        m_Store->UnloadSystemsNotIn(list);
    }
    static std::vector<Hash128> Keys(Hash128Set<>& set)
    {
        std::vector<Hash128> keys;
        for (const auto& entry : set.GetSortedEntries())
            keys.push_back(entry.key);
        return keys;
    }

    std::string m_Folder;
    std::unique_ptr<GIDataStore> m_Store = std::make_unique<GIDataStore>();
};

TEST_F(GIDataStoreTest, ACompleteSystemIsCommittedWithZeroedWorkBuffersAtHalfSize)
{
    const Hash128 hash = HashOf(1);
    WriteSystem(hash);
    LoadScene({hash});
    EXPECT_EQ(Keys(m_Store->loadedSystems), std::vector<Hash128>{hash});
    EXPECT_TRUE(m_Store->newSystems.IsEmpty());
    RadiosityData* data = m_Store->FindSystemData(hash);
    ASSERT_NE(data, nullptr);
    EXPECT_NE(data->inputWorkspace, nullptr);
    EXPECT_NE(data->visibilityData, nullptr);
    EXPECT_NE(data->materialData, nullptr);
    EXPECT_NE(data->rgbTexture, nullptr);
    EXPECT_NE(data->chartMap, nullptr);
    EXPECT_EQ(data->PeekAlbedoTextureData(), nullptr); // made on first use only
    int32_t width = 0, height = 0;
    ASSERT_TRUE(data->GetTextureSize(width, height));
    // Half of the 8 x 4 output in each direction.
    EXPECT_EQ(width, 4);
    EXPECT_EQ(height, 2);
    const uint8_t* albedo = data->GetAlbedoTextureData();
    ASSERT_NE(albedo, nullptr);
    EXPECT_EQ(data->PeekEmissiveTextureData(), data->GetEmissiveTextureData());
    EXPECT_NE(data->GetDynamicMaterialWorkspace(), nullptr);
    EXPECT_NE(data->GetAlbedoBuffer(), nullptr);
    EXPECT_NE(data->GetEmissiveBuffer(), nullptr);
    for (int i = 0; i < 4 * 2 * 4; ++i)
        ASSERT_EQ(albedo[i], 0) << i;
}

TEST_F(GIDataStoreTest, AListOfTheLoadedSystemsInAnotherOrderUnloadsNothing)
{
    // The halves are chosen to disagree: by the first the order is c, a, b (0, 1, 2), by the
    // second it would be b, c, a (0, 9, 0x5eed).
    const Hash128 a = HashOf(1), b = HashOf(2, 0), c = HashOf(0, 9);
    for (const Hash128& hash : {a, b, c})
        WriteSystem(hash);
    LoadScene({a, b, c});
    ASSERT_EQ(m_Store->loadedSystems.GetCount(), 3u);
    Hash128Set<> reordered;
    for (const Hash128& hash : {c, a, b})
        reordered.Append({hash});
    m_Store->UnloadSystemsNotIn(reordered);
    EXPECT_EQ(m_Store->loadedSystems.GetCount(), 3u);
    EXPECT_EQ(m_Store->systemData.size(), 3u);
    // Key order: the first half, then the second, as unsigned numbers.
    std::vector<Hash128> order;
    for (const auto& [key, data] : m_Store->systemData)
        order.push_back(key);
    EXPECT_EQ(order, (std::vector<Hash128>{c, a, b}));

    // b has its entry, so nothing is read; a and c are off the list and are unloaded.
    LoadScene({b});
    EXPECT_EQ(Keys(m_Store->loadedSystems), std::vector<Hash128>{b});
    EXPECT_EQ(m_Store->systemData.size(), 1u);
}

TEST_F(GIDataStoreTest, AHashTwiceInTheNewSetIsLoadedOnce)
{
    const Hash128 hash = HashOf(5);
    // No file is read, so the hash has no map entry; the commit works on the sets alone.
    m_Store->newSystems.Append({hash});
    m_Store->newSystems.Append({hash});
    m_Store->CommitNewData();
    EXPECT_EQ(Keys(m_Store->loadedSystems), std::vector<Hash128>{hash});
}

TEST_F(GIDataStoreTest, AMissingImageOrChartMapDropsTheSystemCore)
{
    uint64_t next = 50;
    // A missing chart map fails after the core and image are stored, a missing image before the
    // chart map is tried. Either way UnloadSystem has to free what came first, which the block
    // count of zero confirms.
    for (GIDataFileKind missing : {GIDataFileKind::kChartMap, GIDataFileKind::kRGBXTexture})
    {
        const Hash128 hash = HashOf(next++);
        WriteSystem(hash);
        RemoveFile(hash, missing);
        LogCapture log;
        EXPECT_FALSE(m_Store->LoadSystemCore(m_Folder, hash));
        EXPECT_EQ(m_Store->FindSystemData(hash), nullptr);
        EXPECT_EQ(m_Store->newSystems.Find(hash), nullptr);
        EXPECT_EQ(m_Allocator.GetBlockCount(), 0);
    }
}

// What each missing file leaves of the system when the four loads run.
TEST_F(GIDataStoreTest, AMissingFileLeavesWhatItsKindAllows)
{
    const struct
    {
        const char* name;
        GIDataFileKind missing;
        bool entryKept;
        bool committed;
    } cases[] = {
        {"rsc: the partial entry stays, in neither set", GIDataFileKind::kRadSystemCore, true, false},
        {"caw", GIDataFileKind::kMaterialData, true, true},
        {"vis", GIDataFileKind::kVisibilityData, true, true},
    };
    uint64_t next = 100;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Hash128 hash = HashOf(next++);
        WriteSystem(hash);
        RemoveFile(hash, c.missing);
        LogCapture log;
        LoadScene({hash});
        EXPECT_EQ(log.GetMessages().size(), 1u); // the reader's "Failed opening GI file" alone
        // With the core missing, the workspace, visibility and material files still load, so an
        // entry exists though no set names it.
        EXPECT_EQ(m_Store->FindSystemData(hash) != nullptr, c.entryKept);
        EXPECT_EQ(m_Store->loadedSystems.Find(hash) != nullptr, c.committed);
        EXPECT_EQ(m_Store->newSystems.Find(hash), nullptr);
        // The vis case is left out because it has both the core and the material data.
        if (RadiosityData* data = m_Store->FindSystemData(hash); data && c.missing != GIDataFileKind::kVisibilityData)
        {
            // Without its material data (or core) no work buffer can be made.
            EXPECT_EQ(data->materialData == nullptr, c.missing == GIDataFileKind::kMaterialData);
            EXPECT_EQ(data->GetAlbedoTextureData(), nullptr);
            EXPECT_EQ(data->GetEmissiveTextureData(), nullptr);
            EXPECT_EQ(data->GetDynamicMaterialWorkspace(), nullptr);
            EXPECT_EQ(data->GetAlbedoBuffer(), nullptr);
            EXPECT_EQ(data->GetEmissiveBuffer(), nullptr);
        }
        // A later load finds the entry and reads none of its files again.
        log.Clear();
        LoadScene({hash});
        // All three cases keep an entry, so the second load reads nothing and logs nothing.
        EXPECT_EQ(log.GetMessages().empty(), c.entryKept);
    }
    // An emptied scene keeps the partial entry of the failed core alone.
    LoadScene({});
    // Each LoadScene in the loop lists one hash, so the caw system was unloaded when the vis scene
    // loaded, and the empty list has now unloaded vis. The rsc system is in neither set, so no
    // comparison finds it.
    EXPECT_TRUE(m_Store->loadedSystems.IsEmpty());
    EXPECT_EQ(m_Store->systemData.size(), 1u);
}

TEST_F(GIDataStoreTest, UnloadingAHashWithoutEntryOnlyUpdatesTheSets)
{
    const Hash128 kept = HashOf(1), orphan = HashOf(2);
    WriteSystem(kept);
    LoadScene({kept});
    // Put into both sets by hand: a hash with no files and no map entry.
    m_Store->loadedSystems.Append({orphan});
    m_Store->newSystems.Append({orphan});
    m_Store->UnloadSystem(orphan);
    EXPECT_EQ(Keys(m_Store->loadedSystems), std::vector<Hash128>{kept});
    EXPECT_TRUE(m_Store->newSystems.IsEmpty());
    EXPECT_NE(m_Store->FindSystemData(kept), nullptr);
    // The probe side does not know this hash at all, and the call must not create an entry for it.
    m_Store->UnloadProbeSet(orphan);
    EXPECT_TRUE(m_Store->probeSetData.empty());
}

TEST_F(GIDataStoreTest, ProbeSetsLoadCommitAndUnload)
{
    const Hash128 a = HashOf(1), b = HashOf(2);
    for (const Hash128& hash : {a, b})
        ASSERT_TRUE(WriteGIProbeSetFiles(m_Folder, hash, {hash, {{1, 2, 3, 0}}}));
    RemoveFile(b, GIDataFileKind::kProbeSetPositions);
    LogCapture log;
    EXPECT_TRUE(m_Store->LoadProbeSet(m_Folder, a));
    EXPECT_FALSE(m_Store->LoadProbeSet(m_Folder, b));
    EXPECT_EQ(m_Store->FindProbeSetData(b), nullptr); // its core went with the failed positions
    m_Store->CommitNewData();
    EXPECT_EQ(Keys(m_Store->loadedProbeSets), std::vector<Hash128>{a});
    ProbeSetData* data = m_Store->FindProbeSetData(a);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->probeSet->GetProbeCount(), 1);
    EXPECT_EQ(data->positions->positions.size(), 1u);
    // Against an empty list every loaded probe set counts as missing.
    Hash128Set<> none;
    m_Store->UnloadProbeSetsNotIn(none);
    EXPECT_TRUE(m_Store->loadedProbeSets.IsEmpty());
    EXPECT_TRUE(m_Store->probeSetData.empty());
}

TEST_F(GIDataStoreTest, AFileReadAgainReplacesWhatTheEntryHeld)
{
    const Hash128 hash = HashOf(3);
    WriteSystem(hash);
    ASSERT_TRUE(m_Store->LoadInputWorkspace(m_Folder, hash));
    // The count after the first load is the yardstick: an equal count after the second shows that
    // the first workspace was freed when the new one took its slot.
    const int64_t blocks = m_Allocator.GetBlockCount();
    ASSERT_TRUE(m_Store->LoadInputWorkspace(m_Folder, hash));
    EXPECT_EQ(m_Allocator.GetBlockCount(), blocks);
}
} // namespace
