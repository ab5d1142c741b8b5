#pragma once
// Level-of-detail records and their per-camera selection. Each active LOD group owns one dense
// record; once per camera and frame ComputeLODs turns every record into a mask of visible levels
// and a fade value, which culling reads through the node's manager and group indices. Record 0
// is reserved (no group): its mask is always 0. Main thread only; the culling jobs only read the
// results while nothing changes them.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

class Camera;
class LODGroup;

constexpr int32_t kMaximumLODLevels = 8;

// What the selection reads comes first, so a record's first cache line holds most of it.
struct LODGroupRecord
{
    Vector3f worldReferencePoint = Vector3f::zero;
    float worldSize = 0.0f;
    // The largest LOD distance: from it on the group shows nothing.
    float cullingDistance = 0.0f;
    int32_t lodCount = 0;
    // Non-zero: this mask is shown whatever the distance.
    int32_t forcedMask = 0;
    // World size / screen-relative height of each level.
    float distances[kMaximumLODLevels] = {};
    // 0 no fade; positive: the width of the fade band ending at the level's distance; -0.0: the
    // position within the level; the two negative denormals of the animated codes.
    float fadeCodes[kMaximumLODLevels] = {};
    LODGroup* owner = nullptr;
};

// What the camera hands to the selection.
struct CameraLODInputs
{
    bool orthographic = false;
    Vector3f position = Vector3f::zero;
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
};

// One camera's selection: per record the visible-level mask and the fade (the weight of the closer
// level while two neighbours cross-fade). Owned by the manager.
struct LODResults
{
    const uint8_t* stateMasks = nullptr;
    const float* fadeValues = nullptr;
    int32_t recordCount = 0;
};

struct CameraLODState
{
    const Camera* camera = nullptr;
    double lastUpdateTime = 0.0;
    dynamic_array<uint8_t> stateMasks = dynamic_array<uint8_t>(kMemRenderer);
    dynamic_array<float> fadeValues = dynamic_array<float>(kMemRenderer);
};

// Fade code bit patterns.
constexpr uint32_t kLODFadeTreeWindPosition = 0x80000000u;
constexpr uint32_t kLODFadeFirstAnimated = 0x80000001u;
constexpr uint32_t kLODFadeLaterAnimated = 0x80000003u;

class LODManager
{
public:
    LODManager();
    ~LODManager();
    LODManager(const LODManager&) = delete;
    LODManager& operator=(const LODManager&) = delete;

    int32_t GetManagerIndex() const { return m_ManagerIndex; }

    int32_t AddLODGroup(LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    void UpdateLODGroup(int32_t index, LODGroup& group, const Vector3f& worldReferencePoint, float worldSize);
    // The last record moves into the gap; its owner learns its new index.
    void RemoveLODGroup(int32_t index);
    void SetWorldReferencePoint(int32_t index, const Vector3f& point) { m_Records[size_t(index)].worldReferencePoint = point; }
    void SetForcedMask(int32_t index, int32_t mask) { m_Records[size_t(index)].forcedMask = mask; }

    // At most once per millisecond of real time per camera (a camera's first call always selects); a
    // repeated call answers the last result.
    LODResults ComputeLODs(const CameraLODInputs& inputs, const Camera* camera, float deltaTime);
    void RemoveCamera(const Camera* camera);
    // Drops the states of cameras not updated within the cross-fade duration.
    void RemoveStaleCameras();

    // For the terrain system's managers.
    void Resize(int32_t count);
    // Back to the reserved record alone.
    void Clear();

    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    float GetCrossFadeDuration() const { return m_CrossFadeDuration; }

    int32_t GetRecordCount() const { return int32_t(m_Records.size()); }
    const LODGroupRecord& GetRecord(int32_t index) const { return m_Records[size_t(index)]; }
    size_t GetCameraStateCount() const { return m_CameraStates.size(); }

private:
    void SelectLODs(const CameraLODInputs& inputs, CameraLODState& state, float step) const;
    void RemoveCameraStateAt(size_t position);

    int32_t m_ManagerIndex;
    dynamic_array<LODGroupRecord> m_Records{kMemRenderer};
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_CrossFadeDuration = 0.5f;
    dynamic_array<CameraLODState*> m_CameraStates{kMemRenderer};
};

// The selection of one record's levels (a pure function of the record, the inputs and the entry).
void SelectGroupLOD(const LODGroupRecord& record, int32_t firstLOD, uint32_t firstBit, float relativeDistance,
                    float step, uint8_t& stateMask, float& fade);

// The process-wide manager, made by the start-up list; it feeds the quality settings' LOD bias
// and maximum LOD level while it exists.
LODManager& GetLODManager();
LODManager* GetLODManagerPtr();
void CreateLODManager();
void DestroyLODManager();

// The managers a camera selects levels for, each at its manager index: the global one, then, with
// a camera, the terrains' tree managers for it. Entries no manager takes are null; indices at or
// past capacity are left out. Answers one past the highest index filled.
int32_t CollectLODManagers(Camera* camera, LODManager** managers, int32_t capacity);

struct CullingLODSet;
// One global manager and a tree manager per terrain and camera.
constexpr int32_t kMaxCameraLODManagers = 32;

// The camera's part of a cull: every collected manager's selection for the camera into sets
// (indexed by manager index, empty where no manager is), then the stale cameras dropped. Answers
// the number of sets.
int32_t ComputeCameraLODSets(const CameraLODInputs& inputs, Camera* camera, float deltaTime, CullingLODSet* sets,
                             int32_t capacity);
// A camera going away leaves every manager.
void RemoveCameraFromLODManagers(Camera* camera);
