#pragma once
// Small operations the hall and the games share: transform resets, stretching a rectangle over
// its parent, layers on a whole hierarchy, coin amounts in the game's large-number units, and
// the platform tests. A null transform raises NullReferenceException.
#include <cstdint>
#include <string>

#include "ScriptAPI/ScriptTypes.h"

namespace GamePlatform {

struct PlatformUtil
{
    // The game's words for ten to the power 8 down to 2.
    static constexpr const char16_t* kUnit8 = u"\u4ebf";
    static constexpr const char16_t* kUnit7 = u"\u5343\u4e07";
    static constexpr const char16_t* kUnit6 = u"\u767e\u4e07";
    static constexpr const char16_t* kUnit5 = u"\u5341\u4e07";
    static constexpr const char16_t* kUnit4 = u"\u4e07";
    static constexpr const char16_t* kUnit3 = u"\u5343";
    static constexpr const char16_t* kUnit2 = u"\u767e";

    static void ResetLocalTransform(KolviEngine::Transform* transform);
    static void StretchToParent(KolviEngine::RectTransform* transform);
    static void SetLayerRecursively(KolviEngine::Transform* transform, int32_t layer);
    // Above 10^8, above 10^7 and from 10001 on: the quotient with at most two decimals and the unit.
    static std::u16string FormatLargeNumber(int64_t amount);
    // Plain digits up to the limit; above it the largest power of ten (10^8 down to 10^2) that
    // divides the amount gives the unit.
    static std::u16string FormatChipValue(int64_t amount, int64_t limit);
    // The quotient with at most two decimals, trailing zeros dropped (rounded half away from zero).
    static std::u16string FormatQuotient(double value);

    // The platform tests read the engine's platform code each call; a caller asking several of
    // them reads `Application::get_platform` once and passes the code to the forms below.
    static bool IsMobilePlatform();
    static bool IsWindowsPlayer();
    static bool IsEditor();
    // Whether the platform code is iPhone (8) or Android (11).
    static constexpr bool IsMobilePlatform(int32_t platform) { return platform == 8 || platform == 11; }
    // Whether the platform code is the Windows player (2).
    static constexpr bool IsWindowsPlayer(int32_t platform) { return platform == 2; }
    // Whether the platform code is one of the editors (7 or 0).
    static constexpr bool IsEditor(int32_t platform) { return platform == 7 || platform == 0; }
};

} // namespace GamePlatform
