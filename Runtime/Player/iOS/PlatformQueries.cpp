/*
 * Answers short questions between the engine and the platform. Settings queries read the live
 * settings objects on each call, with defaults or limits applied, so a changed setting shows at
 * the next call. Reachability runs in two steps: a replaceable source delivers flags, and a pure
 * rule turns them into one of three states. The idle-timer flag, the opened URLs and the
 * reachability source are process-wide variables, and the advertising-identifier source is
 * installed during static initialisation.
 */
#include "Runtime/Player/iOS/PlatformQueries.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "Runtime/Core/Services/AdvertisingIdentifierService.h"
#include "Runtime/Player/Loop/PlayerLoop.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/PlayerSettings.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
bool g_IdleTimerEnabled = true;
std::vector<std::string> g_OpenedURLs;
ReachabilitySource g_ReachabilitySource = &ReadInterfaceReachabilityFlags;

constexpr int32_t kMaxMSAASamples = 4;
constexpr int32_t kDefaultDisplayLinkFrameRate = 30;
constexpr int32_t kMaxDisplayLinkFrameRate = 60;

// The defaults of a fresh settings record, for queries made before the settings load.
const PlayerSettingsData& CurrentPlayerSettings()
{
    // Static because the function returns a reference, which must stay valid after the call.
    static const PlayerSettingsData defaults;
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? *settings : defaults;
}

// A scheme (a letter, then letters, digits, "+", "-" or "."), a colon, and no blank or control
// character anywhere.
bool IsValidURL(const char* url)
{
    const size_t length = std::strlen(url);
    const char* colon = std::strchr(url, ':');
    // An empty scheme (colon first) is refused here. The cast matters because isalpha is undefined
    // for negative char values.
    if (!colon || colon == url || !std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    const bool schemeValid = std::all_of(url, colon, [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
    const bool textValid = std::none_of(url, url + length, [](char c) {
        const unsigned char byte = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass, so UTF-8 text after the colon is accepted.
        return byte <= ' ' || byte == 0x7f;
    });
    return schemeValid && textValid;
}
} // namespace

bool AppDisableDepthAndStencil()
{
    return CurrentPlayerSettings().disableDepthAndStencilBuffers;
}

bool AppUseOSAutorotation()
{
    return CurrentPlayerSettings().useOSAutorotation;
}

int32_t GetAccelerometerFrequency()
{
    return CurrentPlayerSettings().accelerometerFrequency;
}

int32_t AppBackgroundBehavior()
{
    return CurrentPlayerSettings().iosAppInBackgroundBehavior;
}

int32_t AppMSAASampleCount(int32_t defaultSamples)
{
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int32_t samples = quality ? quality->GetCurrent().antiAliasing : defaultSamples;
    // A level of 8 gives 4 and a default of -1 gives 0; the limits apply to both origins of the
    // value.
    return std::clamp(samples, 0, kMaxMSAASamples);
}

bool AppUseSRGB()
{
    return GetActiveColorSpace() == 1;
}

int32_t AppTargetFrameRate()
{
    return ClampDisplayLinkFrameRate(GetApplicationTargetFrameRate());
}

int32_t ClampDisplayLinkFrameRate(int32_t targetFrameRate)
{
    if (targetFrameRate <= 0)
        return kDefaultDisplayLinkFrameRate;
    return std::min(targetFrameRate, kMaxDisplayLinkFrameRate);
}

bool IsIdleTimerEnabled()
{
    return g_IdleTimerEnabled;
}

void SetIdleTimerEnabled(bool enabled)
{
    g_IdleTimerEnabled = enabled;
}

void OpenURL(const char* url)
{
    // The null test must come first, since IsValidURL measures the text with strlen.
    if (url && IsValidURL(url))
        g_OpenedURLs.emplace_back(url);
}

std::vector<std::string> GetOpenedURLs()
{
    return g_OpenedURLs;
}

void ClearOpenedURLs()
{
    g_OpenedURLs.clear();
}

int32_t InternetReachabilityFromFlags(bool hasFlags, uint32_t flags)
{
    // The order of the tests is the rule. The carrier bit is looked at before the
    // connection-required bit, so 0x40006 (all three) gives the carrier network while 0x6 gives
    // not reachable.
    if (!hasFlags || !(flags & kReachabilityReachable))
        return kNotReachable;
    if (flags & kReachabilityIsWWAN)
        return kReachableViaCarrierDataNetwork;
    if (flags & kReachabilityConnectionRequired)
        return kNotReachable;
    return kReachableViaLocalAreaNetwork;
}

bool ReadInterfaceReachabilityFlags(uint32_t& flags)
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
        return false;
    // True with zero flags means the interfaces were read and none qualified; false means they
    // could not be read.
    flags = 0;
    for (const ifaddrs* entry = interfaces; entry; entry = entry->ifa_next)
    {
        const bool up = (entry->ifa_flags & IFF_UP) && (entry->ifa_flags & IFF_RUNNING);
        // ifa_addr may be null for an interface without an address, so it is tested before its
        // family is read.
        const bool hasAddress =
            entry->ifa_addr && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        if (up && hasAddress && !(entry->ifa_flags & IFF_LOOPBACK))
            flags = kReachabilityReachable;
    }
    // getifaddrs allocates the list, and the caller has to free it.
    freeifaddrs(interfaces);
    return true;
}

bool FetchAdvertisingIdentifier(std::string& identifier, bool& trackingEnabled)
{
    // Both outputs are overwritten, so nothing the caller held before survives.
    identifier.clear();
    trackingEnabled = false;
    return true;
}

namespace
{
// The constant exists for its initialiser: the comma expression installs the source during static
// initialisation and then yields true. The lambda drops the bool result.
[[maybe_unused]] const bool g_AdvertisingIdentifierSourceInstalled =
    (SetAdvertisingIdentifierSource([](std::string& identifier, bool& trackingEnabled) {
         FetchAdvertisingIdentifier(identifier, trackingEnabled);
     }),
     true);
} // namespace

void SetReachabilitySource(ReachabilitySource source)
{
    // The pointer is never null, so GetInternetReachability calls it without a test.
    g_ReachabilitySource = source ? source : &ReadInterfaceReachabilityFlags;
}

int32_t GetInternetReachability()
{
    // Starts at 0 for a source that fails without writing.
    uint32_t flags = 0;
    const bool hasFlags = g_ReachabilitySource(flags);
    return InternetReachabilityFromFlags(hasFlags, flags);
}

bool ComputeMD5(const void* data, size_t length, uint8_t digest[16])
{
    unsigned int digestLength = 0;
    // EVP_Digest returns 1 on success. The result is false if the library refuses the digest or
    // writes a length other than 16.
    return EVP_Digest(data, length, digest, &digestLength, EVP_md5(), nullptr) == 1 && digestLength == 16;
}

void PlatformPlayerFocusLost() {}
void PlatformPlayerResumed() {}
void PlatformSceneLoadIntegrated() {}
