/*
 * Copies the enabled switch, weight and time of an Animation component's states into fixed-size
 * records and back. Records are matched to states by index alone, so both ends need their states
 * in the same order.
 */
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Animation/Legacy/Animation.h"

int32_t AnimationStateNetworkProvider::GetStateCount(Kolvi::Component& component)
{
    return static_cast<Animation&>(component).GetStateCount();
}

void AnimationStateNetworkProvider::WriteStates(Kolvi::Component& component, uint8_t* buffer, int32_t count)
{
    Animation& animation = static_cast<Animation&>(component);
    // The smaller count bounds the index, so GetStateAtIndex stays within the states; a count of
    // zero or less writes nothing.
    const int32_t states = std::min(count, animation.GetStateCount());
    for (int32_t i = 0; i < states; ++i)
    {
        const AnimationState& state = animation.GetStateAtIndex(i);
        uint8_t* record = buffer + size_t(i) * kAnimationStateRecordSize;
        record[0] = state.IsEnabled() ? 1 : 0;
        const float weight = state.GetWeight();
        // The state keeps its time as a double; the record has room for a float, so long running
        // times lose precision.
        const float time = float(state.GetTime());
        std::memcpy(record + 4, &weight, sizeof(float));
        std::memcpy(record + 8, &time, sizeof(float));
    }
}

void AnimationStateNetworkProvider::ReadStates(Kolvi::Component& component, const uint8_t* buffer, int32_t count)
{
    Animation& animation = static_cast<Animation&>(component);
    // A peer's count past this component's states reads only the states it has.
    const int32_t states = std::min(count, animation.GetStateCount());
    // States past the last record keep their values.
    for (int32_t i = 0; i < states; ++i)
    {
        AnimationState& state = animation.GetStateAtIndex(i);
        const uint8_t* record = buffer + size_t(i) * kAnimationStateRecordSize;
        float weight = 0, time = 0;
        std::memcpy(&weight, record + 4, sizeof(float));
        std::memcpy(&time, record + 8, sizeof(float));
        state.SetEnabled(record[0] != 0);
        state.SetWeight(weight);
        state.SetTime(time);
    }
}
