#pragma once
// OcclusionPortal (class 41): a box of the scene that can block visibility while closed, a door.
// The occlusion data knows it by a user ID; setting the data up gives the live portal its index
// and writes its state, and from then on loading or deactivating it keeps that state current.
//
// Stored: open flag, centre, size. It is open also without an active game object; its load writes
// its state and its deactivation opens it, both only once mapped.
#include <cstdint>

#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Vector3.h"

class OcclusionPortal : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(OcclusionPortal, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    OcclusionPortal(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Open when set, and whenever the portal has no active game object: an inactive portal never blocks.
    bool IsOpen() const;
    bool GetOpen() const { return m_Open; }
    // Reaches the culling only at the next load or set-up.
    void SetOpen(bool open) { m_Open = open; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    // -1 while the loaded data lists it not; only the occlusion set-up assigns it.
    int32_t GetPortalIndex() const { return m_PortalIndex; }
    void SetPortalIndex(int32_t index) { m_PortalIndex = index; }

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

protected:
    ~OcclusionPortal() override = default;

private:
    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    int32_t m_PortalIndex = -1;
    bool m_Open = true;
};
