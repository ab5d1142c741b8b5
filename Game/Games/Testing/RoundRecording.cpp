/*
 * Turns a recorded table round into line-based text and back, and compares the frame checksums of
 * two runs. Reading splits the text into lines and words; the first line with words that is not a
 * comment must be the header, and later ones fill the recording's five lists. The line readers
 * report a bad line by returning a reason, empty for success, and the first reason ends the parse
 * and empties the recording. Writing merges the five lists by frame, so each list must already be
 * in frame order. Reader and writer share one grammar, so a change to one needs its match in the
 * other.
 */
#include "Game/Games/Testing/RoundRecording.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace GameTables
{
namespace
{
// Both limits are inclusive and are also printed in the error texts, which the tests compare.
constexpr int32_t kMaxScreenPoints = 8192;
constexpr int32_t kMaxScreenScale = 4;
constexpr const char* kHexDigits = "0123456789abcdef";

// The line's words, split at spaces.
std::vector<std::string_view> Words(std::string_view line)
{
    // The words are views into the caller's text and must not outlive it. A carriage return
    // separates words too, so a line ending in \r\n gives the same words as one ending in \n.
    std::vector<std::string_view> words;
    size_t at = 0;
    while (at < line.size())
    {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t' || line[at] == '\r'))
            ++at;
        size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r')
            ++end;
        // Blanks at the end of a line leave end equal to at. Skipping that empty word lets callers
        // look at a word's first character without a check.
        if (end > at)
            words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Accepts a word only when from_chars uses up all of it and the value lies within low and high,
// both included. So "12x", a value too big for the type and a minus sign on an unsigned type are
// refused. On failure out keeps its old value.
template<class Number>
bool ReadNumber(std::string_view word, Number low, Number high, Number& out, int base = 10)
{
    Number value{};
    const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (failed != std::errc() || end != word.data() + word.size() || value < low || value > high)
        return false;
    out = value;
    return true;
}

// The payload of a message line; a reason when the text is none.
std::string ReadPayload(std::string_view hex, std::vector<uint8_t>& payload)
{
    if (hex == "-")
        return "";
    if (hex.size() % 2 != 0)
        return "a payload of an odd number of hex digits";
    // Two digits make a byte, so 131072 digits are the most that pass. The test comes before the
    // reserve, so an oversized word allocates nothing here.
    if (hex.size() / 2 > kMaxRoundMessageBytes)
        return "a payload over " + std::to_string(kMaxRoundMessageBytes) + " bytes";
    payload.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2)
    {
        uint8_t byte = 0;
        if (!ReadNumber(hex.substr(i, 2), uint8_t(0), uint8_t(255), byte, 16))
            return "a payload that is not hex";
        payload.push_back(byte);
    }
    return "";
}

// Takes the words by value because it drops a trailing "private" before checking the count. What
// remains must be 11 words, or 13 with "chairs" and a count. Fields are stored as they are read,
// so a late failure leaves some set; the caller clears them.
std::string ReadHeader(std::vector<std::string_view> words, RoundRecording& recording)
{
    // The flag counts only beyond the 11 fixed words. In an 11-word line ending in "private" the
    // word stands in the scale's place and fails there as a bad scale.
    recording.privateRoom = words.size() > 11 && words.back() == "private";
    if (recording.privateRoom)
        words.pop_back();
    if ((words.size() != 11 && (words.size() != 13 || words[11] != "chairs")) || words[0] != "round" ||
        words[1] != "game" || words[3] != "chair" || words[5] != "seed" || words[7] != "screen")
        return "the header is not \"round game <id> chair <chair> seed <seed> screen <width> <height> <scale> [chairs "
               "<count>] [private]\"";
    if (!ReadNumber(words[2], int32_t(0), INT32_MAX, recording.gameId))
        return "a bad game id";
    if (!ReadNumber(words[4], int32_t(0), int32_t(255), recording.chair))
        return "a chair outside 0 to 255";
    if (!ReadNumber(words[6], uint32_t(0), UINT32_MAX, recording.seed))
        return "a bad seed";
    if (!ReadNumber(words[8], int32_t(1), kMaxScreenPoints, recording.screenWidth) ||
        !ReadNumber(words[9], int32_t(1), kMaxScreenPoints, recording.screenHeight))
        return "a screen outside 1 to " + std::to_string(kMaxScreenPoints) + " points";
    if (!ReadNumber(words[10], int32_t(1), kMaxScreenScale, recording.screenScale))
        return "a scale outside 1 to " + std::to_string(kMaxScreenScale);
    // Without the two extra words chairs stays 0, which stands for a count not given; a written 0
    // is refused so that the two cannot be confused.
    if (words.size() == 13 && !ReadNumber(words[12], int32_t(1), int32_t(255), recording.chairs))
        return "a chair count outside 1 to 255";
    return "";
}

// One "at" line into the recording; a reason when it is none of the known kinds.
std::string ReadEntry(std::string_view line, const std::vector<std::string_view>& words, int64_t& lastFrame,
                      RoundRecording& recording)
{
    int64_t frame = 0;
    if (words.size() < 3 || words[0] != "at" || !ReadNumber(words[1], int64_t(0), kMaxRoundRecordingFrame, frame))
        return "not \"at <frame> ...\" with a frame of 0 to " + std::to_string(kMaxRoundRecordingFrame);
    // Equal frames are allowed, since several entries may belong to one frame. Only a step back is
    // refused, which keeps the five lists in the frame order that ToText and FirstDifferentFrame
    // rely on.
    if (frame < lastFrame)
        return "frame " + std::to_string(frame) + " comes after frame " + std::to_string(lastFrame);
    lastFrame = frame;
    const std::string_view kind = words[2];
    if (kind == "user" || kind == "gone")
    {
        RoundRecording::User user;
        user.frame = frame;
        user.gone = kind == "gone";
        if (user.gone)
        {
            if (words.size() != 4 || !ReadNumber(words[3], int32_t(0), INT32_MAX, user.userId))
                return "not \"at <frame> gone <user id>\"";
            recording.users.push_back(std::move(user));
            return "";
        }
        // Eight words make a plain user line and a ninth must be exactly "sat". With any other
        // ninth word sat stays false and the count test below refuses the line.
        user.sat = words.size() == 9 && words[8] == "sat";
        if ((words.size() != 8 && !user.sat) || !ReadNumber(words[3], int32_t(0), INT32_MAX, user.userId) ||
            !ReadNumber(words[4], int32_t(0), int32_t(255), user.table) ||
            !ReadNumber(words[5], int32_t(0), int32_t(255), user.chair) ||
            !ReadNumber(words[6], INT64_MIN, INT64_MAX, user.gold))
            return "not \"at <frame> user <user id> <table 0-255> <chair 0-255> <gold> <name hex> [sat]\"";
        // Names have a tighter limit than payloads, so it is tested before ReadPayload applies its
        // own. 130 digits are 65 bytes and fail here; 129 digits halve to 64 and go on to fail as
        // an odd number.
        if (words[7] != "-" && words[7].size() / 2 > kMaxRoundUserNameBytes)
            return "a user name over " + std::to_string(kMaxRoundUserNameBytes) + " bytes";
        std::vector<uint8_t> name;
        if (std::string reason = ReadPayload(words[7], name); !reason.empty())
            return reason;
        user.name.assign(name.begin(), name.end());
        recording.users.push_back(std::move(user));
        return "";
    }
    if (kind == "message" || kind == "room")
    {
        RoundRecording::Message message;
        message.frame = frame;
        if (words.size() != 6 || !ReadNumber(words[3], int32_t(0), INT32_MAX, message.main) ||
            !ReadNumber(words[4], int32_t(0), INT32_MAX, message.sub))
            return "not \"at <frame> " + std::string(kind) + " <main> <sub> <hex>\"";
        if (std::string reason = ReadPayload(words[5], message.payload); !reason.empty())
            return reason;
        (kind == "room" ? recording.roomMessages : recording.messages).push_back(std::move(message));
        return "";
    }
    if (kind == "check")
    {
        RoundRecording::Check check;
        check.frame = frame;
        // The length is tested apart from the value, because "dead" is a valid hex number but not
        // the eight digits the format asks for.
        if (words.size() != 4 || words[3].size() != 8 || !ReadNumber(words[3], uint32_t(0), UINT32_MAX, check.crc, 16))
            return "not \"at <frame> check <8 hex digits>\"";
        // Frames never go back, so an earlier check of the same frame can only be the last one
        // stored.
        if (!recording.checks.empty() && recording.checks.back().frame == frame)
            return "a second check of frame " + std::to_string(frame);
        recording.checks.push_back(check);
        return "";
    }
    if (kind == "tap" || kind == "drag")
    {
        // Only the frame and the kind have been read here; the rest of the line is stored unread.
        // The text is copied because line is a view into the caller's buffer.
        recording.gestures.push_back({frame, std::string(line)});
        return "";
    }
    return "an entry of unknown kind \"" + std::string(kind) + "\"";
}

// The inverse of ReadPayload: two lowercase digits a byte, high half first, so 21 becomes "15".
// Empty input becomes "-", since an empty word would vanish when the line is split.
std::string HexText(const std::vector<uint8_t>& bytes)
{
    if (bytes.empty())
        return "-";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const uint8_t byte : bytes)
    {
        text += kHexDigits[byte >> 4];
        text += kHexDigits[byte & 15];
    }
    return text;
}
} // namespace

std::string RoundRecording::ToText() const
{
    std::ostringstream out;
    out << "round game " << gameId << " chair " << chair << " seed " << seed << " screen " << screenWidth << ' '
        << screenHeight << ' ' << screenScale;
    // A count of 0 is left out, because ReadHeader would refuse "chairs 0".
    if (chairs > 0)
        out << " chairs " << chairs;
    // Must stay the last word of the header, the only place where ReadHeader looks for it.
    if (privateRoom)
        out << " private";
    out << '\n';
    // The five kinds merged by frame; within a frame the users come first (a replay hands them
    // over before that frame's messages), then the room's messages, then the game's, then
    // gestures, then the check of the frame they made.
    size_t u = 0, r = 0, m = 0, g = 0, c = 0;
    // A list that is used up reports INT64_MAX, so it cannot win the minimum below while another
    // list still has entries.
    const auto frameOf = [](const auto& list, size_t at) { return at < list.size() ? list[at].frame : INT64_MAX; };
    while (u < users.size() || r < roomMessages.size() || m < messages.size() || g < gestures.size() || c < checks.size())
    {
        // The smallest waiting frame is some list's next entry, so each pass writes at least one
        // line and the loop ends. Lists waiting at frames 0, 12 and 40 give 0 first, and only the
        // entries of frame 0 are written in that pass.
        const int64_t frame = std::min({frameOf(users, u), frameOf(roomMessages, r), frameOf(messages, m),
                                        frameOf(gestures, g), frameOf(checks, c)});
        for (; u < users.size() && users[u].frame == frame; ++u)
        {
            const User& user = users[u];
            if (user.gone)
                out << "at " << frame << " gone " << user.userId << '\n';
            else
                out << "at " << frame << " user " << user.userId << ' ' << user.table << ' ' << user.chair << ' ' << user.gold
                    << ' ' << HexText(std::vector<uint8_t>(user.name.begin(), user.name.end())) << (user.sat ? " sat" : "") << '\n';
        }
        for (; r < roomMessages.size() && roomMessages[r].frame == frame; ++r)
            out << "at " << frame << " room " << roomMessages[r].main << ' ' << roomMessages[r].sub << ' '
                << HexText(roomMessages[r].payload) << '\n';
        for (; m < messages.size() && messages[m].frame == frame; ++m)
            out << "at " << frame << " message " << messages[m].main << ' ' << messages[m].sub << ' '
                << HexText(messages[m].payload) << '\n';
        for (; g < gestures.size() && gestures[g].frame == frame; ++g)
            out << gestures[g].line << '\n';
        for (; c < checks.size() && checks[c].frame == frame; ++c)
        {
            // Eight digits and the closing zero. The padding keeps a checksum of 1 at "00000001",
            // the length ReadEntry demands.
            char crc[9];
            std::snprintf(crc, sizeof crc, "%08x", checks[c].crc);
            out << "at " << frame << " check " << crc << '\n';
        }
    }
    return out.str();
}

std::string RoundRecording::TouchScriptText() const
{
    std::string text;
    for (const Gesture& gesture : gestures)
        text += gesture.line + "\n";
    return text;
}

// The result holds either a whole recording or an error, not both. The recording copies what it
// keeps, so the text may go away afterwards.
RoundRecordingRead ParseRoundRecording(std::string_view text)
{
    RoundRecordingRead read;
    if (text.size() > kMaxRoundRecordingBytes)
    {
        read.error = "a recording over " + std::to_string(kMaxRoundRecordingBytes) + " bytes";
        return read;
    }
    bool header = false;
    int64_t lastFrame = 0;
    size_t lineNumber = 0;
    size_t at = 0;
    while (at < text.size())
    {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(at, end - at);
        // For a last line without a newline this steps past the end of the text, which ends the
        // loop.
        at = end + 1;
        // Counted before blank and comment lines are skipped, so the number in an error matches
        // the line in the file.
        ++lineNumber;
        const std::vector<std::string_view> words = Words(line);
        if (words.empty() || words[0].front() == '#')
            continue;
        std::string reason = header ? ReadEntry(line, words, lastFrame, read.recording) : ReadHeader(words, read.recording);
        header = true;
        if (!reason.empty())
        {
            // Drops what earlier lines and the failing line itself have already stored.
            read.recording = {};
            read.error = "line " + std::to_string(lineNumber) + ": " + reason;
            return read;
        }
    }
    if (!header)
        read.error = "a recording without its header line";
    return read;
}

RoundRecordingRead ReadRoundRecording(const std::string& path)
{
    RoundRecordingRead read;
    std::error_code failed;
    const uintmax_t size = std::filesystem::file_size(path, failed);
    if (failed)
    {
        read.error = "cannot read " + path + ": " + failed.message();
        return read;
    }
    // Tested before the buffer is allocated, so the file's size cannot force a huge allocation.
    if (size > kMaxRoundRecordingBytes)
    {
        read.error = path + " is over " + std::to_string(kMaxRoundRecordingBytes) + " bytes";
        return read;
    }
    // Binary mode turns off newline translation, so the bytes read agree with the size asked for
    // above.
    std::ifstream file(path, std::ios::binary);
    std::string text(size_t(size), '\0');
    if (!file.read(text.data(), std::streamsize(size)))
    {
        read.error = "cannot read " + path;
        return read;
    }
    read = ParseRoundRecording(text);
    if (!read.error.empty())
        read.error = path + ": " + read.error;
    return read;
}

bool WriteRoundRecording(const RoundRecording& recording, const std::string& path, std::string& error)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    const std::string text = recording.ToText();
    // The flush pushes buffered bytes out while the result can still be tested; the destructor
    // would give no sign of a failed write.
    if (!file || !file.write(text.data(), std::streamsize(text.size())) || !file.flush())
    {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

// Walks both lists once, side by side, so both must be in rising frame order. With checks of 10,
// 20 and 30 expected and only 10 and 30 drawn, the search for 20 stops at 30 and returns 20.
std::optional<int64_t> FirstDifferentFrame(const std::vector<RoundRecording::Check>& expected,
                                           const std::vector<RoundRecording::Check>& drawn)
{
    size_t at = 0;
    for (const RoundRecording::Check& check : expected)
    {
        // Passes over frames that were drawn but not recorded, and the match of the previous
        // round, since at is not moved after a match.
        while (at < drawn.size() && drawn[at].frame < check.frame)
            ++at;
        if (at == drawn.size() || drawn[at].frame != check.frame || drawn[at].crc != check.crc)
            return check.frame;
    }
    return std::nullopt;
}
} // namespace GameTables
