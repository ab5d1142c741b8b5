#pragma once
// The platform's fonts for the dynamic font system: an installed font found by family and style,
// the platform's fallback font names, and the launch storyboard's name for the splash screen.
#include <string>

// The matched face. All fields empty (and both flags false) when the family is not installed.
struct SystemFontRecord
{
    std::string fontName;
    std::string familyName;
    std::string styleName;
    // At most 255 bytes; empty when the face has no file or its path is longer.
    std::string filePath;
    bool bold = false;
    bool italic = false;
};

// Only the family must match; the flags report the face actually found, which is the installed
// face of that family closest to the asked style. A few device families missing here answer the
// installed family that stands in for them ("Arial" and "Helvetica" DejaVu Sans, the CJK system
// families WenQuanYi Micro Hei), and the record names that family.
SystemFontRecord LookupSystemFont(const char* family, bool bold, bool italic);
// The shell's list, ended by a null entry. The lookup above needs no shell (SystemFontLookup.cpp,
// in the managers library); this and the storyboard name do (the player's).
const char* const* GetPlatformFallbackFontNames();
// "UILaunchStoryboardName" of the main bundle's property list, read on the first call and kept;
// null when the key is absent.
const char* GetLaunchStoryboardName();
void ResetLaunchStoryboardNameForTests();
