#pragma once
// What the application delegate does for the native services: at the end of launching the
// service settings are read, the share kit is registered and IosPlatformUtil starts the payment
// services; every URL the application is opened with goes to the kits that return through URLs.
#include <string>
#include <vector>

#include "Game/Platform/Pay/PaymentSettings.h"

namespace NativeGlue {

// The share kit's registration values besides the WeChat application identity (which the
// payment settings hold). Settings like the merchant values: never built in, never logged.
struct ShareSettings
{
    std::string appKey{};
    std::string wechatAppSecret{};
    std::string qqAppId{};
    std::string redirectUrl{};
};

// The hall's server addresses in place of the built-in ones (test benches and staging): the
// entry server as "host:port", the content server's base address. Empty: the built-in one.
struct HallAddressSettings
{
    std::string entry{};
    std::string content{};
};

struct ServiceSettings
{
    PaymentSettings payment{};
    ShareSettings share{};
    HallAddressSettings hall{};
    // Lines that were skipped, by number and reason (never their values).
    std::vector<std::string> problems{};
};

// The settings file of the application's sandbox: "ServiceSettings.conf" in its Library folder
// ("" without one, so nothing is read from or written to the file system's root).
std::string ServiceSettingsPath();
// One "name = value" a line (the names are the settings' field names, the share values'
// prefixed with "share.", the hall's "hall.entry" and "hall.content"), surrounding blanks trimmed; empty lines and lines starting with '#'
// are skipped, as are lines without '=' and unknown names, which are reported in `problems`.
// A missing file gives empty settings and no problem.
ServiceSettings ReadServiceSettings(const std::string& path);

// The end of launching: the settings file read into the payment settings, the share kit
// registered, then IosPlatformUtil::Init with the root view controller.
void StartNativeServices(const void* rootViewController);
// An opened URL: one whose host is "safepay" to the wallet SDK's result processing (a "9000"
// result answers "DinPayResult" "Success"), then every URL to the WeChat SDK with the WeChat Pay
// manager as its response delegate and to the share kit. True when a kit took it.
bool OpenNativeServicesURL(const std::string& url);
// The host part of a URL ("scheme://host/..."); empty when it has none.
std::string UrlHost(const std::string& url);

} // namespace NativeGlue
