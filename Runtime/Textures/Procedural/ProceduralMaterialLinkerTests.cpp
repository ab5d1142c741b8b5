/*
 * Links small two-graph packages through the real linker and checks what each pass leaves in the
 * materials: flags, UIDs, input indices, reference counts and logged messages. The fixture builds
 * one archive, tests add materials that share it and change their fields, and Pack links all of
 * them in one pass. Where the result is an image, Compute runs the linked handle and returns a
 * pixel to compare. Materials have to be changed before Pack, and linked UIDs and indices mean
 * something only after it.
 */
#include "Runtime/Textures/Procedural/ProceduralMaterialLinker.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"
#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"
#include "Testing/LogCapture.h"

namespace
{
namespace kit = ProceduralMaterialKit;

constexpr uint32_t kColourInput = 10, kSecondInput = 11, kSizeInput = 13, kSeedInput = 14, kTintInput = 300;
constexpr uint32_t kColourOutput = 100, kSecondOutput = 101, kMossOutput = 200;
// The kit's shift for a UID that is already taken: when Stone is pushed a second time, input 10
// becomes 65546 and output 100 becomes 65636.
constexpr uint32_t kRenameStep = 0x10000;
constexpr int32_t kColourType = 1, kSecondType = 2;
constexpr const char* kInputDescFailed = "Failed to pack procedural materials (InputDescription)";

// "Stone" has two constant colours in 4 x 4 images; "Moss" one colour at the default size.
std::vector<uint8_t> MakePackage()
{
    kit::PackageBuilder builder;
    kit::PackageGraph& stone = builder.AddGraph("Stone");
    // Times 255 these defaults give the bytes the tests expect: 0.2 is 51 and 0.8 is 204, while
    // 0.9 is 229.5 and comes out as 230. The size is a power of two per side, so {2, 2} is 4 x 4.
    stone.inputs = {{kColourInput, "colour", kit::kInputFloat4, kit::FloatBits(0.2f, 0.4f, 0.6f, 0.8f)},
                    {kSecondInput, "second", kit::kInputFloat4, kit::FloatBits(0.9f, 0.1f, 0.0f, 0.3f)},
                    {kSizeInput, "$outputsize", kit::kInputInteger2, {2, 2, 0, 0}},
                    {kSeedInput, "$randomseed", kit::kInputInteger, {0, 0, 0, 0}}};
    stone.outputs = {{kColourOutput, kColourType, kit::Generator::ConstantColour, {kColourInput, 0}},
                     {kSecondOutput, kSecondType, kit::Generator::ConstantColour, {kSecondInput, 0}}};
    kit::PackageGraph& moss = builder.AddGraph("Moss");
    moss.inputs = {{kTintInput, "tint", kit::kInputFloat4, kit::FloatBits(0.0f, 1.0f, 0.0f, 1.0f)}};
    moss.outputs = {{kMossOutput, 1, kit::Generator::ConstantColour, {kTintInput, 0}}};
    return builder.Build();
}

ProceduralMaterialInput MakeInput(const char* name, uint32_t identifier)
{
    ProceduralMaterialInput input;
    input.name = name;
    input.internalIdentifier = identifier;
    return input;
}

// Puts the package UID in the high 32 bits and leaves the low half 0 for the pass to fill. Package
// UID 100 is stored as 0x6400000000.
ProceduralOutputInfo MakeOutput(uint32_t packageUID, int32_t type, int32_t format = kTexFormatRGBA32)
{
    ProceduralOutputInfo output;
    output.textureInstanceID = int32_t(packageUID);
    output.Type = type;
    output.textureFormat = format;
    output.m_Mipmaps = 1;
    output.m_ProceduralTextureUID = uint64_t(packageUID) << 32;
    return output;
}

// The cast keeps the low half, the UID of the shuffled output. It differs in role from
// `sourceUID`, which names the output the shuffle reads from.
uint32_t LinkedUID(const ProceduralOutputInfo& output)
{
    return uint32_t(output.m_ProceduralTextureUID);
}

// Gives up one reference instead of deleting, since materials and linked data may hold the same
// archive data.
struct ArchiveDeleter
{
    void operator()(ProceduralMaterialArchiveData* data) const { data->Release(kMemProceduralMaterialKit); }
};

// Owns the system, the archive data and the materials of one test; the log capture lives as long
// as the fixture, so message counts cover every Pack of the test.
class ProceduralMaterialLinkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        CreateProceduralMaterialSystem();
        m_Archive.reset(KV_NEW(ProceduralMaterialArchiveData, kMemProceduralMaterialKit));
        const std::vector<uint8_t> package = MakePackage();
        m_Archive->m_PackageData.assign(package.begin(), package.end());
    }
    void TearDown() override
    {
        // Materials go first because they hold references to the archive data and to linked data,
        // whose last release needs the system. The system therefore goes last.
        m_Materials.clear();
        m_Archive.reset();
        DestroyProceduralMaterialSystem();
    }

    // The order of the inputs is relied on: tests reach "second", "$outputsize" and "$randomseed"
    // as m_Inputs[1], [2] and [3].
    ProceduralMaterialData& AddStone(std::vector<ProceduralOutputInfo> outputs = {MakeOutput(kColourOutput, kColourType)})
    {
        ProceduralMaterialData& material = Add("Stone");
        material.m_Inputs = {MakeInput("colour", kColourInput), MakeInput("second", kSecondInput),
                             MakeInput("$outputsize", kSizeInput), MakeInput("$randomseed", kSeedInput)};
        material.outputs = std::move(outputs);
        return material;
    }
    ProceduralMaterialData& AddMoss()
    {
        ProceduralMaterialData& material = Add("Moss");
        material.m_Inputs = {MakeInput("tint", kTintInput)};
        material.outputs = {MakeOutput(kMossOutput, 1)};
        return material;
    }
    ProceduralMaterialData& Add(const char* prototype)
    {
        // Each material has its own allocation, so references returned earlier stay valid when the
        // vector grows.
        m_Materials.push_back(std::make_unique<ProceduralMaterialData>());
        ProceduralMaterialData& material = *m_Materials.back();
        material.materialInstanceID = int32_t(m_Materials.size()) * 2;
        material.m_PrototypeName = prototype;
        // Takes a reference of the material's own, next to the one the fixture keeps in
        // `m_Archive`.
        material.HoldPackageData(m_Archive.get());
        return material;
    }
    // Passes the materials in the order they were added, which matters because outputs are
    // selected from the last material back. Calling it again links the same materials anew.
    void Pack()
    {
        std::vector<ProceduralMaterialData*> list;
        for (const auto& material : m_Materials)
            list.push_back(material.get());
        PackProceduralMaterials(list);
    }
    static ProceduralMaterialLinkedData* LinkedOf(const ProceduralMaterialData& material)
    {
        return static_cast<ProceduralMaterialLinkedData*>(material.linkedData);
    }
    // The top-left pixel the material's linked data computes for an output.
    static std::array<uint8_t, 4> Compute(const ProceduralMaterialData& material, const ProceduralOutputInfo& output,
                                          kit::ImageData* description = nullptr)
    {
        kit::Handle* handle = LinkedOf(material)->handle;
        const uint32_t uid = LinkedUID(output);
        // The handle works in steps: the output is queued, the run started, then flushed to its
        // end before the image can be fetched. A failing step is reported but does not stop the
        // helper, and without pixels the result stays all zero.
        EXPECT_EQ(kit::HandlePushOutputs(handle, kit::kPushOutputsFlags, &uid, 1, 0), 0);
        EXPECT_EQ(kit::HandleStart(handle), 0);
        EXPECT_EQ(kit::HandleFlush(handle), 0);
        kit::ImageData image{};
        EXPECT_EQ(kit::HandleGetOutputs(handle, uid, &image), 0);
        std::array<uint8_t, 4> pixel{};
        if (image.pixels)
            std::memcpy(pixel.data(), image.pixels, 4);
        if (description)
            *description = image;
        // The fetched pixels belong to the caller and go back through the system's own free
        // function, after the copy above. In `description` only the size, format and level count
        // may be used afterwards, not the pixel pointer.
        ProceduralMaterialSystem::OnFree(image.pixels);
        return pixel;
    }

    std::unique_ptr<ProceduralMaterialArchiveData, ArchiveDeleter> m_Archive;
    std::vector<std::unique_ptr<ProceduralMaterialData>> m_Materials;
    LogCapture m_Log;
};

TEST_F(ProceduralMaterialLinkerTest, TwoPrototypesOfOneArchiveArePushedOnceAndShareTheLinkedData)
{
    ProceduralMaterialData& stone = AddStone();
    ProceduralMaterialData& moss = AddMoss();
    Pack();
    EXPECT_TRUE(m_Log.GetMessages().empty());
    for (ProceduralMaterialData* material : {&stone, &moss})
    {
        // Masking with both flags checks two things at once: the linked flag is set and the broken
        // one is not.
        EXPECT_EQ(material->m_Flags & (kProceduralLinkedByLastPass | kProceduralBroken), kProceduralLinkedByLastPass);
        EXPECT_EQ(material->linkedData, stone.linkedData);
    }
    // One push: nothing renamed, so the sources are the package UIDs.
    EXPECT_EQ(stone.outputs[0].sourceUID, kColourOutput);
    EXPECT_EQ(moss.outputs[0].sourceUID, kMossOutput);
    EXPECT_EQ(stone.m_Inputs[0].linkedUID, kColourInput);
    ProceduralMaterialLinkedData* linked = LinkedOf(stone);
    // One reference per material; the pass has already given up its own. The pending count is also
    // 2 because nothing here takes the results.
    EXPECT_EQ(linked->GetRefCount(), 2);
    EXPECT_EQ(linked->pendingCount.load(), 2);
    // Without the keep flag the bytes belong to the record itself, so no archive data has to be
    // held for them.
    EXPECT_EQ(linked->packageOwner, nullptr);
    // The marks of the pass are gone.
    EXPECT_FALSE(m_Archive->m_Pushed);
    EXPECT_TRUE(m_Archive->m_SeenNames.empty());
    // Every input maps to the handle's input of its identifier.
    kit::InputDescription description{};
    ASSERT_EQ(kit::HandleGetInputDescription(linked->handle, moss.m_Inputs[0].internalIndex, &description), 0);
    EXPECT_EQ(description.identifier, kTintInput);
    // No alpha source and a grey one assumed: alpha is the red channel.
    EXPECT_EQ(Compute(moss, moss.outputs[0]), (std::array<uint8_t, 4>{0, 255, 0, 0}));
}

TEST_F(ProceduralMaterialLinkerTest, TheSamePrototypeTwiceIsPushedTwiceAndRenamedByTheCallback)
{
    ProceduralMaterialData& first = AddStone();
    ProceduralMaterialData& second = AddStone();
    Pack();
    ASSERT_EQ(second.m_Flags & kProceduralBroken, 0u);
    EXPECT_EQ(first.linkedData, second.linkedData);
    EXPECT_EQ(first.outputs[0].sourceUID, kColourOutput);
    // The second push collides on every UID, and the callback writes the new ones into the
    // material being pushed: 100 + 65536 = 65636. The first material, pushed without a collision,
    // keeps 100.
    EXPECT_EQ(second.outputs[0].sourceUID, kColourOutput + kRenameStep);
    EXPECT_EQ(second.m_Inputs[0].linkedUID, kColourInput + kRenameStep);
    // The package identifiers stay; each material maps to its own copy of the inputs.
    EXPECT_EQ(second.m_Inputs[0].internalIdentifier, kColourInput);
    EXPECT_NE(first.m_Inputs[0].internalIndex, second.m_Inputs[0].internalIndex);
    kit::InputDescription description{};
    ASSERT_EQ(kit::HandleGetInputDescription(LinkedOf(second)->handle, second.m_Inputs[0].internalIndex, &description), 0);
    EXPECT_EQ(description.identifier, kColourInput + kRenameStep);
}

TEST_F(ProceduralMaterialLinkerTest, AMaterialWhoseSelectionFailsIsDroppedAndTheRestLinkTogether)
{
    // The last material's outputs are selected first; the first one then exceeds the link's limit.
    std::vector<ProceduralOutputInfo> many(kit::kMaxSelectedOutputs, MakeOutput(kColourOutput, kColourType));
    // This one has to be added first so that it is selected last: moss and stone have taken two
    // places by then, and a list as long as the whole limit no longer fits.
    ProceduralMaterialData& crowded = AddStone(many);
    ProceduralMaterialData& moss = AddMoss();
    ProceduralMaterialData& stone = AddStone();
    Pack();
    EXPECT_EQ(m_Log.CountMessage("Failed to pack procedural material (kSelectOutput, " +
                                 std::to_string(kit::kErrorTooManyOutputs) + ")"),
              1u);
    EXPECT_NE(crowded.m_Flags & kProceduralBroken, 0u);
    EXPECT_EQ(crowded.linkedData, nullptr);
    ASSERT_NE(stone.linkedData, nullptr);
    EXPECT_EQ(stone.linkedData, moss.linkedData);
    // The refused material holds no reference, so only moss and stone are counted.
    EXPECT_EQ(LinkedOf(stone)->GetRefCount(), 2);
}

TEST_F(ProceduralMaterialLinkerTest, ASingleMaterialKeepingLinkedDataLinksOnceThenReusesTheArchives)
{
    ProceduralMaterialData& material = AddStone();
    material.m_Flags = kProceduralKeepLinkedData;
    Pack();
    ASSERT_TRUE(m_Archive->HasLinkedData("Stone"));
    // The address is kept because comparing pointers, not contents, shows that the second pass
    // used the saved bytes instead of linking again.
    const uint8_t* saved = m_Archive->GetLinkedData("Stone");
    EXPECT_EQ(LinkedOf(material)->data, saved);
    EXPECT_EQ(LinkedOf(material)->packageOwner, m_Archive.get());

    // A second pass would save again (and warn that the archive has it) if it linked.
    material.ReleaseReferences();
    // ReleaseReferences also let go of the package data, so it has to be held again before the
    // next pass.
    material.HoldPackageData(m_Archive.get());
    // Assigning the whole field also clears the linked flag left by the first pass.
    material.m_Flags = kProceduralKeepLinkedData;
    Pack();
    EXPECT_TRUE(m_Log.GetMessages().empty());
    ASSERT_NE(material.linkedData, nullptr);
    EXPECT_EQ(LinkedOf(material)->data, saved);
    // Red is 0.2 * 255 = 51, and with no alpha source and grey assumed it serves as alpha too, in
    // place of the input's own 204.
    EXPECT_EQ(Compute(material, material.outputs[0]), (std::array<uint8_t, 4>{51, 102, 153, 51}));
    // The linked data holds the archive's data that it reads: the test, the material and it.
    EXPECT_EQ(m_Archive->GetRefCount(), 3);
}

TEST_F(ProceduralMaterialLinkerTest, OutputsAreShuffledIntoTheirTexturesLayout)
{
    // One row per layout. With `grey` set, alpha is the source's red, otherwise the source's
    // alpha; an `alphaSource` of 0 means the output itself. Taking alpha from "second" gives 230,
    // inverted 255 - 230 = 25, and 77 when not grey. Inverted green is 255 - 102 = 153.
    struct Case
    {
        const char* what;
        int32_t usageMode;
        int32_t format;
        int32_t alphaSource;
        uint8_t grey;
        uint8_t inverted;
        std::array<uint8_t, 4> pixel;
    };
    // "colour" is (51, 102, 153, 204), "second" (230, 26, 0, 77).
    const Case cases[] = {
        {"normal map from grey and green", 3, kTexFormatRGBA32, 0, 1, 0, {153, 153, 153, 51}},
        {"normal map with inverted green", 4, kTexFormatRGBA32, 0, 1, 0, {51, 153, 153, 204}},
        {"plain with grey alpha of itself", 0, kTexFormatRGBA32, 0, 1, 0, {51, 102, 153, 51}},
        {"plain with its own alpha", 0, kTexFormatRGBA32, 0, 0, 0, {51, 102, 153, 204}},
        {"alpha from another output", 0, kTexFormatRGBA32, kSecondType, 1, 0, {51, 102, 153, 230}},
        {"inverted alpha from another output", 0, kTexFormatRGBA32, kSecondType, 1, 1, {51, 102, 153, 25}},
        {"alpha first", 0, kTexFormatARGB32, kSecondType, 0, 0, {77, 51, 102, 153}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Dropping the previous case's material keeps each pass to a single one; otherwise the
        // same prototype would be pushed again and its UIDs renamed.
        m_Materials.clear();
        ProceduralOutputInfo output = MakeOutput(kColourOutput, kColourType, c.format);
        output.usageMode = c.usageMode;
        output.AlphaSource = c.alphaSource;
        output.AlphaSourceIsGrayscale = c.grey;
        output.m_AlphaSourceIsInverted = c.inverted;
        if (c.alphaSource)
            output.m_AlphaSourceUID = uint64_t(kSecondOutput) << 32;
        ProceduralMaterialData& material = AddStone({output});
        // Before the pass this input is listed as changing output 101 alone. Linking has to add
        // 100 in the cases where its alpha comes from 101, and leave the set as it is in the
        // others.
        material.m_Inputs[1].alteredTexturesUID = {kSecondOutput};
        Pack();
        ASSERT_NE(material.linkedData, nullptr);
        EXPECT_EQ(Compute(material, material.outputs[0]), c.pixel);
        // An input that changes the alpha source changes the output too.
        EXPECT_EQ(material.m_Inputs[1].alteredTexturesUID.count(kColourOutput), c.alphaSource ? 1u : 0u);
    }
}

TEST_F(ProceduralMaterialLinkerTest, OutputsTakeTheKitFormatAndMipmapsOfTheirTexture)
{
    // RGBA32 and ARGB32 share kit format 0: the order of the channels is settled by the shuffle,
    // not by the pixel format.
    const std::pair<int32_t, uint32_t> formats[] = {{kTexFormatDXT1, 1},         {kTexFormatDXT5, 17},
                                                    {kTexFormatPVRTC_RGB4, 7},   {kTexFormatPVRTC_RGBA4, 7},
                                                    {kTexFormatETC_RGB4, 11},    {kTexFormatRGBA32, 0},
                                                    {kTexFormatARGB32, 0},       {kTexFormatRGB24, 0}};
    for (const auto& [format, kitFormat] : formats)
        EXPECT_EQ(GetKitPixelFormat(format), kitFormat) << format;

    ProceduralOutputInfo chain = MakeOutput(kColourOutput, kColourType, kTexFormatPVRTC_RGBA4);
    // Zero asks for the full chain: a 4 x 4 image has levels of 4, 2 and 1 pixels, hence the level
    // count of 3 below.
    chain.m_Mipmaps = 0;
    ProceduralMaterialData& material = AddStone({chain});
    ProceduralMaterialData& refused = AddStone({MakeOutput(kColourOutput, kColourType, kTexFormatDXT5)});
    Pack();
    kit::ImageData image{};
    // The returned bytes are compressed data here rather than a pixel, so only the description is
    // looked at.
    Compute(material, material.outputs[0], &image);
    EXPECT_EQ(image.pixelFormat, kit::kFormatPVRTC4);
    EXPECT_EQ(image.levelCount, 3);
    // This kit computes no DXT5; the material whose shuffle it refuses is broken alone.
    EXPECT_EQ(m_Log.CountMessage("Failed to pack procedural material (ShuffleOutputs, " +
                                 std::to_string(kit::kErrorUnsupportedFormat) + ")"),
              1u);
    EXPECT_NE(refused.m_Flags & kProceduralBroken, 0u);
}

TEST_F(ProceduralMaterialLinkerTest, SizeAndSeedAreFixedAsTruncatedIntegersWithFlag0x20)
{
    ProceduralMaterialData& material = AddStone();
    material.m_Flags = kProceduralFixedSizeAndSeed;
    // Truncation gives 3 and 1, so the image is 2^3 = 8 wide and 2^1 = 2 high. Rounding 3.9 to 4
    // would make it 16 wide.
    material.m_Inputs[2].value.scalar[0] = 3.9f;
    material.m_Inputs[2].value.scalar[1] = 1.2f;
    material.m_Inputs[3].value.scalar[0] = 7.7f;
    Pack();
    ASSERT_NE(material.linkedData, nullptr);
    EXPECT_TRUE(m_Log.GetMessages().empty());
    // Fixed inputs leave the handle, so they map to no index.
    EXPECT_EQ(material.m_Inputs[2].internalIndex, 0xFFFFFFFFu);
    // A fixed input without an index does not count as unmapped: the material above still linked
    // and logged nothing.
    EXPECT_EQ(material.m_Inputs[3].internalIndex, 0xFFFFFFFFu);
    kit::ImageData image{};
    Compute(material, material.outputs[0], &image);
    EXPECT_EQ(image.width, 8);
    EXPECT_EQ(image.height, 2);
}

TEST_F(ProceduralMaterialLinkerTest, StoredSizeAndSeedOutsideTheIntegerRangeAreHeldToIt)
{
    ProceduralMaterialData& material = AddStone();
    material.m_Flags = kProceduralFixedSizeAndSeed;
    // NaN fixes 0 (one pixel); a huge size saturates and the kit caps it at its largest side.
    material.m_Inputs[2].value.scalar[0] = std::numeric_limits<float>::quiet_NaN();
    // Converting a float outside the integer's range is undefined in C++, so the value has to be
    // limited before the cast. The height then ends at the kit's largest side, 4096, while NaN
    // gives 2^0 = 1 for the width.
    material.m_Inputs[2].value.scalar[1] = 1e20f;
    material.m_Inputs[3].value.scalar[0] = -1e30f;
    Pack();
    ASSERT_NE(material.linkedData, nullptr);
    EXPECT_TRUE(m_Log.GetMessages().empty());
    kit::ImageData image{};
    Compute(material, material.outputs[0], &image);
    EXPECT_EQ(image.width, 1);
    EXPECT_EQ(image.height, 4096);
}

TEST_F(ProceduralMaterialLinkerTest, AnInputLeftUnmappedBreaksItsMaterialAlone)
{
    ProceduralMaterialData& unmapped = AddStone();
    // No graph of the package has identifier 999, so the handle offers no input to map this one
    // to. The failure shows only after the link, when the handle already exists.
    unmapped.m_Inputs.push_back(MakeInput("gone", 999));
    ProceduralMaterialData& moss = AddMoss();
    Pack();
    EXPECT_EQ(m_Log.CountMessage(kInputDescFailed), 1u);
    EXPECT_NE(unmapped.m_Flags & kProceduralBroken, 0u);
    EXPECT_EQ(unmapped.linkedData, nullptr);
    ASSERT_NE(moss.linkedData, nullptr);
    // Moss is the only holder: the material that failed at mapping keeps no reference to the
    // shared record.
    EXPECT_EQ(LinkedOf(moss)->GetRefCount(), 1);
}

TEST_F(ProceduralMaterialLinkerTest, IdentifiersMissingFromStoredInputsAreResolvedByTheirIndex)
{
    ProceduralMaterialData& material = AddStone();
    // The engine lists "colour", "second", "$outputsize", "$randomseed" in this order.
    for (uint32_t i = 0; i < material.m_Inputs.size(); ++i)
    {
        // Zero marks an identifier as missing. The indices are reversed so that names and
        // positions disagree: "colour" at position 0 gets index 3, the engine's "$randomseed", and
        // so has to end up with 14 rather than 10.
        material.m_Inputs[i].internalIdentifier = 0;
        material.m_Inputs[i].internalIndex = 3 - i;
    }
    Pack();
    ASSERT_NE(material.linkedData, nullptr);
    EXPECT_EQ(material.m_Inputs[0].internalIdentifier, kSeedInput);
    EXPECT_EQ(material.m_Inputs[3].internalIdentifier, kColourInput);
    // The linked UID starts from the identifier, so identifiers have to be resolved before it is
    // set.
    EXPECT_EQ(material.m_Inputs[0].linkedUID, kSeedInput);
}

TEST_F(ProceduralMaterialLinkerTest, BrokenAndBakedMaterialsAreSkipped)
{
    ProceduralMaterialData& broken = AddStone();
    broken.m_Flags = kProceduralBroken;
    ProceduralMaterialData& baked = AddStone();
    baked.m_LoadingBehavior = kProceduralLoadBakeAndDiscard;
    ProceduralMaterialData& withoutPackage = AddMoss();
    // Dropping the package while the identifier is known lets this material get as far as the
    // push, which then fails.
    withoutPackage.HoldPackageData(nullptr);
    ProceduralMaterialData& unresolved = AddMoss();
    unresolved.HoldPackageData(nullptr);
    // Without an identifier the package is needed earlier, to link it alone and look the inputs
    // up, so this material fails at another step with another message.
    unresolved.m_Inputs[0].internalIdentifier = 0;
    Pack();
    EXPECT_NE(unresolved.m_Flags & kProceduralBroken, 0u);
    EXPECT_EQ(m_Log.CountMessage("Failed to initialize procedural material linker"), 1u);
    EXPECT_EQ(broken.linkedData, nullptr);
    EXPECT_EQ(baked.linkedData, nullptr);
    // A skipped material is left untouched: it is neither marked linked nor broken, so its flags
    // stay 0.
    EXPECT_EQ(baked.m_Flags, 0u);
    EXPECT_NE(withoutPackage.m_Flags & kProceduralBroken, 0u);
    EXPECT_EQ(m_Log.CountMessage("Failed to pack procedural material (LinkerHandlePushAssemblyMemory)"), 1u);
}

TEST_F(ProceduralMaterialLinkerTest, TheLastReferenceForgetsTheBudgetHolderAndNewLinkedDataReplacesTheOld)
{
    ProceduralMaterialData& material = AddStone();
    Pack();
    ProceduralMaterialLinkedData* first = LinkedOf(material);
    ProceduralMaterialSystem& system = *GetProceduralMaterialSystemPtr();
    // The holder is a plain pointer that adds no reference, so the material's reference is the
    // only one left on the record.
    system.SetBudgetHolder(first);
    Pack();
    // The old record's last reference went when the new one took its place, so `first` may be
    // compared here but no longer read.
    EXPECT_NE(LinkedOf(material), first);
    EXPECT_EQ(system.GetBudgetHolder(), nullptr);
    system.SetBudgetHolder(LinkedOf(material));
    // The second way to lose the last reference: the material lets go directly, with no new pass
    // involved.
    material.ReleaseReferences();
    EXPECT_EQ(system.GetBudgetHolder(), nullptr);
}

TEST(ProceduralMemoryBudget, StepsGiveTheirBytes)
{
    // Steps 0 to 2 double from 64 MiB to 256 MiB. The values 5 and -1 check that numbers past
    // either end get the same 1 as setting 4.
    const std::pair<int32_t, uint64_t> steps[] = {{0, 0x4000000}, {1, 0x8000000}, {2, 0x10000000}, {3, 0},
                                                  {4, 1},         {5, 1},         {-1, 1}};
    for (const auto& [step, bytes] : steps)
        EXPECT_EQ(GetProceduralMemoryBudget(step), bytes) << step;
}
} // namespace
