/*
 * Sends the engine's value types through the transfer kinds and compares the bytes, the type trees
 * and the values read back. A value sits in a Holder, which plays the part of an object's body;
 * HolderTree yields the tree of that root, and the same tree drives both the byte reversal of
 * OtherByteOrder and the checked reads. The plain and swapped reads follow field order alone,
 * whereas CheckedReadRoot looks fields up in a stored tree that may differ from the current one.
 * The curve tests add hand-made words and an older key layout, so that the format is pinned down
 * independently of the writer.
 */
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace
{
// A root holding one value, as a class body holds a field.
template <class T>
struct Holder
{
    static constexpr const char* kClassName = "Holder";
    T value{};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
    }
};

template <class T>
TypeTree HolderTree()
{
    // The transfer is given the holder's address and size, which is why byte offsets in the tree
    // are positions inside a Holder in memory and not in the stream.
    Holder<T> holder;
    TypeTree tree;
    TypeTreeTransfer transfer(tree, 0, &holder, sizeof(holder));
    transfer.TransferRoot(holder);
    return tree;
}

// Reads a root against a stored tree, in the file's byte order.
template <class T>
void CheckedReadRoot(T& root, const TypeTree& stored, const std::vector<uint8_t>& source, bool swapped)
{
    // The reader works on a dynamic_array, hence the copy. The buffer and the provider are
    // declared before the transfer and so outlive it.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.assign(source.begin(), source.end());
    MemoryCacheReader provider(bytes);
    // The flag describes the source bytes only; the stored tree is the same for both byte orders.
    CheckedReadTransfer transfer(swapped ? uint32_t(kTransferSwapEndian) : 0u, kMemTempAlloc);
    // Both the byte range and the stored type have to be set before TransferRoot, which takes
    // positions from the one and data from the other.
    transfer.GetCachedReader().InitRead(provider, 0, bytes.size());
    transfer.SetStoredType(stored.Root(), 0);
    transfer.TransferRoot(root);
}

std::vector<float> FloatsOf(const std::vector<uint8_t>& bytes)
{
    // The division drops a remainder of fewer than four bytes, and the copy avoids reading floats
    // through a byte pointer.
    std::vector<float> floats(bytes.size() / sizeof(float));
    std::memcpy(floats.data(), bytes.data(), floats.size() * sizeof(float));
    return floats;
}

std::vector<std::string> ChildNames(const TypeTree& tree)
{
    std::vector<std::string> names;
    const TypeTreeCursor value = tree.Root().FindChildByPath("value");
    // Each child becomes "name:type", so one comparison covers names, types, order and count.
    for (TypeTreeCursor child = value.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(std::string(child.Name()) + ":" + child.Type());
    return names;
}

// Every way a value travels: plain write and read, the other byte order by the swapped and by
// the checked read, and the tree.
template <class T>
void ExpectValueTravels(const T& value, const char* typeName, const std::vector<std::string>& fields, int32_t version)
{
    Holder<T> source;
    source.value = value;
    const std::vector<uint8_t> bytes = WriteRootToBytes(source);
    // Every field is one float with no padding between, so a type with four fields takes 16 bytes.
    EXPECT_EQ(bytes.size(), fields.size() * sizeof(float)) << typeName;

    Holder<T> plain;
    ReadRootFromBytes<ReadTransfer>(plain, bytes);
    EXPECT_TRUE(plain.value == value) << typeName;

    const TypeTree tree = HolderTree<T>();
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), typeName);
    EXPECT_EQ(node.GetNode().m_Version, version) << typeName;
    EXPECT_EQ(node.GetNode().m_ByteSize, int32_t(fields.size() * sizeof(float))) << typeName;
    EXPECT_EQ(ChildNames(tree), fields) << typeName;

    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);
    // Guards the swapped reads below: if the reversal changed nothing, they would pass without
    // swapping at all.
    EXPECT_NE(other, bytes);
    Holder<T> swapped;
    ReadRootFromBytes<SwappedReadTransfer>(swapped, other);
    EXPECT_TRUE(swapped.value == value) << typeName;
    Holder<T> checked;
    CheckedReadRoot(checked, tree, other, true);
    EXPECT_TRUE(checked.value == value) << typeName;
}
} // namespace

TEST(MathTransfers, FloatValueTypesStoreNamedFloatsInEveryKind)
{
    ExpectValueTravels(Vector2f(1.5f, -2.0f), "Vector2f", {"x:float", "y:float"}, 1);
    ExpectValueTravels(Vector3f(1.0f, 2.0f, 3.0f), "Vector3f", {"x:float", "y:float", "z:float"}, 1);
    ExpectValueTravels(Vector4f(1.0f, 2.0f, 3.0f, 4.0f), "Vector4f", {"x:float", "y:float", "z:float", "w:float"}, 1);
    ExpectValueTravels(Quaternionf(0.5f, -0.5f, 0.25f, 0.75f), "Quaternionf",
                       {"x:float", "y:float", "z:float", "w:float"}, 1);
    // The float colour shares the type name "ColorRGBA" with the packed colour; version 1 here
    // against 2 there, and the fields, tell them apart.
    ExpectValueTravels(ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f), "ColorRGBA", {"r:float", "g:float", "b:float", "a:float"}, 1);
    // The layout with a version other than 1: the shared traits call SetVersion for it, while the
    // others rely on the tree's default.
    ExpectValueTravels(Rectf(1.0f, 2.0f, 30.0f, 40.0f), "Rectf", {"x:float", "y:float", "width:float", "height:float"},
                       2);
}

TEST(MathTransfers, MatrixIsStoredRowByRow)
{
    Matrix4x4f matrix;
    // Each element holds its own memory index, so the stored floats spell out the order in which
    // memory was visited.
    for (int i = 0; i < 16; ++i)
        matrix.m_Data[i] = float(i);
    Holder<Matrix4x4f> source;
    source.value = matrix;
    const std::vector<uint8_t> bytes = WriteRootToBytes(source);
    // e00 e01 e02 e03 is the first row: elements 0, 4, 8 and 12 of the column-major storage.
    EXPECT_EQ(FloatsOf(bytes), (std::vector<float>{0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15}));
    const TypeTree tree = HolderTree<Matrix4x4f>();
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), "Matrix4x4f");
    EXPECT_STREQ(node.FindChildByPath("e12").Name(), "e12");
    // Row 1, column 2 is element 2 * 4 + 1 = 9 in memory, 36 bytes into the matrix, although it is
    // stored seventh, at byte 24. The tree's offset follows memory, not the stream.
    EXPECT_EQ(node.FindChildByPath("e12").GetByteOffset(),
              int32_t(reinterpret_cast<const uint8_t*>(&source.value.Get(1, 2)) - reinterpret_cast<const uint8_t*>(&source)));

    Holder<Matrix4x4f> read;
    ReadRootFromBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(std::memcmp(read.value.m_Data, matrix.m_Data, sizeof(matrix.m_Data)), 0);
    Holder<Matrix4x4f> swapped;
    ReadRootFromBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes));
    EXPECT_EQ(std::memcmp(swapped.value.m_Data, matrix.m_Data, sizeof(matrix.m_Data)), 0);
}

TEST(MathTransfers, PackedColourKeepsItsByteOrderInEveryKind)
{
    Holder<ColorRGBA32> source;
    // Four different bytes, so that any reversal or exchange shows.
    source.value = ColorRGBA32(1, 2, 3, 4);
    const std::vector<uint8_t> bytes = WriteRootToBytes(source);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3, 4}));

    const TypeTree tree = HolderTree<ColorRGBA32>();
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), "ColorRGBA");
    EXPECT_EQ(node.GetNode().m_Version, 2);
    EXPECT_STREQ(node.FindChildByPath("rgba").Type(), "unsigned int");
    EXPECT_EQ(node.FindChildByPath("rgba").GetNode().m_ByteSize, 4);

    // A file of the other byte order stores the same four bytes.
    Holder<ColorRGBA32> swapped;
    // On a little-endian machine the bytes form 0x04030201, the swapped read turns that into
    // 0x01020304, and the colour's traits swap it back, so the low byte gives r = 1.
    ReadRootFromBytes<SwappedReadTransfer>(swapped, bytes);
    EXPECT_EQ(swapped.value, source.value);
    Holder<ColorRGBA32> checked;
    CheckedReadRoot(checked, tree, bytes, true);
    EXPECT_EQ(checked.value, source.value);

    // A stored colour without its value keeps the colour the field had, whatever the byte order.
    TypeTree withoutValue = tree;
    // Renaming the stored child makes the lookup of "rgba" find nothing, so the read leaves the
    // value untouched.
    withoutValue.SetName(withoutValue.Root().FindChildByPath("value.rgba"), "other");
    Holder<ColorRGBA32> kept;
    kept.value = ColorRGBA32(9, 8, 7, 6);
    CheckedReadRoot(kept, withoutValue, bytes, true);
    // The packed value 0x06070809 is swapped to 0x09080706 before the read and back after it. With
    // the second swap alone, the colour would come out reversed as 6, 7, 8, 9.
    EXPECT_EQ(kept.value, ColorRGBA32(9, 8, 7, 6));
}

TEST(MathTransfers, GradientTreeNamesEveryKeyTimeAndCount)
{
    const TypeTree tree = HolderTree<Gradient>();
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), "GradientNEW");
    // The alignment after the last count marks that field and also shows on the gradient node as a
    // child that aligns.
    EXPECT_EQ(node.GetNode().m_MetaFlag & kMetaChildAligns, uint32_t(kMetaChildAligns));
    std::vector<std::string> names;
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        names.push_back(child.Name());
    // Eight keys, eight colour times, eight alpha times and two counts make 26, which puts the
    // groups at 0, 8, 16 and 24.
    ASSERT_EQ(names.size(), 26u);
    EXPECT_EQ(names[0], "key0");
    EXPECT_EQ(names[8], "ctime0");
    EXPECT_EQ(names[16], "atime0");
    EXPECT_EQ(names[24], "m_NumColorKeys");
    const TypeTreeCursor key = node.FindChildByPath("key7");
    EXPECT_STREQ(key.Type(), "ColorRGBA");
    EXPECT_EQ(key.GetNode().m_Version, 2);
    EXPECT_STREQ(node.FindChildByPath("atime7").Type(), "UInt16");
    const TypeTreeCursor alphaKeys = node.FindChildByPath("m_NumAlphaKeys");
    EXPECT_STREQ(alphaKeys.Type(), "UInt8");
    EXPECT_EQ(alphaKeys.GetNode().m_MetaFlag & kMetaAlignAfter, uint32_t(kMetaAlignAfter));
}

TEST(MathTransfers, GradientReadsABigEndianStreamAndRepairsASingleKey)
{
    // Keys r, g, b, a as stored in either byte order; times and counts big-endian.
    std::vector<uint8_t> bytes = {10, 20, 30, 40, 50, 60, 70, 80};
    // Two keys are given; the other six are zero, filling the fixed 32 bytes.
    bytes.resize(8 * 4, 0);
    // Two 16-bit times, 0x0000 and 0x8000, with the high byte first.
    const uint8_t times[] = {0x00, 0x00, 0x80, 0x00};
    bytes.insert(bytes.end(), std::begin(times), std::end(times));
    // The six remaining times of two bytes each; all eight are stored whatever the counts say.
    bytes.resize(bytes.size() + 12, 0);
    bytes.insert(bytes.end(), std::begin(times), std::end(times));
    bytes.resize(bytes.size() + 12, 0);
    bytes.push_back(1); // one colour key: repaired to two
    bytes.push_back(2);
    // The counts end at byte 66, and two bytes of padding bring the stream to 68, a multiple of
    // four.
    bytes.push_back(0);
    bytes.push_back(0);

    Holder<Gradient> read;
    const uint64_t end = ReadRootFromBytes<SwappedReadTransfer>(read, bytes);
    EXPECT_EQ(end, bytes.size());
    const Gradient& gradient = read.value;
    EXPECT_EQ(gradient.m_Keys[0], ColorRGBA32(10, 20, 30, 40));
    EXPECT_EQ(gradient.m_AlphaTime[1], 0x8000);
    // Two alpha keys are already enough, so this count comes through as stored.
    EXPECT_EQ(gradient.m_NumAlphaKeys, 2);
    EXPECT_EQ(gradient.m_NumColorKeys, 2);
    // Colour and alpha of a key are independent: the repair copies 10, 20, 30 from the first key
    // but leaves the stored alpha of 80.
    EXPECT_EQ(gradient.m_Keys[1], ColorRGBA32(10, 20, 30, 80)) << "the second key takes the first key's colour";
    // The added colour key goes to the end of the 16-bit time range.
    EXPECT_EQ(gradient.m_ColorTime[1], 65535);

    Holder<Gradient> written;
    written.value = gradient;
    const std::vector<uint8_t> native = WriteRootToBytes(written);
    EXPECT_EQ(native.size(), bytes.size());
    Holder<Gradient> back;
    ReadRootFromBytes<ReadTransfer>(back, native);
    // The repaired gradient already meets the validation that runs on reading, so a second trip
    // changes nothing.
    EXPECT_EQ(std::memcmp(&back.value, &gradient, sizeof(Gradient)), 0);
}

TEST(MathTransfers, CurveStoresKeysAndModesAndReadingDropsTheCaches)
{
    const TypeTree tree = HolderTree<AnimationCurve>();
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), "AnimationCurve");
    EXPECT_EQ(node.GetNode().m_Version, 2);
    EXPECT_STREQ(node.FindChildByPath("m_Curve").Type(), "vector");
    const TypeTreeCursor key = node.FindChildByPath("m_Curve.Array.data");
    EXPECT_STREQ(key.Type(), "Keyframe");
    // Four floats of four bytes.
    EXPECT_EQ(key.GetNode().m_ByteSize, 16);
    EXPECT_STREQ(key.FindChildByPath("outSlope").Type(), "float");
    EXPECT_STREQ(node.FindChildByPath("m_RotationOrder").Type(), "int");

    Holder<AnimationCurve> source;
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 3.0f)};
    source.value.Assign(std::begin(keys), std::end(keys));
    source.value.SetPostInfinity(kCurveWrapRepeat);
    const std::vector<uint8_t> bytes = WriteRootToBytes(source);
    // Count, two keys of four floats, three modes.
    EXPECT_EQ(bytes.size(), 4u + 32u + 12u);

    Holder<AnimationCurve> read;
    const Keyframe flat[] = {Keyframe(0.0f, 5.0f), Keyframe(1.0f, 5.0f)};
    read.value.Assign(std::begin(flat), std::end(flat));
    // Evaluating first gives the curve something to cache. Transfer ends a read with
    // InvalidateCache; without it the same time could still answer 5 from the old keys.
    EXPECT_EQ(read.value.Evaluate(0.5f), 5.0f);
    ReadRootFromBytes<ReadTransfer>(read, bytes);
    EXPECT_EQ(read.value.GetKeyCount(), 2);
    EXPECT_EQ(read.value.GetPostInfinity(), kCurveWrapRepeat);
    EXPECT_EQ(read.value.GetRotationOrder(), kRotationOrderDefault);
    EXPECT_EQ(read.value.Evaluate(0.5f), source.value.Evaluate(0.5f)) << "the cached segment of the old keys is gone";

    Holder<AnimationCurve> swapped;
    ReadRootFromBytes<SwappedReadTransfer>(swapped, OtherByteOrder(tree, bytes));
    ASSERT_EQ(swapped.value.GetKeyCount(), 2);
    // Key 1 is stored after key 0, so its value also shows that the swapped read keeps its place
    // in the array.
    EXPECT_EQ(swapped.value.GetKey(1).value, 3.0f);
    EXPECT_EQ(swapped.value.GetPostInfinity(), kCurveWrapRepeat);
}

namespace
{
// Words of a stored curve in either byte order.
std::vector<uint8_t> CurveWords(const std::vector<uint32_t>& words, bool bigEndian)
{
    // Built by shifting, so the result does not depend on the machine's byte order: 0x3F800000
    // becomes 3F 80 00 00 in big-endian form and 00 00 80 3F otherwise.
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(word >> (8 * (bigEndian ? 3 - i : i))));
    return bytes;
}

constexpr uint32_t kOne = 0x3F800000u; // 1.0f

// A key as an older layout stored it: the four floats and a tangent mode after them.
struct KeyWithTangentMode
{
    // The type name equals that of the current key, so a mismatch has to be found in the fields.
    static const char* GetTypeString() { return "Keyframe"; }
    float time = 0.0f, value = 0.0f, inSlope = 0.0f, outSlope = 0.0f;
    int32_t tangentMode = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Three floats and the mode are stored, inSlope is not, which makes 16 bytes, as many as a
        // current key has. Size cannot tell the two apart; MatchesStoredLayout returns false at
        // the second field, named "tangentMode" where "value" is expected.
        transfer.Transfer(time, "time");
        transfer.Transfer(tangentMode, "tangentMode");
        transfer.Transfer(value, "value");
        transfer.Transfer(outSlope, "outSlope");
    }
};

struct CurveWithTangentModes
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    std::vector<KeyWithTangentMode> m_Curve;
    int32_t m_PreInfinity = kCurveWrapRepeat;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The curve's own version is the current one, so nothing but the key's fields signals the
        // difference. The post-infinity mode and the rotation order are not stored.
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
    }
};
} // namespace

TEST(MathTransfers, CurveBinaryFormIsTheCountTheKeysAndTheThreeModes)
{
    Holder<AnimationCurve> empty;
    const std::vector<uint8_t> emptyBytes = WriteRootToBytes(empty);
    // A count of 0, then the defaults of the pre-infinity mode, the post-infinity mode and the
    // rotation order.
    EXPECT_EQ(emptyBytes, CurveWords({0, 2, 2, 4}, false));

    Holder<AnimationCurve> two;
    const Keyframe keys[] = {Keyframe(0.0f, 1.0f), Keyframe(1.0f, 1.0f)};
    two.value.Assign(std::begin(keys), std::end(keys));
    // The count, two keys as time, value, inSlope and outSlope, then the three modes: 1 + 8 + 3 =
    // 12 words, the 48 bytes expected below.
    const std::vector<uint32_t> words = {2, 0, kOne, 0, 0, kOne, kOne, 0, 0, 2, 2, 4};
    EXPECT_EQ(WriteRootToBytes(two), CurveWords(words, false));

    // Read back from hand-made bytes in both byte orders, over a curve holding other keys.
    const Keyframe other[] = {Keyframe(0.0f, 7.0f), Keyframe(0.5f, 8.0f), Keyframe(1.0f, 9.0f)};
    for (bool bigEndian : {false, true})
    {
        Holder<AnimationCurve> read;
        // Three old keys against two stored ones: a key left over from before would show in the
        // count.
        read.value.Assign(std::begin(other), std::end(other));
        const std::vector<uint8_t> stored = CurveWords(words, bigEndian);
        const uint64_t end = bigEndian ? ReadRootFromBytes<SwappedReadTransfer>(read, stored)
                                       : ReadRootFromBytes<ReadTransfer>(read, stored);
        EXPECT_EQ(end, 48u);
        ASSERT_EQ(read.value.GetKeyCount(), 2) << bigEndian;
        EXPECT_EQ(read.value.GetKey(1).time, 1.0f);
        EXPECT_EQ(read.value.GetKey(1).value, 1.0f);
        EXPECT_EQ(read.value.GetKey(0).inSlope, 0.0f);
        EXPECT_EQ(read.value.GetRotationOrder(), 4);

        // A stored count of 0 has to empty a curve that already holds keys.
        Holder<AnimationCurve> none;
        none.value.Assign(std::begin(other), std::end(other));
        if (bigEndian)
            ReadRootFromBytes<SwappedReadTransfer>(none, CurveWords({0, 2, 2, 4}, true));
        else
            ReadRootFromBytes<ReadTransfer>(none, emptyBytes);
        EXPECT_EQ(none.value.GetKeyCount(), 0);
    }

    // The same bytes into a curve that never had keys, where there is no old buffer to drop.
    Holder<AnimationCurve> fresh;
    ReadRootFromBytes<ReadTransfer>(fresh, CurveWords(words, false));
    EXPECT_EQ(fresh.value.GetKeyCount(), 2);
}

TEST(MathTransfers, CurveKeyCountBeyondTheBytesLeftIsRefused)
{
    // The count claims 1000 keys; one key's bytes follow.
    Holder<AnimationCurve> read;
    // 1000 keys would need 16000 bytes and only 16 follow. The result is no keys at all, not the
    // one key that is there.
    ReadRootFromBytes<ReadTransfer>(read, CurveWords({1000, 0, kOne, 0, 0}, false));
    EXPECT_EQ(read.value.GetKeyCount(), 0);
    Holder<AnimationCurve> swapped;
    // The largest positive 32-bit count: at 16 bytes a key the size no longer fits in 32 bits, and
    // just eight bytes follow.
    ReadRootFromBytes<SwappedReadTransfer>(swapped, CurveWords({0x7FFFFFFF, 0, kOne}, true));
    EXPECT_EQ(swapped.value.GetKeyCount(), 0);
}

TEST(MathTransfers, CheckedCurveReadTakesTheCurrentKeyLayoutWholeAndOthersFieldByField)
{
    // The current layout, in the other byte order, over a curve evaluated before the read.
    Holder<AnimationCurve> source;
    const Keyframe keys[] = {Keyframe(0.0f, 2.0f), Keyframe(1.0f, 6.0f)};
    source.value.Assign(std::begin(keys), std::end(keys));
    const TypeTree tree = HolderTree<AnimationCurve>();
    const std::vector<uint8_t> other = OtherByteOrder(tree, WriteRootToBytes(source));
    Holder<AnimationCurve> checked;
    const Keyframe flat[] = {Keyframe(0.0f, 5.0f), Keyframe(1.0f, 5.0f)};
    checked.value.Assign(std::begin(flat), std::end(flat));
    // Fills the cache before a checked read, which does not replace the key buffer up front as the
    // binary reads do but must drop the cache all the same.
    EXPECT_EQ(checked.value.Evaluate(0.5f), 5.0f);
    CheckedReadRoot(checked, tree, other, true);
    ASSERT_EQ(checked.value.GetKeyCount(), 2);
    EXPECT_EQ(checked.value.GetKey(1).value, 6.0f);
    EXPECT_EQ(checked.value.Evaluate(0.5f), source.value.Evaluate(0.5f));

    // A hundred keys in the current layout cost one lookup of "data", not four per key.
    Holder<AnimationCurve> many;
    // Value i * i at time i makes each key recognisable: key 99 holds 99 * 99 = 9801.
    for (int i = 0; i < 100; ++i)
        many.value.AddKey(Keyframe(float(i), float(i * i)));
    const std::vector<uint8_t> manyBytes = WriteRootToBytes(many);
    dynamic_array<uint8_t> stream(kMemTempAlloc);
    stream.assign(manyBytes.begin(), manyBytes.end());
    MemoryCacheReader provider(stream);
    // Set up by hand instead of through CheckedReadRoot, because the lookup count has to be asked
    // of the transfer after the read.
    CheckedReadTransfer transfer(0, kMemTempAlloc);
    transfer.GetCachedReader().InitRead(provider, 0, stream.size());
    transfer.SetStoredType(tree.Root(), 0);
    Holder<AnimationCurve> manyRead;
    transfer.TransferRoot(manyRead);
    ASSERT_EQ(manyRead.value.GetKeyCount(), 100);
    EXPECT_EQ(manyRead.value.GetKey(99).value, 9801.0f);
    // Field by field, 100 keys would cost about 400 lookups. Taken as a block, they leave just the
    // few lookups for the curve's own fields, well under the limit.
    EXPECT_LT(transfer.GetChildLookupCount(), 20u);

    // A stored key of another layout: its fields by name; inSlope is not stored and stays 0.
    Holder<CurveWithTangentModes> older;
    KeyWithTangentMode key;
    key.time = 0.25f;
    key.value = 3.0f;
    // Set to 9 although it is never stored, so that the 0 expected after the read cannot come from
    // this key.
    key.inSlope = 9.0f;
    key.outSlope = -1.0f;
    key.tangentMode = 10;
    older.value.m_Curve = {key, key};
    // The keys differ in time alone, which shows that the second one was read from its own place.
    older.value.m_Curve[1].time = 0.75f;
    const TypeTree olderTree = HolderTree<CurveWithTangentModes>();
    Holder<AnimationCurve> converted;
    // Set before the read, as the older layout has no such field and the value must survive.
    converted.value.SetPostInfinity(kCurveWrapRepeat);
    CheckedReadRoot(converted, olderTree, WriteRootToBytes(older), false);
    ASSERT_EQ(converted.value.GetKeyCount(), 2);
    EXPECT_EQ(converted.value.GetKey(0).time, 0.25f);
    EXPECT_EQ(converted.value.GetKey(1).time, 0.75f);
    EXPECT_EQ(converted.value.GetKey(1).value, 3.0f);
    EXPECT_EQ(converted.value.GetKey(1).inSlope, 0.0f);
    EXPECT_EQ(converted.value.GetKey(1).outSlope, -1.0f);
    // This one is stored, from the default in CurveWithTangentModes.
    EXPECT_EQ(converted.value.GetPreInfinity(), kCurveWrapRepeat);
    EXPECT_EQ(converted.value.GetPostInfinity(), kCurveWrapRepeat) << "a field not stored keeps its value";
}

TEST(MathTransfers, CheckedReadOfVectorArraysTakesTheMatchingLayoutWhole)
{
    Holder<dynamic_array<Vector3f>> source;
    source.value.push_back(Vector3f(1.0f, 2.0f, 3.0f));
    source.value.push_back(Vector3f(-4.0f, 5.5f, 6.0f));
    const TypeTree tree = HolderTree<dynamic_array<Vector3f>>();
    const std::vector<uint8_t> bytes = WriteRootToBytes(source);
    Holder<dynamic_array<Vector3f>> plain, swapped;
    CheckedReadRoot(plain, tree, bytes, false);
    // The reversal must work on each float separately, as SwapStoredBytes does; turning round the
    // 12 bytes of an element as a whole would also exchange x and z.
    CheckedReadRoot(swapped, tree, OtherByteOrder(tree, bytes), true);
    for (const Holder<dynamic_array<Vector3f>>* read : {&plain, &swapped})
    {
        ASSERT_EQ(read->value.size(), 2u);
        // The second element is compared because an error in the step between elements would not
        // show in the first.
        EXPECT_TRUE(read->value[1] == Vector3f(-4.0f, 5.5f, 6.0f));
    }
}
