#pragma once
// A recorded stretch of device commands that the worker replays as often as it is called. The
// list owns a copy of the recording (which ends with the end-of-list command) and a reference
// to each list it calls; the caller's reference and the one each call adds while the worker
// plays it keep it alive.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Threads/ThreadSharedObject.h"

class ThreadedDisplayList final : public ThreadSharedObject
{
public:
    ThreadedDisplayList(const uint8_t* commands, int32_t size, std::vector<ThreadedDisplayList*> called)
        : m_Commands(commands, commands + size), m_Called(std::move(called))
    {
        for (ThreadedDisplayList* list : m_Called)
            list->Retain();
    }
    const uint8_t* GetCommands() const { return m_Commands.data(); }
    int32_t GetSize() const { return int32_t(m_Commands.size()); }

private:
    ~ThreadedDisplayList() override
    {
        for (ThreadedDisplayList* list : m_Called)
            list->Release(kMemGfxDevice);
    }

    std::vector<uint8_t> m_Commands;
    std::vector<ThreadedDisplayList*> m_Called;
};
