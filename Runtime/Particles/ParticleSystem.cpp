#include "Runtime/Particles/ParticleSystem.h"

#include <cmath>

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Core/Utilities/StringUtilities.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Core/Transform/TransformChangeMask.h"
#include "Runtime/Core/Utilities/GlobalCallbacks.h"
#include "Runtime/Particles/ParticleBounds.h"
#include "Runtime/Particles/Legacy/ParticleEmitter.h"
#include "Runtime/Particles/ParticleEmitterTransform.h"
#include "Runtime/Particles/ParticleProcedural.h"
#include "Runtime/Particles/ParticleSimulation.h"
#include "Runtime/Particles/ParticleSystemManager.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Meshes/Geometry/BoundingVolumes.h"
#include "Runtime/Player/Modules/PlayerLoopHooks.h"
#include "Runtime/Particles/MinMaxTransfers.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"

namespace
{
bool IsOnActiveGameObject(const ParticleSystem& system)
{
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    return gameObject && gameObject->IsActive();
}

void HandleTransformChanged(Object& receiver, int32_t, MessageData& data)
{
    static_cast<ParticleSystem&>(receiver).OnTransformChanged(uint32_t(data.GetInt()));
}

// The shape's mesh went away or changed: the job reads neither while these run.
void HandleMeshDeleted(Object& receiver, int32_t, MessageData&)
{
    SyncAllParticleSystems(false);
    static_cast<ParticleSystem&>(receiver).GetModules().shape.OnMeshDestroyed();
}

void HandleMeshChanged(Object& receiver, int32_t, MessageData&)
{
    SyncAllParticleSystems(false);
    static_cast<ParticleSystem&>(receiver).GetModules().shape.OnMeshChanged();
}

// A finished scene load leaves every loaded system updated once before its first frame.
void UpdateParticleSystemsAfterSceneLoad()
{
    UpdateAllParticleSystems();
    EndUpdateAllParticleSystems();
}

// A system is drawn by the renderer on its game object; a new system gets one with an empty
// first material slot.
void EnsureRenderer(Kolvi::GameObject& gameObject)
{
    if (gameObject.QueryComponent<ParticleSystemRenderer>())
        return;
    std::string error;
    Kolvi::Component* renderer = AddComponentWithRequirements(gameObject, ParticleSystemRenderer::kClassID, &error);
    if (!renderer)
    {
        KV_LOG_INFO(FormatString("%s", error.c_str()).c_str());
        return;
    }
    static_cast<ParticleSystemRenderer*>(renderer)->SetMaterialPPtr(0, PPtr<Material>());
}

ParticleSystem* ParticleSystemOf(const Transform& transform)
{
    const Kolvi::GameObject* gameObject = transform.GetGameObjectPtr();
    return gameObject ? gameObject->QueryComponent<ParticleSystem>() : nullptr;
}
} // namespace

ParticleSystem::ParticleSystem(MemoryLabel label, ObjectCreationMode mode)
    : Super(label, mode), m_Modules(this), m_Particles(ParticleBuffer::Create())
{
}

template <class TransferFunction>
void ParticleSystem::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    const bool oldRecord = transfer.IsVersionAtMost(1) && !transfer.IsCurrentVersion();
    const int32_t scalingMode = m_MainSettings.scalingMode;
    m_MainSettings.Transfer(transfer);
    m_MainSettings.CheckConsistency();
    ParticleSystemModules& m = m_Modules;
    transfer.Transfer(m.initial, "InitialModule");
    m.initial.CheckConsistency();
    transfer.Transfer(m.shape, "ShapeModule");
    m.shape.CheckConsistency();
    transfer.Transfer(m.emission, "EmissionModule");
    m.emission.CheckConsistency();
    transfer.Transfer(m.size, "SizeModule");
    transfer.Transfer(m.rotation, "RotationModule");
    transfer.Transfer(m.color, "ColorModule");
    transfer.Transfer(m.uv, "UVModule");
    m.uv.CheckConsistency();
    transfer.Transfer(m.velocity, "VelocityModule");
    transfer.Transfer(m.inheritVelocity, "InheritVelocityModule");
    transfer.Transfer(m.force, "ForceModule");
    transfer.Transfer(m.externalForces, "ExternalForcesModule");
    transfer.Transfer(m.clampVelocity, "ClampVelocityModule");
    m.clampVelocity.CheckConsistency();
    transfer.Transfer(m.sizeBySpeed, "SizeBySpeedModule");
    m.sizeBySpeed.CheckConsistency();
    transfer.Transfer(m.rotationBySpeed, "RotationBySpeedModule");
    m.rotationBySpeed.CheckConsistency();
    transfer.Transfer(m.colorBySpeed, "ColorBySpeedModule");
    m.colorBySpeed.CheckConsistency();
    transfer.Transfer(m.collision, "CollisionModule");
    m.collision.CheckConsistency();
    transfer.Transfer(m.sub, "SubModule");
    if constexpr (TransferFunction::kIsReading)
    {
        m_State.proceduralInvalidated = true;
        m_State.supportsProcedural = CanUseProcedural(*this);
        if (m_MainSettings.scalingMode != scalingMode)
            m_State.transformChangedPending = true;
        // Older records kept the inherited share in the Initial module.
        if (oldRecord && m.initial.inheritVelocity > 0.0f)
        {
            m.inheritVelocity.enabled = true;
            m.inheritVelocity.m_Curve.minMaxState = kMinMaxScalar;
            m.inheritVelocity.m_Curve.scalar = m.initial.inheritVelocity;
            m.inheritVelocity.m_Curve.RebuildOptimized();
        }
    }
}

KV_IMPLEMENT_OBJECT_TRANSFER(ParticleSystem)

ParticleSystem::~ParticleSystem()
{
    // A system destroyed while listed must not be updated any more: its job finishes first.
    if (m_Scheduling.managerIndex >= 0)
    {
        SyncAllParticleSystems(false);
        RemoveFromManager();
    }
    m_Particles->Release();
}

void ParticleSystem::InitializeClass()
{
    CreateParticleSystemManager();
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, kMessageParameterInt);
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted, kOnDidModifyMeshDelete.parameterType);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleMeshChanged, kOnDidModifyMesh.parameterType);
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.ParticlesUpdate = &UpdateAllParticleSystems;
    hooks.ParticlesPrepareRender = &EndUpdateAllParticleSystems;
    CallbackArray<void()>& afterSceneLoad = GlobalCallbacks::Get().resetAfterSceneLoad;
    if (!afterSceneLoad.IsRegistered(&UpdateParticleSystemsAfterSceneLoad))
        afterSceneLoad.Register(&UpdateParticleSystemsAfterSceneLoad);
}

void ParticleSystem::CleanupClass()
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.ParticlesUpdate = nullptr;
    hooks.ParticlesPrepareRender = nullptr;
    GlobalCallbacks::Get().resetAfterSceneLoad.Unregister(&UpdateParticleSystemsAfterSceneLoad);
    DestroyParticleSystemManager();
}

void ParticleSystem::Play(bool applyPrewarm)
{
    if (!IsOnActiveGameObject(*this))
        return;
    if (m_State.isSubEmitter)
    {
        // It emits only through its parents' records; playing keeps it updated.
        if (m_State.playing)
            return;
        m_State.playing = true;
        m_State.stopped = true;
        AddToManager();
        return;
    }
    m_State.emissionStopped = false;
    m_State.playing = true;
    m_State.firstUpdate = true;
    if (m_State.stopped)
    {
        // A looping system that prewarms starts with the particles of one that had always run.
        if (!m_MainSettings.prewarm)
            m_State.startDelay = DrawStartDelay();
        else if (applyPrewarm && m_MainSettings.looping)
            Simulate(true, 0.0f);
        m_State.playing = true;
        m_State.time = 0.0f;
        m_State.loopCount = 0;
        m_State.proceduralInvalidated = false;
        m_State.supportsProcedural = CanUseProcedural(*this);
        m_State.pendingTime = 0.0f;
        m_State.emissionAccumulator = EmissionAccumulator();
    }
    if (m_State.culled && IsProcedural(*this))
    {
        // Still unseen: only the bounds follow, so the renderer can tell when it comes into view.
        if (ParticleSystemRenderer* renderer = GetGameObject().QueryComponent<ParticleSystemRenderer>())
        {
            if (Transform* transform = EmitterTransformOf(*this))
                UpdateEmitterTransform(*this, *transform, m_State.localToWorld, m_State.emitterScale,
                                       m_State.particleScale);
            renderer->SetWorldBounds(GetWorldBounds(*this));
        }
        Cull();
        return;
    }
    AddToManager();
}

void ParticleSystem::Cull()
{
    m_State.culled = true;
    m_State.cullTime = GameTime();
    RemoveFromManager();
}

void ParticleSystem::OnBecameInvisible()
{
    const ParticleSystemRenderer* renderer = GetGameObject().QueryComponent<ParticleSystemRenderer>();
    if (renderer && renderer->GetSceneHandle() != kInvalidSceneHandle && !m_State.culled && IsProcedural(*this))
        Cull();
}

void ParticleSystem::OnBecameVisible()
{
    if (!m_State.culled)
        return;
    m_State.culled = false;
    if (!m_State.playing)
        return;
    const double now = GameTime();
    const double cullTime = m_State.cullTime;
    const double stopTime = m_State.stopTime;
    const double elapsed = now - cullTime;
    const double lifetime = m_Modules.initial.startLifetime.scalar;
    const double length = m_MainSettings.lengthInSec;
    const bool looping = m_MainSettings.looping;
    const bool ranOut = !looping && elapsed + m_State.time > length + lifetime;
    const bool diedOut = m_State.emissionStopped && now - stopTime > lifetime;
    if (ranOut || diedOut)
    {
        m_State.stopped = true;
        m_State.emissionStopped = true;
        m_State.stopTime = now;
        Clear(true, false);
        return;
    }
    auto wrapped = [&](double t) { return float(looping ? std::fmod(t, length) : t); };
    const bool emissionStopped = m_State.emissionStopped;
    double rest = elapsed;
    if (stopTime > cullTime)
    {
        // Emission ended while unseen: the time before that emits, the rest does not.
        const double emitting = stopTime - cullTime;
        m_State.emissionStopped = false;
        Simulate(false, wrapped(emitting));
        m_State.emissionStopped = true;
        rest = elapsed - emitting;
    }
    Simulate(false, wrapped(rest));
    Play(true);
    m_State.emissionStopped = emissionStopped;
    m_State.stopTime = stopTime;
}

void ParticleSystem::Simulate(bool restart, float t)
{
    if (restart)
    {
        m_Modules.initial.ResetSeed(m_MainSettings);
        m_Modules.emission.ResetSeed(m_MainSettings);
        m_Modules.shape.ResetSeed(m_MainSettings);
        m_Modules.collision.ResetSeed(m_MainSettings);
        m_State.stopped = true;
        m_State.emissionStopped = true;
        m_State.stopTime = GameTime();
        Clear(true, true);
        Play(false);
        if (m_State.time == 0.0f && m_State.startDelay > 0.0f)
        {
            m_State.startDelay -= t;
            t = m_State.startDelay > 0.0f ? 0.0f : -m_State.startDelay;
            m_State.startDelay = std::max(m_State.startDelay, 0.0f);
            // The delay is spent here: the update must not draw it again.
            m_State.firstUpdate = false;
            m_State.previousEmitterPosition = m_State.localToWorld.GetPosition();
        }
        float simulationTime = 0.0f;
        if (m_State.playing && CalculatePrewarm(*this, simulationTime, t))
        {
            SimulateStep(*this, true, IsProcedural(*this), 0, simulationTime);
            m_State.playing = false;
            m_State.stopped = false;
            RemoveFromManager();
        }
        else
        {
            m_State.stopped = true;
            m_State.emissionStopped = true;
            m_State.stopTime = GameTime();
            Clear(true, true);
        }
    }
    else
    {
        m_State.playing = true;
        SimulateStep(*this, true, false, 0, t);
        m_State.playing = false;
        m_State.stopped = false;
        RemoveFromManager();
    }
    const CollisionModule& collision = m_Modules.collision;
    if (collision.enabled && collision.collisionMessages)
    {
        m_Particles->collisionEvents.SwapCollisionEvents();
        if (Kolvi::GameObject* gameObject = GetGameObjectPtr(); gameObject && gameObject->IsActive())
            m_Particles->collisionEvents.SendCollisionMessages(*gameObject);
    }
}

void ParticleSystem::Clear(bool updateBounds, bool keepPlaying)
{
    m_Particles->Resize(0);
    m_IncomingParticles.Resize(0);
    m_State.deferredEmissions.clear();
    m_State.cullTime = 0.0;
    m_State.stopTime = 0.0;
    if (m_State.emissionStopped)
    {
        if (!keepPlaying)
            m_State.playing = false;
        RemoveFromManager();
    }
    if (updateBounds)
    {
        UpdateBounds(*this, *m_Particles, m_State, GetParticleRendererSettings(*this));
        EndUpdate(*this);
    }
}

void ParticleSystem::AddToManager()
{
    // Listed, it updates every frame again (it left the procedural path, or a parent's records
    // woke it): catching it up when seen would simulate the same time twice.
    m_State.culled = false;
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->Add(*this);
}

void ParticleSystem::RemoveFromManager()
{
    if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
        manager->Remove(*this);
}

void ParticleSystem::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_Modules.initial.AwakeFromLoad(m_MainSettings);
    m_Modules.shape.AwakeFromLoad(m_MainSettings);
    m_Modules.emission.AwakeFromLoad(m_MainSettings);
    m_Modules.collision.AwakeFromLoad(m_MainSettings);
    if (mode == kDefaultAwakeFromLoad || !IsOnActiveGameObject(*this))
        return;
    if (Transform* transform = EmitterTransformOf(*this))
    {
        UpdateEmitterTransform(*this, *transform, m_State.localToWorld, m_State.emitterScale, m_State.particleScale);
        InvertAffineMatrix(m_State.localToWorld, m_State.worldToLocal);
    }
    m_State.proceduralInvalidated = false;
    if (m_MainSettings.playOnAwake)
        Play();
    if (GetParticleCount() > 0 || m_State.playing)
        AddToManager();
}

void ParticleSystem::ResetHook()
{
    Super::ResetHook();
    if (Kolvi::GameObject* gameObject = GetGameObjectPtr())
        EnsureRenderer(*gameObject);
    m_MainSettings = ParticleMainSettings();
    m_Modules = ParticleSystemModules();
}

void ParticleSystem::Deactivate(DeactivateOperation operation)
{
    Super::Deactivate(operation);
    SyncAllParticleSystems(true);
    m_State.stopped = true;
    m_State.emissionStopped = true;
    m_State.stopTime = GameTime();
    Clear(false, false);
    RemoveFromManager();
}

void ParticleSystem::OnTransformChanged(uint32_t mask)
{
    SyncAllParticleSystems(false);
    if ((mask & kParentChanged) && !(mask & kChangedByAncestor))
    {
        ParticleSystem& root = FindRootParticleSystem(*this);
        SetPlayOnAwakeRecursive(root, root.GetMainSettings().playOnAwake);
    }
    if (!IsOnActiveGameObject(*this))
        return;
    ParticleSystemRenderer* renderer = GetGameObject().QueryComponent<ParticleSystemRenderer>();
    Transform* transform = GetGameObject().QueryTransform();
    if (!renderer || !transform)
        return;
    // The bounds follow the transform until the next update recomputes them.
    Matrix4x4f localToWorld;
    Vector3f emitterScale, particleScale;
    UpdateEmitterTransform(*this, *transform, localToWorld, emitterScale, particleScale);
    Matrix4x4f carry;
    MultiplyMatrices3x4(localToWorld, m_State.worldToLocal, carry);
    AABB moved;
    TransformAABB(GetWorldBounds(*this), carry, moved);
    renderer->SetWorldBounds(moved);
}

void ParticleSystem::StopEmission()
{
    m_State.stopped = true;
    m_State.emissionStopped = true;
}

float ParticleSystem::DrawStartDelay()
{
    XorShiftRandom random(m_MainSettings.randomSeed);
    return m_MainSettings.startDelay.Evaluate(0.0f, RandomValue01(random.Get()));
}

void ParticleSystem::SetStartDelay(float seconds)
{
    m_MainSettings.startDelay.scalar = seconds;
    m_MainSettings.startDelay.RebuildOptimized();
}

void ParticleSystem::SetEmissionEnabled(bool enabled)
{
    m_State.proceduralInvalidated = true;
    m_Modules.emission.enabled = enabled;
}

void ParticleSystem::SetStartSpeed(float speed)
{
    m_State.proceduralInvalidated = true;
    m_Modules.initial.startSpeed.scalar = speed;
    m_Modules.initial.startSpeed.RebuildOptimized();
}

void ParticleSystem::SetStartSize(float size)
{
    m_Modules.initial.startSize.scalar = size;
    m_Modules.initial.startSize.RebuildOptimized();
}

void ParticleSystem::SetStartLifetime(float lifetime)
{
    m_State.proceduralInvalidated = true;
    m_Modules.initial.startLifetime.scalar = lifetime;
    m_Modules.initial.startLifetime.RebuildOptimized();
}

ParticleSystem& FindRootParticleSystem(ParticleSystem& system)
{
    ParticleSystem* root = &system;
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    for (const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
         transform && transform->GetParent();)
    {
        transform = transform->GetParent();
        ParticleSystem* parent = ParticleSystemOf(*transform);
        if (!parent)
            break;
        root = parent;
    }
    return *root;
}

void SetPlayOnAwakeRecursive(ParticleSystem& system, bool value)
{
    system.GetMainSettings().playOnAwake = value;
    const Kolvi::GameObject* gameObject = system.GetGameObjectPtr();
    const Transform* transform = gameObject ? gameObject->QueryTransform() : nullptr;
    if (!transform)
        return;
    for (int32_t i = 0; i < transform->GetChildCount(); ++i)
    {
        if (ParticleSystem* child = ParticleSystemOf(transform->GetChild(i)))
            SetPlayOnAwakeRecursive(*child, value);
    }
}

void RegisterParticleClasses(ClassRegistry& registry)
{
    RegisterClassCallbacksOf<ParticleSystem>(registry, &ParticleSystem::InitializeClass, nullptr,
                                             &ParticleSystem::CleanupClass);
    RegisterClassCallbacksOf<ParticleSystemRenderer>(registry, &ParticleSystemRenderer::InitializeClass);
    RegisterLegacyParticleClasses(registry);
}
