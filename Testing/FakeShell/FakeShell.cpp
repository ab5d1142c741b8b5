#include "Testing/FakeShell/FakeShell.h"

#include <algorithm>
#include <utility>

namespace
{
constexpr int32_t kDefaultDisplayCount = 1;
constexpr float kDefaultDeviceDpi = 326.0f;
constexpr int32_t kPortraitOrientation = 1;

void RecordNamed(const char* name)
{
    FakeShell::Get().Record(FakeShellCall{name});
}
} // namespace

FakeShell& FakeShell::Get()
{
    static FakeShell shell;
    return shell;
}

FakeShell::FakeShell()
{
    ResetLocked();
}

void FakeShell::ResetLocked()
{
    m_Calls.clear();
    m_DisplayCount = kDefaultDisplayCount;
    m_DisplayAvailable = true;
    m_SelectedRenderingAPI = kKolviRenderingAPIOpenGLES3;
    m_DeviceDpi = kDefaultDeviceDpi;
    m_CurrentOrientation = kPortraitOrientation;
    m_QuitHandler = nullptr;
    m_DebugBreakHandler = nullptr;
}

void FakeShell::Reset()
{
    std::lock_guard lock(m_Mutex);
    ResetLocked();
}

std::vector<FakeShellCall> FakeShell::GetCalls() const
{
    std::lock_guard lock(m_Mutex);
    return m_Calls;
}

std::vector<std::string> FakeShell::GetCallNames() const
{
    std::lock_guard lock(m_Mutex);
    std::vector<std::string> names;
    names.reserve(m_Calls.size());
    for (const FakeShellCall& call : m_Calls)
        names.push_back(call.name);
    return names;
}

size_t FakeShell::CountCalls(std::string_view name) const
{
    std::lock_guard lock(m_Mutex);
    return size_t(std::count_if(m_Calls.begin(), m_Calls.end(),
                                [name](const FakeShellCall& call) { return call.name == name; }));
}

FakeShellCall FakeShell::GetLastCall(std::string_view name) const
{
    std::lock_guard lock(m_Mutex);
    const auto found = std::find_if(m_Calls.rbegin(), m_Calls.rend(),
                                    [name](const FakeShellCall& call) { return call.name == name; });
    return found == m_Calls.rend() ? FakeShellCall{} : *found;
}

void FakeShell::ClearCalls()
{
    std::lock_guard lock(m_Mutex);
    m_Calls.clear();
}

void FakeShell::Record(FakeShellCall call)
{
    std::lock_guard lock(m_Mutex);
    m_Calls.push_back(std::move(call));
}

extern "C" {
void ShellGfxInited()
{
    RecordNamed("ShellGfxInited");
}

void ShellPresent(const KolviFrameStats* stats)
{
    FakeShellCall call{"ShellPresent"};
    if (stats)
        call.stats = *stats;
    FakeShell::Get().Record(std::move(call));
}

void ShellQuit()
{
    RecordNamed("ShellQuit");
    if (const std::function<void()> handler = FakeShell::Get().GetQuitHandler())
        handler();
}

void ShellDebugBreak()
{
    RecordNamed("ShellDebugBreak");
    if (const std::function<void()> handler = FakeShell::Get().GetDebugBreakHandler())
        handler();
}

void ShellStartSensors()
{
    RecordNamed("ShellStartSensors");
}

void ShellReadMotion()
{
    RecordNamed("ShellReadMotion");
}

void ShellPollGameControllers()
{
    RecordNamed("ShellPollGameControllers");
}

int32_t ShellDisplayCount()
{
    RecordNamed("ShellDisplayCount");
    return FakeShell::Get().GetDisplayCount();
}

bool ShellDisplayAvailable(void* screen)
{
    FakeShell::Get().Record(FakeShellCall{"ShellDisplayAvailable", {}, screen});
    return FakeShell::Get().GetDisplayAvailable();
}

void ShellStartFrameRendering()
{
    RecordNamed("ShellStartFrameRendering");
}

void ShellInitMainDisplayRendering()
{
    RecordNamed("ShellInitMainDisplayRendering");
}

void ShellAttemptAutorotation()
{
    RecordNamed("ShellAttemptAutorotation");
}

float ShellDeviceDpi()
{
    RecordNamed("ShellDeviceDpi");
    return FakeShell::Get().GetDeviceDpi();
}

int32_t KolviSelectedRenderingAPI()
{
    RecordNamed("KolviSelectedRenderingAPI");
    return FakeShell::Get().GetSelectedRenderingAPI();
}

int32_t KolviCurrentOrientation()
{
    RecordNamed("KolviCurrentOrientation");
    return FakeShell::Get().GetCurrentOrientation();
}
}
