// The wind records of a terrain's level-of-detail trees: advanced once per culling for the
// instances that ask, their sheets shared by the instance's mesh levels.
#include "Runtime/Terrain/TreeWindRecords.h"

#include <gtest/gtest.h>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Wind/TreeWindAsset.h"
#include "Runtime/Wind/WindZone.h"
#include "Runtime/Terrain/TreeTestSupport.h"

namespace
{
const AABB kTreeBox{Vector3f(0.0f, 2.0f, 0.0f), Vector3f(1.0f, 2.0f, 1.0f)};

class TreeWindRecordsTest : public ::testing::Test
{
protected:
    static float Enabled(const ShaderPropertySheet& sheet)
    {
        const int32_t offset = sheet.FindFloat(PropertyNameToId("_WindEnabled"));
        EXPECT_GE(offset, 0);
        return offset >= 0 ? sheet.GetFloat(offset) : -1.0f;
    }
    bool Advanced() const { return GetTreeWindManager().IsSharedWindFlagged(m_Asset->m_Wind); }

    TreeTestEnvironment m_Environment;
    TreeWindAsset* m_Asset = &NewTreeWindAsset();
    TreeWindRecords m_Records;
};

TEST_F(TreeWindRecordsTest, PreparedSetsHoldTheirFormsLayoutAllZero)
{
    const int32_t both = m_Records.Append(0, kTreeBox, m_Asset, true, true);
    const int32_t meshOnly = m_Records.Append(0, kTreeBox, m_Asset, true, false);
    EXPECT_EQ(both, 0);
    EXPECT_EQ(meshOnly, 1);
    m_Records.PrepareSets();
    const TreeWindRecord& record = m_Records.GetRecord(0);
    EXPECT_EQ(record.flags, 0);
    EXPECT_EQ(record.localWind, nullptr);
    ASSERT_NE(record.meshSet, nullptr);
    ASSERT_NE(record.billboardSet, nullptr);
    EXPECT_EQ(record.meshSet->GetValueSize(), 61u * 4u);
    EXPECT_EQ(record.billboardSet->GetValueSize(), 13u * 4u);
    EXPECT_EQ(record.meshSet->GetHash(), GetTreeWindManager().GetEmptyLayoutHash(false));
    EXPECT_EQ(record.billboardSet->GetHash(), GetTreeWindManager().GetEmptyLayoutHash(true));
    EXPECT_EQ(m_Records.GetRecord(1).billboardSet, nullptr);
}

// Two mesh levels of one instance in one culling: one advance, one shared sheet; the next
// culling advances again.
TEST_F(TreeWindRecordsTest, OneInstanceAdvancesOncePerCullingAndItsLevelsShareTheSet)
{
    AddWindZone(kWindZoneDirectional);
    const int32_t index = m_Records.Append(3, kTreeBox, m_Asset, true, true);
    m_Records.PrepareSets();
    m_Records.ClearFlags();

    const TreeWindSet first = m_Records.GetWindSet(index, TreeWindForm::kMesh);
    EXPECT_TRUE(Advanced());
    EXPECT_TRUE(first.hasWind);
    ASSERT_NE(first.properties, nullptr);
    EXPECT_EQ(Enabled(*first.properties), 1.0f);
    EXPECT_EQ(Enabled(*m_Records.GetRecord(0).billboardSet), 1.0f);

    GetTreeWindManager().Update(0.0f);
    ASSERT_FALSE(Advanced());
    const TreeWindSet second = m_Records.GetWindSet(index, TreeWindForm::kMesh);
    EXPECT_FALSE(Advanced());
    EXPECT_EQ(second.properties, first.properties);
    EXPECT_TRUE(second.hasWind);
    const TreeWindSet billboard = m_Records.GetWindSet(index, TreeWindForm::kBillboard);
    EXPECT_FALSE(Advanced());
    EXPECT_EQ(billboard.properties, m_Records.GetRecord(0).billboardSet);
    EXPECT_EQ(billboard.billboardWind, m_Records.GetRecord(0).state.times[0]);

    m_Records.ClearFlags();
    m_Records.GetWindSet(index, TreeWindForm::kMesh);
    EXPECT_TRUE(Advanced());
}

// Index -1 (an instance without wind quality), an index past the records and a record whose
// prototype lost its asset give nothing and never advance.
TEST_F(TreeWindRecordsTest, NoIndexOrNoAssetGivesNoSetAndNeverAdvances)
{
    AddWindZone(kWindZoneDirectional);
    m_Records.Append(0, kTreeBox, m_Asset, true, true);
    m_Records.Append(1, kTreeBox, m_Asset, true, false);
    m_Records.PrepareSets();
    m_Records.SetWindAsset(1, nullptr);
    m_Records.ClearFlags();
    for (const int32_t index : {-1, 1, 2, 1000})
    {
        const TreeWindSet set = m_Records.GetWindSet(index, TreeWindForm::kBillboard);
        EXPECT_EQ(set.properties, nullptr) << index;
        EXPECT_FALSE(set.hasWind) << index;
        EXPECT_EQ(set.billboardWind, 0.0f) << index;
    }
    EXPECT_FALSE(Advanced());
    EXPECT_EQ(m_Records.GetRecord(0).flags, 0);
    EXPECT_EQ(m_Records.GetRecord(0).meshSet->GetHash(), GetTreeWindManager().GetEmptyLayoutHash(false));

    // An asset destroyed before the records were refreshed: no wind, nothing read of it.
    Object::DestroySingle(m_Asset);
    EXPECT_EQ(m_Records.GetWindSet(0, TreeWindForm::kMesh).properties, nullptr);
    EXPECT_EQ(m_Records.GetRecord(0).flags, 0);
}

// Without a zone the advance gives no wind: the set is all zeros and has-wind stays false.
TEST_F(TreeWindRecordsTest, CalmAirAdvancesToNoWind)
{
    const int32_t index = m_Records.Append(0, kTreeBox, m_Asset, true, false);
    m_Records.PrepareSets();
    const TreeWindSet set = m_Records.GetWindSet(index, TreeWindForm::kMesh);
    EXPECT_FALSE(set.hasWind);
    ASSERT_NE(set.properties, nullptr);
    EXPECT_EQ(Enabled(*set.properties), 0.0f);
    EXPECT_EQ(m_Records.GetRecord(0).flags, kTreeWindAdvanced);
    EXPECT_EQ(m_Records.GetWindSet(index, TreeWindForm::kBillboard).properties, nullptr);
}

// A spherical zone over the tree gives the record a local wind; releasing gives it back.
TEST_F(TreeWindRecordsTest, ReleaseGivesTheLocalWindBack)
{
    AddWindZone(kWindZoneSpherical).SetWindMain(4.0f);
    const int32_t index = m_Records.Append(0, kTreeBox, m_Asset, true, true);
    m_Records.PrepareSets();
    EXPECT_TRUE(m_Records.GetWindSet(index, TreeWindForm::kMesh).hasWind);
    ASSERT_NE(m_Records.GetRecord(0).localWind, nullptr);
    EXPECT_EQ(GetTreeWindManager().GetLocalWindCount(), 1u);
    m_Records.Release();
    EXPECT_EQ(GetTreeWindManager().GetLocalWindCount(), 0u);
    EXPECT_EQ(m_Records.GetCount(), 0u);
}
} // namespace
