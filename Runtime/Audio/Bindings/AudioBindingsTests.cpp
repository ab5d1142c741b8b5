// The audio module's rows of the internal-call table: exactly the clip, source, low-pass filter
// and microphone calls scripts reach audio by.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Host/ScriptRuntime/Core/ICallTable.h"
#include "ScriptAPI/InternalCalls.h"

namespace {

// Expands the shared definition list into table rows by giving KV_ICALL a test meaning while the
// list is included, then compares the rows of the four audio classes with a written list of names.
// Rows of other classes are passed over, so changes elsewhere in the table do not matter here.
const sr::ICallTableRow kAudioCallRows[] = {
#define KV_ICALL KV_ICALL_TEST_ROW
#include "ScriptAPI/InternalCalls.def"
#undef KV_ICALL
};

TEST(AudioInternalCallsTest, TheTableHoldsExactlyTheTwentyEightAudioCalls)
{
    const std::set<std::string> expected = {
        "AudioClip::get_length", "AudioClip::get_samples", "AudioClip::GetData", "AudioClip::SetData",
        "AudioClip::Construct_Internal", "AudioClip::Init_Internal", "AudioSource::get_volume",
        "AudioSource::set_volume", "AudioSource::get_pitch", "AudioSource::set_pitch", "AudioSource::get_time",
        "AudioSource::get_clip", "AudioSource::set_clip", "AudioSource::Play", "AudioSource::Stop",
        "AudioSource::INTERNAL_CALL_Pause", "AudioSource::get_isPlaying", "AudioSource::PlayOneShot",
        "AudioSource::set_loop", "AudioSource::set_playOnAwake", "AudioSource::set_spatialBlend",
        "AudioSource::set_mute", "AudioLowPassFilter::set_cutoffFrequency", "Microphone::Start", "Microphone::End",
        "Microphone::get_devices", "Microphone::IsRecording", "Microphone::GetPosition"};
    std::set<std::string> audio;
    for (const sr::ICallTableRow& row : kAudioCallRows)
    {
        // The class path must match in full; a path that merely begins with one of these names is
        // skipped.
        const std::string path = row.classPath;
        if (path == "AudioClip" || path == "AudioSource" || path == "AudioLowPassFilter" || path == "Microphone")
        {
            // insert reports false for a name already in the set, which catches a repeated row
            // that the set comparison below would hide.
            EXPECT_TRUE(audio.insert(path + "::" + row.method).second) << path << "::" << row.method << " twice";
        }
    }
    EXPECT_EQ(audio, expected);
    // Adding a call to both the table and the list above still fails here until the count is
    // changed too.
    EXPECT_EQ(audio.size(), 28u);
}

} // namespace
