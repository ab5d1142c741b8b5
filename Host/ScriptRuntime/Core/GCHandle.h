#pragma once
// GC handles: 32-bit numbers that keep an object alive (strong, the pinned kind) or name it
// without keeping it (weak). A handle is an index plus a generation, so a stale or freed handle
// reads null and freeing it again does nothing. Objects never move.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Object.h"

namespace sr {

using GCHandle = uint32_t;
constexpr GCHandle kInvalidGCHandle = 0;

enum class GCHandleKind : uint8_t
{
    Strong = 1,
    Weak = 2,
};

GCHandle NewGCHandle(Object* target, GCHandleKind kind = GCHandleKind::Strong);
// The target, retained for the caller; null for a free or stale handle or a collected target.
Ref<Object> GetGCHandleTarget(GCHandle handle);
void FreeGCHandle(GCHandle handle);
size_t LiveGCHandleCount();

} // namespace sr
