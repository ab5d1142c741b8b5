#pragma once
// Culling groups: script-owned sets of bounding spheres whose visibility from one target camera
// and whose distance band from a reference point every cull of that camera recomputes, on job
// workers; the state changes then go to the script object as events, on the main thread.
//
// Culling groups, bound to their script objects' addresses, in the manager's list of live groups
// (RemoveGroup moves the last group into the hole; DisposeCullingGroup takes a group out and frees
// it). Each camera cull (CullAndSendEvents, after the scene cull) deals every group's spheres out
// in batches of at least 256 to the workers: for the group's target camera the visible bit (bit 7)
// from the packed culling planes and then, with occlusion in force, the occlusion buffer; the
// distance band (bits 0-6) as the number of stored thresholds strictly below |centre - reference|^2
// - radius^2 (a group without thresholds stays in band 0); spheres past the last band forced
// invisible unless the group keeps them. Another camera's cull clears the visible bits and sends
// nothing. Events go in two passes per target group, the spheres now visible first, to the event
// hook (SetCullingGroupEventHook), which the scripting bindings install at start-up to call
// "CullingGroup.SendEvents"; the hook runs for both passes even when a pass is empty. Spheres stay
// the caller's memory.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Objects/ScriptingTwin.h"

class CullResults;
class Transform;
struct SceneCullingParameters;

// State byte: bit 7 visible, bits 0-6 the distance band (0 nearer than the first threshold).
constexpr uint8_t kCullingGroupVisibleBit = 0x80;
constexpr uint8_t kCullingGroupBandMask = 0x7F;

// What the script receives, 8 bytes.
struct CullingGroupEvent
{
    int32_t index;
    uint8_t previousState;
    uint8_t currentState;
    uint8_t padding[2];
};
static_assert(sizeof(CullingGroupEvent) == 8);

// Receives each group's events, twice per cull of its target camera (a pass may have none).
using CullingGroupEventHook = void (*)(ScriptingObjectPtr scriptObject, const CullingGroupEvent* events,
                                       int32_t count);
void SetCullingGroupEventHook(CullingGroupEventHook hook);

class CullingGroup
{
public:
    explicit CullingGroup(ScriptingObjectPtr scriptObject) : m_ScriptObject(scriptObject) {}

    ScriptingObjectPtr GetScriptObject() const { return m_ScriptObject; }
    // The position in the manager's list, -1 when not in it.
    int32_t GetIndex() const { return m_Index; }

    // The only camera (by instance identifier) whose culls update visibility.
    int32_t GetTargetCamera() const { return m_TargetCamera; }
    void SetTargetCamera(int32_t cameraInstanceID) { m_TargetCamera = cameraInstanceID; }
    // The spheres (x, y, z, radius) stay the caller's; count of them in use. The states of
    // spheres beyond the old count start at 0.
    void SetBoundingSpheres(const Vector4f* spheres, uint32_t count);
    uint32_t GetSphereCount() const { return m_SphereCount; }
    const Vector4f* GetSpheres() const { return m_Spheres; }
    void SetReferencePoint(const Vector3f& point) { m_ReferencePoint = point; }
    // When it resolves its world position replaces the reference point.
    void SetReferenceTransform(PPtr<Transform> transform) { m_ReferenceTransform = transform; }
    Vector3f GetReferencePosition() const;
    // Thresholds are compared with |centre - reference|^2 - radius^2 as stored; none: no bands.
    void SetBandThresholds(const float* thresholds, uint32_t count);
    uint32_t GetBandCount() const { return uint32_t(m_BandThresholds.size()); }
    const Vector4f* GetBandThresholds() const { return m_BandThresholds.data(); }
    // False: spheres beyond the last band are forced invisible.
    void SetKeepBeyondLastBand(bool keep) { m_KeepBeyondLastBand = keep; }
    bool GetKeepBeyondLastBand() const { return m_KeepBeyondLastBand; }

    const uint8_t* GetCurrentStates() const { return m_CurrentStates.data(); }
    uint8_t* GetCurrentStates() { return m_CurrentStates.data(); }
    const uint8_t* GetPreviousStates() const { return m_PreviousStates.data(); }

    // The two passes of events: spheres now visible first, then every other change.
    void SendEvents(CullingGroupEventHook hook, dynamic_array<CullingGroupEvent>& scratch);

private:
    friend class CullingGroupManager;
    ScriptingObjectPtr m_ScriptObject;
    int32_t m_Index = -1;
    int32_t m_TargetCamera = 0;
    const Vector4f* m_Spheres = nullptr;
    uint32_t m_SphereCount = 0;
    dynamic_array<uint8_t> m_CurrentStates = dynamic_array<uint8_t>(kMemCulling);
    dynamic_array<uint8_t> m_PreviousStates = dynamic_array<uint8_t>(kMemCulling);
    Vector3f m_ReferencePoint = Vector3f::zero;
    PPtr<Transform> m_ReferenceTransform;
    // Each threshold four times over, for four-wide comparison.
    dynamic_array<Vector4f> m_BandThresholds = dynamic_array<Vector4f>(kMemCulling);
    bool m_KeepBeyondLastBand = false;
};

class CullingGroupManager
{
public:
    void AddGroup(CullingGroup& group);
    // The last group moves into the removed one's place.
    void RemoveGroup(CullingGroup& group);
    size_t GetGroupCount() const { return m_Groups.size(); }

    // A camera's cull, main thread: every group's spheres on the queue's workers (inline without a
    // queue) after the dependency, then the events of the groups targeting this camera. Groups of
    // other cameras lose their visible bits and get no events.
    void CullAndSendEvents(const SceneCullingParameters& parameters, int32_t cameraInstanceID,
                           const CullResults& results, JobFence dependency, JobQueue* queue = GetJobQueue());

private:
    std::vector<CullingGroup*> m_Groups;
};

CullingGroupManager& GetCullingGroupManager();

// A new group bound to the script object, in the manager's list.
CullingGroup* CreateCullingGroup(ScriptingObjectPtr scriptObject);
// Takes the group out of the manager's list and frees it; null does nothing.
void DisposeCullingGroup(CullingGroup* group);
