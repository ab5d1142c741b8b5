#pragma once
// While one lives, every thread the process makes asks for more stack than the address space
// holds, so the system refuses to create it, as it does when the address space runs out: a
// thread made with the default stack size through the process default, one given a size of its
// own through the stack size it sets. What was there before is put back afterwards.
#include <pthread.h>

class ThreadCreationRefused
{
public:
    ThreadCreationRefused();
    ~ThreadCreationRefused();
    ThreadCreationRefused(const ThreadCreationRefused&) = delete;
    ThreadCreationRefused& operator=(const ThreadCreationRefused&) = delete;

private:
    pthread_attr_t m_Saved;
};
