/*
 * Builds mixer constants from small descriptions and checks how they are stored, read back,
 * searched, validated and destroyed, then checks the fast decibel maths and the fader, send,
 * receive and duck units on hand-made buffers. The constant tests start from one two-group
 * description, often alter it, and compare written bytes instead of pointers. A constant belongs
 * to the test and goes back to the allocator that made it. The unit tests call the process
 * functions directly, so exact sample values show how a ramp is spread over a block.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "Content/AudioMixerWriter.h"
#include "Runtime/Animator/Evaluation/BlobTestSupport.h"
#include "Runtime/Audio/mixer/AudioMixerConstantTransfer.h"
#include "Runtime/Audio/mixer/AudioMixerMath.h"
#include "Runtime/Audio/mixer/AudioMixerUnits.h"
#include "Runtime/Audio/NativeEffect.h"
#include "Runtime/Core/Hashing/CRC32.h"

namespace
{
using pelvaro::memory::PelvaroAllocator;

// Counts the blocks it hands out and takes back.
class CountingAllocator final : public pelvaro::memory::Allocator
{
public:
    void* Allocate(size_t size, size_t alignment) override
    {
        ++allocated;
        return m_Inner.Allocate(size, alignment);
    }
    void Deallocate(void* block) override
    {
        ++freed;
        m_Inner.Deallocate(block);
    }
    int allocated = 0;
    int freed = 0;

private:
    PelvaroAllocator m_Inner{kMemAudio};
};

// The intact base that tests alter. Its snapshots hold seven values each, so value indices run
// from 0 to 6: Master uses 0 and 1, Music 2 and 3, the first effect 4, 5 and 6. Indices outside
// that range, or value lists of different lengths, make ValidateAudioMixerConstant refuse the
// result.
MixerDescription TwoGroupMixer()
{
    MixerDescription mixer;
    mixer.groups = {{"Master", -1, 0, 1, false, false, false, GUID{{1, 2, 3, 4}}},
                    {"Music", 0, 2, 3, false, false, false, GUID{{5, 6, 7, 8}}}};
    mixer.effects = {{3, 1, kMixerNoIndex, 4, kMixerNoIndex, false, {5, 6}}, {kMixerEffectReceive, 0}};
    mixer.snapshots = {{"Snapshot", {0, 1, -6, 1, 0, 5000, 1}, {4}, {2}, GUID{{9, 9, 9, 9}}},
                       {"Quiet", {-20, 1, -80, 1, 0, 800, 2}, {}, {}, GUID{{10, 10, 10, 10}}}};
    mixer.pluginNames = {"First", "Second", "Third"};
    mixer.exposed = {{"MusicVolume", 2}, {"Cutoff", 5}};
    return mixer;
}

// Every stored kind read back answers the same bytes when written again.
std::vector<uint8_t> Rewritten(AudioMixerConstant& constant)
{
    return WriteAudioMixerConstant(constant);
}
} // namespace

TEST(AudioMixerConstant, TheEmptyNameHashesToZeroAndFindsASnapshotOfHashZero)
{
    EXPECT_EQ(HashMixerName(""), 0u);
    EXPECT_EQ(HashMixerName("Snapshot"), ComputeCRC32("Snapshot", 8));
    PelvaroAllocator allocator(kMemAudio);
    MixerDescription description = TwoGroupMixer();
    description.snapshots[1].name = "";
    AudioMixerConstant* constant = BuildAudioMixerConstant(description, allocator);
    // The empty name and the renamed second snapshot both hash to 0, so index 1 is a real match; a
    // failed search answers -1.
    EXPECT_EQ(FindSnapshotByNameHash(*constant, ""), 1);
    EXPECT_EQ(FindSnapshotByNameHash(*constant, "Snapshot"), 0);
    EXPECT_EQ(FindSnapshotByNameHash(*constant, "Missing"), -1);
    DestroyAudioMixerConstant(constant, allocator);
}

TEST(AudioMixerConstant, AnEmptyConstantHasNoArraysAndItsDestroyFreesOnlyTheRecord)
{
    CountingAllocator allocator;
    AudioMixerConstant* constant = CreateAudioMixerConstant(allocator);
    // An empty stored section: every count 0.
    pelvaro::BlobTransferContext context;
    // The read takes its arrays from the counting allocator, so an array made for a count of 0
    // would show in the totals below.
    context.allocator = &allocator;
    AudioMixerConstant empty;
    const std::vector<uint8_t> bytes = WriteAudioMixerConstant(empty);
    pelvaro::blobtesting::ReadBlob<ReadTransfer>(*constant, bytes, context);
    EXPECT_EQ(context.fault, nullptr);
    EXPECT_EQ(constant->groupCount + constant->effectCount + constant->snapshotCount + constant->exposedCount, 0u);
    EXPECT_TRUE(constant->groups.IsNull() && constant->effects.IsNull() && constant->snapshots.IsNull() &&
                constant->groupNameBuffer.IsNull() && constant->exposedParameterNames.IsNull());
    EXPECT_EQ(allocator.allocated, 1);
    DestroyAudioMixerConstant(constant, allocator);
    EXPECT_EQ(allocator.freed, 1);
}

TEST(AudioMixerConstant, PluginTypesNameTheirStringsAndTheFirstOfTwoEqualExposedNamesIsFound)
{
    PelvaroAllocator allocator(kMemAudio);
    MixerDescription description = TwoGroupMixer();
    description.exposed = {{"Same", 3}, {"Same", 4}, {"Other", 5}};
    AudioMixerConstant* constant = BuildAudioMixerConstant(description, allocator);
    // Plugin effect types count from 1000 into the name list: 1000 is name 0, 1002 is name 2, and
    // 1003 is one past the three names and gives null.
    EXPECT_STREQ(GetPluginEffectName(*constant, 1000), "First");
    EXPECT_STREQ(GetPluginEffectName(*constant, 1002), "Third");
    EXPECT_EQ(GetPluginEffectName(*constant, 1003), nullptr);
    // Entries 0 and 1 both match; the lower index wins, so the search order matters to callers.
    EXPECT_EQ(FindExposedParameter(*constant, "Same"), 0);
    EXPECT_EQ(FindExposedParameter(*constant, "Other"), 2);
    EXPECT_EQ(FindExposedParameter(*constant, "None"), -1);
    EXPECT_EQ(FindGroupByGUID(*constant, GUID{{5, 6, 7, 8}}), 1);
    EXPECT_EQ(FindGroupByGUID(*constant, GUID{{5, 6, 7, 9}}), -1);
    DestroyAudioMixerConstant(constant, allocator);
}

// The plain bytes are the reference: three reads fill separate records, which are written again in
// plain order. Equal bytes mean equal content even though the records own different arrays.
TEST(AudioMixerConstant, WrittenThenReadPlainSwappedAndCheckedGivesEqualConstants)
{
    PelvaroAllocator allocator(kMemAudio);
    AudioMixerConstant* built = BuildAudioMixerConstant(TwoGroupMixer(), allocator);
    std::string reason;
    ASSERT_TRUE(ValidateAudioMixerConstant(*built, reason)) << reason;
    const std::vector<uint8_t> plain = WriteAudioMixerConstant(*built);

    pelvaro::BlobTransferContext context;
    context.allocator = &allocator;
    AudioMixerConstant* read = CreateAudioMixerConstant(allocator);
    pelvaro::blobtesting::ReadBlob<ReadTransfer>(*read, plain, context);
    EXPECT_EQ(context.fault, nullptr);
    EXPECT_EQ(Rewritten(*read), plain);
    EXPECT_EQ(read->snapshots[0].values[5], 5000.0f);
    // Names lie one after another with their terminators: Master takes 6 characters and a zero
    // byte, so Music starts at offset 7.
    EXPECT_STREQ(read->groupNameBuffer.Get() + 7, "Music");

    AudioMixerConstant* swapped = CreateAudioMixerConstant(allocator);
    pelvaro::blobtesting::ReadBlob<SwappedReadTransfer>(*swapped, WriteAudioMixerConstant(*built, true), context);
    EXPECT_EQ(context.fault, nullptr);
    EXPECT_EQ(Rewritten(*swapped), plain);

    AudioMixerConstant* checked = CreateAudioMixerConstant(allocator);
    pelvaro::blobtesting::ReadBlobChecked(*checked, pelvaro::blobtesting::BlobTypeTree(*built), plain, context);
    EXPECT_EQ(context.fault, nullptr);
    EXPECT_EQ(Rewritten(*checked), plain);
    for (AudioMixerConstant* constant : {built, read, swapped, checked})
        DestroyAudioMixerConstant(constant, allocator);
}

// Each damage refused with its reason; none crashes (the ASan tree runs these).
TEST(AudioMixerConstant, DamagedConstantsAreRefusedWhole)
{
    struct Case
    {
        const char* what;
        void (*damage)(MixerDescription&);
        const char* reason;
    };
    // The damage is done to the description, because the builder accepts it and leaves the refusal
    // to the validator. With two effects, send target 2 is the first index past the end; type 1009
    // asks for name 9 of three; dropping one value leaves 6 against 7.
    const Case cases[] = {
        {"parent 7 of 3 groups",
         [](MixerDescription& d) {
             d.groups.push_back({"Third", 7, 0, 1});
         },
         "parent index 7"},
        {"a parent cycle",
         [](MixerDescription& d) {
             // Third becomes group 2 under Music, then Music moves under Third: 1 to 2 to 1, a
             // loop that does not reach Master although both indices are in range.
             d.groups.push_back({"Third", 1, 0, 1});
             d.groups[1].parent = 2;
         },
         "form a cycle"},
        {"effect type 0", [](MixerDescription& d) { d.effects[0].type = 0; }, "type 0"},
        {"plugin 1009 of three names", [](MixerDescription& d) { d.effects[0].type = 1009; }, "past the plugin names"},
        {"previous effect out of range", [](MixerDescription& d) { d.effects[1].previous = 5; }, "previous effect"},
        {"send target out of range", [](MixerDescription& d) { d.effects[1].sendTarget = 2; }, "sends to an effect"},
        {"snapshot value counts differ", [](MixerDescription& d) { d.snapshots[1].values.pop_back(); },
         "another number of values"},
        {"group volume out of range", [](MixerDescription& d) { d.groups[1].volumeIndex = 70; }, "value out of range"},
    };
    PelvaroAllocator allocator(kMemAudio);
    for (const Case& c : cases)
    {
        MixerDescription description = TwoGroupMixer();
        c.damage(description);
        AudioMixerConstant* constant = BuildAudioMixerConstant(description, allocator);
        std::string reason;
        EXPECT_FALSE(ValidateAudioMixerConstant(*constant, reason)) << c.what;
        EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
        DestroyAudioMixerConstant(constant, allocator);
    }
}

TEST(AudioMixerConstant, CountsThatDisagreeAndTruncatedBytesAreReportedByTheRead)
{
    PelvaroAllocator allocator(kMemAudio);
    AudioMixerConstant* built = BuildAudioMixerConstant(TwoGroupMixer(), allocator);
    // The group GUIDs' count (after the count and two 16-byte group records) says 1 of 2.
    std::vector<uint8_t> bytes = WriteAudioMixerConstant(*built);
    // 4 bytes of count plus 2 x 16 bytes of groups put the second count at offset 36. The
    // assertion stops the test if the layout moves, before a wrong byte is changed.
    ASSERT_EQ(bytes[36], 2);
    bytes[36] = 1;
    pelvaro::BlobTransferContext context;
    context.allocator = &allocator;
    AudioMixerConstant* read = CreateAudioMixerConstant(allocator);
    pelvaro::blobtesting::ReadBlob<ReadTransfer>(*read, bytes, context);
    // Compares pointers, not text; the message is an inline variable, so one address serves the
    // whole program.
    EXPECT_EQ(context.fault, kMixerFaultCountsDisagree);
    DestroyAudioMixerConstant(read, allocator);

    const std::vector<uint8_t> whole = WriteAudioMixerConstant(*built);
    // Three cuts: inside the first four-byte count, in the middle, and one byte short of the end.
    for (size_t cut : {size_t(3), whole.size() / 2, whole.size() - 1})
    {
        pelvaro::BlobTransferContext truncated;
        truncated.allocator = &allocator;
        AudioMixerConstant* partial = CreateAudioMixerConstant(allocator);
        pelvaro::blobtesting::ReadBlob<ReadTransfer>(
            *partial, std::vector<uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(cut)), truncated);
        std::string reason;
        // Either the read reports a fault or the validator refuses what was read; the validator
        // runs only when no fault was reported.
        EXPECT_TRUE(truncated.fault || !ValidateAudioMixerConstant(*partial, reason)) << "cut at " << cut;
        DestroyAudioMixerConstant(partial, allocator);
    }
    DestroyAudioMixerConstant(built, allocator);
}

TEST(AudioMixerMath, DecibelToGainFollowsTheFastForm)
{
    EXPECT_EQ(DecibelToGain(0), 1.0f);
    EXPECT_EQ(DecibelToGain(-80), 0.0f);
    EXPECT_EQ(DecibelToGain(-120), 0.0f);
    // Traced: -20 x 0.16615 is -3.323 octaves, split into 2^-4 and the fraction 0.677. The
    // quadratic gives 1.6075, and 1.6075 / 16 is 0.10047, where the exact gain is 0.1.
    EXPECT_NEAR(DecibelToGain(-20), 0.10047f, 0.00002f);
    EXPECT_NEAR(DecibelToGain(20), 10.028f, 0.001f);
    EXPECT_EQ(FastExp2(0), 1.0f);
}

TEST(AudioMixerMath, DecibelToGainStaysWithinOnePercentAndBoundsLevelsOutsideItsRange)
{
    for (float decibels = -79.9f; decibels <= 20.0f; decibels += 0.1f)
    {
        const double exact = std::pow(10.0, double(decibels) / 20.0);
        ASSERT_LT(std::fabs(DecibelToGain(decibels) - exact) / exact, 0.01) << decibels;
    }
    // 770 dB is about 127.94 octaves, just under the 128 at which the exponent field would mean
    // infinity.
    const float loudest = DecibelToGain(770.0f);
    ASSERT_TRUE(std::isfinite(loudest));
    struct Case
    {
        float decibels;
        float gain;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The limits work on raw bits, so a NaN is sorted by its sign: with the sign bit set it counts
    // as silent, without it as too loud.
    for (const Case& c : {Case{-inf, 0.0f}, Case{-1e30f, 0.0f}, Case{-nan, 0.0f}, Case{1000.0f, loudest},
                          Case{inf, loudest}, Case{nan, loudest}})
        EXPECT_EQ(DecibelToGain(c.decibels), c.gain) << c.decibels;
    for (const float octaves : {nan, -inf, -1000.0f, 1000.0f, inf})
        EXPECT_TRUE(std::isfinite(FastExp2(octaves))) << octaves;
    // Held at -127, where the fixed-point value cancels the exponent bias; the power's bits are
    // then zero and the result is exactly 0.
    EXPECT_EQ(FastExp2(-1000.0f), 0.0f);
}

namespace
{
NativeEffectState StateFor(void* data, float* sideChain = nullptr, uint32_t rate = 48000)
{
    NativeEffectState state{};
    state.effectData = data;
    state.sideChainBuffer = sideChain;
    state.sampleRate = rate;
    return state;
}
} // namespace

TEST(AudioMixerUnits, AFaderRampsDownsPassesAtOneAndJumpsUp)
{
    FaderState fader;
    fader.flags = kFaderApplyGain;
    // 1.0005 is near enough to 1 to count as 1: the input is copied unscaled, and the starting
    // gain of 0.3 is neither used nor changed.
    fader.targetGain = 1.0005f;
    fader.currentGain = 0.3f;
    NativeEffectState state = StateFor(&fader);
    float in[4] = {1, -2, 3, 0.25f};
    float out[4] = {};
    FaderProcess(&state, in, out, 4, 1, 1);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(in, in + 4));
    EXPECT_EQ(fader.currentGain.load(), 0.3f);

    // From 1 to 0.5 over 4 frames is a step of -0.125. The first frame still has the old gain and
    // the last has 0.625; the target is reached at the end of the block, ready for the next one.
    fader.targetGain = 0.5f;
    fader.currentGain = 1.0f;
    float ones[4] = {1, 1, 1, 1};
    FaderProcess(&state, ones, out, 4, 1, 1);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 0.875f, 0.75f, 0.625f}));
    EXPECT_FLOAT_EQ(fader.currentGain.load(), 0.5f);

    // Up to 1: within 0.001 of 1, so the next block already passes at 1.
    fader.targetGain = 1.0f;
    FaderProcess(&state, ones, out, 4, 1, 1);
    EXPECT_EQ(std::vector<float>(out, out + 4), (std::vector<float>{1, 1, 1, 1}));
}

TEST(AudioMixerUnits, ASendRampsItsLevelAndAReceiveAddsTheBuffer)
{
    EffectRuntime send;
    send.wetLevel = 1.0f;
    float buffer[4] = {10, 10, 10, 10};
    NativeEffectState state = StateFor(&send, buffer);
    float in[4] = {1, 1, 1, 1};
    float out[4] = {};
    // The level climbs from 0 to 1 in steps of 0.25, so 0, 0.25, 0.5 and 0.75 of the input are
    // added to what the buffer already holds. The direct output stays unscaled.
    SendProcess(&state, in, out, 4, 1, 1);
    EXPECT_EQ(std::vector<float>(out, out + 4), std::vector<float>(in, in + 4));
    EXPECT_EQ(std::vector<float>(buffer, buffer + 4), (std::vector<float>{10, 10.25f, 10.5f, 10.75f}));
    EXPECT_EQ(send.sendLevel.load(), 1.0f);

    NativeEffectState receive = StateFor(nullptr, buffer);
    float received[4] = {};
    ReceiveProcess(&receive, in, received, 4, 1, 1);
    EXPECT_EQ(std::vector<float>(received, received + 4), (std::vector<float>{11, 11.25f, 11.5f, 11.75f}));
}

TEST(AudioMixerUnits, DuckVolumeAtItsDefaultsPassesSilenceInItsSideChainAtGainOne)
{
    NativeEffectState state = StateFor(nullptr);
    ASSERT_EQ(DuckVolumeCreate(&state), 0);
    const NativeEffectDefinition& definition = GetDuckVolumeDefinition();
    ASSERT_EQ(definition.parameterCount, 7u);
    for (int32_t i = 0; i < 7; ++i)
        DuckVolumeSetParameter(&state, i, definition.parameters[i].defaultValue);
    float silence[8] = {};
    state.sideChainBuffer = silence;
    float in[8] = {0.5f, -0.5f, 0.25f, 0.1f, 0, 0.3f, -0.2f, 0.9f};
    float out[8] = {};
    DuckVolumeProcess(&state, in, out, 8, 1, 1);
    EXPECT_EQ(std::vector<float>(out, out + 8), std::vector<float>(in, in + 8));
    EXPECT_EQ(static_cast<DuckVolumeState*>(state.effectData)->currentGain, 1.0f);

    // Attack 0: the envelope is the detector's power at once; knee 0 and a loud side chain
    // above the threshold take the compression branch: gain = v^slope exactly.
    DuckVolumeSetParameter(&state, 2, 0);
    DuckVolumeSetParameter(&state, 5, 0);
    float loud[1] = {1.0f};
    state.sideChainBuffer = loud;
    float one[1] = {1.0f};
    DuckVolumeProcess(&state, one, out, 1, 1, 1);
    // v is about 10, since 10^(-10 x -0.1) is 10. The exponent (1/2 - 1) x 0.5 is -0.25, so the
    // expected gain is about 0.562.
    const float v = std::pow(10.0f, -10.0f * -0.1f) * (1.0f + 1e-11f + 1e-16f);
    EXPECT_NEAR(out[0], std::pow(v, (1.0f / 2.0f - 1.0f) * 0.5f), 1e-5f);
    DuckVolumeRelease(&state);
    EXPECT_EQ(state.effectData, nullptr);
}
