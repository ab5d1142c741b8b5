/*
 * Generates a sine tone as a capture input and keeps an ordered list of inputs to look up by name.
 * The tone derives its samples from a running count, so one read continues the phase of the last.
 */
#include "Host/SoundKit/CaptureDevice.h"

#include <cmath>
#include <numbers>

namespace soundkit {

ToneSource::ToneSource(std::string name, double frequency, int32_t sampleRate, float amplitude)
    : m_Name(std::move(name)), m_Frequency(frequency), m_SampleRate(sampleRate), m_Amplitude(amplitude)
{
}

size_t ToneSource::Read(std::span<float> samples)
{
    // Radians per sample: 440 Hz at 44,100 samples a second gives about 0.0627.
    const double step = 2.0 * std::numbers::pi * m_Frequency / m_SampleRate;
    for (float& sample : samples)
        sample = m_Amplitude * float(std::sin(step * double(m_Position++)));
    return samples.size();
}

CaptureDevices& CaptureDevices::Shared()
{
    static CaptureDevices devices;
    return devices;
}

void CaptureDevices::Add(std::shared_ptr<CaptureSource> source)
{
    m_Sources.push_back(std::move(source));
}

void CaptureDevices::Clear()
{
    m_Sources.clear();
}

std::vector<std::string> CaptureDevices::Names() const
{
    std::vector<std::string> names;
    for (const auto& source : m_Sources)
        names.push_back(source->Name());
    return names;
}

std::shared_ptr<CaptureSource> CaptureDevices::Find(const std::string& name) const
{
    // An empty name matches whatever comes first; of two sources with one name, the earlier added
    // wins.
    for (const auto& source : m_Sources)
        if (name.empty() || source->Name() == name)
            return source;
    return nullptr;
}

} // namespace soundkit
