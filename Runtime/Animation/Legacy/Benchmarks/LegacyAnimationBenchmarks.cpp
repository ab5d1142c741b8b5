// The legacy animation's update of one state over 1,000 float curves beside a plain loop of the
// same Hermite segments; 100 components of 60 targets with 4 and with 33 playing states (the
// uncached blend); the distinct-curve key set beside std::unordered_set.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "Runtime/Animation/Binding/NumberedFieldsTestSupport.h"
#include "Runtime/Animation/Legacy/Animation.h"
#include "Runtime/Animation/Legacy/LegacyAnimationTestSupport.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Testing/ObjectModelEnvironment.h"
#include "Testing/TimeManagerStandIn.h"

namespace
{
using namespace legacyanimation::testing;

// Doubles as the length of ManyFloats::m_Values and the curve count of one clip, so each curve of
// the thousand-curve runs has a float of its own to write.
constexpr int32_t kFieldCount = 1000;
constexpr int32_t kKeysPerCurve = 8;
constexpr double kFrame = 1.0 / 60.0;

using bindingtest::NumberedFieldName;

// A thousand animatable floats.
class ManyFloats : public Kolvi::Component
{
    // The curves made in FieldsClip carry this class ID, and binding uses it to find the component
    // on the animated object.
    KV_DECLARE_OBJECT_CLASS_WITH_ID(ManyFloats, Kolvi::Component, 42, false)
    KV_DECLARE_OBJECT_TRANSFER
public:
    ManyFloats(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}
    // Binding resolves a curve to the address of one element here, so the animation writes
    // straight into this array.
    float m_Values[kFieldCount] = {};

protected:
    ~ManyFloats() override = default;
};

template <class TransferFunction>
void ManyFloats::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // FieldsClip addresses the floats by NumberedFieldName; a curve binds only if the field names
    // listed here agree with those.
    bindingtest::TransferNumberedFloats(transfer, m_Values, kFieldCount);
}
KV_IMPLEMENT_OBJECT_TRANSFER(ManyFloats)

void RegisterBenchClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterLegacyAnimationClasses(registry);
    // CreateGameObject is asked for "ManyFloats" by name, so the class has to be registered with
    // the others before a scene is filled.
    RegisterClassCallbacksOf<ManyFloats>(registry);
}

// Eight keys over 2 seconds, values and slopes varying with the curve's number.
AnimationCurve EightKeyCurve(int32_t curve)
{
    std::vector<KeyframeTpl<float>> keys;
    for (int32_t k = 0; k < kKeysPerCurve; ++k)
    {
        // Keys sit 2/7 s apart, from 0 to exactly 2. For curve 3 and k = 2 the time is 4/7 s and
        // the value (21 + 6) % 11 = 5.
        KeyframeTpl<float> key(float(k) * 2.0f / float(kKeysPerCurve - 1), float((curve * 7 + k * 3) % 11));
        // Equal slopes on both sides keep the curve smooth through the key. They run from -2 to 2:
        // curve 3, k = 2 gives 5 % 5 - 2 = -2.
        key.inSlope = key.outSlope = float((curve + k) % 5) - 2.0f;
        keys.push_back(key);
    }
    AnimationCurve result;
    result.Assign(keys.data(), keys.data() + keys.size());
    return result;
}

AnimationClip& FieldsClip(const char* name, int32_t fields)
{
    // The lambda runs inside NewLegacyClip before AwakeFromLoad, so the curves are in place when
    // the clip's range is computed. That also makes the captures by reference valid, since nothing
    // keeps the lambda.
    return NewLegacyClip(name, [&](AnimationClip& clip) {
        // The benchmarks let time grow without bound; looping keeps every later update inside the
        // keyed 2 seconds.
        clip.m_WrapMode = kWrapLoop;
        for (int32_t i = 0; i < fields; ++i)
            clip.m_FloatCurves.push_back(FieldCurve("", ManyFloats::kClassID, NumberedFieldName(i).c_str(), EightKeyCurve(i)));
    });
}

struct LegacyScene
{
    LegacyScene() : environment(&RegisterBenchClasses) {}
    // A destructor's body runs before the members go, so the objects are destroyed while the
    // environment and the clocks still exist.
    ~LegacyScene() { DestroyAllLiveObjects(); }

    // A component playing the clips, each state enabled at the same weight.
    Animation& Animated(const std::vector<AnimationClip*>& clips)
    {
        Kolvi::GameObject& gameObject = CreateGameObject("Animated", {"Transform", "ManyFloats", "Animation"});
        Animation& animation = *gameObject.QueryComponent<Animation>();
        std::vector<PPtr<AnimationClip>> references;
        for (AnimationClip* clip : clips)
            references.emplace_back(clip->GetInstanceID());
        // The states come from the clips, so they can be enabled and weighted only after this
        // call.
        animation.SetClips(references);
        for (int32_t i = 0; i < animation.GetStateCount(); ++i)
        {
            AnimationState& state = animation.GetStateAtIndex(i);
            state.SetEnabled(true);
            state.SetWeightImmediate(false, 1);
        }
        return animation;
    }

    ObjectModelEnvironment environment;
    TimeManagerStandIn clocks;
};

void BM_LegacyStateUpdateThousandCurves(benchmark::State& state)
{
    LegacyScene scene;
    Animation& animation = scene.Animated({&FieldsClip("Thousand", kFieldCount)});
    double time = 0;
    // One update before the timed loop keeps the work of a first update out of the measurement.
    animation.UpdateAnimation(time);
    for (auto _ : state)
    {
        // Time is never reset between iterations; a 2 second loop takes 120 of these steps.
        time += kFrame;
        animation.UpdateAnimation(time);
    }
    // One item is one curve here and in the plain loop below, which makes their items per second
    // comparable.
    state.SetItemsProcessed(int64_t(state.iterations()) * kFieldCount);
    state.counters["targets"] = double(animation.GetBoundTargets().size());
}
BENCHMARK(BM_LegacyStateUpdateThousandCurves);

// The peer: each curve's segment found by index from the last one, its Hermite evaluated and
// the float written, with the same looping time.
void BM_PlainHermiteLoopThousandCurves(benchmark::State& state)
{
    std::vector<AnimationCurve> curves;
    for (int32_t i = 0; i < kFieldCount; ++i)
        curves.push_back(EightKeyCurve(i));
    // Kept across iterations, so a search starts where the last one ended. A segment spans about
    // 17 frames, so most searches move nowhere.
    std::vector<int32_t> segments(kFieldCount, 0);
    std::vector<float> out(kFieldCount, 0.0f);
    double time = 0;
    for (auto _ : state)
    {
        time += kFrame;
        // All curves share the same key times, so one wrapped time serves the whole pass.
        const float t = float(WrapTime(0, 2, kWrapLoop, float(time)));
        for (int32_t i = 0; i < kFieldCount; ++i)
        {
            const AnimationCurve& curve = curves[size_t(i)];
            int32_t s = segments[size_t(i)];
            // Time has gone back past the loop's end, and the search below only moves forward, so
            // it restarts at the first segment.
            if (t < curve.GetKey(s).time)
                s = 0;
            // The bound stops s at 6, which keeps key s + 1 within the eight keys. With t = 0.6
            // and s = 0 it passes the keys at 0.286 and 0.571 and stops at s = 2.
            while (s + 2 < kKeysPerCurve && t >= curve.GetKey(s + 1).time)
                ++s;
            segments[size_t(i)] = s;
            const KeyframeTpl<float>& a = curve.GetKey(s);
            const KeyframeTpl<float>& b = curve.GetKey(s + 1);
            const float dt = b.time - a.time;
            const float u = (t - a.time) / dt;
            const float u2 = u * u, u3 = u2 * u;
            // Slopes are per second while u runs from 0 to 1 over the segment, hence the factor
            // dt. At u = 0 the sum is a.value, at u = 1 it is b.value.
            out[size_t(i)] = (2 * u3 - 3 * u2 + 1) * a.value + (u3 - 2 * u2 + u) * dt * a.outSlope +
                             (-2 * u3 + 3 * u2) * b.value + (u3 - u2) * dt * b.inSlope;
        }
        // Together with the clobber this makes the written floats count as used; otherwise the
        // optimizer could drop the loop's work.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kFieldCount);
}
BENCHMARK(BM_PlainHermiteLoopThousandCurves);

// 100 components of 60 targets with the given number of playing states.
void BM_LegacyComponentsUpdate(benchmark::State& state)
{
    constexpr int32_t kComponents = 100;
    constexpr int32_t kTargets = 60;
    const int32_t playing = int32_t(state.range(0));
    LegacyScene scene;
    std::vector<AnimationClip*> clips;
    // Every clip animates the same first 60 fields, so more playing states mean more curves
    // blended into each target, not more targets. The components share the clips.
    for (int32_t c = 0; c < playing; ++c)
        clips.push_back(&FieldsClip(("Clip" + std::to_string(c)).c_str(), kTargets));
    std::vector<Animation*> components;
    for (int32_t i = 0; i < kComponents; ++i)
        components.push_back(&scene.Animated(clips));
    double time = 0;
    for (Animation* animation : components)
        animation->UpdateAnimation(time);
    for (auto _ : state)
    {
        time += kFrame;
        for (Animation* animation : components)
            animation->UpdateAnimation(time);
    }
    // One item is a whole component update, whatever the number of states, so these rates don't
    // compare with the per-curve ones above.
    state.SetItemsProcessed(int64_t(state.iterations()) * kComponents);
}
BENCHMARK(BM_LegacyComponentsUpdate)->Arg(4)->Arg(33)->Unit(benchmark::kMicrosecond);

// 4,000 inserts of 1,000 distinct keys (four states sharing their curves), a fresh set each time.
std::vector<std::string> KeyPaths()
{
    // The keys store raw pointers into these strings, so the vector has to outlive every set
    // filled from it and stay unchanged meanwhile.
    std::vector<std::string> paths;
    for (int32_t i = 0; i < 1000; ++i)
        paths.push_back("Root/Spine/Bone" + std::to_string(i));
    return paths;
}

template <class Insert>
void InsertSharedKeys(const std::vector<std::string>& paths, Insert&& insert)
{
    // The first pass adds 1,000 new keys; the other three insert equal ones, so 3,000 of the 4,000
    // inserts only find an existing entry.
    for (int32_t s = 0; s < 4; ++s)
        for (const std::string& path : paths)
        {
            LegacyCurveKey key;
            key.path = path.c_str();
            key.classID = 4;
            key.attribute = "m_LocalPosition";
            // Hashing happens inside the timed loop for both sets, so its cost is the same part of
            // either result.
            key.hash = LegacyCurveHash(key.path, key.attribute);
            insert(key);
        }
}

void BM_LegacyCurveKeySetInsert(benchmark::State& state)
{
    const std::vector<std::string> paths = KeyPaths();
    for (auto _ : state)
    {
        // Built anew each iteration, so the time includes the constructor's sizing to 1024 as well
        // as the inserts.
        LegacyCurveKeySet keys;
        InsertSharedKeys(paths, [&](const LegacyCurveKey& key) { benchmark::DoNotOptimize(InsertLegacyCurveKey(keys, key)); });
        benchmark::DoNotOptimize(keys.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 4000);
}
BENCHMARK(BM_LegacyCurveKeySetInsert);

// The peer: the same keys, hash and equality in std::unordered_set, reserved alike.
void BM_UnorderedSetInsert(benchmark::State& state)
{
    const std::vector<std::string> paths = KeyPaths();
    for (auto _ : state)
    {
        std::unordered_set<LegacyCurveKey, LegacyCurveKeyHash, LegacyCurveKeyEqual> keys;
        keys.reserve(1024);
        // Takes its key by value because it numbers it before the insert, as InsertLegacyCurveKey
        // does. A duplicate returns the index of the first insert.
        InsertSharedKeys(paths, [&](LegacyCurveKey key) {
            key.targetIndex = int32_t(keys.size());
            benchmark::DoNotOptimize(keys.insert(key).first->targetIndex);
        });
        benchmark::DoNotOptimize(keys.size());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 4000);
}
BENCHMARK(BM_UnorderedSetInsert);
} // namespace
