/*
 * Holds the installed clocks in a pointer that is never null, so GetTimeClocks can dereference it
 * unchecked. The pointer does not own them: whoever installs clocks must uninstall them before
 * destroying them.
 */
#include "Runtime/Core/Behaviours/TimeClocks.h"

namespace
{
class StoppedClocks : public ITimeClocks
{
public:
    double GetFixedStepTime() const override { return 0.0; }
    double GetFrameClockTime() const override { return 0.0; }
    double GetCurTime() const override { return 0.0; }
    int32_t GetFrameCount() const override { return 0; }
};

const StoppedClocks g_StoppedClocks;
const ITimeClocks* g_Clocks = &g_StoppedClocks;
} // namespace

void SetTimeClocks(const ITimeClocks* clocks)
{
    g_Clocks = clocks ? clocks : &g_StoppedClocks;
}

const ITimeClocks& GetTimeClocks()
{
    return *g_Clocks;
}
