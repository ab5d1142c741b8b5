/*
 * Passes on the shell's fallback font names and keeps the launch storyboard's name from the main
 * bundle after the first request.
 */
#include "Runtime/Player/iOS/SystemFonts.h"

#include <optional>
#include <string>

#include "Host/UIKit/Bundle.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
struct LaunchStoryboardName
{
    // Separate from the name, so that an absent key is remembered as well and not looked up again.
    bool read = false;
    std::optional<std::string> name;
};

LaunchStoryboardName& GetLaunchStoryboard()
{
    static LaunchStoryboardName storyboard;
    return storyboard;
}
} // namespace

const char* const* GetPlatformFallbackFontNames()
{
    return ShellFallbackFontNames();
}

const char* GetLaunchStoryboardName()
{
    LaunchStoryboardName& storyboard = GetLaunchStoryboard();
    if (!storyboard.read)
    {
        if (const uikit::Bundle* bundle = uikit::Bundle::Main())
            storyboard.name = bundle->InfoDictionary().GetString(uikit::InfoKey::kLaunchStoryboardName);
        storyboard.read = true;
    }
    // The pointer leads into the kept string and is valid until the reset.
    return storyboard.name ? storyboard.name->c_str() : nullptr;
}

void ResetLaunchStoryboardNameForTests()
{
    GetLaunchStoryboard() = LaunchStoryboardName();
}
