#pragma once
// The painted trees of a terrain data asset: the instances and the prototypes they point into.
// Its two lists are stored inside the asset's detail block; the asset's consistency check runs
// the validation. Main thread, except that the transfer runs on the thread reading the asset.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/ColorRGBA.h"
#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/PPtr.h"

class Material;
class Renderer;
class TerrainData;
namespace Kolvi
{
class GameObject;
}

// One painted tree.
struct TreeInstance
{
    // In the terrain's normalised space: each coordinate 0 .. 1 over the terrain's size.
    Vector3f position{0.0f, 0.0f, 0.0f};
    float widthScale = 0.0f;
    float heightScale = 0.0f;
    // About the vertical axis, in radians; only level-of-detail trees turn.
    float rotation = 0.0f;
    ColorRGBA32 color{0, 0, 0, 0};
    ColorRGBA32 lightmapColor{0, 0, 0, 0};
    int32_t index = 0;
    // The tree renderer's sort key, written every frame; never stored.
    float squaredCameraDistance = 0.0f;

    static const char* GetTypeString() { return "TreeInstance"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct TreePrototype
{
    PPtr<Kolvi::GameObject> prefab;
    float bendFactor = 1.0f;

    static const char* GetTypeString() { return "TreePrototype"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

enum TreePrototypeKind : int32_t
{
    kTreeNotUsable = 0,
    kTreeSingleMesh = 1,
    kTreeLevelOfDetail = 2,
};

class TreeDatabase
{
public:
    // What a prototype's prefab gave: its kind, its scaled bounds, and for a single mesh tree its
    // mesh, its materials' copies (plain and with the billboard shader; held by identifier, as a
    // teardown may destroy them before the data) and its measures.
    struct Prototype
    {
        int32_t prefab = 0;
        int32_t kind = kTreeNotUsable;
        int32_t lodGroup = 0;
        int32_t billboardRenderer = 0;
        int32_t mesh = 0;
        AABB bounds{};
        Vector3f scale{1.0f, 1.0f, 1.0f};
        dynamic_array<float> halfOverCutoff = dynamic_array<float>(kMemTerrain);
        dynamic_array<PPtr<Material>> materials = dynamic_array<PPtr<Material>>(kMemTerrain);
        dynamic_array<ColorRGBAf> colors = dynamic_array<ColorRGBAf>(kMemTerrain);
        dynamic_array<PPtr<Material>> billboardMaterials = dynamic_array<PPtr<Material>>(kMemTerrain);
        float height = 1.0f;
        float top = 1.0f;
        float billboardWidth = 1.0f;
        float widthToHeight = 1.0f;
        float bend = 0.0f;
    };

    explicit TreeDatabase(TerrainData* owner) : m_Owner(owner) {}
    ~TreeDatabase() { Cleanup(); }
    TreeDatabase(const TreeDatabase&) = delete;
    TreeDatabase& operator=(const TreeDatabase&) = delete;

    // The two lists, instances first; run inside the detail block's transfer.
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Positions clamped into the unit cube; instances whose prototype index names no prototype
    // removed (the rest keep their order), each such index reported once, in ascending order.
    void ValidateTrees();

    // One record per prototype from its prefab, then the owner's users are told 8.
    void RefreshPrototypes();
    // Destroys the records' material copies.
    void Cleanup();
    // The instance's object-to-world matrix: only level-of-detail trees turn.
    static Matrix4x4f GetInstanceMatrix(const Prototype& record, const TreeInstance& instance,
                                        const Vector3f& worldPosition);

    TerrainData* GetOwner() const { return m_Owner; }
    const dynamic_array<Prototype>& GetPrototypes() const { return m_Prototypes; }
    const dynamic_array<TreeInstance>& GetInstances() const { return m_TreeInstances; }
    // For the tree renderer's run-time sort key only.
    dynamic_array<TreeInstance>& GetWritableInstances() { return m_TreeInstances; }
    const dynamic_array<TreePrototype>& GetTreePrototypes() const { return m_TreePrototypes; }
    // Stored data of the older detail block (version 1 or lower) ignores the prefabs' scale.
    bool GetIgnorePrefabScale() const { return m_IgnorePrefabScale; }
    void SetIgnorePrefabScale(bool ignore) { m_IgnorePrefabScale = ignore; }

private:
    static void SetupPrototype(Prototype& record, Kolvi::GameObject& prefab, bool ignoreScale, float bendFactor);
    static bool SetupLevelOfDetail(Prototype& record, Kolvi::GameObject& prefab);
    static bool SetupSingleMesh(Prototype& record, Kolvi::GameObject& prefab, float bendFactor);
    static bool MaterialsCheck(const Renderer& renderer, Kolvi::GameObject& prefab);
    static bool SetupMaterial(Prototype& record, size_t slot, Material& material);
    static void DestroyMaterialCopies(Prototype& record);

    TerrainData* m_Owner;
    dynamic_array<Prototype> m_Prototypes = dynamic_array<Prototype>(kMemTerrain);
    dynamic_array<TreePrototype> m_TreePrototypes = dynamic_array<TreePrototype>(kMemTerrain);
    dynamic_array<TreeInstance> m_TreeInstances = dynamic_array<TreeInstance>(kMemTerrain);
    bool m_IgnorePrefabScale = false;
};
