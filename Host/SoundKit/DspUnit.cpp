/*
 * Runs the processing steps of the mix and keeps the graph that joins them. A unit works through a
 * built-in effect or through the callbacks of its description, and Process applies it to a block
 * in place after mixing in its inputs. A link in the graph is a Connection owned by the receiving
 * unit's input list and pointed to by the feeding unit's output list, so connecting and
 * disconnecting must keep both lists in step. Settings, graph changes and callbacks run under the
 * mixer lock, which Process expects its caller to hold; the user data is atomic and needs no lock.
 */
#include "Host/SoundKit/DspUnit.h"

#include <algorithm>
#include <cmath>

#include "Host/SoundKit/CallSeam.h"

#include "Host/SoundKit/ChannelGroup.h"

namespace soundkit {
namespace {


// Deeper chains of inputs than this are cut off: the graph is the engine's, but a chain this
// long is a mistake, not a mix.
constexpr int32_t kMaxInputDepth = 32;

} // namespace

Result Connection::SetMix(float level)
{
    if (const Result seamed = PassCallSeam("Connection::SetMix"))
        return seamed;
    // The negated test refuses NaN as well as negative levels; a level above 1 amplifies.
    if (!(level >= 0))
        return kErrInvalidParam;
    MixGuard lock(m_Lock);
    m_Mix = level;
    return kOk;
}

float Connection::GetMix() const
{
    MixGuard lock(m_Lock);
    return m_Mix;
}

// The user data is read from the member, since the parameter has been moved from; m_Description
// must therefore be initialized before m_UserData.
Unit::Unit(MixLock& mixLock, UnitDescription description)
    : m_Lock(mixLock), m_Description(std::move(description)), m_UserData(m_Description.userData)
{
}

Unit::Unit(MixLock& mixLock, std::string name, std::unique_ptr<EffectUnit> effect)
    : m_Lock(mixLock), m_Description{std::move(name)}, m_UserData(nullptr), m_Effect(std::move(effect))
{
}

Unit::~Unit()
{
    // The release callback runs last, when the group and the connected units no longer point to
    // this one. The lock keeps the mixer from rendering while the links come apart.
    MixGuard lock(m_Lock);
    if (m_Group)
        m_Group->RemoveUnitLocked(this);
    DisconnectLocked();
    if (m_Description.release)
        m_Description.release(*this);
}

void* Unit::GetUserData() const
{
    // The acquire load pairs with the release store in SetUserData: a thread that sees a new
    // pointer also sees what was written behind it before the store.
    return m_UserData.load(std::memory_order_acquire);
}

void Unit::SetUserData(void* userData)
{
    m_UserData.store(userData, std::memory_order_release);
}

// An inactive unit gives silence, even for its inputs, where a bypassed one passes the block on.
// With both set, bypass wins because Process tests it first.
Result Unit::SetActive(bool active)
{
    if (const Result seamed = PassCallSeam("Unit::SetActive"))
        return seamed;
    MixGuard lock(m_Lock);
    m_Active = active;
    return kOk;
}

bool Unit::GetActive() const
{
    MixGuard lock(m_Lock);
    return m_Active;
}

Result Unit::SetBypass(bool bypass)
{
    if (const Result seamed = PassCallSeam("Unit::SetBypass"))
        return seamed;
    MixGuard lock(m_Lock);
    m_Bypass = bypass;
    return kOk;
}

bool Unit::GetBypass() const
{
    MixGuard lock(m_Lock);
    return m_Bypass;
}

Result Unit::SetParameter(int32_t index, float value)
{
    if (const Result seamed = PassCallSeam("Unit::SetParameter"))
        return seamed;
    if (!std::isfinite(value))
        return kErrInvalidFloat;
    MixGuard lock(m_Lock);
    // A built-in effect gets the index as it came; only the callback path checks it against the
    // description's parameter list here.
    if (m_Effect)
        return m_Effect->SetParameter(index, value);
    if (!m_Description.setParameter)
        return kErrUnsupported;
    if (index < 0 || size_t(index) >= m_Description.parameters.size())
        return kErrInvalidParam;
    return m_Description.setParameter(*this, index, value);
}

Result Unit::GetParameter(int32_t index, float& value) const
{
    MixGuard lock(m_Lock);
    if (m_Effect)
        return m_Effect->GetParameter(index, value);
    if (!m_Description.getParameter)
        return kErrUnsupported;
    if (index < 0 || size_t(index) >= m_Description.parameters.size())
        return kErrInvalidParam;
    // The callback may write a value text; the kit's is 16 characters.
    char text[16] = {};
    // The cast is there because the callback takes a non-const unit. The text is dropped; only the
    // value and the result go back to the caller.
    return m_Description.getParameter(const_cast<Unit&>(*this), index, &value, text);
}

int32_t Unit::GetNumParameters() const
{
    MixGuard lock(m_Lock);
    return m_Effect ? m_Effect->GetNumParameters() : int32_t(m_Description.parameters.size());
}

Result Unit::Create()
{
    MixGuard lock(m_Lock);
    if (!m_Description.create)
        return kOk;
    const Result result = m_Description.create(*this);
    // After a failed create there is nothing to release, so the callback is cleared to keep the
    // destructor from calling it.
    if (result != kOk)
        m_Description.release = nullptr;
    return result;
}

Result Unit::Reset()
{
    MixGuard lock(m_Lock);
    // A callback the description leaves out counts as success, as it does in SetPosition.
    return m_Description.reset ? m_Description.reset(*this) : kOk;
}

Result Unit::SetPosition(uint32_t position)
{
    MixGuard lock(m_Lock);
    return m_Description.setPosition ? m_Description.setPosition(*this, position) : kOk;
}

// Follows the outputs depth first and counts the unit itself, so a unit cannot become its own
// input. If A feeds B and B feeds C, A.AddInput(C) finds C by way of B and is refused. The depth
// limit also bounds the recursion.
bool Unit::FeedsLocked(const Unit* target, int32_t depth) const
{
    if (this == target)
        return true;
    if (depth > kMaxInputDepth)
        return true; // too deep to tell: refused as if it fed
    return std::ranges::any_of(m_Outputs,
                               [&](const Connection* output) { return output->GetOutput()->FeedsLocked(target, depth + 1); });
}

Result Unit::AddInput(Unit* input, Connection** connection)
{
    if (!input)
        return kErrInvalidParam;
    MixGuard lock(m_Lock);
    // A unit this one already feeds would close a loop.
    if (FeedsLocked(input, 0))
        return kErrInvalidParam;
    // The vector holds the connection by pointer, so the address given out stays valid when the
    // list grows. It ends when either unit disconnects.
    m_Inputs.push_back(std::make_unique<Connection>(m_Lock, input, this));
    input->m_Outputs.push_back(m_Inputs.back().get());
    if (connection)
        *connection = m_Inputs.back().get();
    return kOk;
}

int32_t Unit::GetNumInputs() const
{
    MixGuard lock(m_Lock);
    return int32_t(m_Inputs.size());
}

Result Unit::GetInput(int32_t index, Unit** input, Connection** connection) const
{
    MixGuard lock(m_Lock);
    if (index < 0 || size_t(index) >= m_Inputs.size())
        return kErrInvalidParam;
    // Either out pointer may be null, and a bad index leaves both untouched.
    if (input)
        *input = m_Inputs[size_t(index)]->GetInput();
    if (connection)
        *connection = m_Inputs[size_t(index)].get();
    return kOk;
}

int32_t Unit::GetNumOutputs() const
{
    MixGuard lock(m_Lock);
    return int32_t(m_Outputs.size());
}

Result Unit::GetOutput(int32_t index, Unit** output, Connection** connection) const
{
    MixGuard lock(m_Lock);
    if (index < 0 || size_t(index) >= m_Outputs.size())
        return kErrInvalidParam;
    if (output)
        *output = m_Outputs[size_t(index)]->GetOutput();
    if (connection)
        *connection = m_Outputs[size_t(index)];
    return kOk;
}

void Unit::DisconnectOutputsLocked()
{
    // Erasing from the receiver's inputs destroys the connection, so each pointer is followed
    // before the erase and the list is cleared right after the loop.
    for (Connection* output : m_Outputs)
        std::erase_if(output->GetOutput()->m_Inputs, [&](const auto& input) { return input.get() == output; });
    m_Outputs.clear();
}

void Unit::DisconnectLocked()
{
    DisconnectOutputsLocked();
    // The feeding units drop their pointers while the connections still exist; clearing the inputs
    // then frees them.
    for (const auto& input : m_Inputs)
        std::erase(input->GetInput()->m_Outputs, input.get());
    m_Inputs.clear();
}

Result Unit::DisconnectAll()
{
    MixGuard lock(m_Lock);
    if (m_HeadOf)
        return kErrInvalidParam; // a group's head keeps its place in the tree
    DisconnectLocked();
    return kOk;
}

Result Unit::Remove()
{
    MixGuard lock(m_Lock);
    if (!m_Group)
        return kErrInvalidParam;
    // This ends the unit's step in the group and its dry path there, but keeps its connections, so
    // it still runs as an input of the units it feeds.
    m_Group->RemoveUnitLocked(this);
    return kOk;
}

ChannelGroup* Unit::GetGroup() const
{
    MixGuard lock(m_Lock);
    return m_Group;
}

void Unit::Process(DspBlock& block, uint32_t frames, int32_t channels, int32_t depth)
{
    const size_t samples = size_t(frames) * size_t(channels);
    for (const auto& connection : m_Inputs)
    {
        // From depth 32 on, inputs are left out, which bounds the recursion. A group passes its
        // own depth in, so nested groups use up part of that limit.
        Unit& input = *connection->GetInput();
        // A child group's sum is added by the group itself.
        if (input.m_HeadOf || depth >= kMaxInputDepth)
            continue;
        // The input renders into its m_InputScratch, kept apart from m_Scratch, which its read
        // callback fills during the same call. The result is added before the next connection
        // runs, so a unit that feeds several others can be run again for each and reuse the
        // buffer.
        input.m_InputScratch.assign(samples, 0.0f);
        input.Process(input.m_InputScratch, frames, channels, depth + 1);
        const float mix = connection->MixLocked();
        for (size_t i = 0; i < samples; ++i)
            block[i] += input.m_InputScratch[i] * mix;
    }
    // Tested after the inputs are mixed in, so a bypassed unit still passes them on.
    if (m_Bypass)
        return;
    if (!m_Active)
    {
        std::fill_n(block.begin(), samples, 0.0f);
        return;
    }
    if (m_Effect)
    {
        // Built-in effects run in place.
        m_Effect->Process(block.data(), block.data(), frames, channels);
        return;
    }
    // Without a read callback the unit only sums: the block leaves with its inputs added.
    if (!m_Description.read)
        return;
    // The callback reads one buffer and writes another. Clearing the output first means that a
    // callback which writes nothing gives silence, not its previous block.
    m_Scratch.assign(samples, 0.0f);
    m_Description.read(*this, block.data(), m_Scratch.data(), frames, channels, channels);
    std::copy_n(m_Scratch.begin(), samples, block.begin());
}

} // namespace soundkit
