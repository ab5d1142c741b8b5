#pragma once
// The sound kit's capture side: a named input device that delivers mono float samples in -1..1
// at its sample rate. This machine has no capture hardware, so devices are sources of our own;
// ToneSource is the generated sine tone the tests record from.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace soundkit {

class CaptureSource
{
public:
    virtual ~CaptureSource() = default;
    virtual const std::string& Name() const = 0;
    virtual int32_t SampleRate() const = 0;
    // Fills the span with the next samples of the input and gives how many were written.
    virtual size_t Read(std::span<float> samples) = 0;
};

// A sine tone of the frequency and amplitude, from phase 0.
class ToneSource final : public CaptureSource
{
public:
    ToneSource(std::string name, double frequency, int32_t sampleRate, float amplitude = 1.0f);
    const std::string& Name() const override { return m_Name; }
    int32_t SampleRate() const override { return m_SampleRate; }
    size_t Read(std::span<float> samples) override;

private:
    std::string m_Name;
    double m_Frequency;
    int32_t m_SampleRate;
    float m_Amplitude;
    uint64_t m_Position = 0;
};

// The capture devices of the process, the first being the default one.
class CaptureDevices
{
public:
    static CaptureDevices& Shared();
    void Add(std::shared_ptr<CaptureSource> source);
    void Clear();
    std::vector<std::string> Names() const;
    size_t Count() const { return m_Sources.size(); }
    // The device at the index in the order added; null past the end.
    std::shared_ptr<CaptureSource> At(size_t index) const
    {
        return index < m_Sources.size() ? m_Sources[index] : nullptr;
    }
    // The named device, or the default one for an empty name; null when there is none.
    std::shared_ptr<CaptureSource> Find(const std::string& name) const;

private:
    std::vector<std::shared_ptr<CaptureSource>> m_Sources;
};

} // namespace soundkit
