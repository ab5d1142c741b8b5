// Round recordings: the text written reads back to the same recording, every bad line is named
// with nothing of the recording kept, sizes are capped before reading, and a replay's drawn
// checks are compared frame by frame.
#include "Game/Games/Testing/RoundRecording.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace GameTables
{
namespace
{
// A recording with the values most likely to be lost on the way through text: a seed above
// INT32_MAX, negative gold, an empty name, an empty payload, bytes 0x00 and 0xff, and a checksum
// with leading zeros. It sets no chairs, room messages or private flag, so the tests can also use
// it for a header without those options.
RoundRecording SampleRecording()
{
    RoundRecording recording;
    recording.gameId = 105;
    recording.chair = 3;
    recording.seed = 4000000000u;
    recording.screenWidth = 1440;
    recording.screenHeight = 810;
    recording.screenScale = 2;
    // The values follow the order in which the fields are declared: frame, gone, user id, table,
    // chair, gold, name, sat. At frame 12 user 7 leaves and user 8 takes the same chair, so the
    // order of two changes within one frame matters and must be kept.
    recording.users = {{0, false, 10001, 0, 3, 50000000, "Guest"},
                       {0, false, 7, 0, 1, -5, ""},
                       RoundRecording::User::Gone(12, 7),
                       {12, false, 8, 0, 1, 300, "P", true}};
    recording.messages = {{0, 180, 1, {21}}, {0, 180, 2, {0x00, 0xff, 0x10}}, {12, 180, 55, {}}};
    // The frame is given twice, once as the number that ToText sorts by and once inside the line
    // it writes out. The two must agree, or the text would not read back to the same recording.
    recording.gestures = {{12, "at 12 tap 700 400 120"}, {40, "at 40 drag 10 20 30 40 5"}};
    recording.checks = {{12, 0xdeadbeefu}, {40, 0x00000001u}};
    return recording;
}

// Only builds a name and creates no file. The process id keeps test processes running at the same
// time from sharing a path.
std::string TempPath(const char* name)
{
    return (std::filesystem::temp_directory_path() / (std::string(name) + std::to_string(::getpid()))).string();
}

TEST(RoundRecordingTest, TheWrittenTextReadsBackToTheSameRecording)
{
    const RoundRecording recording = SampleRecording();
    const std::string text = recording.ToText();
    // Pins the whole text, not just the round trip: a change made alike to reader and writer would
    // still read back, yet recordings already saved would no longer parse. "Guest" becomes
    // 4775657374, the byte 21 becomes 15, and the empty name and payload become "-".
    EXPECT_EQ(text, "round game 105 chair 3 seed 4000000000 screen 1440 810 2\n"
                    "at 0 user 10001 0 3 50000000 4775657374\n"
                    "at 0 user 7 0 1 -5 -\n"
                    "at 0 message 180 1 15\n"
                    "at 0 message 180 2 00ff10\n"
                    "at 12 gone 7\n"
                    "at 12 user 8 0 1 300 50 sat\n"
                    "at 12 message 180 55 -\n"
                    "at 12 tap 700 400 120\n"
                    "at 12 check deadbeef\n"
                    "at 40 drag 10 20 30 40 5\n"
                    "at 40 check 00000001\n");
    const RoundRecordingRead read = ParseRoundRecording(text);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.recording.gameId, 105);
    EXPECT_EQ(read.recording.chair, 3);
    EXPECT_EQ(read.recording.seed, 4000000000u);
    EXPECT_EQ(read.recording.screenScale, 2);
    // Compares every field of each entry through the defaulted operators, so a field added to the
    // structs is covered here as well.
    EXPECT_EQ(read.recording.users, recording.users);
    EXPECT_EQ(read.recording.messages, recording.messages);
    EXPECT_EQ(read.recording.gestures, recording.gestures);
    EXPECT_EQ(read.recording.checks, recording.checks);
    // Only the gestures, in order and each with its newline; the other kinds do not appear.
    EXPECT_EQ(read.recording.TouchScriptText(), "at 12 tap 700 400 120\nat 40 drag 10 20 30 40 5\n");

    const std::string path = TempPath("kolvi-round-");
    std::string error;
    ASSERT_TRUE(WriteRoundRecording(recording, path, error)) << error;
    const RoundRecordingRead file = ReadRoundRecording(path);
    // Removed before the assertion, which would leave the test on failure and the file behind.
    std::filesystem::remove(path);
    ASSERT_EQ(file.error, "");
    EXPECT_EQ(file.recording.users, recording.users);
    EXPECT_EQ(file.recording.messages, recording.messages);
    EXPECT_EQ(file.recording.checks, recording.checks);
}

// A header naming the room's chairs a table keeps them; one without keeps none.
TEST(RoundRecordingTest, TheHeadersChairCountReadsBackAndIsNoneWithoutIt)
{
    RoundRecording recording = SampleRecording();
    recording.chairs = 6;
    const std::string text = recording.ToText();
    // Only the header line is compared, up to the first newline, since the entries are pinned by
    // the test above.
    EXPECT_EQ(text.substr(0, text.find('\n')), "round game 105 chair 3 seed 4000000000 screen 1440 810 2 chairs 6");
    const RoundRecordingRead read = ParseRoundRecording(text);
    ASSERT_EQ(read.error, "");
    EXPECT_EQ(read.recording.chairs, 6);
    EXPECT_EQ(read.recording.messages, recording.messages);
    const RoundRecordingRead without = ParseRoundRecording(SampleRecording().ToText());
    ASSERT_EQ(without.error, "");
    EXPECT_EQ(without.recording.chairs, 0);
}

// The room's own messages and the private flag read back; a recording written before either
// existed reads with no room messages and a public room.
TEST(RoundRecordingTest, TheRoomsMessagesAndThePrivateFlagReadBackAndAreNoneInAnOlderRecording)
{
    RoundRecording recording = SampleRecording();
    recording.chairs = 3;
    recording.privateRoom = true;
    // Two of the messages share frames 0 and 12 with other kinds. The third, at frame 41, comes
    // after all other entries, so the writer must go on when only this list has something left.
    recording.roomMessages = {{0, 181, 0, {0x01, 0x02}}, {12, 150, 4, {0x68, 0x69}}, {41, 181, 3, {}}};
    const std::string text = recording.ToText();
    EXPECT_EQ(text.substr(0, text.find('\n')), "round game 105 chair 3 seed 4000000000 screen 1440 810 2 chairs 3 private");
    // Within a frame the room's messages come before the game's, as the replay hands them over.
    EXPECT_NE(text.find("at 0 user 7 0 1 -5 -\nat 0 room 181 0 0102\nat 0 message 180 1 15\n"), std::string::npos) << text;
    EXPECT_NE(text.find("at 12 gone 7\nat 12 user 8 0 1 300 50 sat\nat 12 room 150 4 6869\nat 12 message 180 55 -\n"), std::string::npos) << text;
    EXPECT_NE(text.find("at 40 check 00000001\nat 41 room 181 3 -\n"), std::string::npos) << text;
    const RoundRecordingRead read = ParseRoundRecording(text);
    ASSERT_EQ(read.error, "");
    EXPECT_TRUE(read.recording.privateRoom);
    EXPECT_EQ(read.recording.chairs, 3);
    EXPECT_EQ(read.recording.roomMessages, recording.roomMessages);
    EXPECT_EQ(read.recording.messages, recording.messages);
    // Writing the parsed recording again must give the same text, which also covers the fields not
    // compared one by one above.
    EXPECT_EQ(read.recording.ToText(), text);

    // The flag without a chair count gives a header of 12 words. Once the reader has taken
    // "private" off, the 11 fixed words remain.
    RoundRecording unchaired = recording;
    unchaired.chairs = 0;
    const std::string unchairedText = unchaired.ToText();
    EXPECT_EQ(unchairedText.substr(0, unchairedText.find('\n')), "round game 105 chair 3 seed 4000000000 screen 1440 810 2 private");
    EXPECT_TRUE(ParseRoundRecording(unchairedText).recording.privateRoom);

    const RoundRecordingRead older = ParseRoundRecording(SampleRecording().ToText());
    ASSERT_EQ(older.error, "");
    EXPECT_FALSE(older.recording.privateRoom);
    EXPECT_TRUE(older.recording.roomMessages.empty());
    EXPECT_EQ(older.recording.messages, SampleRecording().messages);
}

// The text has a comment before the header, an empty line, a line of two spaces and a comment
// between header and entry. The header therefore need not be the first line, only the first one
// with content.
TEST(RoundRecordingTest, CommentsAndBlankLinesAreSkipped)
{
    const RoundRecordingRead read =
        ParseRoundRecording("# a wheel round\n\nround game 105 chair 0 seed 1 screen 1440 810 2\n  \n# the bet\nat 3 message 180 56 00\n");
    ASSERT_EQ(read.error, "");
    ASSERT_EQ(read.recording.messages.size(), 1u);
    EXPECT_EQ(read.recording.messages[0].frame, 3);
}

TEST(RoundRecordingTest, ABadLineIsNamedAndNothingIsKept)
{
    const std::string header = "round game 105 chair 0 seed 1 screen 1440 810 2\n";
    // Mostly one broken rule a case, with many values just past a limit: chair 256, scale 5, frame
    // 1000000001, a payload of 65537 bytes and a name of 65. A new rule in the parser belongs here
    // with the start of its message.
    const struct
    {
        std::string text;
        // Only the beginning of the expected message. The comparison cuts the real error to this
        // length, so the long format hints need not be repeated.
        std::string error;
    } cases[] = {
        {"", "a recording without its header line"},
        {"at 0 message 180 1 15\n", "line 1: the header is not"},
        {"round game 105 chair 256 seed 1 screen 1440 810 2\n", "line 1: a chair outside 0 to 255"},
        {"round game 105 chair 0 seed -1 screen 1440 810 2\n", "line 1: a bad seed"},
        {"round game 105 chair 0 seed 1 screen 0 810 2\n", "line 1: a screen outside 1 to 8192"},
        {"round game 105 chair 0 seed 1 screen 1440 810 5\n", "line 1: a scale outside 1 to 4"},
        {"round game 105 chair 0 seed 1 screen 1440 810 2 chairs 0\n", "line 1: a chair count outside 1 to 255"},
        {"round game 105 chair 0 seed 1 screen 1440 810 2 chairs 256\n", "line 1: a chair count outside 1 to 255"},
        {"round game 105 chair 0 seed 1 screen 1440 810 2 seats 6\n", "line 1: the header is not"},
        {"round game 105 chair 0 seed 1 screen 1440 810 2 chairs\n", "line 1: the header is not"},
        {"round game 105 chair 0 seed 1 screen 1440 810 2 private chairs 6\n", "line 1: the header is not"},
        {"round game 105 chair 0 seed 1 screen 1440 810 2 chairs private\n", "line 1: the header is not"},
        {"round game 105 chair 0 seed 1 screen 1440 810 2 private private\n", "line 1: the header is not"},
        {"round game 105 chair 0 seed 1 screen 1440 810 private\n", "line 1: a scale outside 1 to 4"},
        {header + "at 5 message 180 1 15\nat 4 message 180 1 15\n", "line 3: frame 4 comes after frame 5"},
        {header + "at -1 message 180 1 15\n", "line 2: not \"at <frame> ...\""},
        {header + "at 1000000001 check 00000000\n", "line 2: not \"at <frame> ...\""},
        {header + "at 1 message 180 1 123\n", "line 2: a payload of an odd number"},
        {header + "at 1 message 180 1 zz\n", "line 2: a payload that is not hex"},
        {header + "at 1 message 180 1 00-1\n", "line 2: a payload that is not hex"},
        {header + "at 1 message 180 1\n", "line 2: not \"at <frame> message"},
        {header + "at 1 message -180 1 00\n", "line 2: not \"at <frame> message"},
        {header + "at 1 message 180 1 " + std::string(2 * kMaxRoundMessageBytes + 2, 'a') + "\n", "line 2: a payload over 65536"},
        {header + "at 1 room 181 0\n", "line 2: not \"at <frame> room"},
        {header + "at 1 room 181 -1 00\n", "line 2: not \"at <frame> room"},
        {header + "at 1 room 150 4 00 00\n", "line 2: not \"at <frame> room"},
        {header + "at 1 room 150 4 6g\n", "line 2: a payload that is not hex"},
        {header + "at 1 room 150 4 " + std::string(2 * kMaxRoundMessageBytes + 2, 'a') + "\n", "line 2: a payload over 65536"},
        // A recording cut off in the middle of its last line, in the payload and in the numbers.
        {header + "at 1 room 150 4 6869\nat 2 room 150 4 686", "line 3: a payload of an odd number"},
        {header + "at 1 room 150 4 6869\nat 2 roo", "line 3: an entry of unknown kind \"roo\""},
        {header + "at 1 room 150 4 6869\nat 2 room 15", "line 3: not \"at <frame> room"},
        {header + "at 1 check dead\n", "line 2: not \"at <frame> check"},
        {header + "at 1 check 0000000g\n", "line 2: not \"at <frame> check"},
        {header + "at 1 check 00000000\nat 1 check 00000001\n", "line 3: a second check of frame 1"},
        {header + "at 1 swipe 1 2\n", "line 2: an entry of unknown kind \"swipe\""},
        {header + "at 0 user 5 0 1 100\n", "line 2: not \"at <frame> user"},
        {header + "at 0 user 5 256 1 100 -\n", "line 2: not \"at <frame> user"},
        {header + "at 0 user 5 0 300 100 -\n", "line 2: not \"at <frame> user"},
        {header + "at 0 user -5 0 1 100 -\n", "line 2: not \"at <frame> user"},
        {header + "at 0 user 5 0 1 99999999999999999999 -\n", "line 2: not \"at <frame> user"},
        {header + "at 0 user 5 0 1 100 4g\n", "line 2: a payload that is not hex"},
        {header + "at 0 user 5 0 1 100 " + std::string(2 * kMaxRoundUserNameBytes + 2, 'a') + "\n", "line 2: a user name over 64"},
        {header + "at 0 user 5 0 1 100 - seated\n", "line 2: not \"at <frame> user"},
        {header + "at 0 user 5 0 1 100 - sat sat\n", "line 2: not \"at <frame> user"},
        {header + "at 0 gone\n", "line 2: not \"at <frame> gone"},
        {header + "at 0 gone x\n", "line 2: not \"at <frame> gone"},
    };
    for (const auto& c : cases)
    {
        // Cut to 80 characters because the payload cases run to more than 131000 digits, which
        // would flood a failure report.
        SCOPED_TRACE(c.text.substr(0, 80));
        const RoundRecordingRead read = ParseRoundRecording(c.text);
        EXPECT_EQ(read.error.substr(0, c.error.size()), c.error) << read.error;
        // The game id shows that the header's fields are cleared too. With chair 256, for example,
        // the id 105 has already been stored when the line fails, and must be 0 again in the
        // result.
        EXPECT_TRUE(read.recording.messages.empty() && read.recording.roomMessages.empty() &&
                    read.recording.checks.empty() && read.recording.users.empty() && read.recording.gameId == 0 &&
                    !read.recording.privateRoom);
    }
}

TEST(RoundRecordingTest, ARecordingOverSixteenMebibytesIsRefused)
{
    // The filler is one long line of '#', which the parser would skip as a comment. The size is
    // thus the only thing wrong with this text.
    const std::string text = "round game 105 chair 0 seed 1 screen 1440 810 2\n" + std::string(kMaxRoundRecordingBytes, '#');
    EXPECT_EQ(ParseRoundRecording(text).error, "a recording over 16777216 bytes");

    // A file that large is refused by its size, before any of it is read.
    const std::string path = TempPath("kolvi-round-large-");
    // Creates the file, which resize_file needs to exist. The temporary stream is closed at the
    // end of the statement, before the file is resized.
    std::ofstream(path).put('#');
    // Grows the file to 16777217 bytes, one over the limit, without the test having to write them.
    std::filesystem::resize_file(path, kMaxRoundRecordingBytes + 1);
    const RoundRecordingRead read = ReadRoundRecording(path);
    std::filesystem::remove(path);
    // The error has the path but no line number, which shows that it came from the size check and
    // not from the parser.
    EXPECT_EQ(read.error, path + " is over 16777216 bytes");
    // The file has been removed by now, so this covers a path whose size cannot be read. Only the
    // start is compared, as the rest is the system's own message.
    EXPECT_NE(ReadRoundRecording(path).error.find("cannot read " + path), std::string::npos);
}

// Checks what counts as a difference: another checksum, or a recorded frame that was not drawn.
// Extra drawn frames do not count, and the answer is a frame number, not a position in the list.
TEST(RoundRecordingTest, TheFirstDifferentFrameIsTheFirstCheckThatDoesNotMatch)
{
    using Checks = std::vector<RoundRecording::Check>;
    // The same three checks serve all cases; only the drawn side changes.
    const Checks recorded = {{10, 1}, {20, 2}, {30, 3}};
    const struct
    {
        const char* what;
        Checks drawn;
        // The recorded frame expected back, or nullopt when all three match. When the replay stops
        // after frame 20 the answer is 30, and with nothing drawn it is 10, the first recorded
        // frame.
        std::optional<int64_t> first;
    } cases[] = {
        {"every frame equal", {{10, 1}, {20, 2}, {30, 3}}, std::nullopt},
        {"frames drawn between the checks are passed over", {{5, 9}, {10, 1}, {15, 9}, {20, 2}, {30, 3}}, std::nullopt},
        {"a frame that differs", {{10, 1}, {20, 7}, {30, 3}}, 20},
        {"a frame never drawn", {{10, 1}, {30, 3}}, 20},
        {"the replay ended early", {{10, 1}, {20, 2}}, 30},
        {"nothing drawn", {}, 10},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FirstDifferentFrame(recorded, c.drawn), c.first);
    }
}
} // namespace
} // namespace GameTables
