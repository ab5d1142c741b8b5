// The text mesh's placement (character size times pixel scale, upwards from the origin or hanging
// below it), its rebuilds, its hand-over to a mesh renderer and the static font's overrides warning; the
// stored forms of the text mesh and the screen text.
#include "Runtime/TextRendering/TextMesh.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/TextRendering/GUIText.h"
#include "Runtime/TextRendering/Testing/TextTestFixture.h"

namespace
{
using TextRenderingPrivate::TextMesh;

constexpr int16_t kUpperLeft = 0;
// Row 2, column 0 of the anchors: 6 / 3 = 2 and 6 % 3 = 0.
constexpr int16_t kLowerLeft = 6;

// Materials and mesh renderers must be registered as well, since the fixture creates the one and
// attaches the other.
void RegisterTextMeshTestClasses(ClassRegistry& registry)
{
    texttest::RegisterTextTestClasses(registry);
    RegisterShaderClasses(registry);
    RegisterRendererClasses(registry);
}

// The constructor body may use the font and the material because members are initialised before it
// runs. The font's values are set directly, so each expected size below is pixels times pixel
// scale times character size.
class TextMeshTest : public texttest::TextTest
{
protected:
    TextMeshTest() : TextTest(&RegisterTextMeshTestClasses)
    {
        // A line 20 high at pixel scale 0.1.
        m_Font.m_LineSpacing = 20.0f;
        m_Font.m_PixelScale = 0.1f;
        m_Font.m_DefaultMaterial = PPtr<Material>(m_Material);
    }
    // A text mesh alone on a new active object (no renderer), woken as the adding does.
    TextMesh& NewTextMesh(const char* text, int16_t anchor)
    {
        Kolvi::GameObject& label = CreateGameObject("Label", {"Transform"});
        std::string error;
        auto* textMesh = static_cast<TextMesh*>(ProduceAndAttachComponent(label, kClassID_TextMesh, error));
        EXPECT_EQ(error, "");
        // Font and anchor come before the text, because SetText does the rebuild and SetAnchor
        // merely stores its value.
        textMesh->SetFont(&m_Font);
        textMesh->SetAnchor(anchor);
        textMesh->SetText(text);
        return *textMesh;
    }
    // Null while the object has no mesh renderer.
    static MeshRenderer* RendererOf(const TextMesh& textMesh)
    {
        return static_cast<MeshRenderer*>(textMesh.GetGameObject().QueryComponentExact(kClassID_MeshRenderer));
    }

    Font& m_Font = MakeGridFont();
    Material* m_Material = CreateObject<Material>(kMemBaseObject);
};

// The height is 20 * 0.1 = 2 and the width 2 * 10 * 0.1 = 2. With y upwards, the upper anchor
// spans -2 to 0 and the lower one 0 to 2.
TEST_F(TextMeshTest, ALineTwentyHighAtPixelScaleOneTenthIsTwoUnitsHangingBelowOrStandingOnTheOrigin)
{
    struct Case
    {
        int16_t anchor;
        float bottom, top;
    };
    const Case cases[] = {{kUpperLeft, -2.0f, 0.0f}, {kLowerLeft, 0.0f, 2.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.anchor);
        TextMesh& textMesh = NewTextMesh("HH", c.anchor);
        Mesh* mesh = textMesh.GetMesh();
        ASSERT_NE(mesh, nullptr);
        const AABB& box = mesh->GetLocalAABB();
        EXPECT_NEAR(box.m_Center.y - box.m_Extent.y, c.bottom, 1e-5f);
        EXPECT_NEAR(box.m_Center.y + box.m_Extent.y, c.top, 1e-5f);
        EXPECT_NEAR(2.0f * box.m_Extent.x, 2.0f, 1e-5f) << "two glyphs 10 wide";
        EXPECT_NEAR(box.m_Center.x - box.m_Extent.x, 0.0f, 1e-5f);

        // The mesh pointer taken above stays in use: a rebuild refills the same mesh. The new
        // height is 20 * 0.1 * 2 = 4.
        textMesh.SetCharacterSize(2.0f);
        EXPECT_NEAR(2.0f * mesh->GetLocalAABB().m_Extent.y, 4.0f, 1e-5f) << "the character size scales";
    }
}

// The layout cache serves as the probe: it is emptied first, so an entry appearing later proves
// that a rebuild took place.
TEST_F(TextMeshTest, SettingTheSameTextAgainDoesNotRebuild)
{
    TextMesh& textMesh = NewTextMesh("HH", kUpperLeft);
    ASSERT_EQ(TextRenderingPrivate::CountTextMeshGeneratorsForTests(), 1u);
    // Entries survive five idle frames, so six are needed to empty the cache.
    m_Frames.frame += 6;
    TextRenderingPrivate::CollectUnusedTextMeshGenerators();
    ASSERT_EQ(TextRenderingPrivate::CountTextMeshGeneratorsForTests(), 0u);

    // A rebuild would have looked its layout up again.
    textMesh.SetText("HH");
    // 1 is the size the text mesh started with, so this too is no change.
    textMesh.SetCharacterSize(1.0f);
    EXPECT_EQ(TextRenderingPrivate::CountTextMeshGeneratorsForTests(), 0u);
    // A different text does rebuild: three glyphs give 3 * 10 * 0.1 = 3 units.
    textMesh.SetText("HHH");
    EXPECT_EQ(TextRenderingPrivate::CountTextMeshGeneratorsForTests(), 1u);
    EXPECT_NEAR(2.0f * textMesh.GetMesh()->GetLocalAABB().m_Extent.x, 3.0f, 1e-5f);
}

// A glyph texture rebuild refreshes every live text mesh, and is spared the search for them
// once there are none.
TEST_F(TextMeshTest, ARefreshRebuildsEachLiveTextMeshAndCountsThemAsTheyComeAndGo)
{
    // Counts are compared with this starting value, so text meshes alive before the test do not
    // matter.
    const int32_t before = TextMesh::LiveCount();
    TextMesh& first = NewTextMesh("HH", kUpperLeft);
    TextMesh& second = NewTextMesh("HHH", kUpperLeft);
    EXPECT_EQ(TextMesh::LiveCount(), before + 2);
    ASSERT_NEAR(2.0f * first.GetMesh()->GetLocalAABB().m_Extent.y, 2.0f, 1e-5f);

    // Written straight into the font, so neither text mesh learns of it until the refresh. The
    // height becomes 20 * 0.2 = 4 and the width of "HHH" 3 * 10 * 0.2 = 6.
    m_Font.m_PixelScale = 0.2f;
    TextRenderingPrivate::RefreshTextMeshes();
    EXPECT_NEAR(2.0f * first.GetMesh()->GetLocalAABB().m_Extent.y, 4.0f, 1e-5f);
    EXPECT_NEAR(2.0f * second.GetMesh()->GetLocalAABB().m_Extent.x, 6.0f, 1e-5f);

    Object::DestroySingle(&first);
    Object::DestroySingle(&second);
    EXPECT_EQ(TextMesh::LiveCount(), before);
    // With no text mesh left nothing asks for a layout again, so the cache must be empty
    // afterwards.
    TextRenderingPrivate::RefreshTextMeshes();
    EXPECT_EQ(TextRenderingPrivate::CountTextMeshGeneratorsForTests(), 0u);
}

// The text mesh is there first, so the renderer can get its mesh only through the notice that a
// component was added. The later steps call the hand-over directly, with a filled slot and then
// with no slot.
TEST_F(TextMeshTest, AMeshRendererAddedLaterGetsTheMeshAndAnEmptyFirstSlotTheFontsMaterial)
{
    TextMesh& textMesh = NewTextMesh("HH", kUpperLeft);
    ASSERT_EQ(RendererOf(textMesh), nullptr);
    std::string error;
    ASSERT_NE(ProduceAndAttachComponent(textMesh.GetGameObject(), kClassID_MeshRenderer, error), nullptr);
    MeshRenderer& renderer = *RendererOf(textMesh);
    EXPECT_EQ(renderer.GetSharedMesh(), textMesh.GetMesh()) << "told by OnDidAddComponent";
    ASSERT_EQ(renderer.GetMaterialCount(), 1);
    EXPECT_EQ(renderer.GetMaterial(0).Dereference(), m_Material) << "its empty first slot takes the font's material";

    // Differs from the font's material, so an overwritten slot would show.
    Material* other = CreateObject<Material>(kMemBaseObject);
    renderer.SetMaterialPPtr(0, PPtr<Material>(other));
    textMesh.ApplyToMeshRenderer();
    EXPECT_EQ(renderer.GetMaterial(0).Dereference(), other) << "a material in the slot stays";
    renderer.SetMaterialCount(0);
    textMesh.ApplyToMeshRenderer();
    EXPECT_EQ(renderer.GetMaterialCount(), 0) << "no slot is added";
}

// Exactly one warning is expected: setting the font and the size does not lay anything out, only
// SetText does. The height stays 20 * 0.1 = 2, because the size of 12 is dropped for a static
// font.
TEST_F(TextMeshTest, AStaticFontWithASizeWarnsThatOverridesNeedADynamicFont)
{
    Kolvi::GameObject& label = CreateGameObject("Label", {"Transform"});
    std::string error;
    auto& textMesh = *static_cast<TextMesh*>(ProduceAndAttachComponent(label, kClassID_TextMesh, error));
    textMesh.SetFont(&m_Font);
    textMesh.SetFontSize(12);
    textMesh.SetText("HH");
    EXPECT_EQ(m_Log.CountMessage("Font size and style overrides are only supported for dynamic fonts."), 1u);
    ASSERT_NE(textMesh.GetMesh(), nullptr);
    EXPECT_NEAR(2.0f * textMesh.GetMesh()->GetLocalAABB().m_Extent.y, 2.0f, 1e-5f) << "the font's own size";
}

TEST_F(TextMeshTest, DestroyingTheTextMeshDestroysItsMesh)
{
    TextMesh& textMesh = NewTextMesh("HH", kUpperLeft);
    // The ID is kept because the text mesh may not be touched once destroyed; looking it up
    // afterwards must find nothing.
    const int32_t mesh = textMesh.GetMesh()->GetInstanceID();
    Object::DestroySingle(&textMesh);
    EXPECT_EQ(PPtr<Mesh>(mesh).Dereference(), nullptr);
}
} // namespace

namespace
{
using TextRenderingPrivate::GUIText;

// Lists the direct children of the root in stored order; fields nested inside them, such as the
// parts of a colour, do not appear.
std::vector<std::string> FieldNames(Object& object)
{
    const TypeTree tree = TreeOf(object);
    std::vector<std::string> names;
    for (TypeTreeCursor child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    return names;
}

// Separate from the fixture above because these tests need no prepared font or material, and their
// objects are created without a game object.
class StoredTextTest : public texttest::TextTest
{
protected:
    StoredTextTest() : TextTest(&RegisterTextMeshTestClasses) {}
};

// Names and order are compared exactly, so renaming, moving or adding a stored field fails here.
// The generated mesh is absent from the list: it is not stored and has to be rebuilt after a load.
TEST_F(StoredTextTest, TheTextMeshStoresItsFieldsInOrderAndReadsThemBack)
{
    TextMesh& written = *CreateObject<TextMesh>(kMemBaseObject);
    written.Reset();
    EXPECT_EQ(FieldNames(written),
              (std::vector<std::string>{"m_GameObject", "m_Text", "m_OffsetZ", "m_CharacterSize", "m_LineSpacing",
                                        "m_Anchor", "m_Alignment", "m_TabSize", "m_FontSize", "m_FontStyle",
                                        "m_RichText", "m_Font", "m_Color"}));
    Font& font = MakeGridFont();
    written.SetFont(&font);
    written.SetText("Hi");
    // This size and the anchor differ from the reset values, so a field lost on the way would be
    // noticed.
    written.SetCharacterSize(2.5f);
    written.SetAnchor(7);
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);

    TextMesh& read = *CreateObject<TextMesh>(kMemBaseObject);
    // Gives the fields defined values before the stored ones are read over them.
    read.Reset();
    ReadObjectBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.GetText(), "Hi");
    EXPECT_EQ(read.GetCharacterSize(), 2.5f);
    EXPECT_EQ(read.GetFont(), &font);
    // Writing the object again also covers fields without a check of their own, such as the
    // anchor.
    EXPECT_EQ(WriteObjectBytes(read), bytes);
}

// The object and enabled fields of the base classes come first, then the text's own. Anchor, pixel
// offset and colour are checked only through the final byte comparison.
TEST_F(StoredTextTest, TheScreenTextStoresItsFieldsAfterTheBehavioursInOrderAndReadsThemBack)
{
    GUIText& written = *CreateObject<GUIText>(kMemBaseObject);
    written.Reset();
    EXPECT_EQ(FieldNames(written),
              (std::vector<std::string>{"m_GameObject", "m_Enabled", "m_Text", "m_Anchor", "m_Alignment",
                                        "m_PixelOffset", "m_LineSpacing", "m_TabSize", "m_Font", "m_Material",
                                        "m_FontSize", "m_FontStyle", "m_Color", "m_PixelCorrect", "m_RichText"}));
    written.SetText("Score");
    written.SetAnchor(4);
    written.SetPixelOffset(Vector2f(3.0f, -2.0f));
    // Four different channel values, so two swapped while reading would change the bytes.
    written.SetColor(ColorRGBA32(10, 20, 30, 40));
    const std::vector<uint8_t> bytes = WriteObjectBytes(written);

    GUIText& read = *CreateObject<GUIText>(kMemBaseObject);
    read.Reset();
    ReadObjectBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.GetText(), "Score");
    EXPECT_EQ(WriteObjectBytes(read), bytes);
}
} // namespace
