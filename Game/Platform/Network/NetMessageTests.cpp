/*
 * Checks the path of a message from raw bytes to its handler, and what is logged when a step
 * refuses its input. Frames are built by hand from little-endian words, then parsed directly or
 * written in pieces to a ReceiveBuffer, from which a MessageReader cuts messages into a collecting
 * sink. The registry tests start one step later, with finished messages whose handlers append to a
 * shared list, so order as well as choice of handler is compared. Log lines count as part of the
 * behaviour: a LogRecorder has to exist before the call whose lines it counts, and is cleared or
 * made anew where counts must not add up.
 */
#include "Game/Platform/Network/HandlerRegistry.h"
#include "Game/Platform/Network/NetClient.h"
#include "Game/Platform/Network/NetMessage.h"
#include "Game/Platform/Network/ReceivePath.h"
#include "Game/Platform/TestSupport/LogRecorder.h"
#include "Game/Platform/Threads/ThreadManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>

namespace GamePlatform
{
namespace
{
#pragma pack(push, 1)
// Packed, the fields take 4 + 2 + 4 = 10 bytes; with usual alignment the compiler would pad the
// record to 12 and the lengths used below would no longer sit on its edge.
struct TenByteRecord
{
    int32_t first;
    int16_t second;
    int8_t name[4];
};
#pragma pack(pop)
// The tests below use 9, 10, 25 and 30 as literal lengths, so a changed record stops the build
// here instead of failing them one by one.
static_assert(MessageSerializer::SizeOf<TenByteRecord>() == 10);

// Writes each word lowest byte first by shifting, so the expected bytes don't depend on the host's
// byte order. The cast to unsigned comes before the shift, so a negative word gives its two's
// complement bytes: -2 becomes FE FF FF FF.
Bytes LittleEndianWords(std::initializer_list<int32_t> words)
{
    Bytes bytes;
    for (int32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(word) >> shift));
    return bytes;
}

TEST(NetMessageTests, HeaderOnlyMessageHasNoPayload)
{
    // The 999 passed as Size must not survive: the constructor sets it from the real length, five
    // words of 4 bytes, so both the header and the buffer show 20.
    NetMessage message(MessageHeader{999, 3, 4, 0, 5}, {});
    EXPECT_EQ(20, message.Header().Size);
    EXPECT_EQ(LittleEndianWords({20, 3, 4, 0, 5}), message.Buffer());
    EXPECT_FALSE(message.HasPayload());
    // A missing payload is reported as -1, not 0.
    EXPECT_EQ(-1, message.PayloadLength());
}

TEST(NetMessageTests, PayloadFollowsTheHeaderInLittleEndianOrder)
{
    Bytes payload(100, 0x5A);
    NetMessage message(MessageHeader{0, 0x01020304, -2, 7, 9}, payload);
    // Size counts the header too: 20 + 100 = 120.
    Bytes expected = LittleEndianWords({120, 0x01020304, -2, 7, 9});
    expected.insert(expected.end(), payload.begin(), payload.end());
    EXPECT_EQ(expected, message.Buffer());
    EXPECT_EQ(100, message.PayloadLength());
}

TEST(NetMessageTests, ParseChecksTheLengthAgainstSize)
{
    struct Case
    {
        Bytes bytes;
        bool parses;
        int32_t payloadLength;
        size_t logLines;
    };
    // Size claims 121 while 120 bytes are present. Such a message still parses, but its payload
    // length is -1 although 100 bytes follow the header, and one line is logged.
    Bytes sizeMismatch = LittleEndianWords({121, 1, 2, 0, 0});
    sizeMismatch.resize(120);
    Bytes exact = LittleEndianWords({24, 1, 2, 0, 0, 77});
    // A wrong Size is tolerated with one log line, whereas 19 bytes can't hold a header, so
    // nothing is returned and two lines are logged.
    const Case cases[] = {
        {LittleEndianWords({20, 1, 2, 0, 0}), true, -1, 0},
        {exact, true, 4, 0},
        {sizeMismatch, true, -1, 1},
        {Bytes(19), false, -1, 2},
    };
    for (const Case& c : cases)
    {
        // A recorder for each case keeps the lines of one case out of the next count.
        LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
        auto message = NetMessage::Parse(c.bytes);
        EXPECT_EQ(c.parses, message.has_value()) << c.bytes.size();
        if (message)
        {
            EXPECT_EQ(c.payloadLength, message->PayloadLength()) << c.bytes.size();
            EXPECT_EQ(1, message->MainId());
        }
        EXPECT_EQ(c.logLines, log.Lines().size()) << c.bytes.size();
    }
}

TEST(MessageSerializerTests, RecordsRoundTripAndShortInputFailsWithTwoLines)
{
    TenByteRecord record{0x11223344, -3, {'a', 'b', 0, 0}};
    Bytes bytes = MessageSerializer::StructToBytes(record);
    ASSERT_EQ(10u, bytes.size());
    // 0x44 is the lowest byte of 0x11223344, so the record goes out little-endian.
    EXPECT_EQ(0x44, bytes[0]);
    bytes.push_back(0xEE); // bytes beyond the record are ignored
    auto back = MessageSerializer::BytesToStruct<TenByteRecord>(bytes);
    ASSERT_TRUE(back.has_value());
    // Comparing raw memory works because the packed record has no padding bytes, whose content
    // could differ.
    EXPECT_EQ(0, std::memcmp(&record, &*back, sizeof record));

    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    EXPECT_FALSE(MessageSerializer::BytesToStruct<TenByteRecord>(std::span(bytes).first(9)).has_value());
    EXPECT_EQ(2u, log.Lines().size());
    // Without this the two lines of the 9-byte attempt would be added to the next count.
    log.Clear();
    // With the extra byte there are 11 in all: from offset 2 only 9 remain, one too few, while
    // from offset 1 exactly 10 remain and the read succeeds.
    EXPECT_FALSE(MessageSerializer::BytesToStructAt<TenByteRecord>(bytes, 2).has_value());
    EXPECT_EQ(2u, log.CountAt(LogLevel::Error));
    EXPECT_TRUE(MessageSerializer::BytesToStructAt<TenByteRecord>(bytes, 1).has_value());
}

TEST(MessageSerializerTests, RecordArraysNeedAWholeNumberOfRecords)
{
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    // No bytes are zero records, which is a success with an empty list rather than a failure; the
    // error count below also shows that it logs nothing.
    EXPECT_TRUE(MessageSerializer::BytesToStructArray<TenByteRecord>(Bytes{}).value().empty());
    // 25 bytes are two records and a half. The whole array is refused; the two complete records
    // are not returned.
    EXPECT_FALSE(MessageSerializer::BytesToStructArray<TenByteRecord>(Bytes(25)).has_value());
    EXPECT_EQ(1u, log.CountAt(LogLevel::Error));
    EXPECT_EQ(3u, MessageSerializer::BytesToStructArray<TenByteRecord>(Bytes(30)).value().size());
}

TEST(MessageSerializerTests, ArrayFieldsCopyOutOfAPackedRecord)
{
#pragma pack(push, 1)
    // The one-byte flag puts the values at offset 1, where an int32_t is not aligned. That is why
    // the field is copied out into an array by its offset instead of being used through a pointer.
    struct OddRecord
    {
        uint8_t flag;
        int32_t values[3];
    };
#pragma pack(pop)
    const OddRecord record{7, {-1, 2, 0x01020304}};
    const std::array<int32_t, 3> values = MessageSerializer::ArrayField<int32_t, 3>(record, offsetof(OddRecord, values));
    EXPECT_EQ(values, (std::array<int32_t, 3>{-1, 2, 0x01020304}));
}

TEST(MessageSerializerTests, ArraysCopyOnlyWhenTheyFit)
{
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    const int32_t source[] = {-3, 4, 5};
    // One element more than the source and a wider type, so a single call shows both the widening
    // and that the element past the source keeps its 9.
    int64_t longer[4] = {9, 9, 9, 9};
    EXPECT_TRUE(MessageSerializer::CopyArray(std::span<int64_t>(longer), std::span<const int32_t>(source)));
    EXPECT_EQ(std::vector<int64_t>(std::begin(longer), std::end(longer)), (std::vector<int64_t>{-3, 4, 5, 9})) << "widened, the rest kept";
    // Three values don't fit into two. The check comes before the copying, so not even the first
    // element changes, and this refusal logs nothing.
    int64_t shorter[2] = {1, 1};
    EXPECT_FALSE(MessageSerializer::CopyArray(std::span<int64_t>(shorter), std::span<const int32_t>(source)));
    EXPECT_EQ(shorter[0], 1) << "left as it was";
    EXPECT_EQ(0u, log.Lines().size());

    // Each value equals its index in the source, so a cell shows where it came from: row 1, column
    // 0 of a 2 x 3 grid is 1 * 3 + 0 = 3, and the last cell is 5.
    const int32_t six[] = {0, 1, 2, 3, 4, 5};
    int64_t grid[2][3] = {};
    EXPECT_TRUE(MessageSerializer::CopyArray(grid, std::span<const int32_t>(six)));
    EXPECT_EQ(grid[1][0], 3) << "row by row";
    EXPECT_EQ(grid[1][2], 5);
    // A grid must be filled exactly: 6 values for 9 cells are refused with an error line, unlike
    // the one-dimensional copy above, which accepts a shorter source.
    int64_t wide[3][3] = {{7}};
    EXPECT_FALSE(MessageSerializer::CopyArray(wide, std::span<const int32_t>(six)));
    EXPECT_EQ(wide[0][0], 7);
    ASSERT_EQ(1u, log.CountAt(LogLevel::Error)) << "other dimensions log both sizes";
    EXPECT_NE(log.Lines()[0].text.find("6 values does not fill 3 x 3"), std::string::npos) << log.Lines()[0].text;
}

TEST(MessageSerializerTests, CheckMessageSizeLogsOnlyAMismatch)
{
    // Counted by their text: a thread of an earlier test may still log while this one runs.
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    EXPECT_FALSE(MessageSerializer::CheckMessageSize<TenByteRecord>(9));
    EXPECT_EQ(1u, log.CountContaining("message length 9 differs from 10"));
    EXPECT_TRUE(MessageSerializer::CheckMessageSize<TenByteRecord>(10));
    // The mismatch line above reads "length 9 differs from 10" and so doesn't contain this text; a
    // count of zero means the matching length logged nothing.
    EXPECT_EQ(0u, log.CountContaining("message length 10"));
    EXPECT_EQ(1u, log.CountContaining("message length"));
}

TEST(MessageSerializerTests, FormatTextEndsEveryPieceWithALineBreak)
{
    // The text is split at each @, and an empty piece still gets its line break: "a", "" and "b"
    // give three breaks.
    EXPECT_EQ("a\n\nb\n", MessageSerializer::FormatText("a@@b"));
    EXPECT_EQ("one\ntwo\n", MessageSerializer::FormatText("one@two"));
    EXPECT_EQ("\n", MessageSerializer::FormatText(""));
}

// Takes unsigned values because a constant such as 0xA9 in a braced list of int8_t would be a
// narrowing error; the cast keeps the bit pattern.
std::vector<int8_t> SignedBytes(std::initializer_list<uint8_t> bytes)
{
    std::vector<int8_t> result;
    for (uint8_t byte : bytes)
        result.push_back(static_cast<int8_t>(byte));
    return result;
}

TEST(MessageSerializerTests, TextFieldsDecodeCodePage936UpToTheFirstZero)
{
    struct Case
    {
        std::vector<int8_t> field;
        std::u16string text;
    };
    // Decoding ends at the first zero or at the end of the field, so bytes behind a zero never
    // show up in the text. In the last case 0x81 becomes a question mark and 0x41 is still read as
    // a character of its own.
    const Case cases[] = {
        {SignedBytes({0x41, 0x00, 0x42}), u"A"},
        {SignedBytes({0x00, 0x41}), u""},
        {SignedBytes({}), u""},
        {SignedBytes({0xA9, 0xA4, 0x41}), u"\u2500A"},
        {SignedBytes({0xA1, 0xA4, 0x00, 0xA9, 0xA4}), u"\u00B7"},
        {SignedBytes({0x81, 0x41, 0x00}), u"?A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.field));
        EXPECT_EQ(c.text, MessageSerializer::BytesToString(c.field));
    }
}

TEST(MessageSerializerTests, TextsEncodeToExactlyTheirCodePage936Bytes)
{
    struct Case
    {
        std::u16string text;
        std::vector<int8_t> bytes;
    };
    // No terminating zero is added. Encoding is not a plain inverse of decoding: U+FFE5 becomes A1
    // A4 here, while the decoding test above reads A1 A4 as U+00B7.
    const Case cases[] = {
        {u"", SignedBytes({})},
        {u"A\u2500", SignedBytes({0x41, 0xA9, 0xA4})},
        {u"\uFFE5\u0113", SignedBytes({0xA1, 0xA4, 0xA8, 0xA5})},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        EXPECT_EQ(c.bytes, MessageSerializer::StringToBytes(c.text));
    }
}

TEST(MessageSerializerTests, ATextFillingItsWholeFieldSurvivesTheRecordsRoundTrip)
{
    TenByteRecord record{};
    // One byte for A, two for U+2500 and one for B fill the four bytes of the name, leaving no
    // room for a zero. Reading back must therefore stop at the end of the array.
    const std::vector<int8_t> text = MessageSerializer::StringToBytes(u"A\u2500B");
    // This has to stop the test, not just fail it: the copy below is bounded by the text's length,
    // so a longer text would write past the name.
    ASSERT_EQ(sizeof record.name, text.size());
    std::copy(text.begin(), text.end(), record.name);
    const auto read = MessageSerializer::BytesToStruct<TenByteRecord>(MessageSerializer::StructToBytes(record));
    ASSERT_TRUE(read);
    EXPECT_EQ(u"A\u2500B", MessageSerializer::BytesToString(read->name));
}

TEST(MessageSerializerTests, BigEndianToInt32ReadsNetworkOrderAndReversesInPlace)
{
    // Highest byte first, this is 1 * 256 + 2 = 258.
    Bytes bytes{0x00, 0x00, 0x01, 0x02};
    EXPECT_EQ(258, MessageSerializer::BigEndianToInt32(bytes));
    // The call changes its argument, so reading the same bytes a second time would give another
    // number.
    EXPECT_EQ((Bytes{0x02, 0x01, 0x00, 0x00}), bytes);
    Bytes three{1, 2, 3};
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    EXPECT_EQ(-1, MessageSerializer::BigEndianToInt32(three));
    EXPECT_EQ(1u, log.Lines().size());
}

// Collects what a reader delivers.
struct CollectingSink : IMessageSink
{
    // The reader calls this from within ProcessAll, on the test's own thread, so the list can be
    // checked as soon as that returns.
    void Deliver(NetMessage message) override { messages.push_back(std::move(message)); }
    std::vector<NetMessage> messages;
};

TEST(MessageReaderTests, FramesWholeMessagesOnly)
{
    ReceiveBuffer buffer;
    CollectingSink sink;
    MessageReader reader(1, buffer, sink);
    Bytes header = LittleEndianWords({20, 4, 5, 0, 0});
    // One byte short of a header. The reader only peeks until a frame is complete, so these 19
    // bytes stay in the buffer for the next attempt.
    buffer.Write(std::span(header).first(19));
    EXPECT_EQ(FrameStep::Incomplete, reader.ProcessAll());
    EXPECT_TRUE(sink.messages.empty());
    buffer.Write(std::span(header).last(1));
    Bytes second = LittleEndianWords({28, 6, 7, 0, 0, 1, 2});
    // The 28-byte frame now has its header and one payload byte. Its Size can be read, but the
    // frame must wait, while the complete message in front of it is delivered.
    buffer.Write(std::span(second).first(21));
    EXPECT_EQ(FrameStep::Incomplete, reader.ProcessAll());
    ASSERT_EQ(1u, sink.messages.size());
    EXPECT_EQ(-1, sink.messages[0].PayloadLength());
    buffer.Write(std::span(second).subspan(21));
    EXPECT_EQ(FrameStep::Incomplete, reader.ProcessAll());
    ASSERT_EQ(2u, sink.messages.size());
    EXPECT_EQ(8, sink.messages[1].PayloadLength());
    // Both frames were taken out whole, 20 + 28 bytes, with nothing left over.
    EXPECT_EQ(0, buffer.Count());
}

TEST(MessageReaderTests, ImpossibleSizesBreakTheStreamWithOneErrorLine)
{
    // The first three sizes lie below the 20-byte header, the last two above the longest frame; 19
    // and the maximum plus one are the nearest wrong values on either side.
    for (int32_t size : {0, -1, 19, Wire::kMaxFrameLength + 1, INT32_MAX})
    {
        ReceiveBuffer buffer;
        CollectingSink sink;
        MessageReader reader(2, buffer, sink);
        // A valid message ahead of the bad one shows that what arrived before the break is still
        // delivered.
        Bytes good = LittleEndianWords({20, 1, 1, 0, 0});
        Bytes bad = LittleEndianWords({size, 2, 2, 0, 0});
        buffer.Write(good);
        buffer.Write(bad);
        LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
        EXPECT_EQ(FrameStep::Broken, reader.ProcessAll()) << size;
        // The bad header was never removed, so the second call meets it again and gives the same
        // answer, but the reader remembers that it has reported it and logs no second line.
        EXPECT_EQ(FrameStep::Broken, reader.ProcessAll()) << size;
        EXPECT_EQ(1u, sink.messages.size()) << size;
        EXPECT_EQ(1u, log.CountAt(LogLevel::Error)) << size;
    }
    ReceiveBuffer buffer;
    CollectingSink sink;
    MessageReader reader(2, buffer, sink);
    Bytes largest = LittleEndianWords({Wire::kMaxFrameLength, 3, 3, 0, 0});
    // Without the filler bytes the reader would return Incomplete with nothing delivered. The full
    // frame shows that the limit itself is still allowed.
    largest.resize(static_cast<size_t>(Wire::kMaxFrameLength));
    buffer.Write(largest);
    EXPECT_EQ(FrameStep::Incomplete, reader.ProcessAll());
    EXPECT_EQ(1u, sink.messages.size());
}

TEST(MessageReaderTests, ResetLetsTheNextBrokenStreamBeReported)
{
    ReceiveBuffer buffer;
    CollectingSink sink;
    MessageReader reader(2, buffer, sink);
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    for (int link = 0; link < 2; ++link)
    {
        // A broken header stays at the front, so a new link needs both steps: clearing drops the
        // old bytes, and Reset lets the reader log again. Without Reset the second round would
        // return Broken silently and the count would be 1.
        buffer.Clear();
        reader.Reset();
        buffer.Write(LittleEndianWords({5, 1, 1, 0, 0}));
        EXPECT_EQ(FrameStep::Broken, reader.ProcessAll());
    }
    EXPECT_EQ(2u, log.CountAt(LogLevel::Error));
}

// The reader frames into buffers the pump gave back: each message holds exactly its own bytes,
// whatever a kept buffer held before and however long it was.
TEST(MessageReaderTests, GivenBackBuffersHoldExactlyTheNextMessages)
{
    ReceiveBuffer buffer;
    CollectingSink sink;
    MessageReader reader(1, buffer, sink);
    std::vector<Bytes> handled;
    handled.push_back(Bytes(100, 0xEE));
    handled.push_back(Bytes(40, 0xDD));
    // One byte above the largest size kept, so this buffer is dropped. It also rules out the swap
    // of the whole list, so the other two go through the one-by-one path.
    handled.push_back(Bytes(MessageBufferPool::kLargestKept + 1, 0xCC));
    // The addresses are noted before GiveBack, which empties the list; moving a vector keeps its
    // storage, so they still identify the two buffers afterwards.
    std::vector<const uint8_t*> kept{handled[0].data(), handled[1].data()};
    reader.GiveBack(handled);
    EXPECT_TRUE(handled.empty());
    const Bytes frames[] = {LittleEndianWords({28, 6, 7, 0, 0, 1, 2}), LittleEndianWords({20, 8, 9, 0, 0}),
                            LittleEndianWords({24, 1, 2, 3, 4, 5})};
    for (const Bytes& frame : frames)
        buffer.Write(frame);
    // Buffers are taken from the back of the list: the 28-byte frame gets the one of 40 bytes, the
    // 20-byte frame the one of 100, and the third frame a new one. Shrinking them to the frame's
    // size doesn't reallocate, so their addresses stay.
    EXPECT_EQ(FrameStep::Incomplete, reader.ProcessAll());
    ASSERT_EQ(3u, sink.messages.size());
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(frames[i], sink.messages[i].Buffer()) << i;
    EXPECT_EQ(8, sink.messages[0].PayloadLength());
    EXPECT_EQ(-1, sink.messages[1].PayloadLength());
    std::vector<const uint8_t*> used{sink.messages[0].Buffer().data(), sink.messages[1].Buffer().data()};
    // Sorted because only reuse matters here, not which of the two buffers went to which message.
    std::sort(kept.begin(), kept.end());
    std::sort(used.begin(), used.end());
    EXPECT_EQ(kept, used) << "the two kept buffers are framed into first";
}

class HandlerRegistryTests : public ::testing::Test
{
protected:
    // Makes a handler that notes its name and the ids it was called with, for example
    // "main:101/7". The name is captured by copy, since the parameter is gone by the time the
    // handler runs; `this` stays valid because the registry belongs to the same fixture.
    MessageHandler Record(std::string name)
    {
        return [this, name](const NetMessage& message) {
            received.push_back(name + ":" + std::to_string(message.MainId()) + "/" + std::to_string(message.SubId()));
        };
    }
    static NetMessage Message(int32_t mainId, int32_t subId) { return NetMessage(MessageHeader{0, mainId, subId, 0, 0}, {}); }

    HandlerRegistry registry;
    std::vector<std::string> received;
};

TEST_F(HandlerRegistryTests, MainHandlerTakesEveryMessageOfItsMainId)
{
    registry.Register(101, 1, Record("pair"));
    // Registered after the pair, the main handler still takes over (101, 1), which the pair
    // handler would otherwise have answered.
    registry.RegisterMain(101, Record("main"));
    // Recording starts after the setup, so the single line counted is that of the refused late
    // pair.
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    registry.Register(101, 2, Record("late"));
    EXPECT_EQ(1u, log.Lines().size());
    registry.Dispatch(Message(101, 1));
    registry.Dispatch(Message(101, 7));
    EXPECT_EQ((std::vector<std::string>{"main:101/1", "main:101/7"}), received);
}

TEST_F(HandlerRegistryTests, FirstRegistrationStays)
{
    registry.RegisterMain(180, Record("first"));
    registry.RegisterMain(180, Record("second"));
    registry.Register(5, 1, Record("first"));
    registry.Register(5, 1, Record("second"));
    registry.Dispatch(Message(180, 0));
    registry.Dispatch(Message(5, 1));
    EXPECT_EQ((std::vector<std::string>{"first:180/0", "first:5/1"}), received);
}

TEST_F(HandlerRegistryTests, KeysWithTheSameHashStayApart)
{
    // The premise of the test: two different keys with one hash, so only the comparison of the
    // keys can separate them. If the hash function changes, a new colliding pair has to be found,
    // or the rest proves nothing about collisions.
    EXPECT_EQ(MessageKeyHash{}(MessageKey{1, 100}), MessageKeyHash{}(MessageKey{2, 0}));
    registry.Register(1, 100, Record("a"));
    registry.Register(2, 0, Record("b"));
    registry.Dispatch(Message(2, 0));
    registry.Dispatch(Message(1, 100));
    EXPECT_EQ((std::vector<std::string>{"b:2/0", "a:1/100"}), received);
}

TEST_F(HandlerRegistryTests, UnhandledAndFailingMessagesLogTwoLinesAndDispatchGoesOn)
{
    // The exception must end inside Dispatch, which logs it; if it escaped, the later (7, 7)
    // dispatch would not be reached.
    registry.Register(6, 6, [](const NetMessage&) { throw std::runtime_error("handler broke"); });
    registry.Register(7, 7, Record("next"));
    for (auto [mainId, subId] : {std::pair{5, 5}, std::pair{6, 6}})
    {
        LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
        registry.Dispatch(Message(mainId, subId));
        EXPECT_EQ(2u, log.Lines().size()) << mainId;
        // Sent after the count, to show that the registry still works after either kind of
        // failure.
        registry.Dispatch(Message(7, 7));
    }
    EXPECT_EQ((std::vector<std::string>{"next:7/7", "next:7/7"}), received);
}

// A run of dispatches reuses the handler it found last only while it still answers: changes
// made by the handlers themselves reach the very next message, and every call gets a fresh copy
// of its handler, as a dispatch of its own would.
TEST_F(HandlerRegistryTests, ARunOfDispatchesSeesEveryChangeItsHandlersMake)
{
    registry.RegisterMain(20, [this](const NetMessage& message) {
        received.push_back("main:" + std::to_string(message.SubId()));
        if (message.SubId() == 2)
        {
            // The handler removes itself while it runs and still uses its captures on the next
            // line, which works because a copy is running. The order matters: while the main
            // handler exists, registering a pair under its id is refused.
            registry.UnregisterMain(20);
            registry.Register(20, 3, Record("pair"));
        }
    });
    registry.Register(30, 1, [this](const NetMessage&) {
        received.push_back("first");
        // The opposite change: the pair just found is overruled by a new main handler, so the
        // second (30, 1) must not reuse the remembered pair.
        registry.RegisterMain(30, Record("main"));
    });
    registry.Register(40, 1, Record("only"));
    // The counter lives in the handler's own state. Since each call runs a fresh copy, both calls
    // report 1; a reused copy would report 2 the second time.
    registry.RegisterMain(50, [this, calls = 0](const NetMessage&) mutable { received.push_back("call " + std::to_string(++calls)); });
    // The second (20, 1) finds nothing, as only the pair (20, 3) is left by then. (40, 2) follows
    // a hit on (40, 1), so a remembered pair must be matched on both ids.
    const std::pair<int32_t, int32_t> run[] = {{20, 1}, {20, 2}, {20, 3}, {20, 1}, {30, 1}, {30, 1}, {40, 1}, {40, 2}, {50, 0}, {50, 0}};
    // Shared by the whole run; this is what could carry an outdated handler from one message to
    // the next.
    HandlerRegistry::LastFound last;
    LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
    for (auto [mainId, subId] : run)
        registry.Dispatch(Message(mainId, subId), last);
    EXPECT_EQ((std::vector<std::string>{"main:1", "main:2", "pair:20/3", "first", "main:30/1", "only:40/1", "call 1", "call 1"}),
              received);
    EXPECT_EQ(1u, log.CountContaining("no handler for (20, 1)"));
    EXPECT_EQ(1u, log.CountContaining("no handler for (40, 2)"));
}

TEST_F(HandlerRegistryTests, RefusalsLogOneLineAndStoreNothing)
{
    // Gives the second case below a main handler to collide with.
    registry.RegisterMain(9, Record("main"));
    struct Case
    {
        std::function<void()> call;
        const char* what;
    };
    const Case cases[] = {
        {[&] { registry.Register(3, 3, nullptr); }, "null handler"},
        {[&] { registry.Register(9, 1, Record("pair")); }, "pair under a main handler"},
        {[&] { registry.Unregister(4, 4); }, "unregistering an unknown pair"},
    };
    for (const Case& c : cases)
    {
        LogRecorder log(LogLevel::Info, LogThreads::ThisOne);
        c.call();
        EXPECT_EQ(1u, log.Lines().size()) << c.what;
    }
    // A logged refusal must also leave no trace: neither the null handler nor the pair under 9 was
    // stored. The main handler of 9 doesn't count as a pair handler.
    EXPECT_FALSE(registry.HasPairHandlerForMain(3));
    EXPECT_FALSE(registry.HasPairHandlerForMain(9));
}

TEST(NetClientTests, SettingsDefaultToTheWireConstants)
{
    // The expected values are written as numbers, so a changed default fails here instead of
    // passing unnoticed.
    const NetClientSettings settings;
    EXPECT_EQ(std::chrono::milliseconds(10000), settings.connectLimit);
    EXPECT_EQ(3, settings.retryLimit);
    EXPECT_EQ(500, settings.heartbeatLimitTenths);
    NetClient client(1);
    EXPECT_EQ(0, client.ClientTag());
    // -1 is the value before a heartbeat has been noted, distinct from 0.
    EXPECT_EQ(-1, client.LastHeartbeat());
}

TEST(NetClientTests, ConnectBeforeSetServerStartsNoThread)
{
    MainThreadDispatcher::Shared().CaptureMainThread();
    NetClient client(2);
    // Finished threads left by earlier tests are removed first, so they are not part of the number
    // compared after Connect.
    ThreadManager::Shared().RemoveDeadThreads();
    const size_t threadsBefore = ThreadManager::Shared().ThreadCount();
    LogRecorder log;
    client.Connect();
    EXPECT_FALSE(client.IsConnecting());
    EXPECT_EQ(threadsBefore, ThreadManager::Shared().ThreadCount());
    // Found by its text, so unrelated lines recorded at the same time don't disturb the count.
    EXPECT_EQ(1u, log.CountContaining("no server set"));
}

TEST(NetClientTests, SendWhileNotConnectedIsDroppedWithALogLine)
{
    NetClient client(3);
    LogRecorder log;
    // The content of the record doesn't matter, since without a connection the send ends in one
    // log line.
    client.SendStruct(180, 200, TenByteRecord{});
    EXPECT_EQ(1u, log.CountContaining("not connected"));
}
} // namespace
} // namespace GamePlatform
