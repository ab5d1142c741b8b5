#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialTestSupport.h"
#include "Runtime/Textures/Procedural/ProceduralTexture.h"
#include "Testing/LogCapture.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
// Gives the exact bit pattern, so limits can be compared without rounding. Copying the bytes
// avoids reading a float through an integer pointer.
uint32_t Bits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// Stored data of an older material: one size, no mipmap setting and no loading mode.
struct OlderInput
{
    std::string name = "roughness";
    // One flag that reading drops and one that it keeps, so the checked read has to treat the bits
    // separately.
    uint32_t flags = kProceduralInputHinted | kProceduralInputNeverHint;
    // The stored type carries the name of the current input type, as the tree of an older file
    // would.
    static const char* GetTypeString() { return "ProceduralMaterialInput"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(flags, "flags");
    }
};
struct OlderProceduralMaterial
{
    static constexpr const char* kClassName = "ProceduralMaterial";
    std::string m_Name = "bricks";
    // The single size of the older layout. A checked read puts this 10 into both m_Width and
    // m_Height.
    int32_t m_MaximumSize = 10;
    uint32_t m_Flags = kProceduralGenerateAtLoad | kProceduralChangedWhileCaching | kProceduralAnimated;
    std::vector<OlderInput> m_Inputs = {OlderInput()};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The calls below fix both the bytes and the type tree made from this struct, so the two
        // agree as long as they come from the same Transfer.
        transfer.SetVersion(2);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_MaximumSize, "m_MaximumSize");
        transfer.Transfer(m_Flags, "m_Flags");
        transfer.Transfer(m_Inputs, "m_Inputs");
    }
};

// Gives each test its own object environment and makers for bare objects. What the makers return
// has not been woken, so nothing is queued or uploaded until a test asks for it.
class ProceduralMaterialTest : public ::testing::Test
{
protected:
    ProceduralMaterial* Make(const char* name = "")
    {
        ProceduralMaterial* material = CreateObject<ProceduralMaterial>(kMemBaseObject);
        material->SetName(name);
        return material;
    }
    ProceduralTexture* MakeOutput() { return CreateObject<ProceduralTexture>(kMemBaseObject); }
    // A material as an older or a current file leaves it, before the read rules apply.
    ProceduralMaterial* MakeStored()
    {
        ProceduralMaterial* material = Make("slate");
        // These three bits meet different ends: the first is turned into a loading mode on
        // reading, the second is cleared on writing, and the third survives both.
        material->m_Data.m_Flags = kProceduralGenerateAtLoad | kProceduralChangedWhileCaching | kProceduralFrozen;
        material->m_Data.m_LoadingBehavior = kProceduralLoadGenerateAndCache;
        // These values differ from the defaults of a new material (9, 9, true and 42), so a field
        // that reading skips shows up. Width and height also differ from each other, which reveals
        // a swap.
        material->m_Width = 7;
        material->m_Height = 8;
        material->m_GenerateMipmaps = false;
        material->m_AnimationUpdateRate = 17;
        material->m_Data.m_Hash.u64[0] = 0x0102030405060708ull;
        ProceduralMaterialInput input;
        input.name = "tint";
        input.flags = kProceduralInputHinted | kProceduralInputClamp;
        input.value.scalar[2] = 0.5f;
        // Given out of order on purpose: the container is a set, so it comes back as 3, 9.
        input.alteredTexturesUID = {9, 3};
        input.enumValues = {{4, "four"}};
        input.componentLabels = {"r", "g"};
        material->m_Data.m_Inputs.push_back(input);
        // An ID that stands for no object made here; the read test checks just the number of
        // entries.
        material->m_Textures.push_back({123});
        return material;
    }

    // Registers the classes before the test body runs. GoogleTest builds a new fixture for each
    // test, so objects and queued commands are not meant to carry over.
    ObjectModelEnvironment m_Environment{&RegisterProceduralTestClasses};
};

TEST_F(ProceduralMaterialTest, ANewMaterialAndANewInputHoldTheirDefaults)
{
    ProceduralMaterial* material = Make();
    EXPECT_EQ(material->m_Width, 9);
    EXPECT_EQ(material->m_Height, 9);
    EXPECT_TRUE(material->m_GenerateMipmaps);
    EXPECT_EQ(material->m_AnimationUpdateRate, 42);
    EXPECT_EQ(material->GetLoadingMode(), kProceduralLoadGenerate);
    EXPECT_EQ(material->m_Data.m_Flags, 0u);
    EXPECT_FALSE(material->m_Data.m_Hash.IsValid());
    EXPECT_EQ(material->GetClassID(), 185);
    const ProceduralMaterialInput input;
    EXPECT_EQ(input.type, 1);
    EXPECT_EQ(input.flags, 8u);
    // The two patterns are the lowest and the highest finite float, so an input without a set
    // range excludes no finite value.
    EXPECT_EQ(Bits(input.minimum), 0xFF7FFFFFu);
    EXPECT_EQ(Bits(input.maximum), 0x7F7FFFFFu);
    EXPECT_EQ(input.step, 0.0f);
    EXPECT_EQ(input.internalIndex, 0u);
    const ProceduralOutputInfo output;
    EXPECT_EQ(output.AlphaSourceIsGrayscale, 1);
    EXPECT_EQ(output.m_ProceduralTextureUID, 0u);
    Object::DestroySingle(material);
}

// Writes one material and reads it back plainly, through a type tree, and with the bytes swapped.
// All three ways must end in the same state, since the rules for flags and inputs belong to the
// material and not to one kind of reader.
TEST_F(ProceduralMaterialTest, EveryReadKindAppliesTheReadRules)
{
    ProceduralMaterial* written = MakeStored();
    // With no prototype name, the material's own name has to stand in for it, which is why "slate"
    // is expected further down.
    written->m_Data.m_PrototypeName.clear();
    const std::vector<uint8_t> bytes = WriteObjectBytes(*written);
    // Writing leaves "changed while caching" clear in memory.
    EXPECT_EQ(written->m_Data.m_Flags, uint32_t(kProceduralGenerateAtLoad | kProceduralFrozen));
    // ... and so does making the type tree.
    written->m_Data.m_Flags |= kProceduralChangedWhileCaching;
    // The tree comes from the same material as the bytes, so it describes their layout exactly;
    // the checked and the swapped read both depend on that.
    const TypeTree tree = TreeOf(*written);
    EXPECT_EQ(written->m_Data.m_Flags & kProceduralChangedWhileCaching, 0u);
    EXPECT_EQ(written->m_Data.m_PrototypeName, "slate");
    EXPECT_STREQ(tree.Root().Type(), "ProceduralMaterial");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Textures.Array.data").Type(), "PPtr<ProceduralTexture>");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Inputs.Array.data").Type(), "ProceduralMaterialInput");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Inputs.Array.data.alteredTexturesUID").Type(), "set");
    EXPECT_STREQ(tree.Root().FindChildByPath("m_Hash").Type(), "Hash128");
    EXPECT_EQ(tree.Root().FindChildByPath("m_GenerateMipmaps").GetNode().m_ByteSize, 1);
    // A one-byte bool would leave the next field misaligned, so its node has to carry the align
    // flag; the same goes for the string, whose length varies.
    EXPECT_NE(tree.Root().FindChildByPath("m_GenerateMipmaps").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);
    EXPECT_NE(tree.Root().FindChildByPath("m_PrototypeName").GetNode().m_MetaFlag & kMetaAlignAfter, 0u);

    struct Kind
    {
        const char* name;
        std::function<void(ProceduralMaterial&)> read;
    };
    // The lambdas hold bytes and tree by reference, so both must outlive the loop below.
    const std::vector<Kind> kinds = {
        {"read", [&](ProceduralMaterial& m) { ReadObjectBytes<ReadTransfer>(m, bytes); }},
        {"checked", [&](ProceduralMaterial& m) { ReadObjectBytes<CheckedReadTransfer>(m, bytes, 0, nullptr, &tree); }},
        {"swapped", [&](ProceduralMaterial& m) { ReadObjectBytes<SwappedReadTransfer>(m, OtherByteOrder(tree, bytes)); }},
    };
    for (const Kind& kind : kinds)
    {
        // Adds the name of the read kind to a failure message, as the checks are the same for the
        // three kinds.
        SCOPED_TRACE(kind.name);
        ProceduralMaterial* read = Make();
        kind.read(*read);
        // Stored were generate-at-load and frozen. Reading drops the first, keeps the second and
        // adds regenerate-all, so the next generation covers everything.
        EXPECT_EQ(read->m_Data.m_Flags, uint32_t(kProceduralFrozen | kProceduralRegenerateAll));
        EXPECT_EQ(read->GetLoadingMode(), kProceduralLoadGenerateAndCache);
        EXPECT_EQ(read->m_Width, 7);
        EXPECT_EQ(read->m_Height, 8);
        EXPECT_FALSE(read->m_GenerateMipmaps);
        EXPECT_EQ(read->m_AnimationUpdateRate, 17);
        EXPECT_EQ(read->m_Data.m_Hash.u64[0], 0x0102030405060708ull);
        EXPECT_EQ(read->m_Data.m_PrototypeName, "slate");
        // The sizes are asserted and not just expected, because the lines below index into the
        // inputs.
        ASSERT_EQ(read->m_Textures.size(), 1u);
        ASSERT_EQ(read->m_Data.m_Inputs.size(), 1u);
        const ProceduralMaterialInput& input = read->m_Data.m_Inputs[0];
        EXPECT_EQ(input.name, "tint");
        // Stored were hinted and clamp. Hinted is dropped, clamp stays, and apply-next is added so
        // that the value is handed over at the next generation.
        EXPECT_EQ(input.flags, uint32_t(kProceduralInputClamp | kProceduralInputApplyNext));
        EXPECT_EQ(input.value.scalar[2], 0.5f);
        EXPECT_EQ(input.alteredTexturesUID, (std::set<uint32_t>{3, 9}));
        EXPECT_EQ(input.enumValues, (std::vector<ProceduralMaterialEnumItem>{{4, "four"}}));
        EXPECT_EQ(input.componentLabels, (std::vector<std::string>{"r", "g"}));
        Object::DestroySingle(read);
    }
    Object::DestroySingle(written);
}

// Reads the older layout into a current material. Fields that the stored tree lacks must get a
// value from the read rules, and the single size and the old flag bit must be translated.
TEST_F(ProceduralMaterialTest, CheckedReadOfOlderDataTakesItsSizeFlagAndDefaults)
{
    OlderProceduralMaterial older;
    const TypeTree olderTree = StoredTypeTree(older);
    ProceduralMaterial* read = Make();
    // Set against the default first: the true expected below then proves that the read sets the
    // value and does not merely leave it alone.
    read->m_GenerateMipmaps = false;
    ReadObjectBytes<CheckedReadTransfer>(*read, WriteRootToBytes(older), 0, nullptr, &olderTree);
    EXPECT_EQ(read->m_Width, 10);
    EXPECT_EQ(read->m_Height, 10);
    EXPECT_TRUE(read->m_GenerateMipmaps);
    // Bit 0x1 without a stored loading mode: generate at load.
    EXPECT_EQ(read->GetLoadingMode(), kProceduralLoadGenerate);
    // Of the three stored bits only animated remains. Generate-at-load became the loading mode and
    // changed-while-caching is dropped, while regenerate-all is added.
    EXPECT_EQ(read->m_Data.m_Flags, uint32_t(kProceduralAnimated | kProceduralRegenerateAll));
    EXPECT_EQ(read->m_Data.m_PrototypeName, "bricks");
    ASSERT_EQ(read->m_Data.m_Inputs.size(), 1u);
    EXPECT_EQ(read->m_Data.m_Inputs[0].flags, uint32_t(kProceduralInputNeverHint | kProceduralInputApplyNext));
    // The older input stores no type, so the default of a new input stays.
    EXPECT_EQ(read->m_Data.m_Inputs[0].type, 1);

    // Without bit 0x1 the loading mode is nothing at load.
    older.m_Flags = 0;
    // The tree made earlier still fits, as only a value changed and not the layout. The same
    // object is read again: its mode was "generate" before, so "nothing" has to come from this
    // read.
    ReadObjectBytes<CheckedReadTransfer>(*read, WriteRootToBytes(older), 0, nullptr, &olderTree);
    EXPECT_EQ(read->GetLoadingMode(), kProceduralLoadNothing);
    Object::DestroySingle(read);
}

// Links materials whose references are partly dead. A dead reference must be reset to 0 and mark
// the material broken, while the lists keep their length so that indexes still match.
TEST_F(ProceduralMaterialTest, SetupOutputsBreaksOnAMissingTextureOrArchive)
{
    ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    Texture2D* picture = CreateObject<Texture2D>(kMemBaseObject);
    ProceduralTexture* output = MakeOutput();
    ProceduralMaterial* material = Make("m");
    material->m_ProceduralMaterialPackage = archive;
    // The second ID belongs to no object and stands for an output texture that is gone.
    material->m_Textures = {{output->GetInstanceID()}, {987654}};
    ProceduralMaterialInput image;
    image.internalType = kProceduralImageInputKind;
    image.value.texture = picture;
    ProceduralMaterialInput goneImage = image;
    goneImage.value.texture.SetInstanceID(555555);
    // The plain input in the middle is no image, so it gets no entry in textureInputs. Entries 0
    // and 1 there belong to inputs 0 and 2.
    material->m_Data.m_Inputs = {image, ProceduralMaterialInput(), goneImage};
    material->SetupOutputs();
    EXPECT_TRUE(material->IsBroken());
    // The missing texture still takes a slot, so outputs[i] goes with m_Textures[i].
    ASSERT_EQ(material->m_Data.outputs.size(), 2u);
    EXPECT_EQ(material->m_Data.outputs[0].textureInstanceID, output->GetInstanceID());
    EXPECT_EQ(material->m_Textures[1].instanceID, 0);
    EXPECT_EQ(material->m_Data.outputs[1].textureInstanceID, 0);
    ASSERT_EQ(material->m_Data.textureInputs.size(), 2u);
    EXPECT_EQ(material->m_Data.textureInputs[0].textureInstanceID, picture->GetInstanceID());
    EXPECT_EQ(material->m_Data.textureInputs[1].textureInstanceID, 0);
    EXPECT_EQ(material->m_Data.m_Inputs[2].value.texture.GetInstanceID(), 0);
    EXPECT_EQ(material->m_Data.packageData, archive->GetPackageData());

    // A gone archive breaks every loading mode but the baked one.
    Object::DestroySingle(archive);
    for (const int32_t mode : {kProceduralLoadNothing, kProceduralLoadGenerate, kProceduralLoadBakeAndDiscard,
                               kProceduralLoadGenerateAndCache})
    {
        ProceduralMaterial* orphan = Make();
        // The output texture is alive here, so the archive alone can break the material.
        orphan->m_Textures = {{output->GetInstanceID()}};
        orphan->m_ProceduralMaterialPackage.SetInstanceID(424242);
        orphan->m_Data.m_LoadingBehavior = mode;
        orphan->SetupOutputs();
        // The baked mode runs from stored images and can do without the package; the other modes
        // cannot.
        EXPECT_EQ(orphan->IsBroken(), mode != kProceduralLoadBakeAndDiscard) << mode;
        // The dead archive reference is cleared in every mode tried here, including the one that
        // does not count as broken.
        EXPECT_EQ(orphan->m_ProceduralMaterialPackage.GetInstanceID(), 0);
        Object::DestroySingle(orphan);
    }
    Object::DestroySingle(material);
    Object::DestroySingle(picture);
}

// Wakes one material for each loading mode from 0 to 6. Modes 1, 4 and 6 must queue exactly one
// link command and show the material as processing; the others must queue nothing.
TEST_F(ProceduralMaterialTest, LoadingQueuesAGenerationInTheGeneratingModes)
{
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    ASSERT_NE(system, nullptr);
    for (const int32_t mode : {0, 1, 2, 3, 4, 5, 6})
    {
        ProceduralMaterial* material = Make();
        material->m_Data.m_LoadingBehavior = mode;
        material->m_Data.m_Flags = kProceduralAnimated;
        // The test compares the growth of the queue and not its length, so commands left by
        // earlier rounds do not matter.
        const size_t before = system->CountMainListCommands(kProceduralCommandQueueForLink);
        material->AwakeFromLoad(kDefaultAwakeFromLoad);
        const bool generates = mode == 1 || mode == 4 || mode == 6;
        EXPECT_EQ(system->CountMainListCommands(kProceduralCommandQueueForLink) - before, generates ? 1u : 0u) << mode;
        EXPECT_EQ(material->IsProcessing(), generates) << mode;
        EXPECT_EQ(material->m_Data.materialInstanceID, material->GetInstanceID());
        // Kept in a local because it is needed after the material is destroyed.
        const int32_t id = material->GetInstanceID();
        // Being animated does not depend on the loading mode: the flag alone enters the material
        // with the system, and destroying the material must take it out again.
        EXPECT_TRUE(system->IsAnimated(id));
        Object::DestroySingle(material);
        EXPECT_FALSE(system->IsAnimated(id));
    }
}

TEST_F(ProceduralMaterialTest, AFrozenMaterialRefusesAGenerationRequest)
{
    LogCapture log;
    ProceduralMaterial* material = Make("granite");
    // An empty answer means that the request is allowed; otherwise the answer is the message to
    // log.
    EXPECT_EQ(material->CheckNotFrozen("QueueProceduralMaterial"), "");
    material->m_Data.m_Flags |= kProceduralFrozen;
    const std::string expected = "ProceduralMaterial granite has been frozen with FreezeAndReleaseSourceData() and "
                                 "QueueProceduralMaterial() cannot be used anymore.";
    EXPECT_EQ(material->CheckNotFrozen("QueueProceduralMaterial"), expected);
    ProceduralMaterialSystem* system = GetProceduralMaterialSystemPtr();
    // The system makes the same check itself: it must log the message once and queue nothing.
    system->QueueProceduralMaterial(*material, false);
    EXPECT_EQ(system->GetPendingCommands(), 0);
    EXPECT_EQ(log.CountMessage(expected), 1u);
    Object::DestroySingle(material);
}

// A clone takes over the source's settings and points at the same output textures and package data
// instead of copying them. Its flags must record that the textures are shared.
TEST_F(ProceduralMaterialTest, ACloneSharesTexturesAndPackageData)
{
    ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    ProceduralMaterial* source = MakeStored();
    // One flag that the clone must drop and one that it must keep.
    source->m_Data.m_Flags = kProceduralFixedSizeAndSeed | kProceduralAnimated;
    // Differs from the object's name "slate", so a clone that fell back to the name would be
    // noticed.
    source->m_Data.m_PrototypeName = "Stone";
    source->m_ProceduralMaterialPackage = archive;
    ProceduralTexture* output = MakeOutput();
    source->m_Textures = {{output->GetInstanceID()}};
    // Linking the source takes its reference on the package data, which the counts below include.
    source->SetupOutputs();
    ProceduralMaterial* clone = ProceduralMaterial::CreateProceduralClone(*source, *archive);
    EXPECT_EQ(clone->m_Data.m_Flags, uint32_t(kProceduralAnimated | kProceduralClonedTextures | kProceduralKeepLinkedData));
    EXPECT_EQ(clone->m_Textures, source->m_Textures);
    EXPECT_EQ(clone->m_Data.m_PrototypeName, "Stone");
    EXPECT_STREQ(clone->GetName(), "slate (Instance)");
    // The archive merely serves as some live object here; what counts is that the ID of the second
    // argument is recorded as the owner.
    EXPECT_EQ(clone->GetOwnerRendererInstanceID(), archive->GetInstanceID());
    EXPECT_EQ(clone->m_Width, 7);
    EXPECT_EQ(clone->m_AnimationUpdateRate, 17);
    EXPECT_EQ(clone->GetLoadingMode(), kProceduralLoadGenerateAndCache);
    EXPECT_EQ(clone->m_Data.m_Inputs.size(), 1u);
    EXPECT_EQ(clone->m_Data.packageData, archive->GetPackageData());
    // Three holders: the archive, the source and the clone. Destroying the clone brings the count
    // down to 2.
    EXPECT_EQ(archive->GetPackageData()->GetRefCount(), 3);
    ASSERT_EQ(clone->m_Data.outputs.size(), 1u);
    EXPECT_EQ(clone->m_Data.outputs[0].textureInstanceID, output->GetInstanceID());
    Object::DestroySingle(clone);
    EXPECT_EQ(archive->GetPackageData()->GetRefCount(), 2);
    Object::DestroySingle(source);
    Object::DestroySingle(archive);
}

// The label of the first input equals the name of the second. The name must win although the label
// comes earlier in the list, so one pass that took the first match of either kind would return the
// wrong input.
TEST_F(ProceduralMaterialTest, FindInputLooksAtNamesBeforeLabels)
{
    ProceduralMaterial* material = Make();
    ProceduralMaterialInput a, b;
    a.name = "x";
    a.label = "size";
    b.name = "size";
    material->m_Data.m_Inputs = {a, b};
    EXPECT_EQ(material->FindInput("size"), &material->m_Data.m_Inputs[1]);
    EXPECT_EQ(material->FindInput("x"), &material->m_Data.m_Inputs[0]);
    EXPECT_EQ(material->FindInput("none"), nullptr);
    Object::DestroySingle(material);
}

// An alpha source is given by output type, and its UID may lack the upper half that identifies the
// package output. That half is then taken from the output whose Type equals AlphaSource.
TEST_F(ProceduralMaterialTest, AlphaSourcesTakeThePackageHalfOfTheirSource)
{
    ProceduralMaterial* material = Make();
    material->m_Data.outputs.resize(3);
    material->m_Data.outputs[0].Type = 2;
    material->m_Data.outputs[0].m_ProceduralTextureUID = 0x0000000700000011ull;
    material->m_Data.outputs[1].AlphaSource = 2;
    // The upper half is 0, so it is filled from output 0, whose upper half is 7: 0x55 becomes
    // 0x0000000700000055.
    material->m_Data.outputs[1].m_AlphaSourceUID = 0x55;
    material->m_Data.outputs[2].AlphaSource = 2;
    // The upper half is already 9, so the UID must stay as it is.
    material->m_Data.outputs[2].m_AlphaSourceUID = 0x0000000900000000ull;
    material->ResolveAlphaSourceUIDs();
    EXPECT_EQ(material->m_Data.outputs[1].m_AlphaSourceUID, 0x0000000700000055ull);
    EXPECT_EQ(material->m_Data.outputs[2].m_AlphaSourceUID, 0x0000000900000000ull);
    Object::DestroySingle(material);
}

// Releasing gives up the material's share of the package data. As the next link starts from
// nothing, the inputs must be marked to be applied again and the outputs to be generated again.
TEST_F(ProceduralMaterialTest, ReleasingLinkedDataMarksEveryInputAndOutput)
{
    ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    ProceduralMaterial* material = Make();
    material->m_ProceduralMaterialPackage = archive;
    material->m_Textures = {{MakeOutput()->GetInstanceID()}};
    ProceduralMaterialInput input;
    input.flags = kProceduralInputClamp;
    material->m_Data.m_Inputs = {input};
    material->SetupOutputs();
    material->ReleaseLinkedData();
    EXPECT_EQ(material->m_Data.packageData, nullptr);
    // SetupOutputs had raised the count to 2; only the archive's own reference is left.
    EXPECT_EQ(archive->GetPackageData()->GetRefCount(), 1);
    EXPECT_EQ(material->m_Data.m_Inputs[0].flags, uint32_t(kProceduralInputClamp | kProceduralInputApplyNext));
    EXPECT_NE(material->m_Data.m_Flags & kProceduralRegenerateAll, 0u);
    Object::DestroySingle(material);
    Object::DestroySingle(archive);
}

// The archive object and its data have separate lifetimes: a linked material keeps the data alive,
// both the package bytes and the blocks saved under a prototype name.
TEST_F(ProceduralMaterialTest, AMaterialKeepsPackageBytesAndSavedBlocksAfterTheArchiveGoes)
{
    ProceduralMaterialArchive* archive = CreateObject<ProceduralMaterialArchive>(kMemBaseObject);
    ProceduralMaterialArchiveData* data = archive->GetPackageData();
    const uint8_t package[3] = {4, 5, 6};
    data->m_PackageData.assign(package, package + 3);
    const uint8_t linked[2] = {42, 43};
    // Asserted because the saved block is read back near the end.
    ASSERT_TRUE(data->SaveLinkedData("Stone", linked, 2));

    ProceduralMaterial* material = CreateObject<ProceduralMaterial>(kMemBaseObject);
    material->m_ProceduralMaterialPackage = archive;
    material->m_Textures.push_back({MakeOutput()->GetInstanceID()});
    material->SetupOutputs();
    ASSERT_EQ(material->m_Data.packageData, data);
    EXPECT_EQ(data->GetRefCount(), 2);

    // Drops the archive's reference, so the material is the last holder and the raw pointer stays
    // usable.
    Object::DestroySingle(archive);
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(std::vector<uint8_t>(data->m_PackageData.begin(), data->m_PackageData.end()),
              (std::vector<uint8_t>{4, 5, 6}));
    EXPECT_EQ(data->GetLinkedData("Stone")[1], 43);
    // Gives up the last reference; data must not be used after this.
    Object::DestroySingle(material);
}
} // namespace
