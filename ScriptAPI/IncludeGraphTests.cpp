// The script layer reaches the engine only through internal calls: its sources include the
// runtime's headers, the script API's and the standard library's, never an engine header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

bool IsScriptSource(const std::filesystem::path& path)
{
    const std::string name = path.filename().string();
    const std::string extension = path.extension().string();
    const std::filesystem::path folder = path.parent_path().filename();
    // Test support (its own folder "Testing" or "TestSupport") and benchmarks (anywhere under a
    // "Benchmarks" folder) stand in for the engine and may reach it.
    const bool inBenchmarks = path.generic_string().find("/Benchmarks/") != std::string::npos;
    return (extension == ".h" || extension == ".cpp") && name.find("Test") == std::string::npos && !inBenchmarks &&
           folder != "Testing" && folder != "TestSupport";
}

// The script API's folder, the widget layer's, the script folders of the content that ships with
// the game and the game's own folders (the utility assembly among them), from the source root; each may also include its own
// headers, the demo's scripts the widget layer's, the project-file tools the platform library's (its
// JSON reader and file operations), and the game's folders the platform library's,
// the widget layer's, the tweening kit's (script code too) and each other's (the core and the hall
// call each other). The platform library's native glue and video plugin are native code, outside
// the script layer.
struct ScriptFolder
{
    const char* folder;
    std::vector<const char*> alsoAllowed;
    std::vector<const char*> nativeSubfolders;
};
const ScriptFolder kScriptFolders[] = {
    {"ScriptAPI/", {}, {}},
    {"UI/", {}, {}},
    {"Tools/DemoScripts/", {"UI/"}, {}},
    {"Tools/Samples/", {"UI/", "Game/Platform/", "Game/Hall/", "Tools/DemoScripts/"}, {}},
    {"Tools/ProjectFiles/", {"Game/Platform/"}, {}},
    {"Host/Tween/", {}, {}},
    {"Game/Platform/", {"UI/"}, {"Public", "Pay", "Video"}},
    {"Game/Core/", {"Game/Platform/", "Game/Hall/", "UI/", "Host/Tween/"}, {}},
    {"Game/Hall/", {"Game/Platform/", "Game/Core/", "UI/", "Host/Tween/"}, {}},
    {"Game/Utility/", {}, {}},
};

bool IsInNativeSubfolder(const std::filesystem::path& relative, const ScriptFolder& script)
{
    const std::string first = relative.begin()->string();
    for (const char* native : script.nativeSubfolders)
        if (first == native)
            return true;
    return false;
}

TEST(ScriptLayerIncludeTest, ScriptSourcesIncludeOnlyTheRuntimeAndTheScriptApi)
{
    const std::filesystem::path root = std::filesystem::path(__FILE__).parent_path().parent_path();
    for (const ScriptFolder& script : kScriptFolders)
    {
        const std::string folder = script.folder;
        SCOPED_TRACE(folder);
        int sources = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / folder))
        {
            if (!entry.is_regular_file() || !IsScriptSource(entry.path()) ||
                IsInNativeSubfolder(std::filesystem::relative(entry.path(), root / folder), script))
                continue;
            ++sources;
            std::ifstream file(entry.path());
            std::string line;
            while (std::getline(file, line))
            {
                if (line.rfind("#include \"", 0) != 0)
                    continue;
                const std::string target = line.substr(10, line.find('"', 10) - 10);
                bool allowed = target.rfind("Host/ScriptRuntime/", 0) == 0 ||
                               target.rfind("ScriptAPI/", 0) == 0 || target.rfind(folder, 0) == 0;
                for (const char* other : script.alsoAllowed)
                    allowed = allowed || target.rfind(other, 0) == 0;
                EXPECT_TRUE(allowed) << entry.path().filename() << " includes " << target;
            }
        }
        EXPECT_GT(sources, 0) << "the folder's sources were found";
    }
}

} // namespace
