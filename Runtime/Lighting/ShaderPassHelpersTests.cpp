// The soft-vegetation pass test against the quality level, and the replacement sub-shader
// choice by tag, on shaders parsed from text.
#include "Runtime/Lighting/ShaderPassHelpers.h"

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Player/Settings/PlayerManagerClasses.h"
#include "Runtime/Player/Settings/QualitySettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{

// Handed to the environment member, which needs the shader and manager classes registered before
// the fixture creates objects of them.
void RegisterPassHelperTestClasses(ClassRegistry& registry)
{
    RegisterShaderClasses(registry);
    RegisterPlayerManagerClasses(registry);
}

// Builds the text of one pass with both programs; the tags, if given, go ahead of the programs.
std::string Pass(const std::string& tags = "")
{
    return "Pass { " + tags + " Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } }";
}

// Sets up names, shader language and a quality settings manager for each test. The environment is
// a member, so it exists before the constructor body creates objects and outlives the destructor
// body that destroys them.
class ShaderPassHelpersTest : public ::testing::Test
{
protected:
    ShaderPassHelpersTest()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        m_Quality = CreateObject<QualitySettings>(kMemBaseObject);
        m_Quality->Reset();
        // The code under test reads the quality settings through the manager, not from the
        // fixture, so the object has to be put in its slot.
        SetManagerAt(kQualitySettingsSlot, m_Quality);
    }
    ~ShaderPassHelpersTest() override
    {
        // The slot is cleared first so that it never points at a destroyed object. Objects go
        // next, while the shader language and the property names they were built with are still
        // up.
        SetManagerAt(kQualitySettingsSlot, nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    // The fixture's teardown destroys the shader, so the reference holds for the whole test and
    // callers delete nothing.
    Shader& MakeShader(const std::string& name, const std::string& body)
    {
        Shader* shader = CreateObject<Shader>(kMemShader);
        shader->SetText("Shader \"" + name + "\" { " + body + " }");
        return *shader;
    }
    // Edits a copy of the levels and writes it back. Every level gets the value, so the result
    // does not depend on which one is current.
    void SetSoftVegetation(bool on)
    {
        std::vector<QualitySetting> levels = m_Quality->GetLevels();
        for (QualitySetting& level : levels)
            level.softVegetation = on;
        m_Quality->SetLevels(levels);
    }

    ObjectModelEnvironment m_Environment{&RegisterPassHelperTestClasses};
    QualitySettings* m_Quality = nullptr;
};

TEST_F(ShaderPassHelpersTest, ASoftVegetationPassDrawsOnlyWithTheQualitySettingOn)
{
    // Pass 0 has no tags and pass 1 requires soft vegetation, so one material covers both
    // outcomes.
    Shader& shader = MakeShader("Test/Trees", "SubShader { " + Pass() + " " +
                                                  Pass("Tags { \"REQUIREOPTIONS\" = \"SoftVegetation\" }") + " }");
    // An index outside the sub-shader is allowed to draw, so if pass 1 were lost in parsing, the
    // later checks on it would mislead.
    ASSERT_EQ(shader.GetRuntimeShader()->GetActiveSubShader()->GetPassCount(), 2);
    Material* material = Material::CreateMaterial(&shader, 0);
    SetSoftVegetation(false);
    EXPECT_TRUE(PassAllowedBySoftVegetation(0, *material));
    EXPECT_FALSE(PassAllowedBySoftVegetation(1, *material));
    SetSoftVegetation(true);
    EXPECT_TRUE(PassAllowedBySoftVegetation(0, *material));
    EXPECT_TRUE(PassAllowedBySoftVegetation(1, *material));
    // A pass index the sub-shader does not have requires nothing.
    EXPECT_TRUE(PassAllowedBySoftVegetation(2, *material));
    EXPECT_TRUE(PassAllowedBySoftVegetation(-1, *material));
}

TEST_F(ShaderPassHelpersTest, TheReplacementSubShaderIsTheFirstWhoseTagMatches)
{
    const int32_t renderType = ShaderLang::GetTagId("RenderType");
    const int32_t opaque = ShaderLang::GetTagId("Opaque");
    const int32_t transparent = ShaderLang::GetTagId("Transparent");
    const int32_t queue = ShaderLang::GetTagId("Queue");
    Shader& own = MakeShader("Test/Own", "SubShader { Tags { \"RenderType\" = \"Opaque\" } " + Pass() + " }");
    // The matching Opaque sub-shader comes second, so a correct match by tag gives 1 and cannot be
    // mistaken for the default of 0.
    Shader& replacement = MakeShader("Test/Replacement",
                                     "SubShader { Tags { \"RenderType\" = \"Transparent\" } " + Pass() +
                                         " } SubShader { Tags { \"RenderType\" = \"Opaque\" } " + Pass() + " }");
    ASSERT_EQ(replacement.GetRuntimeShader()->GetSubShaderCount(), 2);
    // Never given any text, so it has no sub-shaders to find.
    Shader* empty = CreateObject<Shader>(kMemShader);

    struct Case
    {
        const Shader* replacement;
        // A negative tagValue takes the value from the own shader: for RenderType that is Opaque,
        // which the replacement has at index 1. Queue is missing there, so the search ends with -1
        // before the replacement is looked at.
        int32_t tagKey, tagValue, expected;
    };
    const Case cases[] = {
        {nullptr, renderType, opaque, own.GetActiveSubShaderIndex()},
        {&replacement, -1, -1, 0},
        {&replacement, renderType, -1, 1},
        {&replacement, renderType, transparent, 0},
        {&replacement, renderType, ShaderLang::GetTagId("Cutout"), -1},
        // The own shader has no such tag.
        {&replacement, queue, -1, -1},
        // A replacement without sub-shaders.
        {empty, renderType, opaque, -1},
        {empty, -1, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindReplacementSubShader(own, c.replacement, c.tagKey, c.tagValue), c.expected)
            << c.tagKey << " " << c.tagValue;
}

} // namespace
