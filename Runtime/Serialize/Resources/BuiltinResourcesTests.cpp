/*
 * Checks the built-in resource directory against a small resource file that the fixture writes
 * into the test's folder and that the built-in path is remapped to. The file holds four objects
 * while the list has 70, so listed, missing and wrongly typed resources can all be asked for. Each
 * test calls BuildList itself, which leaves the state before it testable too.
 */
#include "Runtime/Serialize/Resources/BuiltinResources.h"

#include "Runtime/Serialize/Resources/AssetTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Has to match the text logged by GetResource exactly, since the tests count messages by it.
std::string NotLoadedMessage(const std::string& name)
{
    return "The resource " + name + " could not be loaded from the resource file!";
}

class BuiltinResourcesTest : public AssetTest
{
protected:
    void SetUp() override
    {
        // Runs first because it sets up the environment and the path remapping that the written
        // file relies on.
        AssetTest::SetUp();
        PlayerDataDescription description;
        description.builtinResources = {
            {"Shader", 17, Named("Internal-ErrorShader.shader")},
            {"Material", 10100, Named("Arial.ttf")},
            {"Font", 10102, Named("Arial.ttf")},
            // Listed as a shader, stored as a texture.
            {"Texture2D", 62, Named("Camera-DepthNormalTexture.shader")},
        };
        WriteData(description);
    }

    std::string ResourceFile() const { return BuiltinResources::kResourcePath; }

    // A directory of the test's own, separate from the process-wide one, which only the last test
    // creates.
    BuiltinResources m_Resources;
};
} // namespace

TEST_F(BuiltinResourcesTest, TheListHas70EntriesSortedByNameThenClass)
{
    m_Resources.BuildList();
    EXPECT_TRUE(m_Resources.IsAvailable());
    const auto& entries = m_Resources.GetEntries();
    ASSERT_EQ(entries.size(), 70u);
    for (size_t index = 1; index < entries.size(); ++index)
    {
        const auto& before = entries[index - 1];
        const auto& after = entries[index];
        // The comparison is strict, so it also proves that no pair of name and class occurs twice.
        EXPECT_TRUE(before.name < after.name || (before.name == after.name && before.classID < after.classID))
            << before.name << " / " << after.name;
    }
    // Identifiers are handed out without loading anything.
    for (const auto& entry : entries)
    {
        // Asking again for the same path and local identifier must give the same instance
        // identifier, which is why the two can be compared.
        EXPECT_EQ(entry.instanceID, InstanceIDOf(ResourceFile(), entry.localIdentifier));
        EXPECT_FALSE(IsAlive(entry.instanceID));
    }
    // The content writer stores the built-in objects under the list's identifiers.
    EXPECT_EQ(GetListedResourceIdentifier(kClassID_Shader, "Internal-ErrorShader.shader"), 17);
    EXPECT_EQ(GetListedResourceIdentifier(kClassID_Shader, "UI/UI-Default.shader"), 10770);
    EXPECT_EQ(GetListedResourceIdentifier(kClassID_Texture2D, "Internal-ErrorShader.shader"), -1);
}

TEST_F(BuiltinResourcesTest, AResourceAskedForTwiceIsLoadedOnce)
{
    m_Resources.BuildList();
    Object* first = m_Resources.GetResource(kClassID_Shader, "Internal-ErrorShader.shader");
    ASSERT_NE(first, nullptr);
    // 17 is the local identifier the list gives this shader, so the object came from the expected
    // place in the file.
    EXPECT_EQ(first->GetInstanceID(), InstanceIDOf(ResourceFile(), 17));
    EXPECT_STREQ(first->GetName(), "Internal-ErrorShader.shader");
    EXPECT_TRUE(first->IsPersistent());

    EXPECT_EQ(m_Resources.GetResource(kClassID_Shader, "Internal-ErrorShader.shader"), first);
    dynamic_array<Object*> shaders(kMemTempAlloc);
    FindObjectsOfClass(kClassID_Shader, shaders, false);
    // Equal pointers alone would not reveal an extra copy; a single shader in memory shows that
    // the second request created nothing.
    EXPECT_EQ(shaders.size(), 1u);
}

TEST_F(BuiltinResourcesTest, OneNameUnderTwoClassesGivesTwoObjects)
{
    m_Resources.BuildList();
    Object* material = m_Resources.GetResource(kClassID_Material, "Arial.ttf");
    Object* font = m_Resources.GetResource(kClassID_Font, "Arial.ttf");
    ASSERT_NE(material, nullptr);
    ASSERT_NE(font, nullptr);
    EXPECT_NE(material, font);
    EXPECT_EQ(material->GetClassID(), kClassID_Material);
    EXPECT_EQ(font->GetClassID(), kClassID_Font);
    // The pair is looked up exactly: a base class names no entry.
    LogCapture capture;
    // Both objects could count as named objects, but the list is searched for the exact class, so
    // nothing is found and the error goes into the capture.
    EXPECT_EQ(m_Resources.GetResource(kClassID_NamedObject, "Arial.ttf"), nullptr);
}

TEST_F(BuiltinResourcesTest, WhatCannotBeServedLogsOneErrorAndGivesNull)
{
    m_Resources.BuildList();
    struct Case
    {
        int32_t classID;
        const char* name;
    };
    const Case cases[] = {
        {kClassID_Shader, "No-Such.shader"},
        // Listed, but the file holds a texture there.
        {kClassID_Shader, "Camera-DepthNormalTexture.shader"},
        // Listed, but not in the file.
        {kClassID_Mesh, "Cube.fbx"},
        // Listed under another class.
        {kClassID_Texture2D, "Internal-ErrorShader.shader"},
    };
    for (const Case& c : cases)
    {
        // A new capture for each case starts the counts at zero again.
        LogCapture capture;
        EXPECT_EQ(m_Resources.GetResource(c.classID, c.name), nullptr) << c.name;
        EXPECT_EQ(capture.CountMessage(NotLoadedMessage(c.name)), 1u) << c.name;
        // With the check above, this allows exactly one message: the load underneath must not add
        // one of its own.
        EXPECT_EQ(capture.GetMessages().size(), 1u) << c.name;
    }
}

TEST_F(BuiltinResourcesTest, BeforeTheListIsBuiltOnlyEarlyNamesAreLookedUp)
{
    LogCapture capture;
    // The file does hold this shader, but its name is not among the early ones, so the request
    // ends before any lookup and logs nothing.
    EXPECT_EQ(m_Resources.GetResource(kClassID_Shader, "Internal-ErrorShader.shader"), nullptr);
    EXPECT_TRUE(capture.GetMessages().empty());
    // An early name is looked up, and with no list it is not found.
    EXPECT_EQ(m_Resources.GetResource(kClassID_Shader, "Internal-Halo.shader"), nullptr);
    // The logged error tells this case apart from the silent one above, although both give null.
    EXPECT_EQ(capture.CountMessage(NotLoadedMessage("Internal-Halo.shader")), 1u);
}

TEST_F(BuiltinResourcesTest, DestroyAllDestroysOnlyWhatIsLoadedAndLoadsNothing)
{
    m_Resources.BuildList();
    Object* font = m_Resources.GetResource(kClassID_Font, "Arial.ttf");
    ASSERT_NE(font, nullptr);
    // Taken while the font is alive, as the pointer must not be used after DestroyAll.
    const int32_t fontID = font->GetInstanceID();
    // This shader is in the file but was never requested, so it must not come to life while the
    // list is being destroyed.
    const int32_t shaderID = InstanceIDOf(ResourceFile(), 17);
    const uint32_t liveBefore = GetInstanceIDMap()->Size();

    m_Resources.DestroyAll();
    EXPECT_FALSE(IsAlive(fontID));
    EXPECT_FALSE(IsAlive(shaderID));
    // Exactly one object fewer: the font is gone, nothing was loaded on the way and nothing else
    // was destroyed.
    EXPECT_EQ(GetInstanceIDMap()->Size(), liveBefore - 1);
    EXPECT_TRUE(m_Resources.GetEntries().empty());
}

TEST_F(BuiltinResourcesTest, TheProcessWideDirectoryLivesFromCreationToDestruction)
{
    // Holds only if no earlier test in the process left a directory behind, which is why this one
    // destroys its own.
    EXPECT_EQ(GetBuiltinResources(), nullptr);
    CreateBuiltinResources();
    ASSERT_NE(GetBuiltinResources(), nullptr);
    // Creating the directory does not build its list.
    EXPECT_FALSE(GetBuiltinResources()->IsAvailable());
    DestroyBuiltinResources();
    EXPECT_EQ(GetBuiltinResources(), nullptr);
}
