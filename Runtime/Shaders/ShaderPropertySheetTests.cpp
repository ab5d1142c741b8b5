#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/LogCapture.h"

namespace
{
class TestTexture final : public ShaderTexture
{
public:
    TestTexture(TextureID id, int32_t dimension, int32_t width, int32_t height)
        : m_ID(id), m_Dimension(dimension), m_Width(width), m_Height(height)
    {
    }
    TextureID GetTextureID() const override { return m_ID; }
    int32_t GetDimension() const override { return m_Dimension; }
    float GetTexelSizeX() const override { return 1.0f / float(m_Width); }
    float GetTexelSizeY() const override { return 1.0f / float(m_Height); }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    int32_t GetUsageMode() const override { return 2; }

private:
    TextureID m_ID;
    int32_t m_Dimension, m_Width, m_Height;
};

int32_t g_ColorSpace = 0;

class ShaderPropertySheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeFastPropertyNames();
        g_ColorSpace = 0;
        SetActiveColorSpaceQuery([] { return g_ColorSpace; });
    }
    void TearDown() override
    {
        SetActiveColorSpaceQuery(nullptr);
        CleanupFastPropertyNames();
    }
    static int32_t ID(const char* name) { return PropertyNameToId(name); }
    std::vector<int32_t> KindStarts() const
    {
        std::vector<int32_t> starts;
        for (int32_t kind = 0; kind <= kShaderPropTypeCount; ++kind)
            starts.push_back(sheet.GetKindStart(kind));
        return starts;
    }

    ShaderPropertySheet sheet{kMemShader};
};

TEST_F(ShaderPropertySheetTest, KindsStayGroupedWhileValuesKeepCreationOrder)
{
    sheet.SetFloat(ID("_A"), 1.0f);
    sheet.SetVector(ID("_V"), {1, 2, 3, 4});
    sheet.SetFloat(ID("_B"), 2.0f);
    EXPECT_EQ(KindStarts(), (std::vector<int32_t>{0, 2, 3, 3, 3, 3}));
    EXPECT_EQ(sheet.GetNameAt(0), ID("_A"));
    EXPECT_EQ(sheet.GetNameAt(1), ID("_B"));
    EXPECT_EQ(sheet.FindFloat(ID("_B")), 20);
    EXPECT_EQ(sheet.FindVector(ID("_V")), 4);
    EXPECT_EQ(sheet.FindVector(ID("_A")), -1);
    EXPECT_FLOAT_EQ(sheet.GetFloat(sheet.FindFloat(ID("_B"))), 2.0f);
    EXPECT_EQ(sheet.GetVector(4), (ShaderVector4{1, 2, 3, 4}));
}

TEST_F(ShaderPropertySheetTest, ATextureCreatesItsDerivedVectorsFirstWithItsSizes)
{
    const TestTexture texture(11, kTexDim2D, 256, 128);
    sheet.SetTexture(ID("_MainTex"), &texture);
    EXPECT_EQ(KindStarts(), (std::vector<int32_t>{0, 0, 3, 3, 4, 4}));
    EXPECT_EQ(sheet.GetVector(sheet.FindVector(ID("_MainTex_ST"))), (ShaderVector4{1, 1, 0, 0}));
    EXPECT_EQ(sheet.GetVector(sheet.FindVector(ID("_MainTex_TexelSize"))),
              (ShaderVector4{1.0f / 256, 1.0f / 128, 256, 128}));
    EXPECT_EQ(sheet.GetVector(sheet.FindVector(ID("_MainTex_HDR"))), GetTextureDecodeValues(2, false));
    const TexturePropertyValue& record = sheet.GetTexture(sheet.FindProperty(ID("_MainTex")));
    EXPECT_EQ(record.textureID, 11);
    EXPECT_EQ(record.textureDimension, kTexDim2D);
    EXPECT_EQ(sheet.GetFlagsAt(0), kShaderPropFlagDerived);

    sheet.SetTextureWithScaleOffset(ID("_MainTex"), nullptr, 1.0000005f, 1.0f, 0.0f, 0.5f, TextureAssignMode::MainID);
    EXPECT_EQ(sheet.GetVector(record.stOffset), (ShaderVector4{1, 1, 0, 0.5f}));
    EXPECT_EQ(sheet.GetVector(record.texelSizeOffset), (ShaderVector4{1, 1, 1, 1}));
    sheet.SetTextureScaleOffsetComponent(ID("_MainTex"), 2, 0.25f);
    EXPECT_EQ(sheet.GetVector(record.stOffset), (ShaderVector4{1, 1, 0.25f, 0.5f}));
}

TEST_F(ShaderPropertySheetTest, ACubemapInATwoDimensionalPropertyLogsAndStaysAssigned)
{
    const TexturePropertyDeclaration declaration{kTexDim2D, -1};
    sheet.AddTextureProperty(ID("_MainTex"), &declaration);
    const TestTexture cube(12, kTexDimCube, 64, 64);
    LogCapture capture;
    sheet.SetTexture(ID("_MainTex"), &cube);
    EXPECT_EQ(capture.CountMessage(
                  "Error assigning cubemap texture to 2D texture property '_MainTex': Dimensions must match"),
              1u);
    EXPECT_EQ(sheet.GetTexture(sheet.FindProperty(ID("_MainTex"))).textureID, 12);
    // Clearing the texture never complains.
    sheet.SetTexture(ID("_MainTex"), nullptr);
    EXPECT_EQ(capture.GetMessages().size(), 1u);
}

TEST_F(ShaderPropertySheetTest, AssigningStoresTheTextureAndReportsOnlyAMismatchOfADeclaredDimension)
{
    struct Case
    {
        int32_t declared;
        TextureID texture;
        int32_t dimension;
        const char* message;
    };
    const Case cases[] = {
        {kTexDimCube, 7, kTexDim2D,
         "Error assigning 2D texture to cubemap texture property '_Cube': Dimensions must match"},
        {kTexDimCube, 0, kTexDimNone, nullptr},
        {kTexDimCube, 7, kTexDimCube, nullptr},
        {kTexDimAny, 7, kTexDim2D, nullptr},
        {kTexDim2D, 9, kTexDim3D, "Error assigning 3D texture to 2D texture property '_Cube': Dimensions must match"},
    };
    for (const Case& c : cases)
    {
        TexturePropertyValue value;
        value.propertyDimension = c.declared;
        LogCapture capture;
        value.Assign(c.texture, c.dimension, ID("_Cube"));
        EXPECT_EQ(value.textureID, c.texture);
        EXPECT_EQ(value.textureDimension, c.dimension);
        if (c.message)
        {
            EXPECT_EQ(capture.CountMessage(c.message), 1u) << c.message;
            EXPECT_EQ(capture.GetMessages().size(), 1u);
        }
        else
            EXPECT_TRUE(capture.GetMessages().empty()) << c.declared << " " << c.dimension;
    }
}

TEST_F(ShaderPropertySheetTest, GammaValuesAreStoredLinearAndReadBackInGammaInLinearColorSpace)
{
    g_ColorSpace = 1;
    struct Case
    {
        float written, stored, readBack;
    };
    for (const Case& c : {Case{0.5f, 0.21404114f, 0.5f}, Case{-0.2f, -0.015479876f, 0.0f}, Case{1.0f, 1.0f, 1.0f},
                          Case{2.0f, 4.5947938f, 2.0f}})
    {
        ShaderPropertySheet gamma(kMemShader);
        gamma.SetFloat(ID("_F"), c.written, true);
        EXPECT_NEAR(gamma.GetFloat(gamma.FindFloat(ID("_F"))), c.stored, 1e-5f) << c.written;
        EXPECT_NEAR(gamma.GetFloatAt(0), c.readBack, 1e-5f) << c.written;
    }
    // Alpha is never converted, and a flag once set stays.
    sheet.SetVector(ID("_Color"), {0.5f, 0.5f, 0.5f, 0.5f}, true);
    sheet.SetVectorComponent(ID("_Color"), 3, {}, false, 0.25f);
    const ShaderVector4 stored = sheet.GetVector(sheet.FindVector(ID("_Color")));
    EXPECT_NEAR(stored.x, 0.21404114f, 1e-6f);
    EXPECT_EQ(stored.w, 0.25f);
    EXPECT_EQ(sheet.GetFlagsAt(0), kShaderPropFlagGamma);
    // In gamma colour space nothing converts.
    g_ColorSpace = 0;
    sheet.SetFloat(ID("_G"), 0.5f, true);
    EXPECT_EQ(sheet.GetFloat(sheet.FindFloat(ID("_G"))), 0.5f);
}

TEST_F(ShaderPropertySheetTest, TheFlatFormCarriesTheWholeSheet)
{
    sheet.SetFloat(ID("_A"), 1.0f);
    sheet.SetVector(ID("_V"), {1, 2, 3, 4});
    sheet.SetMatrix(ID("_M"), Matrix4x4f().SetIdentity());
    sheet.SetTextureID(ID("_T"), 5, kTexDim2D);
    sheet.ComputeHash();
    EXPECT_NE(sheet.GetHash(), 0);
    // 4 properties: 28 + 32 + 4 + (4 + 16 + 64 + 28) value bytes.
    ASSERT_EQ(sheet.GetFlatSize(), 176u);
    std::vector<uint8_t> flat(sheet.GetFlatSize());
    sheet.WriteFlat(flat.data());

    ShaderPropertySheet view(kMemShader);
    ASSERT_TRUE(view.ViewFlat(flat.data(), flat.size()));
    EXPECT_EQ(view.GetPropertyCount(), 4);
    EXPECT_EQ(view.GetHash(), sheet.GetHash());
    EXPECT_EQ(view.GetVector(view.FindVector(ID("_V"))), (ShaderVector4{1, 2, 3, 4}));
    EXPECT_EQ(view.GetTexture(view.FindProperty(ID("_T"))).textureID, 5);
    EXPECT_EQ(view.FindBuffer(ID("_T")), -1);
    // A block shorter than it claims is refused.
    EXPECT_FALSE(view.ViewFlat(flat.data(), 40));
    EXPECT_EQ(view.GetPropertyCount(), 0);

    ShaderPropertySheet empty(kMemShader);
    empty.ComputeHash();
    EXPECT_EQ(empty.GetHash(), 0);
    EXPECT_EQ(empty.GetFlatSize(), 28u);
}

TEST_F(ShaderPropertySheetTest, CopiesAndClearsReplaceEverything)
{
    sheet.SetFloat(ID("_A"), 3.0f);
    ShaderPropertySheet copy(kMemShader, sheet);
    EXPECT_EQ(copy.GetFloat(copy.FindFloat(ID("_A"))), 3.0f);
    copy.Clear(true);
    EXPECT_EQ(copy.GetPropertyCount(), 0);
    EXPECT_FALSE(copy.HasProperty(ID("_A")));
    copy.CopyFrom(sheet);
    EXPECT_TRUE(copy.HasProperty(ID("_A")));
}

// A sheet written through every kind of setter, cleared, copied into and viewed. The hash it
// stamps as it goes (kept up to date write by write) must be what summing the whole content
// gives: the raw-bytes writer's path makes the next stamp sum everything again.
TEST_F(ShaderPropertySheetTest, TheStampedHashIsAlwaysTheHashOfTheWholeContent)
{
    g_ColorSpace = 1;
    const TestTexture texture(7, kTexDim2D, 64, 32);
    const TexturePropertyDeclaration cubeDeclaration{kTexDimCube, ID("black")};
    struct Run
    {
        ShaderPropertySheet sheet{kMemShader};
        std::vector<uint8_t> flat;
    };
    struct Step
    {
        const char* what;
        std::function<void(Run&)> apply;
        bool changesContent;
        // Copies, clears and views take the stamp with the content; setters leave it.
        bool replacesStamp = false;
    };
    const std::vector<Step> steps = {
        {"a new float", [&](Run& r) { r.sheet.SetFloat(ID("_A"), 1.5f); }, true},
        {"the same float again", [&](Run& r) { r.sheet.SetFloat(ID("_A"), 1.5f); }, false},
        {"another value", [&](Run& r) { r.sheet.SetFloat(ID("_A"), -2.0f); }, true},
        {"a new vector", [&](Run& r) { r.sheet.SetVector(ID("_V"), {0.25f, 0.5f, 0.75f, 1.0f}); }, true},
        {"the vector made gamma", [&](Run& r) { r.sheet.SetVector(ID("_V"), {0.25f, 0.5f, 0.75f, 1.0f}, true); },
         true},
        {"a new vector by a component",
         [&](Run& r) { r.sheet.SetVectorComponent(ID("_C"), 1, {1, 2, 3, 4}, true, 0.5f); }, true},
        {"a component", [&](Run& r) { r.sheet.SetVectorComponent(ID("_C"), 3, {}, true, 0.125f); }, true},
        {"a matrix", [&](Run& r) { r.sheet.SetMatrix(ID("_M"), Matrix4x4f().SetIdentity()); }, true},
        {"a texture", [&](Run& r) { r.sheet.SetTexture(ID("_MainTex"), &texture); }, true},
        {"no texture", [&](Run& r) { r.sheet.SetTexture(ID("_MainTex"), nullptr); }, true},
        {"a texture with scale and offset",
         [&](Run& r) {
             r.sheet.SetTextureWithScaleOffset(ID("_Detail"), &texture, 2, 2, 0.5f, 0, TextureAssignMode::BindID);
         },
         true},
        {"one offset", [&](Run& r) { r.sheet.SetTextureScaleOffsetComponent(ID("_Detail"), 3, 0.25f); }, true},
        {"a texture by identifier", [&](Run& r) { r.sheet.SetTextureByID(ID("_Lightmap"), 9, 16, 8, 0.0625f, 0.125f); },
         true},
        {"an identifier alone", [&](Run& r) { r.sheet.SetTextureID(ID("_Bare"), 11, kTexDim3D); }, true},
        {"a record",
         [&](Run& r) {
             TexturePropertyValue record;
             record.textureID = 12;
             r.sheet.SetTextureRecord(ID("_Bare"), record);
         },
         true},
        {"a declared texture", [&](Run& r) { r.sheet.AddTextureProperty(ID("_Cube"), &cubeDeclaration); }, true},
        {"a copy of another sheet",
         [&](Run& r) {
             ShaderPropertySheet other(kMemShader);
             other.SetVector(ID("_V"), {9, 8, 7, 6});
             other.SetFloat(ID("_B"), 4.0f);
             r.sheet.CopyFrom(other);
         },
         true, true},
        {"a float in the copy", [&](Run& r) { r.sheet.SetFloat(ID("_B"), 5.0f); }, true},
        {"a texture in the copy", [&](Run& r) { r.sheet.SetTexture(ID("_MainTex"), &texture); }, true},
        {"everything removed, memory kept", [&](Run& r) { r.sheet.Clear(true); }, true, true},
        {"a float after the removal", [&](Run& r) { r.sheet.SetFloat(ID("_A"), 1.5f); }, true},
        {"everything removed", [&](Run& r) { r.sheet.Clear(false); }, true, true},
        {"a vector after the removal", [&](Run& r) { r.sheet.SetVector(ID("_V"), {1, 1, 1, 1}); }, true},
        {"a view of a flat block",
         [&](Run& r) {
             ShaderPropertySheet other(kMemShader);
             other.SetFloat(ID("_B"), 4.0f);
             other.SetMatrix(ID("_M"), Matrix4x4f().SetIdentity());
             other.ComputeHash();
             r.flat.resize(other.GetFlatSize());
             other.WriteFlat(r.flat.data());
             ASSERT_TRUE(r.sheet.ViewFlat(r.flat.data(), r.flat.size()));
         },
         true, true},
        {"a float in the view", [&](Run& r) { r.sheet.SetFloat(ID("_B"), 6.0f); }, true},
    };

    // Each step's stamp against the whole content's sum, which starts every step afresh.
    Run checked;
    std::vector<int32_t> stamps;
    for (const Step& step : steps)
    {
        const int32_t before = checked.sheet.GetHash();
        step.apply(checked);
        if (!step.replacesStamp)
        {
            EXPECT_EQ(checked.sheet.GetHash(), before) << step.what << ": the stamp moves only when taken";
        }
        checked.sheet.ComputeHash();
        const int32_t stamped = checked.sheet.GetHash();
        checked.sheet.GetValuesForWriting();
        checked.sheet.ComputeHash();
        EXPECT_EQ(checked.sheet.GetHash(), stamped) << step.what;
        EXPECT_EQ(stamped != before, step.changesContent) << step.what;
        EXPECT_EQ(stamped == 0, checked.sheet.GetPropertyCount() == 0) << step.what;
        stamps.push_back(stamped);
    }
    // The same steps kept up to date write by write from the start, never summed afresh.
    Run tracked;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        steps[i].apply(tracked);
        tracked.sheet.ComputeHash();
        EXPECT_EQ(tracked.sheet.GetHash(), stamps[i]) << steps[i].what;
    }
}

TEST_F(ShaderPropertySheetTest, EqualContentStampsEqualHashesWhateverWasWrittenBefore)
{
    ShaderPropertySheet other(kMemShader);
    for (ShaderPropertySheet* s : {&sheet, &other})
    {
        s->SetFloat(ID("_A"), 1.0f);
        s->SetVector(ID("_V"), {1, 2, 3, 4});
    }
    other.SetFloat(ID("_A"), 8.0f);
    other.SetVectorComponent(ID("_V"), 2, {}, false, -1.0f);
    other.ComputeHash();
    const int32_t differing = other.GetHash();
    other.SetFloat(ID("_A"), 1.0f);
    other.SetVectorComponent(ID("_V"), 2, {}, false, 3.0f);
    sheet.ComputeHash();
    other.ComputeHash();
    EXPECT_EQ(other.GetHash(), sheet.GetHash());
    EXPECT_NE(differing, sheet.GetHash());
    // The same values under another name, or one value moved to another property, differ.
    ShaderPropertySheet renamed(kMemShader);
    renamed.SetFloat(ID("_B"), 1.0f);
    renamed.SetVector(ID("_V"), {1, 2, 3, 4});
    renamed.ComputeHash();
    EXPECT_NE(renamed.GetHash(), sheet.GetHash());
    ShaderPropertySheet swapped(kMemShader);
    swapped.SetFloat(ID("_A"), 1.0f);
    swapped.SetVector(ID("_V"), {2, 1, 3, 4});
    swapped.ComputeHash();
    EXPECT_NE(swapped.GetHash(), sheet.GetHash());
}
} // namespace
