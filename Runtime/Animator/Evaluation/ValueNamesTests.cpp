/*
 * Checks that value names and humanoid curves are found under the CRC-32 of their names, and that
 * the positions other code relies on still match.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "Runtime/Animator/Evaluation/HumanoidCurveTable.h"
#include "Runtime/Animator/Evaluation/ValueNames.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace pelvaro
{
namespace
{
uint32_t Crc(const char* text)
{
    return ComputeCRC32(text, std::strlen(text));
}

TEST(ValueNames, IdentifiersAreTheCRC32OfTheirNames)
{
    // zlib's CRC-32 of "GravityWeight" and of "T".
    EXPECT_EQ(GetValueNameID(kGravityWeightValueName), Crc("GravityWeight"));
    EXPECT_EQ(GetValueNameID(0), Crc("T"));
    // The published check value of the standard CRC-32. The other expectations hash with the same
    // function as the table, so this line is what ties them to that variant.
    EXPECT_EQ(Crc("123456789"), 0xCBF43926u);
    // These fail if the list is reordered without its index constants being updated.
    EXPECT_EQ(GetValueNameID(kPositionXValueName), Crc("PositionX"));
    EXPECT_EQ(GetValueNameID(kQuaternionXValueName), Crc("QuaternionX"));
    EXPECT_EQ(GetValueNameID(kScaleXValueName), Crc("ScaleX"));
    // The last entry, which shows that the list fills the table.
    EXPECT_STREQ(GetValueNameTable().entries[102].name, "DynamicCurve");
}

struct CurveCase
{
    const char* name;
    int32_t index;
};

TEST(HumanoidCurveTable, FindsEachAttributeByTheCRC32OfItsName)
{
    // Comes before the lookups and the direct read of the table below.
    animation::BuildHumanoidCurveTable();
    // Pairs such as 13 and 14, 41 and 42 or 93 and 94 are neighbours with different name patterns,
    // so a missing or extra name before them shifts the index. The final case is an unknown name
    // and expects -1.
    const CurveCase cases[] = {{"MotionT.x", 0},
                               {"RootQ.w", 13},
                               {"LeftFootT.x", 14},
                               {"RightHandQ.w", 41},
                               {"Spine Front-Back", 42},
                               {"Right Hand In-Out", 93},
                               {"LeftHand.Thumb.1 Stretched", 94},
                               {"LeftHand.Thumb.Spread", 95},
                               {"RightHand.Thumb.1 Stretched", 114},
                               {"SpineTDOF.x", 134},
                               {"RightShoulderTDOF.z", 154},
                               {"m_LocalPosition", -1}};
    for (const CurveCase& curve : cases)
        EXPECT_EQ(animation::FindHumanoidCurve(Crc(curve.name)), curve.index) << curve.name;
    const animation::HumanoidCurveTable& table = animation::GetHumanoidCurveTable();
    std::set<uint32_t> ids;
    for (const auto& pair : table.pairs)
        ids.insert(pair.id);
    // The set drops duplicates, so a full count means no two curves share an identifier.
    EXPECT_EQ(ids.size(), size_t(animation::kHumanoidCurveCount));
    // The pairs are in strictly ascending order of identifier, while names is indexed by curve.
    for (int32_t i = 1; i < animation::kHumanoidCurveCount; ++i)
        EXPECT_LT(table.pairs[i - 1].id, table.pairs[i].id);
    EXPECT_STREQ(table.names[133], "RightHand.Little.3 Stretched");
}
} // namespace
} // namespace pelvaro
