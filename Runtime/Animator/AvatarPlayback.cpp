/*
 * Serializes avatar and controller memory into heap blocks and keeps them as time-stamped frames
 * in a vector that acts as a growing list or a ring. Recording and seeking share one cursor:
 * RecordFrame fills the slot after it and stamps from its time, while Seek moves it, so a seek
 * decides where the next recording goes. The live frames run from m_Start to m_Last in the order
 * Next gives.
 */
#include "Runtime/Animator/AvatarPlayback.h"

#include <cstring>

#include "Runtime/Animator/Evaluation/AvatarEvaluation.h"
#include "Runtime/Animator/Evaluation/ControllerMemory.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Serialize/Blob/BlobWriter.h"

namespace avatarplayback
{
constexpr size_t kImageAlignment = 16;
// Images are written as for the running platform.
constexpr int32_t kRunningPlatform = -2;
} // namespace avatarplayback

AvatarPlayback::AvatarPlayback(MemoryLabel label) : m_Allocator(label) {}

AvatarPlayback::~AvatarPlayback()
{
    // Frame has no destructor, so its blocks go back here while m_Allocator still exists.
    Clear();
}

void AvatarPlayback::SetFrameCapacity(int32_t capacity)
{
    // Indexes hold only for the capacity they were made under, so setting even the same value
    // drops every frame.
    Clear();
    m_Capacity = capacity < -1 ? -1 : capacity;
}

int32_t AvatarPlayback::Next(int32_t index) const
{
    // From -1 both branches give 0, which puts the first frame in slot 0; with capacity 3, index 2
    // wraps to 0.
    return m_Capacity <= 0 ? index + 1 : (index + 1) % m_Capacity;
}

void* AvatarPlayback::CopyImage(const void* image, size_t size)
{
    void* block = m_Allocator.Allocate(size, avatarplayback::kImageAlignment);
    if (block && size > 0)
        std::memcpy(block, image, size);
    return block;
}

void AvatarPlayback::FreeFrame(Frame& frame)
{
    if (frame.avatarImage)
        m_Allocator.Deallocate(frame.avatarImage);
    if (frame.controllerImage)
        m_Allocator.Deallocate(frame.controllerImage);
    frame = Frame();
}

void AvatarPlayback::RecordFrame(const pelvaro::animation::AvatarMemory& avatar,
                                 const pelvaro::animation::ControllerMemory* controller, float delta)
{
    if (m_Capacity == -1)
    {
        LogMessage("Could not record Animator. Frame allocation has failed.", 0, __FILE__, __LINE__, kLogModeWarning);
        return;
    }
    Frame frame;
    // Taken before the cursor advances: in a ring of one, the frame read here is the one about to
    // be replaced.
    frame.time = m_Start == -1 || m_Cursor < 0 || size_t(m_Cursor) >= m_Frames.size() ? 0.0f
                                                                                      : m_Frames[size_t(m_Cursor)].time + delta;
    dynamic_array<uint8_t> image(kMemTempAlloc);
    {
        BlobWriter writer(image, 0, avatarplayback::kRunningPlatform);
        avatar.TransferBlobWrite(writer);
    }
    frame.avatarSize = image.size();
    frame.avatarImage = CopyImage(image.data(), image.size());
    if (controller)
    {
        image.clear();
        BlobWriter writer(image, 0, avatarplayback::kRunningPlatform);
        pelvaro::animation::TransferBlobWrite(*controller, writer);
        frame.controllerSize = image.size();
        frame.controllerImage = CopyImage(image.data(), image.size());
    }
    if (!frame.avatarImage || (controller && !frame.controllerImage))
    {
        // Out of memory: the buffer stays as it was.
        FreeFrame(frame);
        return;
    }
    const bool wasEmpty = m_Start == -1;
    m_Cursor = Next(m_Cursor);
    // Landing on the start means the oldest frame is about to be overwritten, so the start steps
    // on. In a ring of three the fourth frame takes slot 0 and the start becomes 1.
    if (m_Cursor == m_Start || wasEmpty)
        m_Start = Next(m_Start);
    m_Last = m_Cursor;
    if (m_Capacity == 0)
    {
        // Recording again after a seek back: the frames past the cursor are no longer the past.
        while (m_Frames.size() > size_t(m_Cursor))
        {
            FreeFrame(m_Frames.back());
            m_Frames.pop_back();
        }
        m_Frames.push_back(frame);
        return;
    }
    if (size_t(m_Cursor) >= m_Frames.size())
    {
        m_Frames.push_back(frame);
        return;
    }
    // The old images are freed before their pointers are overwritten; the new blocks then belong
    // to m_Frames.
    FreeFrame(m_Frames[size_t(m_Cursor)]);
    m_Frames[size_t(m_Cursor)] = frame;
}

const AvatarPlayback::Frame* AvatarPlayback::Seek(float t)
{
    if (m_Start == -1 || m_Frames.empty())
        return nullptr;
    int32_t chosen = m_Last;
    int32_t previous = -1;
    for (int32_t i = m_Start;; i = Next(i))
    {
        if (size_t(i) >= m_Frames.size())
            break;
        // The walk ends at the first later frame, so it relies on stamps that do not fall from
        // start to last. If none is later, chosen stays m_Last.
        if (m_Frames[size_t(i)].time > t)
        {
            chosen = previous == -1 ? m_Start : previous;
            break;
        }
        if (i == m_Last)
            break;
        previous = i;
    }
    m_Cursor = chosen;
    return &m_Frames[size_t(chosen)];
}

float AvatarPlayback::CursorTime() const
{
    return m_Cursor < 0 || size_t(m_Cursor) >= m_Frames.size() ? -1.0f : m_Frames[size_t(m_Cursor)].time;
}

float AvatarPlayback::LastTime() const
{
    return m_Cursor < 0 || m_Last < 0 || size_t(m_Last) >= m_Frames.size() ? -1.0f : m_Frames[size_t(m_Last)].time;
}

void AvatarPlayback::Clear()
{
    for (Frame& frame : m_Frames)
        FreeFrame(frame);
    m_Frames.clear();
    m_Start = m_Last = m_Cursor = -1;
}
