#pragma once
// The tree wind manager: once per frame (the player loop's tree-wind hook) it drives the shared
// wind of every loaded wind asset from the directional wind zones, and gives a tree that
// spherical zones reach a wind of its own (a local wind from a fixed-block pool) until that
// settles back to the shared wind. The tree renderers ask it for the wind of each tree they draw
// and write the result into the tree's property sheets. Main thread only: no lock.
#include <cstdint>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Memory/MemoryPool.h"
#include "Runtime/Wind/TreeWind.h"

class ShaderPropertySheet;
class TreeWindAsset;

// A tree's own oscillator times, so that a tree not drawn does not animate.
struct TreeWindAccumulator
{
    float lastTime = 0.0f;
    float times[kTreeWindOscillatorCount] = {};

    void Clear() { *this = TreeWindAccumulator(); }
};

// A tree's wind while spherical zones reach it: its box, its wind, and whether a tree query
// kept it this frame.
struct LocalTreeWind
{
    AABB box;
    TreeWind wind;
    bool usedThisFrame;
};

class TreeWindManager
{
public:
    explicit TreeWindManager(MemoryLabel label);
    TreeWindManager(const TreeWindManager&) = delete;
    TreeWindManager& operator=(const TreeWindManager&) = delete;

    // Registered once, in order; a new entry holds the rest table at the current wind time.
    void AddSharedWind(TreeWind& wind);
    // Removes the first entry of the wind, keeping the order; nothing when it has none.
    void RemoveSharedWind(TreeWind& wind);

    // The frame update at time: advances what the last frame's tree queries asked for.
    void Update(float time);
    // The sum of the directional zones, computed at most once per wind time.
    Vector3f GetDirectionalWind();
    // The wind to draw a tree with (null: none), its oscillator steps added to the accumulator
    // once per wind time. The slot is the tree's local wind, which the call may fill or empty;
    // the box is the tree's world bounds.
    TreeWind* UpdateTreeWind(TreeWindAccumulator& accumulator, LocalTreeWind*& slot, const AABB& box,
                             TreeWindAsset& asset);
    // Gives a local wind back to the pool; null is ignored.
    void ReleaseLocalWind(LocalTreeWind* wind);

    // The hash of a sheet set up in the layout with every value 0. Made on first use: the
    // manager starts before the shader property names are resolved.
    int32_t GetEmptyLayoutHash(bool billboard);
    float GetWindTime() const { return m_WindTime; }
    size_t GetSharedWindCount() const { return m_SharedWinds.size(); }
    size_t GetLocalWindCount() const { return m_LocalWinds.size(); }
    // Whether a tree query asked for the wind's advance in the next update.
    bool IsSharedWindFlagged(const TreeWind& wind) const;

    // The process-wide manager's start-up entry (order 1) and its clean-up.
    static void Initialize(void* userData);
    static void Cleanup(void* userData);
    // The player-loop hook: the frame update at the time manager's current time.
    static void UpdateHook();

private:
    struct SharedWindEntry
    {
        TreeWind* wind;
        bool needsUpdate;
    };

    TreeWind* GetWindForTree(LocalTreeWind*& slot, const AABB& box, TreeWindAsset& asset);
    SharedWindEntry* FindSharedWind(const TreeWind& wind);
    LocalTreeWind* AcquireLocalWind();

    // Declared first: the pool outlives the lists and frees every local wind still alive.
    MemoryPool m_LocalWindPool;
    dynamic_array<SharedWindEntry> m_SharedWinds;
    // Sorted by address, no duplicates.
    dynamic_array<LocalTreeWind*> m_LocalWinds;
    Vector3f m_CachedDirectionalWind = Vector3f::zero;
    float m_CacheTime = 0.0f;
    bool m_CacheValid = false;
    float m_WindTime = 0.0f;
    int32_t m_EmptyFullHash = 0;
    int32_t m_EmptyBillboardHash = 0;
    bool m_EmptyHashesMade = false;
};

// The process-wide manager between engine start-up and shutdown.
TreeWindManager& GetTreeWindManager();
TreeWindManager* GetTreeWindManagerPtr();

// Gives the sheet the full layout ("_WindEnabled", then the 15 "_ST_Wind" vectors: 61 floats)
// or the billboard one ("_WindEnabled", wind vector, global, branch adherences: 13 floats), all 0.
void SetupTreeWindProperties(ShaderPropertySheet& sheet, bool billboard);
// Writes the wind (with the tree's oscillator times) into a sheet in the layout (a sheet of
// another size is set up first); without a wind the sheet becomes all zeros, untouched when it
// already is.
void FillTreeWindProperties(ShaderPropertySheet& sheet, bool billboard, const TreeWind* wind,
                            const TreeWindAccumulator& accumulator);
// Derives a billboard sheet from a filled full one (a sheet without the full layout gives an
// empty billboard); the caller recomputes its hash.
void CopyTreeWindPropertiesForBillboard(ShaderPropertySheet& billboardSheet, const ShaderPropertySheet& fullSheet);
