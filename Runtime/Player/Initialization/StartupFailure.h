#pragma once
// The one way the shell-facing entry points end the process on a start-up failure: the console
// line "   <reason>\n", then exit status 1. Tests run the failing start-ups in child processes.

[[noreturn]] void ExitAfterStartupFailure(const char* reason);
