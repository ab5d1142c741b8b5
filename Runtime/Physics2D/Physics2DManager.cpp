#include "Runtime/Core/Math/MathUtility.h"
#include "Runtime/Physics2D/Physics2DManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/GameObjects/Messages.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics2D/Box2D/Box2DBody.h"
#include "Runtime/Physics2D/Box2D/Box2DWorld.h"
#include "Runtime/Physics2D/Collider2D.h"
#include "Runtime/Physics2D/CollisionListener2D.h"
#include "Runtime/Physics2D/Effector2D.h"
#include "Runtime/Physics2D/Joint2D.h"
#include "Runtime/Physics2D/Physics2DMath.h"
#include "Runtime/Physics2D/Physics2DSettings.h"
#include "Runtime/Physics2D/PhysicsWorld2D.h"
#include "Runtime/Physics2D/Rigidbody2D.h"
#include "Runtime/Player/Time/TimeManager.h"

namespace
{
constexpr float kStillAngularSpeed = 0.00001f;

// The rotation with its turn about the world Z axis replaced by the angle, its tilt kept.
Quaternionf WithZAngle(Quaternionf rotation, float angle)
{
    // Without a tilt the result is the turn alone: no angle needs reading back.
    if (rotation.x == 0.0f && rotation.y == 0.0f)
        return RotationAboutZ(angle);
    if (rotation.w < 0.0f)
        rotation = -rotation;
    return RotationAboutZ(angle - ZAngleOfRotation(rotation)) * rotation;
}

bool IsWritable(const Rigidbody2D& rigidbody)
{
    return rigidbody.IsSimulated() && rigidbody.GetGameObjectPtr();
}

void WritePose(Rigidbody2D& rigidbody, const Pose2D& pose)
{
    Rigidbody2DMotion& motion = rigidbody.GetMotion();
    motion.writingTransform = true;
    rigidbody.GetGameObject().QueryTransform()->SetPositionAndRotation(pose.position, pose.rotation);
    motion.lastWritten = pose;
    motion.writingTransform = false;
}
} // namespace

Physics2DManager::~Physics2DManager()
{
    for (ListNode<Rigidbody2D>& head : m_DepthLists)
        while (head.IsLinked())
            head.GetNext()->Unlink();
    while (m_InterpolationList.IsLinked())
        m_InterpolationList.GetNext()->Unlink();
    while (m_JointList.IsLinked())
        m_JointList.GetNext()->Unlink();
    while (m_EffectorList.IsLinked())
        m_EffectorList.GetNext()->Unlink();
}

void Physics2DManager::AddEffector(Effector2D& effector)
{
    effector.GetManagerLink().InsertBefore(m_EffectorList);
}

void Physics2DManager::RemoveEffector(Effector2D& effector)
{
    effector.GetManagerLink().Unlink();
}

void Physics2DManager::ApplyEffectors(float timeStep)
{
    for (ListNode<Effector2D>* node = m_EffectorList.GetNext(); node != &m_EffectorList;)
    {
        Effector2D& effector = *node->GetOwner();
        node = node->GetNext();
        if (!effector.GetContacts().empty())
            effector.ApplyEffects(timeStep);
    }
}

void Physics2DManager::AddRigidbody(Rigidbody2D& rigidbody)
{
    const Transform* transform = rigidbody.GetGameObject().QueryTransform();
    const int32_t depth = transform ? std::min(transform->GetDepth(), kRigidbody2DDepthListCount - 1) : 0;
    rigidbody.GetDepthLink().InsertBefore(m_DepthLists[size_t(depth)]);
    m_InterpolationListDirty = true;
}

void Physics2DManager::RemoveRigidbody(Rigidbody2D& rigidbody)
{
    rigidbody.GetDepthLink().Unlink();
    rigidbody.GetMotion().link.Unlink();
    m_InterpolationListDirty = true;
}

void Physics2DManager::AddJoint(Joint2D& joint)
{
    joint.GetBreakableLink().Unlink();
    joint.GetBreakableLink().InsertBefore(m_JointList);
}

void Physics2DManager::RemoveJoint(Joint2D& joint)
{
    joint.GetBreakableLink().Unlink();
}

void Physics2DManager::BreakJoints(float timeStep)
{
    for (ListNode<Joint2D>* node = m_JointList.GetNext(); node != &m_JointList;)
    {
        Joint2D& joint = *node->GetOwner();
        node = node->GetNext();
        if (!joint.ExceedsBreakThresholds(timeStep))
            continue;
        const int32_t instanceID = joint.GetInstanceID();
        const bool forbidden = IsDestroyImmediateForbidden();
        SetDestroyImmediateForbidden(true);
        MessageData data = MessageData::ObjectOfClass(Joint2D::kClassID, &joint);
        joint.GetGameObject().SendMessageAny(kOnJointBreak2D, data);
        SetDestroyImmediateForbidden(forbidden);
        // Also when a handler only asked for a later destruction.
        auto* broken = dynamic_cast<Kolvi::Component*>(DereferenceInstanceID(instanceID));
        if (broken && broken->GetGameObjectPtr())
            DestroyObjectChecked(broken, true);
    }
}

void Physics2DManager::FixedUpdate()
{
    Step(GetTimeManager().GetFixedDeltaTime());
}

void Physics2DManager::Step(float timeStep)
{
    b2World* world = GetWorld2D();
    const Physics2DSettings* settings = GetPhysics2DSettings();
    if (!world || !settings)
        return;
    for (ListNode<Rigidbody2DMotion>* node = m_InterpolationList.GetNext(); node != &m_InterpolationList;
         node = node->GetNext())
    {
        Rigidbody2DMotion& motion = *node->GetOwner();
        if (!motion.body->IsSimulated())
            continue;
        if (motion.body->GetInterpolation() != kInterpolateNone)
            motion.StorePreviousPose();
        else
            motion.ResetPoses(false);
    }
    Box2DLayer::Step(*world, timeStep, settings->GetVelocityIterations(), settings->GetPositionIterations());
    WriteBackPoses();
    ApplyEffectors(timeStep);
    BreakJoints(timeStep);
    // Handlers may only destroy objects later: the records still name them.
    const bool forbidden = IsDestroyImmediateForbidden();
    SetDestroyImmediateForbidden(true);
    GetCollisionListener2D().ReportContacts();
    SetDestroyImmediateForbidden(forbidden);
}

void Physics2DManager::SetColliderTransformMessagesEnabled(bool enabled)
{
    if (m_ColliderClasses.empty())
        FindDerivedClasses(Collider2D::kClassID, m_ColliderClasses, true);
    for (const int32_t classID : m_ColliderClasses)
        SetClassMessageEnabled(classID, kOnTransformChanged, enabled);
    m_TransformMessagesEnabled = enabled;
}

void Physics2DManager::WriteBackPoses()
{
    SetColliderTransformMessagesEnabled(false);
    if (m_InterpolationListDirty)
        while (m_InterpolationList.IsLinked())
            m_InterpolationList.GetNext()->Unlink();
    for (ListNode<Rigidbody2D>& head : m_DepthLists)
        for (ListNode<Rigidbody2D>* node = head.GetNext(); node != &head; node = node->GetNext())
        {
            Rigidbody2D& rigidbody = *node->GetOwner();
            if (!IsWritable(rigidbody))
                continue;
            if (m_InterpolationListDirty && rigidbody.GetInterpolation() != kInterpolateNone)
                rigidbody.GetMotion().link.InsertBefore(m_InterpolationList);
            if (rigidbody.IsSleeping())
                continue;
            const b2Body& body = *rigidbody.GetBody();
            Vector2f position = Box2DLayer::GetPosition(body);
            float angle = Box2DLayer::GetAngle(body);
            if (!std::isfinite(position.x) || !std::isfinite(position.y) || !std::isfinite(angle))
            {
                rigidbody.ResetInvalidPose();
                position = Box2DLayer::GetPosition(body);
                angle = Box2DLayer::GetAngle(body);
            }
            const Transform& transform = *rigidbody.GetGameObject().QueryTransform();
            Pose2D pose;
            pose.position = Vector3f(position.x, position.y, transform.GetPosition().z);
            pose.rotation = WithZAngle(transform.GetRotation(), angle);
            WritePose(rigidbody, pose);
            rigidbody.GetMotion().current = pose;
        }
    m_InterpolationListDirty = false;
    SetColliderTransformMessagesEnabled(true);
}

void Physics2DManager::InterpolateRigidbodies()
{
    if (!m_InterpolationList.IsLinked())
        return;
    const TimeManager& time = GetTimeManager();
    const float elapsed = float(time.GetCurTime()) - float(time.GetFixedTime().time);
    InterpolateRigidbodies(elapsed, time.GetFixedDeltaTime());
}

void Physics2DManager::InterpolateRigidbodies(float elapsed, float timeStep)
{
    if (!m_InterpolationList.IsLinked())
        return;
    // Between steps the bodies stay where the step left them; only their transforms move.
    SetColliderTransformMessagesEnabled(false);
    SetClassMessageEnabled(Rigidbody2D::kClassID, kOnTransformChanged, false);
    const float ratio = elapsed / timeStep;
    const float share = ratio < 0.0f ? 0.0f : std::min(ratio, 1.0f);
    for (ListNode<Rigidbody2DMotion>* node = m_InterpolationList.GetNext(); node != &m_InterpolationList;
         node = node->GetNext())
    {
        Rigidbody2DMotion& motion = *node->GetOwner();
        Rigidbody2D& rigidbody = *motion.body;
        if (!IsWritable(rigidbody) || rigidbody.GetInterpolation() == kInterpolateNone || !motion.poseValid ||
            rigidbody.IsSleeping())
            continue;
        Pose2D pose;
        if (rigidbody.GetInterpolation() == kExtrapolate)
        {
            const Vector2f velocity = rigidbody.GetVelocity();
            pose.position = motion.current.position + Vector3f(velocity.x, velocity.y, 0.0f) * elapsed;
            const float angularSpeed = rigidbody.GetAngularVelocity() * kDeg2Rad;
            pose.rotation = std::fabs(angularSpeed) <= kStillAngularSpeed
                                ? motion.current.rotation
                                : RotationAboutZ(angularSpeed * elapsed) * motion.current.rotation;
        }
        else
        {
            pose.position = motion.current.position * share + motion.previous.position * (1.0f - share);
            pose.rotation = SlerpQuaternion(motion.previous.rotation, motion.current.rotation, share);
        }
        pose.position.z = rigidbody.GetGameObject().QueryTransform()->GetPosition().z;
        WritePose(rigidbody, pose);
    }
    SetClassMessageEnabled(Rigidbody2D::kClassID, kOnTransformChanged, true);
    SetColliderTransformMessagesEnabled(true);
}
