#pragma once
// The built-in server addresses overridden from the sandbox's service settings (test benches,
// staging): "hall.entry" names the entry server as "host:port", "hall.content" the content
// server's base address. The hall reads them through the native glue; a value that does not
// parse keeps the built-in address and is reported. Main thread.
#include <string>
#include <vector>

#include "Game/Hall/Protocol/ServerClient.h"

namespace GameHall::UI
{
struct ServerAddressOverrides
{
    std::string entry;
    std::string content;
};

// Applies the set (non-empty) overrides to the config; the problems of those that did not parse.
std::vector<std::string> ApplyServerAddressOverrides(const ServerAddressOverrides& overrides, ServerConfig& config);

// Reads both settings through the native glue and applies them to the hall's config, logging each
// problem.
void ApplyServiceSettingsAddresses();
} // namespace GameHall::UI
