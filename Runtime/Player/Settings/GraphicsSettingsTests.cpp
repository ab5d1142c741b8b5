/*
 * Checks the graphics settings' stored form, their reset, the warm-up of shader variants and the
 * update of built-in shader materials. The tests create real shaders and collections next to the
 * settings object, refer to them from its lists and leave their destruction to the fixture. The
 * material test also needs the property names and the shader language, which it starts and stops
 * itself.
 */
#include "Runtime/Player/Settings/GraphicsSettings.h"

#include <gtest/gtest.h>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Serialize/Assets/TextAsset.h"
#include "Runtime/Serialize/Managers/ManagersTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterGraphicsSettingsTestClasses(ClassRegistry& registry)
{
    // The settings refer to shaders and variant collections, and the tests create these too, so
    // their classes are registered along with the manager.
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
    RegisterClassCallbacksOf<GraphicsSettings>(registry);
}

class GraphicsSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Settings = CreateObject<GraphicsSettings>(kMemBaseObject); }
    // Clears whatever a test has created, including the copies from RoundTrip, so the tests need
    // not release their objects one by one.
    void TearDown() override { DestroyAllLiveObjects(); }
    // Writes the fixture's settings, checks the size of the stream and reads it into a new object.
    // The copy has had no AwakeFromLoad, and it lives until TearDown.
    GraphicsSettings* RoundTrip(size_t expectedBytes)
    {
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        WriteObjectToMemory(*m_Settings, bytes, 0);
        EXPECT_EQ(bytes.size(), expectedBytes);
        GraphicsSettings* copy = CreateObject<GraphicsSettings>(kMemBaseObject);
        ReadObjectFromMemory(*copy, bytes, 0);
        return copy;
    }

    ObjectModelEnvironment m_Environment{&RegisterGraphicsSettingsTestClasses};
    GraphicsSettings* m_Settings = nullptr;
};

TEST_F(GraphicsSettingsTest, StoredFormRoundTripsWithItsStreamLayout)
{
    Shader* shader = CreateObject<Shader>(kMemShader);
    ShaderVariantCollection* first = CreateObject<ShaderVariantCollection>(kMemBaseObject);
    ShaderVariantCollection* second = CreateObject<ShaderVariantCollection>(kMemBaseObject);
    // Modes 2 and 0 both differ from the default 1, so finding them in the copy proves that they
    // were read; the legacy setting is left alone and must come back as 1.
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferred) = {PPtr<Shader>(shader), 2};
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).mode = 0;
    m_Settings->alwaysIncludedShaders = {PPtr<Shader>(shader)};
    // One shader makes a list of 4 + 12 = 16 bytes and two collections one of 4 + 24 = 28; with 48
    // for the three settings and 4 for the switch the stream has 96 bytes.
    m_Settings->preloadedShaders = {PPtr<ShaderVariantCollection>(first), PPtr<ShaderVariantCollection>(second)};
    m_Settings->useScreenSpaceShadows = true;

    // Three settings of 4 + 12 bytes, the lists of 4 + 12 per reference, the switch padded to 4.
    GraphicsSettings* copy = RoundTrip(48u + 16u + 28u + 4u);
    // The copy must refer to the very same shader: a reference is stored, not the object behind
    // it.
    EXPECT_EQ(copy->GetBuiltinShaderSettings(GraphicsSettings::kDeferred).shader, PPtr<Shader>(shader));
    EXPECT_EQ(copy->GetBuiltinShaderSettings(GraphicsSettings::kDeferred).mode, 2);
    EXPECT_EQ(copy->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferred).mode, 1);
    EXPECT_FALSE(copy->IsDeferredReflectionsEnabled());
    EXPECT_EQ(copy->alwaysIncludedShaders, m_Settings->alwaysIncludedShaders);
    EXPECT_EQ(copy->preloadedShaders, m_Settings->preloadedShaders);
    EXPECT_TRUE(copy->useScreenSpaceShadows);

    TypeTree tree;
    GenerateTypeTree(*m_Settings, tree, 0);
    EXPECT_EQ(tree.Root().GetNode().m_Version, 5);
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Deferred").Type(), "BuiltinShaderSettings");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_PreloadedShaders.Array.data").Type(),
                 "PPtr<ShaderVariantCollection>");
    // The switch is a direct member of the manager but sits one level deeper in the stored form.
    EXPECT_STREQ(tree.Root().FindChildByPath("m_ShaderSettings").Type(), "PlatformShaderSettings");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_ShaderSettings.useScreenSpaceShadows").Type(), "bool");
}

TEST_F(GraphicsSettingsTest, ResetKeepsTheShadersAndListsButResetsModesAndShadows)
{
    Shader* shader = CreateObject<Shader>(kMemShader);
    // Mode 0 turns deferred reflections off, so the reset to 1 shows as enabled below while the
    // shader set with it must survive.
    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections) = {PPtr<Shader>(shader), 0};
    m_Settings->alwaysIncludedShaders = {PPtr<Shader>(shader)};
    m_Settings->useScreenSpaceShadows = true;
    m_Settings->ResetHook();
    EXPECT_TRUE(m_Settings->IsDeferredReflectionsEnabled());
    EXPECT_EQ(m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).shader,
              PPtr<Shader>(shader));
    EXPECT_EQ(m_Settings->alwaysIncludedShaders.size(), 1u);
    EXPECT_FALSE(m_Settings->useScreenSpaceShadows);
}

TEST_F(GraphicsSettingsTest, WarmUpSkipsMissingCollectionsAndWarmsTheOthersInOrder)
{
    ShaderVariantCollection* first = CreateObject<ShaderVariantCollection>(kMemBaseObject);
    ShaderVariantCollection* last = CreateObject<ShaderVariantCollection>(kMemBaseObject);
    ShaderVariantCollection* gone = CreateObject<ShaderVariantCollection>(kMemBaseObject);
    // Taken while the collection is alive and destroyed right after, this leaves a reference that
    // is not empty but no longer resolves.
    const PPtr<ShaderVariantCollection> missing(gone);
    Object::DestroySingle(gone);
    // With an empty list the call has nothing to do and must simply return.
    m_Settings->WarmUpPreloadedShaders();
    m_Settings->preloadedShaders = {PPtr<ShaderVariantCollection>(first), missing, PPtr<ShaderVariantCollection>()};
    // The last collection stands behind a reference to a destroyed object and an empty one: it is
    // warmed only if the loop goes on after both.
    m_Settings->preloadedShaders.push_back(PPtr<ShaderVariantCollection>(last));
    // Shows that the state checked below comes from the next call.
    EXPECT_FALSE(first->IsWarmedUp());
    m_Settings->WarmUpPreloadedShaders();
    EXPECT_TRUE(first->IsWarmedUp());
    EXPECT_TRUE(last->IsWarmedUp());
}

// One pass with a vertex and a fragment program. The text ends in a space so that it can be
// repeated by joining string literals, once for each pass wanted.
#define KV_SETTINGS_TEST_PASS "Pass { Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } "

TEST_F(GraphicsSettingsTest, ABuiltinShaderMaterialNeedsItsPassesAndKeepsTheOldOneOtherwise)
{
    // Names and shader language are set up before the first shader text is given, and taken down
    // in the opposite order at the end.
    InitializeFastPropertyNames();
    ShaderLang::InitializeShaderLang();
    Shader* twoPasses = CreateObject<Shader>(kMemShader);
    twoPasses->SetText("Shader \"Test/Lights\" { SubShader { " KV_SETTINGS_TEST_PASS KV_SETTINGS_TEST_PASS "} }");
    Shader* onePass = CreateObject<Shader>(kMemShader);
    onePass->SetText("Shader \"Test/Custom\" { SubShader { " KV_SETTINGS_TEST_PASS "} }");
    // Begins before the first update, so the single message counted below also shows that the
    // calls before the refused one logged no such error.
    LogCapture log;

    Material* material = nullptr;
    m_Settings->UpdateBuiltinShaderMaterial(GraphicsSettings::kLegacyDeferred, material, 2);
    EXPECT_EQ(material, nullptr) << "no shader leaves the slot";

    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferred).shader = PPtr<Shader>(twoPasses);
    // Two passes meet the requirement of two and the slot is empty, so a material is created in
    // it.
    m_Settings->UpdateBuiltinShaderMaterial(GraphicsSettings::kLegacyDeferred, material, 2);
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), twoPasses);
    EXPECT_EQ(material->GetHideFlags(), 61u);

    m_Settings->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferred).shader = PPtr<Shader>(onePass);
    // Keeps the address to tell a material that switched its shader from one that was replaced.
    Material* const kept = material;
    // One pass is fewer than the two required: the update logs the error and returns before it
    // reaches the material, which goes on with the old shader.
    m_Settings->UpdateBuiltinShaderMaterial(GraphicsSettings::kLegacyDeferred, material, 2);
    EXPECT_EQ(material, kept);
    EXPECT_EQ(material->GetShader(), twoPasses);
    EXPECT_EQ(log.CountMessage("This custom render path shader needs to have at least 2 passes."), 1u);

    // One pass is enough where one is required: the same material takes the shader.
    m_Settings->UpdateBuiltinShaderMaterial(GraphicsSettings::kLegacyDeferred, material, 1);
    EXPECT_EQ(material, kept);
    EXPECT_EQ(material->GetShader(), onePass);

    // TearDown would come too late: the shaders and the material have to go while the shader
    // language and the property names still exist.
    DestroyAllLiveObjects();
    ShaderLang::CleanupShaderLang();
    CleanupFastPropertyNames();
}
} // namespace
