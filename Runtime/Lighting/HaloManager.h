#pragma once
// The halos of the process: one record per halo, in identifier order, that lights and halo
// components keep current, drawn by every camera at render queue 3000 as camera-facing fans
// built by geometry jobs. Main thread only, except the geometry jobs, which read copies.
#include <cstdint>

#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/GfxDevice/GeometryJobs.h"

class Material;
struct MessageData;
struct EffectVertex;

struct HaloRecord
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    // Written while a camera draws the halo.
    Vector3f viewPosition{0.0f, 0.0f, 0.0f};
    ColorRGBA32 color{0, 0, 0, 255};
    float size = 1.0f;
    // At least 1.
    int32_t identifier = 0;
    uint32_t layerMask = 1;
};

class HaloManager final : public Renderable
{
public:
    static constexpr int32_t kRenderQueue = 3000;
    static constexpr int32_t kHalosPerJob = 64;
    static constexpr uint32_t kVerticesPerHalo = 21;
    // A batch is written in parts of this many halos, so 16 batches of 64 spread evenly over a
    // few threads instead of leaving one thread a batch more than the others.
    static constexpr uint32_t kHalosPerPart = 32;

    // Appends a record and returns its identifier: the last record's plus 1, or 1.
    int32_t AddHalo();
    // An identifier no record has changes nothing.
    void UpdateHalo(int32_t identifier, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask, float size);
    // Erases the first record with the identifier, keeping the order of the others.
    void DeleteHalo(int32_t identifier);

    const dynamic_array<HaloRecord>& GetHalos() const { return m_Halos; }

    // The current camera's halos: those at least their size in front of it on a layer it renders,
    // one chunk and one draw for all. Nothing under a replacement shader.
    void RenderRenderable(const CullResults& results, ShaderKeywordSet& keywords) override;

    // The colour a halo at that view depth is drawn with (faded within twice its size).
    static ColorRGBA32 FadedColor(ColorRGBA32 color, float viewDepth, float size);
    // The 21 vertices of one halo around its view position, colours in linear space when asked.
    static void WriteHaloVertices(const HaloRecord& halo, bool linear, EffectVertex* vertices);

private:
    HaloRecord* Find(int32_t identifier);

    dynamic_array<HaloRecord> m_Halos{kMemRenderer};
};

// What one geometry job builds: copies of up to 64 drawn records, their view positions set.
struct HaloBatch
{
    int32_t count = 0;
    bool linear = false;
    HaloRecord halos[HaloManager::kHalosPerJob];
};
// Writes the batch's 21 vertices per halo for the halos its output holds whole, from the halo
// the output's first vertex begins; nothing when the output is missing or does not begin a halo.
void HaloGeometryJob(GeometryJobOutput& output, void* jobData);
// The halo batches through RunEffectGeometryJobs, written in parts of kHalosPerPart halos.
void RunHaloGeometryJobs(GfxDevice& device, void* const* batches, const uint32_t* vertexCounts, int32_t count,
                         DynamicVBOChunkHandle& chunk);

// Made by the camera manager's start-up (and registered as its render-queue hook at 3000) and
// freed by its clean-up; null outside.
void InitializeHaloManager();
void CleanupHaloManager();
HaloManager* GetHaloManager();
// The material of "Hidden/Internal-Halo", made on first need; null while the shader is missing.
Material* GetHaloMaterial();

// Halo (class 122): a glow around its game object's position.
class Halo : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(Halo, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Halo(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    static void InitializeClass();

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    ColorRGBA32 GetColor() const { return m_Color; }
    void SetColor(ColorRGBA32 color) { m_Color = color; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    // 0 while the halo has no record.
    int32_t GetHandle() const { return m_Handle; }
    // Copies the placement and settings into the halo's record.
    void UpdateHalo();

protected:
    ~Halo() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);

    ColorRGBA32 m_Color{128, 128, 128, 255};
    float m_Size = 5.0f;
    int32_t m_Handle = 0;
};

// HaloLayer (class 125): kept for stored scenes; halos draw whether or not a camera carries one.
class HaloLayer : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(HaloLayer, Behaviour)
public:
    HaloLayer(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

protected:
    ~HaloLayer() override = default;
    void AddToManager() override {}
    void RemoveFromManager() override {}
};
