// Script-made clips through their script class over the engine side: their facts, reading and
// writing their samples with the offset and size rules, and what refuses.
#include "Runtime/Audio/AudioClip.h"

#include <gtest/gtest.h>

#include <vector>

#include "Host/ScriptRuntime/Core/RaisedForTests.h"
#include "Runtime/Audio/AudioTestFixture.h"

namespace {

using KolviEngine::AudioClip;

// The expected values in these tests are written out in full, so each one can be checked by hand
// against the clip's frame count, rate and channels.
class AudioClipTest : public AudioTesting::AudioModuleTest
{
protected:
    static sr::Array<float>* Floats(std::vector<float> values)
    {
        sr::Ref<sr::Array<float>> array = sr::Array<float>::New(values.size());
        for (size_t i = 0; i < values.size(); ++i)
            (*array)[i] = values[i];
        // Autorelease takes over the reference, so the raw pointer stays usable after `array` goes
        // out of scope at the return.
        return sr::Autorelease(array);
    }
    static std::vector<float> Read(AudioClip* clip, size_t count, int32_t offset)
    {
        // The array starts filled with -9, a value no test writes to a clip, so a slot that still
        // holds -9 is one GetData did not fill.
        sr::Array<float>* array = Floats(std::vector<float>(count, -9.0f));
        EXPECT_TRUE(clip->GetData(array, offset));
        // The address of element 0 is taken, so `count` must be at least 1.
        return std::vector<float>(&(*array)[0], &(*array)[0] + count);
    }
};

TEST_F(AudioClipTest, AScriptClipAnswersItsFactsAndKeepsWhatIsWritten)
{
    AudioClip* clip = Clip("beep", 8000, 16000);
    // 8,000 frames at 16,000 a second last 0.5 seconds.
    EXPECT_FLOAT_EQ(clip->get_length(), 0.5f);
    EXPECT_EQ(clip->get_samples(), 8000);
    EXPECT_EQ(clip->get_name()->ToUtf8(), "beep");
    EXPECT_EQ(Read(clip, 3, 0), (std::vector<float>{0, 0, 0})) << "a new clip is silent";

    EXPECT_TRUE(clip->SetData(Floats({0.25f, -0.5f, 1.0f}), 100));
    // The read covers frames 99 to 103, one more on each side of the three written at 100 to 102,
    // so a write that spilled over or landed one frame off would show.
    EXPECT_EQ(Read(clip, 5, 99), (std::vector<float>{0, 0.25f, -0.5f, 1.0f, 0}));
    EXPECT_TRUE(m_Log.GetMessages().empty());
}

TEST_F(AudioClipTest, AStereoClipCountsFramesOfTwoSamples)
{
    AudioClip* clip = Clip("stereo", 600, 1000, 2);
    EXPECT_EQ(clip->get_samples(), 600);
    EXPECT_TRUE(clip->SetData(Floats({0.1f, 0.2f, 0.3f, 0.4f}), 10));
    // 5 floats are 2 frames: the fifth is left as it was.
    EXPECT_EQ(Read(clip, 5, 10), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f, -9.0f}));
}

TEST_F(AudioClipTest, ARangePastTheEndWrapsToTheStart)
{
    AudioClip* clip = Clip("ring", 10, 1000);
    // Frames 8 and 9 take 1 and 2, then the write goes on at frame 0 with 3 and 4.
    EXPECT_TRUE(clip->SetData(Floats({1, 2, 3, 4}), 8));
    EXPECT_EQ(Read(clip, 10, 0), (std::vector<float>{3, 4, 0, 0, 0, 0, 0, 0, 1, 2}));
    // Reading wraps the same way: frame 9, then 0 and 1.
    EXPECT_EQ(Read(clip, 3, 9), (std::vector<float>{2, 3, 4}));
}

TEST_F(AudioClipTest, MoreFramesThanTheClipHoldsAreCutWithAWarning)
{
    AudioClip* clip = Clip("short", 4, 1000);
    // Six samples into four frames still succeed: the first four are kept and 6 - 4 = 2 are
    // reported as discarded.
    EXPECT_TRUE(clip->SetData(Floats({1, 2, 3, 4, 5, 6}), 0));
    EXPECT_EQ(Logged("Data too long to fit the audioclip: short. 2 sample(s) discarded"), 1u);
    EXPECT_EQ(Read(clip, 6, 0), (std::vector<float>{1, 2, 3, 4, -9.0f, -9.0f}));
    EXPECT_EQ(Logged("Data longer than the AudioClip: short. 4 sample(s) copied"), 1u);
}

TEST_F(AudioClipTest, BadOffsetsAndSizesRaiseAndWriteNothing)
{
    struct Case
    {
        int32_t offset;
        size_t count;
        const char* message;
    };
    // With ten frames the valid offsets are 0 to 9, so 10 is the first one refused. The third case
    // has a valid offset, so the empty array alone causes its error.
    const Case cases[] = {{10, 1, "AudioClip.SetData failed; invalid offsetSamples"},
                          {-1, 1, "AudioClip.SetData failed; invalid offsetSamples"},
                          {0, 0, "AudioClip.SetData failed; invalid data"}};
    AudioClip* clip = Clip("guarded", 10, 1000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::string message;
        EXPECT_EQ(sr::RaisedClassName([&] { clip->SetData(Floats(std::vector<float>(c.count, 1.0f)), c.offset); },
                                      &message),
                  "System.ArgumentException");
        EXPECT_EQ(message, c.message);
    }
    // The refused writes carried ones, so any sample that got through would break this row of
    // zeros.
    EXPECT_EQ(Read(clip, 10, 0), std::vector<float>(10, 0.0f));
    EXPECT_EQ(sr::RaisedClassName([&] { clip->GetData(nullptr, 0); }), "System.NullReferenceException");
    // A bad offset raises when writing but only returns false when reading.
    EXPECT_FALSE(clip->GetData(Floats({0}), -1)) << "an offset outside the clip";
    EXPECT_EQ(Read(clip, 10, 0), std::vector<float>(10, 0.0f));
}

TEST_F(AudioClipTest, AStreamedClipCanNeitherBeReadNorWritten)
{
    AudioClip* clip = Clip("streamed", 100, 1000, 1, true);
    EXPECT_EQ(clip->get_samples(), 100);
    EXPECT_FALSE(clip->SetData(Floats({1}), 0));
    EXPECT_FALSE(clip->GetData(Floats({1}), 0));
    const std::vector<CapturedLogMessage> messages = m_Log.GetMessages();
    // The two messages are indexed below, so a wrong count has to end the test here. Their order
    // is the order of the two calls.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_TRUE(messages[0].message.starts_with("Cannot set data on streamed samples."));
    EXPECT_TRUE(messages[1].message.starts_with("Cannot get data from streamed samples."));
}

TEST_F(AudioClipTest, WithoutAudioAClipHasNoDataToGive)
{
    // The manager is taken away before the clip is made, so the clip reports 0 samples although
    // 100 were asked for.
    SetAudioManager(nullptr);
    AudioClip* clip = Clip("silent", 100, 1000);
    EXPECT_EQ(clip->get_samples(), 0);
    EXPECT_FALSE(clip->SetData(Floats({1}), 0)) << "no channels: nothing to write";
    EXPECT_FALSE(clip->GetData(Floats({1}), 0));
    EXPECT_EQ(Logged("AudioClip.GetData failed; AudioClip  contains no data"), 1u);
}

} // namespace
