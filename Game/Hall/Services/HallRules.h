#pragma once
// Small rules of the hall protocol that the game core reads: the verbose log switch, the numbers
// of the network clients and the room rule that clears a table at game end.
#include <atomic>
#include <cstdint>

#include "Host/ScriptRuntime/Core/Declare.h"

namespace GameHall
{
struct LogSwitch
{
    // On from the start; nothing turns it off.
    static inline std::atomic<bool> Verbose{true};
};

// The network clients, as the connection events carry them.
enum class ClientKind : int32_t
{
    Entry = 1,
    Hall = 2,
    Room = 3,
    Fourth = 4,
};
KV_ENUM_DECL(ClientKind);

// True when the room's rules word makes it clear a table when its game ends.
constexpr bool UserStatusTest(int32_t rules)
{
    return (rules & 0x800000) != 0 || (rules & 0x100000) != 0;
}
} // namespace GameHall
