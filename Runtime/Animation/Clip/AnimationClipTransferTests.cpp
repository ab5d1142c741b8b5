/*
 * Writes clips to bytes and reads them back through the plain, checked and byte-swapped kinds,
 * then walks them for type trees and references, so that the stored layout and the conversions
 * made on reading stay fixed. Fill sets the values and ExpectSameClip looks for several of them as
 * literals, so the two have to change together. The checked reads and OtherByteOrder interpret the
 * bytes through a type tree, which therefore has to be taken from a clip of the same layout.
 * OlderClip plays the part of earlier stored versions, and RecordingRemap logs the references a
 * remap walk reaches. Offsets and sizes are written as sums or plain numbers, so a field added,
 * moved or padded differently fails here.
 */
#include "Runtime/Animation/Clip/AnimationClip.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Constant/PathHash.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Evaluation/ValueNames.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/RemapTransfer.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
struct AnimationClipTransferTest : ::testing::Test
{
    // A destructor's body runs before the members are destroyed, so the clips go while the
    // environment is still in place.
    ~AnimationClipTransferTest() override { DestroyAllLiveObjects(); }
    // The caller gets a reference and does not delete it: the clip lives until the fixture
    // destroys all live objects.
    AnimationClip& NewClip() { return *CreateObject<AnimationClip>(kMemAnimation); }

    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
};

// An empty key list is fine: begin and end are then the same pointer and the curve gets no keys,
// as Fill's "S" curve does.
template <class Value>
TransformCurve<Value> TransformCurveOf(const char* path, const std::vector<KeyframeTpl<Value>>& keys)
{
    TransformCurve<Value> curve;
    curve.path = path;
    curve.curve.Assign(keys.data(), keys.data() + keys.size());
    return curve;
}

KeyframeTpl<Quaternionf> RotationKey(float time, Quaternionf value, Quaternionf in, Quaternionf out)
{
    KeyframeTpl<Quaternionf> key(time, value);
    key.inSlope = in;
    key.outSlope = out;
    return key;
}

// A clip with something in every field.
void Fill(AnimationClip& clip)
{
    // The fixed offsets in the tests rest on this name having exactly four characters, which need
    // no padding. A longer name would move every field after it.
    clip.SetName("Wave");
    clip.m_SampleRate = 30;
    clip.m_WrapMode = 2;
    clip.m_Legacy = true;
    clip.m_UseHighQualityCurve = false;
    clip.m_Bounds = AABB{Vector3f(1, 2, 3), Vector3f(0.5f, 0.25f, 4)};
    // The second key's in and out slopes differ, so a read that mixed them up would show. Across
    // both keys the slope components run from -1 to 0.5, the range the compressed test takes its
    // tolerance from.
    clip.m_RotationCurves = {TransformCurveOf<Quaternionf>(
        "Arm", {RotationKey(0.0f, Quaternionf(0, 0, 0, 1), Quaternionf(0.5f, 0, 0, 0), Quaternionf(0.5f, 0, 0, 0)),
                RotationKey(0.5f, Quaternionf(0, 0.6f, 0, 0.8f), Quaternionf(0, 0.25f, 0, 0), Quaternionf(0, -1, 0, 0))})};
    KeyframeTpl<Vector3f> position(0.25f, Vector3f(1, 2, 3));
    position.inSlope = Vector3f(4, 5, 6);
    clip.m_PositionCurves = {TransformCurveOf<Vector3f>("Arm/Hand", {position})};
    clip.m_EulerCurves = {TransformCurveOf<Vector3f>("E", {KeyframeTpl<Vector3f>(1, Vector3f(9, 8, 7))})};
    clip.m_ScaleCurves = {TransformCurveOf<Vector3f>("S", {})};
    FloatCurve floats;
    floats.path = "Arm";
    floats.attribute = "m_Intensity";
    floats.classID = 108;
    // The references in this function have different IDs (77, 55, 66, 88 and 99), so the reference
    // walk can tell from an ID alone which field it reached and in what order.
    floats.script.instanceID = 77;
    const Keyframe keys[] = {Keyframe(0, 1), Keyframe(2, 3)};
    floats.curve.Assign(keys, keys + 2);
    clip.m_FloatCurves = {floats};
    PPtrCurve references;
    references.path = "Body";
    references.attribute = "m_Sprite";
    references.classID = 212;
    references.curve.push_back(PPtrKeyframe{0.5f, PPtr<Object>(55)});
    references.script.instanceID = 66;
    clip.m_PPtrCurves = {references};
    AnimationEvent event;
    event.time = 0.75f;
    event.functionName = "Step";
    event.intParameter = 3;
    clip.m_Events = {event};
    // No muscle clip is set here, so a checked read has no values to derive bindings from and this
    // one stays alone. ExpectSameClip relies on that when it asks for exactly one.
    GenericBinding binding;
    binding.path = 11;
    binding.attribute = 22;
    binding.script = PPtr<Object>(88);
    binding.classID = 108;
    binding.customType = 25;
    clip.m_ClipBindingConstant.genericBindings.push_back(binding);
    clip.m_ClipBindingConstant.pptrCurveMapping.push_back(PPtr<Object>(99));
}

template <class Value>
void ExpectSameKeys(const AnimationCurveTpl<Value>& a, const AnimationCurveTpl<Value>& b, const char* what)
{
    // The count has to match before the loop, since the loop's bound comes from the first curve
    // and the same index is used on the second. A failed ASSERT leaves only this helper; the
    // calling test goes on.
    ASSERT_EQ(a.GetKeyCount(), b.GetKeyCount()) << what;
    // Whole keys are compared as bytes, so the time, the value and both slopes must match bit for
    // bit. This suits uncompressed curves only; packed rotations come back merely close.
    for (int32_t i = 0; i < a.GetKeyCount(); ++i)
        EXPECT_EQ(0, std::memcmp(&a.GetKey(i), &b.GetKey(i), sizeof(a.GetKey(i)))) << what << " key " << i;
}

void ExpectSameClip(const AnimationClip& read, const AnimationClip& written, const char* what)
{
    EXPECT_STREQ(read.GetName(), written.GetName()) << what;
    EXPECT_EQ(read.m_SampleRate, written.m_SampleRate) << what;
    EXPECT_EQ(read.m_WrapMode, written.m_WrapMode) << what;
    EXPECT_EQ(read.m_Legacy, written.m_Legacy) << what;
    EXPECT_EQ(read.m_UseHighQualityCurve, written.m_UseHighQualityCurve) << what;
    EXPECT_EQ(read.m_Bounds.m_Extent.z, written.m_Bounds.m_Extent.z) << what;
    // The size checks that are ASSERTs guard the indexing after them: a list that came back empty
    // ends the comparison instead of being read out of bounds.
    ASSERT_EQ(read.m_RotationCurves.size(), 1u) << what;
    EXPECT_EQ(read.m_RotationCurves[0].path, "Arm") << what;
    ExpectSameKeys(read.m_RotationCurves[0].curve, written.m_RotationCurves[0].curve, what);
    ASSERT_EQ(read.m_PositionCurves.size(), 1u) << what;
    EXPECT_EQ(read.m_PositionCurves[0].path, "Arm/Hand") << what;
    ExpectSameKeys(read.m_PositionCurves[0].curve, written.m_PositionCurves[0].curve, what);
    ExpectSameKeys(read.m_EulerCurves.at(0).curve, written.m_EulerCurves[0].curve, what);
    EXPECT_EQ(read.m_ScaleCurves.size(), 1u) << what;
    ASSERT_EQ(read.m_FloatCurves.size(), 1u) << what;
    EXPECT_EQ(read.m_FloatCurves[0].attribute, "m_Intensity") << what;
    EXPECT_EQ(read.m_FloatCurves[0].classID, 108) << what;
    ExpectSameKeys(read.m_FloatCurves[0].curve, written.m_FloatCurves[0].curve, what);
    ASSERT_EQ(read.m_PPtrCurves.size(), 1u) << what;
    EXPECT_EQ(read.m_PPtrCurves[0].attribute, "m_Sprite") << what;
    ASSERT_EQ(read.m_PPtrCurves[0].curve.size(), 1u) << what;
    EXPECT_EQ(read.m_PPtrCurves[0].curve[0].time, 0.5f) << what;
    EXPECT_EQ(read.m_PPtrCurves[0].curve[0].value.GetInstanceID(), 55) << what;
    EXPECT_EQ(read.m_PPtrCurves[0].script.instanceID, 66) << what;
    ASSERT_EQ(read.m_Events.size(), 1u) << what;
    EXPECT_EQ(read.m_Events[0].functionName, "Step") << what;
    EXPECT_EQ(read.m_Events[0].intParameter, 3) << what;
    ASSERT_EQ(read.m_ClipBindingConstant.genericBindings.size(), 1u) << what;
    const GenericBinding& binding = read.m_ClipBindingConstant.genericBindings[0];
    EXPECT_EQ(binding.path, 11u) << what;
    EXPECT_EQ(binding.attribute, 22u) << what;
    EXPECT_EQ(binding.classID, 108) << what;
    EXPECT_EQ(binding.customType, 25) << what;
    EXPECT_EQ(read.m_ClipBindingConstant.pptrCurveMapping.size(), 1u) << what;
}

std::vector<uint8_t> Write(AnimationClip& clip, uint32_t flags = 0)
{
    // The flags reach the transfer itself, so a caller can write the shorter form that the
    // collecting walk uses.
    return WriteObjectBytes(clip, flags);
}

int32_t ReadInt(const std::vector<uint8_t>& bytes, size_t offset)
{
    int32_t value;
    // Copied out because a byte buffer promises no alignment for an int32_t. The value is taken in
    // the machine's own byte order, and the caller must keep offset + 4 within the buffer.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

// Older clips as files stored them: a version, the float curves and maybe the animation type.
struct OlderClip
{
    static constexpr const char* kClassName = "AnimationClip";
    int32_t version = 4;
    bool withAnimationType = false;
    int32_t m_AnimationType = 2;
    std::string m_Name = "Old";
    std::vector<FloatCurve> m_FloatCurves;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_FloatCurves, "m_FloatCurves");
        // When the field is off it is missing from both the type tree and the bytes, since both
        // are made from this one function. The checked read then keeps its own default of 1, which
        // means legacy.
        if (withAnimationType)
            transfer.Transfer(m_AnimationType, "m_AnimationType");
    }
};

class RecordingRemap : public GenerateIDFunctor
{
public:
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t metaFlags) override
    {
        visits.push_back({instanceID, metaFlags});
        // Shifting by 1000 makes a rewritten reference recognisable, as 77 becomes 1077, while a
        // null reference stays 0.
        return instanceID ? instanceID + 1000 : 0;
    }
    std::vector<std::pair<int32_t, uint32_t>> visits;
};
} // namespace

TEST_F(AnimationClipTransferTest, AnUncompressedClipRoundTripsInEveryReadingKind)
{
    AnimationClip& written = NewClip();
    Fill(written);
    const std::vector<uint8_t> bytes = Write(written);
    // The tree is needed twice: it tells the checked read which fields are stored, and it tells
    // OtherByteOrder how wide each value to be swapped is.
    const TypeTree tree = TreeOf(written);

    AnimationClip& plain = NewClip();
    // A plain read finds fields by position alone, so consuming exactly as many bytes as were
    // written shows that reader and writer agree on every length and padding.
    EXPECT_EQ(ReadObjectBytes<ReadTransfer>(plain, bytes), bytes.size());
    ExpectSameClip(plain, written, "read");

    AnimationClip& checked = NewClip();
    ReadObjectBytes<CheckedReadTransfer>(checked, bytes, 0, nullptr, &tree);
    ExpectSameClip(checked, written, "checked read");

    AnimationClip& swapped = NewClip();
    EXPECT_EQ(ReadObjectBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes)), bytes.size());
    ExpectSameClip(swapped, written, "swapped read");

    AnimationClip& swappedChecked = NewClip();
    // The checked kind learns of the other byte order from a flag, whereas SwappedReadTransfer
    // carries it in its type and needs none.
    ReadObjectBytes<CheckedReadTransfer>(swappedChecked, OtherByteOrder(tree, bytes), kTransferSwapEndian, nullptr,
                                         &tree);
    ExpectSameClip(swappedChecked, written, "swapped checked read");

    // Name "Wave" (4 + 4 bytes), three bools and their padding, one rotation curve of two keys,
    // then the empty compressed list.
    EXPECT_EQ(ReadInt(bytes, 12), 1);
    // The terms are the offset of the rotation curve list, its count, the key count, two keys of
    // 52 bytes, three 4-byte fields after the keys, the length of the path and "Arm" padded to 4.
    // They add up to 144, so the compressed count is at 144 and the Euler count at 148.
    const size_t compressedCount = 12 + 4 + 4 + 2 * 52 + 3 * 4 + 4 + 4;
    EXPECT_EQ(ReadInt(bytes, compressedCount), 0);
    EXPECT_EQ(ReadInt(bytes, compressedCount + 4), 1) << "the Euler curves follow";
}

TEST_F(AnimationClipTransferTest, ACompressedClipStoresOnlyPackedRotationsAndReadsThemBackClose)
{
    AnimationClip& written = NewClip();
    Fill(written);
    written.m_Compressed = true;
    // The rotations are packed during this write from m_RotationCurves; the written clip keeps its
    // plain curves unchanged.
    const std::vector<uint8_t> bytes = Write(written);
    // Offset 12 is the count of plain rotation curves, after 8 bytes of name and 4 of padded
    // bools. The list is still stored, only empty, so the layout is the same for both sorts of
    // clip.
    EXPECT_EQ(ReadInt(bytes, 12), 0) << "no plain rotation curves";
    const TypeTree tree = TreeOf(written);

    for (int kind = 0; kind < 3; ++kind)
    {
        AnimationClip& read = NewClip();
        if (kind == 0)
            ReadObjectBytes<ReadTransfer>(read, bytes);
        else if (kind == 1)
            ReadObjectBytes<CheckedReadTransfer>(read, bytes, 0, nullptr, &tree);
        else
            ReadObjectBytes<SwappedReadTransfer>(read, OtherByteOrder(tree, bytes));
        EXPECT_TRUE(read.m_Compressed);
        // The curves checked here were rebuilt from the packed records, because the plain list in
        // these bytes is empty.
        ASSERT_EQ(read.m_RotationCurves.size(), 1u) << kind;
        const AnimationCurveQuat& curve = read.m_RotationCurves[0].curve;
        EXPECT_EQ(read.m_RotationCurves[0].path, "Arm");
        ASSERT_EQ(curve.GetKeyCount(), 2) << kind;
        EXPECT_EQ(curve.GetKey(1).time, 0.5f);
        EXPECT_NEAR(curve.GetKey(1).value.y, 0.6f, 0.002f);
        EXPECT_NEAR(curve.GetKey(1).value.w, 0.8f, 0.002f);
        // Slopes in 6 bits over -1..0.5: within half a step.
        EXPECT_NEAR(curve.GetKey(1).outSlope.y, -1.0f, 1.5f / 63.0f);
        EXPECT_NEAR(curve.GetKey(1).inSlope.y, 0.25f, 1.5f / 63.0f);
        // The Euler curves come right after the packed data, so finding one here also shows that
        // the packed records were read to their proper end.
        EXPECT_EQ(read.m_EulerCurves.size(), 1u);
    }
}

TEST_F(AnimationClipTransferTest, TheCollectingWalkLeavesOutTheCompressedCurvesOfACompressedClip)
{
    AnimationClip& clip = NewClip();
    Fill(clip);
    // The flag alone drops nothing: a clip not marked compressed still has the field, as an empty
    // list. Only the flag and the mark together leave it out.
    EXPECT_FALSE(TreeOf(clip, kTransferCollectForUnload).Root().FindChildByPath("m_CompressedRotationCurves").IsNull());
    clip.m_Compressed = true;
    const TypeTree full = TreeOf(clip);
    EXPECT_FALSE(full.Root().FindChildByPath("m_CompressedRotationCurves").IsNull());
    EXPECT_EQ(full.Root().FindChildByPath("m_Compressed").GetNode().m_MetaFlag & 16, 16u);
    EXPECT_EQ(full.Root().GetNode().m_Version, 6);
    EXPECT_TRUE(TreeOf(clip, kTransferCollectForUnload).Root().FindChildByPath("m_CompressedRotationCurves").IsNull());

    // Read without them, a compressed clip keeps the rotations it had.
    const std::vector<uint8_t> bytes = Write(clip, kTransferCollectForUnload);
    AnimationClip& read = NewClip();
    // The clip is given rotations beforehand because the read has none to offer. It takes the
    // empty plain list into a local and returns before decompressing, so these must survive.
    read.m_RotationCurves = clip.m_RotationCurves;
    // The read needs the same flag as the write. Without it a plain read would look for the
    // compressed list where the Euler curves begin.
    ReadObjectBytes<ReadTransfer>(read, bytes, kTransferCollectForUnload);
    EXPECT_EQ(read.m_RotationCurves.size(), 1u);
    EXPECT_EQ(read.m_EulerCurves.size(), 1u);
}

TEST_F(AnimationClipTransferTest, OlderClipsRenameMotionCurvesAndTakeTheirAnimationType)
{
    struct Case
    {
        const char* what;
        int32_t version;
        bool withAnimationType;
        const char* attribute;
        bool legacy;
    };
    // Version 4 gets both conversions: the rename, and the default type 1 that makes it legacy.
    // Version 5 keeps its curve name, and a stored type 2 turns legacy off. In version 6 the
    // stored type is never asked for, so the clip keeps the false it started with.
    const Case cases[] = {
        {"version 4", 4, false, "RootQ.w", true},
        {"version 5", 5, false, "MotionQ.w", true},
        {"version 5 of type 2", 5, true, "MotionQ.w", false},
        {"version 6", 6, true, "MotionQ.w", false},
    };
    for (const Case& c : cases)
    {
        OlderClip older;
        older.version = c.version;
        older.withAnimationType = c.withAnimationType;
        FloatCurve motion;
        // Only curves of the animator class are renamed, so with another class the version 4 case
        // would keep "MotionQ.w".
        motion.classID = kClassID_Animator;
        motion.attribute = "MotionQ.w";
        older.m_FloatCurves = {motion};
        const TypeTree tree = StoredTypeTree(older);
        AnimationClip& read = NewClip();
        ReadObjectBytes<CheckedReadTransfer>(read, WriteRootToBytes(older), 0, nullptr, &tree);
        ASSERT_EQ(read.m_FloatCurves.size(), 1u) << c.what;
        EXPECT_EQ(read.m_FloatCurves[0].attribute, c.attribute) << c.what;
        EXPECT_EQ(read.m_Legacy, c.legacy) << c.what;
    }
}

TEST_F(AnimationClipTransferTest, TheMuscleClipsValuesAddTheirBindingsOnceAcrossSaves)
{
    // The starting value and the final XOR have to be those of the path hash, since this ID is
    // compared with the binding paths below.
    const uint32_t pathID = pelvaro::animation::AppendPathHash(InitCRC32(), "Hips") ^ 0xFFFFFFFFu;
    animationwriter::ClipCurves curves;
    const uint32_t position = pelvaro::GetValueNameID(pelvaro::kPositionXValueName);
    const uint32_t rotation = pelvaro::GetValueNameID(pelvaro::kQuaternionXValueName);
    // Only the first of the three position values carries the type ID; the others have 0. The walk
    // over the values must therefore step by 3 here and by 4 for the rotation, or the zero-typed
    // ones would turn into animator bindings. Eight values thus give three bindings.
    for (uint32_t i = 0; i < 3; ++i)
        curves.binding.push_back({pathID, i == 0 ? position : 0, pelvaro::kFloatType, i});
    for (uint32_t i = 0; i < 4; ++i)
        curves.binding.push_back({pathID, i == 0 ? rotation : 0, pelvaro::kFloatType, 3 + i});
    curves.binding.push_back({4242, 7, pelvaro::kFloatType, 7});

    AnimationClip& written = NewClip();
    written.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, written.m_Allocator);
    ASSERT_NE(written.m_MuscleClip, nullptr);
    // The constant was built directly in the clip's allocator, so the size that is stored beside
    // it has to be filled in by hand.
    written.m_MuscleClipSize = uint32_t(written.m_Allocator.GetReservedBytes());
    const std::vector<uint8_t> first = Write(written);
    const TypeTree tree = TreeOf(written);

    AnimationClip& read = NewClip();
    ReadObjectBytes<CheckedReadTransfer>(read, first, 0, nullptr, &tree);
    const auto& bindings = read.m_ClipBindingConstant.genericBindings;
    ASSERT_EQ(bindings.size(), 3u);
    EXPECT_EQ(bindings[0], (GenericBinding{pathID, kBindTransformPosition, PPtr<Object>(), kClassID_Transform, 0, 0}));
    EXPECT_EQ(bindings[1], (GenericBinding{pathID, kBindTransformRotation, PPtr<Object>(), kClassID_Transform, 0, 0}));
    // A value that is no transform channel puts its ID in the attribute and leaves the path 0, the
    // reverse of the transform bindings above.
    EXPECT_EQ(bindings[2], (GenericBinding{0, 4242, PPtr<Object>(), kClassID_Animator, 0, 0}));
    // The plain read takes the stored bindings as they are.
    AnimationClip& plain = NewClip();
    ReadObjectBytes<ReadTransfer>(plain, first);
    // Nothing was stored, as bindings are derived only in a checked read and the written clip
    // never had one.
    EXPECT_TRUE(plain.m_ClipBindingConstant.genericBindings.empty());

    const std::vector<uint8_t> second = Write(read);
    AnimationClip& again = NewClip();
    // These bytes already hold the three bindings, and the list ends with the derived ones, so
    // nothing is appended and the count stays 3 rather than 6. The first clip's tree still fits,
    // since it describes fields and not how many elements a list has.
    ReadObjectBytes<CheckedReadTransfer>(again, second, 0, nullptr, &tree);
    EXPECT_EQ(again.m_ClipBindingConstant.genericBindings.size(), 3u);
    EXPECT_EQ(Write(again), second);
}

TEST_F(AnimationClipTransferTest, AHugeMuscleClipSizeReservesNoMoreThanTheBytesLeft)
{
    AnimationClip& written = NewClip();
    written.m_MuscleClip = animationwriter::CreateClipMuscleConstant({}, written.m_Allocator);
    // The size claims 2 GiB for a constant of very few bytes. The read has to keep the number as
    // stored without reserving memory by it.
    written.m_MuscleClipSize = 0x80000000u;
    const std::vector<uint8_t> bytes = Write(written);
    AnimationClip& read = NewClip();
    ReadObjectBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.m_MuscleClipSize, 0x80000000u);
    // The 4096 bytes leave room for the allocator's own rounding above the data actually present.
    EXPECT_LT(read.m_Allocator.GetReservedBytes(), bytes.size() + 4096);
}

TEST_F(AnimationClipTransferTest, TextsOfTwoAndFourCharactersTakeEightBytes)
{
    std::vector<size_t> sizes;
    for (const char* path : {"", "ab", "abcd"})
    {
        AnimationClip& clip = NewClip();
        clip.m_ScaleCurves = {TransformCurveOf<Vector3f>(path, {})};
        sizes.push_back(Write(clip).size());
    }
    // An empty path is just its 4-byte length. "ab" adds two characters and two bytes of padding,
    // and "abcd" fills the same four bytes exactly, so both take 8.
    EXPECT_EQ(sizes[1], sizes[0] + 4);
    EXPECT_EQ(sizes[2], sizes[1]);
}

TEST_F(AnimationClipTransferTest, TheReferenceWalkVisitsScriptsKeysBindingsAndMappings)
{
    AnimationClip& clip = NewClip();
    Fill(clip);
    // Events are cleared so that the expected list holds only references from curves, bindings and
    // mappings.
    clip.m_Events.clear();
    RecordingRemap remap;
    RemapTransfer walk(0, &remap, true);
    clip.TransferRemapVirtual(walk);
    // The order is that of the transfer: the float curve's script, the reference curve's key and
    // then its script, the binding's script, the mapping. The 1 is the meta flag given to the
    // curve lists, and the binding constant is transferred without one.
    EXPECT_EQ(remap.visits, (std::vector<std::pair<int32_t, uint32_t>>{{77, 1}, {55, 1}, {66, 1}, {88, 0}, {99, 0}}));
    // The walk writes the new ID back into the clip, so each field now holds its old ID plus 1000.
    EXPECT_EQ(clip.m_FloatCurves[0].script.instanceID, 1077);
    EXPECT_EQ(clip.m_PPtrCurves[0].curve[0].value.GetInstanceID(), 1055);
    EXPECT_EQ(clip.m_ClipBindingConstant.pptrCurveMapping[0].GetInstanceID(), 1099);
}
