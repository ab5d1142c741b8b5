/*
 * Checks that patches take the right value and change only their own bytes. The fixture fills a
 * property sheet and the built-in values with distinct numbers; the tests build small lists over a
 * filler byte, patch them and compare the whole command buffer. A last test covers how a stage's
 * reported offsets become patches of the recording.
 */
#include "Runtime/GfxDevice/Threaded/ThreadedDisplayList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Testing/RecordingGfxDevice/MapPropertySheet.h"

namespace
{
constexpr int32_t kPresent = 1;
// The fixture stores nothing under this name, so every lookup of it fails.
constexpr int32_t kAbsentPropertyIndex = 2;
// The top two bits are 01 for this vector, 10 for the matrix and 11 for the texture; the low bits
// are the indices 3, 2 and 1 that the fixture fills.
constexpr int32_t kBuiltinVector3 = int32_t(0x40000003);
constexpr int32_t kBuiltinMatrix2 = int32_t(0x80000002);
constexpr int32_t kBuiltinTexture1 = int32_t(0xC0000001);
// Bytes the commands hold where no patch writes, so that written zeros show.
constexpr uint8_t kUntouched = 0xAB;

// The patch's dataOffset is a placeholder that the test replaces; expected holds the bytes of the
// value alone, without the commands around it.
struct PatchCase
{
    const char* what;
    DisplayListPatchKind kind;
    DisplayListPatch patch;
    std::vector<uint8_t> expected;
};

template <class T>
std::vector<uint8_t> Bytes(const T& value)
{
    std::vector<uint8_t> bytes(sizeof(T));
    std::memcpy(bytes.data(), &value, sizeof(T));
    return bytes;
}

// The list copies the commands, so the caller's vector stays as it was. The destructor is private:
// the caller gives the list back through Release, with the same memory label used here.
ThreadedDisplayList* MakeList(const std::vector<uint8_t>& commands, const DisplayListPatches& patches)
{
    return KV_NEW(ThreadedDisplayList, kMemGfxDevice, commands.data(), int32_t(commands.size()),
                  std::vector<ThreadedDisplayList*>(), patches, DisplayListShaderState());
}

class ThreadedDisplayListPatches : public testing::Test
{
protected:
    ThreadedDisplayListPatches()
    {
        sheet.floats[kPresent] = 0.5f;
        sheet.vectors[kPresent] = {1.0f, 2.0f, 3.0f, 4.0f};
        Matrix4x4f matrix = Matrix4x4f::identity;
        // One element differs from the identity, so a matrix that was found cannot be mistaken for
        // the default.
        matrix.Get(0, 3) = 9.0f;
        sheet.matrices[kPresent] = matrix;
        sheet.textures[kPresent] = {41, kRenderSurfaceDimension2D};
        sheet.buffers[kPresent] = 17;
        builtins.vectors[3] = {5.0f, 6.0f, 7.0f, 8.0f};
        builtins.matrices[2] = matrix;
        builtins.textures[1].texture = 77;
        sheetMatrix = matrix;
    }

    MapPropertySheet sheet;
    BuiltinValuesBlock builtins;
    Matrix4x4f sheetMatrix;
};

TEST_F(ThreadedDisplayListPatches, EachKindTakesItsValueFromTheSheetOrTheBuiltinsElseItsDefault)
{
    // The texture not found at recording uses a name the sheet does have: its zeros show that the
    // negative valueOffset alone stops the lookup, and that unit 3 and sampler 5 are dropped with
    // it. The absent vector and matrix are the reverse, marked as found at recording but missing
    // at the call, and fall back to their defaults.
    const PatchCase cases[] = {
        {"sheet float", kPatchFloat, {0, kPresent, 0, 0, 0}, Bytes(0.5f)},
        {"absent float", kPatchFloat, {-1, kAbsentPropertyIndex, 0, 0, 0}, Bytes(0.0f)},
        {"built-in float: the vector's first value", kPatchFloat, {3, kBuiltinVector3, 0, 0, 0}, Bytes(5.0f)},
        {"sheet vector", kPatchVector, {0, kPresent, 0, 0, 0}, Bytes(Vector4Values{1.0f, 2.0f, 3.0f, 4.0f})},
        {"absent vector", kPatchVector, {0, kAbsentPropertyIndex, 0, 0, 0}, Bytes(Vector4Values{})},
        {"built-in vector", kPatchVector, {3, kBuiltinVector3, 0, 0, 0}, Bytes(Vector4Values{5.0f, 6.0f, 7.0f, 8.0f})},
        {"sheet matrix", kPatchMatrix, {0, kPresent, 0, 0, 0}, Bytes(sheetMatrix)},
        {"absent matrix", kPatchMatrix, {0, kAbsentPropertyIndex, 0, 0, 0}, Bytes(Matrix4x4f::identity)},
        {"built-in matrix", kPatchMatrix, {2, kBuiltinMatrix2, 0, 0, 0}, Bytes(sheetMatrix)},
        {"sheet texture", kPatchTexture, {0, kPresent, 0, 3, 5}, Bytes(GfxTextureBinding{3, 5, 41})},
        {"texture not found at recording", kPatchTexture, {-1, kPresent, 0, 3, 5}, Bytes(GfxTextureBinding{0, 0, 0})},
        {"built-in texture", kPatchTexture, {1, kBuiltinTexture1, 0, 2, -1}, Bytes(GfxTextureBinding{2, -1, 77})},
        {"sheet buffer", kPatchBuffer, {0, kPresent, 0, 0, 0}, Bytes(int32_t(17))},
        {"absent buffer", kPatchBuffer, {-1, kAbsentPropertyIndex, 0, 0, 0}, Bytes(int32_t(0))},
    };
    for (const PatchCase& patchCase : cases)
    {
        // The value sits 8 bytes into the commands; nothing else may change.
        std::vector<uint8_t> commands(96, kUntouched);
        DisplayListPatches patches;
        DisplayListPatch patch = patchCase.patch;
        patch.dataOffset = 8;
        patches[size_t(patchCase.kind)].push_back(patch);
        std::vector<uint8_t> expected = commands;
        // The rest of the buffer keeps the filler. The largest value, a matrix, ends at 8 + 64 =
        // 72, within the 96 bytes.
        std::copy(patchCase.expected.begin(), patchCase.expected.end(), expected.begin() + 8);

        // In place, as an unthreaded call does it, and through the values a threaded call sends.
        auto* inPlace = MakeList(commands, patches);
        inPlace->PatchInPlace(&sheet, builtins);
        EXPECT_EQ(std::vector<uint8_t>(inPlace->GetCommands(), inPlace->GetCommands() + inPlace->GetSize()), expected)
            << patchCase.what;
        inPlace->Release(kMemGfxDevice);

        // A second list made from the unpatched commands, so that bytes written by the first route
        // cannot hide a failure of this one.
        auto* sent = MakeList(commands, patches);
        // With a single patch the total over all kinds equals that kind's size, which also makes
        // the buffer below exactly large enough.
        ASSERT_EQ(sent->GetPatchValuesSize(), kPatchValueSizes[patchCase.kind]) << patchCase.what;
        std::vector<uint8_t> values(sent->GetPatchValuesSize());
        sent->EvaluatePatches(patchCase.kind, &sheet, builtins, values.data());
        sent->ApplyPatchValues(patchCase.kind, values.data());
        EXPECT_EQ(std::vector<uint8_t>(sent->GetCommands(), sent->GetCommands() + sent->GetSize()), expected)
            << patchCase.what;
        sent->Release(kMemGfxDevice);
    }
}

TEST_F(ThreadedDisplayListPatches, NoSheetGivesTheDefaultsAndAValueOutsideTheCommandsIsNotWritten)
{
    std::vector<uint8_t> commands(80, kUntouched);
    DisplayListPatches patches;
    patches[kPatchMatrix].push_back({0, kPresent, 0, 0, 0});
    // These 16 bytes would end at 88 in a buffer of 80, so the patch is skipped whole; not even
    // the 8 bytes that would fit are written.
    patches[kPatchVector].push_back({0, kPresent, 72, 0, 0});
    auto* list = MakeList(commands, patches);
    list->PatchInPlace(nullptr, builtins);
    std::vector<uint8_t> expected = Bytes(Matrix4x4f::identity);
    // Extends the 64 bytes of the identity with 16 of filler, which covers the tail where the
    // vector patch begins.
    expected.resize(commands.size(), kUntouched);
    EXPECT_EQ(std::vector<uint8_t>(list->GetCommands(), list->GetCommands() + list->GetSize()), expected);
    list->Release(kMemGfxDevice);
}

TEST(ThreadedDisplayList, PatchesOfAStageLandAtItsValuesInTheRecording)
{
    GpuProgramPatchLists reported;
    reported.vectors.push_back({kPropertyFromSecondSheet, kPresent, 20, 0, 0, 0});
    // A source of -1 is neither the built-ins nor the second sheet, so the patch must be marked as
    // not found.
    reported.floats.push_back({-1, kAbsentPropertyIndex, 4, 0, 0, 0});
    reported.textures.push_back({kPropertyFromBuiltin, kBuiltinTexture1, 40, 3, 1, 0});
    DisplayListPatches patches;
    AddDisplayListPatches(patches, reported, 100);
    // Stops the test before an empty list is indexed.
    ASSERT_EQ(patches[kPatchVector].size(), 1u);
    // The stage's values start at 100 in the recording and this one lies 20 into them.
    EXPECT_EQ(patches[kPatchVector][0].dataOffset, 120);
    EXPECT_EQ(patches[kPatchVector][0].valueOffset, 0);
    ASSERT_EQ(patches[kPatchFloat].size(), 1u);
    EXPECT_EQ(patches[kPatchFloat][0].valueOffset, -1);
    EXPECT_EQ(patches[kPatchFloat][0].dataOffset, 104);
    ASSERT_EQ(patches[kPatchTexture].size(), 1u);
    // The built-in's index, taken from the low bits of its name.
    EXPECT_EQ(patches[kPatchTexture][0].valueOffset, 1);
    EXPECT_EQ(patches[kPatchTexture][0].bindingWord1, 3);
    EXPECT_EQ(patches[kPatchTexture][0].bindingWord2, 1);
}
}  // namespace
