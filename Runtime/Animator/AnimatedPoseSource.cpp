/*
 * Keeps one process-wide pose source in an atomic pointer and passes acquires and releases on to
 * it; without a source or an animator an acquire gives null.
 */
#include "Runtime/Animator/AnimatedPoseSource.h"

#include <atomic>

namespace
{
std::atomic<IAnimatedPoseSource*> g_Source{nullptr};
}

void SetAnimatedPoseSource(IAnimatedPoseSource* source)
{
    g_Source.store(source, std::memory_order_release);
}

IAnimatedPoseSource* GetAnimatedPoseSource()
{
    return g_Source.load(std::memory_order_acquire);
}

const AnimatedGlobalPose* AcquireAnimatedGlobalPose(const Animator* animator, void*& temporary)
{
    temporary = nullptr;
    IAnimatedPoseSource* source = GetAnimatedPoseSource();
    return source && animator ? source->Acquire(*animator, temporary) : nullptr;
}

void ReleaseAnimatedGlobalPose(void* temporary)
{
    // Looked up again here, so the source that made a temporary has to stay installed until that
    // temporary is released.
    IAnimatedPoseSource* source = GetAnimatedPoseSource();
    if (source && temporary)
        source->Release(temporary);
}
