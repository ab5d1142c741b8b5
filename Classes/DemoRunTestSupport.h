#pragma once
// What the tests that run the demo bundle through the real shell in their own process share.
#include <cstdlib>
#include <optional>
#include <string>

#include "Classes/KolviAppController.h"
#include "Host/UIKit/Bundle.h"

// Makes the bundle at the path the main bundle and runs the shell's process entry on it with
// headless software rendering, as the player program does; the entry's status, or none when the
// bundle does not open.
inline std::optional<int> RunBundleInProcess(const std::string& path)
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    std::string error;
    std::optional<uikit::Bundle> bundle = uikit::Bundle::Open(path, error);
    if (!bundle)
        return std::nullopt;
    uikit::Bundle::SetMain(std::move(bundle));
    char program[] = "kolvi-player";
    char* arguments[] = {program, nullptr};
    return KolviMain(1, arguments);
}

// The same on the demo bundle.
inline std::optional<int> RunDemoBundleInProcess()
{
    return RunBundleInProcess(KOLVI_DEMO_BUNDLE_PATH);
}
