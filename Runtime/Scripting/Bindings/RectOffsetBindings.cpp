// The engine side of KolviEngine.RectOffset: the engine's rect offset (left, right, top, bottom)
// in a zeroed block that the script object's first field holds from Init to Cleanup.
#include <cstdint>

#include "Runtime/Core/Math/RectOffset.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"
#include "Runtime/Scripting/Bindings/NativeHandles.h"
#include "Runtime/Scripting/ScriptingExceptions.h"

namespace {

::RectOffset& RequireBlock(KolviEngine::RectOffset* self)
{
    ::RectOffset* block = BlockOfHandle<::RectOffset>(self);
    if (!block)
        RaiseNullReferenceException("%s", "GetRef");
    return *block;
}

} // namespace

void ICALL_RectOffset_Cleanup(KolviEngine::RectOffset* self)
{
    ::RectOffset* block = BlockOfHandle<::RectOffset>(self);
    if (!block)
        return;
    self->m_Ptr = sr::IntPtr{};
    delete block;
}

// A block made before is freed first, so a second Init loses nothing.
void ICALL_RectOffset_Init(KolviEngine::RectOffset* self)
{
    ICALL_RectOffset_Cleanup(RequireNonNull(self));
    self->m_Ptr = sr::IntPtr(reinterpret_cast<intptr_t>(new ::RectOffset()));
}

int32_t ICALL_RectOffset_get_left(KolviEngine::RectOffset* self)
{
    return RequireBlock(self).m_Left;
}

int32_t ICALL_RectOffset_get_right(KolviEngine::RectOffset* self)
{
    return RequireBlock(self).m_Right;
}

int32_t ICALL_RectOffset_get_top(KolviEngine::RectOffset* self)
{
    return RequireBlock(self).m_Top;
}

int32_t ICALL_RectOffset_get_bottom(KolviEngine::RectOffset* self)
{
    return RequireBlock(self).m_Bottom;
}

void ICALL_RectOffset_set_left(KolviEngine::RectOffset* self, int32_t value)
{
    RequireBlock(self).m_Left = value;
}

void ICALL_RectOffset_set_right(KolviEngine::RectOffset* self, int32_t value)
{
    RequireBlock(self).m_Right = value;
}

void ICALL_RectOffset_set_top(KolviEngine::RectOffset* self, int32_t value)
{
    RequireBlock(self).m_Top = value;
}

void ICALL_RectOffset_set_bottom(KolviEngine::RectOffset* self, int32_t value)
{
    RequireBlock(self).m_Bottom = value;
}

// The sums wrap as the script's 32-bit integers do.
int32_t ICALL_RectOffset_get_horizontal(KolviEngine::RectOffset* self)
{
    const ::RectOffset& block = RequireBlock(self);
    return int32_t(uint32_t(block.m_Left) + uint32_t(block.m_Right));
}

int32_t ICALL_RectOffset_get_vertical(KolviEngine::RectOffset* self)
{
    const ::RectOffset& block = RequireBlock(self);
    return int32_t(uint32_t(block.m_Top) + uint32_t(block.m_Bottom));
}
