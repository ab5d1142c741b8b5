// The cost of one player-loop frame with no module, no script and nothing queued: in batch mode
// (no device frame), with the recording device, and with the OpenGL ES device on its own context
// (which binds, clears and finishes a real back buffer every frame). The difference between the
// first two is the loop's own rendering bookkeeping; the third adds what the device costs.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "Runtime/Core/Behaviours/DelayedCallManager.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"
#include "Runtime/Player/GLES/ContextGLES.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Screen/ScreenManager.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Player/iOS/ShellFunctions.h"
#include "Testing/FakeShell/FakeShell.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
void RegisterTimeManager(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<TimeManager>(registry);
}

// The engine as far as the loop needs it: the object model, the time and delayed-call managers
// and the screen; optionally a device of the shell's OpenGL ES 3 interface.
class LoopEnvironment
{
public:
    explicit LoopEnvironment(bool withDevice)
    {
        // Every frame is drawn: a held frame would time nothing of the device.
        SetFrameHolding(false);
        SetManagerAt(kTimeManagerSlot, CreateObject<TimeManager>(kMemManager));
        SetManagerAt(kDelayedCallManagerSlot, CreateObject<DelayedCallManager>(kMemManager));
        CreateScreenManager();
        if (withDevice)
        {
            GetGfxDevicePlatform().selectedRenderingAPI = [] { return int32_t(kKolviRenderingAPIOpenGLES3); };
            InstallPresentGLES();
            m_HasDevice = InitializeGfxDevice(0);
        }
    }
    ~LoopEnvironment()
    {
        DestroyGfxDevice();
        GetGfxDevicePlatform() = GfxDevicePlatform{};
        SetFrameHolding(true);
        DestroyScreenManager();
        for (int32_t slot : {kDelayedCallManagerSlot, kTimeManagerSlot})
        {
            Object::DestroySingle(GetManagerAt(slot));
            SetManagerAt(slot, nullptr);
        }
    }
    LoopEnvironment(const LoopEnvironment&) = delete;
    LoopEnvironment& operator=(const LoopEnvironment&) = delete;

    bool HasDevice() const { return m_HasDevice; }

private:
    ObjectModelEnvironment m_Environment{&RegisterTimeManager};
    bool m_HasDevice = false;
};

void RunFrames(benchmark::State& state, bool batchMode, RecordingGfxDevice* recording)
{
    for (auto _ : state)
    {
        PlayerLoop(batchMode, !batchMode, nullptr);
        // Keeps the recordings from growing over the run.
        if (recording)
            recording->ClearCalls();
        FakeShell::Get().ClearCalls();
    }
    state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_EmptyFrameBatchMode(benchmark::State& state)
{
    LoopEnvironment environment(false);
    RunFrames(state, true, nullptr);
}
BENCHMARK(BM_EmptyFrameBatchMode);

void BM_EmptyFrameRecordingDevice(benchmark::State& state)
{
    ScopedRecordingGfxDeviceFactory devices;
    LoopEnvironment environment(true);
    RunFrames(state, false, devices.GetDevice());
}
BENCHMARK(BM_EmptyFrameRecordingDevice);

void BM_EmptyFrameGLESDevice(benchmark::State& state)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    LoopEnvironment environment(true);
    if (!environment.HasDevice())
    {
        state.SkipWithError("no OpenGL ES context");
        return;
    }
    RunFrames(state, false, nullptr);
}
BENCHMARK(BM_EmptyFrameGLESDevice);
} // namespace
