/*
 * Checks the vertex container through its public interface: layout arithmetic, format conversion,
 * resizing, stored layouts, byte swapping, layout ordering and stride iteration. Most tests build
 * their data with LaidOut, which resizes an empty container, or describe small local arrays with
 * ChannelView and run CopyVertexChannels between them. Expected offsets and sizes are mostly
 * written out as numbers, so a change to the default formats or to the 16-byte stream rule shows
 * up here. Output buffers often start with a marker value, which tells a written zero from a byte
 * never touched.
 */
#include "Runtime/Meshes/VertexData.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "Runtime/Core/Math/Half.h"
#include "Testing/LogCapture.h"

namespace
{
constexpr uint32_t kPositionNormalColor =
    ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal) | ChannelBit(kShaderChannelColor);

// The container starts without channels or a block, so this one Resize always gives a fresh layout
// over zeroed bytes. Other tests use the result as the reference for what a layout should be.
VertexData LaidOut(uint32_t count, uint32_t channels, const StreamMasks& streams = kDefaultStreamMasks,
                   const ChannelFormats& formats = DefaultChannelFormats())
{
    VertexData data;
    data.Resize(count, channels, 0, streams, formats);
    return data;
}

float FloatAt(const uint8_t* bytes)
{
    // Copied out bytewise, since the address inside a block need not be aligned for a float.
    float value;
    std::memcpy(&value, bytes, sizeof(value));
    return value;
}
} // namespace

TEST(VertexDataTest, ChannelsFollowEachOtherInTheirStreamsAndStreamsStartOnSixteenBytes)
{
    // Two float 3 channels and four colour bytes give offsets 0, 12 and 24 and a stride of 28, so
    // 10 vertices take 280 bytes.
    const VertexData interleaved = LaidOut(10, kPositionNormalColor);
    EXPECT_EQ(interleaved.GetChannel(kShaderChannelVertex).offset, 0);
    EXPECT_EQ(interleaved.GetChannel(kShaderChannelNormal).offset, 12);
    EXPECT_EQ(interleaved.GetChannel(kShaderChannelColor).offset, 24);
    EXPECT_EQ(interleaved.GetStream(0).stride, 28);
    EXPECT_EQ(interleaved.GetDataSize(), 280u);

    // Three positions end at byte 36, which rounds up to 48 for the second stream. Three float
    // pairs add 24, and the end at 72 is left unrounded.
    const VertexData split = LaidOut(3, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0),
                                     {ChannelBit(kShaderChannelVertex), ChannelBit(kShaderChannelTexCoord0), 0, 0});
    EXPECT_EQ(split.GetStream(0).offset, 0u);
    EXPECT_EQ(split.GetStream(0).stride, 12);
    EXPECT_EQ(split.GetStream(1).offset, 48u);
    EXPECT_EQ(split.GetStream(1).stride, 8);
    EXPECT_EQ(split.GetChannel(kShaderChannelTexCoord0).stream, 1);
    EXPECT_EQ(split.GetDataSize(), 72u);
}

TEST(VertexDataTest, ConversionsScaleClampAndPad)
{
    // Colour bytes to floats.
    const uint8_t colors[] = {255, 0, 128, 255};
    // Both views describe the same channel in different formats, so the pair can be used in either
    // direction: bytes to floats first, then floats to bytes.
    const VertexData colorView = VertexData::ChannelView(1, kShaderChannelColor, {kChannelFormatColor, 4});
    const VertexData floatView = VertexData::ChannelView(1, kShaderChannelColor, {kChannelFormatFloat, 4});
    float converted[4] = {};
    CopyVertexChannels(1, ChannelBit(kShaderChannelColor), colorView, colors, floatView,
                       reinterpret_cast<uint8_t*>(converted));
    EXPECT_FLOAT_EQ(converted[0], 1.0f);
    EXPECT_FLOAT_EQ(converted[1], 0.0f);
    // 128 / 255 is about 0.50196, so a byte of 128 does not come back as exactly one half.
    EXPECT_NEAR(converted[2], 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(converted[3], 1.0f);

    // Floats to colour bytes clamp at both ends.
    const float values[] = {1.5f, -0.2f, 0.5f, 1.0f};
    uint8_t bytes[4] = {};
    CopyVertexChannels(1, ChannelBit(kShaderChannelColor), floatView, reinterpret_cast<const uint8_t*>(values),
                       colorView, bytes);
    EXPECT_EQ(bytes[0], 255);
    EXPECT_EQ(bytes[1], 0);
    // 0.5 falls on 127.5 and has to round up; cutting off the fraction would give 127.
    EXPECT_EQ(bytes[2], 128);

    // A position's fourth component pads to 1 across formats, to 0 within one.
    const uint16_t halves[] = {FloatToHalf(1.0f), FloatToHalf(2.0f), FloatToHalf(3.0f)};
    const VertexData halfPosition = VertexData::ChannelView(1, kShaderChannelVertex, {kChannelFormatFloat16, 3});
    const VertexData floatPosition3 = VertexData::ChannelView(1, kShaderChannelVertex, {kChannelFormatFloat, 3});
    const VertexData floatPosition4 = VertexData::ChannelView(1, kShaderChannelVertex, {kChannelFormatFloat, 4});
    // The nines make an unwritten fourth component visible, as neither 1 nor 0 could be left over
    // from the start.
    float position[4] = {9, 9, 9, 9};
    CopyVertexChannels(1, ChannelBit(kShaderChannelVertex), halfPosition, reinterpret_cast<const uint8_t*>(halves),
                       floatPosition4, reinterpret_cast<uint8_t*>(position));
    EXPECT_EQ(position[2], 3.0f);
    EXPECT_EQ(position[3], 1.0f);
    const float xyz[] = {1.0f, 2.0f, 3.0f};
    // The same buffer is used again and its fourth component now holds 1, so reading 0 afterwards
    // proves that the same-format copy cleared it.
    CopyVertexChannels(1, ChannelBit(kShaderChannelVertex), floatPosition3, reinterpret_cast<const uint8_t*>(xyz),
                       floatPosition4, reinterpret_cast<uint8_t*>(position));
    EXPECT_EQ(position[3], 0.0f);
    // Half texture coordinates pad with 0.
    const VertexData halfUV = VertexData::ChannelView(1, kShaderChannelTexCoord0, {kChannelFormatFloat16, 2});
    const VertexData floatUV = VertexData::ChannelView(1, kShaderChannelTexCoord0, {kChannelFormatFloat, 3});
    float uv[3] = {9, 9, 9};
    // The view has two components, so just the first two of the three halves are read and the
    // third output must come from padding.
    CopyVertexChannels(1, ChannelBit(kShaderChannelTexCoord0), halfUV, reinterpret_cast<const uint8_t*>(halves),
                       floatUV, reinterpret_cast<uint8_t*>(uv));
    EXPECT_EQ(uv[2], 0.0f);
}

// Infinities go to the ends of the range like any value that is too large; NaN is the input that
// has to become 0, whatever its sign.
TEST(VertexDataTest, FloatsThatAreNotNumbersConvertToZeroBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        float value;
        uint8_t color;
        int8_t signedByte;
    };
    // The signed results for 0.5 and -0.5 are 64 and -63 rather than mirror images, because ties
    // round up: -63.5 + 0.5 is -63 before the floor. Minus infinity gives -127, so -128 is never
    // produced.
    const Case cases[] = {
        {nan, 0, 0}, {-nan, 0, 0}, {inf, 255, 127}, {-inf, 0, -127}, {0.5f, 128, 64}, {-0.5f, 0, -63},
    };
    // One component per view keeps each case to a single value, and the normal channel keeps the
    // special padding of positions out of it.
    const VertexData floatView = VertexData::ChannelView(1, kShaderChannelNormal, {kChannelFormatFloat, 1});
    const VertexData colorView = VertexData::ChannelView(1, kShaderChannelNormal, {kChannelFormatColor, 1});
    const VertexData byteView = VertexData::ChannelView(1, kShaderChannelNormal, {kChannelFormatByte, 1});
    for (const Case& c : cases)
    {
        const uint8_t* in = reinterpret_cast<const uint8_t*>(&c.value);
        // Seven is not an expected result of any case, so a conversion that writes nothing fails.
        uint8_t color = 7;
        uint8_t signedByte = 7;
        CopyVertexChannels(1, ChannelBit(kShaderChannelNormal), floatView, in, colorView, &color);
        CopyVertexChannels(1, ChannelBit(kShaderChannelNormal), floatView, in, byteView, &signedByte);
        EXPECT_EQ(color, c.color) << c.value;
        EXPECT_EQ(int8_t(signedByte), c.signedByte) << c.value;
    }
}

// Signed bytes convert to floats but not to halves, so this pair reaches the error path. A single
// message is expected for the channel, not one per component.
TEST(VertexDataTest, AnUnconvertiblePairIsReportedAndLeftUnwritten)
{
    // Has to exist before the copy to catch its message.
    LogCapture log;
    const VertexData byteView = VertexData::ChannelView(1, kShaderChannelNormal, {kChannelFormatByte, 3});
    const VertexData halfView = VertexData::ChannelView(1, kShaderChannelNormal, {kChannelFormatFloat16, 3});
    const uint8_t in[4] = {1, 2, 3, 0};
    uint8_t out[6] = {7, 7, 7, 7, 7, 7};
    CopyVertexChannels(1, ChannelBit(kShaderChannelNormal), byteView, in, halfView, out);
    EXPECT_EQ(log.CountMessage("Unsupported conversion of vertex formats"), 1u);
    EXPECT_EQ(out[0], 7);
}

TEST(VertexDataTest, GrowingKeepsTheVerticesThereWereAndZeroesTheNewOnes)
{
    // The first pass keeps the channels and grows the block in place. The second adds normals,
    // which moves the colour from offset 12 to 24 and the stride from 16 to 28, so the old values
    // have to be copied into a new block.
    for (const bool changeLayout : {false, true})
    {
        VertexData data = LaidOut(4, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor));
        // Every old byte is non-zero, so a lost value can't pass for a zeroed one, and a stray old
        // byte can't pass for a new vertex.
        std::memset(data.GetData(), 0xAB, data.GetDataSize());
        const uint32_t added = changeLayout ? ChannelBit(kShaderChannelNormal) : 0;
        data.Resize(6, added, 0, kDefaultStreamMasks, DefaultChannelFormats());
        for (const int32_t channel : {kShaderChannelVertex, kShaderChannelColor})
        {
            // Pointer and stride are read after the resize, since both the block and the layout
            // may have changed.
            const uint8_t* bytes = data.GetChannelData(channel);
            const uint32_t size = data.GetChannel(channel).Size();
            // Vertices 0 to 3 must still hold the marker, and 4 and 5 must be zero. The added
            // normal is not checked.
            for (uint32_t vertex = 0; vertex < 6; ++vertex)
                for (uint32_t b = 0; b < size; ++b)
                    ASSERT_EQ(bytes[vertex * data.GetChannelStride(channel) + b], vertex < 4 ? 0xAB : 0)
                        << "layout change " << changeLayout << " channel " << channel << " vertex " << vertex;
        }
    }
}

TEST(VertexDataTest, StoredChannelRecordsOfEveryKnownCountGiveTheirLayout)
{
    struct Case
    {
        const char* name;
        uint32_t storedMask;
        std::vector<ChannelInfo> records;
        uint32_t expectedMask;
        uint32_t expectedStride;
    };
    // The colour has dimension 1 on purpose: in the six-record form it has to be widened to four
    // bytes, which is why the tangent's offset of 16 agrees with the result.
    const ChannelInfo position{0, 0, kChannelFormatFloat, 3};
    const ChannelInfo color{0, 12, kChannelFormatColor, 1};
    const ChannelInfo tangent{0, 16, kChannelFormatFloat, 4};
    // The tangent sits at index 5 of the six-record form and at index 7 of the eight-record form.
    // The other records keep dimension 0 and so stand for absent channels.
    std::vector<ChannelInfo> six(6), eight(8);
    six[0] = position;
    six[2] = color;
    six[5] = tangent;
    eight[0] = position;
    eight[7] = tangent;
    // The strides are 12 + 16 = 28 for position and tangent, and 12 + 4 + 16 = 32 with the widened
    // colour. The mask 0x21 must turn into 0x81, as bit 5 becomes bit 7.
    const Case cases[] = {
        // Older data: no records, the sixth channel bit is the tangent's; default formats.
        {"none", 0x21u, {}, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTangent), 28},
        // Channels 0..4 and the tangent; a colour in bytes always has four.
        {"six", 0x85u, six,
         ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTangent), 32},
        {"eight", 0x81u, eight, ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTangent), 28},
    };
    for (const Case& c : cases)
    {
        VertexData data;
        data.SetStoredLayout(c.storedMask, 2, c.records.data(), c.records.size());
        EXPECT_EQ(data.GetChannelMask(), c.expectedMask) << c.name;
        EXPECT_EQ(data.GetStream(0).stride, c.expectedStride) << c.name;
        // Two vertices in a single stream need no rounding, so the data size is simply twice the
        // stride.
        EXPECT_EQ(data.GetDataSize(), 2 * c.expectedStride) << c.name;
    }
    VertexData data;
    data.SetStoredLayout(0x85u, 2, six.data(), 6);
    // The stored offsets are not used: position 12 bytes, colour 4, then the tangent.
    EXPECT_EQ(data.GetChannel(kShaderChannelTangent).offset, 16);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).dimension, 4);

    LogCapture log;
    VertexData unknown;
    // A count of 5 matches no known form, so the records are not read. The valid mask 0x81 must
    // not bring back default channels either.
    unknown.SetStoredLayout(0x81u, 2, eight.data(), 5);
    EXPECT_EQ(log.CountMessage("Unknown shader channel count"), 1u);
    EXPECT_EQ(unknown.GetChannelMask(), 0u);
}

TEST(VertexDataTest, SwappingBytesReversesFloatsAndHalvesButNotBytes)
{
    ChannelFormats formats = DefaultChannelFormats();
    // Puts a two-byte format between a four-byte and a one-byte one, so a swap with the wrong
    // component size would show. The vertex is 12 + 4 + 4 = 20 bytes.
    formats[kShaderChannelNormal] = {kChannelFormatFloat16, 2};
    VertexData data = LaidOut(1, kPositionNormalColor, kDefaultStreamMasks, formats);
    uint8_t* bytes = data.GetData();
    // Each byte holds its own position, so the swapped bytes show directly where they came from.
    for (uint32_t i = 0; i < data.GetStream(0).stride; ++i)
        bytes[i] = uint8_t(i);
    data.SwapBytes();
    // Floats reverse in groups of four and halves in groups of two (12, 13 becomes 13, 12); the
    // colour bytes 16 to 19 stay in place.
    const uint8_t expected[] = {3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 13, 12, 15, 14, 16, 17, 18, 19};
    ASSERT_EQ(data.GetStream(0).stride, sizeof(expected));
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof(expected)), 0);
    EXPECT_EQ(FloatAt(bytes), FloatAt(expected));
}

TEST(VertexDataTest, LayoutsOrderByTheirBytes)
{
    ChannelLayout a{}, b{};
    // This is the last of the 32 bytes, so a comparison that stopped early would call the layouts
    // equal.
    b[7].dimension = 1;
    EXPECT_TRUE(CompareChannelLayouts(a, b));
    EXPECT_FALSE(CompareChannelLayouts(b, a));
    // A layout must not order before itself, which ordered containers require of their comparison.
    EXPECT_FALSE(CompareChannelLayouts(a, a));
}

TEST(VertexDataTest, AStrideIteratorWalksOneChannelOfItsStream)
{
    // Stream 0 holds position and normal with a stride of 24, stream 1 holds colour and texture
    // coordinates with a stride of 12. Four vertices put stream 1 at byte 96, already a multiple
    // of 16.
    VertexData data = LaidOut(4, kPositionNormalColor | ChannelBit(kShaderChannelTexCoord0),
                              {ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelNormal),
                               ChannelBit(kShaderChannelColor) | ChannelBit(kShaderChannelTexCoord0), 0u, 0u});
    const StrideIterator<float> normal = data.MakeStrideIterator<float>(kShaderChannelNormal, 2);
    // The normal starts 12 bytes into its vertex, and vertex 2 lies two strides of 24 on, so the
    // element is at byte 60.
    EXPECT_EQ(reinterpret_cast<uint8_t*>(normal.pointer), data.GetData() + 12 + 2 * 24);
    EXPECT_EQ(normal.stride, 24u);
    const StrideIterator<const uint32_t> color = std::as_const(data).MakeStrideIterator<uint32_t>(kShaderChannelColor);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(color.pointer), data.GetData() + data.GetStream(1).offset);
    EXPECT_EQ(color.stride, 12u);
    // Writes through one vertex's element land at that vertex only.
    StrideIterator<float> uv = data.MakeStrideIterator<float>(kShaderChannelTexCoord0);
    // One step is the stream's stride of 12 bytes, not the size of a float, so it lands on the
    // same component of vertex 1.
    ++uv;
    *uv = 5.0f;
    EXPECT_EQ(FloatAt(data.GetData() + data.GetStream(1).offset + 12 + 4), 5.0f);
    // Vertex 0 keeps the zero from the build, which shows that the step came before the write.
    EXPECT_EQ(FloatAt(data.GetData() + data.GetStream(1).offset + 4), 0.0f);

    struct Case
    {
        const char* what;
        int32_t channel;
    };
    for (const Case& c : {Case{"channel -1", -1}, Case{"an absent channel", kShaderChannelTangent},
                          Case{"a channel past the last", kShaderChannelCount}})
    {
        // Starts at vertex 3 to show that an iterator without a pointer is not moved away from
        // null.
        const StrideIterator<float> none = data.MakeStrideIterator<float>(c.channel, 3);
        EXPECT_EQ(none.pointer, nullptr) << c.what;
        EXPECT_EQ(none.stride, 1u) << c.what;
    }
    // Has neither channels nor a block, so the iterator must come back empty instead of pointing
    // at offset 0.
    const VertexData empty;
    EXPECT_EQ(empty.MakeStrideIterator<float>(kShaderChannelVertex).pointer, nullptr);
    EXPECT_EQ(empty.MakeStrideIterator<float>(kShaderChannelVertex).stride, 1u);
}

// A resize that keeps the channels, their streams and formats only moves the streams; every other
// one lays the channels out anew. Either way the layout is the one a fresh build of the result has.
TEST(VertexDataTest, AResizedLayoutIsTheFreshLayoutOfItsResult)
{
    constexpr uint32_t kPositionUv = ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelTexCoord0);
    const StreamMasks split{ChannelBit(kShaderChannelVertex), ChannelBit(kShaderChannelTexCoord0), 0, 0};
    // The half format makes a texture coordinate 4 bytes instead of 8, so a format wrongly taken
    // from the default set changes the stride from 16 to 20.
    ChannelFormats halfUv = DefaultChannelFormats();
    halfUv[kShaderChannelTexCoord0] = {kChannelFormatFloat16, 2};
    // The first part holds a start and the arguments of one Resize, the rest the arguments of the
    // direct build it must match. The two format sets differ where a kept channel must ignore the
    // formats passed in.
    struct Case
    {
        const char* name;
        VertexData start;
        uint32_t count, added, removed;
        StreamMasks streams;
        ChannelFormats formats;
        // The fresh build it must equal.
        uint32_t channels;
        StreamMasks freshStreams;
        ChannelFormats freshFormats;
    };
    // The count-only, emptied and half-kept cases take the path that just moves the streams; the
    // other three lay the channels out again. In the first case stream 1 moves from 48 to 96, as 7
    // * 12 = 84 rounds up to 96.
    const Case cases[] = {
        {"count only, split streams", LaidOut(3, kPositionUv, split), 7, 0, 0, split, DefaultChannelFormats(),
         kPositionUv, split, DefaultChannelFormats()},
        {"emptied with its channels again", LaidOut(3, kPositionUv, split), 0, kPositionUv, 0, split,
         DefaultChannelFormats(), kPositionUv, split, DefaultChannelFormats()},
        {"a channel added again in another format", LaidOut(4, kPositionUv, kDefaultStreamMasks, halfUv), 6,
         ChannelBit(kShaderChannelTexCoord0), 0, kDefaultStreamMasks, DefaultChannelFormats(), kPositionUv,
         kDefaultStreamMasks, DefaultChannelFormats()},
        {"a half channel kept", LaidOut(4, kPositionUv, kDefaultStreamMasks, halfUv), 2, 0, 0, kDefaultStreamMasks,
         DefaultChannelFormats(), kPositionUv, kDefaultStreamMasks, halfUv},
        {"streams joined", LaidOut(3, kPositionUv, split), 3, 0, 0, kDefaultStreamMasks, DefaultChannelFormats(),
         kPositionUv, kDefaultStreamMasks, DefaultChannelFormats()},
        {"a channel removed", LaidOut(3, kPositionUv, split), 5, 0, ChannelBit(kShaderChannelTexCoord0), split,
         DefaultChannelFormats(), ChannelBit(kShaderChannelVertex), split, DefaultChannelFormats()},
    };
    for (const Case& c : cases)
    {
        // The case is const, so the resize works on a copy.
        VertexData data = c.start;
        data.Resize(c.count, c.added, c.removed, c.streams, c.formats);
        const VertexData fresh = LaidOut(c.count, c.channels, c.freshStreams, c.freshFormats);
        EXPECT_EQ(data.GetChannelMask(), fresh.GetChannelMask()) << c.name;
        EXPECT_EQ(data.GetVertexCount(), c.count) << c.name;
        EXPECT_EQ(data.GetDataSize(), fresh.GetDataSize()) << c.name;
        // Covers absent channels too, so a record left behind by a removed channel fails.
        for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
            EXPECT_EQ(data.GetChannel(channel), fresh.GetChannel(channel)) << c.name << " channel " << channel;
        // Compares masks, offsets and strides, including those of unused streams, which must be
        // back at zero.
        for (int32_t stream = 0; stream < 4; ++stream)
            EXPECT_EQ(data.GetStream(stream), fresh.GetStream(stream)) << c.name << " stream " << stream;
        // The emptied case must report no data even though its layout remains; every other case
        // must have a block.
        EXPECT_EQ(data.GetData() == nullptr, c.count == 0) << c.name;
    }
}
