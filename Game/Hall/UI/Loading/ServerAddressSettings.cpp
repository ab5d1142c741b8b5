/*
 * Parses two override texts and writes those that pass into the server config: the entry text into
 * host and port, the content text into the download base. The two are judged separately, so a bad
 * one leaves its own fields as they were and adds one line to the returned problems. Both parsers
 * write their results after the last check has passed. The settings-driven function fetches the
 * texts, applies them to the shared config and logs each problem.
 */
#include "Game/Hall/UI/Loading/ServerAddressSettings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <string_view>

#include "Game/Core/Common/GameLog.h"
#include "Game/Platform/Bridge/NativeBridge.h"

namespace GameHall::UI
{
namespace
{
constexpr const char* kAddressSettingsTag = "ServerAddressSettings";
constexpr size_t kMaxHostLength = 253;
constexpr size_t kMaxAddressLength = 2048;

bool IsHostCharacter(char c)
{
    // The cast is needed because isalnum is undefined for negative values, which a char above 127
    // can be.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
}

// "host:port" with a host name or dotted address and a port of 1 to 65535.
bool ParseEntry(std::string_view text, std::string& host, int32_t& port)
{
    // The last colon splits the text. An earlier one stays in the name and fails the character
    // check, so IPv6 addresses are refused.
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0 || colon > kMaxHostLength)
        return false;
    const std::string_view name = text.substr(0, colon);
    const std::string_view digits = text.substr(colon + 1);
    if (!std::all_of(name.begin(), name.end(), IsHostCharacter))
        return false;
    int32_t number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // "41x" parses as 41 but stops before the end, an empty port gives an error, and 65536 fits
    // the integer but fails the range.
    if (error != std::errc() || end != digits.data() + digits.size() || number < 1 || number > 65535)
        return false;
    host = std::string(name);
    port = number;
    return true;
}

// An http or https address without blanks or control characters, ending in '/'.
bool ParseContent(std::string_view text, std::string& base)
{
    const bool web = text.starts_with("http://") || text.starts_with("https://");
    const size_t schemeLength = text.starts_with("https://") ? 8 : 7;
    if (!web || text.size() <= schemeLength || text.size() > kMaxAddressLength ||
        std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) <= ' ' || c == 0x7f; }))
        return false;
    base = std::string(text);
    if (base.back() != '/')
        base += '/';
    return true;
}
} // namespace

std::vector<std::string> ApplyServerAddressOverrides(const ServerAddressOverrides& overrides, ServerConfig& config)
{
    std::vector<std::string> problems;
    if (!overrides.entry.empty())
    {
        std::string host;
        int32_t port = 0;
        if (ParseEntry(overrides.entry, host, port))
        {
            config.Host = host;
            config.Port = port;
        }
        else
            problems.push_back("hall.entry is not host:port with a port of 1 to 65535");
    }
    if (!overrides.content.empty())
    {
        std::string base;
        if (ParseContent(overrides.content, base))
            config.DownloadBase = base;
        else
            problems.push_back("hall.content is not an http or https address");
    }
    return problems;
}

void ApplyServiceSettingsAddresses()
{
    const ServerAddressOverrides overrides{GamePlatform::NativeBridge::LoadHallSetting("hall.entry"),
                                           GamePlatform::NativeBridge::LoadHallSetting("hall.content")};
    for (const std::string& problem : ApplyServerAddressOverrides(overrides, ServerConfig::get_Instance()))
        GameCore::Log(problem + "; the built-in address stays", kAddressSettingsTag);
}
} // namespace GameHall::UI
