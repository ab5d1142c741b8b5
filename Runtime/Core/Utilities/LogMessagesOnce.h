#pragma once
// The once-set behind LogMessageOnce: which (message, mode, instance identifier) keys were
// logged since the last clear. The player clears it after each scene load.
#include <cstdint>
#include <set>
#include <string>
#include <tuple>

#include "Runtime/Core/Utilities/RuntimeStatic.h"

class LogMessagesOnceSet
{
public:
    // True when the key is new; it is recorded from then on.
    bool Insert(const char* message, int32_t mode, int32_t instanceID)
    {
        return m_Keys.emplace(message, mode, instanceID).second;
    }
    void Clear() { m_Keys.clear(); }

private:
    std::set<std::tuple<std::string, int32_t, int32_t>> m_Keys;
};

// The process-wide record ("LogMessages", label Utility): built in the start-up pass of the
// callback list and destroyed in its clean-up pass.
RuntimeStatic<LogMessagesOnceSet>& GetLogMessagesOnceRecord();
