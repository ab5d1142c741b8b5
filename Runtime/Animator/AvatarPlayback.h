#pragma once
// AvatarPlayback: an animator's recorder, frames of its avatar memory and controller memory as
// relocatable images at time stamps. Capacity -1 (the start) refuses to record, 0 appends without
// bound, a positive capacity makes a ring that overwrites its oldest frames. Main thread.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Animator/Evaluation/Allocator.h"

namespace pelvaro::animation
{
struct AvatarMemory;
struct ControllerMemory;
} // namespace pelvaro::animation

class AvatarPlayback
{
public:
    struct Frame
    {
        void* avatarImage = nullptr;
        size_t avatarSize = 0;
        // Null when the frame was recorded without a controller.
        void* controllerImage = nullptr;
        size_t controllerSize = 0;
        float time = 0;
    };

    explicit AvatarPlayback(MemoryLabel label);
    virtual ~AvatarPlayback();
    AvatarPlayback(const AvatarPlayback&) = delete;
    AvatarPlayback& operator=(const AvatarPlayback&) = delete;

    // Empties the buffer and takes the capacity (below -1 reads as -1).
    void SetFrameCapacity(int32_t capacity);
    int32_t GetFrameCapacity() const { return m_Capacity; }

    // One frame at the cursor's time plus delta (0 for the first); with capacity -1 it logs and
    // records nothing.
    void RecordFrame(const pelvaro::animation::AvatarMemory& avatar,
                     const pelvaro::animation::ControllerMemory* controller, float delta);
    // The last frame not later than t (the first when all are later); it becomes the cursor.
    // Null when the buffer is empty.
    const Frame* Seek(float t);
    // -1 while the cursor is -1.
    float CursorTime() const;
    float LastTime() const;
    void Clear();

    int32_t GetStartIndex() const { return m_Start; }
    int32_t GetLastIndex() const { return m_Last; }
    int32_t GetCursor() const { return m_Cursor; }
    const std::vector<Frame>& GetFrames() const { return m_Frames; }

private:
    int32_t Next(int32_t index) const;
    void* CopyImage(const void* image, size_t size);
    void FreeFrame(Frame& frame);

    std::vector<Frame> m_Frames;
    int32_t m_Capacity = -1;
    int32_t m_Start = -1;
    int32_t m_Last = -1;
    int32_t m_Cursor = -1;
    pelvaro::memory::PelvaroAllocator m_Allocator;
};
