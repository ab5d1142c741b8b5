#pragma once
// Projector (class 119): casts its material onto the renderers a camera sees inside its own
// frustum, as a render-queue hook of the camera manager. Main thread only.
#include <cstdint>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/BitField.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Objects/PPtr.h"

class Material;

// The matrices of one draw of a projector's material.
struct ProjectorRenderData
{
    // After the division by w, x and y run 0..1 across the frustum.
    Matrix4x4f textureMatrix;
    // x = local depth / far.
    Matrix4x4f distanceMatrix;
    // x = (local depth - near) / (far - near).
    Matrix4x4f clipMatrix;
    // For culling.
    Matrix4x4f viewProjection;
    Material* material = nullptr;
    int32_t subShaderIndex = 0;
    int32_t passCount = 0;
};

class Projector : public Behaviour, public Renderable
{
    KV_DECLARE_OBJECT_CLASS(Projector, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    // A material of the default queue is projected after the opaque objects.
    static constexpr int32_t kDefaultMaterialQueue = 2000;
    static constexpr int32_t kQueueForDefault = 2501;

    Projector(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The field renames of older data.
    static void InitializeClass();

    void Reset() override;
    void CheckConsistency() override;

    Matrix4x4f GetProjectionMatrix() const;
    ProjectorRenderData CalculateProjectorMatrices(Material& material) const;
    // The queue the projector joins the hooks at (taken when it is added).
    int32_t GetRenderQueue() const;
    void RenderRenderable(const CullResults& results, ShaderKeywordSet& keywords) override;

    float m_NearClipPlane = 0.1f;
    float m_FarClipPlane = 100.0f;
    float m_FieldOfView = 60.0f;
    float m_AspectRatio = 1.0f;
    bool m_Orthographic = false;
    float m_OrthographicSize = 10.0f;
    // Renderers on these layers are not projected on.
    BitField m_IgnoreLayers;
    PPtr<Material> m_Material;

protected:
    ~Projector() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;
};
