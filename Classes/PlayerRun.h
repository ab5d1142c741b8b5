#pragma once
// The player program's own part of a run: its command-line options, kept apart from the
// engine's switches, and the frame-time summary it prints at the end.
//   kolvi-player [-bundle <folder>] [-frames <count>] [-screen <width>x<height>[@<scale>]]
//                [-window | -headless] [-touches <file>] [-sandbox <folder>]
//                [-record-round <file>] [-replay-round <file>]
// The value options take exactly one value each; the engine's switches ("-batchmode", "-automated",
// "-runNativeTests", "-stackTraceLogType <type>", any letter case, as the engine reads them) are
// left to the engine; "-help" (or "-h", "--help") asks for the usage; any other argument that
// starts with '-' is an unknown option, refused; the rest (operands) go to the script.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct PlayerScreen
{
    // The screen's size in pixels and its scale (points are pixels / scale).
    int32_t pixelWidth = 0;
    int32_t pixelHeight = 0;
    double scale = 1.0;
};

// Whether the screen is shown in a desktop window.
enum class PlayerWindowChoice
{
    // A window when a display is named (DISPLAY or WAYLAND_DISPLAY), else headless.
    WhenDisplayNamed,
    // "-window": a window, or the run fails.
    Window,
    // "-headless": never a window.
    Headless,
};

struct PlayerOptions
{
    // Empty: the build's demo bundle (an empty value is an error). A relative folder is made
    // absolute from the current one.
    std::string bundle;
    // None: until a termination signal.
    std::optional<uint64_t> frames;
    std::optional<PlayerScreen> screen;
    PlayerWindowChoice window = PlayerWindowChoice::WhenDisplayNamed;
    // A touch script (Host/TouchDriver/TouchScript.h) replayed on the drawn frames; empty: none.
    std::string touches;
    // The player data sandbox's root (its Documents, with the game log, Library and Caches);
    // empty: HOME. A relative folder is made absolute from the current one.
    std::string sandbox;
    // A round recording (PlayerRunRound.h) written from the seat on; empty: none.
    std::string recordRound;
    // A round recording replayed without servers; empty: none. With `recordRound`, the replay is
    // recorded again.
    std::string replayRound;
    // Arguments that are neither the player's options nor the engine's switches, in order.
    std::vector<std::string> unknown;
    // "-help": the usage is printed and nothing runs.
    bool help = false;
    // Set for an unknown option or a missing or malformed option value; nothing else is then valid.
    std::string error;
};

// The player's usage: its synopsis and one line an option.
const char* PlayerUsage();
// The exit status of a command line the player refuses (an unknown option, a bad value).
inline constexpr int kPlayerUsageStatus = 2;

PlayerOptions ParsePlayerOptions(int32_t argumentCount, const char* const* arguments);
// What the script's command line holds: the program and the arguments left unknown, in order.
std::vector<std::string> PlayerScriptCommandLine(const char* program, const PlayerOptions& options);
// Whether the run opens a window, given whether a display is named.
bool PlayerOpensWindow(PlayerWindowChoice choice, bool displayNamed);
// "1136x640@2", "640x1136", ...; null for anything else (no positive size, no finite and
// normal positive scale, or an area in pixels or points beyond a signed int).
std::optional<PlayerScreen> ParsePlayerScreen(const std::string& text);
// Empty when the device makes a screen of that size (each side at most its largest
// renderbuffer), else the line that refuses it.
std::string CheckPlayerScreenSize(const PlayerScreen& screen, int32_t maxRenderbufferSize);

// Display-link frames and the time the drawn ones took.
class FrameTimeSummary
{
public:
    void Add(double seconds, bool drawn);
    uint64_t Frames() const { return m_Frames; }
    uint64_t DrawnFrames() const { return m_Drawn; }
    double MeanMilliseconds() const { return m_Drawn ? m_TotalSeconds * 1000.0 / double(m_Drawn) : 0.0; }
    double MaxMilliseconds() const { return m_MaxSeconds * 1000.0; }

private:
    uint64_t m_Frames = 0;
    uint64_t m_Drawn = 0;
    double m_TotalSeconds = 0.0;
    double m_MaxSeconds = 0.0;
};
