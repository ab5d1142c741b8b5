#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

namespace
{
ProceduralMaterialSystem* gProceduralMaterialSystem = nullptr;
}

bool ProceduralMaterialSystem::QueueProceduralMaterial(ProceduralMaterial& material)
{
    const std::string refusal = material.CheckNotFrozen("QueueProceduralMaterial");
    if (!refusal.empty())
    {
        KV_LOG_ERROR_OBJECT(refusal, material.GetInstanceID());
        return false;
    }
    ++m_QueuedCount;
    return true;
}

void ProceduralMaterialSystem::AddAnimated(ProceduralMaterial& material)
{
    if (material.m_Data.m_Flags & kProceduralAnimated)
        m_Animated.insert(&material);
}

void ProceduralMaterialSystem::RemoveAnimated(ProceduralMaterial& material)
{
    m_Animated.erase(&material);
}

ProceduralMaterialSystem* GetProceduralMaterialSystemPtr()
{
    return gProceduralMaterialSystem;
}

void CreateProceduralMaterialSystem()
{
    if (!gProceduralMaterialSystem)
        gProceduralMaterialSystem = KV_NEW(ProceduralMaterialSystem, kMemProceduralMaterialKit);
}

void DestroyProceduralMaterialSystem()
{
    if (gProceduralMaterialSystem)
        KV_DELETE(gProceduralMaterialSystem, kMemProceduralMaterialKit);
    gProceduralMaterialSystem = nullptr;
}
