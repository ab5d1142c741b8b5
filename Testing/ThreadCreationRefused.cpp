#include "Testing/ThreadCreationRefused.h"

#include <dlfcn.h>

#include <atomic>
#include <cstddef>

namespace
{
constexpr size_t kRefusedStackSize = size_t(1) << 46;
std::atomic<int> g_LiveRefusals{0};

using SetStackSizeFunction = int (*)(pthread_attr_t*, size_t);

SetStackSizeFunction GetSystemSetStackSize()
{
    static const SetStackSizeFunction system =
        reinterpret_cast<SetStackSizeFunction>(dlsym(RTLD_NEXT, "pthread_attr_setstacksize"));
    return system;
}
} // namespace

// Every stack size a thread asks for passes here, in place of the C library's function, which it
// then calls: while a refusal lives the size asked for becomes one the system cannot map.
extern "C" int pthread_attr_setstacksize(pthread_attr_t* attributes, size_t stackSize) noexcept
{
    return GetSystemSetStackSize()(attributes, g_LiveRefusals.load() > 0 ? kRefusedStackSize : stackSize);
}

ThreadCreationRefused::ThreadCreationRefused()
{
    g_LiveRefusals.fetch_add(1);
    pthread_getattr_default_np(&m_Saved);
    pthread_attr_t refused;
    pthread_attr_init(&refused);
    pthread_attr_setstacksize(&refused, kRefusedStackSize);
    pthread_setattr_default_np(&refused);
    pthread_attr_destroy(&refused);
}

ThreadCreationRefused::~ThreadCreationRefused()
{
    pthread_setattr_default_np(&m_Saved);
    pthread_attr_destroy(&m_Saved);
    g_LiveRefusals.fetch_sub(1);
}
