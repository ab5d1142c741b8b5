/*
 * Builds a sound clip with the writer, damages it in one place and compares the field name that
 * ValidateClipCurveData returns with the expected one. A table of cases covers the streamed,
 * dense, constant, binding and humanoid checks, and a second test covers a constant with no curves
 * and then with no clip at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "Runtime/Animation/Constant/ClipValidation.h"
#include "Runtime/Animation/Constant/MuscleClipTestSupport.h"
#include "Runtime/Animation/Constant/SmallClipTestSupport.h"
#include "Runtime/Animation/Constant/StreamedKeys.h"

namespace pelvaro::animation
{
namespace
{
using testing::MuscleClipOwner;

// The shared small clip, which every case damages in one place.
ClipMuscleConstant& MakeSoundClip(MuscleClipOwner& owner)
{
    // The parts come from the owner's allocator, so the returned reference is good only while the
    // owner lives.
    owner.m_MuscleClip = animationwriter::CreateClipMuscleConstant(testing::SmallClipCurves(), owner.allocator);
    return *owner.m_MuscleClip;
}

TEST(ClipValidation, WriterMadeClipIsSoundAndEachDamageNamesItsCheck)
{
    struct Case
    {
        const char* what;
        std::function<void(ClipMuscleConstant&)> damage;
        // Null when the changed clip should still pass.
        const char* fault;
    };
    // The clip has 3 curves, so indices 0 to 2 are valid. A damage may upset later checks too; the
    // name expected is that of the first check to fail.
    const Case cases[] = {
        {"sound", [](ClipMuscleConstant&) {}, nullptr},
        {"a key naming curve 7 of 1",
         [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[kStreamedFrameHeaderWords] = 7; },
         "m_StreamedClip.data"},
        {"a frame cut inside its key",
         [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.m_DataSize = kStreamedFrameHeaderWords + 2; },
         "m_StreamedClip.data"},
        {"a stream without its end frame",
         [](ClipMuscleConstant& c) {
             // One header and one key remain, so the walk ends without having reached a frame at
             // positive infinity.
             c.m_Clip->m_StreamedClip.m_DataSize = kStreamedFrameHeaderWords + kStreamedKeyWords;
         },
         "m_StreamedClip.data"},
        {"a frame claiming 1,000 keys",
         [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data[1] = 1000; }, "m_StreamedClip.data"},
        {"stream words counted but absent",
         [](ClipMuscleConstant& c) { c.m_Clip->m_StreamedClip.data.Set(nullptr); }, "m_StreamedClip.data"},
        {"3 samples for 2 frames of 1 curve",
         [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_SampleArraySize = 3; },
         "m_DenseClip.m_SampleArraySize"},
        {"frames × curves wrapping 32 bits",
         [](ClipMuscleConstant& c) {
             // The product is 2^32, which cut to 32 bits would be 0 and match the sample count of
             // 0 set below.
             c.m_Clip->m_DenseClip.m_FrameCount = 0x10000;
             c.m_Clip->m_DenseClip.m_CurveCount = 0x10000;
             c.m_Clip->m_DenseClip.m_SampleArraySize = 0;
         },
         "m_DenseClip.m_SampleArraySize"},
        {"a negative frame count",
         [](ClipMuscleConstant& c) { c.m_Clip->m_DenseClip.m_FrameCount = -2; }, "m_DenseClip.m_SampleArraySize"},
        {"a constant counted but absent", [](ClipMuscleConstant& c) { c.m_Clip->m_ConstantClip.data.Set(nullptr); },
         "m_ConstantClip.data"},
        {"a binding index past the 3 curves",
         [](ClipMuscleConstant& c) { c.m_Clip->m_Binding->m_ValueArray[1].m_Index = 3; },
         "m_Binding.m_ValueArray.m_Index"},
        {"a humanoid slot on curve 3 of 3", [](ClipMuscleConstant& c) { c.m_IndexArray[13] = 3; }, "m_IndexArray"},
        {"a humanoid slot of -2", [](ClipMuscleConstant& c) { c.m_IndexArray[20] = -2; }, "m_IndexArray"},
        {"the last curve in a humanoid slot", [](ClipMuscleConstant& c) { c.m_IndexArray[0] = 2; }, nullptr},
    };
    for (const Case& test : cases)
    {
        // A fresh owner for each case keeps one damage from reaching the next.
        MuscleClipOwner owner;
        ClipMuscleConstant& constant = MakeSoundClip(owner);
        test.damage(constant);
        const char* fault = ValidateClipCurveData(constant);
        // Null is mapped to a word because a std::string cannot be built from a null pointer.
        EXPECT_EQ(std::string(fault ? fault : "none"), std::string(test.fault ? test.fault : "none")) << test.what;
    }
}

TEST(ClipValidation, ClipWithoutCurvesTakesOnlyEmptyHumanoidSlots)
{
    MuscleClipOwner owner;
    owner.m_MuscleClip = animationwriter::CreateClipMuscleConstant({}, owner.allocator);
    ASSERT_NE(owner.m_MuscleClip, nullptr);
    // Passing with no curves also shows that the writer left each humanoid slot at -1.
    EXPECT_EQ(ValidateClipCurveData(*owner.m_MuscleClip), nullptr);
    owner.m_MuscleClip->m_IndexArray[0] = 0;
    EXPECT_STREQ(ValidateClipCurveData(*owner.m_MuscleClip), "m_IndexArray");
    // A constant read without its clip names no curve either.
    owner.m_MuscleClip->m_Clip.Set(nullptr);
    // Slot 0 still holds 0 here, so the failure comes from the slot loop, which runs with or
    // without a clip.
    EXPECT_STREQ(ValidateClipCurveData(*owner.m_MuscleClip), "m_IndexArray");
    owner.m_MuscleClip->m_IndexArray[0] = -1;
    EXPECT_EQ(ValidateClipCurveData(*owner.m_MuscleClip), nullptr);
}
} // namespace
} // namespace pelvaro::animation
