// The recording shell's screen list: as many screens as the set display count, each one a
// distinct address the engine hands back without looking into it.
#include "Runtime/Player/Screen/DisplayRenderingTable.h"
#include "Testing/FakeShell/FakeShell.h"

namespace
{
constexpr int32_t kMaxFakeScreens = 16;
char g_FakeScreens[kMaxFakeScreens];
} // namespace

int32_t ShellScreenCount()
{
    FakeShell::Get().Record(FakeShellCall{"ShellScreenCount"});
    return FakeShell::Get().GetDisplayCount();
}

void* ShellScreenAtIndex(int32_t index)
{
    FakeShell::Get().Record(FakeShellCall{"ShellScreenAtIndex"});
    if (index < 0 || index >= FakeShell::Get().GetDisplayCount() || index >= kMaxFakeScreens)
        return nullptr;
    return &g_FakeScreens[index];
}
