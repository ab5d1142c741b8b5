// The internal-call registry: an ordered map from name to function and signature fingerprint.
#include "Host/ScriptRuntime/Core/ICall.h"

#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Core/Utilities/StringUtilities.h"

namespace sr {

namespace {

struct ICallEntry
{
    void* function = nullptr;
    ICallFingerprint fingerprint = 0;
};

struct Registry
{
    std::mutex mutex;
    std::map<std::string, ICallEntry, std::less<>> calls;
    std::vector<std::string> registrationFaults;
};

Registry& GetRegistry()
{
    static Registry* const registry = new Registry();
    return *registry;
}

} // namespace

void RegisterInternalCall(const char* name, void* function, ICallFingerprint fingerprint)
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    if (!name || !*name || !function)
    {
        registry.registrationFaults.push_back(name && *name ? name : "(no name)");
        return;
    }
    registry.calls.insert_or_assign(name, ICallEntry{function, fingerprint});
    g_InternalCallGeneration.fetch_add(1, std::memory_order_relaxed);
}

std::vector<std::string> TakeInternalCallRegistrationFaults()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return std::exchange(registry.registrationFaults, {});
}

void* ResolveInternalCall(std::string_view fullName, ICallFingerprint expected)
{
    Registry& registry = GetRegistry();
    std::unique_lock lock(registry.mutex);
    auto it = registry.calls.find(fullName);
    if (it == registry.calls.end())
    {
        size_t open = fullName.find('(');
        if (open != std::string_view::npos)
            it = registry.calls.find(fullName.substr(0, open));
    }
    if (it == registry.calls.end())
        return nullptr;
    ICallEntry entry = it->second;
    std::string registeredName = it->first;
    lock.unlock();
    if (expected && entry.fingerprint && expected != entry.fingerprint)
    {
        ReportCheckFailure("internal-call signature",
                           FormatString("%s is registered with another C++ signature than %.*s expects",
                                        registeredName.c_str(), int(fullName.size()), fullName.data()));
        return nullptr;
    }
    return entry.function;
}

struct InternalCallTableScope::Kept
{
    std::map<std::string, ICallEntry, std::less<>> calls;
};

InternalCallTableScope::InternalCallTableScope()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    m_Kept = std::make_unique<Kept>(Kept{registry.calls});
}

InternalCallTableScope::~InternalCallTableScope()
{
    Registry& registry = GetRegistry();
    {
        std::lock_guard lock(registry.mutex);
        registry.calls = std::move(m_Kept->calls);
    }
    g_InternalCallGeneration.fetch_add(1, std::memory_order_relaxed);
}

size_t InternalCallCount()
{
    Registry& registry = GetRegistry();
    std::lock_guard lock(registry.mutex);
    return registry.calls.size();
}

void ThrowNotImplemented()
{
    ThrowByName("KolviEngine", "KolviException", "not implemented");
}

} // namespace sr
