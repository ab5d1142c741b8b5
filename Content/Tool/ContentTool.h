#pragma once
// The command-line tool "kolvi-content" that writes the project's player data:
//
//   kolvi-content player-data <description file> <output folder>
//   kolvi-content pack <archive> <folder>      every file below the folder into a "KolviFS" archive
//
// The tool registers the engine classes whose code it links; a description naming another
// class is refused. The caller has made the file-system front.
#include <iosfwd>

// The process's arguments; messages go to the two streams. Answers the exit code.
int RunContentTool(int argc, const char* const* argv, std::ostream& out, std::ostream& err);
