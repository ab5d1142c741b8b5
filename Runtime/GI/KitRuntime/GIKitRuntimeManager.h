#pragma once
// The engine side of real-time GI: keeps the kit's systems, probe sets, lights and environment
// in line with the current scene's mapping and the GI data store, and moves the solved output
// into atlas textures and the light probes' real-time coefficients. Main thread only; the kit's
// worker touches only the memory lent to it (atlas pixels, probe coefficients), and the manager
// flushes the kit before it resizes, frees or unloads any of it.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Host/GIKit/UpdateManager.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/GI/KitRuntime/AtlasedSystem.h"
#include "Runtime/GI/KitRuntime/HLRTManager.h"
#include "Runtime/GI/Realtime/GIDataStore.h"
#include "Runtime/GI/Realtime/Hash128Set.h"
#include "Runtime/GI/Realtime/KolviGPUTexture.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"

class Texture2D;

// What a GI debug texture shows of a system.
enum GIDebugTextureKind : int32_t
{
    kGIDebugNone = 0,
    kGIDebugAlbedo = 1,
    kGIDebugEmission = 2,
    kGIDebugIrradiance = 3,
    kGIDebugDirectionality = 4,
    kGIDebugInputLighting = 7,
};

// One input point of a system with the lighting the solver received there (kept only while a
// debug texture is built).
struct GIInputLightingPoint
{
    // Bit 24 set; the low 24 bits the kit's point index.
    uint32_t word;
    // Lit r, g, b and alpha 1.
    float color[4];
    float position[4];
    uint32_t kitWords[2];
};

// Face size of the environment cube handed to the kit.
constexpr int32_t kGIEnvironmentResolution = 8;

// Makes the threads the kit solves on, for a worker count; the manager releases them.
using GIThreadGroupFactory = std::function<gikit::IThreadGroup*(int32_t threadCount)>;

class GIKitRuntimeManager final : public IGIKit
{
public:
    // processorCount: read once; the worker count follows it and the CPU-usage setting. Tests
    // hand in threads they control; the engine's are "GIHLRTWorker" threads.
    explicit GIKitRuntimeManager(int32_t processorCount,
                                     GIThreadGroupFactory createThreadGroup = &CreateHLRTThreadGroup);
    ~GIKitRuntimeManager();
    GIKitRuntimeManager(const GIKitRuntimeManager&) = delete;
    GIKitRuntimeManager& operator=(const GIKitRuntimeManager&) = delete;

    bool UpdateRendererEmissiveColor(int32_t rendererInstanceID, const ColorRGBAf& color) override;
    bool ScheduleRendererMaterialUpdate(int32_t rendererInstanceID) override;
    void LoadSceneData(int32_t sceneHandle) override;
    void LoadGIData(const std::string& folder) override;
    void ScheduleAllMaterialUpdates() override;
    void DrawDebugView(int32_t screenWidth, int32_t screenHeight) override;

    // Once a frame on the main thread.
    void Update();
    void Clear();

    const gikit::GILightFalloffTable* GetLightFalloffTable();
    // The first texel of the system's region in the atlas texture of the output; null (atlas
    // null) without a mapping entry, an atlas entry, or a region that fits the atlas.
    void* AcquireAtlasOutput(const Hash128& systemGuid, int32_t outputIndex, int32_t width, int32_t height,
                             GIAtlas*& atlas);
    int32_t GetAtlasRowBytes(const Hash128& systemGuid) const;
    Texture2D* GetSystemAtlasTexture(const Hash128& radiositySystemHash, int32_t slot);
    void PublishOutputTextures();
    void ReleaseAllAtlases();

    void UpdateLights();
    void UpdateEnvironment();

    // Albedo and emission: each pending system's images are rendered and turned into its
    // buffers, which are handed to the kit in the frame's albedo step.
    void ProcessPendingMaterialUpdates();
    bool ComputeSystemMaterials(const Hash128& systemGuid, bool renderEmission, bool withBakedEmission);
    // The material's points of the system emit the colour (gamma space), without re-rendering.
    static bool ApplyRendererEmissiveColor(const Hash128& materialGuid, RadiosityData* data, const ColorRGBAf& color);
    bool IssueAlbedoUpdate(const Hash128& systemGuid);

    // The debug view's textures of a system (by its input GUID): kinds of GIDebugTextureKind.
    // The version changes whenever the texture's content can have; the caller owns the texture.
    Hash128 GetDebugTextureVersion(const Hash128& systemGuid, int32_t kind) const;
    bool GetDebugTextureSize(const Hash128& systemGuid, int32_t kind, int32_t& width, int32_t& height);
    bool ExtractDebugPixels(const Hash128& systemGuid, int32_t kind, uint8_t* destination, size_t texelCount);
    Texture2D* CreateDebugTexture(const Hash128& systemGuid, int32_t kind);
    // The lighting the solver received at each of the system's input points, copied from the kit
    // (waits for every queued kit command); false without the system's data or input workspace.
    bool CopyInputLightingPoints(const Hash128& systemGuid, std::vector<GIInputLightingPoint>& points);
    // The system's input points; -1 without its data.
    int32_t GetInputLightingPointCount(const Hash128& systemGuid);
    // Fills 6 faces of resolution x resolution linear texels from the ambient source.
    bool CaptureEnvironment(int32_t resolution, float* texels) const;

    // What tests and the debug view look at.
    HLRTManager* GetUpdateManager() const { return m_UpdateManager; }
    int32_t GetWorkerThreadCount() const { return m_WorkerThreadCount; }
    GIAtlas* FindAtlas(const Hash128& atlasHash) const;
    size_t GetAtlasCount() const { return m_Atlases.size(); }
    size_t GetSystemCount() const { return m_SystemsByGuid.size(); }
    size_t GetProbeSetCount() const { return m_ProbeSetsByGuid.size(); }
    Hash128Set<int32_t>& GetLights() { return m_Lights; }
    const Hash128& GetEnvironmentSignature() const { return m_EnvironmentSignature; }
    const float* GetEnvironmentTexels() const { return m_EnvironmentTexels; }
    int32_t GetOutputUploadCount() const { return m_OutputUploadCount; }
    const SortedHash128Vector& GetPendingMaterialUpdates() const { return m_PendingMaterialUpdates; }
    const SortedHash128Vector& GetReadyAlbedoUpdates() const { return m_ReadyAlbedoUpdates; }
    int32_t GetMaterialUpdateCount() const { return m_MaterialUpdateCount; }
    const std::vector<SphericalHarmonicsL2>& GetRealtimeProbeCoefficients() const
    {
        return m_RealtimeProbeCoefficients;
    }
    GIDataStore& GetDataStore() { return m_DataStore; }

private:
    int32_t ComputeWorkerThreadCount() const;
    void StartUpdateManager();
    void ReleaseUpdateManager();
    void FlushUpdateManager();
    void LoadSystemData(const std::string& folder, Hash128Set<>& systems);
    void LoadProbeSetData(const std::string& folder, Hash128Set<>& probeSets);
    void ResizeProbeOutput(size_t probeCount);
    void CopyProbeSetIndex();
    void ApplyStoreContents();
    void ApplySystems(Hash128Set<>& target, bool unloadRemoved);
    void ApplyProbeSets(Hash128Set<>& target, bool unloadRemoved);
    void AddSystem(const Hash128& hash);
    void AddProbeSet(const Hash128& hash);
    void RemoveAllSystemsAndProbeSets(bool unload);
    void UpdateWorkerProperties(bool force);
    void UploadAndReleaseAtlases();
    Hash128 GetEnvironmentSignatureOfScene() const;
    void IssueReadyAlbedoUpdates();

    SortedHash128Vector m_PendingMaterialUpdates;
    SortedHash128Vector m_ReadyAlbedoUpdates;
    int32_t m_MaterialUpdateCount = 0;
    int32_t m_OutputUploadCount = 0;
    GIDataStore m_DataStore;
    int32_t m_WorkerThreadCount = 1;
    HLRTManager* m_UpdateManager = nullptr;
    GIThreadGroupFactory m_CreateThreadGroup;
    gikit::IThreadGroup* m_ThreadGroup = nullptr;
    gikit::UpdateManagerWorkerProperties m_WorkerProperties;
    KolviGPUTextureAllocator m_GpuTextureAllocator;
    std::map<Hash128, Hash128, Hash128KeyLess> m_DataHashByGuid;
    std::map<Hash128, AtlasedSystem*, Hash128KeyLess> m_SystemsByGuid;
    std::map<Hash128, std::unique_ptr<GIAtlas>, Hash128KeyLess> m_Atlases;
    Hash128Set<int32_t> m_Lights;
    std::map<Hash128, gikit::ProbeSet*, Hash128KeyLess> m_ProbeSetsByGuid;
    std::vector<SphericalHarmonicsL2> m_RealtimeProbeCoefficients;
    Hash128Set<Hash128> m_LoadedSystems;
    Hash128Set<Hash128> m_LoadedProbeSets;
    // Probe-set hash -> offset into the coefficients, copied from the light probes.
    std::map<Hash128, int32_t, Hash128KeyLess> m_ProbeSetOffsets;
    Hash128 m_EnvironmentSignature;
    float* m_EnvironmentTexels = nullptr;
    size_t m_EnvironmentTexelBytes = 0;
    Hash128 m_EnvironmentGuid{{0, 8}};
    int32_t m_ProcessorCount;
    std::unique_ptr<gikit::GILightFalloffTable> m_LightFalloffTable;
};

// "GI/<scene name>" beside the scene: Levels/Main.level keeps its GI data in Levels/GI/Main.
std::string GIFolderOfScenePath(const std::string& scenePath);

// The engine's one manager between start-up and shutdown.
bool IsGIKitRuntimeManagerCreated();
GIKitRuntimeManager* GetGIKitRuntimeManager();
void InitializeGIKitModule();
void CleanupGIKitModule();
// The player loop's GI hook.
void UpdateGIKitModule();
