#include "Tools/Samples/Effects/ExplosionEffects.h"

#include <algorithm>

#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

using KolviEngine::Collider;
using KolviEngine::Object;
using KolviEngine::ParticleSystem;
using KolviEngine::Quaternion;
using KolviEngine::Random;
using KolviEngine::Rigidbody;
using KolviEngine::Transform;
using KolviEngine::Vector3;

KV_REFLECT(EffectScale, kSampleNamespace, "EffectScale", kSampleScriptAssembly)
{
    KV_F(scale);
    KV_M(Start);
}

KV_REFLECT(BlastDebrisSpawner, kSampleNamespace, "BlastDebrisSpawner", kSampleScriptAssembly)
{
    KV_F(debrisPrefabs);
    KV_F(firePrefab);
    KV_F(debrisCount);
    KV_F(fireCount);
    KV_M(Start);
    KV_M(AttachFire);
}

KV_REFLECT(BlastPushForce, kSampleNamespace, "BlastPushForce", kSampleScriptAssembly)
{
    KV_F(blastForce);
    KV_M(Start);
}

KV_REFLECT(ImpactExplosive, kSampleNamespace, "ImpactExplosive", kSampleScriptAssembly)
{
    KV_F(explosionPrefab);
    KV_F(detonationSpeed);
    KV_F(resetAfterExplosion);
    KV_F(resetDelay);
    KV_F(exploded).NonSerialized();
    KV_F(restorer).NonSerialized();
    KV_M(Start);
    KV_M(OnCollisionEnter);
    KV_M(Rearm);
}

KV_REFLECT(ObjectRestorer, kSampleNamespace, "ObjectRestorer", kSampleScriptAssembly)
{
    KV_F(homeChildren).NonSerialized();
    KV_F(homePosition).NonSerialized();
    KV_F(homeRotation).NonSerialized();
    KV_F(body).NonSerialized();
    KV_M(Start);
    KV_M(RestoreAfter);
    KV_M(RestoreRoutine);
}

namespace {

// The blast's size: the scale of the effect on the same object (a missing one raises the
// null-reference error).
float BlastScaleOf(KolviEngine::Component& component)
{
    return component.GetComponent<EffectScale>()->scale;
}

} // namespace

void EffectScale::Start()
{
    const float lifetimeScale = KolviEngine::Mathf::Lerp(scale, 1.0f, 0.5f);
    const sr::Ref<sr::Array<sr::Ref<ParticleSystem>>> systems = GetComponentsInChildren<ParticleSystem>();
    for (const sr::Ref<ParticleSystem>& system : *systems)
    {
        system->set_startSize(system->get_startSize() * scale);
        system->set_startSpeed(system->get_startSpeed() * scale);
        system->set_startLifetime(system->get_startLifetime() * lifetimeScale);
        system->Clear();
        system->Play();
    }
}

sr::Enumerator BlastDebrisSpawner::Start()
{
    const float multiplier = BlastScaleOf(*this);
    const Vector3 centre = get_transform()->get_position();
    for (int32_t n = 0; float(n) < float(debrisCount) * multiplier; ++n)
    {
        const sr::Ref<Transform> prefab =
            debrisPrefabs->At(Random::Range(int32_t(0), int32_t(debrisPrefabs->Length())));
        Object::Instantiate(prefab.Get(), centre + Random::get_insideUnitSphere() * 3.0f * multiplier,
                            Random::get_rotation());
    }
    co_yield nullptr;

    const float reach = 10.0f * multiplier;
    const sr::Ref<sr::Array<sr::Ref<Collider>>> nearby = KolviEngine::Physics::OverlapSphere(centre, reach);
    for (const sr::Ref<Collider>& collider : *nearby)
    {
        if (fireCount <= 0)
            break;
        const KolviEngine::Ray ray(centre, collider->get_transform()->get_position() - centre);
        KolviEngine::RaycastHit hit;
        if (collider->Raycast(ray, hit, reach))
        {
            AttachFire(collider->get_transform().Get(), hit.get_point(), hit.get_normal());
            --fireCount;
        }
    }
    // Probes from a unit above the centre in random directions, each a tenth of the reach longer.
    const Vector3 probeStart = centre + Vector3(0, 1, 0);
    for (float length = 0; fireCount > 0 && length < reach; length += reach * 0.1f)
    {
        KolviEngine::RaycastHit hit;
        if (KolviEngine::Physics::Raycast(KolviEngine::Ray(probeStart, Random::get_onUnitSphere()), hit, length))
        {
            AttachFire(nullptr, hit.get_point(), hit.get_normal());
            --fireCount;
        }
    }
}

void BlastDebrisSpawner::AttachFire(Transform* parent, const Vector3& point, const Vector3& normal)
{
    const sr::Ref<Transform> fire = KolviEngine::CastTo<Transform>(
        Object::Instantiate(firePrefab.Get(), point + normal * kFireStandOff, Quaternion::get_identity()));
    fire->set_parent(parent);
}

sr::Enumerator BlastPushForce::Start()
{
    co_yield nullptr;
    const float multiplier = BlastScaleOf(*this);
    const float reach = 10.0f * multiplier;
    const Vector3 centre = get_transform()->get_position();
    const sr::Ref<sr::Array<sr::Ref<Collider>>> nearby = KolviEngine::Physics::OverlapSphere(centre, reach);
    sr::Vector<sr::Ref<Rigidbody>> bodies;
    for (const sr::Ref<Collider>& collider : *nearby)
    {
        const sr::Ref<Rigidbody> body = collider->get_attachedRigidbody();
        if (body && std::find(bodies.begin(), bodies.end(), body) == bodies.end())
            bodies.push_back(body);
    }
    for (const sr::Ref<Rigidbody>& body : bodies)
        body->AddExplosionForce(blastForce * multiplier, centre, reach, multiplier, KolviEngine::ForceMode::Impulse);
}

void ImpactExplosive::Start()
{
    restorer = GetComponent<ObjectRestorer>();
}

sr::Enumerator ImpactExplosive::OnCollisionEnter(KolviEngine::Collision* collision)
{
    const sr::Ref<sr::Array<KolviEngine::ContactPoint>> contacts = collision->get_contactPoints();
    if (get_enabled() && contacts && contacts->Length() > 0)
    {
        const auto& first =
            *static_cast<const KolviEngine::ContactPoint*>(contacts->ElementAddress(0, sizeof(KolviEngine::ContactPoint)));
        const float impactSpeed =
            Vector3::Project(collision->get_relativeVelocity(), first.get_normal()).get_magnitude();
        if (impactSpeed > detonationSpeed && !exploded)
        {
            Object::Instantiate(explosionPrefab.Get(), first.get_point(),
                                Quaternion::LookRotation(first.get_normal(), Vector3(0, 1, 0)));
            exploded = true;
            SendMessage(KV_STR(kDetonatedMessage));
            if (resetAfterExplosion)
                restorer->RestoreAfter(resetDelay);
        }
    }
    co_yield nullptr;
}

void ObjectRestorer::Start()
{
    homeChildren = GetComponentsInChildren<Transform>();
    const sr::Ref<Transform> transform = get_transform();
    homePosition = transform->get_position();
    homeRotation = transform->get_rotation();
    body = GetComponent<Rigidbody>();
}

void ObjectRestorer::RestoreAfter(float seconds)
{
    StartCoroutine(RestoreRoutine(seconds));
}

sr::Enumerator ObjectRestorer::RestoreRoutine(float delay)
{
    co_yield sr::New<KolviEngine::WaitForSeconds>(delay);
    const sr::Ref<KolviEngine::ArrayOf<Transform>> pieces = GetComponentsInChildren<Transform>();
    for (const sr::Ref<Transform>& piece : *pieces)
        if (std::find(homeChildren->begin(), homeChildren->end(), piece) == homeChildren->end())
            piece->set_parent(nullptr);
    const sr::Ref<Transform> transform = get_transform();
    transform->set_position(homePosition);
    transform->set_rotation(homeRotation);
    if (Object::IsTruthy(body.Get()))
    {
        body->set_velocity(Vector3(0, 0, 0));
        body->set_angularVelocity(Vector3(0, 0, 0));
    }
    SendMessage(KV_STR(kRearmMessage));
}

} // namespace KolviSamples
