#pragma once
// The player's touches on the table: a held touch fires the own cannon at most once an interval
// (or, in auto fire, asks for a lock on the fish under it); a touch over the table's UI does
// neither. It learns the own chair by polling and leaves the table when the chair never comes.
// One instance on an object of its own, made on first use. Main thread only.
#include <cstdint>
#include <type_traits>

#include "Game/Games/Fishing/FishVariants.h"
#include "ScriptAPI/ScriptTypes.h"

namespace Fishing
{
class FireInput;
class SecondFireInput;
template<class Variant>
using FireInputClassOf = std::conditional_t<std::is_same_v<Variant, FirstVariant>, FireInput, SecondFireInput>;

template<class Variant>
class FireInputOf : public KolviEngine::UserBehaviour
{
public:
    using Self = FireInputClassOf<Variant>;
    static constexpr float kFireInterval = 0.3f;
    static constexpr float kFastFireInterval = 0.15f;
    // About five seconds of polls.
    static constexpr int32_t kMostWaits = 50;
    static constexpr const char* kWaitMethod = "WaitForOwnChair";
    static constexpr const char* kNoFishTip = "No fish to shoot at yet";
    static constexpr int32_t kSpeedUpKey = 282; // F1

    static sr::Ref<Self> Instance();
    void BeginWait();
    void WaitForOwnChair();
    static bool IsPointerOverUi();
    void Update();

    int32_t ServerChair = 0;
    int32_t ViewChair = 0;
    float FireInterval = kFireInterval;
    int32_t WaitCount = 0;
    float LastFireTime = 0;
};

class FireInput final : public FireInputOf<FirstVariant>
{
    KV_CLASS(FireInput, KolviEngine::UserBehaviour)
};

class SecondFireInput final : public FireInputOf<SecondVariant>
{
    KV_CLASS(SecondFireInput, KolviEngine::UserBehaviour)
};
} // namespace Fishing
