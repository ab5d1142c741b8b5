/*
 * Checks the stored layout of the two particle properties and what reading does with it. Field
 * lists and sizes come from a property written inside a holder, while unusual input is built by
 * hand, word by word, in StoredBytes. Round trips through the opposite byte order then show that
 * values, colour bytes and the rebuilt fast form of a curve survive. A change in the order or
 * width of a transferred field breaks these tests, as it would break stored data.
 */
#include "Runtime/Particles/MinMaxTransfers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Particles/StoredValueTestSupport.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Serialize/Transfer/TransferTestSupport.h"

namespace
{
// Lists the direct children as "name:type" in stored order. It does not descend, so the keys
// inside a curve or gradient do not appear.
std::vector<std::string> FieldsOf(const TypeTreeCursor& node)
{
    std::vector<std::string> fields;
    for (TypeTreeCursor child = node.FirstChild(); !child.IsNull(); child = child.NextSibling())
        fields.push_back(std::string(child.Name()) + ":" + child.Type());
    return fields;
}

// Little-endian words, as the stored form of this machine holds them.
struct StoredBytes
{
    std::vector<uint8_t> data;
    // Appends the lowest byte first, so Word(9) gives 09 00 00 00. That also serves for the 16-bit
    // state: two bytes of value and two of padding. Returning the object lets calls be chained in
    // field order.
    StoredBytes& Word(uint32_t word)
    {
        for (int i = 0; i < 4; ++i)
            data.push_back(uint8_t(word >> (8 * i)));
        return *this;
    }
    StoredBytes& Float(float value)
    {
        // The bits are copied, not converted: a cast to uint32_t would store 2.0f as the integer
        // 2.
        uint32_t word;
        std::memcpy(&word, &value, 4);
        return Word(word);
    }
    // An empty curve with the default modes.
    StoredBytes& EmptyCurve() { return Word(0).Word(2).Word(2).Word(4); }
};
} // namespace

TEST(MinMaxTransfers, CurveFieldsAndTheirOrder)
{
    StoredValueHolder<MinMaxCurve> holder;
    const TypeTree tree = StoredTypeTree(holder);
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), "MinMaxCurve");
    EXPECT_EQ(FieldsOf(node), (std::vector<std::string>{"scalar:float", "maxCurve:AnimationCurve",
                                                         "minCurve:AnimationCurve", "minMaxState:SInt16"}));
    // The flag on the state accounts for the two padding bytes after it, which Transfer asks for
    // with Align.
    EXPECT_NE(node.FindChildByPath("minMaxState").GetNode().m_MetaFlag & kMetaAlignAfter, 0);

    // scalar, the two default curves of two keys each (48 bytes), the state and its padding.
    const std::vector<uint8_t> bytes = WriteRootToBytes(holder);
    // Each curve's 48 bytes are a key count (4), two keys of four floats (32) and three trailing
    // words (12).
    EXPECT_EQ(bytes.size(), 4u + 48u + 48u + 4u);
}

TEST(MinMaxTransfers, ReadingACurveRecomputesItsOptimizedForm)
{
    // scalar 2, a max curve of four keys (not optimizable), an empty min curve, mode 1.
    StoredBytes stored;
    stored.Float(2.0f).Word(4);
    // Each key is a time, a value and two zero floats; key 1 lies at time 1/3 with value 1.
    for (int i = 0; i < 4; ++i)
        stored.Float(float(i) / 3.0f).Float(float(i)).Float(0.0f).Float(0.0f);
    // The first three words finish the max curve, the empty curve is minCurve, and the last word
    // is the state with its padding.
    stored.Word(2).Word(2).Word(4).EmptyCurve().Word(1);

    StoredValueHolder<MinMaxCurve> read;
    // The holder starts out optimized, so the false expected after the read must come from the
    // rebuild and not from an initial value.
    ASSERT_TRUE(read.value.RebuildOptimized());
    // Consuming every byte shows that the handmade layout matches the one Transfer reads.
    EXPECT_EQ(ReadRootFromBytes<ReadTransfer>(read, stored.data), stored.data.size());
    EXPECT_FALSE(read.value.IsOptimized());
    EXPECT_EQ(read.value.minMaxState, kMinMaxCurve);
    // The key at 1/3 has value 1, and the scalar 2 doubles it.
    EXPECT_FLOAT_EQ(read.value.Evaluate(1.0f / 3.0f, 0.0f), 2.0f);

    // Two keys from 0 to 1 fit again: the read turns the fast form back on.
    StoredValueHolder<MinMaxCurve> fits;
    SetConstantCurve(fits.value.maxCurve, 3.0f, fits.value.maxPolynomial);
    fits.value.minMaxState = kMinMaxCurve;
    const std::vector<uint8_t> written = WriteRootToBytes(fits);
    StoredValueHolder<MinMaxCurve> back;
    ReadRootFromBytes<ReadTransfer>(back, written);
    EXPECT_TRUE(back.value.IsOptimized());
    // The polynomial is not among the stored fields, so this value comes from the rebuild at the
    // end of the read.
    EXPECT_EQ(back.value.maxPolynomial.segments[0].d, 3.0f);
    EXPECT_EQ(back.value.Evaluate(0.5f, 0.0f), 3.0f);
}

TEST(MinMaxTransfers, StoredCurvesOutsideTheKnownFormsStaySafe)
{
    // Mode 9 evaluates as the scalar; mode 3 over curves without keys gives 0.
    StoredBytes unknown;
    unknown.Float(4.0f).EmptyCurve().EmptyCurve().Word(9);
    StoredValueHolder<MinMaxCurve> read;
    ReadRootFromBytes<ReadTransfer>(read, unknown.data);
    // The unknown number is kept as it was read; only the evaluation falls back to the scalar.
    EXPECT_EQ(read.value.minMaxState, 9);
    EXPECT_EQ(read.value.Evaluate(0.5f, 0.5f), 4.0f);

    StoredBytes twoScalars;
    twoScalars.Float(4.0f).EmptyCurve().EmptyCurve().Word(3);
    // The same holder is read into again, so the new state has to replace the 9 left by the first
    // read.
    ReadRootFromBytes<ReadTransfer>(read, twoScalars.data);
    // The stored scalar is 4, yet the result is 0, because there are no keys for it to scale.
    EXPECT_EQ(read.value.Evaluate(0.5f, 0.5f), 0.0f);
    EXPECT_EQ(read.value.maxCurve.GetKeyCount(), 0);

    // A key count beyond the bytes left is refused: no key is read past the end.
    StoredBytes truncated;
    // A million keys of 16 bytes would need 16,000,000 bytes, and only 8 follow the count.
    truncated.Float(1.0f).Word(1000000).Float(0.0f).Float(1.0f);
    StoredValueHolder<MinMaxCurve> refused;
    ReadRootFromBytes<ReadTransfer>(refused, truncated.data);
    EXPECT_EQ(refused.value.maxCurve.GetKeyCount(), 0);
}

TEST(MinMaxTransfers, CurveTravelsThroughTheOtherByteOrderAndTheCheckedRead)
{
    StoredValueHolder<MinMaxCurve> source;
    source.value.minMaxState = kMinMaxTwoCurves;
    source.value.scalar = 0.5f;
    // Three keys still fit the fast form, which both reads are expected to turn on again.
    const Keyframe keys[] = {Keyframe(0.0f, -1.0f), Keyframe(0.5f, 4.0f), Keyframe(1.0f, 2.0f)};
    source.value.maxCurve.Assign(std::begin(keys), std::end(keys));
    const TypeTree tree = StoredTypeTree(source);
    const std::vector<uint8_t> bytes = WriteRootToBytes(source);
    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);

    StoredValueHolder<MinMaxCurve> swapped;
    ReadRootFromBytes<SwappedReadTransfer>(swapped, other);
    StoredValueHolder<MinMaxCurve> checked;
    // This read is given the type tree and learns of the swapped order from a flag, whereas the
    // one above has the swap in its transfer type.
    ReadRootCheckedFromBytes(checked, tree, other, kTransferSwapEndian);
    for (StoredValueHolder<MinMaxCurve>* read : {&swapped, &checked})
    {
        EXPECT_EQ(read->value.minMaxState, kMinMaxTwoCurves);
        EXPECT_EQ(read->value.scalar, 0.5f);
        // Stops the test on a wrong count, before key 1 is accessed.
        ASSERT_EQ(read->value.maxCurve.GetKeyCount(), 3);
        EXPECT_EQ(read->value.maxCurve.GetKey(1).value, 4.0f);
        EXPECT_TRUE(read->value.IsOptimized());
        // Random value 1 selects the max curve: its key at 0.5 has value 4, and the scalar 0.5
        // makes that 2.
        EXPECT_FLOAT_EQ(read->value.Evaluate(0.5f, 1.0f), 2.0f);
    }
}

TEST(MinMaxTransfers, GradientFieldsKeepTheColourBytesInEveryByteOrder)
{
    StoredValueHolder<MinMaxGradient> source;
    source.value.minMaxState = kMinMaxTwoColors;
    // Four different bytes reveal a colour swapped as one 32-bit word, which would come back as 4,
    // 3, 2, 1.
    source.value.minColor = ColorRGBA32(1, 2, 3, 4);
    source.value.maxColor = ColorRGBA32(250, 128, 0, 255);
    source.value.maxGradient.m_Keys[0] = ColorRGBA32(9, 8, 7, 6);
    const TypeTree tree = StoredTypeTree(source);
    const TypeTreeCursor node = tree.Root().FindChildByPath("value");
    EXPECT_STREQ(node.Type(), "MinMaxGradient");
    EXPECT_EQ(FieldsOf(node), (std::vector<std::string>{"maxGradient:GradientNEW", "minGradient:GradientNEW",
                                                         "minColor:ColorRGBA", "maxColor:ColorRGBA",
                                                         "minMaxState:SInt16"}));
    EXPECT_EQ(node.FindChildByPath("minColor").GetNode().m_Version, 2);

    const std::vector<uint8_t> bytes = WriteRootToBytes(source);
    const std::vector<uint8_t> other = OtherByteOrder(tree, bytes);
    StoredValueHolder<MinMaxGradient> plain, swapped;
    ReadRootFromBytes<ReadTransfer>(plain, bytes);
    ReadRootFromBytes<SwappedReadTransfer>(swapped, other);
    for (const StoredValueHolder<MinMaxGradient>* read : {&plain, &swapped})
    {
        EXPECT_EQ(read->value.minMaxState, kMinMaxTwoColors);
        EXPECT_EQ(read->value.minColor, ColorRGBA32(1, 2, 3, 4));
        EXPECT_EQ(read->value.maxColor, ColorRGBA32(250, 128, 0, 255));
        EXPECT_EQ(read->value.maxGradient.m_Keys[0], ColorRGBA32(9, 8, 7, 6));
    }
}
