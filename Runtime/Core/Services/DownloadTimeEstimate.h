#pragma once
// The estimate of the seconds a running download still needs, reported with its progress after
// every received chunk. The caller passes the current time from the same clock the start time
// was read from (the time since start-up), which keeps the estimate free of any clock of its own.
#include <cstdint>

struct DownloadTimeEstimate
{
    double remainingSeconds;
    // total - received, at least 0.
    double remainingBytes;
    // total - received as it falls, negative when more arrived than announced.
    double unclampedRemainingBytes;
};

// The rate is taken over at least 0.1 s. With nothing received yet the rate is 0 and the
// estimate is the floating-point quotient as it falls: infinite, or NaN when nothing remains.
DownloadTimeEstimate EstimateRemainingSeconds(int32_t received, int32_t total, double startTime, double now);
