// Generic animators through the per-frame update: each a root over three limbs of ten bones (30
// animated transforms), playing a two-layer controller over four clips (each layer blends two
// clips that move every bone) on one parameter that changes every frame. A frame is the clocks
// and the director's three frame phases, as the player loop runs them.
// The rows, each a ratio of rows here:
// - 1, 100 and 1,000 animators on the process's workers: the cost an animator (the "animator"
//   counter) stays within 15 % of the 100-animator row's;
// - 1,000 animators on 4 workers against the same batch on the waiting thread alone (no workers):
//   at least 2.4 times as fast on a machine with 4 free cores;
// - 1,000 culled animators (culling 2, their renderers invisible) against 1,000 visible ones:
//   under 2 % of their cost;
// - 10 and 100 written walkers (24 human bones, one walk with root motion): the cost an animator
//   of the 100 within 15 % of the 10's (linear).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "Content/AnimationWriter.h"
#include "Runtime/Animation/Binding/AnimatorHierarchyBindingTestSupport.h"
#include "Runtime/Animation/Clip/AnimationClip.h"
#include "Runtime/Animation/Controller/AnimatorController.h"
#include "Runtime/Animator/Animator.h"
#include "Runtime/Animator/AnimatorUpdateTestSupport.h"
#include "Runtime/Animator/Director/DirectorManager.h"
#include "Runtime/Animator/HumanoidWalkerTestSupport.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/GameManagers/GameManager.h"
#include "Runtime/Core/Jobs/JobQueue.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Core/Threads/ProcessorCount.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Runtime/Player/Time/TimeManager.h"
#include "Runtime/Renderers/Renderer.h"
#include "Testing/FakeClock.h"
#include "Testing/FakeMachineClock.h"
#include "Testing/ObjectModelEnvironment.h"

namespace animator_batch_benchmarks
{
using namespace pelvaro;
using namespace pelvaro::animation;

constexpr int32_t kLimbs = 3;
constexpr int32_t kBonesALimb = 10;
constexpr int32_t kBones = kLimbs * kBonesALimb;
constexpr int32_t kClipFrames = 31;
constexpr uint32_t kSpeedParameter = 0x5EED;

void RegisterBatchClasses(ClassRegistry& registry)
{
    RegisterAnimatorClasses(registry);
    RegisterRendererClasses(registry);
    RegisterClassCallbacksOf<TimeManager>(registry);
}

bool g_Visible = true;
bool RendererVisible(const Object&)
{
    return g_Visible;
}

std::string BonePath(int32_t limb, int32_t bone)
{
    std::string path;
    for (int32_t b = 0; b <= bone; ++b)
        path += (b == 0 ? "" : "/") + ("Limb" + std::to_string(limb) + "Bone" + std::to_string(b));
    return path;
}

// A one-second clip moving every bone's local position on a curve of its own (variant picks it).
AnimationClip& CreateBonesClip(int32_t variant)
{
    AnimationClip& clip = *CreateObject<AnimationClip>(kMemAnimation);
    animationwriter::ClipCurves curves;
    curves.denseCurveCount = 3 * kBones;
    curves.denseFrameCount = kClipFrames;
    curves.denseSampleRate = float(kClipFrames - 1);
    for (int32_t limb = 0; limb < kLimbs; ++limb)
        for (int32_t bone = 0; bone < kBonesALimb; ++bone)
        {
            GenericBinding binding;
            binding.path = hierarchytest::PathID(BonePath(limb, bone));
            binding.attribute = int32_t(kBindTransformPosition);
            binding.classID = kClassID_Transform;
            clip.m_ClipBindingConstant.genericBindings.push_back(binding);
        }
    for (int32_t frame = 0; frame < kClipFrames; ++frame)
        for (int32_t curve = 0; curve < 3 * kBones; ++curve)
            curves.denseSamples.push_back(float(variant + 1) * 0.01f * float(frame * (curve % 7 + 1)));
    clip.m_MuscleClip = animationwriter::CreateClipMuscleConstant(curves, clip.m_Allocator);
    clip.m_MuscleClipSize = uint32_t(clip.m_Allocator.GetReservedBytes());
    return clip;
}

// What every batch runs in: the classes, the clocks and the job queue with the workers asked for.
struct BatchEnvironment
{
    explicit BatchEnvironment(int32_t workers)
    {
        SetManagerAt(kTimeManagerSlot, time);
        time->ResetTime(true);
        time->Update();
        // The process-wide queue takes the processors less one as its workers.
        SetProcessorCountOverride(workers + 1);
        CreateJobQueue("Animator batch", "Animator batch worker");
    }
    ~BatchEnvironment()
    {
        SetManagerAt(kTimeManagerSlot, nullptr);
        Object::DestroySingle(time);
        DestroyJobQueue();
        SetProcessorCountOverride(0);
        DestroyAllLiveObjects();
    }
    void DestroyCharacters()
    {
        for (Transform* root : roots)
            DestroyGameObjectHierarchy(root->GetGameObject());
        GetDirectorManager().RunPhase(kDirectorPhaseUpdate);
    }

    ObjectModelEnvironment environment{&RegisterBatchClasses};
    FakeClock clock{10.0};
    FakeMachineClock machineClock{clock};
    TimeManager* time = CreateObject<TimeManager>(kMemManager);
    std::vector<Transform*> roots;
};

struct AnimatorBatch : BatchEnvironment
{
    // count animators; culled ones have culling 2 and a renderer on their root, which the query
    // answers invisible once set up.
    AnimatorBatch(int32_t count, int32_t workers, bool culled) : BatchEnvironment(workers)
    {
        for (int32_t c = 0; c < 4; ++c)
            clips.push_back(&CreateBonesClip(c));
        controller = CreateObject<AnimatorController>(kMemAnimation);
        animationwriter::ControllerDescription description;
        description.layers.resize(2);
        description.stateMachines.resize(2);
        for (uint32_t layer = 0; layer < 2; ++layer)
        {
            description.layers[layer].stateMachine = layer;
            description.layers[layer].defaultWeight = layer == 0 ? 1.0f : 0.5f;
            animationwriter::StateDescription state;
            state.nameID = state.pathID = 0x200 + layer;
            state.clips = {2 * layer, 2 * layer + 1};
            state.blendParameterID = kSpeedParameter;
            description.stateMachines[layer].push_back(state);
        }
        description.parameters.push_back({kSpeedParameter, kFloatType, 0});
        controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
        for (AnimationClip* clip : clips)
            controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);

        g_Visible = true;
        Animator::SetRendererVisibleQuery(&RendererVisible);
        for (int32_t a = 0; a < count; ++a)
        {
            Kolvi::GameObject& gameObject = culled ? CreateGameObject("Animated", {"Transform", "Animator", "MeshRenderer"})
                                                   : CreateGameObject("Animated", {"Transform", "Animator"});
            Transform* root = gameObject.QueryTransform();
            roots.push_back(root);
            for (int32_t limb = 0; limb < kLimbs; ++limb)
            {
                Transform* parent = root;
                for (int32_t bone = 0; bone < kBonesALimb; ++bone)
                {
                    const std::string name = "Limb" + std::to_string(limb) + "Bone" + std::to_string(bone);
                    Kolvi::GameObject& child = CreateGameObject(name.c_str(), {"Transform"});
                    child.QueryTransform()->SetParent(parent);
                    parent = child.QueryTransform();
                }
            }
            Animator& animator = *gameObject.QueryComponent<Animator>();
            animator.SetCullingMode(culled ? Animator::kCullCompletely : Animator::kCullAlwaysAnimate);
            animator.RebuildRenderers();
            animator.SetControllerReference(PPtr<RuntimeAnimatorController>(controller));
            animators.push_back(&animator);
        }
        // The first evaluations write every animator once; culled ones then go invisible.
        for (int32_t frame = 0; frame < 3; ++frame)
            Frame();
        g_Visible = !culled;
        if (culled)
            for (Transform* root : roots)
                root->GetGameObject().QueryComponent<MeshRenderer>()->RendererBecameInvisible();
        for (int32_t frame = 0; frame < 3; ++frame)
            Frame();
    }
    ~AnimatorBatch()
    {
        DestroyCharacters();
        Animator::SetRendererVisibleQuery(nullptr);
        Object::DestroySingle(controller);
        for (AnimationClip* clip : clips)
            Object::DestroySingle(clip);
    }

    void Frame()
    {
        ++frames;
        const float speed = 0.5f + 0.5f * float(frames % 60) / 60.0f;
        for (Animator* animator : animators)
            animator->GetOwnedControllerPlayable()->SetFloat(kSpeedParameter, speed);
        animatortest::StepAnimatorFrame(clock, *time);
    }

    std::vector<AnimationClip*> clips;
    AnimatorController* controller = nullptr;
    std::vector<Animator*> animators;
    int32_t frames = 0;
};

// count written walkers (24 human bones each) walking under their controller, with root motion.
struct HumanoidBatch : BatchEnvironment
{
    HumanoidBatch(int32_t count, int32_t workers) : BatchEnvironment(workers)
    {
        for (int32_t a = 0; a < count; ++a)
        {
            Kolvi::GameObject& gameObject = CreateGameObject("Walker", {"Transform", "Animator"});
            roots.push_back(gameObject.QueryTransform());
            walkertest::MakeWalker(gameObject, *assets).SetApplyRootMotion(true);
        }
        for (int32_t frame = 0; frame < 3; ++frame)
            Frame();
    }
    ~HumanoidBatch()
    {
        DestroyCharacters();
        assets.reset();
    }
    void Frame() { animatortest::StepAnimatorFrame(clock, *time); }

    std::optional<walkertest::WalkerAssets> assets{std::in_place};
};

template <class Batch>
void RunFrames(benchmark::State& state, Batch& batch, int32_t count, int32_t workers)
{
    if (GetJobWorkerCount() != uint32_t(workers))
    {
        state.SkipWithError("the job queue did not start the workers asked for");
        return;
    }
    for (auto _ : state)
        batch.Frame();
    state.counters["animator"] =
        benchmark::Counter(double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    // What the batch wrote: the root's first child, which every visible frame moves.
    benchmark::DoNotOptimize(batch.roots[0]->GetChild(0).GetLocalPosition());
}

void RunBatch(benchmark::State& state, int32_t count, int32_t workers, bool culled)
{
    AnimatorBatch batch(count, workers, culled);
    RunFrames(state, batch, count, workers);
}

// The process's workers, at most 4 (the rows compare on 4 free cores).
int32_t BatchWorkers()
{
    return int32_t(std::min<uint32_t>(4, GetDefaultJobWorkerCount()));
}

void BM_GenericAnimators(benchmark::State& state)
{
    RunBatch(state, int32_t(state.range(0)), BatchWorkers(), false);
}
// Real time throughout: the workers' share of a frame is not the waiting thread's processor time.
BENCHMARK(BM_GenericAnimators)->Arg(1)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// 1,000 animators on the waiting thread alone, then on 4 workers.
void BM_GenericAnimatorsOnWorkers(benchmark::State& state)
{
    RunBatch(state, 1000, int32_t(state.range(0)), false);
}
BENCHMARK(BM_GenericAnimatorsOnWorkers)->Arg(0)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CulledGenericAnimators(benchmark::State& state)
{
    RunBatch(state, 1000, BatchWorkers(), true);
}
BENCHMARK(BM_CulledGenericAnimators)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_HumanoidAnimators(benchmark::State& state)
{
    const int32_t count = int32_t(state.range(0));
    HumanoidBatch batch(count, BatchWorkers());
    RunFrames(state, batch, count, BatchWorkers());
}
BENCHMARK(BM_HumanoidAnimators)->Arg(10)->Arg(100)->Unit(benchmark::kMicrosecond)->UseRealTime();
} // namespace animator_batch_benchmarks
