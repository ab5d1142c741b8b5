/*
 * Registers seven effect scripts with the script runtime and implements what they do when the
 * engine calls them. The cone and the spray end in forces on rigid bodies; the hose, the fire
 * light and the stopper adjust particle systems or lights. They are tied together by the "PutOut"
 * message, which the spray broadcasts to what it hits and the destroyer to its own object, and
 * which the fire light and the emission stopper answer. Components are looked up in Start or
 * OnEnable and kept, so the later callbacks depend on those having run.
 */
#include "Tools/Samples/Effects/ForceAndFireEffects.h"

#include <cmath>
#include <string>

#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/Attributes.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "ScriptAPI/Math/Mathf.h"
#include "ScriptAPI/Rendering/RenderingWrappers.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

using KolviEngine::Collider;
using KolviEngine::Mathf;
using KolviEngine::ParticleSystem;
using KolviEngine::Quaternion;
using KolviEngine::Rigidbody;
using KolviEngine::Transform;
using KolviEngine::Vector3;

KV_REFLECT(ThrustConeForce, kSampleNamespace, "ThrustConeForce", kSampleScriptAssembly)
{
    // The physics step and the gizmo drawing both work through a sphere collider on the same
    // object.
    b.Attr<KolviEngine::RequiredComponentsAttribute>(sr::TypeOf<KolviEngine::SphereCollider>());
    KV_F(coneAngle);
    KV_F(coneWidth);
    KV_F(coneLength);
    KV_F(thrust);
    // Filled anew in each physics step, so there is nothing in it to save.
    KV_F(overlaps).NonSerialized();
    KV_F(sphere).NonSerialized();
    KV_M(OnEnable);
    KV_M(FixedUpdate);
    KV_M(OnDrawGizmos);
}

KV_REFLECT(HoseController, kSampleNamespace, "HoseController", kSampleScriptAssembly)
{
    KV_F(maxPower);
    KV_F(minPower);
    KV_F(powerChangeSpeed);
    KV_F(hoseSystems);
    KV_F(hoseRenderer);
    KV_F(power).NonSerialized();
    KV_M(Update);
}

KV_REFLECT(SprayImpactForce, kSampleNamespace, "SprayImpactForce", kSampleScriptAssembly)
{
    KV_F(pushForce);
    KV_F(collisionEvents).NonSerialized();
    KV_F(sprayEmitter).NonSerialized();
    KV_M(Start);
    KV_M(OnParticleCollision);
}

KV_REFLECT(FireLight, kSampleNamespace, "FireLight", kSampleScriptAssembly)
{
    KV_F(noiseSeed).NonSerialized();
    KV_F(burning).NonSerialized();
    KV_F(lightSource).NonSerialized();
    KV_M(Start);
    KV_M(Update);
    // Not a frame callback: the broadcast finds it by name, so the method's name and
    // kPutOutMessage must stay the same.
    KV_M(PutOut);
}

KV_REFLECT(EmissionStopper, kSampleNamespace, "EmissionStopper", kSampleScriptAssembly)
{
    KV_F(systems).NonSerialized();
    KV_M(Start);
    KV_M(PutOut);
}

KV_REFLECT(ParticleLifetimeDestroyer, kSampleNamespace, "ParticleLifetimeDestroyer", kSampleScriptAssembly)
{
    KV_F(minDuration);
    KV_F(maxDuration);
    KV_F(longestLifetime).NonSerialized();
    KV_F(hold).NonSerialized();
    KV_M(Start);
    KV_M(Hold);
}

KV_REFLECT(RandomClipPlayer, kSampleNamespace, "RandomClipPlayer", kSampleScriptAssembly)
{
    KV_F(clips);
    KV_M(Start);
}

namespace {

// std::atan2 answers in radians, while coneAngle is kept in degrees.
constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

// Looks only at the collider GetComponent answers and accepts it by exact class, which is what
// makes the static_cast valid. With another kind of collider the field becomes null.
void ThrustConeForce::FindSphere()
{
    const sr::Ref<Collider> collider = GetComponent<Collider>();
    sphere = collider && collider->GetClass() == &sr::ClassOf<KolviEngine::SphereCollider>()
                 ? sr::Ref<KolviEngine::SphereCollider>(static_cast<KolviEngine::SphereCollider*>(collider.Get()))
                 : nullptr;
}

void ThrustConeForce::OnEnable()
{
    FindSphere();
}

void ThrustConeForce::FixedUpdate()
{
    const sr::Ref<Transform> transform = get_transform();
    const Vector3 position = transform->get_position();
    // The sphere's offset is added as stored, not turned with the object.
    overlaps = KolviEngine::Physics::OverlapSphere(position + sphere->get_center(), sphere->get_radius());
    for (const sr::Ref<Collider>& collider : *overlaps)
    {
        const sr::Ref<Rigidbody> body = collider->get_attachedRigidbody();
        if (!body)
            continue;
        const Vector3 target = collider->get_transform()->get_position();
        Vector3 local = transform->InverseTransformPoint(target);
        // MoveTowards stops at its goal, so a point within half the width lands exactly on the
        // axis and gets angle 0. The depth z is left as it was.
        local = Vector3::MoveTowards(local, Vector3(0, 0, local.z), coneWidth * 0.5f);
        const float angle = std::fabs(std::atan2(local.x, local.z)) * kDegreesPerRadian;
        // The bounds run backwards, so each factor is 1 at zero and 0 at its limit, and clamping
        // keeps it there beyond. The product means either limit alone cancels the push; a target
        // straight behind has an angle of 180 and gets nothing.
        const float fall =
            Mathf::InverseLerp(coneLength, 0, local.get_magnitude()) * Mathf::InverseLerp(coneAngle, 0, angle);
        const Vector3 direction = (target - position).get_normalized();
        // The force acts a tenth of the way from the target toward the axis at the same depth, so
        // a body off the axis can also be turned by it.
        body->AddForceAtPosition(direction * thrust * fall,
                                 Vector3::Lerp(target, transform->TransformPoint(0, 0, local.z), 0.1f));
    }
}

void ThrustConeForce::OnDrawGizmos()
{
    // Gizmos can be drawn before OnEnable has looked for the sphere.
    if (!sphere)
        FindSphere();
    // For a length of 10 the centre lies at z = 5 with radius 5, spanning the axis from 0 to 10.
    // These values go into the collider itself, so FixedUpdate queries with them afterwards.
    sphere->set_radius(coneLength * 0.5f);
    sphere->set_center(Vector3(0, 0, coneLength * 0.5f));
    const float radius = sphere->get_radius();
    KolviEngine::Gizmos::set_color(KolviEngine::Color(0, 1, 0, 0.5f));
    const sr::Ref<Transform> transform = get_transform();
    const Vector3 offsets[] = {Vector3(0, 1, 0), Vector3(0, -1, 0), Vector3(1, 0, 0), Vector3(-1, 0, 0)};
    // Paired by index with the offsets: each axis tilts the forward direction toward its own
    // offset, so the four edges spread outward.
    const Vector3 tiltAxes[] = {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, -1, 0)};
    for (int k = 0; k < 4; ++k)
    {
        const Vector3 start =
            transform->get_position() + transform->get_rotation() * offsets[k] * coneWidth * 0.5f;
        const Vector3 edge =
            transform->TransformDirection(Quaternion::AngleAxis(coneAngle, tiltAxes[k]) * Vector3(0, 0, 1));
        // Twice the radius is the cone's length again.
        KolviEngine::Gizmos::DrawLine(start, start + edge * radius * 2.0f);
    }
}

// Each frame covers a share of the remaining gap: at speed 5 and a frame of 0.1 s, a release at 20
// goes to 12.5 and then 8.75. Power starts at 0, so a new hose climbs before it emits.
void HoseController::Update()
{
    const float target = KolviEngine::Input::GetMouseButton(0) ? maxPower : minPower;
    power = Mathf::Lerp(power, target, KolviEngine::Time::get_deltaTime() * powerChangeSpeed);
    if (KolviEngine::Input::GetKeyDownInt(kToggleKeyCode))
        hoseRenderer->set_enabled(!hoseRenderer->get_enabled());
    for (const sr::Ref<ParticleSystem>& system : *hoseSystems)
    {
        system->set_startSpeed(power);
        // Easing only approaches the minimum, so a comparison with the minimum itself could keep
        // the hose emitting long after the release. The margin puts the switch at 5.5 for a
        // minimum of 5.
        system->set_enableEmission(power > minPower * 1.1f);
    }
}

void SprayImpactForce::Start()
{
    sprayEmitter = GetComponent<ParticleSystem>();
}

void SprayImpactForce::OnParticleCollision(KolviEngine::GameObject* other)
{
    const int32_t needed = KolviEngine::ParticleCollisionQueries::GetSafeCollisionEventSize(sprayEmitter.Get());
    // The buffer grows and is never shrunk, so it may hold older events past the new count; the
    // loop below must stop at count, not at the array's length.
    if (int64_t(collisionEvents->Length()) < needed)
        collisionEvents = sr::Array<KolviEngine::ParticleCollisionEvent>::New(needed);
    const int32_t count =
        KolviEngine::ParticleCollisionQueries::GetCollisionEvents(sprayEmitter.Get(), other, collisionEvents.Get());
    for (int32_t i = 0; i < count; ++i)
    {
        const KolviEngine::ParticleCollisionEvent& event = (*collisionEvents)[i];
        const sr::Ref<Collider> collider = event.get_collider();
        if (collider)
            if (const sr::Ref<Rigidbody> body = collider->get_attachedRigidbody())
                body->AddForce(event.get_velocity() * pushForce, KolviEngine::ForceMode::Impulse);
        // Most struck objects need no handler, hence DontRequireReceiver. Repeating the message
        // for each event changes nothing further, as both PutOut methods here set fixed values.
        other->BroadcastMessage(KV_STR(kPutOutMessage), KolviEngine::SendMessageOptions::DontRequireReceiver);
    }
}

void FireLight::Start()
{
    // A random start between 0 and 100 in the noise keeps several fires from flickering in step.
    noiseSeed = KolviEngine::Random::get_value() * 100.0f;
    lightSource = GetComponent<KolviEngine::Light>();
}

void FireLight::Update()
{
    if (!burning)
        return;
    const float t = KolviEngine::Time::get_time();
    const float s = noiseSeed;
    lightSource->set_intensity(2.0f * Mathf::PerlinNoise(s + t, s + 1 + t));
    // The three axes read the noise along paths two units apart so they do not move together.
    // Subtracting 0.5 centres the wander, and the factor 2 on time makes it run faster than the
    // flicker.
    const float x = Mathf::PerlinNoise(s + 2 * t, s + 1 + 2 * t) - 0.5f;
    const float y = Mathf::PerlinNoise(s + 2 + 2 * t, s + 3 + 2 * t) - 0.5f;
    const float z = Mathf::PerlinNoise(s + 4 + 2 * t, s + 5 + 2 * t) - 0.5f;
    get_transform()->set_localPosition(Vector3(0, 1, 0) + Vector3(x, y, z));
}

void FireLight::PutOut()
{
    // Update returns early from now on, which leaves the light at its last place and intensity.
    burning = false;
    lightSource->set_enabled(false);
}

void EmissionStopper::Start()
{
    // Taken once, so particle systems added below this object later are not stopped by PutOut.
    systems = GetComponentsInChildren<ParticleSystem>();
}

void EmissionStopper::PutOut()
{
    for (const sr::Ref<ParticleSystem>& system : *systems)
        system->set_enableEmission(false);
}

sr::Enumerator ParticleLifetimeDestroyer::Start()
{
    const sr::Ref<sr::Array<sr::Ref<ParticleSystem>>> found = GetComponentsInChildren<ParticleSystem>();
    // Starts from the field's 0, so an effect without particle systems ends with a wait of zero
    // seconds.
    for (const sr::Ref<ParticleSystem>& system : *found)
        longestLifetime = std::max(system->get_startLifetime(), longestLifetime);
    const float stopTime = KolviEngine::Time::get_time() + KolviEngine::Random::Range(minDuration, maxDuration);
    // Nothing in this class clears hold, so a held effect keeps waiting past its time until the
    // public field is reset.
    while (KolviEngine::Time::get_time() < stopTime || hold)
        co_yield nullptr;
    const std::string name = get_gameObject()->get_name()->ToUtf8();
    KolviEngine::Debug::Log(sr::Autorelease(sr::String::FromUtf8(std::string(kStoppingPrefix) + name)));
    for (const sr::Ref<ParticleSystem>& system : *found)
        system->set_enableEmission(false);
    get_gameObject()->BroadcastMessage(KV_STR(kPutOutMessage), KolviEngine::SendMessageOptions::DontRequireReceiver);
    // Particles already emitted live on after emission stops; destroying the object now would cut
    // them off.
    co_yield sr::New<KolviEngine::WaitForSeconds>(longestLifetime);
    KolviEngine::Object::Destroy(get_gameObject().Get());
}

void RandomClipPlayer::Start()
{
    const sr::Ref<KolviEngine::AudioSource> source = GetComponent<KolviEngine::AudioSource>();
    // The integer range leaves out its upper bound, so three clips give 0, 1 or 2.
    source->set_clip(clips->At(KolviEngine::Random::Range(int32_t(0), int32_t(clips->Length()))).Get());
    source->Play(0);
}

} // namespace KolviSamples
