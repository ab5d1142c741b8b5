// Process entry of the player: the application shell on a bundle folder. The program's own
// options (PlayerRun.h) choose the bundle (the build's demo bundle by default), the main screen,
// whether the screen is shown in a desktop window, how many display-link frames to run and a touch
// script to replay on the drawn frames, the player data sandbox, and a round to record or replay;
// without a frame count it runs until SIGTERM or SIGINT or until the window is closed. Then the
// application resigns, goes to the background and terminates, and the program prints a one-line
// summary of the frames.
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "Classes/Kolvi/DisplayManager.h"
#include "Classes/KolviAppController.h"
#include "Classes/PlayerRun.h"
#include "Classes/PlayerRunRound.h"
#include "Host/EAGL/EAGLContext.h"
#include "Host/EAGL/EAGLLayer.h"
#include "Host/TouchDriver/TouchScript.h"
#include "Host/UIKit/Application.h"
#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/DesktopWindow.h"
#include "Host/UIKit/RunLoop.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Core/Application/CommandLine.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
volatile std::sig_atomic_t g_TerminationRequested = 0;

void RequestTermination(int)
{
    g_TerminationRequested = 1;
}

// The main display's last presented frame; none before the first.
EAGLPresentedImage PresentedFrame()
{
    DisplayConnection* main = DisplayManager::Instance().mainDisplay();
    return main && main->surfaceGLES() ? main->surfaceGLES()->layer->GetPresentedImage() : EAGLPresentedImage{};
}
} // namespace

int main(int argumentCount, char** arguments)
{
    const PlayerOptions options = ParsePlayerOptions(argumentCount, arguments);
    if (!options.error.empty())
    {
        std::fprintf(stderr, "kolvi-player: %s\n%s", options.error.c_str(), PlayerUsage());
        return kPlayerUsageStatus;
    }
    if (options.help)
    {
        std::fputs(PlayerUsage(), stdout);
        return EXIT_SUCCESS;
    }
    if (!options.sandbox.empty())
    {
        std::error_code made;
        std::filesystem::create_directories(options.sandbox, made);
        if (made)
        {
            std::fprintf(stderr, "kolvi-player: cannot make the sandbox folder %s: %s\n", options.sandbox.c_str(),
                         made.message().c_str());
            return EXIT_FAILURE;
        }
        SetSandboxRoot(options.sandbox);
    }
    // The script reads what is left itself (a single game's port, id and bundle address).
    SetScriptCommandLine(PlayerScriptCommandLine(arguments[0], options));

    std::string error;
    std::optional<uikit::Bundle> bundle =
        uikit::Bundle::Open(options.bundle.empty() ? KOLVI_DEFAULT_BUNDLE : options.bundle, error);
    if (!bundle)
    {
        std::fprintf(stderr, "kolvi-player: %s\n", error.c_str());
        return EXIT_FAILURE;
    }
    uikit::Bundle::SetMain(std::move(bundle));
    std::optional<RoundReplayRun> replay;
    if (!options.replayRound.empty())
    {
        replay.emplace(options.replayRound);
        if (!replay->Error().empty())
        {
            std::fprintf(stderr, "kolvi-player: -replay-round: %s\n", replay->Error().c_str());
            return kRoundReplayFailedStatus;
        }
    }
    // A replay is drawn on the screen it was recorded on, unless another is asked for.
    std::optional<PlayerScreen> screen = options.screen;
    if (!screen && replay)
        screen = PlayerScreen{replay->Recording().screenWidth * replay->Recording().screenScale,
                              replay->Recording().screenHeight * replay->Recording().screenScale,
                              double(replay->Recording().screenScale)};
    if (screen)
    {
        // A probe context asks the device for its largest renderbuffer before the engine starts.
        std::shared_ptr<EAGLContext> probe = EAGLContext::Create(kEAGLRenderingAPIOpenGLES3);
        if (!probe)
            probe = EAGLContext::Create(kEAGLRenderingAPIOpenGLES2);
        const std::string refusal = CheckPlayerScreenSize(*screen, probe ? probe->GetMaxRenderbufferSize() : 0);
        probe.reset();
        if (!refusal.empty())
        {
            std::fprintf(stderr, "kolvi-player: %s\n", refusal.c_str());
            return EXIT_FAILURE;
        }
        uikit::Screen::SetMain({screen->pixelWidth / screen->scale,
                                screen->pixelHeight / screen->scale},
                               screen->scale);
    }

    std::unique_ptr<uikit::DesktopWindow> window;
    const std::optional<std::string> display = uikit::DesktopDisplayName();
    if (PlayerOpensWindow(options.window, display.has_value()))
    {
        window = uikit::DesktopWindow::Open(uikit::Screen::Main(), "kolvi-player", error);
        if (!window && options.window == PlayerWindowChoice::Window)
        {
            std::fprintf(stderr, "kolvi-player: %s\n", error.c_str());
            return EXIT_FAILURE;
        }
        if (!window)
            std::fprintf(stderr, "kolvi-player: %s; running headless\n", error.c_str());
        else
            window->HandleEventsOn(uikit::RunLoop::Main());
    }

    std::optional<TouchScriptPlayer> touches;
    if (!options.touches.empty())
    {
        TouchScript script = ReadTouchScript(options.touches);
        if (!script.error.empty())
        {
            std::fprintf(stderr, "kolvi-player: -touches: %s\n", script.error.c_str());
            return EXIT_FAILURE;
        }
        touches.emplace(std::move(script));
    }
    std::optional<RoundRecorder> recorder;
    if (!options.recordRound.empty() && !replay)
    {
        const uikit::Size points = uikit::Screen::Main().Bounds().size;
        const double scale = uikit::Screen::Main().Scale();
        std::optional<TouchScript> gestures;
        if (!options.touches.empty())
            gestures = ReadTouchScript(options.touches);
        recorder.emplace(options.recordRound, int32_t(points.width), int32_t(points.height), int32_t(scale),
                         std::move(gestures));
    }

    std::signal(SIGTERM, &RequestTermination);
    std::signal(SIGINT, &RequestTermination);
    FrameTimeSummary summary;
    int32_t frameInterval = 0;
    SetDisplayLinkFrameObserver([&summary, &frameInterval, &options, &touches, &replay,
                                 &recorder](const DisplayLinkFrameReport& report) {
        summary.Add(report.seconds, report.drawn);
        frameInterval = report.frameInterval;
        if ((replay || recorder) && report.drawn)
        {
            const int64_t frame = int64_t(summary.DrawnFrames());
            if (frame == 1)
                FixRoundClockAndGenerator(kRoundSeed);
            const EAGLPresentedImage image = PresentedFrame();
            const DrawnRoundFrame drawn{image.width, image.height, image.rgba};
            uikit::Window* window = static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window();
            if (replay && window && replay->Frame(*window, frame, drawn))
                uikit::RunLoop::Main().Stop();
            if (recorder)
                recorder->Frame(frame, drawn);
        }
        // The script's gestures go through the shell's window, which exists once frames are drawn.
        if (touches && report.drawn)
            if (uikit::Window* window = static_cast<KolviAppController&>(uikit::Application::Shared()->Delegate()).window())
                touches->Step(*window, summary.DrawnFrames(), double(summary.DrawnFrames()) / 60.0);
        if (g_TerminationRequested || (options.frames && summary.Frames() >= *options.frames))
            uikit::RunLoop::Main().Stop();
    });

    int status = KolviMain(argumentCount, arguments);
    SetDisplayLinkFrameObserver(nullptr);
    if (replay)
    {
        std::fprintf(stderr, "kolvi-player: %s\n", replay->Verdict().c_str());
        if (!options.recordRound.empty())
        {
            if (const std::string error = replay->WriteAgain(options.recordRound); !error.empty())
                std::fprintf(stderr, "kolvi-player: -record-round %s: %s\n", options.recordRound.c_str(), error.c_str());
            else if (replay->Error().empty())
                status = EXIT_SUCCESS;
        }
        else if (status == EXIT_SUCCESS)
            status = replay->Status();
    }
    if (recorder)
        if (const std::string error = recorder->Finish(); !error.empty())
        {
            std::fprintf(stderr, "kolvi-player: -record-round %s: %s\n", options.recordRound.c_str(), error.c_str());
            status = kRoundReplayFailedStatus;
        }
    const PresentCounts presents = GetPresentCounts();
    std::printf("Frames: %llu (interval %d, rendering API %d), mean %.3f ms, max %.3f ms; presents: %llu requested, "
                "%llu skipped, first presented: %llu; held: %llu\n",
                (unsigned long long)summary.Frames(), frameInterval, KolviSelectedRenderingAPI(),
                summary.MeanMilliseconds(), summary.MaxMilliseconds(),
                (unsigned long long)presents.requests, (unsigned long long)presents.skipped,
                (unsigned long long)presents.firstPresented, (unsigned long long)GetPlayerLoopState().heldFrames);
    return status;
}
