#pragma once
// Small motion and scene utilities: a mover translating and spinning its object at constant rates
// (optionally on real time, unaffected by the time scale), a forward probe aiming one object at
// what another faces, a pointer dragger pulling bodies on a spring joint, and a shader swapper
// replacing shaders in the scene's materials once at start, logging what it did. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Array.h"
#include "Host/ScriptRuntime/Core/Coroutine.h"
#include "Host/ScriptRuntime/Core/Reflect.h"
#include "ScriptAPI/ScriptTypes.h"

namespace KolviSamples {

// A rate and the space it applies in (0 world, 1 the object's own axes).
class RateAndSpace final : public sr::Object
{
    KV_CLASS(RateAndSpace, sr::Object)
public:
    KolviEngine::Vector3 rate{0, 0, 0};
    int32_t space = 1;
};

class MoveAndSpin final : public KolviEngine::UserBehaviour
{
    KV_CLASS(MoveAndSpin, KolviEngine::UserBehaviour)
public:
    void Start();
    void Update();

    // Units a second.
    sr::Ref<RateAndSpace> moveRate = sr::New<RateAndSpace>();
    // Degrees a second.
    sr::Ref<RateAndSpace> spinRate = sr::New<RateAndSpace>();
    bool ignoreTimeScale = false;
    float lastRealTime = 0;
};

// A plain object its owner calls: `Probe` casts forward from the source, `Aim` turns the aimed
// object toward the last point hit.
class ForwardProbe final : public sr::Object
{
    KV_CLASS(ForwardProbe, sr::Object)
public:
    static constexpr float kProbeLength = 100.0f;

    ForwardProbe() = default;
    ForwardProbe(KolviEngine::Component* aimedAt, KolviEngine::Component* source, const KolviEngine::Vector3& offset)
        : aimed(aimedAt), probeSource(source), probeOffset(offset)
    {
    }
    // A miss clears `hasHit` and keeps the last point.
    void Probe();
    void Aim();

    sr::Ref<KolviEngine::Component> aimed;
    sr::Ref<KolviEngine::Component> probeSource;
    KolviEngine::Vector3 probeOffset{0, 0, 0};
    KolviEngine::Vector3 probeHit{0, 0, 0};
    bool hasHit = false;
};

// Pulls the body under the pointer toward it on a spring joint while the primary button is held.
class RigidbodyDragger final : public KolviEngine::UserBehaviour
{
    KV_CLASS(RigidbodyDragger, KolviEngine::UserBehaviour)
public:
    static constexpr const char16_t* kJointObjectName = u"Rigidbody dragger";
    static constexpr const char16_t* kDragRoutineName = u"DragRoutine";
    static constexpr float kReach = 100.0f;
    static constexpr float kSpring = 50.0f;
    static constexpr float kDamper = 5.0f;
    static constexpr float kMaxDistance = 0.2f;
    static constexpr float kDragWhileHeld = 10.0f;
    static constexpr float kAngularDragWhileHeld = 5.0f;

    // On a press over a body that is not kinematic: the joint (made once) at the hit point,
    // connected to it, and the drag routine started.
    void Update();
    // The object's own live camera, else the main one.
    sr::Ref<KolviEngine::Camera> FindDragCamera();
    // Follows the pointer at the hit's distance until release; the body's drags come back after.
    sr::Enumerator DragRoutine(float distance);

    sr::Ref<KolviEngine::SpringJoint> dragJoint;
};

class ShaderPair final : public sr::Object
{
    KV_CLASS(ShaderPair, sr::Object)
public:
    sr::Ref<KolviEngine::Shader> fromShader;
    sr::Ref<KolviEngine::Shader> toShader;
};

class ShaderPairList final : public sr::Object
{
    KV_CLASS(ShaderPairList, sr::Object)
public:
    sr::Ref<sr::Array<sr::Ref<ShaderPair>>> items = sr::Array<sr::Ref<ShaderPair>>::New(0);
};

// Each material using a pair's `fromShader` is cloned once with `toShader`; every renderer that
// used it takes the clone. An empty material slot stops the run with the null-reference error.
class ShaderSwapper final : public KolviEngine::UserBehaviour
{
    KV_CLASS(ShaderSwapper, KolviEngine::UserBehaviour)
public:
    static constexpr const char* kRenderersFound = " renderers found";
    static constexpr const char* kSwappedSuffix = " material slots swapped";
    static constexpr const char* kCreatedSuffix = " materials created";

    void Start();

    sr::Ref<ShaderPairList> swapList = sr::New<ShaderPairList>();
};

} // namespace KolviSamples
