/*
 * Draws the detail patches of one terrain for a camera, building their meshes when they are first
 * requested. Render drives each pass: it refreshes the database, requests patches, which tests
 * them against distance and frustum, fills the shader values and queues the visible meshes as
 * intermediate renderers. Every render mode has its own material, property sheet and map of patch
 * records. The meshes built by the database belong to this class, so each path that drops a record
 * also destroys its mesh. A record stays in use until it is released, and the render count stamped
 * on it tells which ones the current pass asked for.
 */
#include "Runtime/Terrain/DetailRenderer.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/DeviceMatrices.h"
#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Meshes/Geometry/Intersection.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPropertyNames.h"
#include "Runtime/Terrain/DetailDatabase.h"
#include "Runtime/Terrain/OwnedObject.h"
#include "Runtime/Terrain/TerrainData.h"

namespace
{
// Indexed by DetailRenderMode, so the order must follow that enum: billboard, lit mesh, grass
// mesh.
const char* const kDetailShaderNames[DetailRenderer::kRenderModeCount] = {
    "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
    "Hidden/TerrainEngine/Details/Vertexlit",
    "Hidden/TerrainEngine/Details/WavingDoublePass",
};

ShaderVector4 ToShaderVector(const Vector3f& v, float w)
{
    return ShaderVector4{v.x, v.y, v.z, w};
}
} // namespace

// The three maps take their nodes from the one pool through their allocators, so the pool must be
// built before them and outlive them.
DetailRenderer::DetailRenderer(PPtr<TerrainData> terrainData, const Vector3f& position)
    : m_TerrainData(terrainData),
      m_NodePool(std::make_unique<MemoryPool>(true, kRegisteredPoolName, int32_t(DetailPatchNodeAllocator<int>::kBlockSize),
                                              kRegisteredPoolChunkSize, kMemPoolAlloc, 16)),
      m_Patches{PatchMap(PatchMap::allocator_type(*m_NodePool)), PatchMap(PatchMap::allocator_type(*m_NodePool)),
                PatchMap(PatchMap::allocator_type(*m_NodePool))},
      m_Position(position)
{
    m_Names.cutoff = PropertyNameToId("_Cutoff");
    m_Names.mainTexture = PropertyNameToId("_MainTex");
    m_Names.maxDistanceSqr = PropertyNameToId("_maxDistanceSqr");
    m_Names.cameraPosition = PropertyNameToId("_CameraPosition");
    m_Names.waveAndDistance = PropertyNameToId("_WaveAndDistance");
    m_Names.wavingTint = PropertyNameToId("_WavingTint");
    m_Names.cameraRight = PropertyNameToId("_CameraRight");
    m_Names.cameraUp = PropertyNameToId("_CameraUp");

    const ScriptMapper* mapper = GetScriptMapper();
    bool fellBack = false;
    for (int32_t mode = 0; mode < kRenderModeCount; ++mode)
    {
        Shader* shader = mapper ? mapper->FindShader(kDetailShaderNames[mode]) : nullptr;
        if (!shader)
        {
            // Each mode falls back on its own, and the error is logged once after the loop however
            // many modes were affected. If no fallback is found either, the material is created
            // from a null shader.
            fellBack = true;
            shader = mapper ? mapper->FindShader("Diffuse") : nullptr;
        }
        Material* material = Material::CreateMaterial(shader, kTerrainHideFlags);
        material->SetFloat(m_Names.cutoff, 0.375f);
        m_Materials[mode] = PPtr<Material>(material);
    }
    if (fellBack)
        KV_LOG_ERROR("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in "
                     "Graphics settings.");
}

// Materials and meshes are engine objects held by PPtr, which does not destroy them, so both must
// be destroyed here explicitly.
DetailRenderer::~DetailRenderer()
{
    for (int32_t mode = 0; mode < kRenderModeCount; ++mode)
    {
        DestroyIfAlive(m_Materials[mode]);
        for (auto& [key, record] : m_Patches[mode])
            DestroyIfAlive(record.mesh);
        m_Patches[mode].clear();
    }
}

// Keeps the materials. The next request for a patch finds no record and builds its mesh again,
// with the density given then.
void DetailRenderer::ReleaseAllPatches()
{
    for (PatchMap& patches : m_Patches)
    {
        for (auto& [key, record] : patches)
            DestroyIfAlive(record.mesh);
        patches.clear();
    }
}

// Only reads the dirty flags and does not clear them, so a patch is released by every call for as
// long as it stays marked.
void DetailRenderer::ReleaseDirtyPatches()
{
    TerrainData* terrainData = m_TerrainData.Dereference();
    if (!terrainData)
        return;
    const DetailDatabase& details = terrainData->GetDetailDatabase();
    for (PatchMap& patches : m_Patches)
        std::erase_if(patches, [&](auto& entry) {
            const DetailPatchRecord& record = entry.second;
            if (!details.IsPatchDirty(record.x, record.z))
                return false;
            PPtr<Mesh> mesh = record.mesh;
            DestroyIfAlive(mesh);
            return true;
        });
}

DetailPatchRecord& DetailRenderer::GetPatch(int32_t x, int32_t z, int32_t renderMode, float density)
{
    TerrainData& terrainData = *m_TerrainData;
    DetailDatabase& details = terrainData.GetDetailDatabase();
    // Looking up a missing key creates a record whose built flag is still false. The key is the
    // patch's index in the grid: with 16 patches a side, patch (3, 2) has key 35.
    DetailPatchRecord& record = m_Patches[renderMode][x + z * details.GetPatchCount()];
    if (!record.built)
    {
        // Uses the terrain size that Render stored beforehand. The density matters only here: a
        // record already built keeps its mesh when a later call passes another density.
        Mesh* mesh = details.BuildPatchMesh(x, z, m_TerrainSize, renderMode, density);
        record.mesh = PPtr<Mesh>(mesh);
        // Remembers that the patch has nothing in this mode; with the built flag set, it is not
        // counted again on every pass.
        record.empty = mesh == nullptr;
        record.x = x;
        record.z = z;
        record.built = true;
    }
    record.lastRenderCount = m_RenderCount;
    return record;
}

void DetailRenderer::SetLightmap(int32_t which, uint16_t index, const Vector4f& scaleOffset)
{
    m_LightmapIndices[which] = index;
    m_LightmapScaleOffsets[which] = scaleOffset;
}

void DetailRenderer::RequestPatch(int32_t x, int32_t z, bool inWindow, const bool (&modes)[kRenderModeCount],
                                  float density, const Vector3f& relativeCamera, float squaredDistance)
{
    for (int32_t mode = 0; mode < kRenderModeCount; ++mode)
    {
        if (!modes[mode])
            continue;
        DetailPatchRecord& record = GetPatch(x, z, mode, density);
        // The mesh has been built by now even for a patch outside the window; such a patch is only
        // hidden.
        const Mesh* mesh = inWindow && !record.empty ? record.mesh.Dereference() : nullptr;
        if (!mesh)
        {
            record.visible = false;
            continue;
        }
        // The bounds are relative to the terrain, like the camera position passed in, so the
        // distance needs no conversion. The frustum is in world space, which is why the box is
        // moved by the terrain's position for the second test.
        const AABB& bounds = mesh->GetLocalAABB();
        record.visible = CalculateSqrDistance(relativeCamera, bounds) <= squaredDistance;
        if (record.visible)
            record.visible = IntersectAABBFrustum(AABB{bounds.m_Center + m_Position, bounds.m_Extent}, m_Frustum);
    }
}

void DetailRenderer::Render(Camera& camera, int32_t layer, bool window, float distance, float density)
{
    density = std::clamp(density, 0.0f, 1.0f);
    TerrainData* terrainData = m_TerrainData.Dereference();
    if (!terrainData)
        return;
    DetailDatabase& details = terrainData->GetDetailDatabase();
    const TimeManager* time = GetTimeManagerPtr();
    m_WaveTime += (time ? time->GetDeltaTime() : 0.0f) * details.GetWavingGrassStrength() * 0.05f;
    // Raised before any request, so every patch requested below carries the new count and older
    // records can be told apart.
    ++m_RenderCount;
    m_TerrainSize = terrainData->GetHeightmap().GetSize();

    const int32_t n = details.GetPatchCount();
    if (n == 0)
        return;
    // Must come before the atlas is fetched, since a refresh may replace it.
    details.UpdateIfDirty();
    for (PPtr<Material> reference : m_Materials)
        if (Material* material = reference.Dereference(); material && material->HasProperty(m_Names.mainTexture))
            material->SetTexture(m_Names.mainTexture, reinterpret_cast<Object*>(details.GetAtlasTexture()));

    const Vector3f relativeCamera = camera.GetPosition() - m_Position;
    // Gives the range of patches the distance can reach along one axis, rounded outwards and
    // clamped to the grid. With 16 patches over 512 units, position 100 and distance 80, the
    // centre is 3 and the reach 4, so the range is 0 to 7. A camera far outside still gets an edge
    // patch, which the distance test then hides.
    const auto windowOf = [n, distance](float position, float size, int32_t& first, int32_t& last) {
        const int32_t centre = int32_t(std::floor(float(n) * position / size + 0.5f));
        const int32_t reach = int32_t(std::ceil(float(n) * distance / size)) + 1;
        first = std::min(std::max(centre - reach, 0), n - 1);
        last = std::min(std::max(centre + reach, 0), n - 1);
    };
    int32_t firstX, lastX, firstZ, lastZ;
    windowOf(relativeCamera.x, m_TerrainSize.x, firstX, lastX);
    windowOf(relativeCamera.z, m_TerrainSize.z, firstZ, lastZ);

    // RequestPatch tests against these planes, so they must be those of this camera before the
    // first request.
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), m_Frustum);
    const Material* billboardMaterial = m_Materials[kDetailBillboard].Dereference();
    const Shader* billboardShader = billboardMaterial ? billboardMaterial->GetShader() : nullptr;
    const bool modes[kRenderModeCount] = {billboardShader && billboardShader->IsSupported(), true, true};
    const float squaredDistance = distance * distance;
    // With a window only nearby patches are touched. Otherwise every patch with objects is
    // requested, so the meshes of the whole terrain are built and kept.
    if (window)
    {
        for (int32_t z = firstZ; z <= lastZ; ++z)
            for (int32_t x = firstX; x <= lastX; ++x)
                if (!details.IsPatchEmpty(x, z))
                    RequestPatch(x, z, true, modes, density, relativeCamera, squaredDistance);
    }
    else
    {
        for (int32_t z = 0; z < n; ++z)
            for (int32_t x = 0; x < n; ++x)
                if (!details.IsPatchEmpty(x, z))
                    RequestPatch(x, z, x >= firstX && x <= lastX && z >= firstZ && z <= lastZ, modes, density,
                                 relativeCamera, squaredDistance);
    }

    // The queued renderers are given the property sheets, so these must be filled first.
    SetShaderParameters(camera, relativeCamera, distance);
    QueueVisiblePatches(camera, layer);

    // Records with an older stamp were not requested in this pass, so their patches have left the
    // window. Dropping them limits the meshes held to those around the camera.
    if (window)
        for (PatchMap& patches : m_Patches)
            std::erase_if(patches, [this](auto& entry) {
                if (entry.second.lastRenderCount >= m_RenderCount)
                    return false;
                PPtr<Mesh> mesh = entry.second.mesh;
                DestroyIfAlive(mesh);
                return true;
            });
}

void DetailRenderer::SetShaderParameters(Camera& camera, const Vector3f& relativeCamera, float distance)
{
    const DetailDatabase& details = m_TerrainData->GetDetailDatabase();
    const float squaredDistance = distance * distance;

    // A copy, since the database's tint stays in gamma space. Only the colour channels are
    // converted, not alpha.
    ColorRGBAf tint = details.GetWavingGrassTint();
    if (IsActiveColorSpaceLinear())
    {
        tint.r = GammaToLinearSpace(tint.r);
        tint.g = GammaToLinearSpace(tint.g);
        tint.b = GammaToLinearSpace(tint.b);
    }

    // The world's up seen flat from the camera, so the billboards stand upright on screen.
    const Matrix4x4f& worldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f& cameraToWorld = camera.GetCameraToWorldMatrix();
    // Dropping the depth part keeps the up direction in the view plane. For a camera looking
    // straight down nothing remains of it, a zero vector that a plain normalize would divide by
    // its length.
    Vector3f upInCamera = worldToCamera.MultiplyVector3(Vector3f(0.0f, 1.0f, 0.0f));
    upInCamera.z = 0.0f;
    const Vector3f up = NormalizeSafe(cameraToWorld.MultiplyVector3(upInCamera));
    const Vector3f forward = cameraToWorld.MultiplyVector3(Vector3f(0.0f, 0.0f, -1.0f));
    const Vector3f right = NormalizeSafe(Cross(forward, up));

    for (int32_t mode = 0; mode < kRenderModeCount; ++mode)
    {
        ShaderPropertySheet& properties = m_Properties[mode];
        properties.SetFloat(m_Names.maxDistanceSqr, squaredDistance);
        properties.SetVector(m_Names.cameraPosition, ToShaderVector(relativeCamera, 1.0f / squaredDistance));
        // Holds wave time, speed, amount and squared distance. At the default settings of 0.5 the
        // speed is 0.2 and the amount 3, but lit meshes get an amount of 0 and so do not wave.
        properties.SetVector(m_Names.waveAndDistance,
                             ShaderVector4{m_WaveTime, details.GetWavingGrassSpeed() * 0.4f,
                                           mode == kDetailMeshLit ? 0.0f : details.GetWavingGrassAmount() * 6.0f,
                                           squaredDistance});
        properties.SetVector(m_Names.wavingTint, ShaderVector4{tint.r, tint.g, tint.b, tint.a});
        properties.SetVector(m_Names.cameraRight, ToShaderVector(right, 0.0f));
        properties.SetVector(m_Names.cameraUp, ToShaderVector(up, 0.0f));
        // Comes after all the values are set; a new property has to be added above it to be part
        // of the hash.
        properties.ComputeHash();
    }
}

void DetailRenderer::QueueVisiblePatches(Camera& camera, int32_t layer)
{
    Matrix4x4f matrix;
    // Patch vertices are already placed within the terrain, so moving them by its position is the
    // whole transform.
    matrix.SetTranslate(m_Position);
    for (int32_t mode = 0; mode < kRenderModeCount; ++mode)
        for (const auto& [key, record] : m_Patches[mode])
        {
            if (!record.visible)
                continue;
            MeshIntermediateRenderer& renderer = CreateMeshIntermediateRenderer(
                matrix, record.mesh.Dereference(), m_Materials[mode].GetInstanceID(), layer, 0, true, 0, &camera);
            renderer.SetPropertyBlock(m_Properties[mode]);
            for (int32_t which = 0; which < 2; ++which)
            {
                const uint16_t index = m_LightmapIndices[which];
                // 0xFFFF is the unsigned index for no lightmap and becomes -1; any other index
                // keeps its value.
                renderer.SetLightmapIndex(index == 0xFFFF ? -1 : int32_t(index), which);
                renderer.SetLightmapTilingOffset(which, m_LightmapScaleOffsets[which]);
            }
        }
}
