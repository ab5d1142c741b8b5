/*
 * Turns one saturated result into a single log line naming the computation and the limit it
 * stopped at.
 */
#include "Game/Core/Common/ServerAmounts.h"

#include <string>

#include "Game/Core/Common/GameLog.h"

namespace GameCore
{
void LogAmountSaturated(std::string_view what, bool high)
{
    LogWithStack(std::string(what) + " leaves the amounts' range: held at the " + (high ? "highest" : "lowest") + " value",
                 "ServerAmounts");
}
} // namespace GameCore
