#pragma once
// The detail objects of a terrain data asset (grass and small meshes): a square grid of patches,
// each holding per layer a small grid of object counts, and the layers' prototypes. Filled by
// the asset's transfer and checked after loading. Main thread, except that the transfer runs on
// the thread reading the asset.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Utilities/ProcessRandom.h"

class Mesh;
class TerrainData;
class Texture2D;
class TreeDatabase;
namespace Kolvi
{
class GameObject;
}

struct DetailPatch
{
    AABB bounds{};
    // Its meshes must be built again; never stored.
    bool dirty = false;
    // The prototype index of each layer present (the patch's slots).
    dynamic_array<uint8_t> layerIndices = dynamic_array<uint8_t>(kMemTerrain);
    // Slot i's count of sample (x, y) at i * S^2 + y * S + x, S the samples a patch side.
    dynamic_array<uint8_t> numberOfObjects = dynamic_array<uint8_t>(kMemTerrain);

    static const char* GetTypeString() { return "DetailPatch"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum DetailRenderMode : int32_t
{
    kDetailBillboard = 0,
    kDetailMeshLit = 1,
    kDetailMeshGrass = 2,
};

struct DetailPrototype
{
    PPtr<Kolvi::GameObject> prototype;
    PPtr<Texture2D> prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    ColorRGBAf healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    ColorRGBAf dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    int32_t renderMode = kDetailMeshGrass;
    int32_t usePrototypeMesh = 0;

    // The mesh each object of the layer is made of, built by the database's refresh (its uvs
    // already in the atlas); never stored. Empty when the prototype cannot be set up.
    dynamic_array<Vector3f> vertices = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector3f> normals = dynamic_array<Vector3f>(kMemTerrain);
    dynamic_array<Vector2f> uvs = dynamic_array<Vector2f>(kMemTerrain);
    dynamic_array<ColorRGBA32> colors = dynamic_array<ColorRGBA32>(kMemTerrain);
    dynamic_array<uint16_t> triangles = dynamic_array<uint16_t>(kMemTerrain);

    static const char* GetTypeString() { return "DetailPrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

class DetailDatabase
{
public:
    // The most vertices one patch mesh of one render mode holds (its indices are 16-bit).
    static constexpr int32_t kMaxPatchVertices = 65000;

    DetailDatabase(TerrainData* owner, TreeDatabase* trees) : m_Owner(owner), m_TreeDatabase(trees) {}
    DetailDatabase(const DetailDatabase&) = delete;
    DetailDatabase& operator=(const DetailDatabase&) = delete;

    static const char* GetTypeString() { return "DetailDatabase"; }
    // The detail block holds the tree database's stored lists too.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // A patch grid or count grid that does not match its stored arrays empties the database with
    // one error; then layers naming no prototype leave their patches, reported once per index.
    void CheckConsistency();

    // Destroys the atlas.
    void Cleanup();
    void AwakeFromLoad() { RefreshPrototypes(); }
    void UpdateIfDirty();
    // Every prototype's mesh made again and its texture packed into the atlas.
    void RefreshPrototypes();
    Texture2D* GetAtlasTexture() const;
    // The patch's objects of the render mode at the density (0 .. 1) as a new mesh the caller
    // owns; null when the patch has none. The same patch always builds the same mesh.
    Mesh* BuildPatchMesh(int32_t x, int32_t y, const Vector3f& terrainSize, int32_t renderMode, float density);
    // The objects each slot of the patch holds at the density (0 for slots of another render
    // mode), the whole patch kept within kMaxPatchVertices; the vertices and indices they need.
    void CountPatchVertices(const DetailPatch& patch, int32_t renderMode, float density,
                            dynamic_array<int32_t>& objectsPerSlot, int32_t& vertexCount, int32_t& indexCount) const;
    // The placement generator's state (it is seeded again for every sample).
    const Rand& GetRandom() const { return m_Random; }

    int32_t GetPatchCount() const { return m_PatchCount; }
    int32_t GetPatchSamples() const { return m_PatchSamples; }
    const dynamic_array<DetailPatch>& GetPatches() const { return m_Patches; }
    const dynamic_array<DetailPrototype>& GetDetailPrototypes() const { return m_DetailPrototypes; }
    const dynamic_array<Vector3f>& GetRandomRotations() const { return m_RandomRotations; }
    const dynamic_array<PPtr<Texture2D>>& GetPreloadTextureAtlasData() const { return m_PreloadTextureAtlasData; }
    const ColorRGBAf& GetWavingGrassTint() const { return m_WavingGrassTint; }
    float GetWavingGrassStrength() const { return m_WavingGrassStrength; }
    float GetWavingGrassAmount() const { return m_WavingGrassAmount; }
    float GetWavingGrassSpeed() const { return m_WavingGrassSpeed; }
    bool IsPatchEmpty(int32_t x, int32_t y) const { return Patch(x, y).numberOfObjects.empty(); }
    bool IsPatchDirty(int32_t x, int32_t y) const { return Patch(x, y).dirty; }

private:
    void SetupPrototypes(dynamic_array<Texture2D*>& textures);
    void PackAtlas(const dynamic_array<Texture2D*>& textures, dynamic_array<Rectf>& rects);
    void MapUVsToAtlas(const dynamic_array<Rectf>& rects);
    void GeneratePatchMesh(Mesh& mesh, int32_t x, int32_t y, const Vector3f& terrainSize, int32_t renderMode,
                           const dynamic_array<int32_t>& objectsPerSlot, int32_t vertexCount, int32_t indexCount,
                           float density);
    const DetailPatch& Patch(int32_t x, int32_t y) const
    {
        return m_Patches[size_t(x) + size_t(y) * size_t(m_PatchCount)];
    }
    bool HasConsistentGrid() const;
    void RemoveInvalidLayers();

    dynamic_array<DetailPatch> m_Patches = dynamic_array<DetailPatch>(kMemTerrain);
    dynamic_array<DetailPrototype> m_DetailPrototypes = dynamic_array<DetailPrototype>(kMemTerrain);
    TerrainData* m_Owner;
    TreeDatabase* m_TreeDatabase;
    int32_t m_PatchCount = 0;
    int32_t m_PatchSamples = 8;
    dynamic_array<Vector3f> m_RandomRotations = dynamic_array<Vector3f>(kMemTerrain);
    ColorRGBAf m_WavingGrassTint{0.7f, 0.6f, 0.5f, 0.0f};
    float m_WavingGrassStrength = 0.5f;
    float m_WavingGrassAmount = 0.5f;
    float m_WavingGrassSpeed = 0.5f;
    dynamic_array<PPtr<Texture2D>> m_PreloadTextureAtlasData = dynamic_array<PPtr<Texture2D>>(kMemTerrain);
    PPtr<Texture2D> m_Atlas;
    Rand m_Random{0};
    bool m_Dirty = true;
};
