#include "Classes/PlayerRun.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string_view>

#include "Runtime/Core/Application/CommandLine.h"

namespace
{
template <typename Number>
bool ParseWhole(std::string_view text, Number& value)
{
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    return result.ec == std::errc() && result.ptr == end;
}

// A positive number that is finite and normal also as a float, which the screen keeps it in:
// infinities and subnormal values make no scale.
bool ParsePositive(std::string_view text, double& value)
{
    if (text.empty())
        return false;
    const std::string copy(text);
    char* end = nullptr;
    value = std::strtod(copy.c_str(), &end);
    return end == copy.c_str() + copy.size() && value >= double(std::numeric_limits<float>::min()) &&
           value <= double(std::numeric_limits<float>::max());
}

// The screen's area is counted in signed ints downstream, in pixels and in points.
bool AreaFitsAnInt(double width, double height)
{
    return width * height <= double(std::numeric_limits<int32_t>::max());
}

// The bundle folder as an absolute path: the engine makes its data folder the current folder
// and joins relative paths onto it, so a relative folder would be joined twice.
std::string AbsoluteFolder(const std::string& folder)
{
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(folder, error);
    return error ? folder : absolute.lexically_normal().string();
}
} // namespace

std::optional<PlayerScreen> ParsePlayerScreen(const std::string& text)
{
    const std::string_view view(text);
    const size_t times = view.find('x');
    if (times == std::string_view::npos)
        return std::nullopt;
    const size_t at = view.find('@', times);
    PlayerScreen screen;
    const std::string_view height = view.substr(times + 1, at == std::string_view::npos ? at : at - times - 1);
    if (!ParseWhole(view.substr(0, times), screen.pixelWidth) || !ParseWhole(height, screen.pixelHeight) ||
        screen.pixelWidth <= 0 || screen.pixelHeight <= 0)
        return std::nullopt;
    if (at != std::string_view::npos && !ParsePositive(view.substr(at + 1), screen.scale))
        return std::nullopt;
    if (!AreaFitsAnInt(screen.pixelWidth, screen.pixelHeight) ||
        !AreaFitsAnInt(screen.pixelWidth / screen.scale, screen.pixelHeight / screen.scale))
        return std::nullopt;
    return screen;
}

std::string CheckPlayerScreenSize(const PlayerScreen& screen, int32_t maxRenderbufferSize)
{
    if (screen.pixelWidth <= maxRenderbufferSize && screen.pixelHeight <= maxRenderbufferSize)
        return {};
    return "-screen " + std::to_string(screen.pixelWidth) + "x" + std::to_string(screen.pixelHeight) +
           " is larger than the device renders (" + std::to_string(maxRenderbufferSize) + " a side)";
}

const char* PlayerUsage()
{
    return "usage: kolvi-player [-bundle <folder>] [-frames <count>] [-screen <width>x<height>[@<scale>]]\n"
           "                    [-window | -headless] [-touches <file>] [-sandbox <folder>]\n"
           "                    [-record-round <file>] [-replay-round <file>] [<operand> ...]\n"
           "  -bundle <folder>   the bundle to run (default: the build's demo bundle)\n"
           "  -frames <count>    stop after that many display-link frames (default: until closed or signalled)\n"
           "  -screen WxH@scale  the main screen's size in pixels and its scale (points are pixels / scale)\n"
           "  -window            show the screen in a desktop window, or fail\n"
           "  -headless          never open a window (default: a window when a display is named)\n"
           "  -touches <file>    replay a script of taps and drags on the drawn frames\n"
           "  -sandbox <folder>  the player data sandbox: Documents (the game log), Library, Library/Caches\n"
           "                     below it (default: HOME); runs side by side each take their own\n"
           "  -record-round <file>  write the round of a game visit from the seat on: its messages,\n"
           "                     gestures and drawn frames' checks (the clock steps 1/60 s a frame)\n"
           "  -replay-round <file>  play a recorded round without servers (the sandbox holds the game's\n"
           "                     bundles); exit 0 when every check matches, else 1 naming the first frame\n"
           "                     that differs; with -record-round the replay is recorded again\n"
           "  -help              print this usage and exit\n"
           "  The engine's switches (-batchmode, -automated, -runNativeTests, -stackTraceLogType <type>)\n"
           "  go to the engine; operands go to the script's command line (the single-game launcher reads\n"
           "  <port> <game id> <content address>).\n";
}

PlayerOptions ParsePlayerOptions(int32_t argumentCount, const char* const* arguments)
{
    PlayerOptions options;
    for (int32_t i = 1; i < argumentCount; ++i)
    {
        const std::string argument = arguments[i] ? arguments[i] : "";
        if (argument == "-window" || argument == "-headless")
        {
            const PlayerWindowChoice choice =
                argument == "-window" ? PlayerWindowChoice::Window : PlayerWindowChoice::Headless;
            if (options.window != PlayerWindowChoice::WhenDisplayNamed && options.window != choice)
            {
                options.error = "-window and -headless exclude each other";
                return options;
            }
            options.window = choice;
            continue;
        }
        const bool isOption =
            argument == "-bundle" || argument == "-frames" || argument == "-screen" || argument == "-touches" ||
            argument == "-sandbox" || argument == "-record-round" || argument == "-replay-round";
        if (isOption)
        {
            if (i + 1 >= argumentCount || !arguments[i + 1])
            {
                options.error = argument + " needs a value";
                return options;
            }
            const std::string value = arguments[++i];
            if (argument == "-bundle" || argument == "-sandbox")
            {
                if (value.empty())
                {
                    options.error = argument + " needs a folder, not \"\"";
                    return options;
                }
                (argument == "-bundle" ? options.bundle : options.sandbox) = AbsoluteFolder(value);
                continue;
            }
            if (argument == "-touches" || argument == "-record-round" || argument == "-replay-round")
            {
                if (value.empty())
                {
                    options.error = argument + " needs a file, not \"\"";
                    return options;
                }
                (argument == "-touches"       ? options.touches
                 : argument == "-record-round" ? options.recordRound
                                               : options.replayRound) = value;
                continue;
            }
            uint64_t frames = 0;
            if (argument == "-frames" && !(ParseWhole(value, frames) && frames > 0))
                options.error = "-frames needs a positive whole number, not \"" + value + "\"";
            else if (argument == "-frames")
                options.frames = frames;
            else if (!(options.screen = ParsePlayerScreen(value)))
                options.error = "-screen needs <width>x<height>[@<scale>], not \"" + value + "\"";
            if (!options.error.empty())
                return options;
            continue;
        }
        bool takesValue = false;
        if (IsEngineSwitch(argument.c_str(), &takesValue))
        {
            // The engine reads the switch's value itself.
            if (takesValue && i + 1 < argumentCount && arguments[i + 1] && arguments[i + 1][0] != '-')
                ++i;
            continue;
        }
        if (argument == "-help" || argument == "-h" || argument == "--help")
        {
            options.help = true;
            continue;
        }
        if (argument.size() > 1 && argument[0] == '-')
        {
            options.error = "unknown option " + argument;
            return options;
        }
        options.unknown.push_back(argument);
    }
    // A replay's gestures are its recording's; a file would be read and written at once.
    if (!options.replayRound.empty() && !options.touches.empty())
        options.error = "-touches and -replay-round exclude each other";
    else if (!options.replayRound.empty() && options.replayRound == options.recordRound)
        options.error = "-record-round and -replay-round need two files";
    return options;
}

std::vector<std::string> PlayerScriptCommandLine(const char* program, const PlayerOptions& options)
{
    std::vector<std::string> line{program ? program : ""};
    line.insert(line.end(), options.unknown.begin(), options.unknown.end());
    return line;
}

bool PlayerOpensWindow(PlayerWindowChoice choice, bool displayNamed)
{
    return choice == PlayerWindowChoice::Window || (choice == PlayerWindowChoice::WhenDisplayNamed && displayNamed);
}

void FrameTimeSummary::Add(double seconds, bool drawn)
{
    ++m_Frames;
    if (!drawn)
        return;
    ++m_Drawn;
    m_TotalSeconds += seconds;
    m_MaxSeconds = std::max(m_MaxSeconds, seconds);
}
