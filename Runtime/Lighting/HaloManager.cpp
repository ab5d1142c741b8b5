/*
 * Keeps a list of halo records and draws those the current camera can see as textured fans in a
 * single draw. Halo components own a record through an integer handle and push position, colour,
 * size and layer into it when they are added, moved or loaded. At render time the manager moves
 * each record into view space, copies the visible ones into batches, has geometry jobs turn the
 * batches into vertices, and draws the resulting chunk with the shared halo material. The jobs
 * work on those copies, not on the manager's list.
 */
#include "Runtime/Lighting/HaloManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Culling/CullResults.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/EffectGeometry.h"
#include "Runtime/Serialize/ObjectModel/BehaviourTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
constexpr uint32_t kHaloMaterialHideFlags = 61;
constexpr uint32_t kHaloFieldMetaFlags = 0x800;

HaloManager* s_HaloManager = nullptr;
PPtr<Material> s_HaloMaterial;
} // namespace

void HaloGeometryJob(GeometryJobOutput& output, void* jobData)
{
    const HaloBatch& batch = *static_cast<const HaloBatch*>(jobData);
    const uint32_t first = output.firstVertex / HaloManager::kVerticesPerHalo;
    // The output may cover just a part of the batch, so the starting halo comes from its first
    // vertex: 672 / 21 means this part begins at halo 32.
    if (!output.vertices || output.firstVertex % HaloManager::kVerticesPerHalo != 0 || first >= uint32_t(batch.count))
        return;
    // The division drops a halo that would not fit whole, so the loop stays within the output's
    // bytes.
    const uint32_t held = output.vertexBytes / uint32_t(HaloManager::kVerticesPerHalo * sizeof(EffectVertex));
    const int32_t end = int32_t(std::min(uint32_t(batch.count), first + held));
    auto* vertices = reinterpret_cast<EffectVertex*>(output.vertices);
    for (int32_t i = int32_t(first); i < end; ++i, vertices += HaloManager::kVerticesPerHalo)
        HaloManager::WriteHaloVertices(batch.halos[i], batch.linear, vertices);
}

void RunHaloGeometryJobs(GfxDevice& device, void* const* batches, const uint32_t* vertexCounts, int32_t count,
                         DynamicVBOChunkHandle& chunk)
{
    // The part size is 32 * 21 = 672 vertices, a multiple of 21, because HaloGeometryJob writes
    // nothing for a part that begins inside a halo. A full batch of 64 halos has 1344 vertices, or
    // two parts.
    RunEffectGeometryJobs(device, &HaloGeometryJob, batches, vertexCounts, count, kPrimitiveTriangleStrip, chunk,
                          HaloManager::kHalosPerPart * HaloManager::kVerticesPerHalo);
}

int32_t HaloManager::AddHalo()
{
    HaloRecord record;
    // Appending the last identifier plus 1 keeps the list ascending and free of duplicates. An
    // identifier can come back: with 1, 2, 3 in the list, deleting 3 makes the next one 3 again,
    // while deleting 2 makes it 4.
    record.identifier = m_Halos.empty() ? 1 : m_Halos.back().identifier + 1;
    m_Halos.push_back(record);
    return record.identifier;
}

// Linear search. The pointer refers into m_Halos, so it is good only until a record is added or
// erased.
HaloRecord* HaloManager::Find(int32_t identifier)
{
    auto found = std::find_if(m_Halos.begin(), m_Halos.end(),
                              [identifier](const HaloRecord& record) { return record.identifier == identifier; });
    return found == m_Halos.end() ? nullptr : &*found;
}

void HaloManager::UpdateHalo(int32_t identifier, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask,
                             float size)
{
    HaloRecord* record = Find(identifier);
    if (!record)
        return;
    record->position = position;
    record->color = color;
    record->layerMask = layerMask;
    record->size = size;
}

void HaloManager::DeleteHalo(int32_t identifier)
{
    if (HaloRecord* record = Find(identifier))
        m_Halos.erase(m_Halos.begin() + (record - m_Halos.data()));
}

// View depth is negative in front of the camera. The colour is full from twice the size outwards
// and falls to black and transparent at one size, the distance where RenderRenderable stops
// drawing the halo, so it does not pop out of view.
ColorRGBA32 HaloManager::FadedColor(ColorRGBA32 color, float viewDepth, float size)
{
    // A halo without size (or a size that is not a number) draws nothing.
    if (!(size > 0.0f))
        return ColorRGBA32(0, 0, 0, 0);
    if (!(viewDepth > -2.0f * size))
        return color;
    // Clamped before the conversion: a depth far behind a small halo leaves any integer's range.
    const float fade = std::clamp(std::floor(255.0f * (-viewDepth / size - 1.0f) + 0.5f), -1.0f, 255.0f);
    // k runs from 0 to 256, so the shift by 8 divides by 256 and k = 256 would leave a channel
    // unchanged. With size 2 and depth -3, fade is 128 and k is 129, which turns a channel of 200
    // into 100.
    const int32_t k = int32_t(fade) + 1;
    const auto scale = [k](uint8_t channel) { return uint8_t(std::clamp((int32_t(channel) * k) >> 8, 0, 255)); };
    return ColorRGBA32(scale(color.r), scale(color.g), scale(color.b), scale(color.a));
}

namespace
{
// The ring around the centre as unit offsets with their texture coordinates: W, SW, S, SE, E, NE,
// N, NW and W again.
struct HaloRingPoint
{
    float dx, dy, u, v;
};
// West is listed twice because eight wedges need nine points to close the ring.
constexpr HaloRingPoint kHaloRing[9] = {{-1, 0, 0, 0.5f}, {-1, -1, 0, 0}, {0, -1, 0.5f, 0},
                                        {1, -1, 1, 0},    {1, 0, 1, 0.5f},  {1, 1, 1, 1},
                                        {0, 1, 0.5f, 1},  {-1, 1, 0, 1},    {-1, 0, 0, 0.5f}};
} // namespace

void HaloManager::WriteHaloVertices(const HaloRecord& halo, bool linear, EffectVertex* vertices)
{
    const float x = halo.viewPosition.x, y = halo.viewPosition.y, z = halo.viewPosition.z;
    const float s = halo.size;
    const ColorRGBA32 faded = FadedColor(halo.color, z, s);
    const ColorRGBA32 color = ToEffectColorSpace(faded, linear);
    // Larger z is nearer the camera in view space, so the centre bulges towards it by about a
    // third of the size. A halo of size 3 at z = -10 has its centre at -9.001 and its ring at -10.
    const EffectVertex centre{Vector3f(x, y, z + 0.333f * s), color, Vector2f(0.5f, 0.5f)};
    // Each ring point after the centre: a strip of the fan's eight wedges, the doubled centre at
    // both ends joining consecutive halos. Stored straight into the output, one pass.
    vertices[0] = centre;
#pragma GCC unroll 9
    for (int32_t i = 0; i < 9; ++i)
    {
        const HaloRingPoint& point = kHaloRing[i];
        // Centre and ring points alternate: i = 0 fills vertices 1 and 2, i = 8 fills 17 and 18.
        // Triangles that hold the centre twice have no area, which leaves just the wedges visible.
        vertices[1 + 2 * i] = centre;
        vertices[2 + 2 * i] =
            EffectVertex{Vector3f(x + point.dx * s, y + point.dy * s, z), color, Vector2f(point.u, point.v)};
    }
    vertices[19] = centre;
    vertices[20] = centre;
}

void HaloManager::RenderRenderable(const CullResults& results, ShaderKeywordSet&)
{
    if (m_Halos.empty() || results.replacementShaderInUse || !IsGfxDevice())
        return;
    Material* material = GetHaloMaterial();
    const Camera* camera = GetCameraManager().GetCurrentCamera();
    if (!material || !camera)
        return;
    const uint32_t cullingMask = camera->GetCullingMask();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();

    const bool linear = EffectColorsAreLinear();
    // Sized once and filled in place, as a batch is 3 KB: growing the array copied the batches.
    dynamic_array<HaloBatch> batches(kMemTempAlloc);
    // Rounds up, so 130 halos reserve 3 batches. Skipped halos can only lower the number needed.
    batches.reserve((m_Halos.size() + kHalosPerJob - 1) / kHalosPerJob);
    for (HaloRecord& halo : m_Halos)
    {
        halo.viewPosition = worldToCamera.MultiplyPoint3(halo.position);
        // Written as a negated comparison so that a depth or size that is not a number is skipped
        // too. A halo of size 5 at z = -4 is skipped, at z = -5 it is kept.
        if (!(halo.viewPosition.z <= -halo.size) || (halo.layerMask & cullingMask) == 0)
            continue;
        if (batches.empty() || batches.back().count == kHalosPerJob)
        {
            HaloBatch* batch = batches.emplace_back();
            // Out of temporary memory: the halos not batched yet are not drawn this frame.
            if (!batch)
                break;
            batch->linear = linear;
        }
        HaloBatch& batch = batches.back();
        // The copy is taken after viewPosition is set, since the job builds its vertices from that
        // field.
        batch.halos[batch.count++] = halo;
    }
    if (batches.empty())
        return;

    const int32_t batchCount = int32_t(batches.size());
    dynamic_array<void*> jobData(kMemTempAlloc);
    dynamic_array<uint32_t> vertexCounts(kMemTempAlloc);
    uint32_t totalVertices = 0;
    for (HaloBatch& batch : batches)
    {
        // These pointers lead into batches, which must not grow or go away from here on while they
        // are in use.
        jobData.push_back(&batch);
        vertexCounts.push_back(uint32_t(batch.count) * kVerticesPerHalo);
        totalVertices += vertexCounts.back();
    }
    GfxDevice& device = GetGfxDevice();
    DynamicVBOChunkHandle chunk;
    RunHaloGeometryJobs(device, jobData.data(), vertexCounts.data(), batchCount, chunk);
    DynamicVBO* vbo = device.GetDynamicVBO();
    if (chunk.IsNull() || !vbo)
        return;

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space, so the camera's view matrix would transform them a
    // second time.
    device.SetViewMatrix(Matrix4x4f::identity);
    Shader* shader = material->GetShader();
    if (const ChannelAssignments* channels =
            material->SetPass(0, *GetGlobalPassApplyContext(), shader ? shader->GetActiveSubShaderIndex() : 0))
    {
        const DynamicVBODrawRange range{sizeof(EffectVertex), 0, totalVertices, 0, 0};
        vbo->DrawChunk(chunk, *channels, kEffectVertexChannels, GetEffectVertexDeclaration(device), &range, 1);
    }
    // Restored outside the condition, so the device gets its matrices back even when SetPass
    // yields no channels and nothing is drawn.
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

void InitializeHaloManager()
{
    if (s_HaloManager)
        return;
    s_HaloManager = KV_NEW(HaloManager, kMemDefault);
    GetCameraManager().AddRenderQueueHook(HaloManager::kRenderQueue, *s_HaloManager);
}

void CleanupHaloManager()
{
    if (!s_HaloManager)
        return;
    // The hook refers to the manager, so it is removed before the manager is freed. Clearing the
    // pointer afterwards lets GetHaloManager callers see that it is gone.
    GetCameraManager().RemoveRenderQueueHook(*s_HaloManager);
    KV_DELETE(s_HaloManager, kMemDefault);
    s_HaloManager = nullptr;
}

HaloManager* GetHaloManager()
{
    return s_HaloManager;
}

Material* GetHaloMaterial()
{
    // A material that no longer resolves is made again. A missing shader is not remembered, so the
    // lookup is repeated on the next call.
    if (Material* material = s_HaloMaterial.Dereference())
        return material;
    const ScriptMapper* mapper = GetScriptMapper();
    Shader* shader = mapper ? mapper->FindShader("Hidden/Internal-Halo") : nullptr;
    if (!shader)
        return nullptr;
    Material* material = Material::CreateMaterial(shader, kHaloMaterialHideFlags);
    s_HaloMaterial = material;
    return material;
}

void Halo::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kOnTransformChanged.parameterType);
}

void Halo::HandleTransformChanged(Object& receiver, int32_t, MessageData&)
{
    // The handler is registered for this class, which is what makes the cast valid. A halo with
    // handle 0 has no record to move.
    Halo& halo = static_cast<Halo&>(receiver);
    if (halo.m_Handle != 0)
        halo.UpdateHalo();
}

template <class TransferFunction>
void Halo::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The handle is not transferred, as it only has meaning in the running manager's list and
    // AddToManager assigns it.
    transfer.Transfer(m_Color, "m_Color", kHaloFieldMetaFlags);
    transfer.Transfer(m_Size, "m_Size", kHaloFieldMetaFlags);
}
KV_IMPLEMENT_OBJECT_TRANSFER(Halo)

void Halo::Reset()
{
    Super::Reset();
    m_Color = ColorRGBA32(128, 128, 128, 255);
    m_Size = 5.0f;
}

void Halo::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (!(mode & 0x1) && m_Handle != 0)
        UpdateHalo();
    // Called for its side effect: the material is made at load, if its shader is found, instead of
    // during the first draw.
    GetHaloMaterial();
}

void Halo::AddToManager()
{
    if (HaloManager* halos = GetHaloManager())
    {
        // The handle has to be stored first, because UpdateHalo finds the new record by it.
        m_Handle = halos->AddHalo();
        UpdateHalo();
    }
}

void Halo::RemoveFromManager()
{
    if (HaloManager* halos = GetHaloManager())
        halos->DeleteHalo(m_Handle);
    // Identifiers can be handed out again, so a stale handle could change or delete another halo's
    // record. Zero matches none, which also makes a repeated removal harmless.
    m_Handle = 0;
}

// The setters change only the component, so a new colour or size reaches the drawn record through
// this call.
void Halo::UpdateHalo()
{
    HaloManager* halos = GetHaloManager();
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    if (!halos || !gameObject)
        return;
    const Transform* transform = gameObject->QueryTransform();
    const Vector3f position = transform ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    // The layer becomes a single bit to test against the camera's culling mask: layer 5 gives 32.
    // Masking with 31 keeps the shift within the 32 bits of the value.
    halos->UpdateHalo(m_Handle, position, m_Color, 1u << (gameObject->GetLayer() & 31), m_Size);
}
