// The terrain's materials: the shaders of its material type, one splat material per alpha map
// with its four layers, the base-map material, and a template's shader and property changes.
#include "Runtime/Terrain/TerrainMaterials.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/Terrain.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainTestSupport.h"
#include "Runtime/Textures/Texture2D.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Every property a splat pass may be given.
#define KV_TERRAIN_LAYER_PROPERTIES(n)                                                                                 \
    "_Splat" #n " (\"S\", 2D) = \"white\" {} _Normal" #n " (\"N\", 2D) = \"bump\" {} _Specular" #n                    \
    " (\"Sp\", Color) = (1, 1, 1, 1) _Metallic" #n " (\"M\", Float) = 0.5 _Smoothness" #n " (\"Sm\", Float) = 0.5 "
// Shared by first and add passes. The defaults are part of the tests: 0.5 for metallic, smoothness
// and shininess, and white for the specular colours, differ from the values the terrain writes, so
// an untouched property can be told from a set one.
#define KV_TERRAIN_SPLAT_PROPERTIES                                                                                    \
    "Properties { _Control (\"C\", 2D) = \"red\" {} _MainTex (\"B\", 2D) = \"white\" {} _SpecColor (\"SC\", "         \
    "Color) = (1, 1, 1, 1) _Shininess (\"Sh\", Float) = 0.5 " KV_TERRAIN_LAYER_PROPERTIES(0)                          \
        KV_TERRAIN_LAYER_PROPERTIES(1) KV_TERRAIN_LAYER_PROPERTIES(2) KV_TERRAIN_LAYER_PROPERTIES(3) "} "

// The terrain classes alone are not enough here, since the fixture also makes shaders and
// materials.
void RegisterMaterialsTestClasses(ClassRegistry& registry)
{
    RegisterTerrainTestClasses(registry);
    RegisterShaderClasses(registry);
}

// Starts with the full standard set: first pass, add pass, and "Diffuse" as the base map. The
// shaders of the legacy types are left out, so a test that uses those types adds what it needs or
// sees the fallback.
class TerrainMaterialsTest : public ::testing::Test
{
protected:
    TerrainMaterialsTest()
    {
        m_Diffuse = AddShader("Diffuse", "Properties { _MainTex (\"B\", 2D) = \"white\" {} } ");
        m_AddPass = AddShader("Hidden/TerrainEngine/Splatmap/Standard-AddPass", KV_TERRAIN_SPLAT_PROPERTIES);
        m_FirstPass = AddShader("Nature/Terrain/Standard", KV_TERRAIN_SPLAT_PROPERTIES);
    }

    Shader* AddShader(const std::string& name, const std::string& body) { return m_Shaders.AddShader(name, body); }
    // The format is the parameter that matters: whether it has alpha decides where a splat's
    // smoothness comes from.
    static Texture2D& NewTexture(int32_t format)
    {
        Texture2D& texture = *CreateObject<Texture2D>(kMemBaseObject);
        texture.Reset();
        texture.InitTexture(4, 4, format, 0);
        return texture;
    }
    // A null object becomes instance id 0, the empty reference.
    static TerrainReference Ref(Object* object) { return {object ? object->GetInstanceID() : 0, 0}; }
    // A terrain 160 wide (16 intervals of 10) with the splats, woken so its maps exist.
    static TerrainData& Awake(const std::vector<TerrainSplatDescription>& splats)
    {
        TerrainDataDescription d;
        // Flat ground will do, as only the terrain's size enters the materials, through the
        // tiling.
        SetTerrainHeights(d, 0, [](int32_t, int32_t) { return int16_t(0); });
        d.scale = {10.0f, 1.0f, 10.0f};
        d.splats = splats;
        d.alphamapResolution = 16;
        d.baseMapResolution = 16;
        TerrainData* asset = LoadTerrainData(d);
        // Has to come before the data is given to a material set, which counts the alpha textures
        // to find its passes.
        asset->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *asset;
    }
    static int32_t Id(const char* name) { return PropertyNameToId(name); }
    static std::vector<Material*> Splats(const TerrainMaterials& materials)
    {
        // GetSplatMaterials appends, so each call starts from an empty list and the results can be
        // compared whole.
        std::vector<Material*> list;
        materials.GetSplatMaterials(list);
        return list;
    }

    // Declared before the shaders, so the object system with its classes is up before the first
    // shader is made and goes down after the last.
    ObjectModelEnvironment m_Environment{&RegisterMaterialsTestClasses};
    TerrainShaderEnvironment m_Shaders;
    Shader* m_Diffuse = nullptr;
    Shader* m_AddPass = nullptr;
    Shader* m_FirstPass = nullptr;
};

TEST_F(TerrainMaterialsTest, EachMaterialTypeNamesItsShaders)
{
    struct Case
    {
        int32_t type;
        const char* firstPass;
        const char* baseMap;
    };
    // Types 3 and -4 lie on either side of the table and both have to give the legacy diffuse row.
    const Case cases[] = {
        {0, "Nature/Terrain/Standard", "Diffuse"},
        {1, "Nature/Terrain/Diffuse", "Diffuse"},
        {2, "Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-Base"},
        {3, "Nature/Terrain/Diffuse", "Diffuse"},
        {-4, "Nature/Terrain/Diffuse", "Diffuse"},
    };
    for (const Case& c : cases)
    {
        EXPECT_STREQ(GetTerrainShaderNames(c.type).firstPass, c.firstPass) << c.type;
        EXPECT_STREQ(GetTerrainShaderNames(c.type).baseMap, c.baseMap) << c.type;
    }
    EXPECT_STREQ(GetTerrainShaderNames(2).addPass, "Hidden/TerrainEngine/Splatmap/Specular-AddPass");
}

TEST_F(TerrainMaterialsTest, MissingShadersAreReportedOnceAndDiffuseStandsIn)
{
    LogCapture capture;
    TerrainMaterials materials(nullptr, nullptr, GetTerrainShaderNames(0), ColorRGBA32(127, 127, 127, 255), 0.5f);
    EXPECT_EQ(materials.GetFirstPassShader(), m_FirstPass);
    EXPECT_EQ(materials.GetAddPassShader(), m_AddPass);
    EXPECT_EQ(materials.GetBaseMapShader(), m_Diffuse);
    EXPECT_TRUE(capture.GetMessages().empty());

    // None of the three specular names exists here, so all three fall through to "Diffuse".
    TerrainMaterials specular(nullptr, nullptr, GetTerrainShaderNames(2), ColorRGBA32(127, 127, 127, 255), 0.5f);
    EXPECT_EQ(specular.GetFirstPassShader(), m_Diffuse);
    EXPECT_EQ(specular.GetAddPassShader(), m_Diffuse);
    EXPECT_EQ(specular.GetBaseMapShader(), m_Diffuse);
    // Three substitutions, one message.
    ASSERT_EQ(capture.GetMessages().size(), 1u);
    EXPECT_EQ(capture.GetMessages()[0].message, "Unable to find shaders used for the terrain engine. Please include "
                                                "Nature/Terrain/Diffuse shader in Graphics settings.");
}

TEST_F(TerrainMaterialsTest, AFirstPassShaderNamesItsAddPassAndBaseMapShaders)
{
    Shader* add = AddShader("Test/Add", "");
    Shader* base = AddShader("Test/Base", "");
    Shader* custom = AddShader("Test/Custom", "Dependency \"AddPassShader\" = \"Test/Add\" Dependency "
                                              "\"BaseMapShader\" = \"Test/Base\" ");
    // The names row passed below is the legacy diffuse one, whose passes the fixture lacks. A
    // lookup that went by the names would end in "Diffuse", so the three results can only come
    // from the template's shader and its dependencies.
    Material& templateMaterial = *Material::CreateMaterial(custom, 0);
    TerrainMaterials materials(nullptr, &templateMaterial, GetTerrainShaderNames(1), ColorRGBA32(), 0.0f);
    EXPECT_EQ(materials.GetFirstPassShader(), custom);
    EXPECT_EQ(materials.GetAddPassShader(), add);
    EXPECT_EQ(materials.GetBaseMapShader(), base);
}

// Five splats need two alpha maps: one material each, the second drawn after the first, each
// given its alpha map, the base map and its four layers (the second's last three empty).
TEST_F(TerrainMaterialsTest, EachAlphaMapGetsASplatMaterialWithItsFourLayers)
{
    // Two colour textures that differ in alpha: the opaque one leaves the smoothness to the
    // splat's own value, the other overrides it.
    Texture2D& opaque = NewTexture(kTexFormatRGB24);
    Texture2D& withAlpha = NewTexture(kTexFormatRGBA32);
    Texture2D& normal = NewTexture(kTexFormatRGBA32);
    std::vector<TerrainSplatDescription> splats(5);
    for (TerrainSplatDescription& splat : splats)
        splat.texture = Ref(&opaque);
    // Width and depth differ in both tile size and offset, so swapped axes would show.
    splats[0].tileSize = {20.0f, 40.0f};
    splats[0].tileOffset = {5.0f, 10.0f};
    splats[0].specularMetallic = {0.1f, 0.2f, 0.3f, 0.7f};
    splats[0].smoothness = 0.25f;
    // The fifth splat is layer 0 of the second pass, so what is set here must appear there and not
    // on the first material.
    splats[4].texture = Ref(&withAlpha);
    splats[4].normalMap = Ref(&normal);
    TerrainData& data = Awake(splats);
    // The bytes 51, 102 and 153 are 0.2, 0.4 and 0.6 of 255, which the last checks of this test
    // expect.
    TerrainMaterials materials(&data, nullptr, GetTerrainShaderNames(0), ColorRGBA32(51, 102, 153, 255), 0.3f);

    const std::vector<Material*> list = Splats(materials);
    // Four splats to an alpha map, so five need two maps and two passes.
    ASSERT_EQ(list.size(), 2u);
    Material& first = *list[0];
    Material& second = *list[1];
    EXPECT_EQ(first.GetShader(), m_FirstPass);
    EXPECT_EQ(second.GetShader(), m_AddPass);
    EXPECT_EQ(first.GetHideFlags(), 61u);
    // A later pass has to draw after the one before it, hence one place further in the queue.
    EXPECT_EQ(second.GetActualRenderQueue(), first.GetActualRenderQueue() + 1);
    SplatDatabase& splatData = data.GetSplatDatabase();
    EXPECT_EQ(first.GetTexture(Id("_Control")), splatData.GetAlphaTexture(0));
    EXPECT_EQ(second.GetTexture(Id("_Control")), splatData.GetAlphaTexture(1));
    ASSERT_NE(splatData.GetBaseMap(), nullptr);
    EXPECT_EQ(first.GetTexture(Id("_MainTex")), splatData.GetBaseMap());

    EXPECT_EQ(first.GetTexture(Id("_Splat0")), &opaque);
    // The terrain is 160 by 160: 160 / 20 = 8 and 160 / 40 = 4 for the scale, 5 / 20 and 10 / 40,
    // both 0.25, for the offset.
    EXPECT_EQ(first.GetTextureScaleAndOffset(Id("_Splat0")), Vector4f(8.0f, 4.0f, 0.25f, 0.25f));
    // The fourth number of the splat's specular and metallic value is the metallic one, so the
    // colour's alpha is 0 and 0.7 turns up in "_Metallic0".
    EXPECT_EQ(first.GetColor(Id("_Specular0")), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.0f));
    EXPECT_FLOAT_EQ(first.GetFloat(Id("_Metallic0")), 0.7f);
    EXPECT_FLOAT_EQ(first.GetFloat(Id("_Smoothness0")), 0.25f);
    // The only normal map belongs to the second pass, and the keyword is decided for each pass by
    // itself.
    EXPECT_EQ(first.GetShaderKeywords().find("_TERRAIN_NORMAL_MAP"), std::string::npos);

    // The fifth splat's texture carries alpha, its smoothness; and it has a normal map.
    EXPECT_EQ(second.GetTexture(Id("_Splat0")), &withAlpha);
    // The texture's format has alpha, so 1 is written whatever smoothness the splat itself has.
    EXPECT_FLOAT_EQ(second.GetFloat(Id("_Smoothness0")), 1.0f);
    EXPECT_EQ(second.GetTexture(Id("_Normal0")), &normal);
    EXPECT_NE(second.GetShaderKeywords().find("_TERRAIN_NORMAL_MAP"), std::string::npos);
    // The second pass covers splats 4 to 7 and only 4 exists, so its layers 1 to 3 are empty.
    EXPECT_EQ(second.GetTexture(Id("_Splat1")), nullptr);
    // Zero and not the shader's white, which shows that empty layers are written and not merely
    // left alone.
    EXPECT_EQ(second.GetColor(Id("_Specular3")), ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(second.GetFloat(Id("_Metallic3")), 0.0f);
    // The smoothness of an empty layer is not written, so the shader's default of 0.5 stays.
    EXPECT_FLOAT_EQ(second.GetFloat(Id("_Smoothness3")), 0.5f);

    // Without a template the legacy settings apply.
    EXPECT_EQ(first.GetColor(Id("_SpecColor")), ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_FLOAT_EQ(first.GetFloat(Id("_Shininess")), 0.3f);
}

TEST_F(TerrainMaterialsTest, TheSplatMaterialsSayWhetherTheBaseMapNeedsMetallicAndSmoothness)
{
    // Declares neither "_Metallic0" nor "_Smoothness0", which is what turns both flags off below.
    Shader* plain = AddShader("Nature/Terrain/Diffuse", "Properties { _Control (\"C\", 2D) = \"red\" {} } ");
    // Only there to be found by name, so that no missing-shader error reaches the log checked at
    // the end.
    AddShader("Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "");
    TerrainData& data = Awake(std::vector<TerrainSplatDescription>(1));
    LogCapture capture;
    TerrainMaterials legacy(&data, nullptr, GetTerrainShaderNames(1), ColorRGBA32(), 0.0f);
    EXPECT_EQ(Splats(legacy).at(0)->GetShader(), plain);
    EXPECT_FALSE(data.GetSplatDatabase().GetMaterialRequiresMetallic());
    EXPECT_FALSE(data.GetSplatDatabase().GetMaterialRequiresSmoothness());
    EXPECT_TRUE(data.GetSplatDatabase().IsBaseMapDirty());
    // The base map of a specular set is given the specular map.
    EXPECT_EQ(legacy.GetBaseMapMaterial()->GetTexture(Id("_SpecularTex")), data.GetSplatDatabase().GetMetallicMap());
    // The map goes under one name only, so the other has no texture.
    EXPECT_EQ(legacy.GetBaseMapMaterial()->GetTexture(Id("_MetallicTex")), nullptr);

    // The flags live in the splat data and not in the material set, so a second set over the same
    // data replaces what the first one wrote.
    TerrainMaterials standard(&data, nullptr, GetTerrainShaderNames(0), ColorRGBA32(), 0.0f);
    EXPECT_TRUE(data.GetSplatDatabase().GetMaterialRequiresMetallic());
    EXPECT_TRUE(data.GetSplatDatabase().GetMaterialRequiresSmoothness());
    EXPECT_EQ(standard.GetBaseMapMaterial()->GetTexture(Id("_MetallicTex")), data.GetSplatDatabase().GetMetallicMap());
    // A shader without "_Control" is left without it, quietly.
    EXPECT_TRUE(capture.GetMessages().empty());
}

// The base-map material is there without data (the GI draws a terrain with it before its data
// loads), and is the same material once the data arrives.
TEST_F(TerrainMaterialsTest, WithoutTerrainDataAnEmptyFirstPassAndTheBaseMapMaterialRemain)
{
    // No alpha maps to count, but the number of passes never falls below one.
    TerrainMaterials materials(nullptr, nullptr, GetTerrainShaderNames(0), ColorRGBA32(), 0.0f);
    const std::vector<Material*> list = Splats(materials);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->GetTexture(Id("_Control")), nullptr);
    EXPECT_EQ(list[0]->GetTexture(Id("_Splat2")), nullptr);
    // Kept to check further down that the data's arrival fills this material and does not replace
    // it.
    Material* baseMap = materials.GetBaseMapMaterial();
    ASSERT_NE(baseMap, nullptr);
    EXPECT_EQ(baseMap->GetShader(), m_Diffuse);
    EXPECT_EQ(baseMap->GetTexture(Id("_MainTex")), nullptr);

    // Six splats take two alpha maps, so the set has to grow from one pass to two.
    TerrainData& data = Awake(std::vector<TerrainSplatDescription>(6));
    materials.SetTerrainData(&data);
    EXPECT_EQ(Splats(materials).size(), 2u);
    ASSERT_EQ(materials.GetBaseMapMaterial(), baseMap);
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetShader(), m_Diffuse);
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetTexture(Id("_MainTex")), data.GetSplatDatabase().GetBaseMap());
    EXPECT_EQ(materials.GetBaseMapMaterial()->GetHideFlags(), 61u);

    // Data with fewer alpha maps drops the passes it no longer needs.
    TerrainData& single = Awake(std::vector<TerrainSplatDescription>(2));
    materials.SetTerrainData(&single);
    EXPECT_EQ(Splats(materials).size(), 1u);
}

// A template whose shader changes makes every material again; one whose properties change is
// copied into the materials it already has.
TEST_F(TerrainMaterialsTest, ATemplateIsCopiedOnEachChangeAndItsShaderChangeRemakesTheMaterials)
{
    // Has the same properties as the fixture's first pass, so what changes below is the shader
    // alone.
    Shader* other = AddShader("Test/Other", KV_TERRAIN_SPLAT_PROPERTIES);
    Material& templateMaterial = *Material::CreateMaterial(m_FirstPass, 0);
    // Differs from the shader's 0.5 and from the legacy 0.1 passed below, so reading 0.9 proves
    // both that the template was copied and that the legacy value was not applied over it.
    templateMaterial.SetFloat(Id("_Shininess"), 0.9f);
    TerrainData& data = Awake(std::vector<TerrainSplatDescription>(5));
    TerrainMaterials materials(&data, &templateMaterial, GetTerrainShaderNames(0), ColorRGBA32(), 0.1f);
    const std::vector<Material*> before = Splats(materials);
    ASSERT_EQ(before.size(), 2u);
    // Taken from the second pass, whose queue has an offset that a careless copy would lose or add
    // again.
    const int32_t queue = before[1]->GetActualRenderQueue();
    EXPECT_FLOAT_EQ(before[0]->GetFloat(Id("_Shininess")), 0.9f);

    templateMaterial.SetFloat(Id("_Shininess"), 0.6f);
    materials.Update();
    // The same pointers: a changed property alters the template's hash but not its shader, so the
    // materials are copied into and not made again.
    EXPECT_EQ(Splats(materials), before);
    EXPECT_FLOAT_EQ(before[1]->GetFloat(Id("_Shininess")), 0.6f);
    EXPECT_EQ(before[1]->GetActualRenderQueue(), queue);
    // The copy keeps the terrain's own textures.
    EXPECT_EQ(before[1]->GetTexture(Id("_Control")), data.GetSplatDatabase().GetAlphaTexture(1));

    // The id is noted before the update because the old materials are destroyed by it, and a new
    // one could be given the same address.
    const int32_t firstId = before[0]->GetInstanceID();
    templateMaterial.SetShader(other);
    materials.Update();
    const std::vector<Material*> after = Splats(materials);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_NE(after[0]->GetInstanceID(), firstId);
    EXPECT_EQ(after[0]->GetShader(), other);
    // The new shader names no add pass of its own, so the second pass still comes from the
    // standard names row.
    EXPECT_EQ(after[1]->GetShader(), m_AddPass);
}

// A listed terrain owns its material set: the splat passes of its data and the base-map material,
// the custom type's template, a new data reference, changes applied at the cull; leaving the
// manager destroys every material.
TEST_F(TerrainMaterialsTest, AListedTerrainOwnsTheMaterialsOfItsDataAndTemplate)
{
    // Created enabled, so the terrain is listed and has its materials at once, before it has data.
    Kolvi::GameObject& holder = CreateGameObject("Terrain", {"Transform", "Terrain"});
    Terrain& terrain = *holder.QueryComponent<Terrain>();
    ASSERT_NE(terrain.GetMaterials(), nullptr);
    // Without data: one empty first pass and the base-map material.
    EXPECT_EQ(Splats(*terrain.GetMaterials()).size(), 1u);
    ASSERT_NE(terrain.GetBaseMapMaterial(), nullptr);
    EXPECT_EQ(terrain.GetBaseMapMaterial(), terrain.GetMaterials()->GetBaseMapMaterial());

    TerrainData& data = Awake(std::vector<TerrainSplatDescription>(6));
    // The setter alone brings the second pass; no cull is needed in between.
    terrain.SetTerrainData(&data);
    std::vector<Material*> splats = Splats(*terrain.GetMaterials());
    ASSERT_EQ(splats.size(), 2u);
    EXPECT_EQ(splats[0]->GetShader(), m_FirstPass);
    EXPECT_EQ(splats[1]->GetShader(), m_AddPass);
    EXPECT_EQ(splats[1]->GetTexture(Id("_Control")), data.GetSplatDatabase().GetAlphaTexture(1));
    EXPECT_EQ(terrain.GetBaseMapMaterial()->GetTexture(Id("_MainTex")), data.GetSplatDatabase().GetBaseMap());

    // A template counts only for the custom type.
    Shader* custom = AddShader("Test/Custom", KV_TERRAIN_SPLAT_PROPERTIES);
    Material& templateMaterial = *Material::CreateMaterial(custom, 0);
    // A value other than the shader's default, so that it can be traced into the passes once the
    // template counts.
    templateMaterial.SetFloat(Id("_Shininess"), 0.25f);
    terrain.SetMaterialTemplate(&templateMaterial);
    // The template is set, but the type is still the standard one, so the first pass keeps its
    // shader.
    EXPECT_EQ(Splats(*terrain.GetMaterials())[0]->GetShader(), m_FirstPass);
    terrain.SetMaterialType(Terrain::kCustom);
    // The list is fetched again because the change of shader destroyed the materials it pointed
    // to.
    splats = Splats(*terrain.GetMaterials());
    ASSERT_EQ(splats.size(), 2u);
    EXPECT_EQ(splats[0]->GetShader(), custom);
    EXPECT_FLOAT_EQ(splats[1]->GetFloat(Id("_Shininess")), 0.25f);

    // A changed template reaches the materials at the next cull.
    templateMaterial.SetFloat(Id("_Shininess"), 0.75f);
    // Nothing watches the template, so a change to it stays unseen until the next update.
    EXPECT_FLOAT_EQ(splats[1]->GetFloat(Id("_Shininess")), 0.25f);
    // Called directly in place of a cull. The same pointers are read before and after, so the
    // value has to arrive in the existing materials.
    terrain.ApplyPendingChanges();
    EXPECT_FLOAT_EQ(splats[1]->GetFloat(Id("_Shininess")), 0.75f);

    // A new data reference brings its own passes.
    TerrainData& single = Awake(std::vector<TerrainSplatDescription>(3));
    terrain.SetTerrainData(&single);
    splats = Splats(*terrain.GetMaterials());
    ASSERT_EQ(splats.size(), 1u);
    EXPECT_EQ(splats[0]->GetTexture(Id("_Control")), single.GetSplatDatabase().GetAlphaTexture(0));

    // Both ids are read while the terrain is enabled, since afterwards there is no material left
    // to ask.
    const int32_t splatId = splats[0]->GetInstanceID();
    const int32_t baseMapId = terrain.GetBaseMapMaterial()->GetInstanceID();
    // Disabling takes the terrain off the manager's list, and its material set goes with it.
    terrain.SetEnabled(false);
    EXPECT_EQ(terrain.GetMaterials(), nullptr);
    EXPECT_EQ(terrain.GetBaseMapMaterial(), nullptr);
    // A null set alone would not show that the materials were destroyed, so they are looked up by
    // id.
    EXPECT_EQ(LookUpLiveObject(splatId), nullptr);
    EXPECT_EQ(LookUpLiveObject(baseMapId), nullptr);
    terrain.SetEnabled(true);
    ASSERT_NE(terrain.GetMaterials(), nullptr);
    // The terrain kept its type and template while disabled, so the set made on enabling uses the
    // custom shader again.
    EXPECT_EQ(Splats(*terrain.GetMaterials())[0]->GetShader(), custom);
}
} // namespace
