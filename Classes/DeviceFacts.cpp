/*
 * Answers the shell's questions about the device, its folders and its identifiers, and keeps most
 * answers in one process-wide record. An accessor asks the platform only while its slot is
 * unanswered, so a failed answer is tried again on the next call. Resolution builds on earlier
 * answers: the model text gives the generation number, and the generation gives the DPI. Kept
 * texts are returned as pointers into the record, so they last only until the record is reset.
 */
#include "Classes/DeviceFacts.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "Host/UIKit/Bundle.h"
#include "Host/UIKit/Screen.h"
#include "Runtime/Files/ApplicationFolders.h"
#include "Runtime/Player/iOS/ShellFunctions.h"

namespace
{
// One kept text: filled on the first answer, and asked again while the platform has none.
struct KeptText
{
    std::optional<std::string> text;

    template <typename Source>
    const char* Get(Source source)
    {
        // A filled text is not replaced here, so pointers handed out earlier stay valid across
        // later calls.
        if (!text)
            text = source();
        return text ? text->c_str() : nullptr;
    }
};

// Turns an empty answer into none, since Get would otherwise keep "" for good and stop asking.
std::optional<std::string> NonEmpty(std::string text)
{
    return text.empty() ? std::nullopt : std::optional<std::string>(std::move(text));
}

// The initial values mean "not known yet": each accessor asks again while the count or DPI is not
// positive, or the generation is 0.
struct DeviceFacts
{
    KeptText bundlePath, documentsPath, libraryPath, cachesPath;
    KeptText vendorIdentifier, systemName, systemVersion, model, preferredLanguage, deviceIdentifier;
    long processorCount = -1;
    uint32_t generation = 0;
    float dpi = -1.0f;
};

DeviceFacts& GetDeviceFacts()
{
    static DeviceFacts facts;
    return facts;
}

// Prefixes that end in a comma match a whole family number: "iPhone3," takes "iPhone3,1" but not
// "iPhone30,1".
bool BeginsWith(const char* text, const char* prefix)
{
    return std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The decimal number after the comma of a model text (0 when there is none).
int32_t ModelNumber(const char* model)
{
    const char* comma = std::strchr(model, ',');
    return comma ? std::atoi(comma + 1) : 0;
}

// Generations by the exact model text prefix, first match wins.
struct ModelGeneration
{
    const char* prefix;
    uint32_t generation;
};
// The 7 and 8 families name the full model because their members differ; "iPhone8,3" matches no
// entry and ends as an unknown phone.
constexpr ModelGeneration kModelPrefixes[] = {
    {"iPhone6,", 18},  {"iPhone7,2", 21}, {"iPhone7,1", 22}, {"iPhone8,1", 25},
    {"iPhone8,2", 26}, {"iPhone8,4", 29},
};
} // namespace

uint32_t DeviceGenerationFromModel(const char* model)
{
    if (!model)
        return 0;
    const int32_t number = ModelNumber(model);
    if (std::strcmp(model, "iPhone2,1") == 0)
        return 3;
    if (BeginsWith(model, "iPhone3,"))
        return 8;
    if (BeginsWith(model, "iPhone4,"))
        return 11;
    // "iPhone5,2" gives 13 and "iPhone5,3" gives 17.
    if (BeginsWith(model, "iPhone5,"))
        return number < 3 ? 13 : 17;
    for (const ModelGeneration& entry : kModelPrefixes)
    {
        if (BeginsWith(model, entry.prefix))
            return entry.generation;
    }
    if (std::strcmp(model, "iPod4,1") == 0)
        return 9;
    if (BeginsWith(model, "iPod5,"))
        return 14;
    if (BeginsWith(model, "iPad2,"))
        return number < 5 ? 10 : 15;
    if (BeginsWith(model, "iPad3,"))
        return number < 4 ? 12 : 16;
    // "iPad4,3" gives 19, "iPad4,6" gives 20 and "iPad4,7" gives 23.
    if (BeginsWith(model, "iPad4,"))
        return number < 4 ? 19 : number <= 6 ? 20 : 23;
    // The lower bound sends a text without a number, which reads as 0, to the unknown pad instead
    // of 28.
    if (BeginsWith(model, "iPad5,") && number >= 1)
        return number <= 2 ? 28 : 24;
    if (BeginsWith(model, "iPad6,") && (number == 7 || number == 8))
        return 27;
    if (BeginsWith(model, "iPad6,") && (number == 3 || number == 4))
        return 30;
    // The bare family names must come after all specific checks, as they would match those models
    // too.
    if (BeginsWith(model, "iPhone"))
        return kDeviceGenerationUnknownPhone;
    if (BeginsWith(model, "iPad"))
        return kDeviceGenerationUnknownPad;
    if (BeginsWith(model, "iPod"))
        return kDeviceGenerationUnknownPod;
    return 0;
}

// A generation added to the model mapping needs a case here as well, or its DPI is 0, which
// ShellDeviceDpi treats as unanswered. For example, "iPhone7,1" is generation 22 and so 401.
float DeviceDpiFromGeneration(uint32_t generation)
{
    switch (generation)
    {
    case 3: case 15: return 163.0f;
    case 8: case 9: case 11: case 13: case 14: case 17: case 18: case 20: case 21: case 23: case 25: case 28:
    case 29: case kDeviceGenerationUnknownPhone: case kDeviceGenerationUnknownPod: return 326.0f;
    case 10: return 132.0f;
    case 12: case 16: case 19: case 24: case 27: case 30: case kDeviceGenerationUnknownPad: return 264.0f;
    case 22: case 26: return 401.0f;
    default: return 0.0f;
    }
}

void ResetDeviceFactsForTests()
{
    // Replacing the record also invalidates every text pointer the accessors returned before.
    GetDeviceFacts() = DeviceFacts();
}

extern "C" {
const char* ShellBundlePath()
{
    return GetDeviceFacts().bundlePath.Get([] {
        const uikit::Bundle* bundle = uikit::Bundle::Main();
        return NonEmpty(bundle ? bundle->Path() : GetBundlePath());
    });
}

// The sandbox's Documents folder sits beside its Library folder.
const char* ShellDocumentsPath()
{
    return GetDeviceFacts().documentsPath.Get([] {
        const std::string library = GetLibraryFolderPath();
        // "/a/Library" is cut at its last slash and becomes "/a/Documents"; a path without a slash
        // gives no answer.
        const size_t slash = library.find_last_of('/');
        return library.empty() || slash == std::string::npos ? std::nullopt
                                                            : NonEmpty(library.substr(0, slash) + "/Documents");
    });
}

const char* ShellLibraryPath()
{
    return GetDeviceFacts().libraryPath.Get([] { return NonEmpty(GetLibraryFolderPath()); });
}

const char* ShellCachesPath()
{
    return GetDeviceFacts().cachesPath.Get([] { return NonEmpty(GetCachesFolder()); });
}

const char* ShellVendorIdentifier()
{
    return GetDeviceFacts().vendorIdentifier.Get([] { return uikit::Device::Current().identifierForVendor; });
}

const char* ShellAdvertisingIdentifier()
{
    return nullptr;
}

bool ShellAdvertisingTrackingEnabled()
{
    return false;
}

const char* ShellSystemName()
{
    return GetDeviceFacts().systemName.Get([] { return NonEmpty(uikit::Device::Current().systemName); });
}

const char* ShellSystemVersion()
{
    return GetDeviceFacts().systemVersion.Get([] { return NonEmpty(uikit::Device::Current().systemVersion); });
}

const char* ShellDeviceModel()
{
    return GetDeviceFacts().model.Get([] { return NonEmpty(uikit::Device::Current().model); });
}

uint32_t ShellProcessorCount()
{
    long& count = GetDeviceFacts().processorCount;
    // sysconf returns -1 on failure, which leaves the count open for another try while the caller
    // gets 0.
    if (count <= 0)
        count = sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? uint32_t(count) : 0;
}

const char* ShellPreferredLanguage()
{
    return GetDeviceFacts().preferredLanguage.Get([] {
        const std::vector<std::string>& languages = uikit::Device::Current().preferredLanguages;
        // Only the first language is kept, so a later change of the list goes unseen until a
        // reset.
        return languages.empty() ? std::nullopt : std::optional<std::string>(languages.front());
    });
}

uint32_t ShellDeviceGeneration()
{
    uint32_t& generation = GetDeviceFacts().generation;
    if (generation == 0)
        generation = DeviceGenerationFromModel(ShellDeviceModel());
    return generation;
}

bool ShellIsGeneration27Or30()
{
    const uint32_t generation = ShellDeviceGeneration();
    return generation == 27 || generation == 30;
}

float ShellDeviceDpi()
{
    float& dpi = GetDeviceFacts().dpi;
    if (dpi <= 0.0f)
        dpi = DeviceDpiFromGeneration(ShellDeviceGeneration());
    return dpi;
}

// Every supported system has the vendor identifier, which is the device identifier from 7.0 on.
const char* ShellDeviceIdentifier()
{
    // Keeps its own copy of the vendor text; while there is none, this slot stays open too.
    return GetDeviceFacts().deviceIdentifier.Get([] {
        const char* vendor = ShellVendorIdentifier();
        return vendor ? std::optional<std::string>(vendor) : std::nullopt;
    });
}

const char* const* ShellFallbackFontNames()
{
    // The closing nullptr is the only mark of the list's end, as no count is returned, so new
    // names go before it.
    static constexpr const char* kFallbackFontNames[] = {
        "Hiragino Kaku Gothic ProN", "Heiti TC", "Heiti SC", "AppleSDGothic Neo", "Apple SD Gothic Neo",
        ".Sukhumvit Set UI", "AppleGothic", "Noto Sans Yi", "Helvetica", "Helvetica Neue", "Arial Hebrew",
        "Kohinoor Devanagari", "Kohinoor Bangla", "Kohinoor Telugu", "Lao Sangam MN", ".LastResort", nullptr};
    return kFallbackFontNames;
}
}
