/*
 * Keeps the process's single foundation in a global and routes Bullet's allocations through its
 * allocator. Creation sets the global and then installs the hooks, which read it on each call;
 * release undoes this in the opposite order. Bullet blocks must therefore be freed while the
 * foundation they came from lives.
 */
#include "Host/PhysicsKit/Foundation.h"

#include <cstring>

#include <LinearMath/btAlignedAllocator.h>

#include "Host/PhysicsKit/MaterialCombine.h"

namespace physicskit
{
namespace
{
Foundation* g_Foundation = nullptr;

// Bullet asks for 16 bytes of alignment at most for its own objects; a larger request is met from
// a larger block. The block's start sits in the word before the address handed out.
void* AllocateForBullet(size_t size, int alignment)
{
    const size_t align = alignment > 16 ? size_t(alignment) : 16;
    void* raw = g_Foundation->getAllocatorCallback().allocate(size + align, "Bullet", __FILE__, __LINE__);
    if (!raw)
        return nullptr;
    // Leaves room for the saved pointer, then rounds up; the mask needs a power-of-two alignment.
    // With 8-byte pointers and alignment 16, raw 0x1000 gives 0x1010, with raw kept at 0x1008. A
    // 16-aligned raw moves by at most the alignment, so the block still fits.
    const uintptr_t start = (reinterpret_cast<uintptr_t>(raw) + sizeof(void*) + align - 1) & ~uintptr_t(align - 1);
    std::memcpy(reinterpret_cast<void*>(start - sizeof(void*)), &raw, sizeof(void*));
    return reinterpret_cast<void*>(start);
}

void FreeForBullet(void* block)
{
    if (!block)
        return;
    void* raw = nullptr;
    std::memcpy(&raw, reinterpret_cast<uint8_t*>(block) - sizeof(void*), sizeof(void*));
    g_Foundation->getAllocatorCallback().deallocate(raw);
}

void* AllocateForBulletUnaligned(size_t size)
{
    return AllocateForBullet(size, 16);
}
} // namespace

Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errorCallback)
{
    if (version != kKitVersion)
    {
        errorCallback.reportError(kErrorInvalidParameter,
                                  "Wrong version: the kit is 3.3.1 (0x03030100); no foundation made.", __FILE__,
                                  __LINE__);
        return nullptr;
    }
    // Reported straight to the caller's callback, since the live foundation may have another one.
    if (g_Foundation)
    {
        errorCallback.reportError(kErrorInvalidOperation, "Only one foundation may exist.", __FILE__, __LINE__);
        return nullptr;
    }
    void* block = allocator.allocate(sizeof(Foundation), "Foundation", __FILE__, __LINE__);
    if (!block)
    {
        errorCallback.reportError(kErrorOutOfMemory, "No memory for the foundation.", __FILE__, __LINE__);
        return nullptr;
    }
    g_Foundation = new (block) Foundation(allocator, errorCallback);
    btAlignedAllocSetCustomAligned(&AllocateForBullet, &FreeForBullet);
    btAlignedAllocSetCustom(&AllocateForBulletUnaligned, &FreeForBullet);
    InstallMaterialCombine();
    return g_Foundation;
}

Foundation* GetFoundation()
{
    return g_Foundation;
}

void Foundation::release()
{
    if (g_Foundation != this)
        return;
    if (m_PhysicsCount > 0)
    {
        error(kErrorInvalidOperation, __FILE__, __LINE__, "Foundation::release: a physics object is still alive.");
        return;
    }
    // The null hooks below put Bullet's default allocators back before the global is cleared.
    RemoveMaterialCombine();
    btAlignedAllocSetCustomAligned(nullptr, nullptr);
    btAlignedAllocSetCustom(nullptr, nullptr);
    g_Foundation = nullptr;
    // Taken out first, because the member is gone once the destructor has run.
    AllocatorCallback& allocator = m_Allocator;
    this->~Foundation();
    allocator.deallocate(this);
}

void Foundation::error(ErrorCode code, const char* file, int line, const char* message)
{
    // Codes are single bits, so the level is a mask; kErrorNoError is 0 and never gets through.
    if (m_ErrorLevel & uint32_t(code))
        m_ErrorCallback.reportError(code, message, file, line);
}
} // namespace physicskit
