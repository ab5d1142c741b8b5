/*
 * Checks the mixer's output against gains worked out by hand. The mixing tests set up channels,
 * groups and units, play the fixture's ramp for one update, then read back the samples the WAV
 * writer wrote. Reading back closes the system, so all set-up that should be heard comes before
 * it, and another run needs Init again. Small read callbacks act as units whose effect on a sample
 * is easy to predict. The rest covers empty sounds, an output that fails to start, and channels
 * and sounds that outlive their system.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "Host/SoundKit/MixerTestFixture.h"

namespace soundkit {
namespace {

// Each case pairs a set-up with a formula for every output frame, and all of them run through the
// one loop at the end. The gains are short binary fractions and the ramp's samples are whole
// numbers over 32,768, so the products fit a float exactly and can be compared with plain
// equality.
TEST_F(MixerTest, TheWrittenMixFollowsVolumePanPitchLoopsDelaysAndRolloff)
{
    struct Case
    {
        const char* name;
        // Hands its channel back through the reference. A failed ASSERT inside returns from the
        // lambda alone, so the loop checks the channel afterwards.
        std::function<void(MixerTest&, std::shared_ptr<Channel>&)> setUp;
        // The expected left and right of output frame n.
        std::function<std::pair<float, float>(uint32_t n)> expected;
        uint32_t frames;
    };
    const Case cases[] = {
        {"volume 0.25 under a 0.5 group",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             ChannelGroup* group = nullptr;
             ASSERT_EQ(t.m_System.CreateChannelGroup("half", &group), kOk);
             group->SetVolume(0.5f);
             channel = t.Play(t.MakeRamp(), group);
             // The channel's and the group's volumes multiply: 0.25 * 0.5 = 0.125.
             channel->SetVolume(0.25f);
         },
         [](uint32_t n) { return std::pair(Ramp(n) * 0.125f, Ramp(n) * 0.125f); }, 1500},
        {"pan -1",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             channel = t.Play(t.MakeRamp());
             // Full left leaves the left side at the sample's own level, with no boost, and
             // silences the right.
             channel->SetPan(-1.0f);
         },
         [](uint32_t n) { return std::pair(Ramp(n), 0.0f); }, 1500},
        {"pitch 2",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             channel = t.Play(t.MakeRamp());
             // Steps two source frames for each output frame, so output frame 3 is ramp frame 6.
             // The 1,000 frames checked use the ramp up to frame 1,998 of its 2,048.
             channel->SetPitch(2.0f);
         },
         [](uint32_t n) { return std::pair(Ramp(2 * n), Ramp(2 * n)); }, 1000},
        {"pitch 0.5",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             channel = t.Play(t.MakeRamp());
             // Odd output frames fall between two source frames and are their average: frame 5
             // lies between ramp frames 2 and 3, whose raw values 30 and 40 give 35.
             channel->SetPitch(0.5f);
         },
         [](uint32_t n) {
             const uint32_t k = n / 2;
             const float value = n % 2 ? (Ramp(k) + Ramp(k + 1)) / 2 : Ramp(k);
             return std::pair(value, value);
         },
         3000},
        {"a looping 100-frame sound",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             channel = t.Play(t.MakeRamp(100));
             channel->SetLoop(true);
         },
         [](uint32_t n) { return std::pair(Ramp(n % 100), Ramp(n % 100)); }, 1500},
        {"loop points 10 to 59",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             auto sound = t.MakeRamp(100);
             // The end point is included, so the loop is 50 frames long. Playback begins at frame
             // 0, not at the loop's start: output frames 0 to 59 are the ramp's own, frame 60 goes
             // back to 10, and frame 110 does so again. Ramp frames 60 to 99 are never heard.
             ASSERT_EQ(sound->SetLoopPoints(10, 59), kOk);
             channel = t.Play(sound);
             channel->SetMode(kModeLoopNormal);
         },
         [](uint32_t n) {
             const uint32_t k = n < 60 ? n : 10 + (n - 60) % 50;
             return std::pair(Ramp(k), Ramp(k));
         },
         1500},
        {"a delay of 22,050 frames",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             channel = t.Play(t.MakeRamp());
             // The start is a DSP clock value, and the formula takes it as a frame of the file, so
             // the clock has to begin at zero for this case. 22,050 is no multiple of the
             // 1,024-frame block, so the sound must begin inside a block, not at its edge.
             channel->SetDelay(kDelayDSPClockStart, 0, 22050);
         },
         [](uint32_t n) {
             const float value = n < 22050 ? 0.0f : Ramp(n - 22050);
             return std::pair(value, value);
         },
         22050 + 1500},
        {"end and pause delays",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             channel = t.Play(t.MakeRamp());
             auto paused = t.Play(t.MakeRamp());
             paused->SetVolume(0.5f);
             // Both times fall inside the first 1,024-frame block, so each voice has to be cut
             // part way through it. Frame 100 holds both voices at 1.5 times the ramp, frame 500
             // only the first, and frame 800 is silent.
             channel->SetDelay(kDelayDSPClockEnd, 0, 700);
             paused->SetDelay(kDelayDSPClockPause, 0, 300);
         },
         [](uint32_t n) {
             const float value = (n < 700 ? Ramp(n) : 0.0f) + (n < 300 ? Ramp(n) * 0.5f : 0.0f);
             return std::pair(value, value);
         },
         1500},
        {"a muted group under a heard one",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             ChannelGroup *heard = nullptr, *muted = nullptr;
             ASSERT_EQ(t.m_System.CreateChannelGroup("heard", &heard), kOk);
             ASSERT_EQ(t.m_System.CreateChannelGroup("muted", &muted), kOk);
             ASSERT_EQ(heard->AddGroup(muted), kOk);
             muted->SetMute(true);
             channel = t.Play(t.MakeRamp(), heard);
             // Plays the same ramp as the heard channel, so a mute that failed would show as a
             // doubled level.
             t.Play(t.MakeRamp(), muted);
         },
         [](uint32_t n) { return std::pair(Ramp(n), Ramp(n)); }, 1500},
        {"the inverse rolloff to the listener's right",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             // Null leaves the built-in rolloff in charge. At distance 4 with a minimum of 1 the
             // gain is 1 / 4 = 0.25, all of it on the right.
             t.m_System.Set3DRolloffCallback(nullptr);
             channel = t.Play(t.MakeRamp());
             channel->SetMode(kMode3D);
             const Vector3 right{4, 0, 0};
             channel->Set3DAttributes(&right, nullptr);
             ASSERT_EQ(channel->Set3DMinMaxDistance(1.0f, 100.0f), kOk);
         },
         [](uint32_t n) { return std::pair(0.0f, Ramp(n) * 0.25f); }, 1500},
        {"half the 3D mix",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             t.m_System.Set3DRolloffCallback(nullptr);
             channel = t.Play(t.MakeRamp());
             channel->SetMode(kMode3D);
             const Vector3 left{-2, 0, 0};
             channel->Set3DAttributes(&left, nullptr);
             ASSERT_EQ(channel->Set3DMinMaxDistance(1.0f, 100.0f), kOk);
             // Blends the 3D gains half and half with the plain ones. At distance 2 the rolloff is
             // 0.5, all on the left, so the left is 0.5 * 1 + 0.5 * 0.5 = 0.75 and the right 0.5 *
             // 1 + 0 = 0.5.
             ASSERT_EQ(channel->Set3DPanLevel(0.5f), kOk);
         },
         [](uint32_t n) { return std::pair(Ramp(n) * (0.5f + 0.5f * 0.5f), Ramp(n) * 0.5f); }, 1500},
        {"rolloff 0.25 at pan level 1",
         [](MixerTest& t, std::shared_ptr<Channel>& channel) {
             // The callback's 0.25 replaces the distance curve whatever the distance is. The
             // source is straight ahead, so both sides get the same level.
             t.m_System.Set3DRolloffCallback([](Channel&, float) { return 0.25f; });
             channel = t.Play(t.MakeRamp());
             channel->SetMode(kMode3D);
             const Vector3 ahead{0, 0, 5};
             channel->Set3DAttributes(&ahead, nullptr);
             ASSERT_EQ(channel->Set3DPanLevel(1.0f), kOk);
         },
         [](uint32_t n) { return std::pair(Ramp(n) * 0.25f, Ramp(n) * 0.25f); }, 1500},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The fixture's constructor has already opened this path, and each case ends with the
        // system closed, so every case removes the file and calls Init to write a new one.
        std::filesystem::remove(m_Path);
        ASSERT_EQ(m_System.Init(1024, m_Path), kOk);
        std::shared_ptr<Channel> channel;
        c.setUp(*this, channel);
        ASSERT_TRUE(channel);
        m_System.Update(double(c.frames) / kRate);
        const std::vector<float> samples = Written();
        ASSERT_EQ(samples.size(), size_t(c.frames) * 2);
        uint32_t mismatches = 0;
        for (uint32_t n = 0; n < c.frames; ++n)
        {
            // Evaluated for both sides of each frame, so a wrong pan is caught as well as a wrong
            // level.
            const auto [left, right] = c.expected(n);
            if (samples[2 * n] != left || samples[2 * n + 1] != right)
            {
                EXPECT_LT(++mismatches, 4u) << "frame " << n << ": " << samples[2 * n] << ", " << samples[2 * n + 1]
                                            << " against " << left << ", " << right;
            }
        }
        EXPECT_EQ(mismatches, 0u);
        channel->Stop();
        m_System.Update(0);
    }
}

// Starts 33 voices with room for 32 and checks which one goes unheard, and that it keeps its place
// in the sound.
TEST_F(MixerTest, VoicesPastTheRealCountAdvanceUnheardLowestPriorityFirst)
{
    ASSERT_EQ(m_System.SetSoftwareChannels(32), kOk);
    // The constructor has already run Init, so it is run again once the number of real voices has
    // changed.
    ASSERT_EQ(m_System.Init(1024, m_Path), kOk);
    auto sound = MakeRamp();
    std::vector<std::shared_ptr<Channel>> channels;
    for (int32_t i = 0; i < 33; ++i)
    {
        channels.push_back(Play(sound));
        // At 1/64 each, 32 equal voices add up to half the ramp, well inside full scale. A 33rd
        // heard voice would make it 33/64.
        channels.back()->SetVolume(1.0f / 64);
    }
    // A larger number means less important here. The voice is neither the first nor the last
    // started, so choosing by age alone would pick a different one.
    ASSERT_EQ(channels[7]->SetPriority(200), kOk);
    m_System.Update(1000.0 / kRate);
    const std::vector<float> samples = Written();
    ASSERT_EQ(samples.size(), 2000u);
    for (uint32_t n : {0u, 500u, 999u})
        EXPECT_FLOAT_EQ(samples[2 * n], Ramp(n) * 32 / 64) << "32 voices heard at frame " << n;
    EXPECT_TRUE(channels[7]->IsVirtual());
    EXPECT_EQ(channels[7]->GetPositionPCM(), 1000u) << "a virtual voice moves on";
    EXPECT_FALSE(channels[0]->IsVirtual());
}

// Units of the graph tests: halve, add a tenth, or count their runs and where they ran.
Result Halve(Unit&, const float* in, float* out, uint32_t frames, int32_t inChannels, int32_t)
{
    for (size_t i = 0; i < size_t(frames) * size_t(inChannels); ++i)
        out[i] = in[i] * 0.5f;
    return kOk;
}

// Gives 0.1 even from silence, so it also serves as a sound source when nothing feeds it.
Result AddTenth(Unit&, const float* in, float* out, uint32_t frames, int32_t inChannels, int32_t)
{
    for (size_t i = 0; i < size_t(frames) * size_t(inChannels); ++i)
        out[i] = in[i] + 0.1f;
    return kOk;
}

// Filled in by NoteThread during the mix and read by the test after the update that ran it has
// returned. The flag starts true and stays false once a sample has failed the check.
struct ThreadNote
{
    std::thread::id thread;
    int32_t runs = 0;
    bool outputWasZeroed = true;
};

Result NoteThread(Unit& unit, const float* in, float* out, uint32_t frames, int32_t inChannels, int32_t)
{
    auto& note = *static_cast<ThreadNote*>(unit.GetUserData());
    note.thread = std::this_thread::get_id();
    ++note.runs;
    for (size_t i = 0; i < size_t(frames) * size_t(inChannels); ++i)
    {
        // Looks at the output before the next line overwrites it. Copying the input afterwards
        // lets the sum pass through unchanged, so the unit can watch without altering the result.
        note.outputWasZeroed = note.outputWasZeroed && out[i] == 0.0f;
        out[i] = in[i];
    }
    return kOk;
}

// Builds two nested groups with units on both and follows one ramp through volumes, units and a
// connection's level, in that order.
TEST_F(MixerTest, GroupsAndUnitsShapeTheSum)
{
    ChannelGroup *outer = nullptr, *inner = nullptr;
    ASSERT_EQ(m_System.CreateChannelGroup("outer", &outer), kOk);
    ASSERT_EQ(m_System.CreateChannelGroup("inner", &inner), kOk);
    ASSERT_EQ(outer->AddGroup(inner), kOk);
    EXPECT_EQ(inner->GetParentGroup(), outer);
    EXPECT_EQ(inner->AddGroup(outer), kErrInvalidParam) << "a group above cannot go below";
    outer->SetVolume(0.5f);
    inner->SetVolume(0.5f);

    // The inner group's units: add a tenth, then halve: (x + 0.1) / 2.
    Unit *add = nullptr, *halve = nullptr, *bypassed = nullptr, *noter = nullptr;
    ThreadNote note;
    ASSERT_EQ(m_System.CreateUnit({"add", &AddTenth}, &add), kOk);
    ASSERT_EQ(m_System.CreateUnit({"halve", &Halve}, &halve), kOk);
    ASSERT_EQ(m_System.CreateUnit({"bypassed", &Halve}, &bypassed), kOk);
    ASSERT_EQ(m_System.CreateUnit({"noter", &NoteThread, &note}, &noter), kOk);
    // The order in which units are added matters: add then halve gives (x + 0.1) / 2, while the
    // other way round would give x / 2 + 0.1.
    ASSERT_EQ(inner->AddDSP(add), kOk);
    ASSERT_EQ(inner->AddDSP(halve), kOk);
    ASSERT_EQ(inner->AddDSP(bypassed), kOk);
    ASSERT_EQ(outer->AddDSP(noter), kOk);
    // Has the same callback as the halving unit, so if the bypass failed the result would be half
    // of what is expected.
    bypassed->SetBypass(true);
    // The inner group reaches the outer one at half its level.
    Connection* toOuter = nullptr;
    // The head's first output is the link into the parent group. Its mix scales everything the
    // inner group produces, the added tenth included.
    ASSERT_EQ(inner->GetDSPHead()->GetOutput(0, nullptr, &toOuter), kOk);
    ASSERT_EQ(toOuter->SetMix(0.5f), kOk);

    const std::vector<float> samples = MixRamp(inner);
    for (uint32_t n : {0u, 1u, 700u, 999u})
    {
        // Nested volumes multiply (0.25), the units run in order, the connection halves.
        const float expected = (Ramp(n) * 0.25f + 0.1f) * 0.5f * 0.5f;
        EXPECT_FLOAT_EQ(samples[2 * n], expected) << n;
        EXPECT_FLOAT_EQ(samples[2 * n + 1], expected) << n;
    }
    EXPECT_GT(note.runs, 0);
    EXPECT_NE(note.thread, std::this_thread::get_id()) << "read callbacks run on the mixer thread";
    EXPECT_TRUE(note.outputWasZeroed);
}

// Moves a group that already has a child from one parent to another and checks that the child's
// sound follows it.
TEST_F(MixerTest, AGroupMovedUnderAnotherParentKeepsItsChildren)
{
    ChannelGroup *first = nullptr, *second = nullptr, *moved = nullptr, *child = nullptr;
    for (auto [name, group] : {std::pair{"first", &first}, {"second", &second}, {"moved", &moved}, {"child", &child}})
        ASSERT_EQ(m_System.CreateChannelGroup(name, group), kOk);
    ASSERT_EQ(moved->AddGroup(child), kOk);
    ASSERT_EQ(first->AddGroup(moved), kOk);
    // No removal from the first parent comes before this: adding the group elsewhere has to detach
    // it, or it would be heard along both paths.
    ASSERT_EQ(second->AddGroup(moved), kOk);
    EXPECT_EQ(child->GetParentGroup(), moved);
    EXPECT_EQ(first->GetNumGroups(), 0);
    // Only the new parent is turned down, so sound still arriving through the old one would raise
    // the level above half the ramp.
    second->SetVolume(0.5f);

    const std::vector<float> samples = MixRamp(child);
    for (uint32_t n : {0u, 500u, 999u})
        EXPECT_FLOAT_EQ(samples[2 * n], Ramp(n) * 0.5f) << "heard once, through the new parent only: " << n;
}

// Bypassing a unit skips its callback but not the inputs connected to it, which are still summed.
TEST_F(MixerTest, ABypassedUnitIsBitExactAndAnInputUnitAddsAtItsMix)
{
    Unit *bypassed = nullptr, *source = nullptr;
    ASSERT_EQ(m_System.CreateUnit({"bypassed", &Halve}, &bypassed), kOk);
    ASSERT_EQ(m_System.CreateUnit({"tenth", &AddTenth}, &source), kOk);
    ASSERT_EQ(m_System.GetMasterChannelGroup()->AddDSP(bypassed), kOk);
    ASSERT_EQ(bypassed->SetBypass(true), kOk);
    Connection* connection = nullptr;
    // Nothing feeds the source, so it adds its tenth to silence and sends out a steady 0.1, which
    // the connection's mix turns into 0.05.
    ASSERT_EQ(bypassed->AddInput(source, &connection), kOk);
    ASSERT_EQ(connection->SetMix(0.5f), kOk);
    EXPECT_EQ(source->AddInput(bypassed), kErrInvalidParam) << "a loop is refused";
    const std::vector<float> samples = MixRamp();
    for (uint32_t n : {0u, 999u})
        EXPECT_EQ(samples[2 * n], Ramp(n) + 0.1f * 0.5f) << "the input's tenth at half, the rest untouched";
}

// The dry path carries the unit's input around it, and the wet and dry levels are set separately
// on the two connections.
TEST_F(MixerTest, ADryPathMixesAUnitsOutputWithItsInputAtTheTwoConnectionsLevels)
{
    ChannelGroup* group = nullptr;
    Unit *halve = nullptr, *outside = nullptr;
    ASSERT_EQ(m_System.CreateChannelGroup("effects", &group), kOk);
    ASSERT_EQ(m_System.CreateUnit({"halve", &Halve}, &halve), kOk);
    ASSERT_EQ(m_System.CreateUnit({"outside", &Halve}, &outside), kOk);
    ASSERT_EQ(group->AddDSP(halve), kOk);
    Connection *wet = nullptr, *dry = nullptr;
    // This unit has not been added to the group, so no path can be built around it there.
    EXPECT_EQ(group->AddDryPath(outside, &wet, &dry), kErrInvalidParam) << "a unit of another group";
    ASSERT_EQ(group->AddDryPath(halve, &wet, &dry), kOk);
    EXPECT_EQ(wet->GetMix(), 1.0f);
    EXPECT_EQ(dry->GetMix(), 0.0f) << "the unit alone until the levels move";
    Connection *again = nullptr, *againDry = nullptr;
    EXPECT_EQ(group->AddDryPath(halve, &again, &againDry), kErrInvalidParam) << "one path a unit";
    ASSERT_EQ(wet->SetMix(0.5f), kOk);
    ASSERT_EQ(dry->SetMix(0.25f), kOk);

    const std::vector<float> samples = MixRamp(group);
    // The wet side is the halved ramp at 0.5, which is 0.25, and the dry side adds the untouched
    // ramp at 0.25, so half the ramp is heard.
    for (uint32_t n : {0u, 1u, 500u, 999u})
        EXPECT_FLOAT_EQ(samples[2 * n], Ramp(n) * (0.5f * 0.5f + 0.25f)) << n;

    // Leaving the group drops the path: the unit comes back alone and takes a new one.
    ASSERT_EQ(halve->Remove(), kOk);
    EXPECT_EQ(group->AddDryPath(halve, &wet, &dry), kErrInvalidParam);
    // The unit has to be in the group again before a path is accepted. That this one is accepted
    // shows the old path went with the removal, since a second path on the same unit is refused
    // above.
    ASSERT_EQ(group->AddDSP(halve), kOk);
    EXPECT_EQ(group->AddDryPath(halve, &wet, &dry), kOk);
}

TEST_F(MixerTest, AnEmptySoundEndsAtOnceWithItsEndCallback)
{
    // Static, so the callback can count without capturing anything. It keeps its value if the test
    // is run again in the same process, hence the reset below.
    static int32_t ended = 0;
    ended = 0;
    auto channel = Play(m_System.CreateSound(SoundInfo{1, kRate, kFormatPCM16, 0}));
    // Set after the play call, so the end must be held back until the next update for this
    // callback to hear it.
    channel->SetCallback([](Channel&, ChannelCallbackType type) {
        // Adds 1 for an end callback and 0 for other types.
        ended += type == kChannelCallbackEnd;
        return kOk;
    });
    m_System.Update(0.01);
    EXPECT_FALSE(channel->IsPlaying());
    EXPECT_EQ(ended, 1);
    m_System.Update(0.01);
    EXPECT_EQ(ended, 1) << "reported once";
}

// A failed Init must leave a system that still works: it goes back to the silent output, and its
// clock goes on with the updates.
TEST(SoundOutputTest, AWriterThatCannotCreateItsFileFailsAndTheSystemStaysOnNoSound)
{
    System system;
    ASSERT_EQ(system.SetOutput(kOutputWavWriter), kOk);
    EXPECT_EQ(system.Init(64, "/nonexistent-folder/out.wav"), kErrOutputInit);
    EXPECT_EQ(system.GetOutput(), kOutputNoSound);
    EXPECT_EQ(system.SetSoftwareFormat(44100, 6), kErrInvalidParam) << "mono and stereo only";
    system.Update(0.1);
    // 0.1 s at the default 44,100 Hz is 4,410 frames.
    EXPECT_EQ(system.GetDSPClock(), 4410u);

    std::string name;
    Hash128 identifier, expected;
    ASSERT_EQ(system.GetNumDrivers(), 1);
    ASSERT_EQ(system.GetDriverInfo(0, name, identifier), kOk);
    EXPECT_EQ(name, "NoSound");
    ComputeHash128(name.data(), name.size(), expected);
    EXPECT_EQ(identifier, expected) << "a driver is known by the hash of its name";
    // With one driver the only valid index is 0, so 1 is already out of range.
    EXPECT_EQ(system.GetDriverInfo(1, name, identifier), kErrInvalidParam);
}

} // namespace
} // namespace soundkit

namespace soundkit {
namespace {

// The channel and the sound are held by shared pointers declared outside the system's scope, so
// they are still in use after its destructor has run.
TEST(SoundSystemLifetimeTest, ChannelsAndSoundsTheEngineStillHoldsOutliveTheirSystem)
{
    std::shared_ptr<Channel> channel;
    std::shared_ptr<Sound> sound;
    {
        System system;
        sound = system.CreateSound(SoundInfo{1, 44100, kFormatPCM16, 200});
        channel = system.PlaySound(sound, false);
        system.Update(0.001);
    }
    // 0.001 s is 44.1 frames, so 44 whole ones of the sound's 100 were played. The position is
    // still readable with the system gone.
    EXPECT_EQ(channel->GetPositionPCM(), 44u);
    // Stopping now must not reach back into the destroyed system.
    channel->Stop();
    EXPECT_FALSE(channel->IsPlaying());
    std::span<uint8_t> first, second;
    // The sound keeps its own samples, so they can still be locked.
    ASSERT_TRUE(sound->Lock(0, 2, first, second));
    sound->Unlock();
}

} // namespace
} // namespace soundkit
