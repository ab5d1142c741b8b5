#pragma once
// ParticleRenderer (class 26, renderer type 5): draws the legacy particles of the emitter on its
// game object, one quad each built in the camera's view space (facing, sorted facing, stretched
// along the velocity two ways, flat or upright), sized at most a share of the view's width, its
// texture tile picked by age, all in one dynamic-buffer chunk of quads per pass. Its bounds are
// the emitter's, padded by the largest size; it is in the renderer scene only while the emitter
// holds particles. Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Particles/Legacy/LegacyParticleQuads.h"
#include "Runtime/Renderers/Renderer.h"

class Camera;

struct UVAnimation
{
    int32_t xTile = 1;
    int32_t yTile = 1;
    // How many times a life runs through the tiles.
    float cycles = 1.0f;

    static const char* GetTypeString() { return "UVAnimation"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(xTile, "x Tile");
        transfer.Transfer(yTile, "y Tile");
        transfer.Transfer(cycles, "cycles");
    }
};

class ParticleRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(ParticleRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ParticleRenderer(MemoryLabel label, ObjectCreationMode mode);

    void Reset() override;
    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    // The emitter's frame asks for a scene update: in the scene with the first particle, out
    // with the last.
    void RequestSceneUpdate() { QueueSceneRegistrationUpdate(); }
    void UpdateSceneRegistration() override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;
    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;

    // The frame of a draw for the camera: the view matrix, axes, velocity and size limit.
    LegacyQuadFrame MakeQuadFrame(const Camera& camera, const Matrix4x4f& viewMatrix, bool worldSpace) const;
    const std::vector<LegacyTileRect>& GetTileRects() const { return m_TileRects; }

    int32_t m_StretchParticles = kLegacyQuadFacing;
    float m_LengthScale = 2.0f;
    float m_VelocityScale = 0.0f;
    // The largest quad as a share of the view's width at its depth.
    float m_MaxParticleSize = 0.25f;
    UVAnimation uvAnimation;
    float m_CameraVelocityScale = 0.0f;

protected:
    ~ParticleRenderer() override = default;

private:
    std::vector<LegacyTileRect> m_TileRects;
    AABB m_WorldBounds{};
};
