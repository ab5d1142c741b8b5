// The microphone through its script class over the engine side: the device list, recording a
// generated tone into a clip as audio updates pass, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "Runtime/Audio/AudioTestFixture.h"
#include "ScriptAPI/Audio/Microphone.h"

namespace {

using KolviEngine::AudioClip;
using KolviEngine::Microphone;

// Drives the script's Microphone class over generated tone devices. A test that records adds its
// tones first, starts a recording, moves audio time on with Advance in seconds, and then compares
// the position and the clip's samples with what Tone computes. Where a name is optional, null
// stands for the default device.
class MicrophoneTest : public AudioTesting::AudioModuleTest
{
protected:
    static std::vector<std::string> Devices()
    {
        std::vector<std::string> names;
        // Read without a null test, so get_devices has to return an array even when there are no
        // devices.
        sr::Ref<sr::Array<sr::Ref<sr::String>>> devices = Microphone::get_devices();
        for (uintptr_t i = 0; i < devices->Length(); ++i)
            names.push_back((*devices)[i]->ToUtf8());
        return names;
    }
    static std::vector<float> Samples(AudioClip* clip, size_t count, int32_t offset)
    {
        sr::Ref<sr::Array<float>> array = sr::Array<float>::New(count);
        EXPECT_TRUE(clip->GetData(array.Get(), offset));
        // Takes the address of the first element, so count must be at least 1.
        return std::vector<float>(&(*array)[0], &(*array)[0] + count);
    }
    // The index counts samples since the recording began, at the recording's own rate.
    static double Tone(double frequency, int32_t rate, size_t index)
    {
        return std::sin(2.0 * std::numbers::pi * frequency * double(index) / double(rate));
    }
};

TEST_F(MicrophoneTest, DevicesOfOneNameAreNumbered)
{
    AddTone("Mic", 440.0);
    AddTone("Mic", 220.0);
    AddTone("Line", 110.0);
    AddTone("Mic", 330.0);
    // The number counts earlier devices of the same name, not places in the list: the last device
    // is fourth but becomes "Mic 2".
    EXPECT_EQ(Devices(), (std::vector<std::string>{"Mic", "Mic 1", "Line", "Mic 2"}));
    sr::Ref<AudioClip> clip = Microphone::Start(Text("Mic 1"), false, 1, 16000);
    ASSERT_NE(clip.Get(), nullptr);
    Advance(0.01);
    // Reads from sample 1 because sample 0 of any tone is sin(0) = 0, which could not tell the 220
    // Hz device from the others.
    EXPECT_NEAR(Samples(clip.Get(), 2, 1)[0], Tone(220.0, 16000, 1), 1e-5) << "the second device records";
}

TEST_F(MicrophoneTest, ARecordingFillsItsClipAsTimePassesAndEndsWhenFull)
{
    AddTone("Mic", 440.0);
    sr::Ref<AudioClip> clip = Microphone::Start(nullptr, false, 1, 16000);
    ASSERT_NE(clip.Get(), nullptr);
    EXPECT_EQ(clip->get_name()->ToUtf8(), "Microphone");
    EXPECT_EQ(clip->get_samples(), 16000);
    EXPECT_FLOAT_EQ(clip->get_length(), 1.0f);
    EXPECT_TRUE(Microphone::IsRecording(nullptr));
    EXPECT_EQ(Microphone::GetPosition(nullptr), 0);

    Advance(0.5);
    // Half a second at 16,000 samples a second gives 8,000. The empty name reaches the recording
    // that was started with null.
    EXPECT_EQ(Microphone::GetPosition(Text("")), 8000);
    const std::vector<float> samples = Samples(clip.Get(), 8000, 0);
    for (size_t i : {1u, 9u, 4000u, 7999u})
        EXPECT_NEAR(samples[i], Tone(440.0, 16000, i), 1e-5) << i;

    // Brings the total to 1.5 seconds for a clip of one second, so the recording has to stop by
    // itself.
    Advance(1.0);
    EXPECT_FALSE(Microphone::IsRecording(nullptr)) << "the clip is full";
    // A full recording rests at the clip's length and does not return to 0 until End is called.
    EXPECT_EQ(Microphone::GetPosition(nullptr), 16000);
    EXPECT_NEAR(Samples(clip.Get(), 1, 15999)[0], Tone(440.0, 16000, 15999), 1e-5);
    Microphone::End(nullptr);
    EXPECT_EQ(Microphone::GetPosition(nullptr), 0);
    EXPECT_EQ(clip->get_samples(), 16000) << "the clip stays with what it recorded";
}

TEST_F(MicrophoneTest, ALoopingRecordingWrapsUntilItEnds)
{
    AddTone("Mic", 100.0, 1000);
    sr::Ref<AudioClip> clip = Microphone::Start(Text("Mic"), true, 1, 1000);
    Advance(1.25);
    EXPECT_TRUE(Microphone::IsRecording(Text("Mic")));
    // 1.25 seconds at 1,000 samples a second is 1,250 samples, and 1,250 - 1,000 leaves 250 in the
    // second round.
    EXPECT_EQ(Microphone::GetPosition(Text("Mic")), 250);
    EXPECT_NEAR(Samples(clip.Get(), 1, 100)[0], Tone(100.0, 1000, 1100), 1e-5) << "overwritten by the second round";
    Microphone::End(Text("Mic"));
    EXPECT_FALSE(Microphone::IsRecording(Text("Mic")));
}

TEST_F(MicrophoneTest, AnUnknownNameRecordsFromTheDefaultDevice)
{
    AddTone("Mic", 440.0);
    EXPECT_NE(Microphone::Start(Text("Headset"), false, 1, 8000).Get(), nullptr);
    // Asking with null shows that the recording runs on the default device.
    EXPECT_TRUE(Microphone::IsRecording(nullptr));
}

TEST_F(MicrophoneTest, BadLengthsAndRatesRecordNothing)
{
    struct Case
    {
        int32_t seconds, frequency;
        const char* message;
    };
    // The 0 in brackets is part of the text, not the refused value: a frequency of -8000 logs the
    // same message.
    const Case cases[] = {{0, 16000, "Length of the recording must be greater than zero (0)"},
                          {1, 0, "Frequency must be greater than zero (0)"},
                          {1, -8000, "Frequency must be greater than zero (0)"}};
    AddTone("Mic", 440.0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Cleared for each case, so that the count of 1 below covers this case alone.
        m_Log.Clear();
        EXPECT_EQ(Microphone::Start(nullptr, false, c.seconds, c.frequency).Get(), nullptr);
        EXPECT_EQ(Logged(c.message), 1u);
        EXPECT_FALSE(Microphone::IsRecording(nullptr));
    }
}

TEST_F(MicrophoneTest, WithoutADeviceEveryCallAnswersNothing)
{
    EXPECT_TRUE(Devices().empty());
    EXPECT_EQ(Microphone::Start(nullptr, false, 1, 16000).Get(), nullptr);
    EXPECT_FALSE(Microphone::IsRecording(nullptr));
    EXPECT_EQ(Microphone::GetPosition(nullptr), 0);
    Microphone::End(nullptr);
    // Having no device is an ordinary state: the calls above answer with empty, null, false or 0
    // and log nothing.
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

} // namespace
