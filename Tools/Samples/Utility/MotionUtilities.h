#pragma once
// Small motion and scene utilities: a mover translating and spinning its object at constant rates
// (optionally on real time, unaffected by the time scale), and a shader swapper replacing shaders
// in the scene's materials once at start, logging what it did. Main thread.
#include <cstdint>

#include "Host/ScriptRuntime/Core/Array.h"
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
