#pragma once
// NavMeshAreas (class 126, manager slot 15): the project's 32 navigation areas, each a name and
// a traversal cost. Polygons and off-mesh connections carry an area index; agents copy all 32
// costs into their query filter. Read-only after loading. Main thread.
#include <cstdint>
#include <string>

#include "Runtime/Core/GameManagers/GameManager.h"

class ClassRegistry;

struct NavMeshAreaData
{
    std::string name;
    float cost = 1.0f;

    static const char* GetTypeString() { return "NavMeshAreaData"; }
    // Also the stored layout of the tests' area lists.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Align();
        transfer.Transfer(cost, "cost");
    }
};

class NavMeshAreas : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(NavMeshAreas, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr uint32_t kAreaCount = 32;
    static constexpr uint32_t kNotWalkableArea = 1;

    NavMeshAreas(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Areas 0, 1 and 2 become "Walkable" (1), "Not Walkable" (1) and "Jump" (2); every other
    // area costs 1 and keeps its name.
    void Reset() override;

    // The cost of the area; an index of 32 or more logs "Index out of bounds" and gives 0.
    float GetAreaCost(uint32_t index) const;
    const NavMeshAreaData& GetArea(uint32_t index) const { return m_Areas[index < kAreaCount ? index : 0]; }
    void SetArea(uint32_t index, const char* name, float cost);

protected:
    ~NavMeshAreas() override = default;

private:
    NavMeshAreaData m_Areas[kAreaCount];
};

// The manager in slot 15; null when none is loaded.
NavMeshAreas* GetNavMeshAreas();
