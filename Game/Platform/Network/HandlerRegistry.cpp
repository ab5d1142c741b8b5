/*
 * Keeps message handlers by (main id, sub id) pair or for a whole main id, and calls the matching
 * one for each message. One mutex guards both maps, and changes to them raise a version number
 * under that lock. A dispatching caller can keep its last lookup in a LastFound and, while key and
 * version still fit, skip the lock and the search. Handlers run with the lock released, so they
 * may call back into the registry.
 */
#include "Game/Platform/Network/HandlerRegistry.h"

#include "Game/Platform/Threads/PlatformLog.h"

#include <algorithm>

namespace GamePlatform
{
namespace
{
constexpr std::string_view kRegistryTag = "HandlerRegistry";
}

std::string MessageKey::ToString() const { return "(" + std::to_string(MainId) + ", " + std::to_string(SubId) + ")"; }

// The first handler for a pair stays, and a pair is refused while its main id has a handler of its
// own. Refusals are logged at Info, success at Trace.
void HandlerRegistry::Register(int32_t mainId, int32_t subId, MessageHandler handler)
{
    const MessageKey key{mainId, subId};
    LogLevel level = LogLevel::Info;
    std::string line;
    {
        std::lock_guard lock(m_Mutex);
        if (!handler)
            line = "no handler given for " + key.ToString();
        else if (m_MainHandlers.contains(mainId))
            line = "main id " + std::to_string(mainId) + " has a handler of its own; " + key.ToString() + " refused";
        else if (m_PairHandlers.contains(key))
            line = key.ToString() + " has a handler already; the first one stays";
        else
        {
            level = LogLevel::Trace;
            line = "registered " + key.ToString();
            m_PairHandlers.emplace(key, std::move(handler));
            // Raised after the map has changed: a lookup kept at version 4 no longer fits once
            // this makes it 5, and the next dispatch searches again.
            m_Version.fetch_add(1, std::memory_order_release);
        }
    }
    // Logged after the lock is released, so the log sink never runs while the registry is locked.
    WriteLog(level, kRegistryTag, line);
}

void HandlerRegistry::Unregister(int32_t mainId, int32_t subId)
{
    const MessageKey key{mainId, subId};
    bool removed;
    {
        std::lock_guard lock(m_Mutex);
        removed = m_PairHandlers.erase(key) > 0;
        m_Version.fetch_add(1, std::memory_order_release);
    }
    if (removed)
        WriteLog(LogLevel::Trace, kRegistryTag, "unregistered " + key.ToString());
    else
        WriteLog(LogLevel::Info, kRegistryTag, key.ToString() + " had no handler to unregister");
}

// Unlike Register, this is accepted when pairs exist. Their handlers stay stored but are passed
// over, and answer again after UnregisterMain. A second main handler for the same id is ignored.
void HandlerRegistry::RegisterMain(int32_t mainId, MessageHandler handler)
{
    if (!handler)
        return;
    // This call takes the mutex itself, so it has to come before the lock below.
    if (HasPairHandlerForMain(mainId))
        WriteLog(LogLevel::Info, kRegistryTag,
                 "main id " + std::to_string(mainId) + " has pair handlers; its main handler takes all of its messages");
    std::lock_guard lock(m_Mutex);
    m_MainHandlers.try_emplace(mainId, std::move(handler));
    m_Version.fetch_add(1, std::memory_order_release);
}

void HandlerRegistry::UnregisterMain(int32_t mainId)
{
    std::lock_guard lock(m_Mutex);
    m_MainHandlers.erase(mainId);
    m_Version.fetch_add(1, std::memory_order_release);
}

bool HandlerRegistry::HasMainHandler(int32_t mainId) const
{
    std::lock_guard lock(m_Mutex);
    return m_MainHandlers.contains(mainId);
}

bool HandlerRegistry::HasPairHandlerForMain(int32_t mainId) const
{
    std::lock_guard lock(m_Mutex);
    return std::ranges::any_of(m_PairHandlers, [mainId](const auto& entry) { return entry.first.MainId == mainId; });
}

void HandlerRegistry::FindHandler(const MessageKey& key, LastFound& last) const
{
    // Lets go of the previous handler before locking, so whatever its captures do on destruction
    // happens outside the lock.
    last.handler = nullptr;
    std::lock_guard lock(m_Mutex);
    last.key = key;
    // Relaxed is enough, as the version changes only under the mutex held here.
    last.version = m_Version.load(std::memory_order_relaxed);
    last.wholeMainId = false;
    // The main handler is looked up first and wins over a pair; wholeMainId records that the
    // result does not depend on the sub id.
    if (auto main = m_MainHandlers.find(key.MainId); main != m_MainHandlers.end())
    {
        last.handler = main->second;
        last.wholeMainId = true;
    }
    else if (auto pair = m_PairHandlers.find(key); pair != m_PairHandlers.end())
        last.handler = pair->second;
}

void HandlerRegistry::Dispatch(const NetMessage& message) const
{
    // A fresh LastFound, so nothing is carried over from one call to the next.
    LastFound none;
    Dispatch(message, none);
}

void HandlerRegistry::Dispatch(const NetMessage& message, LastFound& last) const
{
    const MessageKey key{message.MainId(), message.SubId()};
    try
    {
        // Asked first so that the line is not built for each message when tracing is off.
        if (IsLogWanted(LogLevel::Trace))
            WriteLog(LogLevel::Trace, kRegistryTag, "dispatching " + key.ToString() + ", " + std::to_string(message.BufferLength()) + " bytes");
        if (!last.Answers(key, m_Version.load(std::memory_order_acquire)))
            FindHandler(key, last);
        // Each call gets its own copy, as a handler's state in its captures never carries from
        // one message to the next.
        if (last.handler)
        {
            last.handler.CallCopy(message);
            return;
        }
        WriteLog(LogLevel::Info, kRegistryTag, "no handler for " + key.ToString());
        WriteLog(LogLevel::Info, kRegistryTag, "message " + key.ToString() + " dropped");
    }
    catch (const std::exception& failure)
    {
        WriteLog(LogLevel::Error, kRegistryTag, "a message handler failed for " + key.ToString());
        WriteLog(LogLevel::Error, kRegistryTag, failure.what());
    }
}

void HandlerRegistry::Clear()
{
    std::lock_guard lock(m_Mutex);
    m_PairHandlers.clear();
    m_MainHandlers.clear();
    m_Version.fetch_add(1, std::memory_order_release);
}
} // namespace GamePlatform
