/*
 * Links groups into a mixing tree and renders blocks through it. The tree is held twice, as parent
 * and child pointers and as connections between the groups' head units, so the link and unlink
 * helpers change both together. For a block, channels add into the cleared sum from BeginBlock,
 * then Render on a top group pulls the sums below it up through the head connections. A group owns
 * neither its children nor its units. The tree and setting calls take the mixer lock themselves,
 * while the Locked helpers, BeginBlock and Render expect it held.
 */
#include "Host/SoundKit/ChannelGroup.h"

#include <algorithm>

#include "Host/SoundKit/CallSeam.h"

namespace soundkit {

ChannelGroup::ChannelGroup(MixLock& mixLock, std::string name)
    : m_Lock(mixLock), m_Name(std::move(name)), m_Head(mixLock, UnitDescription{"ChannelGroup head"})
{
    m_Head.SetHeadOf(this);
}

ChannelGroup::~ChannelGroup()
{
    // Children move up and the units forget this group before its members go. The head's own
    // destructor takes the lock again once this guard has ended.
    MixGuard lock(m_Lock);
    DetachLocked();
    for (Unit* unit : m_Units)
        unit->SetGroup(nullptr);
}

// A group counts as above itself, so AddGroup also refuses to make a group its own child.
bool ChannelGroup::IsAboveLocked(const ChannelGroup* group) const
{
    for (const ChannelGroup* at = group; at; at = at->m_Parent)
        if (at == this)
            return true;
    return false;
}

void ChannelGroup::LinkChildLocked(ChannelGroup* child)
{
    child->m_Parent = this;
    m_Children.push_back(child);
    // The head's input list owns the connection; the child's head keeps only a plain pointer to
    // it.
    m_Head.m_Inputs.push_back(std::make_unique<Connection>(m_Lock, &child->m_Head, &m_Head));
    child->m_Head.m_Outputs.push_back(m_Head.m_Inputs.back().get());
}

void ChannelGroup::UnlinkChildLocked(ChannelGroup* child)
{
    std::erase(m_Children, child);
    // Only its link to this group goes: a group moved elsewhere keeps its own children.
    child->m_Head.DisconnectOutputsLocked();
    child->m_Parent = nullptr;
}

Result ChannelGroup::AddGroup(ChannelGroup* child)
{
    MixGuard lock(m_Lock);
    // With A above B, B.AddGroup(A) walks from B up to A and is refused: the link would close a
    // ring that the walks to the top never leave.
    if (!child || child->IsAboveLocked(this))
        return kErrInvalidParam;
    // A child that is already here is unlinked too: it goes to the back, and its new connection
    // starts at the default mix level.
    if (child->m_Parent)
        child->m_Parent->UnlinkChildLocked(child);
    LinkChildLocked(child);
    return kOk;
}

ChannelGroup* ChannelGroup::GetParentGroup() const
{
    MixGuard lock(m_Lock);
    return m_Parent;
}

int32_t ChannelGroup::GetNumGroups() const
{
    MixGuard lock(m_Lock);
    return int32_t(m_Children.size());
}

ChannelGroup* ChannelGroup::GetGroup(int32_t index) const
{
    MixGuard lock(m_Lock);
    return index >= 0 && size_t(index) < m_Children.size() ? m_Children[size_t(index)] : nullptr;
}

Result ChannelGroup::AddDSP(Unit* unit, Connection** connection)
{
    MixGuard lock(m_Lock);
    if (!unit || unit->GetHeadOf())
        return kErrInvalidParam;
    // Leaving the previous group also drops the unit's dry path there. Adding a unit to the group
    // it is already in moves it to the end of the run order.
    if (ChannelGroup* previous = unit->m_Group)
        previous->RemoveUnitLocked(unit);
    unit->SetGroup(this);
    m_Units.push_back(unit);
    if (connection)
        *connection = nullptr; // units in a group's list run in order, not through a connection
    return kOk;
}

Result ChannelGroup::AddDryPath(Unit* unit, Connection** wet, Connection** dry)
{
    MixGuard lock(m_Lock);
    if (!unit || unit->m_Group != this || !wet || !dry)
        return kErrInvalidParam;
    if (std::ranges::any_of(m_DryPaths, [&](const DryPath& path) { return path.unit == unit; }))
        return kErrInvalidParam;
    // These connections only carry mix levels. They are in no unit's input or output list, so
    // Unit::Process never walks them and the signal is not summed a second time.
    DryPath path{unit, std::make_unique<Connection>(m_Lock, unit, &m_Head),
                 std::make_unique<Connection>(m_Lock, unit, &m_Head)};
    path.dry->SetMixLocked(0.0f);
    *wet = path.wet.get();
    *dry = path.dry.get();
    m_DryPaths.push_back(std::move(path));
    return kOk;
}

void ChannelGroup::RemoveUnitLocked(Unit* unit)
{
    std::erase(m_Units, unit);
    // This frees both connections of the dry path, so the pointers AddDryPath gave out for the
    // unit end here.
    std::erase_if(m_DryPaths, [&](const DryPath& path) { return path.unit == unit; });
    unit->SetGroup(nullptr);
}

Result ChannelGroup::SetVolume(float volume)
{
    if (const Result seamed = PassCallSeam("ChannelGroup::SetVolume"))
        return seamed;
    MixGuard lock(m_Lock);
    m_Volume = volume;
    return kOk;
}

float ChannelGroup::GetVolume() const
{
    MixGuard lock(m_Lock);
    return m_Volume;
}

Result ChannelGroup::SetPitch(float pitch)
{
    if (const Result seamed = PassCallSeam("ChannelGroup::SetPitch"))
        return seamed;
    // The negated comparison refuses NaN along with negative pitches; 0 passes.
    if (!(pitch >= 0))
        return kErrInvalidParam;
    MixGuard lock(m_Lock);
    m_Pitch = pitch;
    return kOk;
}

float ChannelGroup::GetPitch() const
{
    MixGuard lock(m_Lock);
    return m_Pitch;
}

Result ChannelGroup::SetMute(bool mute)
{
    MixGuard lock(m_Lock);
    m_Mute = mute;
    return kOk;
}

bool ChannelGroup::GetMute() const
{
    MixGuard lock(m_Lock);
    return m_Mute;
}

Result ChannelGroup::SetPaused(bool paused)
{
    MixGuard lock(m_Lock);
    m_Paused = paused;
    return kOk;
}

bool ChannelGroup::GetPaused() const
{
    MixGuard lock(m_Lock);
    return m_Paused;
}

ChannelGroup::Effective ChannelGroup::EffectiveLocked() const
{
    Effective effective;
    // A volume of 0.5 under a parent at 0.8 gives a gain of 0.4. A mute or pause at any level
    // holds for the whole path, and a mute leaves the pitch as it is.
    for (const ChannelGroup* at = this; at; at = at->m_Parent)
    {
        effective.gain *= at->m_Mute ? 0.0f : at->m_Volume;
        effective.pitch *= at->m_Pitch;
        effective.paused = effective.paused || at->m_Paused;
    }
    return effective;
}

float* ChannelGroup::BeginBlock(uint32_t frames, int32_t channels)
{
    // Each group in the tree needs this before Render, with the same block size, because Render
    // walks the sums over frames x channels samples without sizing them.
    m_Sum.assign(size_t(frames) * size_t(channels), 0.0f);
    return m_Sum.data();
}

void ChannelGroup::Render(uint32_t frames, int32_t channels, int32_t depth)
{
    const size_t samples = size_t(frames) * size_t(channels);
    // Only inputs that are other groups' heads are taken here. Plain units wired into the head are
    // mixed by m_Head.Process below, which skips the heads in turn.
    for (const auto& connection : m_Head.m_Inputs)
    {
        ChannelGroup* child = connection->GetInput()->GetHeadOf();
        if (!child)
            continue;
        child->Render(frames, channels, depth + 1);
        const float mix = connection->MixLocked();
        for (size_t i = 0; i < samples; ++i)
            m_Sum[i] += child->m_Sum[i] * mix;
    }
    for (Unit* unit : m_Units)
    {
        const auto path = std::ranges::find_if(m_DryPaths, [&](const DryPath& p) { return p.unit == unit; });
        if (path == m_DryPaths.end())
        {
            unit->Process(m_Sum, frames, channels, depth);
            continue;
        }
        // Process overwrites the sum, so the input is copied first. With wet 0.25 and dry 1, an
        // input of 0.4 that the unit turns into 0.8 gives 0.8 x 0.25 + 0.4 x 1 = 0.6.
        m_DryInput.assign(m_Sum.begin(), m_Sum.begin() + std::ptrdiff_t(samples));
        unit->Process(m_Sum, frames, channels, depth);
        const float wet = path->wet->MixLocked();
        const float dry = path->dry->MixLocked();
        for (size_t i = 0; i < samples; ++i)
            m_Sum[i] = m_Sum[i] * wet + m_DryInput[i] * dry;
    }
    // Coming last, an inactive head that is not bypassed silences the whole group, children
    // included.
    m_Head.Process(m_Sum, frames, channels, depth);
}

void ChannelGroup::DetachLocked()
{
    ChannelGroup* parent = m_Parent;
    if (parent)
        parent->UnlinkChildLocked(this);
    // The loop walks a copy because unlinking erases from m_Children. Without a parent the
    // children become top groups.
    for (ChannelGroup* child : std::vector<ChannelGroup*>(m_Children))
    {
        UnlinkChildLocked(child);
        if (parent)
            parent->LinkChildLocked(child);
    }
}

} // namespace soundkit
