// The server address overrides of the service settings: what parses replaces the built-in
// address, what does not keeps it and is reported.
#include <gtest/gtest.h>

#include "Game/Hall/UI/Loading/ServerAddressSettings.h"

namespace GameHall::UI
{
namespace
{
// The address fields hold the whole expected state, so each row also checks the values its
// overrides must leave alone.
struct OverrideCase
{
    ServerAddressOverrides overrides;
    std::string host;
    int32_t port;
    std::string downloadBase;
    size_t problems;
};

TEST(ServerAddressSettingsTest, ValidSettingsReplaceTheBuiltInAddressesAndInvalidOnesKeepThem)
{
    // The expected defaults are read from an untouched config, so the rows still hold when the
    // built-in addresses change.
    const ServerConfig builtin;
    const std::string host = builtin.Host;
    const int32_t port = builtin.Port;
    const std::string base = builtin.DownloadBase;
    // Ports 0, 65535 and 65536 probe the edges of the range, and the 3000-letter address exceeds
    // the limit of 2048. In the last row "-1" is read as a number and stopped by the range check,
    // while "content" has no scheme, hence two problems.
    const OverrideCase cases[] = {
        {{"", ""}, host, port, base, 0},
        {{"127.0.0.1:4100", "http://127.0.0.1:4101/"}, "127.0.0.1", 4100, "http://127.0.0.1:4101/", 0},
        {{"entry.example-1.test:65535", "https://cdn.test/hall"}, "entry.example-1.test", 65535, "https://cdn.test/hall/", 0},
        {{"127.0.0.1:0", ""}, host, port, base, 1},
        {{"127.0.0.1:65536", ""}, host, port, base, 1},
        {{"127.0.0.1:41x", ""}, host, port, base, 1},
        {{":4100", ""}, host, port, base, 1},
        {{"127.0.0.1", ""}, host, port, base, 1},
        {{"bad host:4100", ""}, host, port, base, 1},
        {{"", "ftp://127.0.0.1/"}, host, port, base, 1},
        {{"", "http://"}, host, port, base, 1},
        {{"", "http://127.0.0.1/a b"}, host, port, base, 1},
        {{"", "http://" + std::string(3000, 'a')}, host, port, base, 1},
        {{"host:-1", "content"}, host, port, base, 2},
    };
    for (const OverrideCase& test : cases)
    {
        // A fresh config per row keeps one row's overrides out of the next.
        ServerConfig config;
        const std::vector<std::string> problems = ApplyServerAddressOverrides(test.overrides, config);
        // The cut to 40 characters keeps the long address from flooding a failure message.
        const std::string label = test.overrides.entry + " | " + test.overrides.content.substr(0, 40);
        EXPECT_EQ(config.Host, test.host) << label;
        EXPECT_EQ(config.Port, test.port) << label;
        EXPECT_EQ(config.DownloadBase, test.downloadBase) << label;
        EXPECT_EQ(problems.size(), test.problems) << label;
    }
}
} // namespace
} // namespace GameHall::UI
