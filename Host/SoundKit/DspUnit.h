#pragma once
// DSP units: a step of a channel group's sum. A custom unit's read callback, or a built-in
// unit's effect (EffectUnit.h), turns an input block into an output block; a bypassed unit copies its input, an inactive one gives silence. A unit
// may take further units as inputs, each through a connection with a mix level: their outputs,
// run from silence, are added into what it reads. The head unit of a channel group carries the
// group's connection to its parent. Settings are made on the main thread under the system's
// mixer lock; the mixer thread runs the units with that lock held.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Host/SoundKit/EffectUnit.h"
#include "Host/SoundKit/KitMemory.h"
#include "Host/SoundKit/MixLock.h"
#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

class ChannelGroup;
class Unit;

// Interleaved blocks: the output buffer arrives zeroed. Runs on the mixer thread.
using UnitReadCallback = Result (*)(Unit& unit, const float* in, float* out, uint32_t frames, int32_t inChannels,
                                    int32_t outChannels);

// A custom unit's other callbacks, each optional: create runs inside System::CreateUnit (a failure
// there fails the creation), release when the unit goes, the rest when the unit is asked.
using UnitCallback = Result (*)(Unit& unit);
using UnitPositionCallback = Result (*)(Unit& unit, uint32_t position);
using UnitSetParameterCallback = Result (*)(Unit& unit, int32_t index, float value);
using UnitGetParameterCallback = Result (*)(Unit& unit, int32_t index, float* value, char* valueText);

// A custom unit's parameter, as its maker describes it.
struct UnitParameterDescription
{
    float minimum = 0;
    float maximum = 0;
    float initial = 0;
    std::string name;
    std::string label;
    std::string description;
};

struct UnitDescription
{
    std::string name;
    UnitReadCallback read = nullptr;
    void* userData = nullptr;
    UnitCallback create = nullptr;
    UnitCallback release = nullptr;
    UnitCallback reset = nullptr;
    UnitPositionCallback setPosition = nullptr;
    UnitSetParameterCallback setParameter = nullptr;
    UnitGetParameterCallback getParameter = nullptr;
    std::vector<UnitParameterDescription> parameters;
};

class Connection
{
public:
    Connection(MixLock& mixLock, Unit* input, Unit* output) : m_Lock(mixLock), m_Input(input), m_Output(output) {}
    Unit* GetInput() const { return m_Input; }
    Unit* GetOutput() const { return m_Output; }
    Result SetMix(float level);
    float GetMix() const;
    // The mixer's read, with the lock held.
    float MixLocked() const { return m_Mix; }
    void SetMixLocked(float level) { m_Mix = level; }

private:
    MixLock& m_Lock;
    Unit* m_Input;
    Unit* m_Output;
    float m_Mix = 1.0f;
};

class Unit
{
public:
    Unit(MixLock& mixLock, UnitDescription description);
    // A built-in unit: the effect processes its blocks.
    Unit(MixLock& mixLock, std::string name, std::unique_ptr<EffectUnit> effect);
    ~Unit();
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

    const std::string& GetName() const { return m_Description.name; }
    // Without the mixer lock: a played unit's read runs on the stream thread while the mix that
    // waits for that stream holds the lock.
    void* GetUserData() const;
    void SetUserData(void* userData);
    Result SetActive(bool active);
    bool GetActive() const;
    Result SetBypass(bool bypass);
    bool GetBypass() const;
    // A built-in unit's parameters (EffectUnit.h), or a custom unit's through its callbacks
    // (kErrUnsupported without them, kErrInvalidParam for an index outside its descriptions).
    Result SetParameter(int32_t index, float value);
    Result GetParameter(int32_t index, float& value) const;
    int32_t GetNumParameters() const;
    // Runs the create callback (System::CreateUnit does); after a failure the unit goes without
    // its release callback, since its maker set nothing up.
    Result Create();
    // A custom unit's reset and position callbacks (kOk without them).
    Result Reset();
    Result SetPosition(uint32_t position);
    const UnitDescription& GetDescription() const { return m_Description; }

    // The input's output is added into this unit's input at the connection's mix (1 at first).
    // A unit this one already feeds, directly or not, is refused (it would close a loop).
    Result AddInput(Unit* input, Connection** connection = nullptr);
    int32_t GetNumInputs() const;
    Result GetInput(int32_t index, Unit** input, Connection** connection) const;
    int32_t GetNumOutputs() const;
    Result GetOutput(int32_t index, Unit** output, Connection** connection) const;
    // Drops every input and output connection.
    Result DisconnectAll();
    // Takes the unit out of its channel group's list.
    Result Remove();
    ChannelGroup* GetGroup() const;

    // The mixer's side, with the lock held: runs the unit in place over an interleaved block,
    // its inputs added first (each run from silence, to the depth given).
    void Process(DspBlock& block, uint32_t frames, int32_t channels, int32_t depth);
    // Groups link their units in.
    void SetGroup(ChannelGroup* group) { m_Group = group; }
    // The group whose head this unit is (its sum comes in through the connection).
    ChannelGroup* GetHeadOf() const { return m_HeadOf; }
    void SetHeadOf(ChannelGroup* group) { m_HeadOf = group; }

private:
    friend class ChannelGroup;
    bool FeedsLocked(const Unit* target, int32_t depth) const;
    void DisconnectLocked();
    // Only the connections into the unit (its inputs stay).
    void DisconnectOutputsLocked();

    MixLock& m_Lock;
    UnitDescription m_Description;
    std::atomic<void*> m_UserData;
    std::unique_ptr<EffectUnit> m_Effect;
    bool m_Active = true;
    bool m_Bypass = false;
    ChannelGroup* m_Group = nullptr;
    ChannelGroup* m_HeadOf = nullptr;
    std::vector<std::unique_ptr<Connection>> m_Inputs;
    std::vector<Connection*> m_Outputs;
    // Reused from block to block, so a steady block allocates nothing.
    DspBlock m_Scratch;
    DspBlock m_InputScratch;
};

} // namespace soundkit
