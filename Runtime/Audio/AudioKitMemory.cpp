/*
 * Routes the kit's allocations and releases to the engine's allocator, under a label chosen by
 * memory type.
 */
#include "Runtime/Audio/AudioKitMemory.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace {

void* AllocateForKit(size_t bytes, soundkit::MemoryType type)
{
    // A request for zero bytes is raised to one, so it asks the allocator for a real block.
    return KV_MALLOC_NULL(KitMemoryLabel(type), bytes ? bytes : 1, kDefaultMemoryAlignment);
}

void ReleaseForKit(void* block, soundkit::MemoryType type)
{
    // The label is worked out again from the type, so a block must be released with the type it
    // was allocated with.
    KV_FREE(KitMemoryLabel(type), block);
}

constexpr soundkit::MemoryCallbacks kKitMemoryCallbacks{&AllocateForKit, &ReleaseForKit};

} // namespace

MemoryLabel KitMemoryLabel(soundkit::MemoryType type)
{
    switch (type)
    {
    case soundkit::kMemoryStream: return kMemAudioDriverStream;
    case soundkit::kMemorySample: return kMemAudioDriverSample;
    case soundkit::kMemoryDSP: return kMemAudioDriverDSP;
    // The normal type leaves the switch to share the return below, which also covers a value
    // outside the listed types.
    case soundkit::kMemoryNormal: break;
    }
    return kMemAudioDriver;
}

const soundkit::MemoryCallbacks& GetKitMemoryCallbacks()
{
    return kKitMemoryCallbacks;
}
