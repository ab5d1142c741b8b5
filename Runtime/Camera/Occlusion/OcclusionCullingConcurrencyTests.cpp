// The camera's portal query split over six jobs on four workers gives the single job's objects,
// each once, in the same order.
#include <gtest/gtest.h>

#include <vector>

#include "Content/OcclusionDataWriter.h"
#include "Runtime/Camera/Occlusion/OcclusionCullingModule.h"
#include "Runtime/Camera/Occlusion/OcclusionQueryJobs.h"
#include "Runtime/Camera/Occlusion/OcclusionRecords.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

namespace
{
// Ten rooms along z with 40 objects each and a door between neighbours, the sixth door closed.
std::vector<uint8_t> CorridorData()
{
    OcclusionDataWriter writer;
    // Room r is centred at z = 10r + 5 with half size 5, so room 0 spans 0 to 10 and neighbours
    // touch where the doors stand.
    for (int room = 0; room < 10; ++room)
        writer.AddCell(AABB{Vector3f(0.0f, 0.0f, 10.0f * float(room) + 5.0f), Vector3f(5.0f, 5.0f, 5.0f)});
    for (int object = 0; object < 400; ++object)
    {
        // Object 23 lands in room 3 at x = 23 % 7 - 3 = -1, z = 35.
        const int room = object % 10;
        writer.AddStaticObject(object, room,
                               AABB{Vector3f(float(object % 7) - 3.0f, 0.0f, 10.0f * float(room) + 5.0f),
                                    Vector3f(0.5f, 0.5f, 0.5f)});
    }
    for (int door = 0; door < 9; ++door)
        writer.AddPortal(400 + door, door, door + 1,
                         AABB{Vector3f(0.0f, 0.0f, 10.0f * float(door + 1)), Vector3f(1.0f, 2.0f, 0.5f)});
    return writer.Write();
}

std::vector<int32_t> QueryVisibleObjects(IOcclusionCulling& module, const OcclusionData* data,
                                         const SceneCullingParameters& parameters, JobQueue* queue)
{
    // Sized for every static object, since CreateVisibility takes that count as the list's
    // capacity.
    std::vector<int32_t> buffer(size_t(module.GetStaticObjectCount(data)));
    IndexList visible{buffer.data(), 0, int32_t(buffer.size())};
    OcclusionRecord record{&visible, true, module.CreateVisibility(data, buffer.data(), kMemTempJobAlloc)};
    SceneCullingParameters withRecord = parameters;
    // The parameters now point at a local record, so the jobs must be finished before this
    // function returns.
    withRecord.occlusionRecord = &record;
    JobFence fence;
    ScheduleOcclusionQueryJobs(fence, withRecord, record, queue);
    // The list and its count may be read only after the fence.
    SyncFence(fence);
    EXPECT_TRUE(record.enabled);
    // False because the object list lies in the vector above, which frees it itself.
    module.DestroyVisibility(record.visibility, false, kMemTempJobAlloc);
    return std::vector<int32_t>(buffer.begin(), buffer.begin() + visible.count);
}

TEST(OcclusionQueryJobs, SixJobsOnFourWorkersFindTheSingleJobsObjects)
{
    InitializeOcclusionCullingModule();
    IOcclusionCulling& module = *GetIOcclusionCulling();
    const std::vector<uint8_t> bytes = CorridorData();
    OcclusionData* data = module.LoadOcclusionData(bytes.data(), uint32_t(bytes.size()));
    ASSERT_NE(data, nullptr);
    std::vector<uint32_t> states(1, ~0u);
    // Doors count from 0, so bit 5 is the sixth; a set bit means open.
    states[0] &= ~(1u << 5);
    SceneCullingParameters parameters;
    // An orthographic view along +z from inside the first room that holds all ten.
    parameters.worldToClipMatrix.m_Data[0] = parameters.worldToClipMatrix.m_Data[5] = 0.1f;
    // Clip z is 0.02z - 1, which maps the corridor's 0 to 100 onto -1 to 1.
    parameters.worldToClipMatrix.m_Data[10] = 0.02f;
    parameters.worldToClipMatrix.m_Data[14] = -1.0f;
    parameters.worldToClipMatrix.m_Data[15] = 1.0f;
    parameters.position = Vector3f(0.0f, 0.0f, 1.0f);
    parameters.occlusionData = data;
    parameters.portalStates = reinterpret_cast<const PortalStates*>(states.data());

    // Without a queue this gives the reference list.
    const std::vector<int32_t> single = QueryVisibleObjects(module, data, parameters, nullptr);
    // Rooms 0-5 are reached: the sixth door (between rooms 5 and 6) is closed.
    ASSERT_EQ(single.size(), 240u);
    JobQueue queue(4, "Occlusion Job Queue", "Occlusion Worker");
    // Thread timing differs between runs, hence the repeats; comparing vectors checks the order
    // too.
    for (int round = 0; round < 20; ++round)
        EXPECT_EQ(QueryVisibleObjects(module, data, parameters, &queue), single) << "round " << round;
    // Unloading goes through the module, so it comes before the clean-up.
    module.UnloadOcclusionData(data);
    CleanupOcclusionCullingModule();
}
} // namespace
