// The device's local IPv4 address.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "Runtime/Network/NetworkManager.h"

namespace {

// Any routable address serves: connecting a UDP socket sends nothing.
constexpr const char* kLocalAddressProbe = "192.0.2.1";

// The array is local, but its first entry is copied into the returned string before the array goes
// away.
std::string InterfaceAddressOr(const char* fallback)
{
    char addresses[kMaxInterfaceIPs][kInterfaceIPLength];
    return GetInterfaceIPs(addresses) > 0 ? addresses[0] : fallback;
}

} // namespace

// Writes the usable IPv4 addresses as text from slot 0 on and returns how many there are. A null
// list gives 0 and a zeroed array. The list stays the caller's to free.
int32_t CollectInterfaceIPs(const ifaddrs* interfaces, char (&addresses)[kMaxInterfaceIPs][kInterfaceIPLength])
{
    std::memset(addresses, 0, sizeof(addresses));
    int32_t count = 0;
    for (const ifaddrs* entry = interfaces; entry && count < kMaxInterfaceIPs; entry = entry->ifa_next)
    {
        // An interface may have no address at all, so the null check must come before the family
        // is read.
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET || !(entry->ifa_flags & IFF_UP))
            continue;
        const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
        if (!inet_ntop(AF_INET, &address->sin_addr, addresses[count], kInterfaceIPLength))
        {
            std::printf("%s: inet_ntop failed!\n", entry->ifa_name ? entry->ifa_name : "");
            continue;
        }
        // The loopback's entry is taken by the next one.
        if (std::strcmp(addresses[count], "127.0.0.1") != 0)
            ++count;
    }
    // A skipped loopback address can still stand in the slot after the last counted one. With
    // loopback alone, count is 0 and slot 0 is wiped here; with a full array there is no such
    // slot.
    if (count < kMaxInterfaceIPs)
        std::memset(addresses[count], 0, kInterfaceIPLength);
    return count;
}

int32_t GetInterfaceIPs(char (&addresses)[kMaxInterfaceIPs][kInterfaceIPLength])
{
    ifaddrs* interfaces = nullptr;
    if (getifaddrs(&interfaces) != 0)
    {
        std::perror("Error getting interface addresses");
        // Null after a failure makes the collection return 0 and skips the freeing below.
        interfaces = nullptr;
    }
    const int32_t count = CollectInterfaceIPs(interfaces, addresses);
    if (interfaces)
        freeifaddrs(interfaces);
    return count;
}

std::string GetLocalIP()
{
    const char* kNone = "0.0.0.0";
    const int probe = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    if (probe < 0)
    {
        std::perror("GetLocalIP: Error setting socket");
        return kNone;
    }
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(80);
    inet_pton(AF_INET, kLocalAddressProbe, &remote.sin_addr);
    std::string result;
    sockaddr_in local{};
    socklen_t length = sizeof(local);
    if (connect(probe, reinterpret_cast<const sockaddr*>(&remote), sizeof(remote)) != 0)
    {
        std::perror("GetLocalIP: Error during connect");
        result = InterfaceAddressOr(kNone);
    }
    else if (getsockname(probe, reinterpret_cast<sockaddr*>(&local), &length) != 0)
    {
        std::perror("GetLocalIP: Error using getsockname");
        result = InterfaceAddressOr(kNone);
    }
    else
    {
        char text[INET_ADDRSTRLEN] = {};
        result = inet_ntop(AF_INET, &local.sin_addr, text, sizeof(text)) ? text : kNone;
    }
    // Each path past the socket's creation ends here, so the descriptor is closed after failures
    // too.
    close(probe);
    return result;
}
