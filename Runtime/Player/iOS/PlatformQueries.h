#pragma once
// Short platform functions: the settings the shell reads from the engine, and the questions the
// engine asks the platform (the idle timer, network reachability, backup exclusion of files, an
// MD5 digest, opening a URL). Nothing here keeps state beyond the idle-timer flag and the
// record of opened URLs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
// Player settings, read at the moment of the call (the defaults before the settings load).
bool AppDisableDepthAndStencil();
bool AppUseOSAutorotation();
int32_t GetAccelerometerFrequency();
int32_t AppBackgroundBehavior();
// The current quality level's anti-aliasing, else defaultSamples; within 0..4.
int32_t AppMSAASampleCount(int32_t defaultSamples);
// True in the linear colour space.
bool AppUseSRGB();
// The player's target frame rate for the display link: 30 for none, at most 60.
int32_t AppTargetFrameRate();
}

// The rule of AppTargetFrameRate: values <= 0 give 30, values above 60 give 60.
int32_t ClampDisplayLinkFrameRate(int32_t targetFrameRate);

// The application's idle timer (the screen dims after a while without touches); enabled at start.
bool IsIdleTimerEnabled();
void SetIdleTimerEnabled(bool enabled);

// Opening a URL leaves the process on a device; here the request is only recorded. A text that
// is not a URL (no scheme) is ignored.
void OpenURL(const char* url);
// The URLs asked to be opened, oldest first.
std::vector<std::string> GetOpenedURLs();
void ClearOpenedURLs();

// Reachability flags as the platform reports them for the zero address.
enum ReachabilityFlags : uint32_t
{
    kReachabilityReachable = 0x2,
    kReachabilityConnectionRequired = 0x4,
    kReachabilityIsWWAN = 0x40000,
};

enum InternetReachability : int32_t
{
    kNotReachable = 0,
    kReachableViaCarrierDataNetwork = 1,
    kReachableViaLocalAreaNetwork = 2,
};

// The reachability of a set of flags; a source that reports no flags gives 0.
int32_t InternetReachabilityFromFlags(bool hasFlags, uint32_t flags);

// Reads the reachability flags; false when none could be read.
using ReachabilitySource = bool (*)(uint32_t& flags);
// The default source: reachable through a local network while a non-loopback interface is up.
bool ReadInterfaceReachabilityFlags(uint32_t& flags);
// Null restores the default source.
void SetReachabilitySource(ReachabilitySource source);
// "KolviEngine.Application::get_internetReachability".
int32_t GetInternetReachability();

// The platform's advertising identifier and its tracking flag for the advertising-identifier
// service (installed as its source): this platform gives none, so an empty identifier with
// tracking off; always true.
bool FetchAdvertisingIdentifier(std::string& identifier, bool& trackingEnabled);

// The MD5 digest (RFC 1321) of the bytes into digest; true.
bool ComputeMD5(const void* data, size_t length, uint8_t digest[16]);

// Platform steps that do nothing on this platform: on focus loss, on leaving the paused state,
// and during the integration of a scene load that replaces the loaded scenes.
void PlatformPlayerFocusLost();
void PlatformPlayerResumed();
void PlatformSceneLoadIntegrated();
