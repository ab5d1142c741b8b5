#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterMaterialTestClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

const char* const kLitShader =
    "Shader \"Test/Lit\" { Properties { _Shininess (\"S\", Float) = 0.5 _Cutoff (\"C\", Range(0, 1)) = 0.25 "
    "_Color (\"Color\", Color) = (1, 1, 1, 1) } SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } "
    "Program \"fp\" { SubProgram { \"\" } } } } }";

int32_t g_MaterialTestColorSpace = 0;

class MaterialTest : public ::testing::Test
{
protected:
    MaterialTest()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        m_Shader = CreateObject<Shader>(kMemShader);
        m_Shader->SetText(kLitShader);
    }
    ~MaterialTest() override
    {
        SetActiveColorSpaceQuery(nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    static void UseColorSpace(int32_t space)
    {
        g_MaterialTestColorSpace = space;
        SetActiveColorSpaceQuery([] { return g_MaterialTestColorSpace; });
    }
    Material* ReadBack(Material& written)
    {
        Material* material = CreateObject<Material>(kMemBaseObject);
        ReadRootFromBytes<ReadTransfer>(*material, WriteRootToBytes(written));
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        return material;
    }

    ObjectModelEnvironment m_Environment{&RegisterMaterialTestClasses};
    Shader* m_Shader;
};

size_t Position(const std::vector<uint8_t>& bytes, const std::string& text)
{
    const std::string all(bytes.begin(), bytes.end());
    return all.find(text);
}

TEST_F(MaterialTest, SavedPropertiesAreWrittenByNameAndReadBack)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    material->SetFloat(PropertyNameToId("_Shininess"), 2.0f);
    const std::vector<uint8_t> bytes = WriteRootToBytes(*material);
    ASSERT_NE(Position(bytes, "_Cutoff"), std::string::npos);
    EXPECT_LT(Position(bytes, "_Cutoff"), Position(bytes, "_Shininess"));

    Material* loaded = ReadBack(*material);
    EXPECT_EQ(loaded->GetFloat(PropertyNameToId("_Shininess")), 2.0f);
    EXPECT_EQ(loaded->GetFloat(PropertyNameToId("_Cutoff")), 0.25f);
    EXPECT_EQ(loaded->GetSavedFloats().size(), 2u);
}

TEST_F(MaterialTest, TheFirstOfTwoSavedEntriesOfOneNameStays)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    material->SetSavedFloat(PropertyNameToId("_Dupe_A"), 7.0f);
    material->SetSavedFloat(PropertyNameToId("_Dupe_B"), 9.0f);
    std::vector<uint8_t> bytes = WriteRootToBytes(*material);
    // The second name becomes the first: the stream holds one name twice.
    bytes[Position(bytes, "_Dupe_B") + 6] = 'A';
    Material* loaded = CreateObject<Material>(kMemBaseObject);
    ReadRootFromBytes<ReadTransfer>(*loaded, bytes);
    const auto& floats = loaded->GetSavedFloats();
    ASSERT_EQ(floats.count(PropertyNameToId("_Dupe_A")), 1u);
    EXPECT_EQ(floats.at(PropertyNameToId("_Dupe_A")), 7.0f);
}

TEST_F(MaterialTest, AColourLoadedInLinearSpaceIsWrittenBackAsSaved)
{
    const int32_t color = PropertyNameToId("_Color");
    Material* source = CreateObject<Material>(kMemBaseObject);
    source->SetShader(m_Shader);
    source->SetSavedColor(color, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    UseColorSpace(1);
    Material* loaded = ReadBack(*source);
    const ShaderPropertySheet& live = *loaded->GetSharedMaterialData().properties;
    const int32_t offset = live.FindVector(color);
    ASSERT_GE(offset, 0);
    EXPECT_NEAR(live.GetVector(offset).y, 0.2140f, 1e-3f);
    EXPECT_NEAR(loaded->GetColor(color).g, 0.5f, 1e-5f);
    Material* again = ReadBack(*loaded);
    EXPECT_EQ(again->GetSavedColors().at(color).g, 0.5f);

    UseColorSpace(0);
    Material* gamma = ReadBack(*source);
    const ShaderPropertySheet& gammaLive = *gamma->GetSharedMaterialData().properties;
    EXPECT_EQ(gammaLive.GetVector(gammaLive.FindVector(color)).y, 0.5f);
}

TEST_F(MaterialTest, AHolderOfTheSharedDataKeepsTheOldValue)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    const int32_t shininess = PropertyNameToId("_Shininess");
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    material->SetFloat(shininess, 4.0f);
    EXPECT_EQ(held->properties->GetFloat(held->properties->FindFloat(shininess)), 0.5f);
    SharedMaterialData& current = material->GetSharedMaterialData();
    EXPECT_NE(&current, held);
    EXPECT_EQ(current.properties->GetFloat(current.properties->FindFloat(shininess)), 4.0f);
    held->Release(kMemMaterial);
}

TEST_F(MaterialTest, KeywordsAreKeptAsSortedText)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    material->EnableKeyword("MATERIAL_B");
    material->EnableKeyword("MATERIAL_A");
    EXPECT_EQ(material->GetShaderKeywords(), "MATERIAL_A MATERIAL_B");
    material->DisableKeyword("MATERIAL_NEVER_SEEN");
    EXPECT_EQ(material->GetShaderKeywords(), "MATERIAL_A MATERIAL_B");
    material->DisableKeyword("MATERIAL_B");
    Material* loaded = ReadBack(*material);
    EXPECT_EQ(loaded->GetShaderKeywords(), "MATERIAL_A");
    EXPECT_TRUE(loaded->GetSharedMaterialData().keywords.IsEnabled(ShaderKeywords::Create("MATERIAL_A")));
}

TEST_F(MaterialTest, WithoutAShaderTheQueueAndPropertiesAreTheDefaultShaders)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    material->SetCustomRenderQueue(3100);
    EXPECT_EQ(material->GetActualRenderQueue(), 3100);
    material->SetShader(m_Shader);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    // An undeclared colour is live until the next shader assignment.
    const int32_t extra = PropertyNameToId("_Undeclared");
    material->SetColor(extra, ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(material->HasProperty(extra));
    material->SetShader(m_Shader);
    EXPECT_FALSE(material->HasProperty(extra));
}
} // namespace
