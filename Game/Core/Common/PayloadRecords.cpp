/*
 * Words the log line for a dropped payload: 7 bytes against 4 read "7 bytes are not the record's
 * 4", or "no whole number of records of 4" for a list.
 */
#include "Game/Core/Common/PayloadRecords.h"

#include <string>

#include "Game/Core/Common/GameLog.h"

namespace GameCore
{
void LogPayloadSizeMismatch(std::string_view what, size_t length, size_t recordSize, bool list)
{
    LogWithStack(std::string(what) + ": " + std::to_string(length) + " bytes are " +
                     (list ? "no whole number of records of " : "not the record's ") + std::to_string(recordSize) +
                     ": dropped",
                 "GamePayload");
}
} // namespace GameCore
