/*
 * Turns every LOD group's record into a mask of visible levels and a fade value per camera, by
 * comparing the group's relative distance with the distances stored for its levels. Records and
 * per-camera arrays share one index, so adding, removing or resizing changes them together.
 * ComputeLODs finds or makes the camera's state and runs the selection over it; the previous mask
 * and fade stay in that state because animated cross-fades continue from them.
 * ComputeCameraLODSets drives this for the global manager and the terrains' tree managers. The
 * global manager has to be created before the quality settings' callbacks or GetLODManager are
 * used.
 */
#include "Runtime/Camera/LODGroup/LODManager.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Runtime/Camera/LODGroup/LODGroup.h"
#include "Runtime/Camera/SceneCullingParameters.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/MachineClock.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/InitCleanupCallbacks.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Settings/QualitySettings.h"

namespace
{
// Manager indices: the lowest free one, so the first manager gets 0.
std::vector<bool> g_ManagerIndicesInUse;

// Scans for a free slot and grows the list when there is none. With 0, 1 and 2 in use and 1 given
// back by a destructor, the next manager gets 1, which keeps indices small enough for the
// fixed-size arrays of CollectLODManagers' callers.
int32_t AllocateManagerIndex()
{
    for (size_t index = 0; index < g_ManagerIndicesInUse.size(); ++index)
        if (!g_ManagerIndicesInUse[index])
        {
            g_ManagerIndicesInUse[index] = true;
            return int32_t(index);
        }
    g_ManagerIndicesInUse.push_back(true);
    return int32_t(g_ManagerIndicesInUse.size() - 1);
}

uint32_t FloatBits(float value)
{
    // Fade codes have to be compared as bits: as floats, -0.0 equals 0.0, so the tree wind code
    // could not be told from no fade.
    return std::bit_cast<uint32_t>(value);
}

bool IsAnimatedCode(float code)
{
    // The two animated patterns differ in the bit of value 2, so clearing it maps both to
    // kLODFadeFirstAnimated. The tree wind code 0x80000000 lacks the lowest bit and does not
    // match.
    return (FloatBits(code) & ~2u) == kLODFadeFirstAnimated;
}

// Two camera renders within this many seconds share one selection.
constexpr double kRepeatedRenderWindow = 0.001;

LODManager* g_LODManager = nullptr;

void SetGlobalLODBias(float bias)
{
    GetLODManager().SetLODBias(bias);
}

void SetGlobalMaximumLODLevel(int32_t level)
{
    GetLODManager().SetMaximumLODLevel(level);
}

void CreateLODManagerAtStartup(void*)
{
    CreateLODManager();
}

void DestroyLODManagerAtShutdown(void*)
{
    DestroyLODManager();
}

// The variable exists for its initializer, which registers the two callbacks during static
// initialisation.
[[maybe_unused]] const int g_LODManagerRegistration =
    RegisterInitCleanupCallbacksStatic(0, &CreateLODManagerAtStartup, &DestroyLODManagerAtShutdown, 0, nullptr);

// A change of level plays over the cross-fade duration; false when this step does not animate.
bool StepAnimatedCrossFade(float code, uint32_t bit, uint8_t& state, float& fade, float step)
{
    // Without elapsed time there is nothing to animate; the caller then shows the new level alone
    // at once.
    if (step <= 0.0f)
        return false;
    // The first animated level never fades in from a closer one. For level 0, bit >> 1 is 0, which
    // would match the empty mask of a group that was not shown.
    if (FloatBits(code) == kLODFadeLaterAnimated)
    {
        const uint32_t closer = bit >> 1;
        if (state == closer)
        {
            // The fade is the closer level's weight, so moving away starts at 1 and falls. With a
            // step of 0.25 the calls give 1, 0.75, 0.5, 0.25, and then the new level alone with
            // fade 0.
            state = uint8_t(bit | closer);
            fade = 1.0f;
            return true;
        }
        if (state == (bit | closer))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                state = uint8_t(bit);
                fade = 0.0f;
            }
            return true;
        }
    }
    // Moving closer runs the other way: this level is now the closer of the two, so its weight
    // starts at 0 and rises to 1. The mask drops bit 0, which cannot be a farther neighbour.
    const uint32_t farther = (bit << 1) & 0xFEu;
    if (state == farther)
    {
        state = uint8_t(bit | (bit << 1));
        fade = 0.0f;
        return true;
    }
    if (state == (farther | bit))
    {
        fade += step;
        if (fade >= 1.0f)
        {
            state = uint8_t(bit);
            fade = 0.0f;
        }
        return true;
    }
    // The previous mask was neither this level's neighbour nor a fade with it, as after a jump
    // over two levels or once settled, so the caller sets the level without a transition.
    return false;
}
// Inlined into the pass over the records.
inline void SelectRecordLOD(const LODGroupRecord& record, int32_t firstLOD, uint32_t firstBit, float relativeDistance,
                            float step, uint8_t& stateMask, float& fade)
{
    // A forced mask skips the distance test and culling, and overwrites the state, so a running
    // cross-fade does not resume when the force is lifted.
    if (record.forcedMask != 0)
    {
        stateMask = uint8_t(record.forcedMask);
        fade = 0.0f;
        return;
    }
    const int32_t count = record.lodCount;
    if (firstLOD >= count || relativeDistance >= record.cullingDistance)
    {
        // The count is tested first because an empty group has no last code to read. Groups
        // without animation vanish at once.
        if (count == 0 || !IsAnimatedCode(record.fadeCodes[count - 1]))
        {
            stateMask = 0;
            fade = 0.0f;
            return;
        }
        // Animated groups have fewer than 8 levels, so the bit past the last fits in the byte.
        const uint8_t past = uint8_t(1u << count);
        // The bit past the last level stands for "faded out". With 3 levels, last is 4 and past is
        // 8: the mask goes 4, then 12 while the fade falls from 1, then 8. Keeping 8 instead of 0
        // lets StepAnimatedCrossFade recognise the farther neighbour and fade the last level back
        // in when the camera returns.
        const uint8_t last = uint8_t(1u << (count - 1));
        if (step <= 0.0f)
        {
            stateMask = past;
            fade = 0.0f;
        }
        else if (stateMask == last)
        {
            stateMask = uint8_t(last | past);
            fade = 1.0f;
        }
        else if (stateMask == uint8_t(last | past))
        {
            fade -= step;
            if (fade <= 0.0f)
            {
                stateMask = past;
                fade = 0.0f;
            }
        }
        else
        {
            stateMask = past;
            fade = 0.0f;
        }
        return;
    }
    // The bit is shifted along with the index, so firstBit has to be 1 << firstLOD on entry.
    uint32_t bit = firstBit;
    for (int32_t i = firstLOD; i < count; ++i, bit <<= 1)
    {
        const float distance = record.distances[i];
        // The first level reaching beyond the relative distance wins. A distance equal to the
        // level's own already belongs to the next level.
        if (!(distance > relativeDistance))
            continue;
        const float code = record.fadeCodes[i];
        if (code > 0.0f)
        {
            // With a level distance of 10, a band of 2 and a relative distance of 9, one unit is
            // left, so this level and the next are both shown with fade 0.5.
            if (distance - relativeDistance < code)
            {
                stateMask = uint8_t(bit | (bit << 1));
                fade = (distance - relativeDistance) / code;
            }
            else
            {
                stateMask = uint8_t(bit);
                fade = 0.0f;
            }
        }
        else if (FloatBits(code) == kLODFadeTreeWindPosition)
        {
            // Level 0 begins at the world size, the distance at which the relative height is 1.
            // With a world size of 2, a level distance of 4 and a relative distance of 3, the fade
            // is (3 - 2) / (4 - 2) = 0.5.
            const float previous = i > 0 ? record.distances[i - 1] : record.worldSize;
            stateMask = uint8_t(bit);
            fade = (relativeDistance - previous) / (distance - previous);
        }
        else if (!IsAnimatedCode(code) || !StepAnimatedCrossFade(code, bit, stateMask, fade, step))
        {
            stateMask = uint8_t(bit);
            fade = 0.0f;
        }
        return;
    }
    // Reached when no level from firstLOD on extends far enough, although a skipped closer level
    // holds the largest distance and kept the culling test above from applying.
    stateMask = 0;
    fade = 0.0f;
}

} // namespace

LODManager::LODManager() : m_ManagerIndex(AllocateManagerIndex())
{
    // Takes index 0 for the reserved record, so the first group added gets index 1.
    m_Records.push_back(LODGroupRecord{});
}

LODManager::~LODManager()
{
    for (CameraLODState* state : m_CameraStates)
        KV_DELETE(state, kMemRenderer);
    g_ManagerIndicesInUse[size_t(m_ManagerIndex)] = false;
}

int32_t LODManager::AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    const int32_t index = int32_t(m_Records.size());
    m_Records.push_back(LODGroupRecord{});
    UpdateLODGroup(index, group, worldReferencePoint, worldSize);
    for (CameraLODState* state : m_CameraStates)
    {
        // An empty mask matches no neighbour in StepAnimatedCrossFade, so a new group appears at
        // its level directly instead of fading in.
        state->stateMasks.push_back(0);
        state->fadeValues.push_back(0.0f);
    }
    return index;
}

// Rewrites the record from the group's current levels. The forced mask and the cameras' masks and
// fades are left alone, so an update does not restart a cross-fade.
void LODManager::UpdateLODGroup(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize)
{
    LODGroupRecord& record = m_Records[size_t(index)];
    const std::vector<LODGroup::LOD>& lods = group.GetLODs();
    const int32_t count = std::min(int32_t(lods.size()), kMaximumLODLevels);
    record.worldReferencePoint = worldReferencePoint;
    record.worldSize = worldSize;
    record.owner = &group;
    record.lodCount = count;
    record.cullingDistance = 0.0f;

    const int32_t fadeMode = group.GetFadeMode();
    int32_t treeWindLevels = 0;
    if (fadeMode == kLODFadeModeTreeWind && count > 0)
        treeWindLevels = std::max(0, count - (group.LastLODIsBillboard() ? 2 : 1));
    bool animated = group.GetAnimateCrossFading();
    // Fading out the last level needs a mask bit past it, which eight levels leave no room for.
    // Such a group falls back to its transition widths.
    if (animated && count == kMaximumLODLevels)
    {
        char message[96];
        std::snprintf(message, sizeof(message), "Animated Cross-fading is disabled for LODGroups with %d LODs.",
                      kMaximumLODLevels);
        KV_LOG_WARNING_OBJECT(message, group.GetInstanceID());
        animated = false;
    }

    const float size = worldSize;
    for (int32_t i = 0; i < count; ++i)
    {
        const float height = lods[size_t(i)].screenRelativeHeight;
        const float distance = size / height;
        record.distances[i] = distance;
        float code = 0.0f;
        if (std::fabs(size) > 1e-6f)
        {
            if (i >= treeWindLevels && fadeMode != kLODFadeModeNone)
            {
                if (animated)
                    code = std::bit_cast<float>(i > treeWindLevels ? kLODFadeLaterAnimated : kLODFadeFirstAnimated);
                else if (lods[size_t(i)].fadeTransitionWidth > 1e-5f)
                {
                    const float previousHeight = i > 0 ? lods[size_t(i - 1)].screenRelativeHeight : 1.0f;
                    const float width = lods[size_t(i)].fadeTransitionWidth;
                    // The width is a fraction of the height range up to the previous level. With
                    // size 3, height 0.5, previous height 1 and width 0.5, the band starts at 3 /
                    // 0.75 = 4 and ends at 3 / 0.5 = 6, so the code is 2.
                    code = distance - size / (height + width * (previousHeight - height));
                }
            }
            else if (i < treeWindLevels && fadeMode == kLODFadeModeTreeWind)
                code = std::bit_cast<float>(kLODFadeTreeWindPosition);
        }
        record.fadeCodes[i] = code;
        record.cullingDistance = std::max(record.cullingDistance, distance);
    }
    // An update can lower the level count, so the entries of former levels are cleared.
    for (int32_t i = count; i < kMaximumLODLevels; ++i)
    {
        record.distances[i] = 0.0f;
        record.fadeCodes[i] = 0.0f;
    }
}

void LODManager::RemoveLODGroup(int32_t index)
{
    const size_t last = m_Records.size() - 1;
    // Must come before the copy and the pop, while the last record is still in place. Records made
    // by Resize have no owner to tell. If the removed record is itself the last, its owner is
    // handed the same index again.
    if (m_Records[last].owner != nullptr)
        m_Records[last].owner->SetLODGroupIndex(index);
    m_Records[size_t(index)] = m_Records[last];
    m_Records.pop_back();
    for (CameraLODState* state : m_CameraStates)
    {
        // The selection moves with the record, so a group in mid cross-fade continues under its
        // new index. Of 5 records, removing 2 moves entry 4 into entry 2 for each camera.
        state->stateMasks[size_t(index)] = state->stateMasks[last];
        state->fadeValues[size_t(index)] = state->fadeValues[last];
        state->stateMasks.pop_back();
        state->fadeValues.pop_back();
    }
}

LODResults LODManager::ComputeLODs(const CameraLODInputs& inputs, const Camera* camera, float deltaTime)
{
    CameraLODState* state = nullptr;
    for (CameraLODState* candidate : m_CameraStates)
        if (candidate->camera == camera)
            state = candidate;
    const bool created = state == nullptr;
    if (created)
    {
        state = KV_NEW(CameraLODState, kMemRenderer);
        state->camera = camera;
        state->stateMasks.resize(m_Records.size(), 0);
        state->fadeValues.resize(m_Records.size(), 0.0f);
        m_CameraStates.push_back(state);
    }
    const double now = GetTimeSinceStartup();
    // A new state has never selected: within the first millisecond of real time its stamp of 0
    // would otherwise hide every group from the camera's first cull.
    if (created || now - state->lastUpdateTime > kRepeatedRenderWindow)
    {
        state->lastUpdateTime = now;
        // The step is the share of the cross-fade that has passed: 0.1 seconds over a duration of
        // 0.5 gives 0.2.
        SelectLODs(inputs, *state, deltaTime / m_CrossFadeDuration);
    }
    // The pointers lead into the state's own arrays, so they hold until a record is added or
    // removed, the manager is resized or this camera's state is dropped.
    return LODResults{state->stateMasks.data(), state->fadeValues.data(), int32_t(m_Records.size())};
}

void LODManager::SelectLODs(const CameraLODInputs& inputs, CameraLODState& state, float step) const
{
    state.fadeValues[0] = 0.0f;
    // Scales distance so that it compares with world size / height. A field of view of 90 degrees
    // gives 2 * tan(45) = 2, so a group 10 units away has relative distance 20. In orthographic
    // views distance does not matter and all groups share one value.
    float factor = inputs.orthographic ? 2.0f * inputs.orthographicSize
                                       : 2.0f * std::tan(inputs.fieldOfView * 3.1415927f / 360.0f);
    // A bias of 2 halves the relative distance, so levels hold out to twice the real distance.
    factor /= m_LODBias;
    // The clamp keeps the shift within the byte. Above 7, firstLOD is at least any record's level
    // count, so SelectRecordLOD takes its culled path and does not use the bit.
    const uint32_t firstBit = m_MaximumLODLevel > 7 ? 128u : (1u << std::max(m_MaximumLODLevel, 0));
    const float squaredFactor = factor * factor;
    uint8_t* masks = state.stateMasks.data();
    float* fades = state.fadeValues.data();
    const size_t count = m_Records.size();
    for (size_t j = 1; j < count; ++j)
    {
        const LODGroupRecord& record = m_Records[j];
        const float relativeDistance =
            inputs.orthographic ? factor
                                : std::sqrt(squaredFactor * SqrMagnitude(record.worldReferencePoint - inputs.position));
        SelectRecordLOD(record, m_MaximumLODLevel, firstBit, relativeDistance, step, masks[j], fades[j]);
    }
}

void SelectGroupLOD(const LODGroupRecord& record, int32_t firstLOD, uint32_t firstBit, float relativeDistance,
                    float step, uint8_t& stateMask, float& fade)
{
    SelectRecordLOD(record, firstLOD, firstBit, relativeDistance, step, stateMask, fade);
}

// Fills the gap with the last state, so the order of states changes and the caller has to look at
// the same position again.
void LODManager::RemoveCameraStateAt(size_t position)
{
    KV_DELETE(m_CameraStates[position], kMemRenderer);
    m_CameraStates[position] = m_CameraStates.back();
    m_CameraStates.pop_back();
}

void LODManager::RemoveCamera(const Camera* camera)
{
    for (size_t position = 0; position < m_CameraStates.size(); ++position)
        if (m_CameraStates[position]->camera == camera)
        {
            RemoveCameraStateAt(position);
            return;
        }
}

void LODManager::RemoveStaleCameras()
{
    const double now = GetTimeSinceStartup();
    for (size_t position = 0; position < m_CameraStates.size();)
    {
        if (now - m_CameraStates[position]->lastUpdateTime > double(m_CrossFadeDuration))
            RemoveCameraStateAt(position);
        else
            ++position;
    }
}

void LODManager::Resize(int32_t count)
{
    // At least one record remains, because SelectLODs writes the reserved entry without checking.
    const size_t records = size_t(std::max(count, 1));
    m_Records.resize(records, LODGroupRecord{});
    for (CameraLODState* state : m_CameraStates)
    {
        state->stateMasks.resize(records, 0);
        state->fadeValues.resize(records, 0.0f);
    }
}

void LODManager::Clear()
{
    Resize(1);
}

LODManager& GetLODManager()
{
    return *g_LODManager;
}

LODManager* GetLODManagerPtr()
{
    return g_LODManager;
}

void CreateLODManager()
{
    if (g_LODManager != nullptr)
        return;
    g_LODManager = KV_NEW(LODManager, kMemRenderer);
    // Reads the current targets first so that the other callbacks in the set are kept. The manager
    // is already in place, since both callbacks dereference it.
    QualityTargets targets = GetQualityTargets();
    targets.setLODBias = &SetGlobalLODBias;
    targets.setMaximumLODLevel = &SetGlobalMaximumLODLevel;
    SetQualityTargets(targets);
}

void DestroyLODManager()
{
    if (g_LODManager == nullptr)
        return;
    // The callbacks are withdrawn before the manager is deleted, so a quality change cannot reach
    // it afterwards.
    QualityTargets targets = GetQualityTargets();
    targets.setLODBias = nullptr;
    targets.setMaximumLODLevel = nullptr;
    SetQualityTargets(targets);
    KV_DELETE(g_LODManager, kMemRenderer);
    g_LODManager = nullptr;
}

int32_t CollectLODManagers(Camera* camera, LODManager** managers, int32_t capacity)
{
    std::fill(managers, managers + std::max(capacity, 0), nullptr);
    if (g_LODManager != nullptr)
    {
        const int32_t index = g_LODManager->GetManagerIndex();
        if (index >= 0 && index < capacity)
            managers[index] = g_LODManager;
    }
    // The tree managers exist only once the terrains' cull made this camera's tree renderers.
    if (camera != nullptr)
        if (ITerrainManager* terrains = GetITerrainManager())
            terrains->CollectTreeLODGroups(*camera, managers, capacity);
    // Trims empty entries at the end but leaves gaps: managers at 0 and 3 give a count of 4, with
    // nulls at 1 and 2 that callers have to skip.
    int32_t count = std::max(capacity, 0);
    while (count > 0 && managers[count - 1] == nullptr)
        --count;
    return count;
}

int32_t ComputeCameraLODSets(const CameraLODInputs& inputs, Camera* camera, float deltaTime, CullingLODSet* sets,
                             int32_t capacity)
{
    LODManager* managers[kMaxCameraLODManagers];
    const int32_t count = CollectLODManagers(camera, managers, std::min(capacity, kMaxCameraLODManagers));
    for (int32_t index = 0; index < count; ++index)
    {
        sets[index] = CullingLODSet{};
        if (managers[index] == nullptr)
            continue;
        const LODResults results = managers[index]->ComputeLODs(inputs, camera, deltaTime);
        sets[index] = CullingLODSet{results.stateMasks, results.recordCount, results.fadeValues};
        // Comes after ComputeLODs, which leaves this camera's stamp at most about a millisecond
        // old, so the state behind the pointers just stored in the set is not dropped.
        managers[index]->RemoveStaleCameras();
    }
    return count;
}

void RemoveCameraFromLODManagers(Camera* camera)
{
    LODManager* managers[kMaxCameraLODManagers];
    // Collecting passes the camera on to the terrains by reference, so this has to run while the
    // camera still exists.
    const int32_t count = CollectLODManagers(camera, managers, kMaxCameraLODManagers);
    for (int32_t index = 0; index < count; ++index)
        if (managers[index] != nullptr)
            managers[index]->RemoveCamera(camera);
}
