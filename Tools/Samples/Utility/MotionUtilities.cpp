/*
 * Moves, aims, drags and re-shades scene objects through four behaviours that keep no state in
 * common. The mover applies its two rates each frame, while the probe stores a ray hit in one call
 * for a later call to aim at. The dragger hangs a body on a spring joint when the mouse is pressed
 * and leaves a coroutine to follow the pointer until release. The swapper does its work in Start,
 * giving matching material slots clones that use another shader.
 */
#include "Tools/Samples/Utility/MotionUtilities.h"

#include <string>

#include "Host/ScriptRuntime/Core/RefContainers.h"
#include "Host/ScriptRuntime/Core/String.h"
#include "ScriptAPI/Collisions.h"
#include "ScriptAPI/Core/Logging.h"
#include "ScriptAPI/Core/Services.h"
#include "Tools/Samples/SampleScripts.h"

namespace KolviSamples {

using KolviEngine::Material;
using KolviEngine::Renderer;

KV_REFLECT(RateAndSpace, kSampleNamespace, "RateAndSpace", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(rate);
    KV_F(space);
}

KV_REFLECT(MoveAndSpin, kSampleNamespace, "MoveAndSpin", kSampleScriptAssembly)
{
    KV_F(moveRate);
    KV_F(spinRate);
    KV_F(ignoreTimeScale);
    KV_F(lastRealTime).NonSerialized();
    KV_M(Start);
    KV_M(Update);
}

KV_REFLECT(ForwardProbe, kSampleNamespace, "ForwardProbe", kSampleScriptAssembly)
{
    KV_F(aimed);
    KV_F(probeSource);
    KV_F(probeOffset);
    KV_F(probeHit).NonSerialized();
    KV_F(hasHit).NonSerialized();
    KV_M(Probe);
    KV_M(Aim);
}

KV_REFLECT(RigidbodyDragger, kSampleNamespace, "RigidbodyDragger", kSampleScriptAssembly)
{
    KV_F(dragJoint).NonSerialized();
    KV_M(Update);
    KV_M(FindDragCamera);
    KV_M(DragRoutine);
}

KV_REFLECT(ShaderPair, kSampleNamespace, "ShaderPair", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(fromShader);
    KV_F(toShader);
}

KV_REFLECT(ShaderPairList, kSampleNamespace, "ShaderPairList", kSampleScriptAssembly)
{
    b.Flags(sr::kTypeSerializable);
    KV_F(items);
}

KV_REFLECT(ShaderSwapper, kSampleNamespace, "ShaderSwapper", kSampleScriptAssembly)
{
    KV_F(swapList);
    KV_M(Start);
}

void MoveAndSpin::Start()
{
    // Gives the first real-time step in Update a point to measure from, so it covers just the time
    // since Start.
    lastRealTime = KolviEngine::Time::get_realtimeSinceStartup();
}

void MoveAndSpin::Update()
{
    float step = KolviEngine::Time::get_deltaTime();
    if (ignoreTimeScale)
    {
        // The step is the difference of two real-time readings: 10.00 and then 10.02 give 0.02,
        // however game time is scaled.
        const float now = KolviEngine::Time::get_realtimeSinceStartup();
        step = now - lastRealTime;
        lastRealTime = now;
    }
    const sr::Ref<KolviEngine::Transform> transform = get_transform();
    // The move comes before the spin, so a move in the object's own space follows the heading it
    // had before this frame's rotation.
    transform->Translate(moveRate->rate * step, KolviEngine::Space(moveRate->space));
    transform->Rotate(spinRate->rate * step, KolviEngine::Space(spinRate->space));
}

// The offset is added along the world axes and does not turn with the source. A miss clears hasHit
// but leaves the old point in probeHit, so the flag must be read first.
void ForwardProbe::Probe()
{
    const sr::Ref<KolviEngine::Transform> source = probeSource->get_transform();
    KolviEngine::RaycastHit hit;
    hasHit = KolviEngine::Physics::Raycast(source->get_position() + probeOffset, source->get_forward(), hit,
                                           kProbeLength);
    if (hasHit)
        probeHit = hit.get_point();
}

// Works from the last Probe call, which has to come first; after a miss the aimed object keeps its
// rotation.
void ForwardProbe::Aim()
{
    if (hasHit)
        aimed->get_transform()->LookAt(probeHit);
}

sr::Ref<KolviEngine::Camera> RigidbodyDragger::FindDragCamera()
{
    const sr::Ref<KolviEngine::Camera> own = GetComponent<KolviEngine::Camera>();
    return KolviEngine::Object::IsTruthy(own.Get()) ? own : KolviEngine::Camera::get_main();
}

void RigidbodyDragger::Update()
{
    if (!KolviEngine::Input::GetMouseButtonDown(0))
        return;
    const sr::Ref<KolviEngine::Camera> camera = FindDragCamera();
    KolviEngine::RaycastHit hit;
    if (!KolviEngine::Physics::Raycast(camera->ScreenPointToRay(KolviEngine::Input::get_mousePosition()), hit, kReach))
        return;
    const sr::Ref<KolviEngine::Rigidbody> body = hit.get_rigidbody();
    // The hit collider may have no body, and a kinematic one would not answer the spring's pull.
    if (!body || body->get_isKinematic())
        return;
    // The joint's holder is made at the first successful grab and used again for later ones. It is
    // kinematic so that the spring moves the grabbed body and not the holder.
    if (!KolviEngine::Object::IsTruthy(dragJoint.Get()))
    {
        const sr::Ref<KolviEngine::GameObject> holder =
            KolviEngine::GameObject::Create(KV_STR(kJointObjectName));
        const sr::Ref<KolviEngine::Rigidbody> holderBody = holder->AddComponent<KolviEngine::Rigidbody>();
        dragJoint = holder->AddComponent<KolviEngine::SpringJoint>();
        holderBody->set_isKinematic(true);
    }
    dragJoint->get_transform()->set_position(hit.get_point());
    dragJoint->set_anchor(KolviEngine::Vector3(0, 0, 0));
    dragJoint->set_spring(kSpring);
    dragJoint->set_damper(kDamper);
    dragJoint->set_maxDistance(kMaxDistance);
    dragJoint->set_connectedBody(body.Get());
    // Started after the body is connected, because the routine takes the body from the joint and
    // not as an argument.
    StartCoroutine(KV_STR(kDragRoutineName), sr::BoxValue(hit.get_distance()).Get());
}

// Keeps the grab's distance along the pointer's ray: a body picked 4 units along it is pulled
// towards the point 4 units along each new ray. The old drag values are read before they are
// overwritten, so release can put them back.
sr::Enumerator RigidbodyDragger::DragRoutine(float distance)
{
    const sr::Ref<KolviEngine::Rigidbody> body = dragJoint->get_connectedBody();
    const float oldDrag = body->get_drag();
    const float oldAngularDrag = body->get_angularDrag();
    body->set_drag(kDragWhileHeld);
    body->set_angularDrag(kAngularDragWhileHeld);
    const sr::Ref<KolviEngine::Camera> camera = FindDragCamera();
    while (KolviEngine::Input::GetMouseButton(0))
    {
        const KolviEngine::Ray ray = camera->ScreenPointToRay(KolviEngine::Input::get_mousePosition());
        dragJoint->get_transform()->set_position(ray.GetPoint(distance));
        co_yield nullptr;
    }
    // Read again after the wait, since the body may have been destroyed during the drag; then
    // there is nothing to restore.
    const sr::Ref<KolviEngine::Rigidbody> connected = dragJoint->get_connectedBody();
    if (KolviEngine::Object::IsTruthy(connected.Get()))
    {
        connected->set_drag(oldDrag);
        connected->set_angularDrag(oldAngularDrag);
        dragJoint->set_connectedBody(nullptr);
    }
}

namespace {

void LogLine(const std::string& text)
{
    KolviEngine::Debug::Log(sr::Autorelease(sr::String::FromUtf8(text)));
}

std::string NameOf(KolviEngine::Object* object)
{
    return KolviEngine::Object::IsTruthy(object) ? object->get_name()->ToUtf8() : std::string("(none)");
}

} // namespace

// Pairs are applied in list order, and each one goes over all the renderers found at the start.
// Without renderers the pairs are skipped, but the totals are still logged.
void ShaderSwapper::Start()
{
    const sr::Ref<KolviEngine::ArrayOf<Renderer>> renderers = KolviEngine::Object::FindObjectsOfType<Renderer>();
    LogLine(std::to_string(renderers ? renderers->Count() : 0) + kRenderersFound);
    sr::Vector<sr::Ref<Material>> oldMaterials, newMaterials;
    int32_t swapped = 0;
    for (const sr::Ref<ShaderPair>& pair : *swapList->items)
    {
        if (!pair || !renderers)
            continue;
        for (const sr::Ref<Renderer>& renderer : *renderers)
        {
            // Fetched at the first matching slot, so a renderer without a match is never written
            // to. Changed slots gather in this array and reach the renderer in one call after the
            // slot loop.
            sr::Ref<sr::Array<sr::Ref<Material>>> replacement;
            for (int32_t slot = 0; slot < renderer->get_sharedMaterials()->Count(); ++slot)
            {
                const sr::Ref<Material> material = (*renderer->get_sharedMaterials())[uintptr_t(slot)];
                if (!KolviEngine::Object::IsTruthy(material.Get()))
                    sr::Throw<sr::NullReferenceException>("ShaderSwapper: an empty material slot");
                if (material->get_shader().Get() != pair->fromShader.Get())
                    continue;
                if (!replacement)
                    replacement = renderer->get_materials();
                // The two lists run in parallel: the clone of oldMaterials[i] is newMaterials[i].
                // When two renderers hold the same material in slot 0, the first adds the clone
                // and the second finds its index and shares it.
                size_t index = 0;
                while (index < oldMaterials.size() && oldMaterials[index].Get() != material.Get())
                    ++index;
                if (index == oldMaterials.size())
                {
                    oldMaterials.push_back(material);
                    // The new shader goes on a clone, so the original keeps its own, which the
                    // closing log lines read.
                    const sr::Ref<Material> clone = KolviEngine::Object::Instantiate<Material>(material.Get());
                    clone->set_shader(pair->toShader.Get());
                    newMaterials.push_back(clone);
                }
                LogLine("Swapped on " + NameOf(renderer->get_gameObject().Get()) + ", slot " + std::to_string(slot) +
                        ": " + NameOf(newMaterials[index].Get()));
                (*replacement)[uintptr_t(slot)] = newMaterials[index];
                ++swapped;
            }
            if (replacement)
                renderer->set_materials(replacement.Get());
        }
    }
    // Slots and clones are counted apart: one material shared by three single-slot renderers gives
    // 3 swapped and 1 created.
    LogLine(std::to_string(swapped) + kSwappedSuffix);
    LogLine(std::to_string(newMaterials.size()) + kCreatedSuffix);
    for (size_t k = 0; k < oldMaterials.size(); ++k)
        LogLine(NameOf(oldMaterials[k].Get()) + " / " + NameOf(oldMaterials[k]->get_shader().Get()) + " became " +
                NameOf(newMaterials[k].Get()) + " / " + NameOf(newMaterials[k]->get_shader().Get()) + ".");
}

} // namespace KolviSamples
