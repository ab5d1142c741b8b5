// The listener over the kit: its pushes of listener 0, its update mode, and the filter units it
// puts on the effect group, heard through the WAV writer.
#include "Runtime/Audio/AudioListener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <unistd.h>

#include "Host/SoundKit/ChannelGroup.h"
#include "Host/SoundKit/SoundSystem.h"
#include "Runtime/Audio/AudioEffectFilters.h"
#include "Runtime/Audio/AudioTestFixture.h"
#include "Runtime/Core/ComponentRules/ComponentRules.h"
#include "Runtime/Core/GameObjects/ComponentAdding.h"
#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Transform/Transform.h"

namespace {

// The fields stand in the order in which Get3DListenerAttributes takes its output pointers.
struct ListenerState
{
    soundkit::Vector3 position, velocity, forward, up;
};

// Reads back listener 0, the index the manager writes, so a test sees what reached the kit and not
// what the component holds.
ListenerState KitListener(const AudioManager& manager)
{
    ListenerState state;
    EXPECT_EQ(manager.GetKitSystem()->Get3DListenerAttributes(0, &state.position, &state.velocity, &state.forward,
                                                              &state.up),
              soundkit::kOk);
    return state;
}

// Compares each component within 1e-5, because axes turned by a float quaternion need not come out
// exact.
void ExpectNear(const soundkit::Vector3& actual, const soundkit::Vector3& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

class AudioListenerTest : public AudioTesting::AudioModuleTest
{
protected:
    // Runs after a failed test too. Removing a folder that was not created does nothing, so tests
    // that write no file need no folder.
    ~AudioListenerTest() override { std::filesystem::remove_all(m_Folder); }

    // The process id keeps test processes running at the same time out of each other's folder.
    std::filesystem::path m_Folder = std::filesystem::temp_directory_path() / ("kolvi-listener-" + std::to_string(::getpid()));
};

TEST_F(AudioListenerTest, PushesWriteListenerZeroFromTheTransformStartingWithoutVelocity)
{
    Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform"});
    Transform& transform = *ears.QueryComponent<Transform>();
    // The pose is set before the listener exists and no frame runs before the first read, so the
    // values checked come from the push made by the add itself.
    transform.SetPosition(Vector3f(1, 2, 3));
    transform.SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), float(std::numbers::pi / 2)));
    auto* listener = static_cast<AudioListener*>(AddComponentWithRequirements(ears, kClassID_AudioListener));
    ASSERT_NE(listener, nullptr);
    EXPECT_EQ(m_Manager->GetAudioListener(), listener);

    ListenerState state = KitListener(*m_Manager);
    ExpectNear(state.position, {1, 2, 3}, "position");
    // The stored last position begins at (0, 0, 0) while the ears stand at (1, 2, 3), so a
    // velocity measured from that initial value would not be zero.
    ExpectNear(state.velocity, {0, 0, 0}, "the first push has no velocity");
    ExpectNear(state.forward, {1, 0, 0}, "forward, turned a quarter about up");
    ExpectNear(state.up, {0, 1, 0}, "up");

    transform.SetPosition(Vector3f(4, 5, 6));
    // This is the listener's first update, so it also settles the mode.
    listener->FixedUpdate();
    EXPECT_EQ(listener->GetVelocityUpdateMode(), AudioListener::kVelocityUpdateDynamic) << "no rigidbody above";
    ExpectNear(KitListener(*m_Manager).position, {1, 2, 3}, "a fixed step does not push a frame-mode listener");
    Advance(0.01);
    ExpectNear(KitListener(*m_Manager).position, {4, 5, 6}, "the frame's update pushes");

    // Disabling takes the listener off the manager's list. The kit keeps the last attributes it
    // was given, which is why (4, 5, 6) is expected again below.
    listener->SetEnabled(false);
    EXPECT_EQ(m_Manager->GetAudioListener(), nullptr);
    transform.SetPosition(Vector3f(7, 8, 9));
    Advance(0.01);
    ExpectNear(KitListener(*m_Manager).position, {4, 5, 6}, "an unregistered listener pushes nothing");
}

TEST_F(AudioListenerTest, UnderARigidBodyAncestorTheListenerPushesInFixedStepsOnly)
{
    Kolvi::GameObject& body = CreateGameObject("Body", {"Transform", "Rigidbody"});
    Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform"});
    Transform& transform = *ears.QueryComponent<Transform>();
    // The parent must be in place before the first update, when the mode is settled by walking up
    // the parents; the ears themselves have no Rigidbody.
    ASSERT_TRUE(transform.SetParent(body.QueryComponent<Transform>()));
    auto* listener = static_cast<AudioListener*>(AddComponentWithRequirements(ears, kClassID_AudioListener));
    ASSERT_NE(listener, nullptr);
    // Moving after the add leaves the kit at the origin, so a push from the wrong kind of step
    // would show as x = 3.
    transform.SetPosition(Vector3f(3, 0, 0));
    Advance(0.01);
    EXPECT_EQ(listener->GetVelocityUpdateMode(), AudioListener::kVelocityUpdateFixed);
    ExpectNear(KitListener(*m_Manager).position, {0, 0, 0}, "a frame does not push");
    m_Manager->FixedUpdate();
    ExpectNear(KitListener(*m_Manager).position, {3, 0, 0}, "the fixed step pushes");
}

TEST_F(AudioListenerTest, AFilterAddedToTheListenersObjectJoinsTheEffectGroupAtOnce)
{
    Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform", "AudioListener"});
    // No frame runs between this add and the checks, so the add alone must have placed the unit.
    auto* echo = static_cast<AudioEchoFilter*>(AddComponentWithRequirements(ears, kClassID_AudioEchoFilter));
    ASSERT_NE(echo, nullptr);
    ASSERT_NE(echo->GetDSP(), nullptr);
    EXPECT_EQ(echo->GetDSP()->GetGroup(), m_Manager->GetChannelGroup_FX_IgnoreVolume());
    EXPECT_FALSE(echo->GetDSP()->GetBypass());

    // The reload releases the filter's unit with the old kit, and ApplyFilters gives it a new one.
    // Pointers read before this call are stale, so both are fetched again.
    m_Manager->ReloadKitSounds();
    ASSERT_NE(echo->GetDSP(), nullptr) << "the restarted kit's unit";
    EXPECT_EQ(echo->GetDSP()->GetGroup(), m_Manager->GetChannelGroup_FX_IgnoreVolume());
}

// An impulse on an effect group and another on a plain group, with a 10 ms echo on the listener:
// only the first comes back.
TEST_F(AudioListenerTest, AListenerEchoColoursTheEffectGroupsAndLeavesThePlainOnes)
{
    std::filesystem::create_directories(m_Folder);
    const std::string path = (m_Folder / "mix.wav").string();
    // Room for four echoes: the fourth falls at 4 x 441 = 1764 and a fifth would fall at 2205,
    // past the end.
    constexpr uint32_t kFrames = 2048;
    {
        // The inner scope ends the manager, and its kit with it, before the file is read back.
        AudioTesting::ScopedAudioManager manager(&m_Devices, [](AudioManager&) {}, {soundkit::kOutputWavWriter, path});
        Kolvi::GameObject& ears = CreateGameObject("Ears", {"Transform", "AudioListener", "AudioEchoFilter"});
        auto& echo = *ears.QueryComponent<AudioEchoFilter>();
        echo.m_Delay = 10;
        echo.SetEnabled(false);
        echo.SetEnabled(true);
        const auto impulse = [&](uint32_t at, float level, soundkit::ChannelGroup* group) {
            std::vector<float> samples(kFrames, 0.0f);
            samples[at] = level;
            PlayFloats(*manager->GetKitSystem(), samples, group);
        };
        // The two impulses differ in place and level, so an echo of the plain one would show by
        // itself at frame 541.
        impulse(0, 0.5f, manager->GetChannelGroup_FX_UseVolume());
        impulse(100, 0.25f, manager->GetChannelGroup_NoFX_UseVolume());
        // Steps by the exact play time of 2048 frames, about 46.4 ms.
        manager->Update(double(kFrames) / 44100);
        manager->GetKitSystem()->FlushOutput();
    }
    const std::vector<float> samples = ReadWrittenFloats(path);
    // The file is stereo, two floats a frame. The size is asserted because the loop indexes that
    // far without a check.
    ASSERT_GE(samples.size(), 2 * kFrames);
    // The echo's 441 frames: 0.5 again at 441, a half of it at 882; the plain impulse at 100 only.
    for (uint32_t frame = 0; frame < kFrames; ++frame)
    {
        // Echo n stands at 441 x n with level 0.5 / 2^(n - 1); for n = 3 that is frame 1323 and
        // 0.125.
        const float expected = frame == 0     ? 0.5f
                               : frame == 100 ? 0.25f
                               : frame == 441 ? 0.5f
                               : frame == 882 ? 0.25f
                               : frame == 1323 ? 0.125f
                               : frame == 1764 ? 0.0625f
                                               : 0.0f;
        ASSERT_NEAR(samples[frame * 2], expected, 1e-6f) << "frame " << frame;
    }
}

} // namespace
