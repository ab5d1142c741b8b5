/*
 * Checks the byte buffers that GpuProgramParameters fills from property sheets and built-in
 * values, and how ApplyTextureBindings uses them. The fixture registers one parameter set and
 * spreads the values over two sheets and a built-in block, so that the source of a written value
 * can be told from the value itself. ValuesReader then walks the buffer word by word in the order
 * the layout demands: value table, end marker, counted texture list, buffer list, end marker. A
 * read of the wrong size shifts those after it, so the expectations have to stay in layout order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Testing/RecordingGfxDevice/MapPropertySheet.h"
#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

namespace
{
// The numeric order matters: the value table is sorted by identifier, so renumbering these changes
// the order the first test reads. The two absent names resolve to an identifier but are put in no
// sheet, unlike "_NeverResolved", which gets no identifier at all.
enum TestProperty : int32_t
{
    kColor = 1,
    kGlossiness = 2,
    kTransform = 3,
    kMainTex = 4,
    kData = 5,
    kAbsent = 6,
    kAbsentTex = 7,
};

int32_t ResolveTestProperty(const char* name)
{
    const std::pair<const char*, int32_t> names[] = {{"_Color", kColor},     {"_Glossiness", kGlossiness},
                                                     {"_Transform", kTransform}, {"_MainTex", kMainTex},
                                                     {"_Data", kData},       {"_Absent", kAbsent},
                                                     {"_AbsentTex", kAbsentTex}};
    for (const auto& [text, identifier] : names)
        if (std::strcmp(name, text) == 0)
            return identifier;
    // Names outside the table fall through to the built-in lookup. Its result is not checked: -1
    // stays in place if the lookup writes nothing, and it sorts ahead of the other identifiers.
    int32_t identifier = -1;
    FindBuiltinShaderProperty(name, identifier);
    return identifier;
}

using MapSheet = MapPropertySheet;

// Reads a values buffer back.
class ValuesReader
{
public:
    explicit ValuesReader(const std::vector<uint8_t>& values) : m_Values(values) {}
    int32_t Int()
    {
        int32_t value = 0;
        // Copied rather than cast, because the buffer holds plain bytes and promises no alignment
        // for wider types.
        std::memcpy(&value, m_Values.data() + m_At, 4);
        m_At += 4;
        return value;
    }
    std::vector<float> Floats(size_t count)
    {
        std::vector<float> floats(count);
        std::memcpy(floats.data(), m_Values.data() + m_At, count * 4);
        m_At += count * 4;
        return floats;
    }
    size_t Position() const { return m_At; }
    bool AtEnd() const { return m_At == m_Values.size(); }

private:
    const std::vector<uint8_t>& m_Values;
    size_t m_At = 0;
};

// Holds one parameter for each way a value can be found: in the first sheet, in the second, among
// the built-ins, resolved but stored nowhere, and never resolved.
class GpuProgramValuesTests : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeBuiltinShaderParamNames();
        // The resolver has to be in place before a test prepares or copies values, because the
        // parameters below are registered by name only.
        SetShaderPropertyNameResolver(ResolveTestProperty);
        parameters.AddVectorParam(0, 1, 4, "_Color", -1, nullptr);
        parameters.AddVectorParam(1, 1, 1, "_Glossiness", -1, nullptr);
        parameters.AddMatrixParam(2, 1, "_Transform", 4, 4, -1, nullptr);
        parameters.AddVectorParam(6, 1, 4, "kolvi_LODFade", -1, nullptr);
        parameters.AddVectorParam(7, 1, 4, "_Absent", -1, nullptr);
        parameters.AddVectorParam(8, 1, 4, "_NeverResolved", -1, nullptr);
        parameters.AddTextureParam(0, 3, "_MainTex", 2, nullptr);
        parameters.AddTextureParam(1, 4, GetBuiltinTextureName(0), kTextureDimensionAny, nullptr);
        parameters.AddTextureParam(2, 5, "_AbsentTex", 2, nullptr);
        parameters.AddBufferParam(0, "_Data", nullptr, 0, 0);

        // Each property is stored in one place only. The float values used are exact in binary
        // (0.1875 is 3/16), so the tests can compare them with plain equality.
        first.vectors[kColor] = {1.0f, 2.0f, 3.0f, 4.0f};
        first.textures[kMainTex] = {11, 2};
        first.buffers[kData] = 9;
        second.floats[kGlossiness] = 0.5f;
        Matrix4x4f transform;
        // Each element equals its index, so finding 15 in the last one shows that the whole matrix
        // was copied.
        for (int i = 0; i < 16; ++i)
            transform[i] = float(i);
        second.matrices[kTransform] = transform;
        builtins.vectors[kBuiltinVectorLODFade] = {0.25f, 0.1875f, 0.0f, 0.0f};
        builtins.textures[0].texture = 77;
    }
    // The resolver is set through a free function and would outlast the fixture, so it is cleared
    // before other tests run.
    void TearDown() override { SetShaderPropertyNameResolver(nullptr); }

    GpuProgramParameters parameters;
    MapSheet first;
    MapSheet second;
    BuiltinValuesBlock builtins;
};
}  // namespace

// Starts from a buffer that already holds four bytes and a base offset of 100, so appending and
// offset arithmetic are checked along with the contents.
TEST_F(GpuProgramValuesTests, PrepareValuesWritesEveryEntryFromItsSourceAndPatchesTheOthers)
{
    std::vector<uint8_t> values = {0xAA, 0xBB, 0xCC, 0xDD};  // earlier contents stay
    GpuProgramPatchLists patches;
    bool texturesNeedResolve = false;
    parameters.PrepareValues(&first, &second, builtins, values, 100, &patches, texturesNeedResolve);
    EXPECT_EQ(parameters.GetState(), GpuProgramParameters::kStateReady);
    EXPECT_TRUE(texturesNeedResolve);

    // The value table in identifier order: unresolved, _Color, _Glossiness, _Transform, _Absent,
    // the built-in LOD fade.
    ValuesReader reader(values);
    // The four earlier bytes AA BB CC DD read back as one little-endian word.
    EXPECT_EQ(reader.Int(), int32_t(0xDDCCBBAA));
    // The leading word is the entry's place in the sorted table, not the index given at
    // registration: the LOD fade was registered with 6 and is written as 5.
    EXPECT_EQ(reader.Int(), 0);
    EXPECT_EQ(reader.Floats(4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(reader.Int(), 1);
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
    EXPECT_EQ(reader.Int(), 2);
    // A single float still takes a four-float slot, with the rest zero.
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{0.5f, 0.0f, 0.0f, 0.0f}));
    EXPECT_EQ(reader.Int(), 3);
    // The reader is at 68 here: 4 earlier bytes, three entries of 20 and the transform's own
    // number. Taking off the earlier bytes gives 64, so the patch offset expected below is 164,
    // which points at the matrix data and not at its number.
    const size_t transformOffset = reader.Position() - 4;
    EXPECT_EQ(reader.Floats(16)[15], 15.0f);
    EXPECT_EQ(reader.Int(), 4);
    EXPECT_EQ(reader.Floats(4), std::vector<float>(4, 0.0f));
    EXPECT_EQ(reader.Int(), 5);
    EXPECT_EQ(reader.Floats(4), (std::vector<float>{0.25f, 0.1875f, 0.0f, 0.0f}));
    EXPECT_EQ(reader.Int(), kGpuProgramValuesEnd);

    // Textures: the sheet's, the built-in slot's, and none for the one found nowhere.
    EXPECT_EQ(reader.Int(), 3);
    // Each row is the first two arguments of AddTextureParam followed by the texture, 0 when none
    // was found.
    const int32_t expectedTextures[3][3] = {{0, 3, 11}, {1, 4, 77}, {2, 5, 0}};
    for (const auto& texture : expectedTextures)
        for (const int32_t word : texture)
            EXPECT_EQ(reader.Int(), word);
    // Buffers carry no count: pairs of index and buffer run until the end marker.
    EXPECT_EQ(reader.Int(), 0);
    EXPECT_EQ(reader.Int(), 9);
    EXPECT_EQ(reader.Int(), kGpuProgramValuesEnd);
    EXPECT_TRUE(reader.AtEnd());

    // Values from the first sheet get no patch, which is why _Color is missing here and the buffer
    // list ends up empty.
    ASSERT_EQ(patches.floats.size(), 1u);
    EXPECT_EQ(patches.floats[0].source, kPropertyFromSecondSheet);
    ASSERT_EQ(patches.matrices.size(), 1u);
    EXPECT_EQ(patches.matrices[0].name, kTransform);
    // Offsets count from where this call began writing, plus the base.
    EXPECT_EQ(patches.matrices[0].offset, 100u + uint32_t(transformOffset));
    // Three vector entries come from outside the first sheet, two of them found nowhere, yet only
    // two patches are made: one without a source and one for the built-in.
    ASSERT_EQ(patches.vectors.size(), 2u);
    EXPECT_EQ(patches.vectors[0].source, -1);
    EXPECT_EQ(patches.vectors[1].source, kPropertyFromBuiltin);
    ASSERT_EQ(patches.textures.size(), 1u);
    EXPECT_EQ(patches.textures[0].name, int32_t(0xC0000000u));
    EXPECT_EQ(patches.textures[0].unit, 1);
    EXPECT_TRUE(patches.buffers.empty());
}

// With a single sheet and no fallback, properties it lacks are left out instead of being
// zero-filled. Entries that are written keep the numbers PrepareValues gives them, so _Color is
// still 1.
TEST_F(GpuProgramValuesTests, CopyValuesWritesOnlyWhatTheSheetHasInTheSameFormat)
{
    struct Case
    {
        ShaderTextureValue texture;
        int32_t written;
    };
    // The right dimension; null; another dimension than the parameter's.
    for (const Case& c : {Case{{11, 2}, 1}, Case{{0, 2}, 0}, Case{{11, 3}, 0}})
    {
        first.textures[kMainTex] = c.texture;
        std::vector<uint8_t> values;
        parameters.CopyValues(first, values);
        ValuesReader reader(values);
        EXPECT_EQ(reader.Int(), 1);
        EXPECT_EQ(reader.Floats(4), (std::vector<float>{1.0f, 2.0f, 3.0f, 4.0f}));
        EXPECT_EQ(reader.Int(), kGpuProgramValuesEnd);
        EXPECT_EQ(reader.Int(), c.written);
        // Each written texture takes three words. They are skipped so that the buffer list is read
        // from the right place in all three cases.
        for (int32_t i = 0; i < c.written * 3; ++i)
            reader.Int();
        EXPECT_EQ(reader.Int(), 0);
        EXPECT_EQ(reader.Int(), 9);
        EXPECT_EQ(reader.Int(), kGpuProgramValuesEnd);
        EXPECT_TRUE(reader.AtEnd());
    }
}

// Also shows that PrepareValues accepts a null patch list.
TEST_F(GpuProgramValuesTests, TextureBindingsReachTheDeviceOnlyWhenThereAreAny)
{
    RecordingGfxDevice device(kGfxRendererOpenGLES3x);
    std::vector<uint8_t> values;
    bool texturesNeedResolve = false;
    parameters.PrepareValues(&first, &second, builtins, values, 0, nullptr, texturesNeedResolve);
    // The texture list follows the value table: six entries and the end marker.
    const size_t textureList = 6 * 4 + (5 * 16 + 64) + 4;
    const uint8_t* after = ApplyTextureBindings(values.data() + textureList, device, 1);
    // The returned pointer is just past the list, a count word and three 12-byte records, so a
    // caller can go on reading the buffers from there.
    EXPECT_EQ(after, values.data() + textureList + 4 + 3 * 12);
    EXPECT_EQ(device.GetCalls().back(), (RecordedGfxDeviceCall{GfxDeviceCall::SetTextures, 1, 3}));
    EXPECT_EQ(device.GetLastTextureBindings()[1].texture, 77);

    // An empty list is just its zero count: the pointer still moves on by 4, but the device gets
    // no call.
    const int32_t none = 0;
    const size_t calls = device.GetCalls().size();
    EXPECT_EQ(ApplyTextureBindings(reinterpret_cast<const uint8_t*>(&none), device, 0),
              reinterpret_cast<const uint8_t*>(&none) + 4);
    EXPECT_EQ(device.GetCalls().size(), calls);
}
