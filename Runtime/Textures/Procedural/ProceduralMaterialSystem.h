#pragma once
// The procedural-material system's least form: it takes generation requests and animated
// materials and counts them until generation itself is built. Main thread only; made by the
// procedural material's class start-up and destroyed by its clean-up.
#include <cstdint>
#include <set>

class ProceduralMaterial;

class ProceduralMaterialSystem
{
public:
    // Refuses a frozen material (false, the refusal logged); otherwise counts the request.
    bool QueueProceduralMaterial(ProceduralMaterial& material);
    // Takes only animated materials.
    void AddAnimated(ProceduralMaterial& material);
    void RemoveAnimated(ProceduralMaterial& material);

    uint32_t GetQueuedCount() const { return m_QueuedCount; }
    bool IsAnimated(const ProceduralMaterial* material) const { return m_Animated.count(material) != 0; }
    // Counts the materials constructed while the system lives.
    uint32_t NextLoadStamp() { return m_LoadCounter++; }

private:
    uint32_t m_QueuedCount = 0;
    uint32_t m_LoadCounter = 0;
    std::set<const ProceduralMaterial*> m_Animated;
};

// Null before the class start-up and after its clean-up.
ProceduralMaterialSystem* GetProceduralMaterialSystemPtr();
void CreateProceduralMaterialSystem();
void DestroyProceduralMaterialSystem();
