// The engine side of the script gradients (the engine's colour ramp behind the handle's one
// field) and of the sorting-layer lookup.
#include "Runtime/Core/GameManagers/TagManager.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Scripting/Bindings/InternalCalls.h"

namespace
{
::Gradient* EngineGradientOf(KolviEngine::Gradient* self)
{
    return reinterpret_cast<::Gradient*>(static_cast<intptr_t>(self->m_Native));
}
} // namespace

// A white, opaque ramp from time 0 to 1.
void ICALL_Gradient_Init(KolviEngine::Gradient* self)
{
    if (!self)
        sr::ThrowNullReference();
    delete EngineGradientOf(self);
    self->m_Native = sr::IntPtr(reinterpret_cast<intptr_t>(new ::Gradient()));
}

void ICALL_Gradient_Cleanup(KolviEngine::Gradient* self)
{
    if (!self)
        sr::ThrowNullReference();
    delete EngineGradientOf(self);
    self->m_Native = sr::IntPtr(0);
}

int32_t ICALL_SortingLayer_GetLayerValueFromID(int32_t id)
{
    const TagManager* tags = GetTagManager();
    return tags ? tags->SortingLayerValueFromID(uint32_t(id)) : 0;
}
