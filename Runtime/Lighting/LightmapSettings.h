#pragma once
// LightmapSettings (class 157): a scene's baked lighting in managers-table slot 25: its lightmap
// textures, its light-probe asset, the lightmaps mode, the GI settings, the map from renderers to
// real-time GI systems and the GI workers' processor share. The active scene's object carries the
// merged lightmaps and mapping of every loaded scene (LightmapSceneMerging.cpp) and binds them
// per renderer. Main thread only.
#include <array>
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Math/SphericalHarmonicsL2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Player/Modules/ModuleInterfaces.h"
#include "Runtime/Textures/GISceneMapping.h"

class AwakeFromLoadQueue;
class ClassRegistry;
class Texture;
class Texture2D;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_IndirectLightmap;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct GISettings
{
    static constexpr int32_t kStoredVersion = 2;

    float m_BounceScale = 1.0f;
    float m_IndirectOutputScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    float m_TemporalCoherenceThreshold = 1.0f;
    // 0 real-time environment lighting, 1 baked.
    uint32_t m_EnvironmentLightingMode = 0;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    void Reset() { *this = GISettings(); }
    bool UsesRealtimeEnvironment() const
    {
        return m_EnableRealtimeLightmaps && (m_EnvironmentLightingMode == 0 || !m_EnableBakedLightmaps);
    }

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class LightmapSettings : public LevelGameManager
{
    KV_DECLARE_OBJECT_CLASS(LightmapSettings, LevelGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    static constexpr int32_t kStoredVersion = 6;
    static constexpr int32_t kDefaultRuntimeCPUUsage = 25;
    // Every valid index stays below 0xFFFE.
    static constexpr int32_t kMaxLightmapCount = 65533;

    enum LightmapsMode : int32_t
    {
        kNonDirectional = 0,
        kCombinedDirectional = 1,
        kSeparateDirectional = 2,
    };
    // The lightmap and indirect lightmap of one entry of m_Lightmaps.
    using TexturePair = std::array<TextureID, 2>;
    // The real-time lighting, directionality and normal textures of one system atlas.
    using TextureTriple = std::array<TextureID, 3>;

    LightmapSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The class start-up registers the scene callbacks, its clean-up removes them.
    static void InitializeCallbacks();
    static void CleanupCallbacks();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The mode, the processor share and the GI settings; the arrays stay.
    void Reset() override;

    const TexturePair& GetLightmapTextures(uint32_t staticIndex) const;
    const TextureTriple& GetRealtimeLightmapTextures(uint32_t realtimeIndex) const;
    const std::vector<TexturePair>& GetLightmapTextureIDs() const { return m_LightmapTextureIDs; }
    void RebuildLightmapTextureIDs();
    // One triple per system atlas, in atlas order.
    void SetRealtimeLightmapTextures(const TextureTriple* triples, size_t count);

    // "kolvi_Lightmap_HDR" and "kolvi_DynamicLightmap_HDR".
    Vector4Values GetLightmapDecodeValues() const;
    static Vector4Values GetDynamicLightmapDecodeValues();

    // Null when no asset is referenced.
    LightProbes* GetLightProbes() const;
    bool HasLightProbePositions() const;
    bool HasLightProbeTetrahedra() const;
    // Both require the asset to resolve (callers test first).
    void InterpolateLightProbe(const Vector3f& position, int32_t& hint, SphericalHarmonicsL2& coefficients) const;
    bool GetLightProbeCoefficients(int32_t probeIndex, SphericalHarmonicsL2& coefficients) const;

    RealtimeGISceneMapping& GetRealtimeGISceneMapping() { return m_RealtimeGISceneMapping; }
    const SceneRangeList& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }

    // Keeping the active settings merged across loaded scenes.
    static void OnSceneLoaded(int32_t sceneHandle, AwakeFromLoadQueue* loaded, int32_t loadMode);
    static void OnSceneUnloading(int32_t sceneHandle);
    static void OnActiveSceneChanged(int32_t previousScene, int32_t newScene);
    static void MergeAdditiveScene(int32_t sceneHandle, const AwakeFromLoadQueue& loaded);
    static void ResetSceneRanges(LightmapSettings& settings, int32_t sceneHandle);
    // Appends nothing when the list would exceed kMaxLightmapCount.
    static void AppendLightmaps(LightmapSettings& settings, int32_t sceneHandle,
                                const std::vector<LightmapData>& lightmaps);
    static LightmapIndexShift RemoveSceneLightmaps(LightmapSettings& settings, int32_t sceneHandle);

    PPtr<LightProbes> m_LightProbes;
    std::vector<LightmapData> m_Lightmaps;
    int32_t m_LightmapsMode = kCombinedDirectional;
    GISettings m_GISettings;
    RealtimeGISceneMapping m_RealtimeGISceneMapping;
    int32_t m_RuntimeCPUUsage = kDefaultRuntimeCPUUsage;

protected:
    ~LightmapSettings() override = default;

private:
    std::vector<TexturePair> m_LightmapTextureIDs;
    std::vector<TextureTriple> m_RealtimeLightmapTextureIDs;
    SceneRangeList m_LightmapSceneRanges;
};

// The active scene's settings (slot 25); null before a scene is loaded.
LightmapSettings* GetLightmapSettings();
// Of GetLightmapSettings, which must exist.
GISettings& GetGISettings();
// The active settings' light-probe asset; null without settings or asset.
LightProbes* GetLightProbes();
TextureID GetTextureIDOrBlack(const Texture* texture);

// The lightmap keywords and textures of a renderer's index word (static index in the low half,
// real-time in the high half) into the global shader state.
void BindRendererLightmaps(const LightmapSettings& settings, uint32_t lightmapIndices);
// The decode vectors on the global property sheet.
void SetLightmapDecodeValues(const LightmapSettings& settings);

void RegisterLightmapSettingsClasses(ClassRegistry& registry);
