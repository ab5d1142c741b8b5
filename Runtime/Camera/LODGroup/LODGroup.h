#pragma once
// LODGroup (class 205): one object shown through different renderers at different levels of
// detail. An active group owns a record in the global LOD manager (index 1 and up; 0 while
// disabled, -1 while unregistered) and links the renderers of its levels, whose scene nodes
// carry the record index and the renderer's level bits. Main thread only.
//
// LODGroup (class 205, stored form version 2; version 1's per-level "LODStruct50" read with its
// first fade mode swapped, 1 to 2 and 2 to 1): an active group owns a record of the global
// LODManager (LODGroup/LODManager.h, made by the start-up list, feeding the quality settings' LOD
// bias and maximum LOD level while it exists), 0 while disabled (record 0 is always hidden), and
// links the renderers of its first 8 levels, a renderer listed by a second group staying with the
// first ("Renderer '%s' is registered with more than one LODGroup ('%s' and '%s')."). Removing a
// record moves the last into its place and re-indexes its renderers' nodes. ComputeLODs selects per
// camera, at most once per millisecond of real time (a camera's first call always): distances are world size / screen height,
// scaled by 2 tan(fov / 2) / bias; fade codes give width bands, tree-wind positions or half-second
// animated cross-fades (not with 8 levels: "Animated Cross-fading is disabled for LODGroups with %d
// LODs."). A camera's cull takes every manager's selection (ComputeCameraLODSets) into its culling
// results; states idle for half a second, and those of destroyed cameras, are dropped.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
class Renderer;

enum LODFadeMode : int32_t
{
    kLODFadeModeNone = 0,
    kLODFadeModeCrossFade = 1,
    kLODFadeModeTreeWind = 2,
};

class LODGroup : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(LODGroup, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    struct LODRenderer
    {
        PPtr<Renderer> renderer;
        static const char* GetTypeString() { return "LODRenderer"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(renderer, "renderer");
        }
    };
    struct LOD
    {
        // The screen-height fraction below which the next level takes over.
        float screenRelativeHeight = 0.0f;
        // The fraction of the level's height range used for fading.
        float fadeTransitionWidth = 0.0f;
        std::vector<LODRenderer> renderers;
        static const char* GetTypeString() { return "LOD"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer);
    };

    // A level as data of version 1 stores it, with its own fade mode.
    struct Version1LOD
    {
        float screenRelativeHeight = 0.0f;
        int32_t fadeMode = 0;
        float fadeTransitionWidth = 0.0f;
        std::vector<LODRenderer> renderers;
        static const char* GetTypeString() { return "LODStruct50"; }
        template <class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(screenRelativeHeight, "screenRelativeHeight");
            transfer.Transfer(fadeMode, "fadeMode");
            transfer.Transfer(fadeTransitionWidth, "fadeTransitionWidth");
            transfer.Transfer(renderers, "renderers");
        }
    };

    LODGroup(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const std::vector<LOD>& GetLODs() const { return m_LODs; }
    // Reaches the manager only through a new load or activation (Refresh).
    void SetLODs(std::vector<LOD> lods) { m_LODs = std::move(lods); }
    const LOD& GetLOD(int32_t index) const { return m_LODs[size_t(index)]; }
    int32_t GetFadeMode() const { return m_FadeMode; }
    void SetFadeMode(int32_t mode) { m_FadeMode = mode; }
    bool GetAnimateCrossFading() const { return m_AnimateCrossFading; }
    void SetAnimateCrossFading(bool animate) { m_AnimateCrossFading = animate; }
    float GetSize() const { return m_Size; }
    void SetSize(float size) { m_Size = size; }
    const Vector3f& GetLocalReferencePoint() const { return m_LocalReferencePoint; }
    void SetLocalReferencePoint(const Vector3f& point) { m_LocalReferencePoint = point; }
    bool GetEnabled() const { return m_Enabled; }
    void SetEnabled(bool enabled) { m_Enabled = enabled; }

    // -1 not registered, 0 registered while disabled, else its record in the global manager.
    int32_t GetLODGroupIndex() const { return m_LODGroupIndex; }
    // Stores the index and writes it into the nodes of the registered renderers.
    void SetLODGroupIndex(int32_t index);
    const std::vector<Renderer*>& GetRegisteredRenderers() const { return m_RegisteredRenderers; }

    Vector3f GetWorldReferencePoint() const;
    float GetWorldSpaceScale() const;
    // The last level has exactly one renderer and it is a billboard renderer.
    bool LastLODIsBillboard() const;

    void Register();
    void Unregister();
    // Unregisters and registers again when registered.
    void Refresh();
    // For a renderer entering the scene: the group index and the levels listing it.
    void GetLODGroupIndexAndMask(const Renderer& renderer, uint16_t& groupIndex, uint32_t& lodMask) const;
    // For a renderer going away: the last registered renderer moves into its place.
    void RemoveRenderer(Renderer& renderer);
    void OnTransformChanged(uint32_t changeMask);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetHook() override;
    void Cleanup() override;
    static void InitializeClass();

protected:
    ~LODGroup() override = default;

private:
    template <class TransferFunction>
    void TransferVersion1LODs(TransferFunction& transfer);
    void RegisterRenderers();
    void ClearRenderers();
    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);

    Vector3f m_LocalReferencePoint = Vector3f::zero;
    float m_Size = 1.0f;
    int32_t m_FadeMode = kLODFadeModeNone;
    bool m_AnimateCrossFading = false;
    std::vector<LOD> m_LODs;
    int32_t m_LODGroupIndex = -1;
    bool m_Enabled = true;
    std::vector<Renderer*> m_RegisteredRenderers;
};

void RegisterLODGroupClass(ClassRegistry& registry);
