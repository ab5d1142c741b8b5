#pragma once
// The procedural-material system's least form: it takes generation requests and animated
// materials and counts them until generation itself is built, and owns the kit's engine context
// that linked data is run with. Made by the procedural material's class start-up and destroyed by
// its clean-up; requests and animated materials are main-thread state, the engine context and the
// current images belong to the generation thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>

#include "Host/ProceduralMaterialKit/ProceduralMaterialKit.h"

class ProceduralMaterial;
class ProceduralMaterialLinkedData;

// Generated or cached images by output texture instance identifier.
using ProceduralImageMap = std::map<int32_t, ProceduralMaterialKit::ImageData>;

class ProceduralMaterialSystem
{
public:
    ProceduralMaterialSystem();
    ~ProceduralMaterialSystem();
    ProceduralMaterialSystem(const ProceduralMaterialSystem&) = delete;
    ProceduralMaterialSystem& operator=(const ProceduralMaterialSystem&) = delete;

    // Refuses a frozen material (false, the refusal logged); otherwise counts the request.
    bool QueueProceduralMaterial(ProceduralMaterial& material);
    // Takes only animated materials.
    void AddAnimated(ProceduralMaterial& material);
    void RemoveAnimated(ProceduralMaterial& material);

    uint32_t GetQueuedCount() const { return m_QueuedCount; }
    bool IsAnimated(const ProceduralMaterial* material) const { return m_Animated.count(material) != 0; }
    // Counts the materials constructed while the system lives.
    uint32_t NextLoadStamp() { return m_LoadCounter++; }

    // Null when the kit refused the context.
    ProceduralMaterialKit::Context* GetEngineContext() const { return m_EngineContext; }
    // Replaces the current images by a copy of the map (nothing for the map itself).
    void SetCurrentImages(const ProceduralImageMap& images);
    ProceduralImageMap& GetCurrentImages() { return m_CurrentImages; }

    // The linked data whose engine handle has the working memory budget.
    ProceduralMaterialLinkedData* GetBudgetHolder() const { return m_BudgetHolder.load(); }
    void SetBudgetHolder(ProceduralMaterialLinkedData* linkedData) { m_BudgetHolder.store(linkedData); }
    // Stops treating the linked data as the budget holder.
    void ForgetHandle(ProceduralMaterialLinkedData* linkedData);
    // Releases an engine handle of this system's context.
    void ReleaseHandle(ProceduralMaterialKit::Handle* handle);

    // The engine's allocation callbacks: blocks of the procedural label, null (logged) when short.
    static void* OnMalloc(size_t bytes, size_t alignment);
    static void OnFree(void* block);

private:
    uint32_t m_QueuedCount = 0;
    uint32_t m_LoadCounter = 0;
    std::set<const ProceduralMaterial*> m_Animated;
    ProceduralMaterialKit::Context* m_EngineContext = nullptr;
    ProceduralImageMap m_CurrentImages;
    std::atomic<ProceduralMaterialLinkedData*> m_BudgetHolder{nullptr};
};

// Null before the class start-up and after its clean-up.
ProceduralMaterialSystem* GetProceduralMaterialSystemPtr();
void CreateProceduralMaterialSystem();
void DestroyProceduralMaterialSystem();
