#pragma once
// Billboard drawing, shared by billboard renderers and the terrain's tree billboards: the vertices
// of cut-out shapes that the vertex shader turns towards the camera, written one billboard at a
// time into a dynamic-buffer chunk, or many at once by geometry jobs with one draw per asset; and
// the per-camera billboard vectors with the "BILLBOARD_FACE_CAMERA_POS" keyword. Main thread,
// apart from the jobs, which read the batch and the assets' data through references taken before
// they were scheduled.
#include <cstdint>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Shaders/ShaderKeywords.h"

class SharedBillboardData;
class ShaderPropertySheet;
struct ChannelAssignments;

// 36 bytes: the instance's position, the asset corner, and the instance's width scale, height
// scale, rotation and extra value (position, first and a four-wide second texture coordinate).
struct BillboardVertex
{
    Vector3f position;
    Vector2f corner;
    float widthScale;
    float heightScale;
    float rotation;
    float extra;
};
static_assert(sizeof(BillboardVertex) == 36);

inline constexpr uint32_t kBillboardChannelMask = 0x19;
// 2 pi as the billboard shaders take it.
inline constexpr float kBillboardTwoPi = 6.2831855f;
// Shaders know this many texture rectangles; an asset's further ones are not passed on.
inline constexpr int32_t kMaxBillboardImageTexCoords = 16;
// Instances a geometry job of a batch writes, at the least.
inline constexpr uint32_t kBillboardInstancesPerJob = 512;

struct BillboardInstance
{
    const SharedBillboardData* data = nullptr;
    Vector3f position;
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    float rotation = 0.0f;
    float extra = 0.0f;
};

// The instances of one batch render operation; jobs keep it alive through its count.
class BillboardBatch : public ThreadSharedObject
{
public:
    void Release() { ThreadSharedObject::Release(kMemTempJobAlloc); }
    dynamic_array<BillboardInstance> instances{kMemTempJobAlloc};

protected:
    ~BillboardBatch() override = default;
};

// Writes instances first .. end - 1 of one group: each instance's indices are the data's, plus
// its base vertex counted from the group's first instance.
void BuildBillboardGeometry(uint8_t* vertices, uint16_t* indices, const SharedBillboardData& data,
                            const BillboardInstance* instances, uint32_t groupStart, uint32_t first, uint32_t end);

// One billboard at the origin of the current world matrix; nothing for a scale of 0 or less or
// when no chunk can be had.
void DrawBillboard(const ChannelAssignments& channels, const SharedBillboardData& data, float widthScale,
                   float heightScale, float rotation, float extra);

// The batch being filled: begun, filled and drawn within one batch render operation.
void BeginBillboardBatch(uint32_t capacity);
// False, adding nothing, for a scale of 0 or less (or without a begun batch).
bool AddBillboardToBatch(const SharedBillboardData& data, const Vector3f& position, float widthScale,
                         float heightScale, float rotation, float extra);
// The batch being filled; null outside a batch render operation.
const BillboardBatch* GetCurrentBillboardBatch();
// Draws the batch with one draw per group of instances sharing an asset (a group larger than
// 65536 vertices is drawn in runs that fit 16-bit indices) and releases it.
void DrawBillboardBatch(const ChannelAssignments& channels);

// "kolvi_BillboardInfo", "kolvi_BillboardSize" and the first 16 texture rectangles.
void SetBillboardShaderProperties(ShaderPropertySheet& sheet, const SharedBillboardData& data);

// The camera's horizontal tangent and normal and its position with the heading angle, from its
// world-to-camera matrix (the light's view in a shadow pass), and the face-camera keyword.
void SetBillboardCameraParams(ShaderKeywordSet& keywords, BuiltinValuesBlock& builtins, bool faceCameraPosition,
                              const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);

// Puts the billboard vectors and keyword back as they were on creation, once Set changed them.
class BillboardCameraParamsScope
{
public:
    BillboardCameraParamsScope(ShaderKeywordSet& keywords, BuiltinValuesBlock& builtins);
    ~BillboardCameraParamsScope();
    BillboardCameraParamsScope(const BillboardCameraParamsScope&) = delete;
    BillboardCameraParamsScope& operator=(const BillboardCameraParamsScope&) = delete;
    void Set(bool faceCameraPosition, const Matrix4x4f& worldToCamera, const Vector3f& cameraPosition);

private:
    ShaderKeywordSet& m_Keywords;
    BuiltinValuesBlock& m_Builtins;
    Vector4Values m_Saved[3];
    bool m_SavedKeyword;
    bool m_Changed = false;
};
