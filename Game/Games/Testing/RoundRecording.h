#pragma once
// A round recording: what a table saw from its seat on, so that the player can play the round
// again without servers and find the first drawn frame that came out different. Its text:
//   round game <id> chair <chair> seed <seed> screen <width> <height> <scale> [chairs <count>] [private]
//   at <frame> user <user id> <table> <chair> <gold> <name's UTF-8 in hex, "-" for none> [sat]
//   at <frame> gone <user id>
//   at <frame> message <main> <sub> <payload hex, "-" for none>
//   at <frame> room <main> <sub> <payload hex, "-" for none>
//   at <frame> tap|drag ...         (a touch script's gesture line, kept as it stands)
//   at <frame> check <crc32 of the drawn frame, 8 hex digits>
// The user lines are the room's users of the seat's table: frame 0 holds them as the game found
// them, later ones each change the room's list made (a user added or changed, one gone), so that
// the names and gold the table shows come back in a replay ("sat": the change came with the
// room's sit notice, which the game was told of, even at the chair the user held). The room lines are the room's own
// messages (its notices and chat) as the room client received them, so that a replay hands them to
// the same decoder; "private" in the header marks a private room. Blank lines and lines starting with
// '#' are skipped; frames never go back. Every number is bounded (frames to 10^9, a payload to
// 64 KiB, a name to 64 bytes, tables and chairs to 255, the screen to 8192 points at scale 1 to
// 4) and the whole text to 16 MiB; the first bad line is named and nothing of the recording is
// used then.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace GameTables
{
constexpr size_t kMaxRoundRecordingBytes = size_t(16) << 20;
constexpr int64_t kMaxRoundRecordingFrame = 1000000000;
constexpr size_t kMaxRoundMessageBytes = size_t(64) << 10;
constexpr size_t kMaxRoundUserNameBytes = 64;

struct RoundRecording
{
    struct Message
    {
        int64_t frame = 0;
        int32_t main = 0;
        int32_t sub = 0;
        std::vector<uint8_t> payload;
        bool operator==(const Message&) const = default;
    };
    // A room user as the table saw him, or (`gone`) his leaving the room's list.
    struct User
    {
        int64_t frame = 0;
        bool gone = false;
        int32_t userId = 0;
        int32_t table = 0;
        int32_t chair = 0;
        int64_t gold = 0;
        std::string name;
        // The room's sit notice came with the change: the game was told of the seat (and took the
        // user's name for it), even at the chair he held.
        bool sat = false;
        bool operator==(const User&) const = default;
        static User Gone(int64_t frame, int32_t userId)
        {
            User user;
            user.frame = frame;
            user.gone = true;
            user.userId = userId;
            return user;
        }
    };
    struct Gesture
    {
        int64_t frame = 0;
        // The whole line, for the touch script reader.
        std::string line;
        bool operator==(const Gesture&) const = default;
    };
    struct Check
    {
        int64_t frame = 0;
        uint32_t crc = 0;
        bool operator==(const Check&) const = default;
    };

    int32_t gameId = 0;
    int32_t chair = 0;
    // Chairs a table in the recorded room (1 to 255); 0 when the header names none, and a replay's
    // room then has the recorded chair's and those before it.
    int32_t chairs = 0;
    uint32_t seed = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    int32_t screenScale = 1;
    // The recorded room was a private one.
    bool privateRoom = false;
    std::vector<User> users;
    std::vector<Message> messages;
    // The room's own messages, bounded like `messages`.
    std::vector<Message> roomMessages;
    std::vector<Gesture> gestures;
    std::vector<Check> checks;

    // The recording's text, which `ParseRoundRecording` reads back to an equal recording.
    std::string ToText() const;
    // The gesture lines as one touch script.
    std::string TouchScriptText() const;
};

struct RoundRecordingRead
{
    RoundRecording recording;
    // "line <n>: <reason>" or the file's own failure; empty when the recording is whole.
    std::string error;
};

RoundRecordingRead ParseRoundRecording(std::string_view text);
// The file's recording; a file over 16 MiB is refused before it is read.
RoundRecordingRead ReadRoundRecording(const std::string& path);
// Writes the recording; false (and `error` set) when the file cannot be written.
bool WriteRoundRecording(const RoundRecording& recording, const std::string& path, std::string& error);

// The first frame of `expected`'s checks whose drawn frame differs or is missing from `drawn`
// (one check a frame, in frame order); none when all match.
std::optional<int64_t> FirstDifferentFrame(const std::vector<RoundRecording::Check>& expected,
                                           const std::vector<RoundRecording::Check>& drawn);
} // namespace GameTables
