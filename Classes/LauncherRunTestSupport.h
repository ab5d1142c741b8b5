#pragma once
// Tests and benchmarks only: the single-game launch's run in this process, against the content
// server over the launcher's content (or another content folder, such as the hall's) as the build
// wrote it.
#include <fstream>
#include <string>
#include <vector>

#include "Content/Hall/LauncherBundle.h"

// The content server's script over a content folder as the build wrote it, with routes (a JSON
// object text of path -> route) before it, written in the folder; gives its path.
inline std::string ContentFolderScript(const std::string& folder, const std::string& content,
                                       const std::string& routes = "{}")
{
    const std::string script = folder + "/content.json";
    std::ofstream(script) << R"({"paths": )" << routes << R"(, "folder": ")" << content << R"("})";
    return script;
}

// The same over the launcher's content.
inline std::string LauncherContentScript(const std::string& folder, const std::string& routes = "{}")
{
    return ContentFolderScript(folder, KOLVI_LAUNCHER_CONTENT_PATH, routes);
}

// The script's command line of a launch: the program, the game server's port, the game id and
// the content address.
inline std::vector<std::string> LauncherCommandLine(int32_t port, const std::string& contentBase)
{
    return {"kolvi-player", std::to_string(port), std::to_string(HallContent::kLauncherGameId), contentBase};
}
