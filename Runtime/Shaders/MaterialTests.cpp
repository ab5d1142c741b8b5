/*
 * Exercises a material through its public interface: which setters reach the saved maps, the live
 * sheet or both, what a write and a read preserve, and how holders of the shared data are shielded
 * from later changes. The base fixture starts the name registries and parses one shader for each
 * test, and its ReadBack sends a material through bytes and wakes the result. A derived fixture
 * adds a recording graphics device for the tests of hashes and pass set-up. Objects must be
 * destroyed before the registries, and there also before the device.
 */
#include "Runtime/Shaders/Material.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Hashing/CRC32.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderLang/RuntimeShader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

namespace
{
void RegisterMaterialTestClasses(ClassRegistry& registry)
{
    RegisterSerializeAssetClasses(registry);
    RegisterShaderClasses(registry);
}

// The last brace closes the Shader block itself, so a text that uses this macro opens "Shader ...
// {" and leaves that block open.
#define KV_MATERIAL_TEST_SUBSHADER \
    "SubShader { Pass { Program \"vp\" { SubProgram { \"code\" } } Program \"fp\" { SubProgram { \"\" } } } } }"
// Declares two floats, as the range counts as one, and a colour. Tests rely on the count of two
// and on the defaults 0.5 and 0.25.
const char* const kLitShader =
    "Shader \"Test/Lit\" { Properties { _Shininess (\"S\", Float) = 0.5 _Cutoff (\"C\", Range(0, 1)) = 0.25 "
    "_Color (\"Color\", Color) = (1, 1, 1, 1) } " KV_MATERIAL_TEST_SUBSHADER;
const char* const kTexturedShader =
    "Shader \"Test/Textured\" { Properties { _MainTex (\"T\", 2D) = \"white\" { } } " KV_MATERIAL_TEST_SUBSHADER;
// Shares no property with the lit shader, so a test can tell from the names alone whose sheet a
// material carries.
const char* const kOtherShader =
    "Shader \"Test/Other\" { Properties { _Other (\"O\", Float) = 1 } " KV_MATERIAL_TEST_SUBSHADER;

// Holds the value for the colour space query, whose lambda captures nothing and so reads it from a
// global. The tests use 1 for linear and 0 for gamma.
int32_t g_MaterialTestColorSpace = 0;

class MaterialTest : public ::testing::Test
{
protected:
    // The environment member is constructed before this body runs, so objects can be created here.
    // The registries must start before SetText, which parses property names and tags.
    MaterialTest()
    {
        InitializeFastPropertyNames();
        ShaderLang::InitializeShaderLang();
        m_Shader = CreateObject<Shader>(kMemShader);
        m_Shader->SetText(kLitShader);
    }
    // The query is cleared so that the colour space does not leak into the next test. Objects go
    // while the registries still exist, and the environment, being a member, outlives this body.
    ~MaterialTest() override
    {
        SetActiveColorSpaceQuery(nullptr);
        DestroyAllLiveObjects();
        ShaderLang::CleanupShaderLang();
        CleanupFastPropertyNames();
    }
    // Call this before the material is read or given its shader: the live sheet is converted when
    // it is built, not when it is looked at.
    static void UseColorSpace(int32_t space)
    {
        g_MaterialTestColorSpace = space;
        SetActiveColorSpaceQuery([] { return g_MaterialTestColorSpace; });
    }
    // Writes the material to bytes and reads them into a new object. AwakeFromLoad then builds the
    // live sheet from the shader's defaults and the saved values. The result belongs to the
    // fixture, which destroys it at the end of the test.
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

// Byte offset of the text in the stream, or npos when it is absent. The string is built from a
// range, so zero bytes in the stream do not cut it short.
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
    // The shader declares _Shininess first, so finding _Cutoff earlier in the stream shows that
    // entries are written in order of name, not of declaration.
    EXPECT_LT(Position(bytes, "_Cutoff"), Position(bytes, "_Shininess"));

    Material* loaded = ReadBack(*material);
    EXPECT_EQ(loaded->GetFloat(PropertyNameToId("_Shininess")), 2.0f);
    // Nothing in the test sets _Cutoff: its 0.25 is the shader's default, which became a saved
    // entry when the shader was assigned. That gives the two entries counted below.
    EXPECT_EQ(loaded->GetFloat(PropertyNameToId("_Cutoff")), 0.25f);
    EXPECT_EQ(loaded->GetSavedFloats().size(), 2u);
}

TEST_F(MaterialTest, TheFirstOfTwoSavedEntriesOfOneNameStays)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    // The two names differ in their last character alone, at offset 6. Changing that one byte in
    // the stream makes a duplicate while the stored length of 7 stays right, and the entry with
    // 7.0 still comes first.
    material->SetSavedFloat(PropertyNameToId("_Dupe_A"), 7.0f);
    material->SetSavedFloat(PropertyNameToId("_Dupe_B"), 9.0f);
    std::vector<uint8_t> bytes = WriteRootToBytes(*material);
    // The second name becomes the first: the stream holds one name twice.
    bytes[Position(bytes, "_Dupe_B") + 6] = 'A';
    Material* loaded = CreateObject<Material>(kMemBaseObject);
    ReadRootFromBytes<ReadTransfer>(*loaded, bytes);
    // The material is not woken here, so a read on the main thread must already have turned the
    // names into identifiers.
    const auto& floats = loaded->GetSavedFloats();
    ASSERT_EQ(floats.count(PropertyNameToId("_Dupe_A")), 1u);
    EXPECT_EQ(floats.at(PropertyNameToId("_Dupe_A")), 7.0f);
}

TEST_F(MaterialTest, AColourLoadedInLinearSpaceIsWrittenBackAsSaved)
{
    const int32_t color = PropertyNameToId("_Color");
    Material* source = CreateObject<Material>(kMemBaseObject);
    source->SetShader(m_Shader);
    // Changes the saved map and leaves the live sheet alone, as if the value had come from a file.
    source->SetSavedColor(color, ColorRGBAf(1.0f, 0.5f, 0.0f, 1.0f));
    UseColorSpace(1);
    Material* loaded = ReadBack(*source);
    const ShaderPropertySheet& live = *loaded->GetSharedMaterialData().properties;
    const int32_t offset = live.FindVector(color);
    ASSERT_GE(offset, 0);
    // The live sheet holds the linear value: ((0.5 + 0.055) / 1.055) ^ 2.4 is about 0.2140.
    // GetColor converts it back, hence the small tolerance on the next line.
    EXPECT_NEAR(live.GetVector(offset).y, 0.2140f, 1e-3f);
    EXPECT_NEAR(loaded->GetColor(color).g, 0.5f, 1e-5f);
    // The comparison is exact because the saved value must be written as it was read. Going
    // through the linear sheet and back could change its last bits at each save.
    Material* again = ReadBack(*loaded);
    EXPECT_EQ(again->GetSavedColors().at(color).g, 0.5f);

    // In gamma space nothing is converted, so the same bytes give exactly 0.5 in the live sheet.
    UseColorSpace(0);
    Material* gamma = ReadBack(*source);
    const ShaderPropertySheet& gammaLive = *gamma->GetSharedMaterialData().properties;
    EXPECT_EQ(gammaLive.GetVector(gammaLive.FindVector(color)).y, 0.5f);
}

TEST_F(MaterialTest, AHolderOfTheSharedDataKeepsTheOldValue)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    const int32_t shininess = PropertyNameToId("_Shininess");
    // The extra reference makes the record shared, so SetFloat below must copy it before writing.
    // The held record keeps the default 0.5 while the material moves on to a new one with 4.0.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    material->SetFloat(shininess, 4.0f);
    EXPECT_EQ(held->properties->GetFloat(held->properties->FindFloat(shininess)), 0.5f);
    SharedMaterialData& current = material->GetSharedMaterialData();
    EXPECT_NE(&current, held);
    EXPECT_EQ(current.properties->GetFloat(current.properties->FindFloat(shininess)), 4.0f);
    // Gives back the reference that the acquire took for the test.
    held->Release(kMemMaterial);
}

TEST_F(MaterialTest, KeywordsAreKeptAsSortedText)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    // B is enabled before A, so the expected text shows sorting rather than the order of the
    // calls.
    material->EnableKeyword("MATERIAL_B");
    material->EnableKeyword("MATERIAL_A");
    EXPECT_EQ(material->GetShaderKeywords(), "MATERIAL_A MATERIAL_B");
    // Disabling a keyword that no one enabled must leave the text as it is.
    material->DisableKeyword("MATERIAL_NEVER_SEEN");
    EXPECT_EQ(material->GetShaderKeywords(), "MATERIAL_A MATERIAL_B");
    material->DisableKeyword("MATERIAL_B");
    // The round trip checks both forms: the text that was stored and the live keyword set that is
    // rebuilt from it.
    Material* loaded = ReadBack(*material);
    EXPECT_EQ(loaded->GetShaderKeywords(), "MATERIAL_A");
    EXPECT_TRUE(loaded->GetSharedMaterialData().keywords.IsEnabled(ShaderKeywords::Create("MATERIAL_A")));
}

TEST_F(MaterialTest, WithoutAShaderTheQueueAndPropertiesAreTheDefaultShaders)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    // A custom queue wins over the shader's. Assigning a shader drops it, even when it is the same
    // shader again, and the queue falls back to 2000, as the shader text names no queue.
    material->SetCustomRenderQueue(3100);
    EXPECT_EQ(material->GetActualRenderQueue(), 3100);
    material->SetShader(m_Shader);
    EXPECT_EQ(material->GetActualRenderQueue(), 2000);
    // An undeclared colour is live until the next shader assignment.
    const int32_t extra = PropertyNameToId("_Undeclared");
    material->SetColor(extra, ColorRGBAf(1, 1, 1, 1));
    EXPECT_TRUE(material->HasProperty(extra));
    // The assignment rebuilds the sheet from the shader's defaults and the saved values. The
    // undeclared colour is in neither, so it disappears.
    material->SetShader(m_Shader);
    EXPECT_FALSE(material->HasProperty(extra));
}

TEST_F(MaterialTest, ACopyTakesTheSourcesNameShaderValuesAndSettings)
{
    const int32_t shininess = PropertyNameToId("_Shininess");
    Material* source = Material::CreateMaterial(m_Shader, 0);
    source->SetName("Source");
    source->SetFloat(shininess, 3.0f);
    source->EnableKeyword("COPY_KEYWORD");
    source->SetCustomRenderQueue(2450);
    // The copy takes its hide flags from the argument, not from the source.
    Material* copy = Material::CreateMaterialCopy(*source, 4);
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetShader(), m_Shader);
    EXPECT_EQ(copy->GetHideFlags(), 4u);
    EXPECT_EQ(copy->GetFloat(shininess), 3.0f);
    // The value must arrive in both views: the live one is what passes read, the saved one is what
    // a later write or rebuild starts from.
    EXPECT_EQ(copy->GetSavedFloats().at(shininess), 3.0f);
    EXPECT_EQ(copy->GetShaderKeywords(), "COPY_KEYWORD");
    EXPECT_TRUE(copy->GetSharedMaterialData().keywords.IsEnabled(ShaderKeywords::Create("COPY_KEYWORD")));
    EXPECT_EQ(copy->GetActualRenderQueue(), 2450);
    // A write to the copy must not reach the source, so the two may not go on sharing one record.
    copy->SetFloat(shininess, 5.0f);
    EXPECT_EQ(source->GetFloat(shininess), 3.0f);
}

TEST_F(MaterialTest, CopyingPropertiesKeepsTheMaterialsOwnShader)
{
    const int32_t shininess = PropertyNameToId("_Shininess");
    Shader* other = CreateObject<Shader>(kMemShader);
    other->SetText(kOtherShader);
    Material* source = Material::CreateMaterial(m_Shader, 0);
    source->SetFloat(shininess, 6.0f);
    source->EnableKeyword("TEMPLATE_ON");
    Material* target = Material::CreateMaterial(other, 0);
    ASSERT_TRUE(target->HasProperty(PropertyNameToId("_Other")));
    // The target's live sheet is replaced by the source's, not merged with it. It then has
    // _Shininess, which its own shader does not declare, and loses _Other, which it does.
    target->CopyPropertiesFromMaterial(*source);
    EXPECT_EQ(target->GetShader(), other);
    EXPECT_EQ(target->GetFloat(shininess), 6.0f);
    EXPECT_FALSE(target->HasProperty(PropertyNameToId("_Other")));
    EXPECT_EQ(target->GetSavedFloats(), source->GetSavedFloats());
    EXPECT_EQ(target->GetShaderKeywords(), "TEMPLATE_ON");
    // The hashes were computed for the old values, so the copy has to mark them for recomputation.
    EXPECT_TRUE(target->GetSharedMaterialData().hashesStale);
}

TEST_F(MaterialTest, TheCrcCoversTheShaderKeywordsAndSavedValuesOnly)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    // The bytes in the documented order: shader, keyword words, then each saved map by id.
    uint32_t crc = InitCRC32();
    // Feeds the raw bytes of a value, so the argument's type decides how many bytes enter the sum.
    // The two uint64_t zeros below are 16 bytes, the keyword set with nothing enabled.
    auto feed = [&crc](const auto& value) { crc = UpdateCRC32(crc, &value, sizeof(value)); };
    feed(m_Shader->GetInstanceID());
    feed(uint64_t(0));
    feed(uint64_t(0));
    // The map runs in ascending order of identifier, and the identifier is fed, not the name.
    // Identifiers depend on the order of registration, so this sum is comparable just while the
    // registries live.
    for (const auto& [name, value] : material->GetSavedFloats())
    {
        feed(name);
        feed(value);
    }
    for (const auto& [name, color] : material->GetSavedColors())
    {
        feed(name);
        feed(color);
    }
    // The sum above feeds no texture entries, which is right as long as the lit shader gives the
    // material none.
    ASSERT_TRUE(material->GetSavedTexEnvs().empty());
    EXPECT_EQ(material->ComputeCRC(), FinishCRC32(crc));

    struct Change
    {
        const char* what;
        void (*apply)(Material&);
        bool changesCrc;
    };
    // The changes are applied one after another to the same material, and the sum is taken anew
    // before each, so a row is judged by its own effect. An undeclared live colour gets no saved
    // entry and therefore leaves the sum alone.
    const Change changes[] = {
        {"render queue", [](Material& m) { m.SetCustomRenderQueue(3000); }, false},
        {"an undeclared live colour", [](Material& m) { m.SetColor(PropertyNameToId("_Live"), {1, 0, 0, 1}); }, false},
        {"a saved float", [](Material& m) { m.SetFloat(PropertyNameToId("_Cutoff"), 0.75f); }, true},
        {"a keyword", [](Material& m) { m.EnableKeyword("CRC_KEYWORD"); }, true},
        {"the shader", [](Material& m) { m.SetShader(nullptr); }, true},
    };
    for (const Change& change : changes)
    {
        SCOPED_TRACE(change.what);
        const uint32_t before = material->ComputeCRC();
        change.apply(*material);
        EXPECT_EQ(material->ComputeCRC() != before, change.changesCrc);
    }
}

TEST_F(MaterialTest, ARendererGetsOneCopyOfItsOwnWithTheSuffix)
{
    const int32_t shininess = PropertyNameToId("_Shininess");
    Material* shared = Material::CreateMaterial(m_Shader, 0);
    shared->SetName("Felt");
    shared->SetFloat(shininess, 2.0f);
    // Stand-ins for two renderers: only their instance identifiers count.
    Shader* first = CreateObject<Shader>(kMemShader);
    Shader* second = CreateObject<Shader>(kMemShader);
    // The copy is recognised by the renderer's instance identifier stored in it. Asking again with
    // the copy and the same renderer therefore returns the copy itself, with no second suffix.
    Material* copy = Material::GetInstantiatedMaterial(shared, *first);
    ASSERT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "Felt (Instance)");
    EXPECT_EQ(copy->GetOwnerRendererInstanceID(), first->GetInstanceID());
    EXPECT_EQ(copy->GetShader(), m_Shader);
    EXPECT_EQ(Material::GetInstantiatedMaterial(copy, *first), copy);
    EXPECT_NE(&copy->GetSharedMaterialData(), &shared->GetSharedMaterialData());
    copy->SetFloat(shininess, 8.0f);
    EXPECT_EQ(shared->GetFloat(shininess), 2.0f);
    EXPECT_EQ(shared->GetSavedFloats().at(shininess), 2.0f);

    // The second renderer does not own this copy, so it gets a copy of the copy: the suffix is
    // appended again, and the value is 8, not the 2 of the first material.
    Material* copyOfCopy = Material::GetInstantiatedMaterial(copy, *second);
    EXPECT_STREQ(copyOfCopy->GetName(), "Felt (Instance) (Instance)");
    EXPECT_EQ(copyOfCopy->GetFloat(shininess), 8.0f);
    // Null stands for the default material, which is copied like any other, so a renderer's
    // changes cannot reach the shared default.
    Material* ofDefault = Material::GetInstantiatedMaterial(nullptr, *first);
    EXPECT_EQ(ofDefault->GetShader(), Material::GetDefaultMaterial()->GetShader());
    EXPECT_NE(ofDefault, Material::GetDefaultMaterial());
}

TEST_F(MaterialTest, TextureValuesGoToTheSavedEntryAndTheLiveSheet)
{
    Shader* textured = CreateObject<Shader>(kMemShader);
    textured->SetText(kTexturedShader);
    const int32_t mainTex = PropertyNameToId("_MainTex");
    const int32_t missing = PropertyNameToId("_Missing");
    Material* material = Material::CreateMaterial(textured, 0);
    // Both give the neutral (1, 1, 0, 0): the declared texture from its untouched property, the
    // undeclared one because neither the sheet nor the saved map has it.
    EXPECT_EQ(material->GetTextureScaleAndOffset(mainTex), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(material->GetTextureScaleAndOffset(missing), Vector4f(1, 1, 0, 0));
    EXPECT_EQ(material->GetTexture(missing), nullptr);
    material->SetTextureScaleAndOffset(mainTex, Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    // Component 3 is the y offset, so (2, 3, 0.5, 0.25) becomes (2, 3, 0.5, 0.75). The other three
    // must survive, in the live sheet and in the saved entry.
    material->SetTextureScaleAndOffsetIndexed(mainTex, 3, 0.75f);
    EXPECT_EQ(material->GetTextureScaleAndOffset(mainTex), Vector4f(2, 3, 0.5f, 0.75f));
    EXPECT_EQ(material->GetSavedTexEnvs().at(mainTex).offset, Vector2f(0.5f, 0.75f));
    // Any object stands in for a texture: the saved entry keeps it; the live sheet takes only
    // a texture.
    material->SetTexture(mainTex, m_Shader);
    EXPECT_EQ(material->GetTexture(mainTex), m_Shader);
    material->SetTexture(mainTex, nullptr);
    EXPECT_EQ(material->GetTexture(mainTex), nullptr);

    // A shader reference that resolves to nothing: only the saved entry changes.
    Material* orphan = Material::CreateMaterial(textured, 0);
    // Destroying the shader leaves the material with a reference that resolves to nothing. This
    // also holds for the first material above, which uses the same shader.
    Object::DestroySingle(textured);
    orphan->SetTexture(mainTex, m_Shader);
    EXPECT_EQ(orphan->GetTexture(mainTex), m_Shader);

    // A property no shader names (a font's material keeping its glyph texture): still kept.
    material->SetTexture(missing, m_Shader);
    EXPECT_EQ(material->GetTexture(missing), m_Shader);
}

TEST_F(MaterialTest, IndexedColoursAndMatricesWriteTheLiveSheet)
{
    const int32_t color = PropertyNameToId("_Color");
    const int32_t undeclared = PropertyNameToId("_Tint");
    const int32_t matrix = PropertyNameToId("_Transform");
    Material* material = Material::CreateMaterial(m_Shader, 0);
    // Changes green alone. The other components come from the live colour, the shader's default
    // white, and the whole colour goes to both views.
    material->SetColorIndexed(color, 1, 0.25f);
    EXPECT_EQ(material->GetColor(color), ColorRGBAf(1.0f, 0.25f, 1.0f, 1.0f));
    EXPECT_EQ(material->GetSavedColors().at(color), ColorRGBAf(1.0f, 0.25f, 1.0f, 1.0f));
    // A colour the sheet lacks starts from zero and gets no saved entry.
    material->SetColorIndexed(undeclared, 2, 0.5f);
    EXPECT_EQ(material->GetColor(undeclared), ColorRGBAf(0.0f, 0.0f, 0.5f, 0.0f));
    EXPECT_EQ(material->GetSavedColors().count(undeclared), 0u);

    Matrix4x4f value = Matrix4x4f::identity;
    // This element is 0 in the identity matrix, so the 7 read back later must come from this
    // write.
    value.Get(1, 3) = 7.0f;
    material->SetMatrix(matrix, value);
    ASSERT_TRUE(material->HasProperty(matrix));
    // The sheet is read before the shader is assigned again, as that assignment rebuilds it and
    // drops the matrix, which has no saved entry to return from.
    const ShaderPropertySheet& live = *material->GetSharedMaterialData().properties;
    EXPECT_EQ(live.GetMatrix(live.FindMatrix(matrix)).Get(1, 3), 7.0f);
    // Matrices are not saved: the file does not carry the name.
    EXPECT_EQ(Position(WriteRootToBytes(*material), "_Transform"), std::string::npos);
    material->SetShader(m_Shader);
    EXPECT_FALSE(material->HasProperty(matrix));
}

TEST_F(MaterialTest, AKeywordSetReplacesTheKeywordsAndTheirText)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    // This keyword must vanish below: the given set replaces the old one and is not added to it.
    material->EnableKeyword("SET_OLD");
    ShaderKeywordSet keywords;
    keywords.Enable(ShaderKeywords::Create("SET_B"));
    keywords.Enable(ShaderKeywords::Create("SET_A"));
    // Clearing the mark by hand makes the later check see what the next call does, not what
    // EnableKeyword left behind.
    material->GetSharedMaterialData().hashesStale = false;
    material->SetShaderKeywordSet(keywords);
    EXPECT_EQ(material->GetShaderKeywords(), "SET_A SET_B");
    EXPECT_EQ(material->GetSharedMaterialData().keywords, keywords);
    EXPECT_TRUE(material->GetSharedMaterialData().hashesStale);
    // The same set again changes nothing.
    material->GetSharedMaterialData().hashesStale = false;
    material->SetShaderKeywordSet(keywords);
    EXPECT_FALSE(material->GetSharedMaterialData().hashesStale);
    // A holder of the record keeps the keywords it took.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    // Emptying the set while a holder exists must copy the record first, just as a property change
    // does. The held record therefore still lists SET_A and SET_B.
    material->SetShaderKeywordSet(ShaderKeywordSet{});
    EXPECT_EQ(material->GetShaderKeywords(), "");
    EXPECT_EQ(held->keywords, keywords);
    held->Release(kMemMaterial);
}

TEST_F(MaterialTest, TheShaderInstanceIdentifierIsTheReferenceNotTheFallback)
{
    Material* material = Material::CreateMaterial(m_Shader, 0);
    EXPECT_EQ(material->GetShaderInstanceID(), m_Shader->GetInstanceID());
    // The reference becomes 0 while GetShader falls back to the default shader, whatever that is
    // in this environment, so the two getters disagree on purpose.
    material->SetShader(nullptr);
    EXPECT_EQ(material->GetShaderInstanceID(), 0);
    EXPECT_EQ(material->GetShader(), Shader::GetDefault());
}

TEST_F(MaterialTest, TagsReadFromTheFileAreFoundByTheirIdentifiers)
{
    // A stored material whose tag map holds ("RenderType", "Opaque"): the written form with the
    // pair put in place of its empty tag map, found after a queue that no other field holds.
    Material* material = Material::CreateMaterial(m_Shader, 0);
    // A value to search for in the bytes: the queue is written directly before the tag map, so it
    // marks where the map's count begins.
    const int32_t marker = 0x0BADF00D;
    material->SetCustomRenderQueue(marker);
    std::vector<uint8_t> bytes = WriteRootToBytes(*material);
    const std::string all(bytes.begin(), bytes.end());
    const size_t queue = all.find(std::string(reinterpret_cast<const char*>(&marker), sizeof(marker)));
    ASSERT_NE(queue, std::string::npos);
    // A count of one pair, as four bytes with the lowest first. Each text then follows as its
    // length, its characters and padding.
    std::vector<uint8_t> tags = {1, 0, 0, 0};
    for (const std::string text : {"RenderType", "Opaque"})
    {
        const int32_t length = int32_t(text.size());
        tags.insert(tags.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
        tags.insert(tags.end(), text.begin(), text.end());
        // Pads with zeros to a multiple of four. After "RenderType" the size is 4 + 4 + 10 = 18
        // and grows to 20; after "Opaque" it is 20 + 4 + 6 = 30 and grows to 32.
        tags.resize((tags.size() + 3) & ~size_t(3), 0);
    }
    const auto count = bytes.begin() + std::ptrdiff_t(queue + 4);
    // The four bytes of the empty map's count are replaced by the 32 built above. The stream grows
    // by 28, a multiple of four, so later fields keep their alignment. The erase comes first and
    // hands insert a valid iterator, as it invalidates the old one.
    bytes.insert(bytes.erase(count, count + 4), tags.begin(), tags.end());
    Material* loaded = CreateObject<Material>(kMemBaseObject);
    ReadRootFromBytes<ReadTransfer>(*loaded, bytes);

    EXPECT_EQ(loaded->GetTag(ShaderLang::GetTagId("RenderType")), ShaderLang::GetTagId("Opaque"));
    // A tag that is not in the map gives -1. The material that was written also stays without the
    // tag, as the change was made in its bytes alone.
    EXPECT_EQ(loaded->GetTag(ShaderLang::GetTagId("Queue")), -1);
    EXPECT_EQ(material->GetTag(ShaderLang::GetTagId("RenderType")), -1);
    // Copies take the tags.
    Material* copy = Material::CreateMaterialCopy(*loaded, 0);
    EXPECT_EQ(copy->GetTag(ShaderLang::GetTagId("RenderType")), ShaderLang::GetTagId("Opaque"));
}

TEST_F(MaterialTest, TheMemorySizeCountsTheLiveSheetOnceBuilt)
{
    // Without a shader assignment the sheet is not built yet, so this figure is the object's
    // alone.
    Material* unbuilt = CreateObject<Material>(kMemBaseObject);
    const int64_t objectOnly = unbuilt->GetRuntimeMemorySize();
    Material* material = Material::CreateMaterial(m_Shader, 0);
    const int64_t built = material->GetRuntimeMemorySize();
    // A lower bound, because the memory for the sheet's names and values comes on top of the
    // structure itself.
    EXPECT_GE(built, objectOnly + int64_t(sizeof(ShaderPropertySheet)));
    material->SetMatrix(PropertyNameToId("_Grown"), Matrix4x4f::identity);
    EXPECT_GE(material->GetRuntimeMemorySize(), built + int64_t(sizeof(Matrix4x4f)));
}

TEST_F(MaterialTest, TheEmptyMaterialIsOneHiddenMaterialWithoutShader)
{
    Material* empty = Material::GetEmptyMaterial();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(Material::GetEmptyMaterial(), empty);
    EXPECT_EQ(empty->GetShaderInstanceID(), 0);
    EXPECT_EQ(empty->GetHideFlags(), 61u);
    EXPECT_NE(empty, Material::GetDefaultMaterial());
    // A render node of an empty slot holds its record like any other.
    SharedMaterialData* held = empty->AcquireSharedMaterialData();
    // Acquiring by itself makes no copy: the holder gets the material's own record, and a later
    // change would be what separates them.
    EXPECT_EQ(held, &empty->GetSharedMaterialData());
    held->Release(kMemMaterial);
    // The next call must notice that its material is gone and make another. The new object may
    // take the old address, so the check looks at the shader reference and not at the pointer.
    Object::DestroySingle(empty);
    Material* again = Material::GetEmptyMaterial();
    EXPECT_EQ(again->GetShaderInstanceID(), 0) << "a destroyed empty material is made again";
}

TEST_F(MaterialTest, TheDefaultMaterialTakesTheStandardShaderOnceItCanBeFound)
{
    // Asked before the script mapper exists: the error shader's material (none here).
    Material* early = Material::GetDefaultMaterial();
    ASSERT_NE(early, nullptr);
    // The expectation covers both cases: with a default shader its identifier, without one 0.
    EXPECT_EQ(early->GetShaderInstanceID(), Shader::GetDefault() ? Shader::GetDefault()->GetInstanceID() : 0);
    EXPECT_EQ(early->GetHideFlags(), 61u);

    Shader* standard = CreateObject<Shader>(kMemShader);
    standard->SetText("Shader \"Standard\" { Properties { _Glossiness (\"G\", Float) = 0.5 } "
                      KV_MATERIAL_TEST_SUBSHADER);
    // The default material looks up "Standard" through the mapper in this manager slot. With the
    // slot filled but no such entry, the early material is returned unchanged.
    ScriptMapper* mapper = CreateObject<ScriptMapper>(kMemBaseObject);
    SetManagerAt(kScriptMapperSlot, mapper);
    // A mapper without "Standard" still gives the fallback.
    EXPECT_EQ(Material::GetDefaultMaterial(), early);
    EXPECT_NE(early->GetShader(), standard);
    mapper->AddShader(PPtr<Shader>(standard), "Standard");

    // The existing material is given the shader instead of being replaced, so pointers handed out
    // earlier stay good. Its name and live sheet follow the new shader, which the default 0.5 of
    // _Glossiness shows.
    Material* found = Material::GetDefaultMaterial();
    EXPECT_EQ(found, early) << "holders of the default material keep a valid one";
    EXPECT_EQ(found->GetShader(), standard);
    EXPECT_STREQ(found->GetName(), "Standard");
    EXPECT_EQ(found->GetFloat(PropertyNameToId("_Glossiness")), 0.5f);
    EXPECT_EQ(Material::GetDefaultMaterial(), found);
    // With the mapper gone the lookup could no longer succeed, so the material must keep the
    // shader it already has.
    SetManagerAt(kScriptMapperSlot, nullptr);
    EXPECT_EQ(Material::GetDefaultMaterial()->GetShader(), standard) << "once found it stays";
}

// A shader with a shadow-caster pass whose vertex program reads _Cutoff, and the recording device.
class MaterialHashTest : public MaterialTest
{
protected:
    // The factory member is constructed before this body, so the device created here is the
    // recording one. The rendering API must be chosen first, as the initialisation uses it.
    MaterialHashTest()
    {
        GetGfxDevicePlatform().selectedRenderingAPI = [] { return 3; };
        EXPECT_TRUE(InitializeGfxDevice(0));
    }
    // Runs before the base destructor, so the objects go while the device still exists. Resetting
    // the platform hooks keeps the choice made here out of other tests.
    ~MaterialHashTest() override
    {
        DestroyAllLiveObjects();
        DestroyGfxDevice();
        GetGfxDevicePlatform() = {};
    }
    // Builds a stored shader with two compiled entries: entry 0 serves the fragment program, entry
    // 1 the vertex program. The vertex program lists _Cutoff as its one value, while _Shininess is
    // declared but read by no program.
    Shader* LoadShader(const std::string& pass)
    {
        ShaderLang::ParserSubProgram vertex;
        vertex.gpuProgramType = 5;
        vertex.programText = {'v'};
        vertex.values.push_back({"_Cutoff", 0, 0, 1});
        return LoadStoredShader("Shader \"Test/Shadows\" { Properties { _Cutoff (\"C\", Float) = 0.5 "
                                "_Shininess (\"S\", Float) = 1 } SubShader { " + pass + " } }",
                                {CompiledEntry(5, ""), ShaderLang::EncodeBinarySubProgram(vertex)});
    }
    // The indices refer to the order of the entries in LoadShader: 1 is the vertex program that
    // reads _Cutoff, 0 the fragment program.
    static std::string ProgramPass(const std::string& tags)
    {
        return "Pass { " + tags + " Program \"vp\" { SubProgram { GpuProgramIndex 1 } } "
               "Program \"fp\" { SubProgram { GpuProgramIndex 0 } } }";
    }

    ScopedRecordingGfxDeviceFactory m_Factory;
};

TEST_F(MaterialHashTest, TheShadowCasterHashFollowsOnlyTheValuesItsPassReads)
{
    const int32_t cutoff = PropertyNameToId("_Cutoff");
    const int32_t shininess = PropertyNameToId("_Shininess");
    Material* material =
        Material::CreateMaterial(LoadShader(ProgramPass("Tags { \"LightMode\" = \"ShadowCaster\" }")), 0);
    const int32_t initial = material->GetSharedMaterialData().shadowCasterHash;
    EXPECT_NE(initial, 0);
    // No program of the shadow-caster pass reads this value, so the stored hash stays good. The
    // change to _Cutoff below marks the hashes stale without computing them yet.
    material->SetFloat(shininess, 4.0f);
    EXPECT_FALSE(material->GetSharedMaterialData().hashesStale);
    material->SetFloat(cutoff, 0.9f);
    EXPECT_TRUE(material->GetSharedMaterialData().hashesStale);
    // Acquiring brings the stale hashes up to date first, so a holder gets a hash that fits the
    // values it holds.
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    EXPECT_FALSE(held->hashesStale);
    EXPECT_NE(held->shadowCasterHash, initial);
    material->SetFloat(cutoff, 0.5f);
    held->Release(kMemMaterial);
    // Acquired and released at once for its side effect: the plain getter leaves stale hashes as
    // they are, and acquiring recomputes them. With _Cutoff back at 0.5 the first hash must
    // return.
    material->AcquireSharedMaterialData()->Release(kMemMaterial);
    EXPECT_EQ(material->GetSharedMaterialData().shadowCasterHash, initial) << "the same values give the same hash";

    // Without the LightMode tag the shader has no shadow-caster pass, so there is nothing to hash.
    Material* unshadowed = Material::CreateMaterial(LoadShader(ProgramPass("")), 0);
    EXPECT_EQ(unshadowed->GetSharedMaterialData().shadowCasterHash, 0);
}
TEST_F(MaterialHashTest, APassSetUpCountsOnceAndLeavesTheContextsKeywords)
{
    Shader* shader = LoadShader(ProgramPass(""));
    Material* material = Material::CreateMaterial(shader, 0);
    material->EnableKeyword("PASS_KEYWORD");
    PassApplyContext context;
    context.keywords.Enable(ShaderKeywords::Create("GLOBAL_KEYWORD"));
    // A copy, not a reference, so it still shows the context's keywords as they were before a pass
    // added the material's.
    const ShaderKeywordSet before = context.keywords;
    ShaderLang::Pass& pass = shader->GetRuntimeShader()->GetSubShader(0).GetPass(0);
    struct Case
    {
        const char* name;
        const ChannelAssignments* (*apply)(Material&, PassApplyContext&, ShaderLang::Pass&, Shader&);
    };
    // Both ways of applying a pass must behave alike, so they run through the same checks on one
    // context. Keywords left behind by the first case would also show up in the second.
    const Case cases[] = {
        {"by index", [](Material& m, PassApplyContext& c, ShaderLang::Pass&, Shader&) { return m.SetPass(0, c, 0); }},
        {"with the pass", [](Material& m, PassApplyContext& c, ShaderLang::Pass& p, Shader& s) {
             return m.SetPassWithShader(p, c, s);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Compared as a difference, as the counter runs on across cases. One more call means that
        // applying by index does not count a second time on its way to the pass.
        const int32_t calls = GetGfxDevice().GetFrameStats().setPassCalls;
        EXPECT_NE(c.apply(*material, context, pass, *shader), nullptr);
        EXPECT_EQ(GetGfxDevice().GetFrameStats().setPassCalls, calls + 1);
        EXPECT_EQ(context.keywords, before);
    }
}
} // namespace
