// The reverb filter and reverb zones: the room presets, what the kit receives, the zones' clamps,
// position and place in the master chain, and the reverb heard inside a zone and not outside.
#include "Runtime/Audio/AudioReverbZone.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "Host/SoundKit/ChannelGroup.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Transform/Transform.h"

namespace {

// Adds ready-made zones and filters to the base fixture, and a folder for written sound.
class AudioReverbTest : public AudioTesting::AudioModuleTest
{
public:
    // Most tests never create the folder; remove_all accepts a path that does not exist.
    ~AudioReverbTest() override { std::filesystem::remove_all(m_Folder); }

    // The zone needs the Transform beside it, as its position is read from there. Creation already
    // wakes the zone, so with audio enabled it has its kit reverb when this returns.
    AudioReverbZone& Zone(const char* name = "Room")
    {
        return *CreateGameObject(name, {"Transform", "AudioReverbZone"}).QueryComponent<AudioReverbZone>();
    }
    AudioReverbFilter& Filter()
    {
        return *CreateGameObject("Wet", {"Transform", "AudioSource", "AudioReverbFilter"}).QueryComponent<AudioReverbFilter>();
    }
    // The process ID keeps test runs at the same time out of each other's folder.
    std::filesystem::path m_Folder = std::filesystem::temp_directory_path() / ("kolvi-reverb-" + std::to_string(::getpid()));
};

TEST_F(AudioReverbTest, ThePresetTableHoldsItsTwentySevenRoomsAndNothingOutsideThem)
{
    soundkit::ReverbProperties p;
    ASSERT_TRUE(GetReverbPreset(0, p));
    EXPECT_EQ(p.environment, -1);
    EXPECT_EQ(p.room, -10000);
    EXPECT_EQ(p.flags, 0x33fu);
    ASSERT_TRUE(GetReverbPreset(8, p));
    EXPECT_EQ(p.room, -1000);
    EXPECT_EQ(p.reverb, -2);
    EXPECT_EQ(p.decayTime, 3.92f);
    ASSERT_TRUE(GetReverbPreset(23, p));
    EXPECT_EQ(p.modulationTime, 1.18f);
    EXPECT_EQ(p.modulationDepth, 0.348f);
    ASSERT_TRUE(GetReverbPreset(26, p));
    EXPECT_EQ(p.environment, 25);
    EXPECT_EQ(p.decayTime, 7.56f);
    EXPECT_EQ(p.flags, 0x1fu);
    // These columns are the same in all 27 rows. The environment is one less than the preset's
    // index, so preset 8 holds 7 and preset 0 holds -1.
    for (int32_t preset = 0; preset <= 26; ++preset)
    {
        ASSERT_TRUE(GetReverbPreset(preset, p));
        EXPECT_EQ(p.instance, 0);
        EXPECT_EQ(p.roomLF, 0);
        EXPECT_EQ(p.decayLFRatio, 1.0f);
        EXPECT_EQ(p.hfReference, 5000.0f);
        EXPECT_EQ(p.lfReference, 250.0f);
        EXPECT_EQ(p.environment, preset - 1) << preset;
    }
    const soundkit::ReverbProperties untouched;
    // 27 is the first index past the table, and the smallest integer checks that a negative one is
    // refused before it is turned into an unsigned index.
    for (int32_t preset : {-1, 27, 40, std::numeric_limits<int32_t>::min()})
    {
        soundkit::ReverbProperties out = untouched;
        EXPECT_FALSE(GetReverbPreset(preset, out)) << preset;
        // Compares the bytes with an unused copy, which shows that a refused preset writes nothing
        // to the caller's structure.
        EXPECT_EQ(std::memcmp(&out, &untouched, sizeof out), 0) << preset;
    }
}

TEST_F(AudioReverbTest, AFilterPresetOverwritesTheRoomFieldsAndKeepsTheUsersDryLevelAndReflectionsDelay)
{
    AudioReverbFilter& filter = Filter();
    filter.m_Room = -5;
    filter.m_ReverbLevel = 1500;
    filter.m_DryLevel = -300;
    filter.m_ReflectionsDelay = 0.2f;
    // Row 8 holds room -1000, reverb -2 and decay 3.92, which replace the values set above. Its
    // own reflections delay is 0.02, so reading back 0.2 proves that the user's value was kept.
    filter.m_ReverbPreset = 8;
    filter.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(KitParameter(filter, soundkit::kReverbRoom), -1000.0f);
    EXPECT_EQ(KitParameter(filter, soundkit::kReverbReverbLevel), -2.0f);
    EXPECT_EQ(KitParameter(filter, soundkit::kReverbDecayTime), 3.92f);
    EXPECT_EQ(KitParameter(filter, soundkit::kReverbDryLevel), -300.0f);
    EXPECT_EQ(KitParameter(filter, soundkit::kReverbReflectionsDelay), 0.2f);
}

TEST_F(AudioReverbTest, AFilterPresetOutsideTheTableSendsTheFiltersOwnValues)
{
    for (int32_t preset : {-1, 27, 40})
    {
        AudioReverbFilter& filter = Filter();
        // Neither -1234 nor 567 occurs in its column of the table, so they can only reach the kit
        // from the filter's fields.
        filter.m_Room = -1234;
        filter.m_ReverbLevel = 567;
        filter.m_ReverbPreset = preset;
        filter.AwakeFromLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(KitParameter(filter, soundkit::kReverbRoom), -1234.0f) << preset;
        EXPECT_EQ(KitParameter(filter, soundkit::kReverbReverbLevel), 567.0f) << preset;
    }
}

TEST_F(AudioReverbTest, StoredFilterFieldsStayInTheirRangesAndNaNGoesToTheLowerBound)
{
    AudioReverbFilter& filter = Filter();
    filter.m_DecayTime = std::numeric_limits<float>::quiet_NaN();
    // The filter's lower bound here is 20, whereas a zone's is 1000. The two kinds of reverb do
    // not share their ranges.
    filter.m_HFReference = 5;
    filter.m_ReflectionsLevel = 5000;
    filter.m_ReverbDelay = 1;
    filter.CheckConsistency();
    EXPECT_EQ(filter.m_DecayTime, 0.1f);
    EXPECT_EQ(filter.m_HFReference, 20.0f);
    EXPECT_EQ(filter.m_ReflectionsLevel, 1000.0f);
    EXPECT_EQ(filter.m_ReverbDelay, 0.1f);
}

TEST_F(AudioReverbTest, AUserZoneSendsItsOwnValuesInPresetZerosFrame)
{
    AudioReverbZone& zone = Zone();
    // The user preset lies outside the table, so the zone's fields are laid over a copy of row 0.
    // The environment of -1, the flags and the modulation time of 0.25 read below come from that
    // row, while room, decay and density are the zone's.
    zone.m_ReverbPreset = AudioReverbZone::kUserPreset;
    zone.m_Room = -700;
    zone.m_DecayTime = 2.5f;
    zone.m_Density = 40;
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    const soundkit::ReverbProperties& sent = zone.GetKitReverb()->GetProperties();
    EXPECT_EQ(sent.environment, -1);
    EXPECT_EQ(sent.flags, 0x33fu);
    EXPECT_EQ(sent.envDiffusion, 1.0f);
    EXPECT_EQ(sent.modulationTime, 0.25f);
    EXPECT_EQ(sent.room, -700);
    EXPECT_EQ(sent.decayTime, 2.5f);
    EXPECT_EQ(sent.density, 40.0f);
    // The rolloff is set to 0 at each awake, for a user zone as well.
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.0f);
}

TEST_F(AudioReverbTest, APresetZoneReadsItsPresetIntoItsFieldsAtEveryAwake)
{
    AudioReverbZone& zone = Zone();
    EXPECT_EQ(zone.m_ReverbPreset, 1) << "a new zone's preset";
    EXPECT_EQ(zone.m_MinDistance, 10.0f);
    EXPECT_EQ(zone.m_MaxDistance, 15.0f);
    EXPECT_EQ(zone.m_DecayTime, 1.49f);
    zone.m_ReverbPreset = 11;
    // Both values are there to be lost: row 11 puts the room back to -1000, and the rolloff, which
    // no preset holds, returns to 0.
    zone.m_Room = 0;
    zone.m_RoomRolloffFactor = 3;
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_EQ(zone.m_Room, -1000);
    EXPECT_EQ(zone.m_DecayTime, 10.05f);
    EXPECT_EQ(zone.m_RoomRolloffFactor, 0.0f);
    EXPECT_EQ(zone.GetKitReverb()->GetProperties().environment, 10);
}

TEST_F(AudioReverbTest, CheckConsistencyKeepsTheRadiiOrderedAndEveryFieldInRange)
{
    // The minimum wins when the two radii cross: 20 and 5 become 20 and 20. A negative or NaN
    // minimum becomes 0 and leaves a valid maximum as it was.
    const struct
    {
        float minimum, maximum, expectedMinimum, expectedMaximum;
    } radii[] = {{-3, 5, 0, 5}, {20, 5, 20, 20}, {std::numeric_limits<float>::quiet_NaN(), 4, 0, 4}};
    for (const auto& c : radii)
    {
        AudioReverbZone& zone = Zone();
        zone.m_MinDistance = c.minimum;
        zone.m_MaxDistance = c.maximum;
        zone.CheckConsistency();
        EXPECT_EQ(zone.m_MinDistance, c.expectedMinimum);
        EXPECT_EQ(zone.m_MaxDistance, c.expectedMaximum);
    }
    AudioReverbZone& zone = Zone();
    zone.m_HFReference = 500;
    zone.m_Room = 300;
    zone.m_LFReference = 5000;
    zone.m_ReflectionsDelay = 1;
    zone.CheckConsistency();
    EXPECT_EQ(zone.m_HFReference, 1000.0f);
    EXPECT_EQ(zone.m_Room, 0);
    EXPECT_EQ(zone.m_LFReference, 1000.0f);
    EXPECT_EQ(zone.m_ReflectionsDelay, 0.3f);
}

TEST_F(AudioReverbTest, MovingTheZonesObjectMovesTheKitReverbAtTheNextUpdate)
{
    Kolvi::GameObject& object = CreateGameObject("Hall", {"Transform", "AudioReverbZone"});
    AudioReverbZone& zone = *object.QueryComponent<AudioReverbZone>();
    ASSERT_NE(zone.GetKitReverb(), nullptr);
    // The zone was woken at the origin and has sent that position. Moving the Transform alone does
    // not reach the kit, hence the 0 read before the update.
    object.QueryComponent<Transform>()->SetPosition(Vector3f(3, 4, 5));
    soundkit::Vector3 position;
    float minimum = 0, maximum = 0;
    zone.GetKitReverb()->Get3DAttributes(position, minimum, maximum);
    EXPECT_EQ(position.x, 0.0f) << "not before the update";
    Advance(0.01);
    zone.GetKitReverb()->Get3DAttributes(position, minimum, maximum);
    EXPECT_EQ(position.x, 3.0f);
    EXPECT_EQ(position.y, 4.0f);
    EXPECT_EQ(position.z, 5.0f);
    // The radii travel in the same call as the position, and must come through a move unchanged.
    EXPECT_EQ(minimum, 10.0f);
    EXPECT_EQ(maximum, 15.0f);
}

TEST_F(AudioReverbTest, TheKitsReverbUnitIsMixedInTheMasterChainAndComesBackAfterARestart)
{
    AudioReverbZone& zone = Zone();
    soundkit::Unit* unit = m_Manager->GetKitSystem()->GetReverbUnit();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->GetName(), "SFX Reverb");
    EXPECT_EQ(unit->GetGroup(), m_Manager->GetChannelGroup_KitMaster());
    // The restart replaces what the kit made, so the reverb and its unit are fetched again below
    // and the pointer taken above is not used any more.
    m_Manager->ReloadKitSounds();
    ASSERT_NE(zone.GetKitReverb(), nullptr) << "the listed zone's new reverb";
    ASSERT_NE(m_Manager->GetKitSystem()->GetReverbUnit(), nullptr);
    EXPECT_EQ(m_Manager->GetKitSystem()->GetReverbUnit()->GetGroup(), m_Manager->GetChannelGroup_KitMaster());
}

TEST_F(AudioReverbTest, WithAudioDisabledNoReverbIsMade)
{
    // Has to come before the zone is created, because creation would already make a reverb.
    m_Manager->SetDisableAudio(true);
    AudioReverbZone& zone = Zone();
    zone.AwakeFromLoad(kDefaultAwakeFromLoad);
    Advance(0.01);
    EXPECT_EQ(zone.GetKitReverb(), nullptr);
    AudioReverbFilter& filter = Filter();
    EXPECT_EQ(filter.GetOrCreateDSP(), nullptr);
}

TEST_F(AudioReverbTest, ADisabledZoneLeavesTheReverbInactive)
{
    AudioReverbZone& zone = Zone();
    ASSERT_TRUE(zone.GetKitReverb()->GetActive());
    zone.SetEnabled(false);
    // Disabling switches the reverb off but does not release it, so the same pointer can still be
    // asked, and enabling switches it on again.
    EXPECT_FALSE(zone.GetKitReverb()->GetActive());
    zone.SetEnabled(true);
    EXPECT_TRUE(zone.GetKitReverb()->GetActive());
}

// An impulse on the effect group with the listener inside a zone (and then outside it): inside, the
// frames after the dry impulse carry the reverb's energy; outside, they are silent.
TEST_F(AudioReverbTest, AnImpulseHeardInsideAZoneHasATailAndOutsideNone)
{
    std::filesystem::create_directories(m_Folder);
    // About 0.19 seconds at 44100 frames a second, well within the 3.92-second decay of preset 8
    // used below.
    constexpr uint32_t kFrames = 8192;
    const auto tailEnergy = [&](const Vector3f& listenerAt) {
        // Both runs write to the same path, so a run reads its file before the next one begins.
        const std::string path = (m_Folder / "reverb.wav").string();
        {
            // The inner block ends this manager's life before the file is opened for reading.
            AudioTesting::ScopedAudioManager manager(&m_Devices, [](AudioManager&) {}, {soundkit::kOutputWavWriter, path});
            Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform", "AudioListener"});
            ears.QueryComponent<Transform>()->SetPosition(listenerAt);
            AudioReverbZone& zone = Zone("Cave");
            zone.m_ReverbPreset = 8;
            zone.AwakeFromLoad(kDefaultAwakeFromLoad);
            // Runs once the listener and the zone are in place and before the impulse is played,
            // without moving time forward.
            manager->Update(0);
            std::vector<float> impulse(kFrames, 0.0f);
            impulse[0] = 1.0f;
            PlayFloats(*manager->GetKitSystem(), impulse, manager->GetChannelGroup_FX_UseVolume());
            // Advances by exactly the impulse's length, 8192 / 44100 seconds.
            manager->Update(double(kFrames) / 44100);
            manager->GetKitSystem()->FlushOutput();
        }
        const std::vector<float> written = ReadWrittenFloats(path);
        EXPECT_GE(written.size(), 2 * kFrames);
        // The expectation above does not stop the lambda, so it leaves by hand before reading past
        // the end. The answer of -1 fails both comparisons at the end of the test, being neither
        // above 1e-4 nor equal to 0.
        if (written.size() < 2 * kFrames)
            return -1.0;
        EXPECT_NEAR(written[0], 1.0f, 0.05f) << "the dry impulse";
        double energy = 0;
        // Starts at 1 to leave out the dry impulse in frame 0. The file holds two samples a frame,
        // and the index picks the first channel.
        for (uint32_t frame = 1; frame < kFrames; ++frame)
            energy += double(written[frame * 2]) * written[frame * 2];
        return energy;
    };
    // The zone keeps its default radii of 10 and 15 around the origin, so a listener at 2 is well
    // inside and one at 100 is well outside.
    EXPECT_GT(tailEnergy(Vector3f(2, 0, 0)), 1e-4) << "inside the minimum distance";
    EXPECT_EQ(tailEnergy(Vector3f(100, 0, 0)), 0.0) << "beyond the maximum distance";
}

} // namespace
