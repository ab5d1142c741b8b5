#pragma once
// The platform number scripts and reports see, and the device's language: the shell's preferred
// language tag turned into the engine's language enumeration once, and back into a two-letter
// ISO 639-1 code.
#include <cstdint>
#include <string>

// This system's player platform number.
constexpr int32_t kPlayerPlatformIPhone = 8;
int32_t GetPlayerPlatform();

// Values 0 to 39 are the languages of DeviceLanguageToISOCode; Croatian and Serbian share 31.
enum DeviceLanguage : int32_t
{
    kDeviceLanguageEnglish = 10,
    kDeviceLanguageChinese = 6,
    kDeviceLanguageChineseSimplified = 40,
    kDeviceLanguageChineseTraditional = 41,
    kDeviceLanguageUnknown = 42,
};

// The tag's language: an exact entry of the table first, else the first entry with the tag's
// first two characters ("en-GB" gives English), else unknown. Null is unknown.
DeviceLanguage DeviceLanguageFromTag(const char* tag);
// The shell's preferred language, looked up on the first call and kept for the process.
DeviceLanguage GetSystemLanguage();
// Forgets the kept language (tests).
void ResetSystemLanguageForTests();
// The ISO 639-1 code of 0 to 39; "" for the Chinese variants, unknown and any other value.
std::string DeviceLanguageToISOCode(int32_t language);
