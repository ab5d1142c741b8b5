#pragma once
// AudioFilter (class 181, abstract): the base of the built-in filters. A filter owns one effect
// unit of the kit, made by its type when audio is on; it parameterises, enables and bypasses that
// unit, and whoever collects it (the listener, a source) decides where it sits. The unit is made
// at the first AddToManager or collection and released at Cleanup or when the manager closes the
// kit. Main thread.
#include <cstdint>

#include "Runtime/Core/Behaviours/Behaviour.h"

namespace soundkit {
class Unit;
}

class AudioFilter : public Behaviour
{
    KV_DECLARE_OBJECT_CLASS(AudioFilter, Behaviour)
public:
    // A filter of this type has no unit of its own.
    static constexpr int32_t kNoUnitType = 0x10000;

    AudioFilter(MemoryLabel label, ObjectCreationMode mode) : Super(label, mode) {}

    // Makes the unit (bypassed while the filter is disabled) when audio is on and there is none.
    void Init();
    // The unit, made first when there was none; null without audio or when the kit refused it.
    soundkit::Unit* GetOrCreateDSP();
    void ReleaseDSP();
    soundkit::Unit* GetDSP() const { return m_DSP; }

    void Cleanup() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

protected:
    ~AudioFilter() override = default;
    void AddToManager() override;
    void RemoveFromManager() override;

    void SetDSPType(int32_t type) { m_DSPType = type; }
    // A kit parameter of the unit, when there is one.
    void SendParameter(int32_t index, float value) const;
    // A stored value in its range; NaN becomes the lower bound.
    static float ClampStored(float value, float minimum, float maximum);

private:
    int32_t m_DSPType = kNoUnitType;
    soundkit::Unit* m_DSP = nullptr;
};
