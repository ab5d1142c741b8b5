// 500 controller playables of three layers, each layer its own machine of four states that play a
// nine-child simple directional blend tree (the origin and eight directions) on two parameters
// that change every frame, stepped once a frame; beside a plain loop over flat arrays that
// computes the same states, state times, transition times and blend weights. A state moves on to
// the next over a quarter of its time while its layer's Go parameter is above 0.5. The rows:
// frames without a state change (their allocations a frame counted after warming up), and frames
// where every layer changes state once a second. Goal: at most 1.5 times the peer.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "Runtime/Animation/Clip/Benchmarks/HeapCounted/EngineAllocationCounter.h"
#include "Runtime/Animation/Controller/AnimatorControllerTestSupport.h"
#include "Runtime/Animator/Director/DirectorPlayer.h"
#include "Runtime/Animator/Playables/AnimatorControllerPlayable.h"
#include "Runtime/Core/GameObjects/Benchmarks/HeapCounted/AllocationCounter.h"
#include "Testing/ObjectModelEnvironment.h"

namespace
{
using namespace pelvaro;
using namespace pelvaro::animation;

constexpr int32_t kPlayables = 500;
constexpr uint32_t kLayers = 3;
constexpr uint32_t kStates = 4;
constexpr uint32_t kChildren = 9;
constexpr float kDelta = 1.0f / 60;
constexpr float kTransitionDuration = 0.25f;
// A state change a second per layer in the changing row.
constexpr int32_t kChangeEvery = 60;

// Each layer owns three consecutive IDs: layer 0 has 1000 to 1002, layer 1 has 1003 to 1005. The
// stride of 3 counts parameters, not layers, and must grow with them or neighbouring layers would
// share an input.
uint32_t XParameter(uint32_t layer) { return 1000 + layer * 3; }
uint32_t YParameter(uint32_t layer) { return 1001 + layer * 3; }
uint32_t GoParameter(uint32_t layer) { return 1002 + layer * 3; }

// The origin has to stay at index 0, because FlatDirectionalWeights searches from index 1 and
// gives the remainder to child 0. The others sit 45 degrees apart on the unit circle, so k = 2
// gives about (0, 1).
std::vector<Vector2f> ChildPositions()
{
    std::vector<Vector2f> positions = {{0, 0}};
    for (int32_t k = 0; k < 8; ++k)
        positions.push_back({std::cos(float(k) * 0.7853982f), std::sin(float(k) * 0.7853982f)});
    return positions;
}

// The input of playable p, layer l at a frame: a point moving round a circle.
float InputX(int32_t frame, int32_t p, uint32_t l) { return 0.9f * std::cos(0.05f * float(frame + p) + float(l)); }
// Radii of 0.9 and 0.7 keep the point inside the octagon of the outer children, whose edges come
// no nearer to the origin than about 0.92, so the centre child keeps some weight. Playable p runs
// p frames ahead of playable 0.
float InputY(int32_t frame, int32_t p, uint32_t l) { return 0.7f * std::sin(0.05f * float(frame + p) + float(l)); }

// Builds one controller that all the playables share, and tears down the playables, the controller
// and the clips at the end of a run.
struct ControllerScene
{
    ControllerScene()
    {
        for (uint32_t c = 0; c < kChildren; ++c)
            clips.push_back(&fixtures::CreateAnimatorFloatClip({0, 1}));
        controller = CreateObject<AnimatorController>(kMemAnimation);
        animationwriter::ControllerDescription description;
        description.layers.resize(kLayers);
        description.stateMachines.resize(kLayers);
        for (uint32_t l = 0; l < kLayers; ++l)
        {
            description.layers[l].stateMachine = l;
            for (uint32_t s = 0; s < kStates; ++s)
            {
                animationwriter::StateDescription state;
                // State 2 of layer 1 gets 0x202. The IDs stay distinct across layers while a
                // machine has at most 0x100 states.
                state.nameID = state.pathID = 0x100 * (l + 1) + s;
                // Every state uses the same nine clips. Child c refers to clip c, so
                // m_AnimationClips must be filled in the order of clips.
                for (uint32_t c = 0; c < kChildren; ++c)
                    state.clips.push_back(c);
                state.blendParameterID = XParameter(l);
                state.blendParameterYID = YParameter(l);
                state.positions = ChildPositions();
                animationwriter::TransitionDescription next;
                // The states form a ring, 3 going back to 0, so there is always a next state to
                // change to.
                next.destinationState = (s + 1) % kStates;
                next.duration = kTransitionDuration;
                next.conditions = {{kConditionGreater, GoParameter(l), 0.5f}};
                state.transitions = {next};
                description.stateMachines[l].push_back(state);
            }
            description.parameters.push_back({XParameter(l), kFloatType, 0});
            description.parameters.push_back({YParameter(l), kFloatType, 0});
            description.parameters.push_back({GoParameter(l), kFloatType, 0});
        }
        controller->m_Controller = animationwriter::CreateControllerConstant(description, controller->m_Allocator);
        for (AnimationClip* clip : clips)
            controller->m_AnimationClips.push_back(PPtr<AnimationClip>(clip));
        // The playables take the controller last, once its constant and clips are in place.
        for (int32_t p = 0; p < kPlayables; ++p)
        {
            playables.push_back(std::make_unique<AnimatorControllerPlayable>());
            playables.back()->SetController(controller);
        }
    }
    ~ControllerScene()
    {
        // The playables were given the controller, so they go before it, and the clips it refers
        // to go after it.
        playables.clear();
        Object::DestroySingle(controller);
        for (AnimationClip* clip : clips)
            Object::DestroySingle(clip);
    }
    void Frame(int32_t frame, bool changing)
    {
        // Go is up for one frame in 60 (0, 60, 120 and so on). A transition takes about 15 frames,
        // so it is over well before the next pulse.
        const bool go = changing && frame % kChangeEvery == 0;
        for (int32_t p = 0; p < kPlayables; ++p)
        {
            AnimatorControllerPlayable& playable = *playables[size_t(p)];
            for (uint32_t l = 0; l < kLayers; ++l)
            {
                playable.SetFloat(XParameter(l), InputX(frame, p, l));
                playable.SetFloat(YParameter(l), InputY(frame, p, l));
                playable.SetFloat(GoParameter(l), go ? 1.0f : 0.0f);
            }
            playable.EvaluateController(kDelta);
        }
    }

    // Declared first, so it exists before the constructor body creates any object and outlives the
    // destructor body that destroys them.
    ObjectModelEnvironment environment{&RegisterAnimatorClasses};
    std::vector<AnimationClip*> clips;
    AnimatorController* controller = nullptr;
    std::vector<std::unique_ptr<AnimatorControllerPlayable>> playables;
};

void RunControllers(benchmark::State& state, bool changing)
{
    ControllerScene scene;
    // The count runs on from the warm-up into the timed loop. Warming up covers frames 0 to 121,
    // so the changing row has already pulsed at 0, 60 and 120, and its first timed pulse is frame
    // 180.
    int32_t frame = 0;
    // Warm up: every record and playable a frame needs is made.
    for (; frame < 2 * kChangeEvery + 2; ++frame)
        scene.Frame(frame, changing);
    const uint64_t before = GetHeapAllocationCount();
    const uint64_t engineBefore = GetEngineAllocationCount();
    for (auto _ : state)
    {
        scene.Frame(frame, changing);
        ++frame;
    }
    // Both differences are taken before the counters are filled in, since adding an entry to that
    // map can itself allocate.
    const uint64_t made = GetHeapAllocationCount() - before;
    const uint64_t engineMade = GetEngineAllocationCount() - engineBefore;
    // An average over frames, which flattens bursts: 30 allocations on each pulse frame and none
    // between would show as 0.5.
    state.counters["allocations"] = double(made) / double(state.iterations());
    state.counters["engine_allocations"] = double(engineMade) / double(state.iterations());
    benchmark::DoNotOptimize(scene.playables[0]->GetStateMachineMemory(0)->m_CurrentStatePreviousTime);
}

void BM_ControllerPlayablesWithoutStateChanges(benchmark::State& state) { RunControllers(state, false); }
BENCHMARK(BM_ControllerPlayablesWithoutStateChanges)->Unit(benchmark::kMicrosecond);

void BM_ControllerPlayablesChangingState(benchmark::State& state) { RunControllers(state, true); }
BENCHMARK(BM_ControllerPlayablesChangingState)->Unit(benchmark::kMicrosecond);

// The peer: the same machines as flat arrays, one entry a playable and layer.
struct FlatLayers
{
    // 500 playables of 3 layers make 1500 entries. Entry p * kLayers + l belongs to layer l of
    // playable p, so playable 2, layer 1 is entry 7.
    static constexpr size_t kCount = size_t(kPlayables) * kLayers;
    Vector2f positions[kChildren];
    float x[kCount], y[kCount], go[kCount];
    int32_t current[kCount], next[kCount];
    float currentTime[kCount], nextTime[kCount], transitionTime[kCount];
    bool inTransition[kCount];
    // Slot 0 holds the current state's weights and slot 1 the next state's. Slot 1 is written only
    // during a transition and keeps old values otherwise.
    float weights[kCount][2][kChildren];
};

// The simple directional weights of nine children, transcribed for the peer.
void FlatDirectionalWeights(const Vector2f* positions, float* weights, float x, float y)
{
    // At most three weights are set below, so the rest must be cleared of the last frame's values.
    for (uint32_t i = 0; i < kChildren; ++i)
        weights[i] = 0;
    // The origin has no direction to compare with the children, so the centre takes everything.
    if (x == 0 && y == 0)
    {
        weights[0] = 1;
        return;
    }
    // The nearest child on either side of the input's direction; -1 means that side has none.
    int32_t a = -1, b = -1;
    float bestA = -100000.0f, bestB = -100000.0f;
    // Child 0 is left out because its length is zero and the division below would fail.
    for (uint32_t i = 1; i < kChildren; ++i)
    {
        const float length = std::sqrt(positions[i].x * positions[i].x + positions[i].y * positions[i].y);
        const float ux = positions[i].x / length, uy = positions[i].y / length;
        // Not divided by the input's length. That factor is the same for every child, so the
        // comparison still picks the smallest angle.
        const float cosine = ux * x + uy * y;
        // A positive cross product puts the input counterclockwise of the child. A child exactly
        // in line counts for b: input (0.9, 0) picks child 8 as a and child 1 as b, giving weights
        // 0 and 0.9 and leaving 0.1 for the centre.
        if (ux * y - uy * x > 0)
        {
            if (cosine > bestA)
                bestA = cosine, a = int32_t(i);
        }
        else if (cosine > bestB)
            bestB = cosine, b = int32_t(i);
    }
    float centre = 1;
    if (a >= 0 && b >= 0)
    {
        const Vector2f pa = positions[a], pb = positions[b];
        const float k = pa.x * pb.y - pa.y * pb.x;
        // Zero when both children lie on one line through the origin. The input can't be split
        // between them then, and the centre keeps its 1.
        if (k != 0)
        {
            // Solves wa * pa + wb * pb = (x, y).
            float wa = (pb.y * x - pb.x * y) / k, wb = (pa.x * y - pa.y * x) / k;
            centre = 1 - wa - wb;
            // The input lies beyond the line joining the two children. Weights 0.9 and 0.6 are
            // scaled by their sum 1.5 to 0.6 and 0.4, so the total stays 1.
            if (centre < 0)
            {
                centre = 0;
                const float sum = wa + wb;
                wa /= sum;
                wb /= sum;
            }
            else if (centre > 1)
            {
                centre = 1;
                wa = wb = 0;
            }
            weights[a] = wa;
            weights[b] = wb;
        }
    }
    weights[0] = centre;
}

void FlatFrame(FlatLayers& layers, int32_t frame, bool changing)
{
    const bool go = changing && frame % kChangeEvery == 0;
    for (int32_t p = 0; p < kPlayables; ++p)
        for (uint32_t l = 0; l < kLayers; ++l)
        {
            const size_t i = size_t(p) * kLayers + l;
            layers.x[i] = InputX(frame, p, l);
            layers.y[i] = InputY(frame, p, l);
            layers.go[i] = go ? 1.0f : 0.0f;
        }
    for (size_t i = 0; i < FlatLayers::kCount; ++i)
    {
        // Every leaf lasts a second, so every state does.
        FlatDirectionalWeights(layers.positions, layers.weights[i][0], layers.x[i], layers.y[i]);
        layers.currentTime[i] += kDelta;
        // The frame that starts a transition leaves transitionTime at 0 but already advances
        // nextTime.
        bool started = false;
        // Go is ignored while a transition runs, so a pulse can't restart or skip one.
        if (!layers.inTransition[i] && layers.go[i] > 0.5f)
        {
            layers.inTransition[i] = true;
            layers.next[i] = (layers.current[i] + 1) % int32_t(kStates);
            layers.transitionTime[i] = 0;
            layers.nextTime[i] = 0;
            started = true;
        }
        if (layers.inTransition[i])
        {
            FlatDirectionalWeights(layers.positions, layers.weights[i][1], layers.x[i], layers.y[i]);
            if (!started)
                layers.transitionTime[i] += kDelta / kTransitionDuration;
            layers.nextTime[i] += kDelta;
            // Each step adds about 0.067, so this is reached about 15 frames after the start.
            if (layers.transitionTime[i] >= 1)
            {
                layers.inTransition[i] = false;
                layers.current[i] = layers.next[i];
                // The new state carries on from the time it reached while blending in, about 0.27,
                // rather than starting at 0.
                layers.currentTime[i] = layers.nextTime[i];
                layers.transitionTime[i] = 0;
            }
        }
    }
}

void RunFlat(benchmark::State& state, bool changing)
{
    auto layers = std::make_unique<FlatLayers>();
    const std::vector<Vector2f> positions = ChildPositions();
    for (uint32_t c = 0; c < kChildren; ++c)
        layers->positions[c] = positions[c];
    for (size_t i = 0; i < FlatLayers::kCount; ++i)
    {
        layers->current[i] = layers->next[i] = 0;
        layers->currentTime[i] = layers->nextTime[i] = layers->transitionTime[i] = 0;
        layers->inTransition[i] = false;
    }
    int32_t frame = 0;
    for (auto _ : state)
    {
        FlatFrame(*layers, frame, changing);
        ++frame;
        // Makes a result of every frame observable, so the compiler can't drop the work.
        benchmark::DoNotOptimize(layers->weights[0][0][0]);
    }
    benchmark::DoNotOptimize(layers->currentTime[0]);
}

void BM_FlatControllerLoopWithoutStateChanges(benchmark::State& state) { RunFlat(state, false); }
BENCHMARK(BM_FlatControllerLoopWithoutStateChanges)->Unit(benchmark::kMicrosecond);

void BM_FlatControllerLoopChangingState(benchmark::State& state) { RunFlat(state, true); }
BENCHMARK(BM_FlatControllerLoopChangingState)->Unit(benchmark::kMicrosecond);
} // namespace
