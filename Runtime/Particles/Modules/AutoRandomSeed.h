#pragma once
// The seeds of particle systems whose own seed is 0: one process-wide counter, advanced before
// each use, so every reset of such a system draws different particles. Update jobs may reset
// seeds on worker threads, so the counter is atomic.
#include <atomic>
#include <cstdint>

class AutoRandomSeedCounter
{
public:
    // The first seed is 4920.
    uint32_t Next() { return m_Last.fetch_add(1, std::memory_order_relaxed) + 1; }

private:
    std::atomic<uint32_t> m_Last{4919};
};

// The process-wide counter's next seed.
uint32_t NextAutoRandomSeed();
