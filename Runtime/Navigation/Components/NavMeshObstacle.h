#pragma once
// NavMeshObstacle (class 208): a box or an upright capsule agents keep away from. Once a frame
// the navigation manager asks it whether it moved (UpdateState); a carving obstacle standing
// still is cut into the mesh, every other one is avoided by the crowd. It gives carving its
// world shape and a version that changes whenever the shape must be read again. Main thread.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Navigation/Carving/CarveRegistry.h"

class NavMeshObstacle : public Behaviour, public CarveShapeSource
{
    KV_DECLARE_OBJECT_CLASS(NavMeshObstacle, Behaviour)
    KV_DECLARE_OBJECT_TRANSFER
public:
    enum Shape : int32_t
    {
        kShapeCapsule = 0,
        kShapeBox = 1,
    };

    NavMeshObstacle(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Registers the transform-changed and velocity handlers.
    static void InitializeClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    void ResetHook() override { FitToRenderer(); }
    // So that the game object hears the rigidbody's velocity.
    uint32_t GetSupportedMessages() override { return 32; }

    int32_t GetShape() const { return m_Shape; }
    void SetShape(int32_t shape);
    const Vector3f& GetCenter() const { return m_Center; }
    void SetCenter(const Vector3f& center);
    const Vector3f& GetExtents() const { return m_Extents; }
    void SetExtents(const Vector3f& extents);
    bool GetCarving() const { return m_Carve; }
    void SetCarving(bool carve);
    bool GetCarveOnlyStationary() const { return m_CarveOnlyStationary; }
    void SetCarveOnlyStationary(bool onlyStationary);
    float GetMoveThreshold() const { return m_MoveThreshold; }
    void SetMoveThreshold(float threshold);
    float GetTimeToStationary() const { return m_TimeToStationary; }
    void SetTimeToStationary(float seconds);
    const Vector3f& GetVelocity() const { return m_Velocity; }
    void SetVelocity(const Vector3f& velocity) { m_Velocity = velocity; }

    bool IsMoving() const { return m_IsMoving != 0; }
    int32_t& ManagerIndex() { return m_ManagerIndex; }

    // Centre and extents from the renderer box, to the nearest 0.001.
    void FitToRenderer();
    // Once a frame: moving or stationary, and the carve version.
    void UpdateState();
    Vector3f GetScaledExtents() const;
    void GetWorldCenterAndAxes(Vector3f& center, Vector3f axes[3]) const;

    int32_t GetCarveVersion() const override { return m_CarveVersion; }
    void GetCarveShape(CarveShape& outShape) const override;

protected:
    ~NavMeshObstacle() override;
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    static constexpr int32_t kChangedPosition = 1;
    static constexpr int32_t kChangedRotation = 2;
    static constexpr int32_t kChangedScale = 4;
    static constexpr int32_t kChangeForced = 8;

    static void HandleTransformChanged(Object& receiver, int32_t messageID, MessageData& data);
    static void HandleVelocityChange(Object& receiver, int32_t messageID, MessageData& data);
    void TakeSnapshot();
    bool HasMoved(float threshold) const;
    const Transform* GetTransform() const;

    int32_t m_ManagerIndex = -1;
    int32_t m_Shape = kShapeBox;
    Vector3f m_Center = Vector3f::zero;
    Vector3f m_Extents = Vector3f(0.5f, 1.0f, 0.5f);
    bool m_Carve = false;
    bool m_CarveOnlyStationary = true;
    float m_MoveThreshold = 0.1f;
    float m_TimeToStationary = 0.5f;
    Vector3f m_Velocity = Vector3f::zero;
    Vector3f m_SnapshotPosition = Vector3f::zero;
    Quaternionf m_SnapshotRotation = Quaternionf(0, 0, 0, 1);
    Vector3f m_SnapshotScale = Vector3f(1, 1, 1);
    float m_SnapshotSize = 0.0f;
    int32_t m_ChangeFlags = kChangeForced;
    int32_t m_IsMoving = 0;
    float m_StationaryTime = 0.0f;
    int32_t m_CarveVersion = 0;
};
