#pragma once
// The splat (texture layer) part of a terrain data asset: its layers, the alpha maps that weigh
// them (alpha map i holds splats 4i .. 4i + 3 in r, g, b, a), and the base map and metallic map
// blended from them on the CPU for drawing far away. Filled by the asset's transfer; its maps
// are made and refreshed on the main thread.
#include <cstdint>

#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"

class TerrainData;
class Texture2D;

// One texture layer.
struct SplatPrototype
{
    PPtr<Texture2D> texture;
    PPtr<Texture2D> normalMap;
    // World size of one tile of the texture.
    Vector2f tileSize{15.0f, 15.0f};
    Vector2f tileOffset{0.0f, 0.0f};
    // x, y, z the specular colour, w the metallic value.
    Vector4f specularMetallic{0.0f, 0.0f, 0.0f, 0.0f};
    float smoothness = 0.0f;

    static const char* GetTypeString() { return "SplatPrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class SplatDatabase
{
public:
    // The largest alpha map or base map side a stored asset may ask for.
    static constexpr int32_t kMaxMapResolution = 4096;
    // A terrain draws at most 8 passes of 4 splats; splats past them get no alpha map, no weight
    // and no place in the base map.
    static constexpr size_t kMaxDrawnSplats = 32;
    // The most weights one map made on waking may hold (pixels times the splats blended into it,
    // or times the four channels of each alpha map made): a damaged asset asking for the largest
    // maps over every splat would otherwise hold the main thread for many seconds.
    static constexpr uint64_t kMaxMapWeights = uint64_t(1) << 24;

    explicit SplatDatabase(TerrainData* owner) : m_Owner(owner) {}
    SplatDatabase(const SplatDatabase&) = delete;
    SplatDatabase& operator=(const SplatDatabase&) = delete;

    static const char* GetTypeString() { return "SplatDatabase"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // The missing alpha maps made, then the base map and metallic map blended.
    void AwakeFromLoad();
    // Destroys the base map and the metallic map.
    void Cleanup();
    void UpdateBaseMapIfDirty();
    // Blended again first when the active colour space changed since; null before the first blend.
    Texture2D* GetBaseMap();
    Texture2D* GetMetallicMap() const;
    Texture2D* GetAlphaTexture(int32_t index) const;
    void SetMaterialRequiresMetallic(bool required);
    void SetMaterialRequiresSmoothness(bool required);
    bool IsBaseMapDirty() const { return m_BaseMapDirty; }

    // The splats the maps are made of: the first kMaxDrawnSplats.
    size_t GetDrawnSplatCount() const;
    // Alpha map i, for each group of four drawn splats, made where it does not resolve: r 1 for the
    // first, all 0 for the others.
    void CreateMissingAlphamaps();
    // Every drawn splat's weight per alpha-map pixel: pixel p, splat s at p * splats + s. Reports
    // missing maps and maps of another size; the first map's size wins.
    void GatherAlphamaps(dynamic_array<uint8_t>& weights);
    // The base map (each splat at the mip level matching its tiling, blended by the weights)
    // and the metallic map.
    void RecalculateBaseMap();

    const dynamic_array<SplatPrototype>& GetSplatPrototypes() const { return m_Splats; }
    const dynamic_array<PPtr<Texture2D>>& GetAlphaTextures() const { return m_AlphaTextures; }
    int32_t GetAlphamapResolution() const { return m_AlphamapResolution; }
    int32_t GetBaseMapResolution() const { return m_BaseMapResolution; }
    int32_t GetColorSpace() const { return m_ColorSpace; }
    bool GetMaterialRequiresMetallic() const { return m_MaterialRequiresMetallic; }
    bool GetMaterialRequiresSmoothness() const { return m_MaterialRequiresSmoothness; }

private:
    Texture2D* PrepareMap(Texture2D* map, int32_t side);
    void FinishBaseMaps();
    void ClampResolutions();
    // The side halved until side * side * weightsPerPixel fits kMaxMapWeights, reported when it had to be.
    int32_t FitMapWeights(int32_t side, uint64_t weightsPerPixel, const char* map) const;

    dynamic_array<SplatPrototype> m_Splats = dynamic_array<SplatPrototype>(kMemTerrain);
    dynamic_array<PPtr<Texture2D>> m_AlphaTextures = dynamic_array<PPtr<Texture2D>>(kMemTerrain);
    PPtr<Texture2D> m_BaseMap;
    PPtr<Texture2D> m_MetallicMap;
    TerrainData* m_Owner;
    int32_t m_AlphamapResolution = 512;
    int32_t m_BaseMapResolution = 512;
    int32_t m_ColorSpace = -1;
    bool m_MaterialRequiresMetallic = true;
    bool m_MaterialRequiresSmoothness = true;
    bool m_BaseMapDirty = true;
};
