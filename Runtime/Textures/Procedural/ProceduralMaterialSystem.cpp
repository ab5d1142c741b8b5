#include "Runtime/Textures/Procedural/ProceduralMaterialSystem.h"

#include <string>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Textures/Procedural/ProceduralMaterial.h"

namespace
{
ProceduralMaterialSystem* gProceduralMaterialSystem = nullptr;
}

ProceduralMaterialSystem::ProceduralMaterialSystem()
{
    namespace kit = ProceduralMaterialKit;
    if (kit::ContextInit(&m_EngineContext, this, kit::kEngineApiVersion) != kit::kOk)
    {
        KV_LOG_ERROR("Could not initialize the procedural material engine");
        m_EngineContext = nullptr;
        return;
    }
    kit::ContextSetCallback(m_EngineContext, kit::kCallbackMalloc, reinterpret_cast<void*>(&OnMalloc));
    kit::ContextSetCallback(m_EngineContext, kit::kCallbackFree, reinterpret_cast<void*>(&OnFree));
}

ProceduralMaterialSystem::~ProceduralMaterialSystem()
{
    if (m_EngineContext)
        ProceduralMaterialKit::ContextRelease(m_EngineContext);
}

void ProceduralMaterialSystem::SetCurrentImages(const ProceduralImageMap& images)
{
    if (&images != &m_CurrentImages)
        m_CurrentImages = images;
}

void ProceduralMaterialSystem::ForgetHandle(ProceduralMaterialLinkedData* linkedData)
{
    ProceduralMaterialLinkedData* expected = linkedData;
    m_BudgetHolder.compare_exchange_strong(expected, nullptr);
}

void ProceduralMaterialSystem::ReleaseHandle(ProceduralMaterialKit::Handle* handle)
{
    if (handle)
        ProceduralMaterialKit::HandleRelease(handle);
}

void* ProceduralMaterialSystem::OnMalloc(size_t bytes, size_t alignment)
{
    void* block = KV_MALLOC_NULL(kMemProceduralMaterialKit, bytes, int32_t(alignment));
    if (!block)
        KV_LOG_ERROR(FormatString("Could not allocate %d bytes in OnMalloc (ProceduralMaterialSystem)", int32_t(bytes)));
    return block;
}

void ProceduralMaterialSystem::OnFree(void* block)
{
    KV_FREE(kMemProceduralMaterialKit, block);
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
