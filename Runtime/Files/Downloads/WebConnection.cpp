/*
 * Keeps one connection factory for the process behind a mutex and opens connections through it.
 */
#include "Runtime/Files/Downloads/WebConnection.h"

#include "Runtime/Core/Threads/Mutex.h"

namespace
{
Mutex g_FactoryMutex;
WebConnectionFactory g_Factory;
} // namespace

void SetWebConnectionFactory(WebConnectionFactory factory)
{
    MutexLock lock(g_FactoryMutex);
    g_Factory = std::move(factory);
}

std::unique_ptr<WebConnection> OpenWebConnection(const WebRequest& request, WebConnectionListener& listener)
{
    WebConnectionFactory factory;
    {
        // Copied under the lock but called outside it, so a factory may itself install another.
        MutexLock lock(g_FactoryMutex);
        factory = g_Factory;
    }
    return factory ? factory(request, listener) : nullptr;
}
