#include "Runtime/Core/Services/DownloadTimeEstimate.h"

#include <algorithm>

DownloadTimeEstimate EstimateRemainingSeconds(int32_t received, int32_t total, double startTime, double now)
{
    const double elapsed = std::max(now - startTime, 0.1);
    const double rate = double(received) / elapsed;
    const double unclamped = double(total) - double(received);
    const double remainingBytes = std::max(unclamped, 0.0);
    return {remainingBytes / rate, remainingBytes, unclamped};
}
