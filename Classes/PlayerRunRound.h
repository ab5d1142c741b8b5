#pragma once
// The player's round recordings (Game/Games/Testing/RoundRecording.h):
//   -record-round <file>  notes, from the frame the user's seat hands the game its connection on,
//                         every game message, the room's users of the table and their changes,
//                         the touch script's gestures and a check of each drawn frame, and
//                         writes them when the run ends;
//   -replay-round <file>  enters the recorded game without servers: the game's bundles as the
//                         hall's downloads left them in the sandbox, the user in the recorded
//                         chair, the recorded users in the room's list, a replaying connection
//                         handing each user and message over on its frame,
//                         the gestures through the touch driver; it runs to the last check.
// A run may also press on its own (a live table's controls, tapped as the round goes): the
// recorder notes each press as a gesture line and plays it through the touch script player a
// replay plays the gestures with, so both hand the window the same touches on the same frame.
// Both step the scripts' clock and the engine's frame clock 1/60 s a drawn frame, restart the
// fixed-step clock at the frame clock's time on the round's first frame (however many frames the
// table took to load) and seed the engine's generator, so a round draws the same frames each time. Given both, a replay is
// recorded again (the game's views changed: the new checks). Main thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Game/Games/Testing/RoundRecording.h"
#include "Game/Games/Testing/RoundReplay.h"
#include "Host/TouchDriver/TouchScript.h"

namespace uikit
{
class Window;
}

// The exit status of a replay whose checks differ, or of a recording that cannot be used.
inline constexpr int kRoundReplayFailedStatus = 1;
// The seed a recorded round's generator starts from.
inline constexpr uint32_t kRoundSeed = 20260105;
// Every this many drawn frames one is checked: a round's recording stays small, and a view that
// went wrong shows within a quarter of a second.
inline constexpr int64_t kRoundCheckEvery = 15;
// A replay's game takes its connection within this many drawn frames of its scene's load.
inline constexpr int64_t kRoundEntryFrames = 600;

// The drawn frame's pixels as the main display presented them; empty before there is one.
struct DrawnRoundFrame
{
    int32_t width = 0;
    int32_t height = 0;
    std::span<const uint8_t> rgba;
};

constexpr float kRoundFrameSeconds = 1.0f / 60.0f;

// The scripts' clock (scaled and unscaled) and the engine's frame clock step `frameSeconds` a frame (a case that only
// follows a long stretch of a round may take coarser steps), the generator starts from `seed`: before the first frame a
// recording or a replay counts.
void FixRoundClockAndGenerator(uint32_t seed, float frameSeconds = kRoundFrameSeconds);

class RoundReplayRun
{
public:
    // The recording of the file; `Error` names why it cannot be replayed ("" when it can).
    explicit RoundReplayRun(const std::string& path);

    const std::string& Error() const { return m_Error; }
    const GameTables::RoundRecording& Recording() const { return m_Read.recording; }

    // The drawn frame `frame` (from 1): the first enters the game, each hands over the messages
    // recorded up to it, runs its gestures and checks it. True once the last check's frame was
    // drawn, or the game could not be entered (`Error`).
    bool Frame(uikit::Window& window, int64_t frame, const DrawnRoundFrame& drawn);
    // The run's one line and its exit status.
    std::string Verdict() const;
    int Status() const;
    // The recording again with the checks of this run's drawn frames (one each 15): "" or why
    // it was not written.
    std::string WriteAgain(const std::string& path) const;

private:
    std::string Enter();

    GameTables::RoundRecordingRead m_Read;
    std::string m_Error;
    std::optional<GameTables::RoundReplayChecks> m_Checks;
    std::optional<TouchScriptPlayer> m_Gestures;
    sr::Ref<GameTables::ReplayingConnection> m_Connection;
    bool m_Entered = false;
    int64_t m_EnteredAt = 0;
    // The drawn frame the round's frame 1 is.
    std::optional<int64_t> m_Origin;
    std::vector<GameTables::RoundRecording::Check> m_Drawn;
};

class RoundRecorder
{
public:
    // `gestures`: the touch script the run replays, if any; its gestures from the seat on are
    // kept, counted from the recording's first frame.
    RoundRecorder(std::string path, int32_t screenWidth, int32_t screenHeight, int32_t screenScale,
                  std::optional<TouchScript> gestures);
    ~RoundRecorder();

    // The drawn frame `frame` (from 1): once the user sits in a chair with the game's connection
    // set, the connection is wrapped; the round counts from the first frame drawn after the game
    // took it, when the generator is seeded.
    void Frame(int64_t frame, const DrawnRoundFrame& drawn);
    // Taps `point` (the window's points) held `heldFrames` on the round's frame last handed to
    // `Frame`: noted as the recording's gesture line and queued as that line reads back. False,
    // nothing pressed, before the round counts or for a tap a touch script cannot hold.
    bool Press(uikit::Point point, int heldFrames = 2);
    // Runs the presses due by the round's frame through the window; after the frame's `Frame`,
    // `Press` and the room's messages, as a replay runs its gestures after its messages.
    void StepPresses(uikit::Window& window);
    // Writes the file: "" or why nothing was written (no seat, the file).
    std::string Finish();

private:
    std::string m_Path;
    GameTables::RoundRecording m_Recording;
    std::optional<TouchScript> m_Gestures;
    // The presses' gesture lines and their player; the round's frame last handed to `Frame`.
    std::vector<GameTables::RoundRecording::Gesture> m_Pressed;
    TouchScriptPlayer m_Presses{TouchScript{}};
    int64_t m_At = 0;
    sr::Ref<GameTables::RecordingConnection> m_Connection;
    std::optional<int64_t> m_Origin;
};

// A touch script gesture as its line, at `frame`.
std::string TouchScriptLine(const TouchScriptGesture& gesture, uint64_t frame);

// The touches' way to the scene's panels, as the hall's root keeps one over every scene: an event
// system made when the scene has none. A round's gestures need one; a table entered without the
// hall has none.
void EnsureRoundEventSystem();
