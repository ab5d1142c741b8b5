// The shell's answers to the engine's ads service calls: this platform offers no such service,
// so set-up and options change nothing and no advertisement can be shown.
#include "Runtime/Player/iOS/ShellFunctions.h"

void ShellAdsInit(const char*, bool, bool) {}

bool ShellAdsShow(const char*, const char*, const char*)
{
    return false;
}

bool ShellAdsCanShow(const char*)
{
    return false;
}

void ShellAdsSetLogLevel(int32_t) {}

void ShellAdsSetCampaignDataURL(const char*) {}
