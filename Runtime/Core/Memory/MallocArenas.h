#pragma once
// The C library's malloc gives each thread that allocates an arena of its own, 64 MB of address
// space reserved apiece, up to eight a processor: the player's 71 threads reserved some 4.5 GB
// that way, and under an address-space limit of 3-4 GB its later threads could not start. The
// player caps the arenas at one a processor, at most kMaxMallocArenas: threads beyond the cap
// share arenas, which costs them little, since no more of them run at once than processors.
#include <cstdint>

constexpr int32_t kMaxMallocArenas = 8;

// max(1, min(processorCount, kMaxMallocArenas)).
int32_t GetMallocArenaCap(int32_t processorCount);

// Caps the arenas for the processors the process may use. It must come before the process has
// more than eight arenas: the C library fixes its limit then. False when the C library refuses
// (the process then keeps its default).
bool CapMallocArenas();
