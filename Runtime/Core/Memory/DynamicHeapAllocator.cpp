/*
 * Compiles the allocator's members here once, matching the header's extern template declaration.
 */
#include "Runtime/Core/Memory/DynamicHeapAllocatorImpl.h"

template class DynamicHeapAllocator<LowLevelAllocator>;
