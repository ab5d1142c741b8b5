/*
 * Maps the shell's preferred language tag to a language number through one table and keeps the
 * answer in a process-wide variable until a reset. A second table, indexed by that number, gives
 * the two-letter code, so the numbers in both tables must agree.
 */
#include "Runtime/Player/iOS/SystemLanguage.h"

#include <cstring>
#include <iterator>

#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// Indexed by the language value.
constexpr const char* kISOCodes[] = {"af", "ar", "eu", "be", "bg", "ca", "zh", "cs", "da", "nl",
                                     "en", "et", "fo", "fi", "fr", "de", "el", "he", "hu", "is",
                                     "id", "it", "ja", "ko", "lv", "lt", "no", "pl", "pt", "ro",
                                     "ru", "hr", "sk", "sl", "es", "sv", "th", "tr", "uk", "vi"};

struct LanguageTag
{
    const char* tag;
    int32_t language;
};

// The platform's tags, searched in this order.
constexpr LanguageTag kDeviceLanguageTable[] = {
    {"af", 0},  {"ar", 1},  {"eu", 2},  {"be", 3},  {"bg", 4},       {"ca", 5},       {"zh", 6},  {"zh-Hans", 40},
    {"zh-Hant", 41}, {"zh-HK", 41}, {"hr", 31}, {"cs", 7},  {"da", 8},  {"nl", 9},  {"en", 10}, {"et", 11},
    {"fo", 12}, {"fi", 13}, {"fr", 14}, {"de", 15}, {"el", 16},      {"he", 17},      {"iw", 17}, {"hu", 18},
    {"is", 19}, {"id", 20}, {"in", 20}, {"it", 21}, {"ja", 22},      {"ko", 23},      {"lv", 24}, {"lt", 25},
    {"no", 26}, {"nb", 26}, {"pl", 27}, {"pt", 28}, {"ro", 29},      {"ru", 30},      {"sr", 31}, {"sk", 32},
    {"sl", 33}, {"es", 34}, {"sv", 35}, {"th", 36}, {"tr", 37},      {"uk", 38},      {"vi", 39},
};
static_assert(std::size(kDeviceLanguageTable) == 47);

// -1 means not looked up yet. Unknown is 42, so a lookup that finds nothing is kept too and not
// repeated.
int32_t g_SystemLanguage = -1;
} // namespace

int32_t GetPlayerPlatform()
{
    return kPlayerPlatformIPhone;
}

DeviceLanguage DeviceLanguageFromTag(const char* tag)
{
    if (!tag)
        return kDeviceLanguageUnknown;
    for (const LanguageTag& entry : kDeviceLanguageTable)
    {
        if (std::strcmp(entry.tag, tag) == 0)
            return DeviceLanguage(entry.language);
    }
    for (const LanguageTag& entry : kDeviceLanguageTable)
    {
        // Compares at most two characters, so the table's order decides: "zh-Hans-CN" meets "zh"
        // (6) before it could meet "zh-Hans" (40). A shorter tag such as "e" differs at its
        // terminator and matches nothing.
        if (std::strncmp(entry.tag, tag, 2) == 0)
            return DeviceLanguage(entry.language);
    }
    return kDeviceLanguageUnknown;
}

DeviceLanguage GetSystemLanguage()
{
    if (g_SystemLanguage == -1)
        g_SystemLanguage = DeviceLanguageFromTag(ShellPreferredLanguage());
    return DeviceLanguage(g_SystemLanguage);
}

void ResetSystemLanguageForTests()
{
    g_SystemLanguage = -1;
}

std::string DeviceLanguageToISOCode(int32_t language)
{
    // The range is checked before the number indexes the table. 31 gives "hr" even if the device's
    // tag was "sr", since both share that number.
    return language >= 0 && language < int32_t(std::size(kISOCodes)) ? kISOCodes[language] : "";
}
