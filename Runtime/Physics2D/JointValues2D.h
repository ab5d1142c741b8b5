#pragma once
// The value records of the joint settings, stored under their own type names, and the reference
// angle a joint keeps from one library joint to the next. Main thread.
#include <algorithm>
#include <cmath>

constexpr float kJointSettingLimit = 1000000.0f;
constexpr float kDegreesToRadians = 0.017453292f;

// A NaN becomes the lower end.
inline float ClampJointSetting(float value, float low, float high)
{
    return std::isnan(value) ? low : std::min(std::max(value, low), high);
}

struct JointMotor2D
{
    float m_MotorSpeed = 0.0f;
    float m_MaximumMotorForce = 10000.0f;

    static const char* GetTypeString() { return "JointMotor2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_MotorSpeed, "m_MotorSpeed");
        transfer.Transfer(m_MaximumMotorForce, "m_MaximumMotorForce");
    }
    void Clamp()
    {
        m_MotorSpeed = ClampJointSetting(m_MotorSpeed, -kJointSettingLimit, kJointSettingLimit);
        m_MaximumMotorForce = ClampJointSetting(m_MaximumMotorForce, 0.0f, kJointSettingLimit);
    }
};

struct JointAngleLimits2D
{
    float m_LowerAngle = 0.0f;
    float m_UpperAngle = 359.0f;

    static const char* GetTypeString() { return "JointAngleLimits2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerAngle, "m_LowerAngle");
        transfer.Transfer(m_UpperAngle, "m_UpperAngle");
    }
    // Not reordered: creation takes the smaller as the lower limit.
    void Clamp()
    {
        m_LowerAngle = ClampJointSetting(m_LowerAngle, -kJointSettingLimit, kJointSettingLimit);
        m_UpperAngle = ClampJointSetting(m_UpperAngle, -kJointSettingLimit, kJointSettingLimit);
    }
};

// The reference angle of the last library joint, kept while the joint is re-created.
struct SavedReferenceAngle2D
{
    bool saved = false;
    float radians = 0.0f;
};
