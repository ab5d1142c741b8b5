#pragma once
// The joints' stored value records under their own type names: the hinge's limits, spring and
// motor, and the soft limits and limit springs of the character and configurable joints.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "Runtime/Physics/Joint.h"

class CheckedReadTransfer;

namespace Kolvi
{
constexpr uint32_t kJointRecordMetaFlags = 0x800;
// Angular limits stay short of a half turn; a swing limit of 0 gives the kit a quarter-turn cone.
constexpr float kAngularLimitDegrees = 177.0f;
constexpr float kQuarterTurnRadians = 1.5707964f;

// Into [low, high]; a NaN stays (the comparisons are false for it).
inline float ClampJointValue(float value, float low, float high = kJointMaxValue)
{
    return value < low ? low : (value > high ? high : value);
}

// Degrees to the kit's radians (degrees / 360 × 2π).
inline float JointRadians(float degrees)
{
    return degrees / 360.0f * 2.0f * 3.1415927f;
}

// The kit's contact distance of a limit: the field in radians when above 0 (at most the range),
// else min(range × 0.49, 0.1); 1e-5 with bounciness, else at least 0.2.
inline float LimitContactDistance(float contactDistanceDegrees, float bounciness, float range)
{
    const float distance = contactDistanceDegrees > 0.0f
                               ? std::clamp(JointRadians(contactDistanceDegrees), 0.0f, std::max(range, 0.0f))
                               : std::min(range * 0.49f, 0.1f);
    return bounciness > 0.0f ? 1e-5f : std::max(distance, 0.2f);
}

struct JointLimits
{
    float min = 0.0f;
    float max = 0.0f;
    float bounciness = 0.0f;
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0.0f;

    static const char* GetTypeString() { return "JointLimits"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(min, "min", kJointRecordMetaFlags);
        transfer.Transfer(max, "max", kJointRecordMetaFlags);
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        {
            // Older data kept a bounce per end: the larger is the bounciness.
            bounciness = std::numeric_limits<float>::quiet_NaN();
            transfer.Transfer(bounciness, "bounciness", kJointRecordMetaFlags);
            if (std::isnan(bounciness))
            {
                float minBounce = 0.0f, maxBounce = 0.0f;
                transfer.Transfer(minBounce, "minBounce");
                transfer.Transfer(maxBounce, "maxBounce");
                bounciness = std::max(minBounce, maxBounce);
            }
        }
        else
        {
            transfer.Transfer(bounciness, "bounciness", kJointRecordMetaFlags);
        }
        transfer.Transfer(bounceMinVelocity, "bounceMinVelocity", kJointRecordMetaFlags);
        transfer.Transfer(contactDistance, "contactDistance", kJointRecordMetaFlags);
    }
};

struct JointSpring
{
    float spring = 0.0f;
    float damper = 0.0f;
    float targetPosition = 0.0f;

    static const char* GetTypeString() { return "JointSpring"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kJointRecordMetaFlags);
        transfer.Transfer(damper, "damper", kJointRecordMetaFlags);
        transfer.Transfer(targetPosition, "targetPosition", kJointRecordMetaFlags);
    }
};

struct JointMotor
{
    float targetVelocity = 0.0f;
    float force = 0.0f;
    int32_t freeSpin = 0;

    static const char* GetTypeString() { return "JointMotor"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(targetVelocity, "targetVelocity", kJointRecordMetaFlags);
        transfer.Transfer(force, "force");
        transfer.Transfer(freeSpin, "freeSpin", 0x100);
    }
};

// A limit (degrees for angles), its bounciness (0-1) and contact distance (0: automatic).
struct SoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float contactDistance = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimit"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit", kJointRecordMetaFlags);
        transfer.Transfer(bounciness, "bounciness", kJointRecordMetaFlags);
        transfer.Transfer(contactDistance, "contactDistance", kJointRecordMetaFlags);
    }
};

struct SoftJointLimitSpring
{
    float spring = 0.0f;
    float damper = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimitSpring"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(spring, "spring", kJointRecordMetaFlags);
        transfer.Transfer(damper, "damper", kJointRecordMetaFlags);
    }
};

// A position drive: spring, damper and the force it may use.
struct JointDrive
{
    float positionSpring = 0.0f;
    float positionDamper = 0.0f;
    float maximumForce = 3.4028235e38f;

    static const char* GetTypeString() { return "JointDrive"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(3);
        transfer.Transfer(positionSpring, "positionSpring", kJointRecordMetaFlags);
        transfer.Transfer(positionDamper, "positionDamper", kJointRecordMetaFlags);
        transfer.Transfer(maximumForce, "maximumForce", kJointRecordMetaFlags);
        // The first version's force limit does not count.
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            if (transfer.IsVersion(1))
                maximumForce = 3.4028235e38f;
    }
};

// The version-1 form of a limit, read only: its own spring beside it.
struct LegacySoftJointLimit
{
    float limit = 0.0f;
    float bounciness = 0.0f;
    float spring = 0.0f;
    float damper = 0.0f;

    static const char* GetTypeString() { return "SoftJointLimit_Kolvi4"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(limit, "limit");
        transfer.Transfer(bounciness, "bounciness");
        transfer.Transfer(spring, "spring");
        transfer.Transfer(damper, "damper");
    }
    SoftJointLimit Limit() const { return {limit, bounciness, 0.0f}; }
};

// The spring of two version-1 limits: the larger spring and the larger damper.
inline SoftJointLimitSpring LargerSpringOf(const LegacySoftJointLimit& a, const LegacySoftJointLimit& b)
{
    return {std::max(a.spring, b.spring), std::max(a.damper, b.damper)};
}
} // namespace Kolvi
