#pragma once
// The tree component (class 193): makes a tree prefab placed in a scene sway. Just before its
// game object's renderer is drawn ("OnWillRenderObject") it writes the wind into that renderer's
// own property sheet: the wind asset's simulation when one is assigned (one simulation per
// level-of-detail group and asset, advanced once per time by whichever renderer is drawn first,
// the others copying it), else the plain wind vector of the wind zones. It also marks the prefab
// of a level-of-detail tree so the terrain's tree renderer finds its wind. Main thread only.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Wind/TreeWindManager.h"

class TreeWindAsset;

class Tree : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(Tree, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Tree(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Its "OnWillRenderObject" handler.
    static void InitializeClass();

    TreeWindAsset* GetTreeWindAsset() const;
    void SetTreeWindAsset(TreeWindAsset* asset);
    // The script-visible time of this tree's last advance of its group's wind; -1 never or reset.
    float GetLastWindTime() const { return m_LastWindTime; }

    // Writes the wind into the renderer's property sheet; answers whether the asset's wind is on.
    bool OnWillRenderObject();
    // A mesh renderer loses its wind sheet; the local wind goes back to the wind manager.
    void WillDestroyComponent() override;

protected:
    ~Tree() override = default;

private:
    bool UpdateTreeWind(TreeWindAsset& asset);

    PPtr<TreeWindAsset> m_TreeWindAsset;
    float m_LastWindTime = -1.0f;
    LocalTreeWind* m_LocalWind = nullptr;
    TreeWindAccumulator m_WindState;
};
