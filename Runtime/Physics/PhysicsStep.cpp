// The physics manager's frame work: the fixed step with its write-back in depth order, the
// interpolation between fixed steps and the reset of interpolated transforms before the next.
// Main thread; the kit steps on the job workers between the simulate call and the fetch.
#include <algorithm>
#include <cmath>
#include <string>

#include "Host/PhysicsKit/Cloth.h"
#include "Host/PhysicsKit/RigidActor.h"
#include "Host/PhysicsKit/Scene.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameObjects/MessageIdentifiers.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Queries/GameObjectQueries.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/Collider.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Physics/CollisionMeshCooking.h"
#include "Runtime/Physics/CompletionTask.h"
#include "Runtime/Physics/KitConversions.h"
#include "Runtime/Physics/MeshCollider.h"
#include "Runtime/Physics/PhysicsManager.h"
#include "Runtime/Physics/WheelSetRegistry.h"
#include "Runtime/Physics/PhysicsStartup.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"

namespace
{
// Bit 5 of a game object's supported messages: a component handles "OnDidVelocityChange".
constexpr uint32_t kMaskHandlesVelocityChange = 1u << 5;
// An extrapolated turn below this angular speed keeps the rotation.
constexpr float kLeastAngularSpeed = 1e-5f;
// Interpolation modes of a body.
constexpr uint8_t kInterpolate = 1;
constexpr uint8_t kExtrapolate = 2;

// Gives null when the body has no game object or the object has no transform, so callers test the
// result before they write a pose.
Transform* TransformOf(const Rigidbody& body)
{
    const Kolvi::GameObject* gameObject = body.GetGameObjectPtr();
    return gameObject ? gameObject->QueryTransform() : nullptr;
}

// A body without a kit actor counts as not awake, which lets the callers skip it by the same test
// as a sleeping one.
bool IsAwake(const Rigidbody& body)
{
    return body.GetActor() && !body.GetActor()->isSleeping();
}

// Copies one awake body's simulated pose to its transform, then sends its velocity to an object
// that handles the message. FixedUpdate calls it for the bodies in depth order, because moving a
// parent's transform carries the children's with it.
void WriteBack(Rigidbody& body)
{
    if (!IsAwake(body))
        return;
    // Applied before the pose is read below, so a frozen axis reaches the transform already
    // corrected. It also runs for a body that its transform drives, since that test comes later.
    if (body.GetConstraints() != 0)
        body.ApplyConstraints();
    Transform* transform = TransformOf(body);
    // Leaving here also leaves out the velocity message, so a body driven by its transform sends
    // none.
    if (body.IsPoseDrivenByTransform() || !transform)
        return;
    Vector3f position;
    Quaternionf rotation;
    body.GetPositionAndRotation(position, rotation);
    transform->SetPositionAndRotation(position, rotation);
    Kolvi::GameObject& gameObject = body.GetGameObject();
    if (gameObject.GetSupportedMessages() & kMaskHandlesVelocityChange)
    {
        // The message carries a pointer to this local, so a handler that wants to keep the
        // velocity must copy it during the call.
        Vector3f velocity = body.GetVelocity();
        MessageData data;
        data.type = kMessageParameterVelocityChange;
        data.value.pointer = &velocity;
        gameObject.SendMessageAny(kOnDidVelocityChange, data);
    }
}

// The turn of an angular velocity over the time, as a rotation; none below the least speed.
Quaternionf TurnOver(const Vector3f& angularVelocity, float seconds)
{
    const float speed = Magnitude(angularVelocity);
    // Written as a negated comparison so that a NaN speed, for which every comparison is false,
    // also gives the identity. It keeps a speed of zero out of the division below too.
    if (!(speed > kLeastAngularSpeed))
        return Quaternionf::identity;
    // A rotation's quaternion holds the sine of half the angle times the unit axis, and the cosine
    // of half the angle. Dividing by the speed makes the velocity that unit axis. For (0, 2, 0)
    // over 0.01 seconds, half is 0.01, s is about 0.005, and the result is about (0, 0.01, 0,
    // 0.99995).
    const float half = seconds * speed * 0.5f;
    const float s = std::sin(half) / speed;
    return NormalizeSafe(Quaternionf(angularVelocity.x * s, angularVelocity.y * s, angularVelocity.z * s, std::cos(half)));
}
} // namespace

// Takes messages from the front until the list is empty. Each pass unlinks its node before
// logging, so a message is logged once and the loop ends.
void PhysicsManager::FlushDeferredColliderMessages()
{
    while (m_DeferredMessages.IsLinked())
    {
        ListNode<DeferredColliderMessage>* node = m_DeferredMessages.GetNext();
        const DeferredColliderMessage& message = *node->GetOwner();
        node->Unlink();
        // Without a collider the object text stays empty and the log gets instance identifier 0. A
        // mesh collider with a mesh adds the mesh's description after the path.
        std::string objectText = message.collider ? GetHierarchyPathForMessage(message.collider) : std::string();
        if (const MeshCollider* meshCollider = dynamic_cast<const MeshCollider*>(message.collider))
            if (const Mesh* mesh = meshCollider->GetSharedMesh())
                objectText = JoinMessageTexts(objectText, ", ", DescribeMeshForLog(*mesh));
        const std::string text = JoinMessageTexts(message.text, " ", objectText);
        LogMessage(text, 0, __FILE__, __LINE__, kLogModeError, message.collider ? message.collider->GetInstanceID() : 0);
    }
}

// Runs one fixed step. The deferred messages go out before the scene is checked, so they are
// logged even when the kit did not start; the rest needs both the scene and the time manager.
void PhysicsManager::FixedUpdate()
{
    FlushDeferredColliderMessages();
    physicskit::Scene* scene = GetKitScene();
    const TimeManager* time = GetTimeManagerPtr();
    if (!scene || !time)
        return;
    const float step = time->GetFixedDeltaTime();
    for (ListNode<InterpolationNode>* node = m_InterpolatedBodies.GetNext(); node != &m_InterpolatedBodies;
         node = node->GetNext())
    {
        InterpolationNode& record = *node->GetOwner();
        // Cleared for extrapolating bodies as well, so from this step on Interpolate moves them
        // again.
        record.skip = 0;
        if (record.body->GetInterpolation() == kInterpolate)
        {
            // Taken from the body before the simulation, not from the transform, which may still
            // show a blended pose. Interpolate blends from this pose to the one the step produces.
            record.previousPosition = record.body->GetPosition();
            record.previousRotation = record.body->GetRotation();
        }
    }
    // The wheels' rays and forces act on the bodies' velocities before the scene steps.
    GetWheelSetRegistry().UpdateWheelSets(step, scene->getGravity());
    // The manager of slot 9 hears what the step reports, on this thread inside the fetch.
    scene->setSimulationEventCallback(&m_Reports);
    CompletionTask completion;
    completion.SimulateAndFetch(*scene, step);
    m_SimulatedTime += step;
    // Paired with the call after the loops; a return added between them would leave transform
    // messages off.
    SetTransformMessagesEnabled(false);
    // The depth lists in order: a parent body's transform moves before its children's are set.
    for (ListNode<Rigidbody>& head : m_DepthLists)
        for (ListNode<Rigidbody>* node = head.GetNext(); node != &head;)
        {
            // A handler of the velocity message may take the body out of its list.
            ListNode<Rigidbody>* next = node->GetNext();
            WriteBack(*node->GetOwner());
            node = next;
        }
    SetTransformMessagesEnabled(true);
    // Runs after the last transform is written and the messages are on again, so whatever the
    // reports set off finds the write-back finished. Removed trigger pairs are erased only after
    // the reports were processed.
    m_Reports.ProcessReports();
    m_Reports.EraseRemovedTriggerPairs();
}

// Undoes what Interpolate showed by giving each awake body's transform the simulated pose again.
// The bodies themselves are only read.
void PhysicsManager::ResetInterpolatedTransforms()
{
    for (ListNode<InterpolationNode>* node = m_InterpolatedBodies.GetNext(); node != &m_InterpolatedBodies;
         node = node->GetNext())
    {
        const Rigidbody& body = *node->GetOwner()->body;
        if (Transform* transform = TransformOf(body); transform && IsAwake(body))
        {
            Vector3f position;
            Quaternionf rotation;
            body.GetPositionAndRotation(position, rotation);
            transform->SetPositionAndRotationWithoutNotification(position, rotation);
        }
    }
}

// Moves the transforms, not the bodies, to where the bodies should appear at the current frame
// time. Both switches set before the loop are set back after it, so the loop must not return
// early.
void PhysicsManager::Interpolate()
{
    const TimeManager* time = GetTimeManagerPtr();
    if (!m_InterpolatedBodies.IsLinked() || !time)
        return;
    SetTransformMessagesEnabled(false);
    m_InterpolatingTransforms = true;
    const float elapsed = float(time->GetCurTime()) - float(time->GetFixedTime().time);
    const float step = time->GetFixedDeltaTime();
    // With a step of 0.02, an elapsed time of 0.01 gives 0.5 and one of 0.03 gives 1.5, cut to 1.
    // A step of 0 gives 1, the latest pose. Extrapolation uses the uncut elapsed time instead.
    const float fraction = std::clamp(step > 0.0f ? elapsed / step : 1.0f, 0.0f, 1.0f);
    for (ListNode<InterpolationNode>* node = m_InterpolatedBodies.GetNext(); node != &m_InterpolatedBodies;
         node = node->GetNext())
    {
        const InterpolationNode& record = *node->GetOwner();
        const Rigidbody& body = *record.body;
        Transform* transform = TransformOf(body);
        // A record whose skip is set has no usable previous pose until the next fixed step clears
        // it.
        if (record.skip || !IsAwake(body) || !transform)
            continue;
        if (body.GetInterpolation() == kExtrapolate)
            transform->SetPositionAndRotation(body.GetPosition() + body.GetVelocity() * elapsed,
                                              TurnOver(body.GetAngularVelocity(), elapsed) * body.GetRotation());
        else if (body.GetInterpolation() == kInterpolate)
            transform->SetPositionAndRotation(body.GetPosition() * fraction + record.previousPosition * (1.0f - fraction),
                                              SlerpQuaternion(record.previousRotation, body.GetRotation(), fraction));
    }
    SetTransformMessagesEnabled(true);
    m_InterpolatingTransforms = false;
}

// Skins the visible renderers, steps the cloth scene and reads the particles back. The renderers
// collected in m_ClothSkinning stay there until FinishClothSkinning uploads them.
void PhysicsManager::UpdateCloth()
{
    if (!GetExistingClothScene())
        return;
    SkinnedMeshRenderer::SkinVisibleRenderers(0, &m_ClothSkinning);
    physicskit::Scene& scene = *GetExistingClothScene();
    const uint32_t count = scene.getNbActors(physicskit::kActorTypeCloth);
    if (count == 0)
    {
        // Once the scene is released, later calls return at the top until a cloth scene is made
        // again.
        ReleaseClothScene();
        return;
    }
    // The cloth steps by the frame's delta, on this thread inside simulate.
    const TimeManager* time = GetTimeManagerPtr();
    const float delta = time ? time->GetDeltaTime() : 0.0f;
    if (delta > 0.0f)
    {
        CompletionTask completion;
        completion.SimulateAndFetch(scene, delta);
    }
    else
        scene.fetchResults(true);
    std::vector<physicskit::Cloth*> cloths(count);
    // Cuts the list to the number of pointers the kit reports, so the loop below meets no unfilled
    // entry.
    cloths.resize(scene.getCloths(cloths.data(), count));
    for (physicskit::Cloth* cloth : cloths)
        if (cloth->userData)
            static_cast<Cloth*>(cloth->userData)->ReadBackParticles();
}

void PhysicsManager::FinishClothSkinning()
{
    SkinnedMeshRenderer::UploadClothResults(m_ClothSkinning);
    // Swapping with an empty vector also gives up the storage, which clear() would keep.
    std::vector<SkinnedMeshRenderer*>().swap(m_ClothSkinning);
}
