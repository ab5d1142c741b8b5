#pragma once
// Physics2DSettings (class 19, manager slot 16, loaded from the project settings): the 2D world's
// gravity, the default material, the solver's iteration counts and tuning values, the query and
// contact-report flags and the 32 x 32 layer collision matrix. Its class initialise and clean-up
// make and end the 2D world. Main thread.
#include <cstdint>
#include <vector>

#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Objects/PPtr.h"

class ClassRegistry;
class PhysicsMaterial2D;

constexpr int32_t kPhysics2DLayerCount = 32;

class Physics2DSettings : public GlobalGameManager
{
    KV_DECLARE_OBJECT_CLASS(Physics2DSettings, GlobalGameManager)
    KV_DECLARE_OBJECT_TRANSFER
public:
    Physics2DSettings(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // The field rename of older data, the world's recreation after a scene unload, the world.
    static void InitializeClass();
    static void CleanupClass();

    // The world takes the gravity (waking the sleepers under it), Box2D the tuning values.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // Iteration counts at least 1; the penalty radius within 0.0001..1, the other tuning values
    // within 0.0001..1000000 (a NaN the field's default).
    void CheckConsistency() override;
    // The table's defaults, the tuning values written, every layer colliding with every layer.
    void Reset() override;

    // In the order of the settings table, degrees as radians, the squares of the two per-step
    // limits once. A value that differs from the default where the library keeps its built-in
    // one logs a warning naming the field.
    void ApplyBox2DTuning() const;
    // The world's gravity; unless it is (0, 0) every sleeping dynamic body with a gravity scale
    // wakes.
    void ApplyGravity() const;

    // True when bit layer2 of row layer1 is clear. A layer outside 0..31 logs "Failed
    // GetIgnoreLayerCollision : layer numbers must be between 0 and 31" and answers false; a row
    // the stored matrix lacks collides with every layer.
    bool GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const;

    const Vector2f& GetGravity() const { return m_Gravity; }
    // The material behind the reference, or null.
    PhysicsMaterial2D* GetDefaultMaterial() const;
    void SetDefaultMaterial(PhysicsMaterial2D* material);
    int32_t GetVelocityIterations() const { return m_VelocityIterations; }
    int32_t GetPositionIterations() const { return m_PositionIterations; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    bool GetQueriesStartInColliders() const { return m_QueriesStartInColliders; }
    bool GetChangeStopsCallbacks() const { return m_ChangeStopsCallbacks; }
    float GetMinPenetrationForPenalty() const { return m_MinPenetrationForPenalty; }
    float GetTimeToSleep() const { return m_TimeToSleep; }
    const std::vector<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }

protected:
    ~Physics2DSettings() override = default;

private:
    Vector2f m_Gravity{0.0f, -9.81f};
    PPtr<PhysicsMaterial2D> m_DefaultMaterial;
    int32_t m_VelocityIterations = 8;
    int32_t m_PositionIterations = 3;
    float m_VelocityThreshold = 1.0f;
    float m_MaxLinearCorrection = 0.2f;
    float m_MaxAngularCorrection = 8.0f;
    float m_MaxTranslationSpeed = 100.0f;
    float m_MaxRotationSpeed = 360.0f;
    float m_MinPenetrationForPenalty = 0.01f;
    float m_BaumgarteScale = 0.2f;
    float m_BaumgarteTimeOfImpactScale = 0.75f;
    float m_TimeToSleep = 0.5f;
    float m_LinearSleepTolerance = 0.01f;
    float m_AngularSleepTolerance = 2.0f;
    bool m_QueriesHitTriggers = true;
    bool m_QueriesStartInColliders = true;
    bool m_ChangeStopsCallbacks = false;
    std::vector<uint32_t> m_LayerCollisionMatrix;
};

// The manager in slot 16, or null.
Physics2DSettings* GetPhysics2DSettings();
