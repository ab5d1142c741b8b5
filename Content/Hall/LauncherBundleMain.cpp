// kolvi-launcher-bundle <bundle folder> <content folder>: writes the single-game launch's bundle
// and the content its content server offers (Content/Hall/LauncherBundle.h).
#include <cstdio>

#include "Content/Demo/DemoScriptScene.h"
#include "Content/Hall/HallBundle.h"
#include "Content/Hall/LauncherBundle.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Player/Initialization/EngineClasses.h"
#include "Runtime/Scripting/AssemblyManager.h"
#include "Testing/ObjectModelEnvironment.h"

// Writes the bundle folder, then the content folder, and stops at the first error, which it prints
// before giving 1. The file system is made before both and destroyed on either outcome.
int main(int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf(stderr, "usage: kolvi-launcher-bundle <bundle folder> <content folder>\n");
        return 1;
    }
    CreateFileSystem();
    std::string error = HallContent::WriteLauncherBundle(argv[1]);
    if (error.empty())
    {
        // Started only now because the bundle writer runs a class system of its own. The block
        // ends the writing scope and then this environment while the file system still exists.
        ObjectModelEnvironment environment(&RegisterPlayerClasses);
        ScopedScriptContentWriting scripts;
        GetAssemblyManager().LoadAssemblies(HallContent::HallAssemblies());
        error = HallContent::WriteLauncherContent(argv[2]);
    }
    DestroyFileSystem();
    if (!error.empty())
    {
        std::fprintf(stderr, "kolvi-launcher-bundle: %s\n", error.c_str());
        return 1;
    }
    std::printf("kolvi-launcher-bundle: wrote '%s' and '%s'\n", argv[1], argv[2]);
    return 0;
}
