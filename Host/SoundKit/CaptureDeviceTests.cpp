/*
 * Checks the generated tone by its crossings, peak and phase, and the device list by its order and
 * lookups. The list test builds its own CaptureDevices, leaving the process' shared one untouched.
 */
#include "Host/SoundKit/CaptureDevice.h"

#include <gtest/gtest.h>

#include <cmath>

namespace soundkit {
namespace {

TEST(ToneSourceTest, ASecondOfToneHasItsFrequencysZeroCrossings)
{
    ToneSource tone("tone", 440.0, 44100);
    std::vector<float> samples(44100);
    EXPECT_EQ(tone.Read(samples), samples.size());
    int rising = 0;
    float peak = 0;
    for (size_t i = 1; i < samples.size(); ++i)
    {
        rising += samples[i - 1] < 0 && samples[i] >= 0;
        peak = std::max(peak, std::fabs(samples[i]));
    }
    // The tone starts at 0 rather than below it, so its first rise is not counted; the tolerance
    // of one covers that.
    EXPECT_NEAR(rising, 440, 1);
    EXPECT_NEAR(peak, 1.0f, 1e-3f);
    EXPECT_EQ(samples[0], 0.0f);
    std::vector<float> next(1);
    tone.Read(next);
    // Sample 44,100 falls after 440 whole turns, so about 0 is expected.
    EXPECT_NEAR(next[0], std::sin(2.0 * 3.14159265358979 * 440.0 * 44100 / 44100), 1e-4) << "the phase continues";
}

TEST(CaptureDevicesTest, TheFirstDeviceIsTheDefault)
{
    CaptureDevices devices;
    EXPECT_EQ(devices.Find(""), nullptr);
    devices.Add(std::make_shared<ToneSource>("first", 100.0, 8000));
    devices.Add(std::make_shared<ToneSource>("second", 200.0, 8000));
    EXPECT_EQ(devices.Names(), (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(devices.Find("")->Name(), "first");
    EXPECT_EQ(devices.Find("second")->Name(), "second");
    EXPECT_EQ(devices.Find("none"), nullptr);
}

} // namespace
} // namespace soundkit
