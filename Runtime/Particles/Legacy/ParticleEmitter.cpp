/*
 * Keeps the active emitters in one circular list and walks it each frame, from the player loop
 * hook and once more after a scene load. For each emitter, the frame's limits go into the info
 * record first, then new particles are counted, appended and placed, and then the animator,
 * collider and renderer run on the same array. A fraction of a particle left over is carried to
 * the next frame, and two origins remember how far the emitter moved. Activation, deactivation and
 * the emit switch decide list membership and when the origins are reset. Four seeded generators
 * are kept here and put back to their seeds after a scene load.
 */
#include "Runtime/Particles/Legacy/ParticleEmitter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/Legacy/EllipsoidParticleEmitter.h"
#include "Runtime/Particles/Legacy/MeshParticleEmitter.h"
#include "Runtime/Particles/Legacy/ParticleAnimator.h"
#include "Runtime/Particles/Legacy/ParticleRenderer.h"
#include "Runtime/Particles/Legacy/WorldParticleCollider.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
// Keeps a drawn life finite: without the cap an infinite energy bound would give a particle whose
// energy never falls.
constexpr float kMaxLife = 1e20f;

// The circular list of linked emitters; its head is no emitter.
ListNode<ParticleEmitter> g_EmitterList;

// Indexed by the LegacyGenerator value, as is kSeeds, so both arrays must keep the same order;
// otherwise a re-seeding would give one generator another's seed.
Rand g_Generators[] = {Rand(5), Rand(3), Rand(4), Rand(2)};
constexpr uint32_t kSeeds[] = {5, 3, 4, 2};

// Negative and not-a-number amounts give 0.
uint32_t TruncateToCount(float amount)
{
    // The comparison is false for a not-a-number, so neither it nor a negative amount reaches the
    // conversion, which is undefined for them. Callers must bound large amounts themselves.
    return amount > 0.0f ? uint32_t(amount) : 0u;
}

bool IsEmitterOnActiveGameObject(const Kolvi::Component& component)
{
    // A component without a game object counts as inactive.
    const Kolvi::GameObject* gameObject = component.GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}
} // namespace

Rand& GetLegacyParticleRandom(LegacyGenerator generator)
{
    return g_Generators[int(generator)];
}

// A template rather than a function with an argument, so that each generator has its own plain
// function pointer, which the callback array can call and later find again to unregister.
template <LegacyGenerator generator>
void ReseedLegacyParticleRandom()
{
    g_Generators[int(generator)].SetSeed(kSeeds[int(generator)]);
}

// The template's body is only in this file, so these instantiations let other files take the
// functions' addresses.
template void ReseedLegacyParticleRandom<LegacyGenerator::kEmission>();
template void ReseedLegacyParticleRandom<LegacyGenerator::kEllipsoid>();
template void ReseedLegacyParticleRandom<LegacyGenerator::kMesh>();
template void ReseedLegacyParticleRandom<LegacyGenerator::kAnimation>();

void RegisterAfterSceneLoad(void (*callback)())
{
    CallbackArray<void()>& afterSceneLoad = GlobalCallbacks::Get().resetAfterSceneLoad;
    // Registering the same callback again changes nothing, so it runs once per scene load.
    if (!afterSceneLoad.IsRegistered(callback))
        afterSceneLoad.Register(callback);
}

void UnregisterAfterSceneLoad(void (*callback)())
{
    GlobalCallbacks::Get().resetAfterSceneLoad.Unregister(callback);
}

// The link is given its owner here, which is how the list walk gets from a node back to the
// emitter. It joins no list until the emitter awakes active.
ParticleEmitter::ParticleEmitter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode), m_ActiveListLink(this)
{
}

template <class TransferFunction>
void ParticleEmitter::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // From version 2 on, emitterVelocityScale is stored as the plain share. An older record is
    // converted right after that field is read, so a stored 2.0 becomes 0.05.
    transfer.SetVersion(2);
    transfer.Transfer(m_Enabled, "m_Enabled");
    transfer.Transfer(m_Emit, "m_Emit");
    transfer.Align();
    transfer.Transfer(minSize, "minSize");
    transfer.Transfer(maxSize, "maxSize");
    transfer.Transfer(minEnergy, "minEnergy");
    transfer.Transfer(maxEnergy, "maxEnergy");
    transfer.Transfer(minEmission, "minEmission");
    transfer.Transfer(maxEmission, "maxEmission");
    transfer.Transfer(worldVelocity, "worldVelocity");
    transfer.Transfer(localVelocity, "localVelocity");
    transfer.Transfer(rndVelocity, "rndVelocity");
    transfer.Transfer(emitterVelocityScale, "emitterVelocityScale");
    // The first version stored forty times the share.
    if (transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion())
        emitterVelocityScale /= 40.0f;
    transfer.Transfer(tangentVelocity, "tangentVelocity");
    transfer.Transfer(angularVelocity, "angularVelocity");
    transfer.Transfer(rndAngularVelocity, "rndAngularVelocity");
    transfer.Transfer(rndRotation, "rndRotation");
    // The stored name differs from the member's. Records are matched by this text, so changing it
    // would leave old records' value unread.
    transfer.Transfer(useWorldSpace, "Simulate in Worldspace?");
    transfer.Transfer(m_OneShot, "m_OneShot");
}

KV_IMPLEMENT_OBJECT_TRANSFER(ParticleEmitter)

void ParticleEmitter::InitializeClass()
{
    RegisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kEmission>);
    GetPlayerLoopHooks().LegacyParticlesUpdate = &UpdateLegacyParticles;
    // A load that replaced the scenes gives every emitter one more frame, after the re-seeding
    // (class initialisers run by identifier, and 88 is the highest of the six).
    RegisterAfterSceneLoad(&UpdateLegacyParticles);
}

void ParticleEmitter::CleanupClass()
{
    UnregisterAfterSceneLoad(&UpdateLegacyParticles);
    GetPlayerLoopHooks().LegacyParticlesUpdate = nullptr;
    UnregisterAfterSceneLoad(&ReseedLegacyParticleRandom<LegacyGenerator::kEmission>);
    // Unlinks the first node until the head stands alone. The emitters themselves live on, and a
    // later Deactivate finds them already unlinked.
    while (g_EmitterList.IsLinked())
        g_EmitterList.GetNext()->Unlink();
}

void UpdateLegacyParticles()
{
    if (const TimeManager* time = GetTimeManagerPtr())
        ParticleEmitter::UpdateAllEmitters(time->GetDeltaTime());
}

void ParticleEmitter::UpdateAllEmitters(float deltaTime)
{
    // Written as a negated comparison so that a not-a-number frame time is turned away too.
    if (!(deltaTime >= 0.0001f))
        return;
    // Oldest linked first; the next node is read first, as an emitter may unlink itself.
    for (ListNode<ParticleEmitter>* node = g_EmitterList.GetNext(); node != &g_EmitterList;)
    {
        // An emitter linked during the walk goes in just before the head, so it is still reached
        // in this pass, unless the last emitter is the one being updated.
        ListNode<ParticleEmitter>* next = node->GetNext();
        node->GetOwner()->UpdateEmitter(deltaTime);
        node = next;
    }
}

void ParticleEmitter::UpdateEmitter(float deltaTime)
{
    // A disabled emitter stays in the list and is passed over here; its particles stand still
    // meanwhile.
    if (!IsEmitterOnActiveGameObject(*this) || !m_Enabled)
        return;
    m_Info.emitterSizeLimit = maxSize;
    m_Info.grownSizeLimit = maxSize;
    m_Info.lifeLimit = std::clamp(maxEnergy, 0.0f, kMaxLife);
    // A not-a-number bound comes through the clamp unchanged, as its comparisons fail, and is
    // caught here.
    if (!(maxEnergy >= 0.0f))
        m_Info.lifeLimit = 0.0f;
    m_Info.worldSpace = useWorldSpace;
    if (m_Emit)
        m_Info.emittedSinceActivation = true;
    // Follows the switch every frame, while emittedSinceActivation stays set until Deactivate
    // clears it.
    m_Info.emittingNow = m_Emit;

    Kolvi::GameObject& gameObject = GetGameObject();
    ParticleAnimator* animator = gameObject.QueryComponent<ParticleAnimator>();
    // A one-shot emitter about to be destroyed bursts no more.
    if (m_Emit && !(animator && m_OneShot && m_LiveParticles.empty() && animator->AutodestructDue(m_Info)))
        EmitForFrame(deltaTime);
    // Must come after the emission: new particles carry this frame's time on top of their life,
    // and the animator takes it off again.
    if (animator)
        animator->AdvanceFrame(m_LiveParticles, m_Info, deltaTime);
    if (WorldParticleCollider* collider = gameObject.QueryComponent<WorldParticleCollider>())
        collider->CollideParticles(m_LiveParticles, m_Info, deltaTime);
    if (ParticleRenderer* renderer = gameObject.QueryComponent<ParticleRenderer>())
        renderer->RequestSceneUpdate();
}

void ParticleEmitter::EmitForFrame(float deltaTime)
{
    uint32_t capacity;
    // A burst needs room for one rounded burst only: 20.4 gives 20. The limit is compared as a
    // float first, so a huge or infinite value never reaches the integer conversion.
    if (m_OneShot)
        capacity = maxEmission > float(kMaxLegacyParticles) ? kMaxLegacyParticles : TruncateToCount(maxEmission + 0.5f);
    else
    {
        // Rounded up, exactly: the rate times the life fills the array and no more.
        const float most = maxEmission * maxEnergy;
        capacity = most > float(kMaxLegacyParticles) ? kMaxLegacyParticles + 1 : TruncateToCount(std::ceil(most));
    }
    if (m_LiveParticles.capacity() < capacity)
        m_LiveParticles.reserve(capacity);

    float emission = LegacyRandomBetween(GetLegacyParticleRandom(LegacyGenerator::kEmission), minEmission, maxEmission);
    // The cap applies to the rate, not to the frame's count: 10 a second living 0.25 s gives a
    // capacity of 3, so at most 3 a second are emitted.
    if (float(capacity) < emission)
        emission = float(capacity);
    uint32_t count;
    if (m_OneShot)
        count = m_LiveParticles.empty() ? TruncateToCount(emission + 0.5f) : 0u;
    else
    {
        // At 50 a second and 1/60 s a frame adds 0.833: the first emits none, the second reaches
        // 1.667, emits one and keeps 0.667.
        const float amount = emission * deltaTime + m_EmissionAccumulator;
        count = TruncateToCount(amount);
        m_EmissionAccumulator = amount - float(count);
        // A not-a-number rate must not poison the frames after it.
        if (!std::isfinite(m_EmissionAccumulator))
            m_EmissionAccumulator = 0.0f;
    }
    const size_t room = m_LiveParticles.capacity() - m_LiveParticles.size();
    // Whole particles that find no room are dropped, since the accumulator has already given them
    // up; they are not made up for later.
    count = uint32_t(std::min<size_t>(count, room));

    if (useWorldSpace)
    {
        // Done even when nothing is emitted, so the two origins are one frame's motion apart when
        // the next particle appears.
        m_PreviousOrigin = m_CurrentOrigin;
        m_CurrentOrigin = GetGameObject().QueryTransform()->GetPosition();
    }
    else
        m_CurrentOrigin = m_PreviousOrigin = Vector3f::zero;
    if (count >= 1)
        EmitParticles(count, deltaTime > 0.00001f ? 1.0f / deltaTime : 1.0f, deltaTime);
}

void ParticleEmitter::EmitParticles(uint32_t count, float invDeltaTime, float deltaTime)
{
    if (count == 0)
        return;
    // Happens once in an emitter's life. An emitter moved from 0 to 5 before its first emission
    // would otherwise launch its first particles with that jump as velocity.
    if (m_FirstEmission)
    {
        SnapOriginToTransform();
        m_FirstEmission = false;
    }
    const size_t oldCount = m_LiveParticles.size();
    const size_t newCount = std::min<size_t>(oldCount + count, kMaxLegacyParticles);
    // At the limit nothing is appended, so the kind is not asked to place an empty range.
    if (newCount == oldCount)
        return;
    m_LiveParticles.resize(newCount);
    Vector3f velocityOffset;
    Matrix3x3f rotation;
    ComputeLaunchFrame(velocityOffset, rotation, invDeltaTime);
    InitNewParticles(m_LiveParticles, velocityOffset, rotation, oldCount, deltaTime);
}

void ParticleEmitter::ComputeLaunchFrame(Vector3f& velocityOffset, Matrix3x3f& rotation, float invDeltaTime)
{
    const Transform& transform = *GetGameObject().QueryTransform();
    if (useWorldSpace)
    {
        // Read again for callers that come straight to EmitParticles without EmitForFrame.
        m_CurrentOrigin = transform.GetPosition();
        QuaternionToMatrix(transform.GetRotation(), rotation);
        // With a share of 0.05, an emitter that moved 3 units in a 0.1 s frame adds 3 * 10 * 0.05
        // = 1.5 units a second.
        velocityOffset = rotation.MultiplyVector3(localVelocity) + worldVelocity +
                         (m_CurrentOrigin - m_PreviousOrigin) * invDeltaTime * emitterVelocityScale;
    }
    else
    {
        // Particles here live in the emitter's own space, so the world velocity is turned into
        // that space and the emitter's motion adds nothing.
        rotation.SetIdentity();
        velocityOffset = localVelocity + transform.InverseTransformDirection(worldVelocity);
    }
}

void ParticleEmitter::DrawParticleLife(Rand& rand, LegacyParticle& particle, float deltaTime) const
{
    float life = LegacyRandomBetween(rand, minEnergy, maxEnergy);
    // Negative and not-a-number lives become 0. With a life of 0.1 and a frame of 0.05 s,
    // initialEnergy is 0.1 and energy is 0.151.
    life = life > 0.0f ? std::min(life, kMaxLife) : 0.0f;
    particle.initialEnergy = life;
    particle.energy = life + deltaTime + 0.001f;
}

void ParticleEmitter::SnapOriginToTransform()
{
    const Kolvi::GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    // Equal origins mean no motion, so the next launch takes no velocity from how the emitter got
    // here.
    m_CurrentOrigin = useWorldSpace && transform ? transform->GetPosition() : Vector3f::zero;
    m_PreviousOrigin = m_CurrentOrigin;
}

void ParticleEmitter::RemoveAllParticles()
{
    m_LiveParticles.resize(0);
    SetInEmitterList(IsEmitterOnActiveGameObject(*this));
}

void ParticleEmitter::SetEmitFlag(bool emit)
{
    if (m_Emit == emit)
        return;
    m_Emit = emit;
    SetInEmitterList(IsEmitterOnActiveGameObject(*this));
    // The origins are not followed while emission is off; without this, the whole distance moved
    // meanwhile would count as one frame's motion.
    if (emit)
        SnapOriginToTransform();
}

void ParticleEmitter::SetInEmitterList(bool linked)
{
    if (linked == IsInEmitterList())
        return;
    // Inserting before the head of a circular list appends at its end, so an emitter that leaves
    // and returns is updated after the others.
    if (linked)
        m_ActiveListLink.InsertBefore(g_EmitterList);
    else
        m_ActiveListLink.Unlink();
}

void ParticleEmitter::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    const bool active = IsEmitterOnActiveGameObject(*this);
    if (active)
        SnapOriginToTransform();
    // A one-shot bursts only into an empty array, so leftover particles would hold back its burst.
    if (m_OneShot)
        RemoveAllParticles();
    SetInEmitterList(active);
}

void ParticleEmitter::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    // The particles are kept; only the record of having emitted and the place in the list go.
    m_Info.emittedSinceActivation = false;
    SetInEmitterList(false);
}

void RegisterLegacyParticleClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ParticleAnimator>(registry, &ParticleAnimator::InitializeClass, nullptr,
                                               &ParticleAnimator::CleanupClass);
    RegisterClassCallbacksOf<EllipsoidParticleEmitter>(registry, &EllipsoidParticleEmitter::InitializeClass, nullptr,
                                                       &EllipsoidParticleEmitter::CleanupClass);
    // The renderer and the world collider register without callbacks; the other four pass an
    // initialiser and a clean-up. The order of these calls does not set the order in which
    // initialisers run.
    RegisterClassCallbacksOf<ParticleRenderer>(registry);
    RegisterClassCallbacksOf<WorldParticleCollider>(registry);
    RegisterClassCallbacksOf<MeshParticleEmitter>(registry, &MeshParticleEmitter::InitializeClass, nullptr,
                                                  &MeshParticleEmitter::CleanupClass);
    RegisterClassCallbacksOf<ParticleEmitter>(registry, &ParticleEmitter::InitializeClass, nullptr,
                                              &ParticleEmitter::CleanupClass);
}
