#pragma once
// While one lives, every thread made without a stack size of its own asks for more stack than the
// address space holds, so the system refuses to create it, as it does when the address space runs
// out. The default it replaced is put back afterwards.
#include <pthread.h>

#include <cstddef>

class ThreadCreationRefused
{
public:
    ThreadCreationRefused()
    {
        pthread_getattr_default_np(&m_Saved);
        pthread_attr_t refused;
        pthread_attr_init(&refused);
        pthread_attr_setstacksize(&refused, size_t(1) << 46);
        pthread_setattr_default_np(&refused);
        pthread_attr_destroy(&refused);
    }
    ~ThreadCreationRefused()
    {
        pthread_setattr_default_np(&m_Saved);
        pthread_attr_destroy(&m_Saved);
    }
    ThreadCreationRefused(const ThreadCreationRefused&) = delete;
    ThreadCreationRefused& operator=(const ThreadCreationRefused&) = delete;

private:
    pthread_attr_t m_Saved;
};
