#pragma once
// OcclusionArea (class 192): a box marking a view volume for the offline occlusion bake; at run
// time it is only stored.
//
// Stored form version 2: size, centre, view-volume flag.
#include "Runtime/Core/GameObjects/Component.h"
#include "Runtime/Core/Math/Vector3.h"

class OcclusionArea : public Kolvi::Component
{
    KV_DECLARE_OBJECT_CLASS(OcclusionArea, Kolvi::Component)
    KV_DECLARE_OBJECT_TRANSFER
public:
    OcclusionArea(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    const Vector3f& GetSize() const { return m_Size; }
    void SetSize(const Vector3f& size) { m_Size = size; }
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center) { m_Center = center; }
    bool IsViewVolume() const { return m_IsViewVolume; }
    void SetViewVolume(bool viewVolume) { m_IsViewVolume = viewVolume; }

    void Reset() override;

protected:
    ~OcclusionArea() override = default;

private:
    Vector3f m_Size = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f m_Center = Vector3f::zero;
    bool m_IsViewVolume = true;
};
