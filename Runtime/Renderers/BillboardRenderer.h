#pragma once
// BillboardRenderer (class 227): draws one BillboardAsset at its game object's position. The
// billboard turns about the vertical axis in the shader, so the world matrix carries only the
// position and the x, y scale, and the object's heading goes to the shader as a rotation. The
// material is the asset's, not the renderer's list. Renderers sharing a draw are batched through
// the billboard drawing's geometry jobs. Main thread.
#include <cstdint>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Renderers/Renderer.h"

class BillboardAsset;

class BillboardRenderer : public Renderer
{
    KV_DECLARE_OBJECT_CLASS(BillboardRenderer, Renderer)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BillboardRenderer(MemoryLabel label, ObjectCreationMode mode);

    // The asset's delete and bounds messages.
    static void InitializeClass();

    PPtr<BillboardAsset> GetBillboard() const { return m_Billboard; }
    // Stores the reference and takes the asset up at once.
    void SetBillboard(PPtr<BillboardAsset> billboard);
    // The asset in use; null without one or once it was deleted.
    BillboardAsset* GetCachedAsset() const { return m_CachedAsset; }
    float GetScaleX() const { return m_ScaleX; }
    float GetScaleY() const { return m_ScaleY; }
    // Heading about the vertical axis in [0, 2 pi).
    float GetRotation() const { return m_Rotation; }

    // The asset's material, whatever the renderer's own list holds.
    int32_t GetMaterialCount() const override { return m_CachedMaterial != 0 ? 1 : 0; }
    int32_t GetMaterialID(int32_t) const override { return m_CachedMaterial; }

    void Render(int32_t subsetIndex, const ChannelAssignments& channels) override;
    bool CanRenderMultiple() const override { return m_CachedAsset != nullptr; }
    // Renderers whose asset is gone are skipped, never drawn.
    void RenderMultiple(const BatchDescription& batch, const ChannelAssignments& channels) override;
    void UpdateTransformInfo() override;
    void UpdateLocalAABB() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Cleanup() override;

protected:
    ~BillboardRenderer() override = default;

private:
    // Follows m_Billboard: caches the asset and its material and moves to its users list.
    void UpdateCachedAsset();
    static void HandleBillboardDeleted(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleBillboardBoundsChanged(Object& receiver, int32_t messageID, MessageData& data);

    PPtr<BillboardAsset> m_Billboard;
    ListNode<Object> m_AssetUser{this};
    BillboardAsset* m_CachedAsset = nullptr;
    int32_t m_CachedMaterial = 0;
    float m_ScaleX = 1.0f;
    float m_ScaleY = 1.0f;
    float m_Rotation = 0.0f;
    // The shader's fourth instance value; always 0 here.
    float m_Extra = 0.0f;
};
