/*
 * Turns the project's 2D physics configuration into the state the solver runs with. Stored data
 * enters through Transfer, CheckConsistency brings the numbers into range, and AwakeFromLoad then
 * pushes gravity into the 2D world and the tuning values into the shared Box2DTuning record. The
 * order matters, because the two apply methods copy the members as they stand and clamp nothing.
 * The class initialise and clean-up tie the world's lifetime to the class and register the
 * callback that can remake it. Layer queries read the matrix directly at call time.
 */
#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Physics2D/Physics2DSettings.h"

#include <algorithm>
#include <type_traits>
#include <utility>

#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Physics2D/Box2D/Box2DTuning.h"
#include "Runtime/Physics2D/Box2D/Box2DWorld.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/PhysicsMaterial2D.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Serialize/Managers/GameManagerTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/TypeConverters.h"

namespace
{
constexpr int32_t kSettingsVersion = 2;
constexpr int32_t kRaycastsNamesVersion = 1;
constexpr uint32_t kGravityMetaFlags = 0x200000;
constexpr uint32_t kMatrixMetaFlags = 1;
// The floor lies above zero, so a stored 0 or negative tuning value ends up small but positive.
constexpr float kMinTuning = 0.0001f;
constexpr float kMaxTuning = 1000000.0f;
constexpr float kMaxPenaltyRadius = 1.0f;
// One matrix row with its 32 bits set, meaning that the row's layer collides with every layer.
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

// Reports a setting that is stored but has no effect on the solver; the instance ID ties the
// message to the settings object.
void WarnWhenBuiltInValueWins(float value, float defaultValue, const char* field, int32_t instanceID)
{
    // An exact comparison suffices, as callers pass the same float literal that Reset assigns; the
    // slightest deviation from it warns.
    if (value == defaultValue)
        return;
    LogMessage(FormatString("Physics2DSettings %s %g cannot take effect: the 2D solver keeps its built-in value",
                            field, double(value)),
               0, "", 0, kLogModeWarning, instanceID);
}

// A named function rather than a lambda, so that registering and unregistering can pass the same
// pointer.
void RecreateWorldAfterUnload()
{
    PhysicsWorld2D::RecreateWorldIfEmpty();
}
} // namespace

void Physics2DSettings::InitializeClass()
{
    // Data written under the first name loads into the second; Transfer itself knows just the
    // newer one.
    GetRenameRegistry().RegisterFieldRename("Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks");
    GlobalCallbacks::Get().didDestroyWorld.Register(&RecreateWorldAfterUnload);
    CreatePhysicsWorld2D();
}

void Physics2DSettings::CleanupClass()
{
    // Unregistered before the world goes, so a later didDestroyWorld call cannot reach the
    // recreation after clean-up.
    GlobalCallbacks::Get().didDestroyWorld.Unregister(&RecreateWorldAfterUnload);
    DestroyPhysicsWorld2D();
}

void Physics2DSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ApplyGravity();
    ApplyBox2DTuning();
}

void Physics2DSettings::CheckConsistency()
{
    Super::CheckConsistency();
    // There is no upper limit: -4 and 0 become 1, while 12 stays 12.
    m_VelocityIterations = std::max(m_VelocityIterations, 1);
    m_PositionIterations = std::max(m_PositionIterations, 1);
    // Kept out of the table below because its ceiling is 1: 5.0 becomes 1.0, 0 becomes 0.0001, and
    // a NaN becomes 0.01.
    m_MinPenetrationForPenalty = ClampOrDefault(m_MinPenetrationForPenalty, kMinTuning, kMaxPenaltyRadius, 0.01f);
    // Each entry pairs a member's address with its default. The defaults are repeated in Reset and
    // in the member initialisers, so a changed default must be changed in each place.
    const std::pair<float*, float> tuning[] = {
        {&m_VelocityThreshold, 1.0f},   {&m_MaxLinearCorrection, 0.2f},        {&m_MaxAngularCorrection, 8.0f},
        {&m_MaxTranslationSpeed, 100.0f}, {&m_MaxRotationSpeed, 360.0f},        {&m_BaumgarteScale, 0.2f},
        {&m_BaumgarteTimeOfImpactScale, 0.75f}, {&m_TimeToSleep, 0.5f},       {&m_LinearSleepTolerance, 0.01f},
        {&m_AngularSleepTolerance, 2.0f}};
    // The fallback serves a NaN, not an out-of-range number: a time to sleep of 0 becomes 0.0001,
    // not 0.5.
    for (const auto& [value, fallback] : tuning)
        *value = ClampOrDefault(*value, kMinTuning, kMaxTuning, fallback);
}

void Physics2DSettings::Reset()
{
    Super::Reset();
    m_Gravity = Vector2f(0.0f, -9.81f);
    m_DefaultMaterial = PPtr<PhysicsMaterial2D>();
    m_VelocityIterations = 8;
    m_PositionIterations = 3;
    m_VelocityThreshold = 1.0f;
    m_MaxLinearCorrection = 0.2f;
    m_MaxAngularCorrection = 8.0f;
    m_MaxTranslationSpeed = 100.0f;
    m_MaxRotationSpeed = 360.0f;
    m_MinPenetrationForPenalty = 0.01f;
    m_BaumgarteScale = 0.2f;
    m_BaumgarteTimeOfImpactScale = 0.75f;
    m_TimeToSleep = 0.5f;
    m_LinearSleepTolerance = 0.01f;
    m_AngularSleepTolerance = 2.0f;
    m_QueriesHitTriggers = true;
    m_QueriesStartInColliders = true;
    m_ChangeStopsCallbacks = false;
    // With the defaults just assigned this logs no warning. Gravity is not pushed here; the world
    // receives it in AwakeFromLoad.
    ApplyBox2DTuning();
    // Replaces the whole vector, so a shorter matrix from an earlier load grows back to 32 rows.
    m_LayerCollisionMatrix.assign(kPhysics2DLayerCount, kAllLayers);
}

// Const because it changes no member, yet it overwrites the record that GetBox2DTuning shares with
// its other users.
void Physics2DSettings::ApplyBox2DTuning() const
{
    Box2DTuning& tuning = GetBox2DTuning();
    tuning.polygonRadius = m_MinPenetrationForPenalty;
    tuning.velocityThreshold = m_VelocityThreshold;
    tuning.maxLinearCorrection = m_MaxLinearCorrection;
    // Angles are kept in degrees in the settings and in radians in the record: 8 degrees become
    // about 0.1396.
    tuning.maxAngularCorrection = m_MaxAngularCorrection * kDeg2Rad;
    tuning.maxTranslation = m_MaxTranslationSpeed;
    tuning.maxTranslationSquared = tuning.maxTranslation * tuning.maxTranslation;
    tuning.maxRotation = m_MaxRotationSpeed * kDeg2Rad;
    // Squared after the conversion, so the unit is radians squared: 360 degrees give 6.2832 and
    // then about 39.478.
    tuning.maxRotationSquared = tuning.maxRotation * tuning.maxRotation;
    tuning.baumgarte = m_BaumgarteScale;
    tuning.toiBaumgarte = m_BaumgarteTimeOfImpactScale;
    tuning.timeToSleep = m_TimeToSleep;
    tuning.linearSleepTolerance = m_LinearSleepTolerance;
    tuning.angularSleepTolerance = m_AngularSleepTolerance * kDeg2Rad;

    // The library builds these seven into its solver.
    const int32_t id = GetInstanceID();
    // The literals are in the members' own units, so angles are compared in degrees, before
    // conversion. They must match the defaults in Reset, or a plain reset would warn. A time to
    // sleep of 0.8 logs one warning.
    WarnWhenBuiltInValueWins(m_MaxLinearCorrection, 0.2f, "m_MaxLinearCorrection", id);
    WarnWhenBuiltInValueWins(m_MaxAngularCorrection, 8.0f, "m_MaxAngularCorrection", id);
    WarnWhenBuiltInValueWins(m_MaxTranslationSpeed, 100.0f, "m_MaxTranslationSpeed", id);
    WarnWhenBuiltInValueWins(m_MaxRotationSpeed, 360.0f, "m_MaxRotationSpeed", id);
    WarnWhenBuiltInValueWins(m_BaumgarteScale, 0.2f, "m_BaumgarteScale", id);
    WarnWhenBuiltInValueWins(m_BaumgarteTimeOfImpactScale, 0.75f, "m_BaumgarteTimeOfImpactScale", id);
    WarnWhenBuiltInValueWins(m_TimeToSleep, 0.5f, "m_TimeToSleep", id);
}

void Physics2DSettings::ApplyGravity() const
{
    // Without a world there is nothing to update, and the value simply stays in m_Gravity.
    b2World* world = GetWorld2D();
    if (!world)
        return;
    Box2DLayer::SetGravity(*world, m_Gravity);
    // One non-zero component is enough to wake sleepers, so (1, 0) does; zero gravity gives them
    // no new force to react to.
    if (m_Gravity.x != 0.0f || m_Gravity.y != 0.0f)
        Box2DLayer::WakeSleepingBodiesUnderGravity(*world);
}

bool Physics2DSettings::GetIgnoreLayerCollision(int32_t layer1, int32_t layer2) const
{
    // Must come before the lookup: a negative layer would turn into a huge index, and a shift by a
    // negative count or by 32 is undefined.
    if (layer1 < 0 || layer1 >= kPhysics2DLayerCount || layer2 < 0 || layer2 >= kPhysics2DLayerCount)
    {
        LogMessage(FormatString("Failed GetIgnoreLayerCollision : layer numbers must be between 0 and %d",
                                kPhysics2DLayerCount - 1),
                   0, "", 0, kLogModeError);
        return false;
    }
    // A stored matrix may have fewer than 32 rows. With two rows, layer 2 is the first to take
    // this exit and is not ignored.
    if (size_t(layer1) >= m_LayerCollisionMatrix.size())
        return false;
    // A set bit means the pair collides. Just the first layer's row is read, so clearing bit 5 of
    // row 3 affects (3, 5) but not (5, 3). The unsigned 1 keeps a shift by 31 well defined.
    return (m_LayerCollisionMatrix[size_t(layer1)] & (1u << layer2)) == 0;
}

PhysicsMaterial2D* Physics2DSettings::GetDefaultMaterial() const
{
    return m_DefaultMaterial;
}

void Physics2DSettings::SetDefaultMaterial(PhysicsMaterial2D* material)
{
    m_DefaultMaterial = material;
}

template <class TransferFunction>
void Physics2DSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kSettingsVersion);
    // The remap pass is given the object reference and none of the plain values. A new PPtr member
    // has to be added to both branches.
    if constexpr (std::is_same_v<TransferFunction, RemapTransfer>)
    {
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    }
    else
    {
        transfer.Transfer(m_Gravity, "m_Gravity", kGravityMetaFlags);
        transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
        transfer.Transfer(m_VelocityIterations, "m_VelocityIterations");
        transfer.Transfer(m_PositionIterations, "m_PositionIterations");
        transfer.Transfer(m_VelocityThreshold, "m_VelocityThreshold");
        transfer.Transfer(m_MaxLinearCorrection, "m_MaxLinearCorrection");
        transfer.Transfer(m_MaxAngularCorrection, "m_MaxAngularCorrection");
        transfer.Transfer(m_MaxTranslationSpeed, "m_MaxTranslationSpeed");
        transfer.Transfer(m_MaxRotationSpeed, "m_MaxRotationSpeed");
        transfer.Transfer(m_MinPenetrationForPenalty, "m_MinPenetrationForPenalty");
        transfer.Transfer(m_BaumgarteScale, "m_BaumgarteScale");
        transfer.Transfer(m_BaumgarteTimeOfImpactScale, "m_BaumgarteTimeOfImpactScale");
        transfer.Transfer(m_TimeToSleep, "m_TimeToSleep");
        transfer.Transfer(m_LinearSleepTolerance, "m_LinearSleepTolerance");
        transfer.Transfer(m_AngularSleepTolerance, "m_AngularSleepTolerance");
        const char* hitTriggersName = "m_QueriesHitTriggers";
        const char* startInCollidersName = "m_QueriesStartInColliders";
        // Version 1 data holds the two query flags under other names. The compile-time test also
        // means that other transfer types need no IsVersion.
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersion(kRaycastsNamesVersion))
            {
                hitTriggersName = "m_RaycastsHitTriggers";
                startInCollidersName = "m_RaycastsStartInColliders";
            }
        transfer.Transfer(m_QueriesHitTriggers, hitTriggersName);
        transfer.Transfer(m_QueriesStartInColliders, startInCollidersName);
        transfer.Transfer(m_ChangeStopsCallbacks, "m_ChangeStopsCallbacks");
        // Three bools come before the 32-bit rows, so the position is aligned first; readers and
        // writers must agree on this spot.
        transfer.Align();
        transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix", kMatrixMetaFlags);
    }
}
KV_IMPLEMENT_OBJECT_TRANSFER(Physics2DSettings)

Physics2DSettings* GetPhysics2DSettings()
{
    // dynamic_cast gives null for an empty slot and also for a manager of another type, so callers
    // have to check.
    return dynamic_cast<Physics2DSettings*>(GetManagerAt(kPhysics2DSettingsSlot));
}
