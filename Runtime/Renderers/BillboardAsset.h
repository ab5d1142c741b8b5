#pragma once
// BillboardAsset (class 226): the stored description of a billboard: a flat cut-out shape (2D
// corners and a triangle list), its size and lift above the object's origin, one texture
// rectangle per view direction and the material it is drawn with. The drawable part lives in a
// counted SharedBillboardData, so geometry jobs keep reading the data they were given while the
// main thread edits or reloads the asset (copy on write). The asset keeps the list of renderers
// using it and tells them when its bounds change or it goes away. Main thread.
#include <cstdint>

#include "Runtime/Core/GameObjects/IntrusiveList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/DynamicArray.h"
#include "Runtime/Core/Objects/NamedObject.h"
#include "Runtime/Core/Objects/PPtr.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"

class Material;
struct MessageIdentifier;

class SharedBillboardData : public ThreadSharedObject
{
public:
    explicit SharedBillboardData(MemoryLabel label);
    // A private copy of the arrays under the same label, count 1.
    SharedBillboardData(const SharedBillboardData& source);

    void Release() { ThreadSharedObject::Release(label); }

    MemoryLabel label;
    float width = 0.0f;
    float height = 0.0f;
    float bottom = 0.0f;
    // A negative z and w mark a rectangle stored rotated.
    dynamic_array<Vector4f> imageTexCoords;
    dynamic_array<Vector2f> vertices;
    dynamic_array<uint16_t> indices;

protected:
    ~SharedBillboardData() override = default;
};

class BillboardAsset : public NamedObject
{
    KV_DECLARE_OBJECT_CLASS(BillboardAsset, NamedObject)
    KV_DECLARE_OBJECT_TRANSFER
public:
    BillboardAsset(MemoryLabel label, ObjectCreationMode mode);

    const SharedBillboardData& GetData() const { return *m_Data; }
    // The data for writing: copied first while a job or another holder still reads it.
    SharedBillboardData& GetWritableData();
    // One reference for the caller to release.
    SharedBillboardData* AcquireData() const;
    // Replaces the data with a private copy when anyone else holds it.
    void UnshareData();

    PPtr<Material> GetMaterial() const { return m_Material; }
    void SetMaterial(PPtr<Material> material) { m_Material = material; }

    // Centre (0, bottom + height / 2, 0); extents (width / 2, height / 2, width / 2).
    AABB GetBounds() const;

    // Users link at the front of the list; the node unlinks itself when its owner goes.
    void AddUser(ListNode<Object>& node) { node.InsertAfter(m_Users); }
    // Sends "OnDidModifyBillboardBounds" to every user.
    void NotifyBoundsChanged();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    void Cleanup() override;

protected:
    ~BillboardAsset() override;

private:
    void SendToUsers(const MessageIdentifier& message);
    // A stored index past the vertices empties the index list: the asset draws nothing.
    void DropIndicesPastVertices();

    SharedBillboardData* m_Data;
    PPtr<Material> m_Material;
    ListNode<Object> m_Users;
};
