#include "Runtime/Lighting/ReflectionProbes.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/Cubemap.h"

namespace
{
ReflectionProbes* s_ReflectionProbes = nullptr;
}

void ReflectionProbes::SetDefaultReflection(int32_t texture, float intensity)
{
    m_DefaultReflection = texture;
    m_DefaultReflectionIntensity = intensity;
}

Texture* ReflectionProbes::GetDefaultReflectionTexture() const
{
    if (Texture* texture = PPtr<Texture>(m_DefaultReflection).Dereference())
        return texture;
    return GetBlackCubeTexture();
}

void InitializeReflectionProbes()
{
    if (!s_ReflectionProbes)
        s_ReflectionProbes = KV_NEW(ReflectionProbes, kMemRenderer);
}

void CleanupReflectionProbes()
{
    KV_DELETE(s_ReflectionProbes, kMemRenderer);
    s_ReflectionProbes = nullptr;
}

ReflectionProbes* GetReflectionProbes()
{
    return s_ReflectionProbes;
}
