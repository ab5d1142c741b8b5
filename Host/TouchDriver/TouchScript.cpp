/*
 * Turns script text into gestures sorted by frame and feeds them to a touch driver as frames are
 * drawn. Reading a file only adds a size check before the same parsing, which goes line by line
 * and gives up at the first bad one. The player then walks the sorted list with one index, handing
 * over what is due before it steps the driver.
 */
#include "Host/TouchDriver/TouchScript.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

namespace
{
constexpr uint64_t kMaxFrame = 1000000000;
constexpr double kMaxCoordinate = 1e6;
constexpr int kMaxCount = 10000;

// The whole word has to be a number: strtod stops at the first character it cannot use, so "12px"
// leaves `end` short and is refused.
bool ReadCoordinate(const std::string& word, double& value)
{
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return !word.empty() && end == word.c_str() + word.size() && std::isfinite(value) &&
           std::fabs(value) <= kMaxCoordinate;
}

// Ten digits at most keep std::stoull from overflowing, which would throw. `value` is written even
// when it is out of range, so it counts only when the result is true.
bool ReadWhole(const std::string& word, uint64_t limit, uint64_t& value)
{
    if (word.empty() || word.size() > 10 ||
        !std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    value = std::stoull(word);
    return value >= 1 && value <= limit;
}

// The gesture of one line, or the reason it is not one.
std::string ParseLine(const std::string& line, TouchScriptGesture& gesture)
{
    std::istringstream stream(line);
    std::vector<std::string> words;
    // A valid line has at most 8 words (a drag), so a ninth is enough to show that there are too
    // many.
    for (std::string word; words.size() < 9 && stream >> word;)
        words.push_back(word);
    if (words.size() < 2 || words[0] != "at" || !ReadWhole(words[1], kMaxFrame, gesture.frame))
        return "a gesture starts \"at <frame>\" with a frame of 1 to 1000000000";
    if (words.size() < 3 || (words[2] != "tap" && words[2] != "drag"))
        return "the gesture is \"tap\" or \"drag\"";
    gesture.drag = words[2] == "drag";
    // at, frame, kind, the points' numbers, then the count (optional for a tap).
    const size_t numbers = gesture.drag ? 4 : 2;
    // A tap has 5 or 6 words; a drag has exactly 8.
    const size_t least = 3 + numbers + (gesture.drag ? 1 : 0), most = 3 + numbers + 1;
    if (words.size() < least || words.size() > most)
        return gesture.drag ? "a drag is \"drag <x1> <y1> <x2> <y2> <moves>\"" : "a tap is \"tap <x> <y> [<held frames>]\"";
    double values[4] = {};
    for (size_t i = 0; i < numbers; ++i)
        if (!ReadCoordinate(words[3 + i], values[i]))
            return "a point is two numbers within 1000000 either way";
    gesture.from = {values[0], values[1]};
    gesture.to = gesture.drag ? uikit::Point{values[2], values[3]} : gesture.from;
    // Only a tap can keep this default, as a drag without its count was refused above.
    uint64_t count = 2;
    if (words.size() == most && !ReadWhole(words.back(), kMaxCount, count))
        return gesture.drag ? "a drag's moves are 1 to 10000" : "a tap's held frames are 1 to 10000";
    gesture.count = int(count);
    return "";
}
} // namespace

TouchScript ParseTouchScript(const std::string& text)
{
    TouchScript script;
    std::istringstream lines(text);
    std::string line;
    for (size_t number = 1; std::getline(lines, line); ++number)
    {
        // std::getline leaves the '\r' of a "\r\n" ending, and a blank line would then not look
        // blank to the search below.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // Checked before the line is parsed, so comments and blank lines do not count towards the
        // cap.
        if (script.gestures.size() == kMaxTouchScriptGestures)
        {
            script.error = "line " + std::to_string(number) + ": more than 10000 gestures";
            break;
        }
        TouchScriptGesture gesture;
        if (const std::string reason = ParseLine(line, gesture); !reason.empty())
        {
            script.error = "line " + std::to_string(number) + ": " + reason;
            break;
        }
        script.gestures.push_back(gesture);
    }
    if (!script.error.empty())
        script.gestures.clear();
    // The player stops at the first gesture that is not yet due, so the list has to be in frame
    // order.
    std::stable_sort(script.gestures.begin(), script.gestures.end(),
                     [](const TouchScriptGesture& a, const TouchScriptGesture& b) { return a.frame < b.frame; });
    return script;
}

TouchScript ReadTouchScript(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    TouchScript script;
    if (!file)
    {
        script.error = "cannot read " + path;
        return script;
    }
    // One byte more than the cap is asked for, so a file that is too large shows itself without
    // being read whole.
    std::string text(kMaxTouchScriptBytes + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    if (text.size() > kMaxTouchScriptBytes)
    {
        script.error = path + " is larger than 1 MiB";
        return script;
    }
    return ParseTouchScript(text);
}

void TouchScriptPlayer::Step(uikit::Window& window, uint64_t drawnFrame, double timestamp)
{
    // The driver is bound to the window of the first step and kept, so later steps have to pass
    // the same window.
    if (!m_Driver)
        m_Driver.emplace(window);
    // Queued before the driver steps, so a gesture can begin on the very frame it is due. `<=`
    // also picks up frames that were skipped or already past.
    for (; m_Next < m_Script.gestures.size() && m_Script.gestures[m_Next].frame <= drawnFrame; ++m_Next)
    {
        const TouchScriptGesture& gesture = m_Script.gestures[m_Next];
        if (gesture.drag)
            m_Driver->Drag(gesture.from, gesture.to, gesture.count);
        else
            m_Driver->Tap(gesture.from, gesture.count);
    }
    m_Driver->Step(timestamp);
}
