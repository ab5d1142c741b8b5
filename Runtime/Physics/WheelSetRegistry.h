#pragma once
// Every wheel set (a body's kit vehicle) of the main scene: the list the fixed step runs the
// suspension raycasts and the vehicle update over, the queue of sets whose query filter words
// must be stamped with their index again, the raycast buffer and batch query, and the tire
// friction table. Prepared with the main scene and emptied with it (PhysicsStartup.cpp). Main
// thread; the update runs inside the fixed step before the scene steps.
#include <cstdint>
#include <vector>

#include "Host/PhysicsKit/Vehicle.h"

class Collider;

class WheelSetRegistry
{
public:
    // Room for 256 sets, the buffer for 128 raycasts and its batch query on the scene, the friction table.
    void Prepare(physicskit::Scene& scene);
    // The buffer, batch query and friction table go; the sets stay with their bodies, the lists empty.
    void Release();

    // The index of the new entry; the required raycasts are all wheels, rounded up to 4.
    int32_t RegisterWheelSet(physicskit::VehicleNoDrive* wheelSet, uint32_t wheelCount,
                             physicskit::WheelQueryResult* results);
    // Queued once until the next update.
    void MarkWheelSetDirty(uint32_t index);
    // The last set moves into the slot (queued, its body told its index); the last slot goes.
    void UnregisterWheelSet(physicskit::VehicleNoDrive* wheelSet, int32_t index);
    // Every wheel whose ground is the collider's shape: in the air, no contact actor or shape.
    void ClearWheelContactsWithShape(const Collider& collider);
    // Stamps the queued sets, grows the buffer to the required raycasts + 32 when short, then the
    // suspension raycasts and the vehicle update of every set.
    void UpdateWheelSets(float step, const physicskit::Vec3& gravity);
    // The suspension ray of every enabled wheel of every set, through the batch query.
    void CastSuspensionRays();

    const std::vector<physicskit::VehicleNoDrive*>& GetWheelSets() const { return m_WheelSets; }
    const std::vector<uint32_t>& GetDirtyQueue() const { return m_DirtyQueue; }
    bool IsDirty(uint32_t index) const;
    int32_t GetRequiredRaycasts() const { return m_RequiredRaycasts; }
    uint32_t GetRaycastCapacity() const { return uint32_t(m_RaycastBuffer.size()); }

private:
    void AllocateSuspensionRaycastBuffer(uint32_t count);
    void CreateSuspensionBatchQuery(const physicskit::Scene& scene);
    void SetDirtyBit(uint32_t index, bool value);

    physicskit::Scene* m_Scene = nullptr;
    std::vector<physicskit::VehicleNoDrive*> m_WheelSets;
    std::vector<physicskit::VehicleWheelQueryResult> m_QueryResults;
    std::vector<uint32_t> m_DirtyQueue;
    uint32_t m_DirtyBitCount = 0;
    std::vector<uint32_t> m_DirtyWords;
    // Every registered wheel; the required raycasts round it up, so sets replaced one wheel at a
    // time never leave it short.
    uint32_t m_WheelCount = 0;
    int32_t m_RequiredRaycasts = 0;
    std::vector<physicskit::RaycastQueryResult> m_RaycastBuffer;
    physicskit::BatchQuery* m_BatchQuery = nullptr;
    physicskit::VehicleFrictionPairs* m_FrictionPairs = nullptr;
};

// The module's one registry.
WheelSetRegistry& GetWheelSetRegistry();
