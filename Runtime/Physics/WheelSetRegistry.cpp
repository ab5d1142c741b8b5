/*
 * Keeps wheel sets in a dense array whose slot numbers double as their identity. The slot plus one
 * is stamped into the query filter data of the body's shapes and of the wheels, and the suspension
 * pre-filter uses it to pass over a wheel's own chassis. Registering a set, or moving one into a
 * freed slot, only queues the slot. The update first works off that queue, then enlarges the
 * raycast buffer if needed, casts the rays and runs the vehicle update, so rays meet current
 * stamps. The set list and the result list run in parallel and must change together.
 */
#include "Runtime/Physics/WheelSetRegistry.h"

#include <algorithm>

#include "Host/PhysicsKit/Foundation.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Physics/CollisionFilter.h"
#include "Runtime/Physics/Rigidbody.h"

namespace
{
// A multiple of 32, so the dirty bits fill whole words: 256 / 32 = 8.
constexpr uint32_t kPreparedWheelSets = 256;
constexpr uint32_t kPreparedRaycasts = 128;
constexpr uint32_t kRaycastHeadroom = 32;

// Keeps the low 16 bits and puts the slot plus one in the high 16, which leaves 0 for shapes in no
// set. With word2 0x10 and index 1 the result is 0x20010.
uint32_t StampWheelSet(uint32_t word2, uint32_t index)
{
    return (word2 & 0xFFFFu) | ((index + 1) << 16);
}
} // namespace

void WheelSetRegistry::Prepare(physicskit::Scene& scene)
{
    m_Scene = &scene;
    m_WheelSets.reserve(kPreparedWheelSets);
    m_QueryResults.reserve(kPreparedWheelSets);
    m_DirtyQueue.reserve(kPreparedWheelSets);
    // Bits past an old end are clear; the words kept are copied over.
    m_DirtyWords.resize(kPreparedWheelSets / 32, 0u);
    // Trims the last partly used word to the old bit count: 40 old bits leave word 1 masked with
    // 0xFF. A multiple of 32 has no partial word, and after Release the count is 0.
    if (m_DirtyBitCount > 0 && m_DirtyBitCount < kPreparedWheelSets && (m_DirtyBitCount % 32) != 0)
        m_DirtyWords[m_DirtyBitCount / 32] &= (1u << (m_DirtyBitCount % 32)) - 1u;
    m_DirtyBitCount = kPreparedWheelSets;
    m_WheelCount = 0;
    m_RequiredRaycasts = 0;
    // The buffer comes first because the batch query takes its address and size.
    AllocateSuspensionRaycastBuffer(kPreparedRaycasts);
    CreateSuspensionBatchQuery(scene);
    m_FrictionPairs = physicskit::GetFoundation()->create<physicskit::VehicleFrictionPairs>("VehicleFrictionPairs");
    if (m_FrictionPairs)
        m_FrictionPairs->setup(1, 1);
}

void WheelSetRegistry::Release()
{
    // Swapping with an empty vector gives the memory back, which clear() would not do.
    std::vector<physicskit::RaycastQueryResult>().swap(m_RaycastBuffer);
    if (m_BatchQuery)
        m_BatchQuery->release();
    m_BatchQuery = nullptr;
    if (m_FrictionPairs)
        physicskit::GetFoundation()->destroy(m_FrictionPairs);
    m_FrictionPairs = nullptr;
    // The sets stay with their bodies; the lists keep their storage.
    m_WheelSets.clear();
    m_QueryResults.clear();
    m_DirtyQueue.clear();
    std::vector<uint32_t>().swap(m_DirtyWords);
    // With the count at 0, IsDirty answers false before it would index the freed words.
    m_DirtyBitCount = 0;
    m_WheelCount = 0;
    m_RequiredRaycasts = 0;
    m_Scene = nullptr;
}

void WheelSetRegistry::AllocateSuspensionRaycastBuffer(uint32_t count)
{
    // The storage moves, so a batch query made over the former buffer has to be made again
    // afterwards.
    std::vector<physicskit::RaycastQueryResult>(count).swap(m_RaycastBuffer);
}

void WheelSetRegistry::CreateSuspensionBatchQuery(const physicskit::Scene& scene)
{
    physicskit::BatchQueryDesc desc;
    desc.userRaycastResultBuffer = m_RaycastBuffer.data();
    desc.raycastCapacity = uint32_t(m_RaycastBuffer.size());
    desc.preFilterShader = &WheelSuspensionPreFilter;
    m_BatchQuery = physicskit::CreateBatchQuery(scene, desc);
}

bool WheelSetRegistry::IsDirty(uint32_t index) const
{
    return index < m_DirtyBitCount && (m_DirtyWords[index / 32] & (1u << (index % 32))) != 0;
}

void WheelSetRegistry::SetDirtyBit(uint32_t index, bool value)
{
    // A bit past the end already reads as clear, so only setting one grows the words: index 256
    // gives 257 bits and (257 + 31) / 32 = 9 words.
    if (index >= m_DirtyBitCount)
    {
        if (!value)
            return;
        m_DirtyBitCount = index + 1;
        m_DirtyWords.resize((m_DirtyBitCount + 31) / 32, 0u);
    }
    uint32_t& word = m_DirtyWords[index / 32];
    word = value ? (word | (1u << (index % 32))) : (word & ~(1u << (index % 32)));
}

int32_t WheelSetRegistry::RegisterWheelSet(physicskit::VehicleNoDrive* wheelSet, uint32_t wheelCount,
                                           physicskit::WheelQueryResult* results)
{
    m_WheelCount += wheelCount;
    // Adding 3 and dropping the low two bits rounds up to a multiple of 4: 11 wheels give 14 & ~3
    // = 12, and 0 stays 0.
    m_RequiredRaycasts = int32_t((m_WheelCount + 3) & ~3u);
    const uint32_t index = uint32_t(m_WheelSets.size());
    m_WheelSets.push_back(wheelSet);
    // Only the pointer is kept, so the caller's result array must stay in place until the set is
    // unregistered.
    m_QueryResults.push_back({results, wheelCount});
    MarkWheelSetDirty(index);
    return int32_t(index);
}

void WheelSetRegistry::MarkWheelSetDirty(uint32_t index)
{
    if (IsDirty(index))
        return;
    m_DirtyQueue.push_back(index);
    SetDirtyBit(index, true);
}

void WheelSetRegistry::UnregisterWheelSet(physicskit::VehicleNoDrive* wheelSet, int32_t index)
{
    // The slot must still hold this very set, so a stale index cannot remove another body's entry.
    if (index < 0 || size_t(index) >= m_WheelSets.size() || m_WheelSets[size_t(index)] != wheelSet)
        return;
    // The count is read before the last record overwrites this slot, and the min keeps the
    // unsigned total from wrapping below 0.
    m_WheelCount -= std::min(m_WheelCount, m_QueryResults[size_t(index)].nbWheelQueryResults);
    m_RequiredRaycasts = int32_t((m_WheelCount + 3) & ~3u);
    const uint32_t last = uint32_t(m_WheelSets.size() - 1);
    if (uint32_t(index) < last)
    {
        m_WheelSets[size_t(index)] = m_WheelSets[last];
        // The moved set's shapes and wheels still carry the stamp of its old slot until the next
        // update.
        MarkWheelSetDirty(uint32_t(index));
        if (physicskit::RigidDynamic* actor = m_WheelSets[size_t(index)]->getRigidDynamicActor())
            if (Rigidbody* body = static_cast<Rigidbody*>(actor->userData))
                body->SetWheelSetIndex(index);
        m_QueryResults[size_t(index)] = m_QueryResults[last];
        m_QueryResults[last] = {};
    }
    // The old last index may remain in the queue; with its bit clear, the update passes over it.
    SetDirtyBit(last, false);
    m_WheelSets.pop_back();
    m_QueryResults.pop_back();
}

void WheelSetRegistry::ClearWheelContactsWithShape(const Collider& collider)
{
    const physicskit::Shape* shape = collider.GetShape();
    if (!shape)
        return;
    for (const physicskit::VehicleWheelQueryResult& record : m_QueryResults)
        for (uint32_t wheel = 0; wheel < record.nbWheelQueryResults; ++wheel)
        {
            physicskit::WheelQueryResult& result = record.wheelQueryResults[wheel];
            if (result.tireContactShape != shape)
                continue;
            // Written through the pointer given at registration, so the body sees the change at
            // once.
            result.isInAir = true;
            result.tireContactActor = nullptr;
            result.tireContactShape = nullptr;
        }
    // The set's last ray may hold it too: it is not read again before the next raycast.
    for (physicskit::VehicleNoDrive* wheelSet : m_WheelSets)
        wheelSet->forgetContactShape(*shape);
}

void WheelSetRegistry::UpdateWheelSets(float step, const physicskit::Vec3& gravity)
{
    for (uint32_t index : m_DirtyQueue)
    {
        // Skips slots that were freed after queueing, and the second entry of a slot that was
        // freed and filled again before this update.
        if (!IsDirty(index) || index >= m_WheelSets.size())
            continue;
        SetDirtyBit(index, false);
        physicskit::VehicleNoDrive& wheelSet = *m_WheelSets[index];
        if (physicskit::RigidDynamic* actor = wheelSet.getRigidDynamicActor())
        {
            physicskit::Shape* shapes[8];
            // Shapes are fetched through a fixed array of 8, so 20 shapes come as 8, 8 and 4.
            for (uint32_t start = 0; start < actor->getNbShapes(); start += 8)
            {
                const uint32_t count = actor->getShapes(shapes, 8, start);
                for (uint32_t i = 0; i < count; ++i)
                {
                    physicskit::FilterData data = shapes[i]->getQueryFilterData();
                    data.word2 = StampWheelSet(data.word2, index);
                    shapes[i]->setQueryFilterData(data);
                }
            }
        }
        physicskit::VehicleWheelsSimData& sim = wheelSet.mWheelsSimData;
        for (uint32_t wheel = 0; wheel < sim.getNbWheels(); ++wheel)
        {
            // The wheels get the same stamp as the shapes, since a ray ignores its own chassis by
            // comparing the two.
            physicskit::FilterData data = sim.getSceneQueryFilterData(wheel);
            data.word2 = StampWheelSet(data.word2, index);
            sim.setSceneQueryFilterData(wheel, data);
        }
    }
    m_DirtyQueue.clear();
    std::fill(m_DirtyWords.begin(), m_DirtyWords.end(), 0u);
    if (!m_Scene)
        return;
    if (m_RequiredRaycasts > int32_t(m_RaycastBuffer.size()))
    {
        // The query points into the buffer, so it is released before the buffer is replaced. A
        // need of 140 gives 172 entries.
        if (m_BatchQuery)
            m_BatchQuery->release();
        AllocateSuspensionRaycastBuffer(uint32_t(m_RequiredRaycasts) + kRaycastHeadroom);
        CreateSuspensionBatchQuery(*m_Scene);
    }
    if (m_WheelSets.empty() || !m_BatchQuery || !m_FrictionPairs)
        return;
    CastSuspensionRays();
    physicskit::VehicleUpdates(step, gravity, *m_FrictionPairs, uint32_t(m_WheelSets.size()), m_WheelSets.data(),
                               m_QueryResults.data());
}

void WheelSetRegistry::CastSuspensionRays()
{
    if (m_BatchQuery && !m_WheelSets.empty())
        physicskit::VehicleSuspensionRaycasts(*m_BatchQuery, uint32_t(m_WheelSets.size()), m_WheelSets.data());
}
