#pragma once
// A channel group: a node of the mixing tree. Its channels and child groups sum into one block;
// its units run over the sum in the order they were added, then its head unit; the result goes
// into the parent's sum through the head's connection (its mix level scales it). Volume, pitch,
// mute and pause reach every channel below. Settings are made on the main thread under the
// system's mixer lock; the mixer thread renders with the lock held.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Host/SoundKit/DspUnit.h"
#include "Host/SoundKit/MixLock.h"
#include "Host/SoundKit/SoundResult.h"

namespace soundkit {

class ChannelGroup
{
public:
    ChannelGroup(MixLock& mixLock, std::string name);
    ~ChannelGroup();
    ChannelGroup(const ChannelGroup&) = delete;
    ChannelGroup& operator=(const ChannelGroup&) = delete;

    const std::string& GetName() const { return m_Name; }
    // Moves the group (with what hangs below it) under this one; a group above this one is refused.
    Result AddGroup(ChannelGroup* child);
    ChannelGroup* GetParentGroup() const;
    int32_t GetNumGroups() const;
    ChannelGroup* GetGroup(int32_t index) const;
    Unit* GetDSPHead() { return &m_Head; }
    // Appends a unit to the steps run over the group's sum (a unit in another group leaves it).
    Result AddDSP(Unit* unit, Connection** connection = nullptr);
    // Runs a unit of this group in parallel with a dry path around it: its step gives
    // wet mix x the unit's output + dry mix x its input (wet 1 and dry 0 at first, the unit
    // alone). Both connections live until the unit leaves the group.
    Result AddDryPath(Unit* unit, Connection** wet, Connection** dry);
    Result SetVolume(float volume);
    float GetVolume() const;
    Result SetPitch(float pitch);
    float GetPitch() const;
    Result SetMute(bool mute);
    bool GetMute() const;
    Result SetPaused(bool paused);
    bool GetPaused() const;

    // The mixer's side, with the lock held.
    struct Effective
    {
        float gain = 1;
        float pitch = 1;
        bool paused = false;
    };
    // The product of the volumes and pitches from this group to the top (mute: gain 0).
    Effective EffectiveLocked() const;
    // The sum block channels add into, cleared for a new block of the given size.
    float* BeginBlock(uint32_t frames, int32_t channels);
    float* SumLocked() { return m_Sum.data(); }
    // Adds the children's results, runs the units and the head; the result is in Result().
    void Render(uint32_t frames, int32_t channels, int32_t depth);
    const DspBlock& ResultBlock() const { return m_Sum; }
    // Taken out of the tree (its children move to its parent), before it goes.
    void DetachLocked();
    void RemoveUnitLocked(Unit* unit);

private:
    bool IsAboveLocked(const ChannelGroup* group) const;
    void LinkChildLocked(ChannelGroup* child);
    void UnlinkChildLocked(ChannelGroup* child);

    MixLock& m_Lock;
    std::string m_Name;
    ChannelGroup* m_Parent = nullptr;
    std::vector<ChannelGroup*> m_Children;
    Unit m_Head;
    std::vector<Unit*> m_Units;
    struct DryPath
    {
        Unit* unit;
        std::unique_ptr<Connection> wet;
        std::unique_ptr<Connection> dry;
    };
    std::vector<DryPath> m_DryPaths;
    // The block as it entered a unit with a dry path, reused from block to block.
    DspBlock m_DryInput;
    float m_Volume = 1;
    float m_Pitch = 1;
    bool m_Mute = false;
    bool m_Paused = false;
    DspBlock m_Sum;
};

} // namespace soundkit
