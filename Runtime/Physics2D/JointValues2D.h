#pragma once
// The value records of the joint settings, stored under their own type names, and the reference
// angle a joint keeps from one library joint to the next. Main thread.
#include <algorithm>
#include <cmath>

#include "Runtime/Physics2D/Box2D/Box2DJoints.h"

constexpr float kJointSettingLimit = 1000000.0f;
constexpr float kDegreesToRadians = 0.017453292f;
// The shortest distance a distance or spring joint keeps.
constexpr float kMinJointDistance = 0.005f;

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

struct JointTranslationLimits2D
{
    float m_LowerTranslation = 0.0f;
    float m_UpperTranslation = 0.0f;

    static const char* GetTypeString() { return "JointTranslationLimits2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_LowerTranslation, "m_LowerTranslation");
        transfer.Transfer(m_UpperTranslation, "m_UpperTranslation");
    }
    // The upper limit is raised to the lower one.
    void Clamp()
    {
        m_LowerTranslation = ClampJointSetting(m_LowerTranslation, -kJointSettingLimit, kJointSettingLimit);
        m_UpperTranslation = ClampJointSetting(m_UpperTranslation, -kJointSettingLimit, kJointSettingLimit);
        m_UpperTranslation = std::max(m_UpperTranslation, m_LowerTranslation);
    }
};

struct JointSuspension2D
{
    float m_DampingRatio = 0.7f;
    float m_Frequency = 2.0f;
    // Degrees: the direction of the axis.
    float m_Angle = 90.0f;

    static const char* GetTypeString() { return "JointSuspension2D"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_DampingRatio, "m_DampingRatio");
        transfer.Transfer(m_Frequency, "m_Frequency");
        transfer.Transfer(m_Angle, "m_Angle");
    }
    void Clamp()
    {
        m_DampingRatio = ClampJointSetting(m_DampingRatio, 0.0f, 1.0f);
        m_Frequency = ClampJointSetting(m_Frequency, 0.0f, kJointSettingLimit);
        m_Angle = ClampJointSetting(m_Angle, -kJointSettingLimit, kJointSettingLimit);
    }
};

// The reference angle of the last library joint (hinge, slider, weld), kept while the joint is
// made again and dropped when the joint, its object or its connected body changes for good.
class SavedReferenceAngle2D
{
public:
    // Before the live joint goes.
    void Keep(const b2Joint* liveJoint, bool discard)
    {
        if (discard)
            m_Saved = false;
        else if (liveJoint)
        {
            m_Radians = Box2DLayer::GetReferenceAngle(*liveJoint);
            m_Saved = true;
        }
    }
    // The kept angle, else the one measured now.
    float Or(float measured) const { return m_Saved ? m_Radians : measured; }

private:
    bool m_Saved = false;
    float m_Radians = 0.0f;
};
