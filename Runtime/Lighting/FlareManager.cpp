/*
 * Keeps a slot per lens flare and a fade per slot for each registered camera, and draws the flares
 * of the current camera. RenderFlares first lets UpdateVisibility move the fades towards 0 or 1
 * with parallel ray tests, then gathers the elements of flares with a fade above 0 into batches,
 * has geometry jobs write their quads into one shared chunk, and draws that chunk in runs of equal
 * texture. Slot indices serve as handles and also index the fade arrays, so both grow together and
 * never shrink.
 */
#include "Runtime/Lighting/FlareManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Ray.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/EffectGeometry.h"
#include "Runtime/Lighting/Flare.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Textures/Texture.h"

namespace
{
constexpr uint32_t kFlareMaterialHideFlags = 61;

FlareManager* s_FlareManager = nullptr;

bool RayHits(IRaycast& raycast, const Ray& ray, uint32_t ignoreLayers, float distance)
{
    RaycastHit hit;
    // The raycast takes the layers to hit, so the ignored ones are inverted: ignoring layers 1 and
    // 2 (mask 6) gives 0xFFFFFFF9.
    return raycast.Raycast(ray, ~ignoreLayers, 0, hit, distance);
}

// What every occlusion job of one camera reads, made by the thread that waits for the jobs: the
// tested flares (the used slots in slot order), their viewport points and the camera's fades.
struct FlareOcclusionPass
{
    const FlareSlot* slots;
    const uint32_t* usedSlots;
    const Vector3f* viewportPoints;
    float* fades;
    int32_t flareCount;
    float farPlane;
    Vector3f cameraPosition;
    float deltaTime;
    IRaycast* raycast;
};

// Tests and fades the tested flares batchIndex x 10 onwards, read straight from the pass (the
// waiting thread leaves it alone until every job is done; each job writes only its own fades).
void FlareOcclusionJob(const FlareOcclusionPass& pass, int32_t batchIndex)
{
    const int32_t first = batchIndex * FlareManager::kFlaresPerOcclusionJob;
    const int32_t end = std::min(first + FlareManager::kFlaresPerOcclusionJob, pass.flareCount);
    for (int32_t i = first; i < end; ++i)
    {
        const uint32_t slotIndex = pass.usedSlots[i];
        const FlareSlot& slot = pass.slots[slotIndex];
        const Vector3f& v = pass.viewportPoints[i];
        // Points exactly on the screen border count as outside. The far plane limits placed flares
        // only, as a directional one has no real distance.
        const bool candidate =
            v.x > 0.0f && v.x < 1.0f && v.y > 0.0f && v.y < 1.0f && (slot.directional || v.z < pass.farPlane);
        // With no raycast interface a flare on screen counts as visible.
        float target = candidate ? 1.0f : 0.0f;
        if (candidate && pass.raycast)
        {
            Ray ray{pass.cameraPosition, Vector3f(0.0f, 0.0f, 0.0f)};
            float length = FlareManager::kDirectionalRayLength;
            if (slot.directional)
                ray.m_Direction = -slot.position;
            else
            {
                // The ray ends at the flare, so colliders behind it do not hide it. A flare
                // exactly at the camera has no direction to normalise; a fixed one avoids dividing
                // by zero.
                const Vector3f toFlare = slot.position - pass.cameraPosition;
                length = std::sqrt(toFlare.x * toFlare.x + toFlare.y * toFlare.y + toFlare.z * toFlare.z);
                ray.m_Direction = length > 0.0f ? toFlare * (1.0f / length) : Vector3f(0.0f, 0.0f, 1.0f);
            }
            if (RayHits(*pass.raycast, ray, slot.ignoreLayers, length))
                target = 0.0f;
        }
        // A slot index occurs once in usedSlots, so no two jobs write the same fade and no lock is
        // needed.
        float& fade = pass.fades[slotIndex];
        fade = FlareManager::StepFade(fade, target, slot.fadeSpeed * pass.deltaTime);
    }
}

// One geometry job's elements; a flare's elements never span two batches.
struct FlareGeometryBatch
{
    FlareManager::DrawnElement elements[FlareManager::kElementsPerBatch];
    int32_t count = 0;
    bool linear = false;
};

void FlareGeometryJob(GeometryJobOutput& output, void* jobData)
{
    const FlareGeometryBatch& batch = *static_cast<const FlareGeometryBatch*>(jobData);
    // The job writes nothing unless all its quads fit: 10 elements need 40 vertices of 24 bytes,
    // 960 bytes.
    if (!output.vertices || output.vertexBytes < uint32_t(batch.count) * 4u * sizeof(EffectVertex))
        return;
    auto* vertices = reinterpret_cast<EffectVertex*>(output.vertices);
    for (int32_t i = 0; i < batch.count; ++i)
        FlareManager::WriteElementVertices(batch.elements[i], batch.linear, vertices + 4 * i);
}

// A flare to draw: its texture and its elements, in slot order.
struct DrawnFlare
{
    Texture* texture = nullptr;
    int32_t elementCount = 0;
};
} // namespace

FlareManager::FlareManager()
{
    // If the script mapper or the shader is absent the material stays null, and RenderFlares then
    // returns before it steps the fades.
    const ScriptMapper* mapper = GetScriptMapper();
    if (Shader* shader = mapper ? mapper->FindShader("Hidden/Internal-Flare") : nullptr)
        m_Material = Material::CreateMaterial(shader, kFlareMaterialHideFlags);
}

Material* FlareManager::GetMaterial() const
{
    return m_Material.Dereference();
}

// Reuses the first free slot before growing the list, so handles stay small. The fade is zeroed
// for each camera, because a reused slot still holds what its former flare left there and the new
// one would appear at that strength. The other slot fields keep their old values until the
// caller's UpdateFlare.
int32_t FlareManager::AddFlare()
{
    for (size_t i = 0; i < m_Slots.size(); ++i)
    {
        if (m_Slots[i].used)
            continue;
        m_Slots[i].used = true;
        for (auto& [camera, fades] : m_CameraFades)
            fades[i] = 0.0f;
        return int32_t(i);
    }
    m_Slots.push_back(FlareSlot());
    for (auto& [camera, fades] : m_CameraFades)
        fades.push_back(0.0f);
    return int32_t(m_Slots.size() - 1);
}

void FlareManager::UpdateFlare(int32_t slot, int32_t flare, const Vector3f& position, bool directional,
                               const ColorRGBAf& color, uint32_t layerMask, uint32_t ignoreLayers, float brightness,
                               float fadeSpeed)
{
    if (slot < 0 || size_t(slot) >= m_Slots.size())
        return;
    FlareSlot& target = m_Slots[size_t(slot)];
    target.flare = flare;
    target.position = position;
    target.directional = directional;
    target.color = color;
    target.layerMask = layerMask;
    target.ignoreLayers = ignoreLayers;
    target.brightness = brightness;
    target.fadeSpeed = fadeSpeed;
}

void FlareManager::DeleteFlare(int32_t slot)
{
    // The slot is only marked free, since erasing it would shift the handles of the flares behind
    // it. A handle of -1 is ignored.
    if (slot >= 0 && size_t(slot) < m_Slots.size())
        m_Slots[size_t(slot)].used = false;
}

void FlareManager::AddCamera(const Camera& camera)
{
    // One fade per existing slot, free ones included, keeps the array parallel to m_Slots. Adding
    // a camera again restarts its fades at 0.
    m_CameraFades[camera.GetInstanceID()].assign(m_Slots.size(), 0.0f);
}

void FlareManager::RemoveCamera(int32_t cameraInstanceID)
{
    m_CameraFades.erase(cameraInstanceID);
}

const std::vector<float>* FlareManager::GetCameraFades(const Camera& camera) const
{
    const auto found = m_CameraFades.find(camera.GetInstanceID());
    return found == m_CameraFades.end() ? nullptr : &found->second;
}

// Brightens by the full step and darkens by half of it. At fade speed 3 and a frame of 0.1 seconds
// the step is 0.3: a fade of 0.2 rises to 0.5, while 0.5 falls to 0.35. The result stays within 0
// and 1.
float FlareManager::StepFade(float fade, float target, float step)
{
    if (target > fade)
        return std::min(fade + step, 1.0f);
    if (target < fade)
        return std::max(fade - step * 0.5f, 0.0f);
    return fade;
}

void FlareManager::UpdateVisibility(const Camera& camera, float deltaTime, IRaycast* raycast)
{
    const auto found = m_CameraFades.find(camera.GetInstanceID());
    if (found == m_CameraFades.end())
        return;
    std::vector<float>& fades = found->second;
    const Vector3f cameraPosition = camera.GetPosition();

    // Here only what must be done in one place: the used slots in order and their viewport
    // points. Each job copies its own flares into its batch: written here, the batches (whose
    // memory the workers read last frame) took this thread longer than all else before the jobs.
    const size_t slotCount = std::min(m_Slots.size(), fades.size());
    dynamic_array<uint32_t> usedSlots(kMemTempAlloc);
    dynamic_array<Vector3f> testPoints(kMemTempAlloc);
    dynamic_array<Vector3f> viewportPoints(kMemTempAlloc);
    // Out of temporary memory: the fades stay as they are this frame.
    if (!usedSlots.reserve(slotCount) || !testPoints.reserve(slotCount) || !viewportPoints.reserve(slotCount))
        return;
    // A directional flare is tested where it is drawn: opposite its direction.
    for (size_t i = 0; i < slotCount; ++i)
        if (const FlareSlot& slot = m_Slots[i]; slot.used)
        {
            usedSlots.push_back(uint32_t(i));
            testPoints.push_back(slot.directional ? cameraPosition - slot.position : slot.position);
        }
    if (usedSlots.empty())
        return;
    viewportPoints.resize_uninitialized(testPoints.size());
    camera.WorldToViewportPoints(testPoints.data(), viewportPoints.data(), testPoints.size());

    // The pass lives on this stack frame and points into the temporary arrays, the slots and the
    // fades, so this function must not return, nor slots be added, before the jobs are done.
    const FlareOcclusionPass pass{m_Slots.data(), usedSlots.data(), viewportPoints.data(), fades.data(),
                                  int32_t(usedSlots.size()), camera.GetFar(), cameraPosition, deltaTime, raycast};
    // Rounds up so that a partly filled last batch still runs: 23 flares make 3 jobs, the last
    // with 3 flares.
    const int32_t batchCount = (pass.flareCount + kFlaresPerOcclusionJob - 1) / kFlaresPerOcclusionJob;
    if (!JobQueueExists())
    {
        for (int32_t b = 0; b < batchCount; ++b)
            FlareOcclusionJob(pass, b);
        return;
    }
    // One job per batch, all in one group.
    JobFence fence;
    ScheduleParallelJob(
        fence,
        [](void* userData, unsigned index) {
            FlareOcclusionJob(*static_cast<const FlareOcclusionPass*>(userData), int32_t(index));
        },
        const_cast<FlareOcclusionPass*>(&pass), batchCount, nullptr);
    SyncFence(fence);
}

// Writes the u range, then the v range of one image, pulled in by half a texel so that filtering
// does not pick up the neighbouring image. The v values are flipped to 1 - v when the vertices are
// written. The image index is not checked: one past the layout's last image gives a cell outside
// the 0 to 1 range.
void FlareManager::GetImageCell(int32_t layout, uint32_t image, float hx, float hy, float cell[4])
{
    const auto set = [cell](float ua, float ub, float va, float vb) {
        cell[0] = ua;
        cell[1] = ub;
        cell[2] = va;
        cell[3] = vb;
    };
    const uint32_t g = image;
    if (layout == Flare::kLargeAndFourSmall)
    {
        if (g == 0)
            return set(hx, 1.0f - hx, hy, 0.5f - hy);
        // Small images fill the second half of v in two columns and two rows: image 3 has k = 2
        // and covers u 0 to 0.5, v 0.75 to 1.
        const uint32_t k = g - 1;
        return set(0.5f * float(k % 2) + hx, 0.5f * float(k % 2 + 1) - hx, 0.5f + 0.25f * float(k / 2) + hy,
                   0.5f + 0.25f * float(k / 2 + 1) - hy);
    }
    if (layout == Flare::kLargeTwoMediumEightSmall)
    {
        // The lower and left edges of the three larger images carry no inset.
        if (g == 0)
            return set(0.0f, 1.0f - hx, 0.0f, 0.5f - hy);
        if (g == 1)
            return set(0.0f, 0.5f - hx, 0.5f, 0.75f - hy);
        if (g == 2)
            return set(0.0f, 0.5f - hx, 0.75f, 1.0f - hy);
        // Two columns and four rows in the remaining quarter: image 8 has k = 5 and covers u 0.75
        // to 1, v 0.75 to 0.875.
        const uint32_t k = g - 3;
        return set(0.5f + 0.25f * float(k % 2) + hx, 0.5f + 0.25f * float(k % 2 + 1) - hx,
                   0.5f + 0.125f * float(k / 2) + hy, 0.5f + 0.125f * float(k / 2 + 1) - hy);
    }
    // RenderFlares drops negative layouts and 0 and 1 are handled above, so n is at least 1.
    // Layout 4 is a 3 x 3 grid, where image 5 lies in column 2, row 1.
    const uint32_t n = uint32_t(layout - 1);
    const float size = 1.0f / float(n);
    set(float(g % n) * size + hx, float(g % n + 1) * size - hx, float(g / n) * size + hy, float(g / n + 1) * size - hy);
}

void FlareManager::WriteElementVertices(const DrawnElement& drawn, bool linear, EffectVertex* vertices)
{
    const FlareElement& element = *drawn.element;
    const float x = drawn.viewPosition.x, y = drawn.viewPosition.y, z = drawn.viewPosition.z;
    const float c = drawn.brightness;
    // Direction from the screen centre to the flare. At the centre itself it is undefined, so the
    // x axis stands in and the division is avoided.
    const float r = std::sqrt(x * x + y * y);
    const float dx = r > 0.00001f ? x / r : 1.0f;
    const float dy = r > 0.00001f ? y / r : 0.0f;
    float cell[4];
    GetImageCell(drawn.layout, element.m_ImageIndex, drawn.halfTexelX, drawn.halfTexelY, cell);
    const float ua = cell[0], ub = cell[1], va = cell[2], vb = cell[3];

    // Growing with depth cancels the perspective, so an element covers the same screen area
    // however far the flare is: size 0.5 gives a half size of 0.05 at depth 10 and 0.5 at depth
    // 100.
    float s = element.m_Size * z * 0.01f;
    if (element.m_Zoom)
        s *= c;
    // (ox, oy) points from the quad's centre to one corner. Unrotated it is the diagonal (s, s);
    // rotated it follows the flare's direction, and 1.4, close to the square root of 2, keeps the
    // quad about the same size.
    const float ox = element.m_Rotate ? 1.4f * s * dx : s;
    const float oy = element.m_Rotate ? 1.4f * s * dy : s;
    const float cx = (1.0f - element.m_Position) * x;
    const float cy = (1.0f - element.m_Position) * y;

    const float gc = LinearToGammaSpace(c);
    ColorRGBAf color = element.m_Color;
    const auto scale = [&color](float factor) {
        color = ColorRGBAf(color.r * factor, color.g * factor, color.b * factor, color.a * factor);
    };
    // m_Fade matters only together with the light colour; an element with its own colour is always
    // scaled by the brightness. That scale is the gamma value of the brightness, while the zoom
    // above uses it unconverted.
    if (element.m_UseLightColor)
    {
        color = ColorRGBAf(color.r * drawn.slotColor.r, color.g * drawn.slotColor.g, color.b * drawn.slotColor.b,
                           color.a * drawn.slotColor.a);
        if (element.m_Fade)
            scale(gc);
    }
    else
        scale(gc);
    const ColorRGBA32 packed = ToEffectColorSpace(ToColor32(color), linear);

    // Each corner offset is the previous one turned by 90 degrees, so two numbers describe the
    // whole square. All four keep the flare's depth.
    vertices[0] = {Vector3f(cx - ox, cy - oy, z), packed, Vector2f(ub, 1.0f - va)};
    vertices[1] = {Vector3f(cx + oy, cy - ox, z), packed, Vector2f(ua, 1.0f - va)};
    vertices[2] = {Vector3f(cx + ox, cy + oy, z), packed, Vector2f(ua, 1.0f - vb)};
    vertices[3] = {Vector3f(cx - oy, cy + ox, z), packed, Vector2f(ub, 1.0f - vb)};
}

void FlareManager::RenderFlares()
{
    Material* material = GetMaterial();
    Camera* camera = GetCameraManager().GetCurrentCamera();
    if (!material || !material->GetShader() || !camera || !IsGfxDevice())
        return;
    const TimeManager* time = GetTimeManagerPtr();
    // The fades have to be stepped before they are read below. Without a time manager the step is
    // 0 and they hold their values.
    UpdateVisibility(*camera, time ? time->GetDeltaTime() : 0.0f, GetIRaycast());
    const std::vector<float>* fades = GetCameraFades(*camera);
    if (!fades)
        return;

    const float h = 2.0f * camera->GetNear();
    const Matrix4x4f& worldToCamera = camera->GetWorldToCameraMatrix();
    const RenderSettings* settings = GetRenderSettings();
    const bool linear = EffectColorsAreLinear();
    dynamic_array<FlareGeometryBatch> batches(kMemTempAlloc);
    dynamic_array<DrawnFlare> drawn(kMemTempAlloc);
    for (size_t i = 0; i < m_Slots.size() && i < fades->size(); ++i)
    {
        const FlareSlot& slot = m_Slots[i];
        const float fade = (*fades)[i];
        const Flare* flare = slot.used && fade > 0.0f ? PPtr<Flare>(slot.flare).Dereference() : nullptr;
        Texture* texture = flare ? flare->m_FlareTexture.Dereference() : nullptr;
        // A layout without cells draws nothing.
        if (!texture || flare->m_TextureLayout < 0 || flare->m_Elements.empty())
            continue;
        // A directional flare goes to twice the near distance from the camera, opposite its
        // direction, where the near plane does not cut it off.
        const Vector3f p = slot.directional ? worldToCamera.MultiplyVector3(slot.position) * -h
                                            : worldToCamera.MultiplyPoint3(slot.position);
        float brightness = fade * slot.brightness;
        if (flare->m_UseFog && settings)
            brightness *= 1.0f - settings->GetFogFactor(p.z);
        // A flare of more elements than a batch holds draws its first ones in a batch of its own.
        const int32_t count = std::min(int32_t(flare->m_Elements.size()), kElementsPerBatch);
        // A flare that does not fit in what is left of the last batch starts a new one.
        if (batches.empty() || batches.back().count + count > kElementsPerBatch)
        {
            batches.push_back(FlareGeometryBatch());
            batches.back().linear = linear;
        }
        FlareGeometryBatch& batch = batches.back();
        for (int32_t e = 0; e < count; ++e)
        {
            DrawnElement& element = batch.elements[batch.count++];
            // Points into the asset's own element list, which therefore must not change until
            // RunEffectGeometryJobs has waited for the jobs.
            element.element = &flare->m_Elements[size_t(e)];
            element.brightness = brightness;
            element.slotColor = slot.color;
            element.layout = flare->m_TextureLayout;
            element.viewPosition = p;
            element.halfTexelX = 0.5f * texture->GetTexelSizeX();
            element.halfTexelY = 0.5f * texture->GetTexelSizeY();
        }
        drawn.push_back(DrawnFlare{texture, count});
    }
    if (batches.empty())
        return;

    dynamic_array<void*> jobData(kMemTempAlloc);
    dynamic_array<uint32_t> vertexCounts(kMemTempAlloc);
    // The addresses are taken only now that the list is complete; a push_back could move the
    // batches and leave earlier pointers dangling.
    for (FlareGeometryBatch& batch : batches)
    {
        jobData.push_back(&batch);
        vertexCounts.push_back(uint32_t(batch.count) * 4u);
    }
    GfxDevice& device = GetGfxDevice();
    DynamicVBOChunkHandle chunk;
    RunEffectGeometryJobs(device, &FlareGeometryJob, jobData.data(), vertexCounts.data(), int32_t(batches.size()),
                          kPrimitiveQuads, chunk);
    DynamicVBO* vbo = device.GetDynamicVBO();
    const DynamicVBOChunkRecord* record = vbo && !chunk.IsNull() ? vbo->GetChunkRecord(chunk, false) : nullptr;
    if (!record)
        return;
    const bool indexed = record->hasIndices;

    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    // The vertices are already in view space, so the camera's view matrix must not be applied a
    // second time.
    device.SetViewMatrix(Matrix4x4f::identity);
    PassApplyContext& context = *GetGlobalPassApplyContext();
    const int32_t textureName = PropertyNameToId("_FlareTexture");
    VertexDeclaration* declaration = GetEffectVertexDeclaration(device);
    uint32_t verticesDrawn = 0;
    for (size_t run = 0; run < drawn.size();)
    {
        Texture* texture = drawn[run].texture;
        uint32_t runElements = 0;
        size_t next = run;
        // Joins only neighbours in slot order, to keep the drawing order: textures A, A, B, A take
        // three draws.
        for (; next < drawn.size() && drawn[next].texture == texture; ++next)
            runElements += uint32_t(drawn[next].elementCount);
        // The texture has to be in the global sheet before SetPass applies the pass.
        context.globalSheet.SetTexture(textureName, texture);
        if (const ChannelAssignments* channels =
                material->SetPass(0, context, material->GetShader()->GetActiveSubShaderIndex()))
        {
            // With indices a run is picked by its place in the index data, six 16-bit indices per
            // quad; otherwise by a vertex offset. After 3 elements (12 vertices) that is byte 36
            // of the indices or byte 288 of the vertices.
            const uint32_t vertexCount = runElements * 4u;
            const DynamicVBODrawRange range =
                indexed ? DynamicVBODrawRange{sizeof(EffectVertex), 0, vertexCount,
                                              verticesDrawn / 4u * 6u * uint32_t(sizeof(uint16_t)), runElements * 6u}
                        : DynamicVBODrawRange{sizeof(EffectVertex), verticesDrawn * uint32_t(sizeof(EffectVertex)),
                                              vertexCount, 0, runElements * 6u};
            vbo->DrawChunk(chunk, *channels, kEffectVertexChannels, declaration, &range, 1);
        }
        // Advances even when SetPass gave nothing to draw with, since the skipped quads still take
        // up room in the chunk.
        verticesDrawn += runElements * 4u;
        run = next;
    }
    device.SetViewMatrix(savedView);
    device.SetWorldMatrix(savedWorld);
}

FlareManager& GetFlareManager()
{
    // Created on first use with no lock, so the first call must not race with another. After
    // CleanupFlareManager the next call makes a new manager with no slots or cameras.
    if (!s_FlareManager)
        s_FlareManager = KV_NEW(FlareManager, kMemRenderer);
    return *s_FlareManager;
}

void CleanupFlareManager()
{
    KV_DELETE(s_FlareManager, kMemRenderer);
    s_FlareManager = nullptr;
}
