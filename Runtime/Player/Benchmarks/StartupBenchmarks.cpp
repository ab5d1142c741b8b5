// Start-up to the first presented frame with the generated demo bundle, on the OpenGL ES
// device with its own context, as the shell drives it; the clean-up after each run is not timed.
#include <benchmark/benchmark.h>

#include "Runtime/Player/Initialization/StartupTestSupport.h"
#include "Runtime/Player/iOS/EntryPoints.h"
#include "Testing/LogCapture.h"

namespace
{
void StartupToFirstFrame(benchmark::State& state)
{
    InstalledUserDefaults preferences;
    FakeShell::Get().Reset();
    // The start-up's console lines are not what is measured.
    LogCapture quiet;
    // Static: the engine keeps the argument list, as it keeps a program's own.
    static const char* arguments[] = {"kolvi-player"};
    for (auto _ : state)
    {
        AppParseCommandLine(1, arguments);
        AppInitNoGraphics(KOLVI_DEMO_BUNDLE_PATH);
        AppInitGraphics();
        AppLoadFirstScene();
        AppInputProcess();
        AppStartFrameRendering(nullptr, nullptr);
        AppPlayerLoop();
        state.PauseTiming();
        AppCleanup();
        state.ResumeTiming();
    }
}
BENCHMARK(StartupToFirstFrame)->Unit(benchmark::kMillisecond);
} // namespace
