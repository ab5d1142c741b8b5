#pragma once
// What the legacy networking layer reads and writes of an Animation component's states: one
// 12-byte record a state, in the component's state order (byte 0 enabled, bytes 4-7 the weight,
// bytes 8-11 the time). Registered with the engine at the Animation class start. Main thread.
#include <cstdint>

namespace Kolvi
{
class Component;
}

inline constexpr int32_t kAnimationStateRecordSize = 12;

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = default;
    // Builds the states when needed.
    virtual int32_t GetStateCount(Kolvi::Component& animation) = 0;
    // count records, at most the number of states.
    virtual void WriteStates(Kolvi::Component& animation, uint8_t* buffer, int32_t count) = 0;
    virtual void ReadStates(Kolvi::Component& animation, const uint8_t* buffer, int32_t count) = 0;
};

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    int32_t GetStateCount(Kolvi::Component& animation) override;
    void WriteStates(Kolvi::Component& animation, uint8_t* buffer, int32_t count) override;
    void ReadStates(Kolvi::Component& animation, const uint8_t* buffer, int32_t count) override;
};
