/*
 * Checks the stored form of TreeWindAsset and its registration with the wind manager. The stream
 * tests write an asset to bytes, read it back plainly, with the byte order swapped or through an
 * older type tree, and compare the parameters. Offsets into the stream are struct offsets plus
 * kWindStreamStart, which holds because the wind block is stored as it lies in memory. The last
 * test follows the shared wind count through loading and destruction.
 */
#include "Runtime/Wind/TreeWindAsset.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Wind/TreeWindTestSupport.h"

namespace
{
// The stream of an asset named "" is the name's length (4 bytes), then the wind block.
constexpr size_t kWindStreamStart = 4;

class TreeWindAssetTest : public ::testing::Test
{
protected:
    TreeWindAsset* Make() { return CreateObject<TreeWindAsset>(kMemBaseObject); }

    TreeWindEnvironment m_Environment;
};

float StreamFloat(const std::vector<uint8_t>& bytes, size_t offset)
{
    // Copied with memcpy because the offset need not be aligned for a float. The caller keeps
    // offset + 4 within the bytes; the value is taken in the machine's own byte order.
    float value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// An older wind asset that stored only a few parameters.
struct OlderWindParams
{
    // Both values differ from the SParams defaults of 5 and 50, so a field left at its default
    // cannot pass for one that was read.
    float m_fStrengthResponse = 9.0f;
    float m_fGlobalHeight = 12.0f;
    static const char* GetTypeString() { return "SParams"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_fStrengthResponse, "m_fStrengthResponse");
        transfer.Transfer(m_fGlobalHeight, "m_fGlobalHeight");
    }
};
struct OlderWind
{
    OlderWindParams m_sParams;
    // TreeWind keeps this flag in m_abOptions[kTreeWindRolling]; the two are linked by the stored
    // name "ROLLING".
    bool rolling = true;
    static const char* GetTypeString() { return "TreeWind"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_sParams, "m_sParams");
        transfer.Transfer(rolling, "ROLLING");
    }
};
struct OlderWindAsset
{
    static constexpr const char* kClassName = "TreeWindAsset";
    std::string m_Name = "oak";
    OlderWind m_Wind;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_Wind, "m_Wind");
    }
};
} // namespace

TEST_F(TreeWindAssetTest, RegisteredAsClass228UnderNamedObject)
{
    const ClassRecord* record = FindClassRecord(kClassID_TreeWindAsset);
    ASSERT_NE(record, nullptr);
    EXPECT_STREQ(record->name, "TreeWindAsset");
    EXPECT_EQ(record->base->classID, kClassID_NamedObject);
    EXPECT_FALSE(record->isAbstract);
    Object* produced = GetClassRegistry()->ProduceObject(kClassID_TreeWindAsset, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(produced, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(produced) % 16, 0u);
    EXPECT_EQ(produced->GetClassID(), 228);
    Object::DestroySingle(produced);
}

TEST_F(TreeWindAssetTest, AProducedAssetRoundTripsItsDefaults)
{
    TreeWindAsset* written = Make();
    TreeWindAsset* read = Make();
    // Both fields start off their defaults, so the comparison fails unless the read overwrites
    // them.
    read->m_Wind.m_sParams.m_fStrengthResponse = 77.0f;
    read->m_Wind.m_abOptions[kTreeWindLeafTumble2] = true;
    ReadObjectBytes<ReadTransfer>(*read, WriteObjectBytes(*written));

    const TreeWind defaults;
    // A bytewise comparison works because the block has no padding: 1,348 bytes of floats and 28
    // one-byte flags make 1,376. The simulation state behind it is not stored and stays out of the
    // comparison.
    EXPECT_EQ(0, std::memcmp(&read->m_Wind, &defaults, kTreeWindParamsSize));
    const SParams& p = read->m_Wind.m_sParams;
    EXPECT_EQ(p.m_fStrengthResponse, 5.0f);
    EXPECT_EQ(p.m_fDirectionResponse, 2.5f);
    EXPECT_EQ(p.m_fGlobalHeight, 50.0f);
    EXPECT_EQ(p.m_sBranch[1].m_fTwitch, 0.75f);
    EXPECT_EQ(p.m_sLeaf[0].m_fTwitchSharpness, 20.0f);
    EXPECT_EQ(p.m_fRollingBranchVerticalOffset, -0.5f);
    EXPECT_EQ(p.m_fGustFallScalar, 1.0f);
    for (const bool flag : read->m_Wind.m_abOptions)
        EXPECT_FALSE(flag);
    for (const float anchor : read->m_Wind.m_afBranchWindAnchor)
        EXPECT_EQ(anchor, 0.0f);
    EXPECT_EQ(read->m_Wind.m_fMaxBranchLevel1Length, 0.0f);
}

TEST_F(TreeWindAssetTest, TheWindIs1376BytesEndingWithTheRollingFlag)
{
    TreeWindAsset* asset = Make();
    asset->m_Wind.m_abOptions[kTreeWindRolling] = true;
    asset->m_Wind.m_sParams.m_afOscillation[3][7] = 42.5f;
    asset->m_Wind.m_fMaxBranchLevel1Length = 6.0f;
    const std::vector<uint8_t> bytes = WriteObjectBytes(*asset);
    ASSERT_EQ(bytes.size(), kWindStreamStart + kTreeWindParamsSize);
    EXPECT_EQ(bytes.back(), 1);
    EXPECT_EQ(bytes[bytes.size() - 2], 0);
    // Four floats (16 bytes) precede the table, then come three rows of 40 bytes and seven floats:
    // 16 + 120 + 28 = 164.
    EXPECT_EQ(StreamFloat(bytes, kWindStreamStart + 164), 42.5f);
    // The params take 1,332 bytes and the anchor 12, which puts this length at 1,344.
    EXPECT_EQ(StreamFloat(bytes, kWindStreamStart + 1344), 6.0f);

    const TypeTree tree = TreeOf(*asset);
    EXPECT_STREQ(tree.Root().Type(), "TreeWindAsset");
    const TypeTreeCursor wind = tree.Root().FindChildByPath("m_Wind");
    EXPECT_STREQ(wind.Type(), "TreeWind");
    EXPECT_EQ(wind.GetNode().m_ByteSize, int32_t(kTreeWindParamsSize));
    // Curve points are separate float nodes; Oscillation3_7 is row 3, point 7, the value set
    // above.
    const TypeTreeCursor oscillation = wind.FindChildByPath("m_sParams.Oscillation3_7");
    ASSERT_FALSE(oscillation.IsNull());
    EXPECT_STREQ(oscillation.Type(), "float");
    EXPECT_EQ(oscillation.GetNode().m_ByteSize, 4);
    EXPECT_STREQ(wind.FindChildByPath("m_sParams.BranchLevel2").Type(), "SBranchWindLevel");
    EXPECT_STREQ(wind.FindChildByPath("m_sParams.LeafGroup1.m_afTwitchThrow_9").Type(), "float");
    EXPECT_EQ(wind.FindChildByPath("ROLLING").GetNode().m_ByteSize, 1);
    EXPECT_STREQ(wind.LastChild().Name(), "ROLLING");
}

TEST_F(TreeWindAssetTest, AByteSwappedStreamRestoresEveryFloatAndFlag)
{
    TreeWindAsset* written = Make();
    float* floats = reinterpret_cast<float*>(&written->m_Wind);
    // The block opens with 1,348 bytes of floats, and 1,348 / 4 = 337; one step more would write
    // into the flags. Each float gets a different value, so mixed-up fields would show.
    for (int32_t i = 0; i < 337; ++i)
        floats[i] = float(i) * 1.5f - 100.25f;
    for (int32_t i = 0; i < kTreeWindOptionCount; ++i)
        written->m_Wind.m_abOptions[i] = (i % 3) == 0;
    const TypeTree tree = TreeOf(*written);
    const std::vector<uint8_t> swapped = OtherByteOrder(tree, WriteObjectBytes(*written));
    // Flags stay as they are ("ROLLING", index 27, is set); floats are reversed.
    EXPECT_EQ(swapped[kWindStreamStart + kTreeWindParamsSize - 1], 1);
    EXPECT_EQ(swapped[kWindStreamStart + kTreeWindParamsSize - 2], 0);
    float firstFloat;
    // Undoing the reversal by hand checks the swapped bytes independently of the reader; float 0
    // was written as 0 x 1.5 - 100.25.
    uint8_t reversed[4] = {swapped[kWindStreamStart + 3], swapped[kWindStreamStart + 2], swapped[kWindStreamStart + 1],
                           swapped[kWindStreamStart]};
    std::memcpy(&firstFloat, reversed, 4);
    EXPECT_EQ(firstFloat, -100.25f);

    TreeWindAsset* read = Make();
    ReadObjectBytes<SwappedReadTransfer>(*read, swapped);
    EXPECT_EQ(0, std::memcmp(&read->m_Wind, &written->m_Wind, kTreeWindParamsSize));
}

TEST_F(TreeWindAssetTest, ACheckedReadKeepsTheFieldsTheStreamLacks)
{
    OlderWindAsset older;
    const TypeTree olderTree = StoredTypeTree(older);
    TreeWindAsset* read = Make();
    // 7 is neither the default of 2.5 nor in the stream, so finding it afterwards proves that the
    // read left the field alone rather than resetting it.
    read->m_Wind.m_sParams.m_fDirectionResponse = 7.0f;
    ReadObjectBytes<CheckedReadTransfer>(*read, WriteRootToBytes(older), 0, nullptr, &olderTree);
    EXPECT_STREQ(read->GetName(), "oak");
    EXPECT_EQ(read->m_Wind.m_sParams.m_fStrengthResponse, 9.0f);
    EXPECT_EQ(read->m_Wind.m_sParams.m_fGlobalHeight, 12.0f);
    EXPECT_TRUE(read->m_Wind.m_abOptions[kTreeWindRolling]);
    EXPECT_EQ(read->m_Wind.m_sParams.m_fDirectionResponse, 7.0f);
    EXPECT_EQ(read->m_Wind.m_sParams.m_fFrondRippleTile, 10.0f);
    EXPECT_EQ(read->m_Wind.m_sParams.m_sLeaf[1].m_fLeewardScalar, 1.0f);
}

TEST_F(TreeWindAssetTest, LoadingRegistersTheWindOnceAndCleanupRemovesIt)
{
    TreeWindManager& manager = GetTreeWindManager();
    TreeWindAsset* asset = Make();
    asset->m_Wind.m_ShaderValues[0] = 5.0f;
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    // The second load finds the wind by its address and adds nothing.
    asset->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(manager.GetSharedWindCount(), 1u);
    // Registration advances the wind disabled: its table holds the rest values.
    EXPECT_EQ(asset->m_Wind.GetShaderValues()[0], 1.0f);
    // The time goes from -1 to the manager's wind time, still 0 here.
    EXPECT_EQ(asset->m_Wind.m_LastTime, 0.0);

    TreeWindAsset* other = Make();
    other->AwakeFromLoad(kDefaultAwakeFromLoad);
    TreeWindAsset* unregistered = Make();
    unregistered->Cleanup();
    EXPECT_EQ(manager.GetSharedWindCount(), 2u);
    // Destruction alone must take the wind out, since the manager would otherwise keep the address
    // of a freed wind.
    Object::DestroySingle(asset);
    EXPECT_EQ(manager.GetSharedWindCount(), 1u);
    Object::DestroySingle(other);
    EXPECT_EQ(manager.GetSharedWindCount(), 0u);
}
