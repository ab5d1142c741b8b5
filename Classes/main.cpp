// Process entry of the player, headless for now: it drives the engine's entry points in the
// order the application shell does (command line, start without and with graphics, first scene,
// a few frames, clean-up) against the recording shell. `-bundle <folder>` names the bundle whose
// "Data" folder the engine starts from (the demo bundle of the build by default), `-frames
// <count>` the number of frames.
#include <cstdlib>
#include <string>

#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Testing/FakeShell/FakeShell.h"

namespace
{
constexpr int32_t kDefaultFrameCount = 60;
constexpr int32_t kMaxRenderingAPIs = 3;
} // namespace

int main(int argumentCount, char** arguments)
{
    AppParseCommandLine(argumentCount, arguments);
    std::string bundle = GetFirstCommandLineValue("bundle");
    if (bundle.empty())
        bundle = KOLVI_DEFAULT_BUNDLE;
    const std::string frames = GetFirstCommandLineValue("frames");
    const int32_t frameCount = frames.empty() ? kDefaultFrameCount : std::atoi(frames.c_str());

    AppInitNoGraphics(bundle.c_str());
    // The shell takes the build's most preferred interface.
    int32_t renderingAPIs[kMaxRenderingAPIs];
    if (AppGetRenderingAPIs(kMaxRenderingAPIs, renderingAPIs) > 0)
        FakeShell::Get().SetSelectedRenderingAPI(renderingAPIs[0]);
    AppInitGraphics();
    AppLoadFirstScene();
    for (int32_t frame = 0; frame < frameCount; ++frame)
    {
        AppInputProcess();
        AppStartFrameRendering(nullptr, nullptr);
        AppPlayerLoop();
    }
    AppCleanup();
    return EXIT_SUCCESS;
}
