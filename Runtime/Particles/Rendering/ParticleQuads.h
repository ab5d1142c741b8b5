#pragma once
// The four quad render modes (billboard, stretched, horizontal, vertical) as vertices: four
// 52-byte vertices a particle, drawn as the triangles (0, 1, 2) and (0, 2, 3) of the shared index
// list. The camera's part of the parameters is set on the main thread; the rest, and the writing,
// belong to the system's geometry job, which reads only its own copies and the system's buffer.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"

class ParticleBuffer;

// Position, normal, colour, texture coordinate 0 (this frame of the sheet), tangent (the next
// frame's coordinate, the blend between the two, 0).
struct ParticleVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv;
    Vector4f tangent;
};
static_assert(sizeof(ParticleVertex) == 52);
constexpr size_t kParticleQuadBytes = 4 * sizeof(ParticleVertex);
constexpr float kParticleDegreesToRadians = 0.017453292f;

// The renderer's drawing settings as the job reads them, copied at preparation.
struct ParticleRenderSettings
{
    uint16_t renderMode = 0;
    uint16_t sortMode = 0;
    float minParticleSize = 0.0f;
    float maxParticleSize = 0.5f;
    float cameraVelocityScale = 0.0f;
    float velocityScale = 0.0f;
    float lengthScale = 2.0f;
    float normalDirection = 1.0f;
    int32_t renderAlignment = 0;
    Vector3f pivot{0.0f, 0.0f, 0.0f};
};

// Per particle what the render-time modules make of it; frames only with a texture sheet.
struct ParticleRenderData
{
    const ColorRGBA32* colors = nullptr;
    const float* sizes = nullptr;
    const float* frames = nullptr;
};

struct ParticleGeometryParams
{
    // Set at preparation: the camera, the emitter and the sheet.
    Matrix4x4f worldToCamera = Matrix4x4f::identity;
    // The emitter's matrix for a system simulating in local space, else the identity.
    Matrix4x4f particleToWorld = Matrix4x4f::identity;
    // The system transform's world rotation.
    Matrix4x4f emitterRotation = Matrix4x4f::identity;
    Vector3f cameraVelocity{0.0f, 0.0f, 0.0f};
    Vector3f particleScale{1.0f, 1.0f, 1.0f};
    uint16_t tilesX = 1;
    uint16_t tilesY = 1;
    bool localSimulation = false;
    // Half sizes are limited to slope x depth + constant (depth negative in front of a
    // perspective camera); negative limits do not apply.
    float minSizeSlope = 0.0f;
    float maxSizeSlope = 0.0f;
    float minSizeConst = 0.0f;
    float maxSizeConst = 0.0f;

    // Completed by the job.
    Matrix4x4f cameraToWorld = Matrix4x4f::identity;
    Matrix4x4f particleToCamera = Matrix4x4f::identity;
    float tileCount = 1.0f;
    float tileWidth = 1.0f;
    float tileHeight = 1.0f;
    // The horizontal and vertical modes' quad axes, in world space.
    Vector3f axisA{-1.0f, 0.0f, 0.0f};
    Vector3f axisB{0.0f, 0.0f, 1.0f};
    // A vertex's normal is facingNormal + cornerNormalWeight x the unit offset from the centre.
    float cornerNormalWeight = 0.0f;
    Vector3f facingNormal{0.0f, 0.0f, 0.0f};
};

// Where a particle's frame and the next one lie on the sheet (their bottom-left corners), and
// the blend between them; all zero without frames.
struct SheetCoordinates
{
    Vector2f current{0.0f, 0.0f};
    Vector2f next{0.0f, 0.0f};
    float blend = 0.0f;
};
SheetCoordinates SheetFrame(const ParticleGeometryParams& params, const float* frames, size_t i);

// The size limits of the settings for a camera whose view is viewWidth wide at its far plane
// (farClip away); an orthographic view is as wide at every depth.
void SetParticleSizeLimits(ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                           bool orthographic, float viewWidth, float farClip);
// The matrices, the sheet's tile terms, the quad axes and the normal terms.
void CompleteGeometryParams(ParticleGeometryParams& params, const ParticleRenderSettings& settings);
// Four vertices for each of the buffer's particles; a render mode outside the four quad modes
// draws billboards.
void WriteQuads(const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                const ParticleBuffer& buffer, const ParticleRenderData& renderData, ParticleVertex* out);
// The shared quad index list: six indices per whole quad of indexCount.
void WriteQuadIndices(uint16_t* out, int32_t indexCount);
