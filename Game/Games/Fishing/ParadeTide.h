#pragma once
// The tide formation of type 1: two lines of 100 kind-0 fish that leave on the next frame in
// their tide entry, and from 2.5 s on a parade of seven fish on each of two curves, one every
// five seconds. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/TideFormation.h"

namespace Fishing
{
class ParadeTide;
class SecondParadeTide;
template<class Variant>
using ParadeTideClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, ParadeTide, SecondParadeTide>;

template<class Variant>
class ParadeTideOf : public TideFormationOf<Variant>
{
public:
    using FishType = FishClassOf<Variant>;
    using Line = sr::Vector<sr::Ref<FishType>>;
    static constexpr const char* kPrefab = "tide1";
    static constexpr int32_t kLineFish = 100;
    static constexpr float kLineTop = 6.5f;
    static constexpr float kLineStep = 0.13f;
    static constexpr float kParadeWait = 2.5f;
    static constexpr int32_t kFirstParadeEntry = 200;
    static constexpr int32_t kParadeFishPerCurve = 7;
    static constexpr float kParadeSpacing = 5;
    static constexpr float kParadeSpeed = 8;

    void Start() { this->TurnForTableSide(); }
    void Begin(TideRecord record) override;
    void Clear() override { this->ClearFormation(); }
    void Pause() override {}
    void Resume() override {}

    void SpawnLineUp(KolviEngine::Transform* parent, int32_t sign) { SpawnLine(parent, sign, 180, line1); }
    void SpawnLineDown(KolviEngine::Transform* parent, int32_t sign) { SpawnLine(parent, sign, 0, line2); }
    // Direction 1 runs curve A, any other curve B.
    void SpawnParadeFish(int32_t direction, int32_t id, int32_t kind, float delay);

    sr::Ref<KolviEngine::Transform> lineParent1;
    sr::Ref<KolviEngine::Transform> lineParent2;
    Line line1;
    Line line2;
    int32_t nextEntry = 0;
    TideRecord record{};
    sr::Ref<KolviEngine::Transform> curveAStart;
    sr::Ref<KolviEngine::Transform> curveAMiddle;
    sr::Ref<KolviEngine::Transform> curveAEnd;
    // Parent of the parade, and the end of curve B.
    sr::Ref<KolviEngine::Transform> paradeParent;
    sr::Ref<KolviEngine::Transform> curveBMiddle;
    sr::Ref<KolviEngine::Transform> curveBStart;

private:
    void SpawnLine(KolviEngine::Transform* parent, int32_t sign, float yaw, Line& line);
    sr::Enumerator ParadeRoutine();
    sr::Enumerator ReleaseLine(Line& line);
};

class ParadeTide final : public ParadeTideOf<FirstVariant>
{
    KV_CLASS(ParadeTide, TideFormationBase)
};

class SecondParadeTide final : public ParadeTideOf<SecondVariant>
{
    KV_CLASS(SecondParadeTide, TideFormationBase)
};
} // namespace Fishing
