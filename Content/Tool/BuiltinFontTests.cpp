// The built-in default font written into the built-in resources beside the built-in shaders, then
// loaded back through the built-in resources as the player loads it.
#include <gtest/gtest.h>

#include "Content/BuiltinResourcesTestSupport.h"
#include "Content/BuiltinShaderSet.h"
#include "Content/Tool/BuiltinFont.h"
#include "Runtime/Core/Objects/ClassIDs.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Serialize/Managers/ManagerFilesTestSupport.h"
#include "Runtime/Serialize/Persistent/PreloadData.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/TextRendering/TextRenderingClasses.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"

namespace
{
// The written files hold shaders, materials, textures and fonts, so the classes of each group must
// be registered before the objects can be made or read back.
void RegisterBuiltinFontClasses(ClassRegistry& registry)
{
    RegisterLoadingClasses(registry);
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
    RegisterTextureClasses(registry);
    RegisterTextRenderingClasses(registry);
}

class BuiltinFontTest : public ManagerFilesTest
{
protected:
    BuiltinFontTest() : ManagerFilesTest(&RegisterBuiltinFontClasses) {}
    void SetUp() override
    {
        // The base fixture comes first, and the property names are set up before the shader
        // language. TearDown ends the shader language, the names and the callbacks in the reverse
        // order.
        ManagerFilesTest::SetUp();
        RunInitCallbacks();
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        TextRenderingPrivate::Font::StaticInitialize();
    }
    void TearDown() override
    {
        ManagerFilesTest::TearDown();
        // The loaded resources include shaders and materials, so they go before the shader
        // language and the property names they were made with.
        DestroyBuiltinResources();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        RunCleanupCallbacks();
    }
    // As a member of the fixture it exists before SetUp runs, so the messages of loading are
    // within its reach.
    LogCapture m_Log;
};

TEST_F(BuiltinFontTest, TheDefaultFontIsADynamicArialWithItsTextMaterialAndAlphaTexture)
{
    PlayerDataDescription description;
    // The font's material finds its shader by identifier within the same file, so the shader set
    // has to be in this description for GetShader below to give anything. SetUp has already
    // started the shader language that AddBuiltinWidgetResources would otherwise start itself.
    ASSERT_EQ(AddBuiltinShaderSet(description), "");
    AddBuiltinDefaultFont(description);
    ASSERT_EQ(LoadPlayerDataWithBuiltinResources(description, m_Root + "/Data/"), "");

    BuiltinResources& resources = *GetBuiltinResources();
    auto* font = dynamic_cast<TextRenderingPrivate::Font*>(resources.GetResource(kClassID_Font, "Arial.ttf"));
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(TextRenderingPrivate::GetBuiltinFont(), font);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->m_FontNames, (std::vector<std::string>{"Arial"}));
    EXPECT_EQ(font->m_FontSize, 16);
    // A dynamic font carries no font file; it has only the family name to go by.
    EXPECT_TRUE(font->m_FontData.empty());

    // Its material and texture are the built-in resources of the same name, referred to within
    // the one file.
    Material* material = font->GetMaterial();
    ASSERT_NE(material, nullptr);
    // Comparing pointers shows that the link steps led to the very objects the resource list
    // gives, not to equal copies.
    EXPECT_EQ(material, resources.GetResource(kClassID_Material, "Arial.ttf"));
    ASSERT_NE(material->GetShader(), nullptr);
    EXPECT_STREQ(material->GetShader()->GetName(), "GUI/Text Shader");
    EXPECT_EQ(material->GetShader(), resources.GetResource(kClassID_Shader, "Font.shader"));
    auto* texture = dynamic_cast<Texture2D*>(font->GetTexture());
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture, resources.GetResource(kClassID_Texture2D, "Arial.ttf"));
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
    EXPECT_EQ(material->GetTexture(PropertyNameToId("_MainTex")), texture) << "texts sample the glyphs, not white";
    EXPECT_EQ(m_Log.CountMessage("Font does not contain font names!"), 0u);
}

TEST_F(BuiltinFontTest, ALinkStepFindsOnlyObjectsOfItsOwnFile)
{
    // The objects of a file live only while it is written: what the step finds is looked at there.
    PlayerDataDescription description;
    // Each starting value is the opposite of what is expected at the end, so the test also fails
    // if the link step never runs.
    int32_t foundClass = 0;
    bool foundItself = true;
    bool foundOtherFile = true;
    PlayerDataObject first{"Material", 5, nullptr};
    // Captures by reference: the copy of this step stored in the description still writes to the
    // locals here, which outlive BuildPlayerDataFiles.
    first.link = [&](Object& object, const PlayerDataObjectOfFile& objectOfFile) {
        Object* found = objectOfFile(6);
        foundClass = found ? found->GetClassID() : 0;
        foundItself = found == &object;
        foundOtherFile = objectOfFile(7) != nullptr;
    };
    // Identifiers 5 and 6 go into the built-in resources and 7 into the shared assets, so from
    // object 5 only 6 is a neighbour in the same file.
    description.builtinResources.push_back(first);
    description.builtinResources.push_back({"Texture2D", 6, nullptr});
    description.sharedAssets.push_back({"Texture2D", 7, nullptr});
    const PlayerDataFiles files = BuildPlayerDataFiles(description);
    ASSERT_EQ(files.error, "");
    EXPECT_EQ(foundClass, kClassID_Texture2D);
    EXPECT_FALSE(foundItself);
    EXPECT_FALSE(foundOtherFile) << "an identifier of another file";
}
}  // namespace
