#pragma once
// The allocation entry points every engine allocation goes through, and the macros that name
// label, alignment and source position at the call site. Nothing here throws: a failed
// allocation returns null after the out-of-memory report unless the caller asked for a silent
// failure with kAllocateOptionReturnNullIfOutOfMemory.
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "Runtime/Core/Memory/MemoryLabels.h"

enum AllocateOptions : int32_t
{
    kAllocateOptionNone = 0,
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

constexpr int32_t kDefaultMemoryAlignment = 16;

void* AllocateMemory(uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file, int32_t line);
void* AllocateMemoryAligned(uint64_t size, MemoryLabel label, int32_t alignment, const char* file, int32_t line);
void* ReallocateMemory(void* block, uint64_t size, int32_t alignment, MemoryLabel label, int32_t options, const char* file,
                       int32_t line);
void FreeMemory(void* block, MemoryLabel label);
void FreeMemoryNoThrow(void* block, MemoryLabel label) noexcept;

// The process-wide manager behind the entry points. Every engine thread calls ThreadInitialize
// as it starts and ThreadCleanup as it ends; the main thread does so through the runtime start-up.
class MemoryManager
{
public:
    void ThreadInitialize(uint64_t stackSize = 0);
    void ThreadCleanup();
    void FrameMaintenance(bool cleanup);
};

MemoryManager& GetMemoryManager();
void InitializeMemoryForMainThread();
void CleanupMemoryForThread();

#define KV_MALLOC(label, size) ::AllocateMemory((size), kDefaultMemoryAlignment, (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KV_MALLOC_ALIGNED(label, size, align) ::AllocateMemory((size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KV_MALLOC_NULL(label, size, align)                                                                        \
    ::AllocateMemory((size), (align), (label), kAllocateOptionReturnNullIfOutOfMemory, __FILE__, __LINE__)
#define KV_REALLOC_ALIGNED(label, block, size, align)                                                             \
    ::ReallocateMemory((block), (size), (align), (label), kAllocateOptionNone, __FILE__, __LINE__)
#define KV_FREE(label, block) ::FreeMemory((block), (label))

// Constructs a T in memory of the given label; null when the allocation failed.
template <class T, class... Args>
T* NewWithLabel(MemoryLabel label, const char* file, int32_t line, Args&&... args)
{
    constexpr int32_t align = alignof(T) > kDefaultMemoryAlignment ? int32_t(alignof(T)) : kDefaultMemoryAlignment;
    void* memory = AllocateMemory(sizeof(T), align, label, kAllocateOptionNone, file, line);
    return memory ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

// Destroys an object made by NewWithLabel and frees it under the same label.
template <class T>
void DeleteWithLabel(T* object, MemoryLabel label)
{
    if (!object)
        return;
    object->~T();
    FreeMemory(object, label);
}

#define KV_NEW(T, label, ...) ::NewWithLabel<T>((label), __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
#define KV_DELETE(object, label) ::DeleteWithLabel((object), (label))
