#pragma once
// The application shell's process-wide flags and the system-version levels it tests. Main thread
// only; every flag starts false and tests reset them with ResetShellState.
#include <string>

struct ShellState
{
    // The engine has graphics and its first scene (the game view is shown); false again once a
    // quit has cleaned it up.
    bool engineStarted = false;
    // The player was already paused when the application last resigned active.
    bool pausedAtResign = false;
    // The shell renders a frame of its own outside the display link; presenting is skipped.
    bool suppressPresent = false;
    // The application is not active (resigned, or quitting).
    bool appInactive = false;
    // The graphics device exists and the main surface was built.
    bool gfxReady = false;
    // Multisampled surfaces can be built.
    bool msaaSupported = false;
    // The engine's second start stage has been scheduled (set once, never cleared).
    bool startScheduled = false;
};

ShellState& GetShellState();

// Whether the running system version reaches each level the shell distinguishes. The four older
// levels are always reached on the systems this shell runs on.
struct OSVersionFlags
{
    bool olderLevels[4] = {};
    bool atLeast70 = false; // OpenGL ES 3
    bool atLeast80 = false; // Metal, snapshot views, the size-transition rotation path
    bool atLeast81 = false;
    bool atLeast82 = false;
    bool atLeast90 = false;
    bool atLeast91 = false;
};

const OSVersionFlags& GetOSVersionFlags();
// Sets the flags from a dotted version text, compared number by number ("10.0" reaches "9.1").
void SetOSVersionFlags(const std::string& systemVersion);

// Back to the start values (flags false, no level reached); tests only.
void ResetShellState();
