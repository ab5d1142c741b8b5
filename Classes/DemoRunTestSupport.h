#pragma once
// What the tests that run the demo bundle through the real shell in their own process share.
#include <cstdlib>
#include <optional>
#include <string>

#include "Classes/KolviAppController.h"
#include "Host/UIKit/Bundle.h"

// Makes the demo bundle the main bundle and runs the shell's process entry on it with headless
// software rendering, as the player program does; the entry's status, or none when the bundle
// does not open.
inline std::optional<int> RunDemoBundleInProcess()
{
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    std::string error;
    std::optional<uikit::Bundle> bundle = uikit::Bundle::Open(KOLVI_DEMO_BUNDLE_PATH, error);
    if (!bundle)
        return std::nullopt;
    uikit::Bundle::SetMain(std::move(bundle));
    char program[] = "kolvi-player";
    char* arguments[] = {program, nullptr};
    return KolviMain(1, arguments);
}
