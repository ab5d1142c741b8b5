// Sources: the 3D update of 200 playing sources at one listener (the manager's pass, and each
// source's own entry) beside the same formulas over the same transforms and curves in a plain
// loop; and 1,000 one-shots started and stopped in one frame (reported per one-shot).
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioListener.h"
#include "Runtime/Audio/AudioManagerTestSupport.h"
#include "Runtime/Audio/AudioModule.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"
#include "Testing/ObjectModelEnvironment.h"

namespace {

constexpr int32_t kSources = 200;
constexpr int32_t kOneShots = 1000;

// A manager with room for the one-shots, a listener, a looping clip and the sources playing it
// fully 3D along a line in front of the listener.
struct PlayingSources
{
    PlayingSources()
    {
        clip = CreateObject<AudioClip>(kMemBaseObject);
        clip->CreateUserSound("tone", 44100, 1, 44100, false);
        CreateGameObject("Ears", {"Transform", "AudioListener"});
        for (int32_t i = 0; i < kSources; ++i)
        {
            Kolvi::GameObject& object = CreateGameObject("Source", {"Transform", "AudioSource"});
            object.QueryComponent<Transform>()->SetPosition(Vector3f(float(i % 7), 0.0f, 1.0f + float(i)));
            AudioSource& source = *object.QueryComponent<AudioSource>();
            source.SetSpatialBlend(1.0f);
            source.SetAudioClip(clip);
            source.SetLoop(true);
            source.Play(0);
            sources.push_back(&source);
        }
        manager->Update(0.0);
        manager->Update(0.0);
    }

    ObjectModelEnvironment environment{&RegisterAudioClasses};
    AudioTesting::ScopedAudioManager manager{nullptr, [](AudioManager& audio) { audio.SetVirtualVoiceCount(4095); }};
    AudioClip* clip = nullptr;
    std::vector<AudioSource*> sources;
};

// The manager's pass over its playing sources, as each frame runs it.
void BM_SourcesUpdate3D(benchmark::State& state)
{
    PlayingSources scene;
    for (auto _ : state)
        scene.manager->UpdatePlayingSources();
    state.counters["sources"] = double(scene.sources.size());
}
BENCHMARK(BM_SourcesUpdate3D);

// Each source's own Update, which finds the listener again for itself (reported beside the pass).
void BM_SourcesUpdate3DOneByOne(benchmark::State& state)
{
    PlayingSources scene;
    for (auto _ : state)
        for (AudioSource* source : scene.sources)
            source->Update();
    state.counters["sources"] = double(scene.sources.size());
}
BENCHMARK(BM_SourcesUpdate3DOneByOne);

// What a channel's 3D update hands the kit, worked out without the source or the channel.
struct Plain3D
{
    Vector3f position, velocity;
    float distance, blend, spread, room;
};

void BM_PlainLoopOfThe3DFormulas(benchmark::State& state)
{
    PlayingSources scene;
    std::vector<const Transform*> transforms;
    std::vector<Vector3f> lastPositions(scene.sources.size());
    std::vector<Plain3D> out(scene.sources.size());
    for (AudioSource* source : scene.sources)
        transforms.push_back(source->GetGameObject().QueryComponent<Transform>());
    const Transform& ears = *scene.manager->GetAudioListener()->GetGameObject().QueryComponent<Transform>();
    AudioSource& first = *scene.sources[0];
    AnimationCurve blend = first.GetSpatialBlendCurve(), spread = first.GetSpreadCurve(),
                   reverb = first.GetReverbZoneMixCurve();
    const float maxDistance = first.GetMaxDistance();
    for (auto _ : state)
    {
        const Vector3f listener = ears.GetPosition();
        for (size_t i = 0; i < transforms.size(); ++i)
        {
            Plain3D& o = out[i];
            o.position = transforms[i]->GetPosition();
            o.velocity = (o.position - lastPositions[i]) * 60.0f;
            o.distance = Magnitude(o.position - listener);
            o.blend = AudioSource::EvaluateDistanceCurve(blend, o.distance, maxDistance);
            o.spread = AudioSource::EvaluateDistanceCurve(spread, o.distance, maxDistance) * 360.0f;
            o.room = float(
                AudioSource::ReverbRoomOfLevel(AudioSource::EvaluateDistanceCurve(reverb, o.distance, maxDistance)));
            lastPositions[i] = o.position;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["sources"] = double(transforms.size());
}
BENCHMARK(BM_PlainLoopOfThe3DFormulas);

void BM_StartAndStopOneShotsInOneFrame(benchmark::State& state)
{
    PlayingSources scene;
    AudioSource& source = *scene.sources[0];
    for (auto _ : state)
    {
        for (int32_t i = 0; i < kOneShots; ++i)
            source.PlayOneShot(*scene.clip, 1.0f);
        benchmark::DoNotOptimize(source.GetOneShotCount());
        source.Stop(true);
        scene.manager->Update(0.0); // the ended plays are reported and freed
    }
    state.counters["one-shot"] =
        benchmark::Counter(double(kOneShots), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StartAndStopOneShotsInOneFrame)->Unit(benchmark::kMillisecond);

} // namespace
