#include "Runtime/Core/Utilities/PictureChanges.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace
{
// One thread's flag, on a line of its own so that a noting worker does not share it.
struct alignas(64) ThreadFlag
{
    std::atomic<bool> noted{false};
};

// The flags of the living threads; a thread's flag is folded into `s_Departed` as it ends.
std::mutex s_Lock;
std::vector<ThreadFlag*> s_Flags;
std::atomic<bool> s_Departed{false};

struct ThreadRecord
{
    ThreadFlag flag;
    int32_t suspended = 0;

    ThreadRecord()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Flags.push_back(&flag);
    }
    ~ThreadRecord()
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        s_Flags.erase(std::find(s_Flags.begin(), s_Flags.end(), &flag));
        if (flag.noted.load(std::memory_order_relaxed))
            s_Departed.store(true, std::memory_order_relaxed);
    }
};

ThreadRecord& ThisThread()
{
    thread_local ThreadRecord record;
    return record;
}
} // namespace

void picturechanges::NoteOnThisThread(bool fromDrawing)
{
    ThreadRecord& record = ThisThread();
    if (record.suspended != 0 && !fromDrawing)
        return;
    // Read first: a thread noting many times a frame writes its line once.
    if (!record.flag.noted.load(std::memory_order_relaxed))
        record.flag.noted.store(true, std::memory_order_release);
}

void SetPictureChangesWanted(bool wanted)
{
    picturechanges::g_Wanted.store(wanted, std::memory_order_relaxed);
}

bool TakePictureChanges()
{
    std::lock_guard<std::mutex> lock(s_Lock);
    bool noted = s_Departed.exchange(false, std::memory_order_acquire);
    for (ThreadFlag* flag : s_Flags)
        noted |= flag->noted.exchange(false, std::memory_order_acquire);
    return noted;
}

PictureChangesSuspended::PictureChangesSuspended()
{
    ++ThisThread().suspended;
}

PictureChangesSuspended::~PictureChangesSuspended()
{
    --ThisThread().suspended;
}
