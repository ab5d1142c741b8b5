/*
 * Checks the builtin name tables through their public lookups, in both directions, and the vertex
 * semantic lookup. FindIn picks the lookup for a table, so one list of cases can cover the four
 * tables. Fixture tests have the tables built before they run; the semantic test works without the
 * fixture. The last fixture test goes through FindBuiltinShaderProperty, where the top two bits of
 * an identifier tell the kind and the low bits hold the table index.
 */
#include "Runtime/GfxDevice/BuiltinShaderParams.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/GpuProgram.h"

namespace
{
class BuiltinShaderParamsTests : public testing::Test
{
protected:
    // Runs before each fixture test, which is harmless because building again does nothing; the
    // tables are not freed between tests.
    void SetUp() override { InitializeBuiltinShaderParamNames(); }
};

enum class Table
{
    InstanceMatrix,
    Vector,
    Matrix,
    Texture,
};

bool FindIn(Table table, const char* name, int32_t& index)
{
    switch (table)
    {
    case Table::InstanceMatrix: return FindBuiltinInstanceMatrix(name, index);
    case Table::Vector: return FindBuiltinVector(name, index);
    case Table::Matrix: return FindBuiltinMatrix(name, index);
    case Table::Texture: return FindBuiltinTexture(name, index);
    }
    return false;
}
}  // namespace

TEST_F(BuiltinShaderParamsTests, NamesAndAliasesResolveToTheirTableAndIndex)
{
    struct Case
    {
        const char* name;
        Table table;
        int32_t index;
    };
    const Case cases[] = {
        {"glstate_light3_attenuation", Table::Vector, 27}, {"kolvi_LightAtten3", Table::Vector, 27},
        {"glstate_light2_position", Table::Vector, 10},    {"kolvi_BillboardCameraParams", Table::Vector, 117},
        {"kolvi_World2Shadow", Table::Matrix, 5},          {"_World2Shadow", Table::Matrix, 5},
        {"kolvi_World2Shadow3", Table::Matrix, 8},         {"kolvi_CameraInvProjection", Table::Matrix, 16},
        {"gray", Table::Texture, 3},                       {"grey", Table::Texture, 4},
        {"glstate_matrix_mvp", Table::InstanceMatrix, 0},  {"glstate_matrix_invtrans_modelview0", Table::InstanceMatrix, 5},
    };
    for (const Case& c : cases)
    {
        // Starts at a value no table uses, so a lookup that returns true without writing the index
        // still fails below.
        int32_t index = -7;
        EXPECT_TRUE(FindIn(c.table, c.name, index)) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
    }
}

TEST_F(BuiltinShaderParamsTests, PerObjectMatricesAreInNoOtherTableAndMissesLeaveTheIndex)
{
    for (const Table table : {Table::Vector, Table::Matrix, Table::Texture})
    {
        // One variable goes through three misses: a write by any of them shows in the final check.
        int32_t index = -7;
        EXPECT_FALSE(FindIn(table, "glstate_matrix_mvp", index));
        EXPECT_FALSE(FindIn(table, "_MainTex", index));
        EXPECT_FALSE(FindIn(table, "KOLVI_LODFADE", index));  // case matters
        EXPECT_EQ(index, -7);
    }
}

TEST_F(BuiltinShaderParamsTests, NamesByIndexAreTheNamesNotTheAliases)
{
    EXPECT_STREQ(GetBuiltinVectorName(60), "kolvi_LODFade");
    EXPECT_STREQ(GetBuiltinVectorName(0), "kolvi_LightColor0");
    EXPECT_STREQ(GetBuiltinMatrixName(5), "_World2Shadow");
    EXPECT_STREQ(GetBuiltinTextureName(23), "_PlanarReflectionTex2");
    EXPECT_STREQ(GetBuiltinInstanceMatrixName(2), "_Object2World");
    // The count is one past the last index (117), and the answer there must be null, not a read
    // beyond the table.
    EXPECT_EQ(GetBuiltinVectorName(kBuiltinVectorCount), nullptr);
    // Every name finds its own index.
    for (int32_t i = 0; i < kBuiltinVectorCount; ++i)
    {
        int32_t index = -1;
        ASSERT_TRUE(FindBuiltinVector(GetBuiltinVectorName(i), index));
        EXPECT_EQ(index, i);
    }
}

TEST_F(BuiltinShaderParamsTests, BuiltinPropertyIdentifiersCarryTheirKind)
{
    int32_t identifier = 0;
    ASSERT_TRUE(FindBuiltinShaderProperty("kolvi_LODFade", identifier));
    EXPECT_EQ(uint32_t(identifier), 0x40000000u | 60u);
    ASSERT_TRUE(FindBuiltinShaderProperty("kolvi_World2Shadow1", identifier));
    // An alias gives the identifier of the name it stands for: matrix 5 + 1 = 6 under the matrix
    // kind bits.
    EXPECT_EQ(uint32_t(identifier), 0x80000000u | 6u);
    ASSERT_TRUE(FindBuiltinShaderProperty("white", identifier));
    // Index 0 leaves just the kind bits.
    EXPECT_EQ(uint32_t(identifier), 0xC0000000u);
    EXPECT_FALSE(FindBuiltinShaderProperty("glstate_matrix_mvp", identifier));
}

TEST(VertexSemanticTests, SemanticsCompareAfterUpperCasing)
{
    // "TEXCOORD" without a digit means the first set, channel 3. "TEXCOORD4" must give -1 and not
    // 3 + 4 = 7, which is the tangent's channel.
    const std::pair<const char*, int32_t> cases[] = {
        {"VERTEX", 0}, {"normal", 1}, {"Color", 2},  {"TEXCOORD", 3}, {"texcoord1", 4},
        {"TEXCOORD3", 6}, {"TANGENT", 7}, {"TEXCOORD4", -1}, {"", -1},
    };
    for (const auto& [text, channel] : cases)
        EXPECT_EQ(GetVertexChannelBySemantic(text), channel) << text;
}
