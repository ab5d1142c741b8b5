/*
 * Keeps the realtime GI solver in step with the loaded scene: precomputed systems and probe sets
 * go in, lightmap atlases and probe coefficients come out. LoadGIData fills the data store, then
 * ApplySystems and ApplyProbeSets bring the solver's update manager to the wanted sets of hashes.
 * Update feeds it changes of materials, environment and lights, runs it and uploads changed atlas
 * textures. The solver writes straight into atlas pixels and the probe array, so removals are
 * flushed before that memory goes. A system has two keys, the hash of its stored data and the GUID
 * the solver knows; m_LoadedSystems and m_DataHashByGuid translate between them.
 */
#include "Runtime/GI/KitRuntime/GIKitRuntimeManager.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Math/ColorSpace.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/PathUtilities.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/KitRuntime/GIAlbedoRendering.h"
#include "Runtime/GI/KitRuntime/GIChangeHashes.h"
#include "Runtime/GI/KitRuntime/GIDebugView.h"
#include "Runtime/GI/Realtime/GITextures.h"
#include "Runtime/GI/Realtime/KolviGPUTextureUpdater.h"
#include "Runtime/Lighting/Light.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightmapSettings.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Lighting/Skybox.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Serialize/Scenes/BuildSceneList.h"
#include "Runtime/Serialize/Scenes/RuntimeScene.h"
#include "Runtime/Serialize/Scenes/RuntimeSceneManager.h"
#include "Runtime/Textures/ImageOperations.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TemporaryRenderTexturePool.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
constexpr int32_t kRealtimeLightmapsBakeMask = 4;
constexpr int32_t kUpdateContinuously = -1;
// Nine coefficients for three colour channels, 9 x 3 = 27. AddProbeSet asserts that
// SphericalHarmonicsL2 has exactly this many floats before it hands the array to the kit as plain
// floats.
constexpr int32_t kSphericalHarmonicsFloats = 27;
// The emission images hold RGBM of this range.
constexpr float kGIEmissionRange = 97.0f;

// Null while there are no lightmap settings, so callers test the result before use.
RealtimeGISceneMapping* GetSceneMapping()
{
    LightmapSettings* settings = GetLightmapSettings();
    return settings ? &settings->GetRealtimeGISceneMapping() : nullptr;
}

// Missing lightmap settings count as disabled.
bool IsRealtimeGIEnabled()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings && settings->m_GISettings.m_EnableRealtimeLightmaps;
}

// Turns the mapping's hash list into the set form that the Diff calls in ApplySystems and
// ApplyProbeSets take as their target.
Hash128Set<> MakeTargetSet(const std::vector<Hash128>& hashes)
{
    Hash128Set<> set;
    for (const Hash128& hash : hashes)
        set.Append({hash});
    return set;
}

// Drops the payloads, so that the keys of a loaded set can serve as a payload-free target for
// ApplySystems or ApplyProbeSets.
template <typename Payload>
Hash128Set<> KeysOf(Hash128Set<Payload>& set)
{
    Hash128Set<> keys;
    for (const auto& entry : set.GetSortedEntries())
        keys.Append({entry.key});
    return keys;
}

// The engine's attenuation over the squared normalised distance.
float LightAttenuation(float x)
{
    // The argument is already squared, so this threshold lies at 0.8 of the light's range: 0.8 x
    // 0.8 = 0.64.
    const float fadeStart = 0.64000005f;
    const float base = 1.0f / (1.0f + 25.0f * x);
    if (x < fadeStart)
        return base;
    if (x > 1.0f)
        return 0.0f;
    // Fades linearly to zero at the end of the range. At x = 0.82 the base is 1 / 21.5, about
    // 0.047, and the factor is 1 - 0.18 / 0.36 = 0.5, giving about 0.023. At x = 1 the factor
    // reaches 0, so there is no step to the cut-off above.
    return base * (1.0f + (x - fadeStart) / -0.35999995f);
}

// Writes one colour into a face of the environment cube. The buffer must hold six faces of
// resolution x resolution texels, four floats each.
void FillFace(float* texels, int32_t resolution, int32_t face, const ColorRGBAf& color)
{
    // Faces lie one after another without padding: at resolution 4, face 2 starts at float 2 x 16
    // x 4 = 128.
    float* destination = texels + size_t(face) * size_t(resolution) * size_t(resolution) * 4;
    for (int32_t t = 0; t < resolution * resolution; ++t)
    {
        destination[t * 4 + 0] = color.r;
        destination[t * 4 + 1] = color.g;
        destination[t * 4 + 2] = color.b;
        destination[t * 4 + 3] = color.a;
    }
}

// An 8-bit face (r, g, b, a bytes) into linear texels: each channel gamma to linear of k x byte / 255.
void ConvertEnvironmentFace(float k, const uint8_t* image, float* texels, int32_t resolution, int32_t face)
{
    // Same face layout as FillFace, so the captured, gradient and flat environments are
    // interchangeable for the solver.
    float* destination = texels + size_t(face) * size_t(resolution) * size_t(resolution) * 4;
    for (int32_t t = 0; t < resolution * resolution; ++t)
    {
        // The scale is applied before the gamma conversion. The conversion is not linear, so
        // scaling afterwards would give another brightness. With k = 1 a byte of 255 becomes 1.0;
        // a larger k can give values above 1. Alpha in the source is ignored.
        for (int c = 0; c < 3; ++c)
            destination[t * 4 + c] = GammaToLinearSpace(k / 255.0f * float(image[t * 4 + c]));
        destination[t * 4 + 3] = 1.0f;
    }
}

// Rows of each cube face's view matrix (+X, -X, +Y, -Y, +Z, -Z); the third is minus the view direction.
constexpr float kCubeFaceBases[6][3][3] = {
    {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
    {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
    {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}};
// The pass of a six-sided sky (+z, -z, +x, -x, +y, -y) that covers each cube face.
constexpr int32_t kSkyboxPassOfCubeFace[6] = {2, 3, 4, 5, 0, 1};

// Renders the sky material into the six 90-degree faces around the origin and converts each
// into linear texels scaled by the intensity. Our devices read targets back as 8-bit pixels
// only, so the faces are rendered in the default 8-bit format.
bool CaptureSkyboxEnvironment(Material& sky, float intensity, int32_t resolution, float* texels)
{
    // Without a device that can render to textures there is nothing to capture. On false the
    // caller must ignore the texels, since a failure halfway leaves some of the faces filled.
    if (!IsGfxDevice() || !GetGraphicsCaps().hasRenderToTexture)
        return false;
    GfxDevice& device = GetGfxDevice();
    // The capture may run inside or outside a frame. A frame is opened only when none is running,
    // and just that one is closed again.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();
    // Exits after this point go through this helper, so that a frame begun here is ended on
    // failure as well as on success.
    const auto finish = [&](bool captured) {
        if (beganFrame)
            device.EndFrame();
        return captured;
    };
    if (!device.IsValidState())
        return finish(false);
    TemporaryRenderTexturePool* pool = GetTemporaryRenderTexturePool();
    // Without a pool the ID stays 0, which resolves to no render texture and ends the capture
    // below. The pool can therefore be used without a test when the target is given back.
    const int32_t targetID = pool ? pool->GetTemporary(resolution, resolution, RenderTexture::kDepthFormat24,
                                                       RenderTexture::kColorFormatDefault, 0, 0, 1)
                                  : 0;
    RenderTexture* target = PPtr<RenderTexture>(targetID).Dereference();
    if (!target)
        return finish(false);

    // The capture changes the active target, the culling direction and three matrices. They are
    // read here and put back after the loop, or whatever is drawn next would use the cube face's
    // camera.
    RenderTexture* previousTarget = RenderTexture::GetActive();
    const bool previousInvertCulling = device.GetInvertCulling();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    const Matrix4x4f savedView = device.GetViewMatrix();
    const Matrix4x4f savedProjection = device.GetProjectionMatrix();
    RenderTexture::SetActive(target);
    // The face bases mirror the view, so front faces wind the other way.
    device.SetInvertCulling(true);
    // 90 degrees at aspect 1 makes each face cover exactly its side of the cube, so six of them
    // close around the origin without gap or overlap.
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 0.1f, 10.0f);
    device.SetProjectionMatrix(projection);
    PassApplyContext& context = *GetGlobalPassApplyContext();
    SetupSkyboxLighting(device, context);
    const bool sixSided = IsSixSidedSkybox(sky);
    // The image reference wraps this vector without owning it. Readback and flip work directly on
    // the pixels, and one buffer serves all six faces because each is converted before the next is
    // drawn.
    std::vector<uint8_t> pixels(size_t(resolution) * size_t(resolution) * 4);
    const ImageReference image(kTexFormatRGBA32, resolution, resolution, resolution * 4, pixels.data());
    // Devices differ in the row order of a rendered texture. Flipping on one kind gives the faces
    // the same orientation on both.
    const bool flip = !GetGraphicsCaps().rendersIntoTexturesUpsideDown;
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    bool captured = true;
    for (int32_t face = 0; face < 6; ++face)
    {
        // The bases fill only the upper 3 x 3 part; the translation stays zero, which keeps the
        // camera at the origin.
        Matrix4x4f view = Matrix4x4f::identity;
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                view.Get(row, column) = kCubeFaceBases[face][row][column];
        device.SetViewMatrix(view);
        device.SetWorldMatrix(Matrix4x4f::identity);
        device.Clear(kGfxClearAll, black, 1.0f, 0);
        // A six-sided sky has a pass per side, in an order that differs from the cube faces: face
        // 0 (+X) takes pass 2 and face 4 (+Z) takes pass 0. Any other sky is drawn whole and the
        // view picks the visible part.
        if (sixSided)
            DrawSkyboxFace(sky, kSkyboxPassOfCubeFace[face], context);
        else
            DrawSkyboxSphere(sky, context);
        // A failed readback leaves the loop but not the function, so the device state below is
        // still restored and the temporary target released.
        captured = device.ReadbackImage(image, 0, 0, resolution, resolution, 0, 0);
        if (!captured)
            break;
        if (flip)
            FlipImageY(image);
        ConvertEnvironmentFace(intensity, pixels.data(), texels, resolution, face);
    }
    device.SetInvertCulling(previousInvertCulling);
    device.SetWorldMatrix(savedWorld);
    device.SetViewMatrix(savedView);
    device.SetProjectionMatrix(savedProjection);
    RenderTexture::SetActive(previousTarget);
    pool->ReleaseTemporary(targetID);
    return finish(captured);
}

// A terrain split into a grid of systems draws its texture at this system's chunk, and its
// rectangle in the system is taken through the terrain's own real-time lightmap scale-offset.
void PlaceTerrainChunk(const RealtimeGISceneMapping& mapping, const Hash128& systemGuid, GIMetaInstance& instance)
{
    // Instances that are not terrains, and terrains without a chunk entry for this system, leave
    // here with their rectangle and texture scale unchanged.
    ITerrainManager* terrains = GetITerrainManager();
    Object* terrain = terrains ? FindTerrainByInstanceID(instance.instanceID) : nullptr;
    float chunk[4];
    if (!terrain || !mapping.GetTerrainChunkScaleOffset(instance.instanceID, systemGuid, chunk))
        return;
    instance.textureScale[0] = chunk[0];
    instance.textureScale[1] = chunk[1];
    instance.textureOffset[0] = chunk[2];
    instance.textureOffset[1] = chunk[3];
    const Vector4f own = terrains->GetTerrainLightmapST(*terrain, 1);
    float* st = instance.lightmapST;
    // Nests the terrain's own scale-offset inside the system rectangle. The offsets come first
    // because they need the scale before it is multiplied. With a rectangle scale of 0.5 and
    // offset 0.25, and an own scale of 0.5 and offset 0.5, the offset becomes 0.25 + 0.5 x 0.5 =
    // 0.5 and the scale 0.25.
    st[2] += st[0] * own.z;
    st[3] += st[1] * own.w;
    st[0] *= own.x;
    st[1] *= own.y;
}
} // namespace

// Destroys the atlas textures, but refuses while an output still counts as a user, because solver
// systems keep raw addresses into the texture pixels.
void GIAtlas::ReleaseTextures()
{
    if (useCount.load() > 0)
    {
        KV_LOG_ERROR("Attempting to release atlas texture that is in use. Cannot release texture.");
        return;
    }
    for (int32_t& texture : textures)
    {
        // The slot holds an instance ID, not a pointer, so a texture already destroyed elsewhere
        // simply resolves to null here.
        if (Object* object = PPtr<Object>(texture).Dereference())
            Object::DestroySingle(object);
        texture = 0;
    }
}

// Gives back one atlas use for each output that has a texture, matching the use AcquireAtlasOutput
// took for it. When the count reaches zero, UploadAndReleaseAtlases may drop the atlas.
AtlasedSystem::~AtlasedSystem()
{
    for (int i = 0; i < gikit::kMaxOutputs; ++i)
    {
        if (!GetOutputTexture(i))
            continue;
        if (m_Atlas)
            m_Atlas->useCount.fetch_sub(1);
        ClearOutputUpdated(i);
        ReleaseOutputTexture(i);
    }
}

// Gives the solver an output texture whose memory is this system's rectangle inside a shared
// atlas. The allocator argument is not used; the pixels come from the runtime manager.
gikit::IGpuTexture* AtlasedSystem::CreateOutputTexture(gikit::IGpuTextureAllocator*, int32_t outputIndex,
                                                       int32_t format)
{
    const gikit::RadSystemCore* core = GetCore();
    const int32_t width = core ? core->GetWidth() : 0, height = core ? core->GetHeight() : 0;
    // The pitch is that of the whole atlas row, not of the system's width, since the solver steps
    // through a rectangle inside a larger image.
    const int32_t pitch = m_Runtime.GetAtlasRowBytes(GetGuid());
    GIAtlas* atlas = nullptr;
    void* destination = m_Runtime.AcquireAtlasOutput(GetGuid(), outputIndex, width, height, atlas);
    KolviGPUTexture* texture = KolviGPUTexture::Create(KolviGPUTextureUpdater::Create(
        format, pitch, destination, width, height, GetActiveColorSpace(), 5, outputIndex));
    m_Atlas = atlas;
    // The use is taken when the output is acquired and given back by the texture's release.
    if (!texture && atlas)
        atlas->useCount.fetch_sub(1);
    return texture;
}

// Runs over the outputs the solver has changed and only marks their atlas slots. The directional
// output belongs to slot 1 and the others to slot 0. Several systems can mark the same slot, which
// still costs one upload in UploadAndReleaseAtlases.
void AtlasedSystem::CommitOutputTextures()
{
    for (int i = 0; i < gikit::kMaxOutputs; ++i)
    {
        if (!IsOutputUpdated(i))
            continue;
        // The solver wrote into the atlas pixels in place: the upload is all that is left.
        ClearOutputUpdated(i);
        if (m_Atlas)
            m_Atlas->uploadPending[i == gikit::kDirectionalOutput ? 1 : 0] = true;
    }
}

// Creates no solver or threads yet. They start with the first LoadGIData, which needs the scene's
// settings and data.
GIKitRuntimeManager::GIKitRuntimeManager(int32_t processorCount, GIThreadGroupFactory createThreadGroup)
    : m_CreateThreadGroup(std::move(createThreadGroup)), m_ProcessorCount(processorCount)
{
}

GIKitRuntimeManager::~GIKitRuntimeManager()
{
    // The light probes hold a pointer to m_RealtimeProbeCoefficients, which dies with this object,
    // so it is taken back first.
    if (LightProbes* probes = GetLightProbes())
        probes->SetRealtimeCoefficients(nullptr);
    Clear();
    // The update manager must be gone before the texels are freed, as UpdateEnvironment has handed
    // it their address.
    ReleaseUpdateManager();
    if (m_EnvironmentTexels)
        KV_FREE(kMemGI, m_EnvironmentTexels);
}

// The cheap route for a colour change. It changes the emission in the system's material workspace
// and queues the system as ready, bypassing the pending set whose processing would render albedo
// and emission again. False means that the renderer has no system in the mapping or the data is
// incomplete.
bool GIKitRuntimeManager::UpdateRendererEmissiveColor(int32_t rendererInstanceID, const ColorRGBAf& color)
{
    const RealtimeGISceneMapping* mapping = GetSceneMapping();
    const RealtimeGIRendererInformation* renderer = mapping ? mapping->FindRendererInformation(rendererInstanceID) : nullptr;
    if (!renderer || renderer->systemId < 0 || size_t(renderer->systemId) >= mapping->m_Systems.size())
        return false;
    const RealtimeGISystemInformation& system = mapping->m_Systems[size_t(renderer->systemId)];
    // Only the material's emission changes: no re-rendering, the buffer is rebuilt and sent.
    if (!ApplyRendererEmissiveColor(renderer->instanceHash, m_DataStore.FindSystemData(system.radiositySystemHash),
                                    color))
        return false;
    // The store is searched by the radiosity hash, but the ready set holds GUIDs, because
    // IssueAlbedoUpdate finds the data through m_DataHashByGuid.
    m_ReadyAlbedoUpdates.Insert(system.inputSystemHash);
    return true;
}

// Only queues the system; the rendering happens in the next Update that finds the solver idle.
// Several changed renderers of one system thus share one render.
bool GIKitRuntimeManager::ScheduleRendererMaterialUpdate(int32_t rendererInstanceID)
{
    const RealtimeGISceneMapping* mapping = GetSceneMapping();
    const Hash128 system = mapping ? mapping->GetInputSystemHash(rendererInstanceID) : Hash128{};
    if (!system.IsValid())
        return false;
    m_PendingMaterialUpdates.Insert(system);
    return true;
}

// Covers the systems that were actually added to the solver, not those merely listed in the scene
// mapping.
void GIKitRuntimeManager::ScheduleAllMaterialUpdates()
{
    for (const auto& [guid, system] : m_SystemsByGuid)
        m_PendingMaterialUpdates.Insert(guid);
}

void GIKitRuntimeManager::DrawDebugView(int32_t screenWidth, int32_t screenHeight)
{
    if (GIDebugViewState* state = GetGIDebugViewState())
        DrawGIDebugView(*state, this, screenWidth, screenHeight);
}

// Finds the scene's GI folder and loads from it. An unknown handle changes nothing, so the data of
// the previous scene stays loaded.
void GIKitRuntimeManager::LoadSceneData(int32_t sceneHandle)
{
    const RuntimeSceneManager* scenes = GetRuntimeSceneManager();
    const RuntimeScene* scene = scenes ? scenes->GetSceneByHandle(sceneHandle) : nullptr;
    if (!scene)
        return;
    std::string path = scene->path;
    const std::vector<std::string>& buildScenes = GetBuildScenePaths();
    // For a scene in the build list, the list's path takes precedence over the one stored in the
    // scene. An index of -1 or one past the list keeps the scene's own path.
    if (scene->buildIndex >= 0 && size_t(scene->buildIndex) < buildScenes.size())
        path = buildScenes[size_t(scene->buildIndex)];
    LoadGIData(GIFolderOfScenePath(path));
}

// Puts the data in a GI folder beside the scene, under the scene's name: "Levels/Cave.unity" gives
// "Levels/GI/Cave".
std::string GIFolderOfScenePath(const std::string& scenePath)
{
    return JoinPath(JoinPath(ParentPath(scenePath), "GI"), RemoveExtension(LastPathComponent(scenePath)));
}

// Moves the solver from the current data to what the scene mapping asks for. The new data is
// loaded before the old is unloaded, so systems shared by both scenes keep running. Without a
// mapping both targets stay empty and what was loaded is removed.
void GIKitRuntimeManager::LoadGIData(const std::string& folder)
{
    // Queued work may still use the data and the probe array that are changed below.
    FlushUpdateManager();
    Hash128Set<> targetSystems, targetProbeSets;
    if (const RealtimeGISceneMapping* mapping = GetSceneMapping())
    {
        std::vector<Hash128> hashes;
        mapping->GetRadiositySystemHashes(hashes);
        targetSystems = MakeTargetSet(hashes);
        hashes.clear();
        mapping->GetProbesetHashes(hashes);
        targetProbeSets = MakeTargetSet(hashes);
    }
    LightProbes* probes = GetLightProbes();
    // The index must be rebuilt before CopyProbeSetIndex reads the offsets from it.
    if (probes)
        probes->BuildProbeSetIndex();
    LoadSystemData(folder, targetSystems);
    LoadProbeSetData(folder, targetProbeSets);
    const size_t probeCount = probes ? probes->m_Data.GetPositionCount() : 0;
    // A change in the number of probes, or in the sets themselves, can move a set's place in the
    // array, so the held addresses are dropped even if the total stays the same.
    if (probeCount != m_RealtimeProbeCoefficients.size() ||
        !Hash128Set<>::ContentEquals(targetProbeSets, m_DataStore.loadedProbeSets))
        ResizeProbeOutput(probeCount);
    CopyProbeSetIndex();
    if (!m_UpdateManager)
        StartUpdateManager();
    // The solver lets go of unwanted systems and probe sets here, before the store unloads their
    // data further down. The reverse order would leave it with pointers to freed data.
    ApplySystems(targetSystems, true);
    ApplyProbeSets(targetProbeSets, true);
    m_DataStore.CommitNewData();
    m_DataStore.UnloadSystemsNotIn(targetSystems);
    m_DataStore.UnloadProbeSetsNotIn(targetProbeSets);
    ApplyStoreContents();
    // Handed over after the array has its final size for this scene, as the probes read the
    // coefficients through this pointer.
    if (probes)
        probes->SetRealtimeCoefficients(&m_RealtimeProbeCoefficients);
    if (IsRealtimeGIEnabled())
    {
        ScheduleAllMaterialUpdates();
        // A signature that differs from the empty one as well as, in practice, from any computed
        // hash. The next UpdateEnvironment therefore sends or removes the environment even if the
        // new scene's signature equals the old.
        m_EnvironmentSignature = Hash128{{~uint64_t(0), ~uint64_t(0)}};
    }
    PublishOutputTextures();
}

void GIKitRuntimeManager::LoadSystemData(const std::string& folder, Hash128Set<>& systems)
{
    // Systems already in the store are skipped. A failure is logged and loading goes on with the
    // next hash; AddSystem later rejects an entry that has no system core.
    for (const auto& entry : systems.GetSortedEntries())
    {
        const Hash128& hash = entry.key;
        if (m_DataStore.FindSystemData(hash))
            continue;
        // All four, even after a failure: what loads stays in the store.
        bool loaded = m_DataStore.LoadInputWorkspace(folder, hash);
        loaded &= m_DataStore.LoadVisibilityData(folder, hash);
        loaded &= m_DataStore.LoadSystemCore(folder, hash);
        loaded &= m_DataStore.LoadMaterialData(folder, hash);
        if (!loaded)
            KV_LOG_ERROR(FormatString("Failed loading GI kit system data for hash: 0x%s",
                                      Hash128ToString(hash).c_str()));
    }
}

void GIKitRuntimeManager::LoadProbeSetData(const std::string& folder, Hash128Set<>& probeSets)
{
    for (const auto& entry : probeSets.GetSortedEntries())
        if (!m_DataStore.FindProbeSetData(entry.key))
            m_DataStore.LoadProbeSet(folder, entry.key);
}

void GIKitRuntimeManager::ResizeProbeOutput(size_t probeCount)
{
    // The held probe sets write into the array: they go first and are added again with
    // addresses into the new one.
    Hash128Set<> none;
    // Passing false keeps the probe data in the store, so that the sets can be added again without
    // loading. The removals are only queued, hence the flush before assign replaces the memory
    // they point into.
    ApplyProbeSets(none, false);
    FlushUpdateManager();
    m_RealtimeProbeCoefficients.assign(probeCount, SphericalHarmonicsL2());
}

void GIKitRuntimeManager::CopyProbeSetIndex()
{
    // AddProbeSet takes its offsets from this copy. It has to be refreshed after the probes' index
    // is rebuilt and before sets are added, or coefficients would land at the old places. Sets
    // without an offset are left out and will not be added.
    m_ProbeSetOffsets.clear();
    if (const LightProbes* probes = GetLightProbes())
        for (const ProbeSetIndex& entry : probes->m_Data.m_ProbeSets)
            if (probes->FindProbeSetOffset(entry.m_Hash) >= 0)
                m_ProbeSetOffsets.emplace(entry.m_Hash, probes->FindProbeSetOffset(entry.m_Hash));
}

// Depends on the CPU usage setting as well as the processor count. Update compares the result with
// the running count to notice a changed setting.
int32_t GIKitRuntimeManager::ComputeWorkerThreadCount() const
{
    const LightmapSettings* settings = GetLightmapSettings();
    return ComputeGIWorkerThreadCount(m_ProcessorCount,
                                      settings ? settings->m_RuntimeCPUUsage : LightmapSettings::kDefaultRuntimeCPUUsage);
}

// Blocks until the manager has worked off its queue. Does nothing before the manager exists.
void GIKitRuntimeManager::FlushUpdateManager()
{
    if (m_UpdateManager)
        m_UpdateManager->FlushAndWait();
}

void GIKitRuntimeManager::ReleaseUpdateManager()
{
    if (m_UpdateManager)
    {
        // Queued work is finished and the worker stopped before the manager is released. The
        // thread group goes last, because the manager was created with it and runs on it.
        m_UpdateManager->FlushAndWait();
        m_UpdateManager->StopWorker();
        m_UpdateManager->Release();
        m_UpdateManager = nullptr;
    }
    if (m_ThreadGroup)
    {
        m_ThreadGroup->Release();
        m_ThreadGroup = nullptr;
    }
}

// Builds a new update manager and fills it again from the store. Used for the first start and
// whenever the worker count changes, which cannot be altered on a running manager here.
void GIKitRuntimeManager::StartUpdateManager()
{
    // False keeps the loaded data in the store, from which ApplyStoreContents adds it again at the
    // end.
    RemoveAllSystemsAndProbeSets(false);
    ReleaseUpdateManager();
    // The new manager knows no lights and no environment. Clearing both records makes the next
    // UpdateLights see the collected lights as added, and UpdateEnvironment send a valid
    // environment again.
    m_Lights.Clear();
    m_EnvironmentSignature = Hash128{};
    const int32_t count = ComputeWorkerThreadCount();
    m_ThreadGroup = m_CreateThreadGroup(count);
    gikit::UpdateManagerProperties properties;
    properties.threadGroup = m_ThreadGroup;
    properties.textureAllocator = &m_GpuTextureAllocator;
    properties.irradianceOutputFormat = gikit::kOutputFormatRgbm;
    properties.cubemapOutputFormat = gikit::kOutputFormatRgbm;
    properties.outputByteOrder = 1;
    properties.solveType = 1;
    properties.workerAffinity = -1;
    properties.inputLightingPrecisionHint = 0;
    // The manager also receives this object, whose atlases its systems use for their output. The
    // member must be set before ApplyStoreContents, which starts a manager when it finds none.
    m_UpdateManager = CreateHLRTManager(properties, *this);
    m_WorkerThreadCount = count;
    // Forced, since the cached properties may already match the settings although this manager has
    // not received them.
    UpdateWorkerProperties(true);
    ApplyStoreContents();
}

// Makes the solver hold what the store holds. Entries already added are left alone by the diff,
// and those whose adding failed earlier are tried again.
void GIKitRuntimeManager::ApplyStoreContents()
{
    if (!m_UpdateManager)
        StartUpdateManager();
    Hash128Set<> systems = KeysOf(m_DataStore.loadedSystems);
    Hash128Set<> probeSets = KeysOf(m_DataStore.loadedProbeSets);
    ApplySystems(systems, true);
    ApplyProbeSets(probeSets, true);
}

void GIKitRuntimeManager::RemoveAllSystemsAndProbeSets(bool unload)
{
    Hash128Set<> none;
    ApplySystems(none, unload);
    ApplyProbeSets(none, unload);
}

// Brings the solver to the target set by applying only the difference. With A and B loaded and a
// target of B and C, A is removed, C is added and B keeps its lighting state.
void GIKitRuntimeManager::ApplySystems(Hash128Set<>& target, bool unloadRemoved)
{
    std::vector<Hash128SetEntry<void>> added;
    std::vector<Hash128SetEntry<Hash128>> removed;
    if (Hash128Set<Hash128>::Diff(m_LoadedSystems, target, added, removed) == 0)
        return;
    // The key is the data hash and the payload the solver's GUID. The three records are cleared
    // together so that no lookup leads to a system the solver is about to drop.
    for (const auto& entry : removed)
    {
        if (m_UpdateManager)
            m_UpdateManager->EnqueueRemoveSystem(entry.payload);
        m_DataHashByGuid.erase(entry.payload);
        m_SystemsByGuid.erase(entry.payload);
        m_LoadedSystems.Remove(entry.key);
    }
    for (const auto& entry : added)
        AddSystem(entry.key);
    // The set of systems has changed, so the update counters are set again for the whole solver,
    // new systems included.
    if (m_UpdateManager)
        m_UpdateManager->EnqueueSetAllUpdateCounters(kUpdateContinuously);
    // Unloading waits until the queued removal has been carried out; before that, the solver may
    // still read the system's data.
    if (unloadRemoved)
        for (const auto& entry : removed)
        {
            FlushUpdateManager();
            m_DataStore.UnloadSystem(entry.key);
        }
}

// Adds one system from the store to the solver. The records are written only after the solver has
// accepted it, so a failed system stays out of m_LoadedSystems and counts as missing in the next
// diff.
void GIKitRuntimeManager::AddSystem(const Hash128& hash)
{
    RadiosityData* data = m_DataStore.FindSystemData(hash);
    if (!data || !data->system)
    {
        KV_LOG_WARNING(FormatString("Error adding GI kit system data: %s. RadiosityData is missing.",
                                    Hash128ToString(hash).c_str()));
        return;
    }
    if (!m_UpdateManager)
        return;
    const Hash128 guid = data->system->GetGuid();
    // Visibility data is optional. Without it the solver gets null and a size of 0, and a negative
    // stored length is raised to 0 so that it cannot turn into a huge size_t.
    const GIVisibilityData* visibility = data->visibilityData;
    gikit::CpuSystem* system =
        m_UpdateManager->AllocateSystem(data->system, data->inputWorkspace, visibility ? visibility->data : nullptr,
                                        visibility ? size_t(std::max(visibility->length, 0)) : 0);
    if (!system)
    {
        KV_LOG_ERROR(FormatString("Error adding GI kit system %s: Failed to allocate system.",
                                  Hash128ToString(guid).c_str()));
        return;
    }
    if (!m_UpdateManager->EnqueueAddSystem(system))
    {
        gikit::MultithreadCpuUpdateManager::ReleaseSystem(system);
        m_UpdateManager->EnqueueRemoveSystem(guid);
        KV_LOG_ERROR(FormatString("Error adding GI kit system %s: Failed to add system to manager.",
                                  Hash128ToString(guid).c_str()));
        return;
    }
    // Environment and systems are linked by GUID, so the link can be queued before any environment
    // has been sent.
    m_UpdateManager->EnqueueSetSystemEnvironment(guid, m_EnvironmentGuid);
    m_LoadedSystems.Append({hash, guid});
    // Relies on the manager from CreateHLRTManager allocating AtlasedSystem objects. The map does
    // not own them; ApplySystems erases the entry when it queues the removal.
    m_SystemsByGuid.emplace(guid, static_cast<AtlasedSystem*>(system));
    m_DataHashByGuid[guid] = hash;
    // A new system has no albedo or emission yet; the next Update renders them.
    m_PendingMaterialUpdates.Insert(guid);
}

// The counterpart of ApplySystems for probe sets, with the same order: removals, additions, then
// unloading after a flush. ResizeProbeOutput and StartUpdateManager pass false to keep the data
// for adding again.
void GIKitRuntimeManager::ApplyProbeSets(Hash128Set<>& target, bool unloadRemoved)
{
    std::vector<Hash128SetEntry<void>> added;
    std::vector<Hash128SetEntry<Hash128>> removed;
    if (Hash128Set<Hash128>::Diff(m_LoadedProbeSets, target, added, removed) == 0)
        return;
    for (const auto& entry : removed)
    {
        if (m_UpdateManager)
            m_UpdateManager->EnqueueRemoveProbeSet(entry.payload);
        m_DataHashByGuid.erase(entry.payload);
        m_ProbeSetsByGuid.erase(entry.payload);
        m_LoadedProbeSets.Remove(entry.key);
    }
    for (const auto& entry : added)
        AddProbeSet(entry.key);
    if (m_UpdateManager)
        m_UpdateManager->EnqueueSetAllUpdateCounters(kUpdateContinuously);
    if (unloadRemoved)
        for (const auto& entry : removed)
        {
            FlushUpdateManager();
            m_DataStore.UnloadProbeSet(entry.key);
        }
}

// Adds one probe set and gives the solver the address where its coefficients belong. It depends on
// m_ProbeSetOffsets and on the final size of m_RealtimeProbeCoefficients, so both must be up to
// date.
void GIKitRuntimeManager::AddProbeSet(const Hash128& hash)
{
    ProbeSetData* data = m_DataStore.FindProbeSetData(hash);
    if (!data || !data->probeSet)
    {
        KV_LOG_WARNING(FormatString("Error adding GI kit probeset %s: Data not available.",
                                    Hash128ToString(hash).c_str()));
        return;
    }
    const auto offset = m_ProbeSetOffsets.find(hash);
    // A set that the scene's probes do not refer to has nowhere to write and is skipped without a
    // message.
    if (offset == m_ProbeSetOffsets.end() || offset->second < 0 || !m_UpdateManager)
        return;
    const Hash128 guid = data->probeSet->GetGuid();
    const int32_t probeCount = data->probeSet->GetProbeCount();
    // The kit writes the probe set's coefficients straight into its part of the array.
    if (probeCount < 0 || size_t(offset->second) + size_t(probeCount) > m_RealtimeProbeCoefficients.size() ||
        !data->positions)
        return;
    static_assert(sizeof(SphericalHarmonicsL2) == kSphericalHarmonicsFloats * sizeof(float));
    gikit::ProbeSet* probeSet = m_UpdateManager->AllocateProbeSet(
        data->probeSet, data->positions->positions.data(), int32_t(data->positions->positions.size()),
        reinterpret_cast<float*>(m_RealtimeProbeCoefficients.data() + offset->second));
    if (!probeSet)
    {
        KV_LOG_ERROR(FormatString("Error adding GI kit probe set: Failed to allocate probe set %s.",
                                  Hash128ToString(guid).c_str()));
        return;
    }
    if (!m_UpdateManager->EnqueueAddProbeSet(probeSet))
    {
        gikit::MultithreadCpuUpdateManager::ReleaseProbeSet(probeSet);
        KV_LOG_ERROR(FormatString("Error adding GI kit probe set: Failed to add probe set %s to update manager.",
                                  Hash128ToString(guid).c_str()));
        return;
    }
    m_UpdateManager->EnqueueSetProbeSetEnvironment(guid, m_EnvironmentGuid);
    m_ProbeSetsByGuid.emplace(guid, probeSet);
    m_DataHashByGuid[guid] = hash;
    m_LoadedProbeSets.Append({hash, guid});
}

// Sends the solve settings when one has changed or when forced. Without lightmap settings the
// three scales fall back to 1.
void GIKitRuntimeManager::UpdateWorkerProperties(bool force)
{
    const LightmapSettings* settings = GetLightmapSettings();
    const float bounceScale = settings ? settings->m_GISettings.m_BounceScale : 1.0f;
    const float indirectScale = settings ? settings->m_GISettings.m_IndirectOutputScale : 1.0f;
    const float temporalThreshold = settings ? settings->m_GISettings.m_TemporalCoherenceThreshold : 1.0f;
    // Exact float comparison is enough, as the cached values are plain copies of the settings. The
    // test of updateMode tells a filled cache from one that was not yet set here.
    if (!force && m_WorkerProperties.updateMode == 2 && m_WorkerProperties.bounceScale == bounceScale &&
        m_WorkerProperties.indirectOutputScale == indirectScale &&
        m_WorkerProperties.temporalCoherenceThreshold == temporalThreshold)
        return;
    m_WorkerProperties = gikit::UpdateManagerWorkerProperties{
        2, indirectScale, bounceScale, temporalThreshold, 0.2f, 1.0f, {0, 0}, {1, 1, 1}};
    // The cache is updated even without a manager; StartUpdateManager forces the sending later.
    if (!m_UpdateManager)
        return;
    m_UpdateManager->EnqueueSetWorkerProperties(m_WorkerProperties);
    // Settled systems must run again, or they would keep light computed with the old scales.
    m_UpdateManager->EnqueueSetAllUpdateCounters(kUpdateContinuously);
}

// One step of the realtime GI. Changes are gathered first, then the manager runs, and atlas pixels
// it has committed are uploaded at the end.
void GIKitRuntimeManager::Update()
{
    if (!IsRealtimeGIEnabled() || !m_UpdateManager)
        return;
    if (ComputeWorkerThreadCount() != m_WorkerThreadCount)
        StartUpdateManager();
    // The steps below rewrite material buffers and environment texels that were handed to the
    // manager. While it is busy they are put off; queued material changes stay in their sets for a
    // later call.
    if (m_UpdateManager->IsBusy())
        return;
    // Must come before IssueReadyAlbedoUpdates, which sends the systems made ready here in the
    // same step.
    ProcessPendingMaterialUpdates();
    UpdateEnvironment();
    UpdateLights();
    UpdateWorkerProperties(false);
    IssueReadyAlbedoUpdates();
    m_UpdateManager->Update();
    UploadAndReleaseAtlases();
}

// Sends the systems whose buffers were rebuilt, whether by rendering or by a direct colour change.
// The counter goes up once per batch, not per system, and a system that fails is logged and
// dropped from the set.
void GIKitRuntimeManager::IssueReadyAlbedoUpdates()
{
    if (m_ReadyAlbedoUpdates.IsEmpty())
        return;
    for (const Hash128& guid : m_ReadyAlbedoUpdates)
        if (!IssueAlbedoUpdate(guid))
            KV_LOG_ERROR("Failed to issue albedo update.");
    ++m_MaterialUpdateCount;
    m_ReadyAlbedoUpdates.Clear();
}

void GIKitRuntimeManager::ProcessPendingMaterialUpdates()
{
    // A system whose materials cannot be computed does not become ready, and it leaves the queue
    // as well. It takes a new schedule call to try it again.
    for (const Hash128& guid : m_PendingMaterialUpdates)
        if (ComputeSystemMaterials(guid, IsRealtimeGIEnabled(), false))
            m_ReadyAlbedoUpdates.Insert(guid);
    m_PendingMaterialUpdates.Clear();
}

// Renders albedo and emission of one system and builds the solver's input buffers from them.
// Returns true only if both buffers were built; a failed render returns early and leaves the
// buffers as they were.
bool GIKitRuntimeManager::ComputeSystemMaterials(const Hash128& systemGuid, bool renderEmission,
                                                     bool withBakedEmission)
{
    const auto dataHash = m_DataHashByGuid.find(systemGuid);
    RadiosityData* data = dataHash == m_DataHashByGuid.end() ? nullptr : m_DataStore.FindSystemData(dataHash->second);
    if (!data || !data->GetAlbedoTextureData() || !data->GetEmissiveTextureData() || !data->GetAlbedoBuffer() ||
        !data->GetEmissiveBuffer() || !data->GetDynamicMaterialWorkspace() || !data->materialData)
        return false;
    int32_t width = 0, height = 0;
    if (!data->GetTextureSize(width, height) || width <= 0 || height <= 0)
        return false;
    // Four bytes per pixel at the system's own size. The renders below are asked for at twice the
    // width and height, but this buffer takes the final size.
    const size_t bytes = size_t(width) * size_t(height) * 4;
    std::vector<uint8_t> scratch(bytes);

    // The system's renderers at their rectangles; a renderer that is gone is skipped when drawn.
    std::vector<GIMetaInstance> instances;
    const RealtimeGISceneMapping* mapping = GetSceneMapping();
    const int32_t systemIndex = mapping ? mapping->FindSystemIndex(systemGuid) : -1;
    if (systemIndex >= 0)
    {
        const RealtimeGISystemInformation& system = mapping->m_Systems[size_t(systemIndex)];
        const size_t first = system.rendererIndex;
        // Limits the system's range to the renderer list. With 6 renderers, a first index of 4 and
        // a size of 3, the end is min(6, 7) = 6 and renderers 4 and 5 are taken.
        const size_t end = std::min(mapping->m_Renderers.size(), first + size_t(system.rendererSize));
        for (size_t i = first; i < end; ++i)
        {
            const RealtimeGIRendererInformation& renderer = mapping->m_Renderers[i];
            GIMetaInstance instance;
            instance.instanceID = renderer.renderer;
            std::copy(std::begin(renderer.dynamicLightmapSTInSystem), std::end(renderer.dynamicLightmapSTInSystem),
                      instance.lightmapST);
            PlaceTerrainChunk(*mapping, systemGuid, instance);
            instances.push_back(instance);
        }
    }
    const GIChartMap* chartMap = data->chartMap;
    if (!RenderGIAlbedo(width * 2, height * 2, instances, scratch.data(), 1, 1, kGIMetaAlbedo, true, chartMap))
        return false;
    // Copied only after the render succeeded, so a failure keeps the previous albedo image. The
    // scratch buffer is then free for the emission.
    std::memcpy(data->albedoTextureData, scratch.data(), bytes);
    if (renderEmission)
    {
        const uint32_t flags = withBakedEmission ? kGIMetaRealtimeEmission | kGIMetaBakedEmission : kGIMetaRealtimeEmission;
        if (!RenderGIEmission(width * 2, height * 2, instances, scratch.data(), 1, 1, flags, true, chartMap))
            return false;
        std::memcpy(data->emissiveTextureData, scratch.data(), bytes);
    }
    else
        std::memset(data->emissiveTextureData, 0, bytes);

    const gikit::TextureDescription albedo{data->albedoTextureData, width, height, width * 4};
    const gikit::TextureDescription emission{data->emissiveTextureData, width, height, width * 4};
    return gikit::InitialiseAlbedoBufferFromTexture(data->dynamicMaterialWorkspace, albedo, data->albedoBuffer) &&
           gikit::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, emission, kGIEmissionRange,
                                                      data->emissiveBuffer);
}

// Overrides the emission of one material in the workspace and rebuilds the emissive buffer from
// the existing image. No renderer is drawn, so the other materials keep the emission they have.
bool GIKitRuntimeManager::ApplyRendererEmissiveColor(const Hash128& materialGuid, RadiosityData* data,
                                                         const ColorRGBAf& color)
{
    if (!data || !data->dynamicMaterialWorkspace || !data->emissiveTextureData || !data->emissiveBuffer ||
        !data->materialData)
        return false;
    // The colour arrives in gamma space and the solver works in linear. Alpha is not a colour
    // channel and passes unchanged.
    const ColorRGBAf linear(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b),
                            color.a);
    // Every instance and mesh of the material.
    if (!gikit::InitialiseMaterialEmissiveAsDynamic(data->dynamicMaterialWorkspace, materialGuid, gikit::kAllGuids,
                                                    gikit::kAllGuids) ||
        !gikit::SetMaterialEmissiveColour(data->dynamicMaterialWorkspace, materialGuid, gikit::kAllGuids,
                                          gikit::kAllGuids, linear))
        return false;
    int32_t width = 0, height = 0;
    if (!data->GetTextureSize(width, height))
        return false;
    const gikit::TextureDescription emission{data->emissiveTextureData, width, height, width * 4};
    return gikit::InitialiseEmissiveBufferFromTexture(data->dynamicMaterialWorkspace, emission, kGIEmissionRange,
                                                      data->emissiveBuffer);
}

// Brings both buffers up to date with the material workspace and queues them for the solver. The
// buffers remain owned by the store, which is why systems are removed and flushed before their
// data is unloaded.
bool GIKitRuntimeManager::IssueAlbedoUpdate(const Hash128& systemGuid)
{
    const auto dataHash = m_DataHashByGuid.find(systemGuid);
    RadiosityData* data = dataHash == m_DataHashByGuid.end() ? nullptr : m_DataStore.FindSystemData(dataHash->second);
    if (!data || !data->albedoBuffer || !data->emissiveBuffer || !data->dynamicMaterialWorkspace ||
        !data->materialData || !m_UpdateManager)
        return false;
    gikit::UpdateAlbedoBuffer(data->dynamicMaterialWorkspace, data->albedoBuffer);
    gikit::UpdateEmissiveBuffer(data->dynamicMaterialWorkspace, data->emissiveBuffer);
    // No transparency input is ever sent.
    return m_UpdateManager->EnqueueSetSystemAlbedoData(
        systemGuid, {.albedo = data->albedoBuffer, .emissive = data->emissiveBuffer, .transparency = nullptr, .flags = 1});
}

// Empties the solver but keeps the manager itself, so that a later LoadGIData can reuse it.
void GIKitRuntimeManager::Clear()
{
    RemoveAllSystemsAndProbeSets(true);
    if (m_UpdateManager)
    {
        // The removals are only queued so far. Flushing, updating and flushing again lets the
        // manager finish with the systems, whose destructors give back their atlas uses;
        // ReleaseTextures refuses as long as a use is left.
        m_UpdateManager->FlushAndWait();
        m_UpdateManager->Update();
        m_UpdateManager->FlushAndWait();
    }
    m_PendingMaterialUpdates.Clear();
    m_ReadyAlbedoUpdates.Clear();
    ReleaseAllAtlases();
    m_Lights.Clear();
    m_EnvironmentSignature = Hash128{};
}

// Built on the first call and kept. The pointer stays owned by this object and is shared by the
// light updates.
const gikit::GILightFalloffTable* GIKitRuntimeManager::GetLightFalloffTable()
{
    if (!m_LightFalloffTable)
    {
        m_LightFalloffTable = std::make_unique<gikit::GILightFalloffTable>();
        // The kit fills the table first and the lines below replace part of it; in the other order
        // the engine's falloff would be overwritten.
        gikit::InitialiseLightFalloffTable(*m_LightFalloffTable);
        m_LightFalloffTable->words[0] = m_LightFalloffTable->words[1] = 0;
        // Samples 2 .. 14; sample 15 keeps the kit's 1.
        for (int j = 0; j < 13; ++j)
        {
            // The kit gives plain distances while LightAttenuation takes the square. A distance of
            // 0.5 is passed as 0.25 and gives 1 / 7.25, about 0.138.
            const float t = gikit::kFalloffSampleDistances[j];
            m_LightFalloffTable->samples[j] = LightAttenuation(t * t);
        }
    }
    return m_LightFalloffTable.get();
}

// Returns the address of a system's top-left pixel in its atlas, creating the atlas and its
// textures on demand. A null atlas on return means that no use was taken. If the atlas is set but
// the address is null, the use was taken all the same, and CreateOutputTexture gives it back if no
// texture results.
void* GIKitRuntimeManager::AcquireAtlasOutput(const Hash128& systemGuid, int32_t outputIndex, int32_t width,
                                                  int32_t height, GIAtlas*& atlas)
{
    atlas = nullptr;
    const RealtimeGISceneMapping* mapping = GetSceneMapping();
    const RealtimeGISystemInformation* system = mapping ? mapping->FindSystem(systemGuid) : nullptr;
    const RealtimeGISystemAtlasInformation* atlasInfo = system ? mapping->GetSystemAtlas(*system) : nullptr;
    if (!atlasInfo)
        return nullptr;
    const int32_t size = atlasInfo->atlasSize;
    // A region outside the atlas would let the solver write past the texture's pixels.
    if (size <= 0 || system->atlasOffsetX < 0 || system->atlasOffsetY < 0 || width < 0 || height < 0 ||
        int64_t(system->atlasOffsetX) + width > size || int64_t(system->atlasOffsetY) + height > size)
        return nullptr;
    std::unique_ptr<GIAtlas>& slotOwner = m_Atlases[atlasInfo->atlasHash];
    if (!slotOwner)
        slotOwner = std::make_unique<GIAtlas>();
    GIAtlas& record = *slotOwner;
    record.useCount.fetch_add(1);
    const int slot = outputIndex == gikit::kDirectionalOutput ? 1 : 0;
    // Finds the texture of a slot or creates it. The first system of an atlas creates it and later
    // ones share it. A new texture is marked for upload so that the GPU copy gets its contents.
    auto ensureTexture = [&](int index, int32_t kind, const char* name) -> Texture2D* {
        if (Texture2D* texture = PPtr<Texture2D>(record.textures[index]).Dereference())
            return texture;
        Texture2D* texture = CreateGISystemTexture(size, size, kind, name);
        record.textures[index] = texture ? texture->GetInstanceID() : 0;
        record.uploadPending[index] = true;
        return texture;
    };
    Texture2D* texture = ensureTexture(slot, 3, "Kolvi GI SystemTex RGBM");
    // The directional output needs two textures: slot 1, which the solver writes, and slot 2,
    // which is filled here from precomputed data and not touched by the solver afterwards.
    if (outputIndex == gikit::kDirectionalOutput)
    {
        Texture2D* directionality = ensureTexture(2, 4, "Kolvi GI SystemTex Directionality");
        const RadiosityData* data = m_DataStore.FindSystemData(system->radiositySystemHash);
        ImageReference image;
        if (directionality && data && data->rgbTexture && directionality->GetWriteImageReference(image, 0, 0))
        {
            const gikit::GeoRGBXTexture& rgb = *data->rgbTexture;
            // The precomputed image need not match the rectangle, so the copy is cut at the atlas
            // edge. Rows are copied singly because source and atlas have different row lengths; a
            // missing image copies nothing.
            const int32_t copyWidth = std::min(rgb.GetWidth(), size - system->atlasOffsetX);
            const int32_t copyHeight = std::min(rgb.GetHeight(), size - system->atlasOffsetY);
            for (int32_t y = 0; y < copyHeight && rgb.GetTexels(); ++y)
                std::memcpy(image.data + size_t(system->atlasOffsetY + y) * size_t(image.rowBytes) +
                                size_t(system->atlasOffsetX) * 4,
                            rgb.GetTexels() + size_t(y) * size_t(rgb.GetWidth()), size_t(std::max(copyWidth, 0)) * 4);
        }
        record.uploadPending[2] = true;
    }
    atlas = &record;
    ImageReference image;
    if (!texture || !texture->GetWriteImageReference(image, 0, 0))
        return nullptr;
    // With an atlas of 256 pixels and 1024 bytes per row, a system at (16, 8) starts at byte 8 x
    // 1024 + 16 x 4 = 8256.
    return image.data + size_t(system->atlasOffsetY) * size_t(image.rowBytes) + size_t(system->atlasOffsetX) * 4;
}

// Four bytes per pixel over the whole atlas width, 1024 for a size of 256. It has to agree with
// the row length of the texture AcquireAtlasOutput points into, or the solver's rows would be
// skewed. Zero without an atlas.
int32_t GIKitRuntimeManager::GetAtlasRowBytes(const Hash128& systemGuid) const
{
    const RealtimeGISceneMapping* mapping = GetSceneMapping();
    const RealtimeGISystemAtlasInformation* atlas = mapping ? mapping->GetSystemAtlasForHash(systemGuid) : nullptr;
    return atlas ? 4 * atlas->atlasSize : 0;
}

// Goes from data hash to GUID to system to atlas. Null if the slot is out of range, the system is
// not loaded or it has not been given an atlas yet.
Texture2D* GIKitRuntimeManager::GetSystemAtlasTexture(const Hash128& radiositySystemHash, int32_t slot)
{
    if (slot < 0 || slot >= GIAtlas::kSlotCount)
        return nullptr;
    const auto* entry = m_LoadedSystems.Find(radiositySystemHash);
    if (!entry)
        return nullptr;
    const auto system = m_SystemsByGuid.find(entry->payload);
    if (system == m_SystemsByGuid.end() || !system->second->GetAtlas())
        return nullptr;
    return PPtr<Texture2D>(system->second->GetAtlas()->textures[slot]).Dereference();
}

// Looks up without creating, unlike the map access in AcquireAtlasOutput. The atlas stays owned by
// the map and is gone once UploadAndReleaseAtlases erases it.
GIAtlas* GIKitRuntimeManager::FindAtlas(const Hash128& atlasHash) const
{
    const auto found = m_Atlases.find(atlasHash);
    return found == m_Atlases.end() ? nullptr : found->second.get();
}

// Hands the lightmap settings three textures per atlas, in the order of the mapping's atlas list.
void GIKitRuntimeManager::PublishOutputTextures()
{
    LightmapSettings* settings = GetLightmapSettings();
    if (!settings)
        return;
    const RealtimeGISceneMapping& mapping = settings->GetRealtimeGISceneMapping();
    std::vector<LightmapSettings::TextureTriple> triples;
    triples.reserve(mapping.m_SystemAtlases.size());
    for (const RealtimeGISystemAtlasInformation& atlas : mapping.m_SystemAtlases)
    {
        Texture2D* textures[GIAtlas::kSlotCount] = {};
        // Systems of one atlas share its textures, so the first system is enough to find them.
        if (atlas.firstSystemId >= 0 && size_t(atlas.firstSystemId) < mapping.m_Systems.size())
        {
            const RealtimeGISystemInformation& system = mapping.m_Systems[size_t(atlas.firstSystemId)];
            for (int slot = 0; slot < GIAtlas::kSlotCount; ++slot)
                textures[slot] = GetSystemAtlasTexture(system.radiositySystemHash, slot);
            if (!textures[0])
                KV_LOG_WARNING(FormatString("GI output for inputsystem: %s (%s) is missing.",
                                            Hash128ToString(system.inputSystemHash).c_str(),
                                            Hash128ToString(system.radiositySystemHash).c_str()));
        }
        // An atlas without textures still gets an entry, filled with black. Leaving it out would
        // shift the index of the atlases after it.
        triples.push_back({GetTextureIDOrBlack(textures[0]), GetTextureIDOrBlack(textures[1]),
                           GetTextureIDOrBlack(textures[2])});
    }
    settings->SetRealtimeLightmapTextures(triples.data(), triples.size());
}

// Uploads slots marked since the last call, then drops atlases that have no user left. The upload
// counter goes up at most once per call, however many textures were sent.
void GIKitRuntimeManager::UploadAndReleaseAtlases()
{
    bool uploaded = false;
    for (auto& [hash, atlas] : m_Atlases)
        for (int slot = 0; slot < GIAtlas::kSlotCount; ++slot)
        {
            if (!atlas->uploadPending[slot])
                continue;
            atlas->uploadPending[slot] = false;
            if (Texture2D* texture = PPtr<Texture2D>(atlas->textures[slot]).Dereference())
            {
                texture->UpdateImageData();
                uploaded = true;
            }
        }
    if (uploaded)
        ++m_OutputUploadCount;
    for (auto it = m_Atlases.begin(); it != m_Atlases.end();)
    {
        if (it->second->useCount.load() == 0)
        {
            it->second->ReleaseTextures();
            // Erasing invalidates the iterator, so the loop continues from the one erase returns.
            // ReleaseTextures has just been called with a count of zero and so does not refuse.
            it = m_Atlases.erase(it);
        }
        else
            ++it;
    }
}

void GIKitRuntimeManager::ReleaseAllAtlases()
{
    for (auto& [hash, atlas] : m_Atlases)
        atlas->ReleaseTextures();
    m_Atlases.clear();
}

// Finds changed lights by comparing hashes instead of tracking edits. A light whose hash changes
// appears both as removed under the old hash and as added under the new one. The manager must
// exist, which Update has checked.
void GIKitRuntimeManager::UpdateLights()
{
    const int32_t mask = IsRealtimeGIEnabled() ? kRealtimeLightmapsBakeMask : 0;
    std::vector<Light*> collected;
    CollectGILights(collected, mask);
    Hash128Set<int32_t> target;
    for (const Light* light : collected)
        target.Append({ComputeGILightHash(*light), light->GetInstanceID()});
    std::vector<Hash128SetEntry<int32_t>> added, removed;
    if (Hash128Set<int32_t>::Diff(m_Lights, target, added, removed) == 0)
        return;
    for (const auto& entry : removed)
    {
        m_UpdateManager->EnqueueRemoveLight(entry.key);
        m_Lights.Remove(entry.key);
    }
    for (const auto& entry : added)
    {
        m_Lights.Append(entry);
        // The set stores the instance ID rather than a pointer, since entries in m_Lights outlast
        // this call and the light may be destroyed meanwhile.
        const Light* light = PPtr<Light>(entry.payload).Dereference();
        EnqueueGILightUpdate({entry.key, entry.payload}, light, m_UpdateManager, GetLightFalloffTable());
    }
}

// Sums up the environment's inputs in one hash, so that UpdateEnvironment can tell cheaply if a
// new capture is needed. The colour space takes part in it. The empty hash stands for a scene
// without a realtime environment.
Hash128 GIKitRuntimeManager::GetEnvironmentSignatureOfScene() const
{
    const LightmapSettings* settings = GetLightmapSettings();
    const RenderSettings* render = GetRenderSettings();
    if (!settings || !render || !settings->m_GISettings.UsesRealtimeEnvironment())
        return Hash128{};
    return ComputeGIEnvironmentHash(*render, GetActiveColorSpace() == 1);
}

// Captures and sends the environment when its signature has changed. An unchanged one costs just
// the hash, which matters because a sky capture renders six faces and reads them back.
void GIKitRuntimeManager::UpdateEnvironment()
{
    const Hash128 signature = GetEnvironmentSignatureOfScene();
    if (signature == m_EnvironmentSignature)
        return;
    if (signature.IsValid())
    {
        // Six faces of four floats with four bytes each make 6 x 4 x 4 = 96 bytes per texel
        // position; a resolution of 4 would need 16 x 96 = 1536 bytes.
        const size_t bytes = size_t(kGIEnvironmentResolution) * kGIEnvironmentResolution * 96;
        if (m_EnvironmentTexelBytes != bytes)
        {
            if (m_EnvironmentTexels)
                KV_FREE(kMemGI, m_EnvironmentTexels);
            m_EnvironmentTexels = static_cast<float*>(KV_MALLOC_NULL(kMemGI, bytes, 16));
            // A failed allocation records a size of 0, so a later capture tries again. For now
            // CaptureEnvironment rejects the null buffer and the environment is removed.
            m_EnvironmentTexelBytes = m_EnvironmentTexels ? bytes : 0;
        }
        if (CaptureEnvironment(kGIEnvironmentResolution, m_EnvironmentTexels))
            m_UpdateManager->EnqueueUpdateEnvironment(m_EnvironmentGuid, kGIEnvironmentResolution, m_EnvironmentTexels);
        else
            m_UpdateManager->EnqueueRemoveEnvironment(m_EnvironmentGuid);
    }
    else
        m_UpdateManager->EnqueueRemoveEnvironment(m_EnvironmentGuid);
    // Systems keep light from the old environment until they are solved again, so a removal needs
    // this as much as a new capture does.
    m_UpdateManager->EnqueueMarkAllForUpdate();
    m_EnvironmentSignature = signature;
}

// Fills the six faces from the ambient mode: a rendered sky, a gradient of three colours, or one
// flat colour. Skybox mode without a material ends in the flat colour, but a sky capture that
// fails returns false with no such fallback.
bool GIKitRuntimeManager::CaptureEnvironment(int32_t resolution, float* texels) const
{
    const RenderSettings* settings = GetRenderSettings();
    if (!texels || !settings || resolution <= 0)
        return false;
    if (settings->m_AmbientMode == RenderSettings::kAmbientSkybox)
    {
        if (Material* sky = PPtr<Material>(settings->m_SkyboxMaterial).Dereference())
            return CaptureSkyboxEnvironment(*sky, settings->m_AmbientIntensity, resolution, texels);
    }
    if (settings->m_AmbientMode == RenderSettings::kAmbientTrilight)
    {
        const ColorRGBAf equator = GetAmbientEquatorColorScaled(*settings);
        const ColorRGBAf sky = settings->GetAmbientSkyColorScaled();
        const ColorRGBAf ground = GetAmbientGroundColorScaled(*settings);
        std::vector<uint8_t> image(size_t(resolution) * size_t(resolution) * 4);
        for (int32_t face = 0; face < 6; ++face)
        {
            // Face 2 (+Y) takes the sky colour, face 3 (-Y) the ground and the four sides the
            // equator. The colours go through 8 bits and the same conversion as a captured sky,
            // with a scale of 1 because they come already scaled.
            const ColorRGBA32 color = ToColor32(face == 2 ? sky : face == 3 ? ground : equator);
            for (size_t t = 0; t < image.size(); t += 4)
            {
                image[t] = color.r;
                image[t + 1] = color.g;
                image[t + 2] = color.b;
                image[t + 3] = color.a;
            }
            ConvertEnvironmentFace(1.0f, image.data(), texels, resolution, face);
        }
        return true;
    }
    // This colour is already linear, so it is written as floats without the conversion used above.
    const ColorRGBAf sky = GetAmbientSkyColorLinear(*settings);
    for (int32_t face = 0; face < 6; ++face)
        FillFace(texels, resolution, face, sky);
    return true;
}
