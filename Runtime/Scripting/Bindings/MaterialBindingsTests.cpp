// Materials and shaders through their script classes: values by name and identifier, the texture
// scale and offset kept apart, copies bound to their handle, shaders found by name, and null
// materials raising.
#include <gtest/gtest.h>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/InstanceIDMap.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Runtime/Scripting/Bindings/BindingTargets.h"
#include "Runtime/Scripting/ScriptingTestAssembly.h"
#include "Runtime/Scripting/ScriptingTestBridges.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "ScriptAPI/ScriptTypes.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

// Drives the material and shader bindings through the script classes and checks the effect on the
// engine objects behind them, or the other way round. The fixture starts the scripting and shader
// services, parses the small shader text below and makes one material from it; the tests reach
// that material through TwinOf. The defaults in the text matter: the tests expect _Gloss to read
// 0.5 before anything is written.
const char* const kMaterialBindingsShader =
    "Shader \"Test/Felt\" { Properties { _Color (\"C\", Color) = (1, 1, 1, 1) _Gloss (\"G\", Float) = 0.5 "
    "_MainTex (\"T\", 2D) = \"white\" { } } SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } "
    "Program \"fp\" { SubProgram { \"\" } } } } }";

class MaterialBindingsTest : public ::testing::Test
{
protected:
    // Services come up before the objects that use them: bridges and assemblies, then property
    // names and the shader language, then the shader, and last the material, which needs the
    // shader.
    MaterialBindingsTest()
    {
        InstallScriptBridgesForTest();
        GetAssemblyManager().LoadAssemblies({kEngineScriptAssembly});
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        m_Shader = CreateObject<Shader>(kMemShader);
        m_Shader->SetText(kMaterialBindingsShader);
        m_Material = Material::CreateMaterial(m_Shader, 0);
    }
    ~MaterialBindingsTest() override
    {
        // Cleared before the objects are destroyed, so the slot is not left pointing at a dead
        // mapper. For tests that installed none this changes nothing.
        SetManagerAt(kScriptMapperSlot, nullptr);
        // Shaders and materials go while the shader language and the property names are still up,
        // the reverse of the constructor's order.
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
        UninstallScriptBridgesForTest();
    }
    static void RegisterClasses(ClassRegistry& registry)
    {
        RegisterScriptingClasses(registry);
        RegisterSerializeAssetClasses(registry);
        RegisterShaderClasses(registry);
    }
    static KolviEngine::Material* TwinOf(Material& material)
    {
        return static_cast<KolviEngine::Material*>(ToScriptObject(&material));
    }
    static sr::Ref<sr::String> Text(const char16_t* text) { return sr::String::New(text); }

    // Declared first, so it is built before the other members and before the constructor body
    // creates objects, and is torn down after them.
    ObjectModelEnvironment m_Environment{&RegisterClasses};
    BridgeTestAssembly::ScopedAssemblyManager m_AssemblyManager;
    sr::PoolScope m_Pool;
    // Both raw pointers are released by DestroyAllLiveObjects in the destructor, so tests must not
    // delete them.
    Shader* m_Shader;
    Material* m_Material;
};

TEST_F(MaterialBindingsTest, ValuesByNameAndIdentifierReachTheMaterial)
{
    KolviEngine::Material* twin = TwinOf(*m_Material);
    // Green is the telling component: the shader's default is white, so reading 0.5 shows that the
    // write arrived. One half is exact in a float, which allows the equality checks.
    twin->SetColor(Text(u"_Color").Get(), KolviEngine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(m_Material->GetColor(PropertyNameToId("_Color")).g, 0.5f);
    EXPECT_EQ(twin->get_color().g, 0.5f);
    const int32_t gloss = KolviEngine::Shader::PropertyToID(Text(u"_Gloss").Get());
    EXPECT_EQ(gloss, PropertyNameToId("_Gloss"));
    // Nothing has been written yet, so this is the default from the shader text.
    EXPECT_EQ(twin->GetFloat(gloss), 0.5f);
    twin->SetFloat(gloss, 2.0f);
    EXPECT_EQ(m_Material->GetFloat(gloss), 2.0f);
    EXPECT_TRUE(twin->HasProperty(Text(u"_Gloss").Get()));
    // Missing properties answer neutral values.
    EXPECT_FALSE(twin->HasProperty(Text(u"_Missing").Get()));
    EXPECT_EQ(twin->GetFloat(Text(u"_Missing").Get()), 0.0f);
    EXPECT_EQ(twin->GetColor(Text(u"_Missing").Get()).a, 0.0f);
    EXPECT_FALSE(twin->GetTexture(Text(u"_Missing").Get()));
    // A missing texture property answers scale one and offset zero, the values that leave texture
    // coordinates as they are.
    EXPECT_EQ(twin->GetTextureScale(Text(u"_Missing").Get()), KolviEngine::Vector2(1, 1));
    EXPECT_EQ(twin->GetTextureOffset(Text(u"_Missing").Get()), KolviEngine::Vector2(0, 0));
    EXPECT_EQ(KolviEngine::Shader::PropertyToID(nullptr), -1);

    twin->set_renderQueue(4100);
    EXPECT_EQ(m_Material->GetActualRenderQueue(), 4100);
    twin->EnableKeyword(Text(u"FELT_ON").Get());
    twin->EnableKeyword(Text(u"FELT_AA").Get());
    twin->DisableKeyword(Text(u"FELT_ON").Get());
    // Two keywords were enabled and one of them disabled again, so just the other remains.
    EXPECT_EQ(m_Material->GetShaderKeywords(), "FELT_AA");
}

TEST_F(MaterialBindingsTest, SettingTheOffsetKeepsTheScaleAndTheOtherWayRound)
{
    KolviEngine::Material* twin = TwinOf(*m_Material);
    // Scale, offset and scale again are written in turn, so a setter that overwrote both pairs
    // would lose a value checked below.
    twin->set_mainTextureScale(KolviEngine::Vector2(2, 3));
    twin->set_mainTextureOffset(KolviEngine::Vector2(0.25f, 0.5f));
    EXPECT_EQ(twin->get_mainTextureScale(), KolviEngine::Vector2(2, 3));
    EXPECT_EQ(twin->get_mainTextureOffset(), KolviEngine::Vector2(0.25f, 0.5f));
    twin->set_mainTextureScale(KolviEngine::Vector2(4, 5));
    EXPECT_EQ(m_Material->GetTextureScaleAndOffset(PropertyNameToId("_MainTex")), Vector4f(4, 5, 0.25f, 0.5f));
}

TEST_F(MaterialBindingsTest, ShadersAreFoundByNameAndMaterialsSwitchThem)
{
    ScriptMapper* mapper = CreateObject<ScriptMapper>(kMemBaseObject);
    // Shader.Find asks the mapper in this slot, so it has to be installed before the lookup.
    SetManagerAt(kScriptMapperSlot, mapper);
    mapper->AddShader(PPtr<Shader>(m_Shader), "Test/Felt");
    sr::Ref<KolviEngine::Shader> found = KolviEngine::Shader::Find(Text(u"Test/Felt").Get());
    ASSERT_TRUE(found);
    EXPECT_EQ(EngineObjectOrNull<Shader>(found.Get()), m_Shader);
    EXPECT_FALSE(KolviEngine::Shader::Find(Text(u"Test/Nothing").Get()));

    Shader* other = CreateObject<Shader>(kMemShader);
    other->SetText("Shader \"Test/Other\" { SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } "
                   "Program \"fp\" { SubProgram { \"\" } } } } }");
    KolviEngine::Material* twin = TwinOf(*m_Material);
    // A queue unlike the default is set first; otherwise the 2000 expected after the shader change
    // would prove nothing.
    twin->set_renderQueue(3300);
    twin->set_shader(static_cast<KolviEngine::Shader*>(ToScriptObject(other)));
    EXPECT_EQ(EngineObjectOrNull<Shader>(twin->get_shader().Get()), other);
    EXPECT_EQ(m_Material->GetActualRenderQueue(), 2000) << "a shader change resets the queue";
}

TEST_F(MaterialBindingsTest, ACopyIsBoundToItsNewHandle)
{
    // Seven differs from the shader's default of 0.5, so finding it in the copy shows that values
    // were taken from the source and not from the shader.
    m_Material->SetFloat(PropertyNameToId("_Gloss"), 7.0f);
    sr::Ref<KolviEngine::Material> copy = KolviEngine::Material::Create(TwinOf(*m_Material));
    Material* engineCopy = EngineObjectOrNull<Material>(copy.Get());
    ASSERT_NE(engineCopy, nullptr);
    EXPECT_NE(engineCopy, m_Material);
    EXPECT_EQ(copy->GetFloat(Text(u"_Gloss").Get()), 7.0f);
    EXPECT_EQ(EngineObjectOrNull<Shader>(copy->get_shader().Get()), m_Shader);
}

TEST_F(MaterialBindingsTest, ANullMaterialRaisesNullReference)
{
    EXPECT_EQ(sr::RaisedClassName([] { KolviEngine::Material::Create(nullptr); }), "System.NullReferenceException");
    // A handle that was created but not bound to an engine object raises just as a null source
    // does.
    sr::Ref<KolviEngine::Material> unbound = sr::New<KolviEngine::Material>();
    EXPECT_EQ(sr::RaisedClassName([&] { unbound->SetFloat(0, 1.0f); }), "System.NullReferenceException");
}

} // namespace
