#include "Testing/RecordingGfxDevice/ScopedRecordingGfxDeviceFactory.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

ScopedRecordingGfxDeviceFactory::ScopedRecordingGfxDeviceFactory(RecordingGfxDeviceConfig config) : m_Config(config)
{
    SetGfxDeviceFactory([this](GfxDeviceRenderer renderer) -> std::unique_ptr<GfxDevice> {
        m_Requested.push_back(renderer);
        auto device = std::make_unique<RecordingGfxDevice>(renderer, m_Config, &m_DestroyedCalls);
        m_Device = device.get();
        return device;
    });
}

ScopedRecordingGfxDeviceFactory::~ScopedRecordingGfxDeviceFactory()
{
    // A device it made must not outlive the log it writes into.
    if (GetDevice())
        DestroyGfxDevice();
    SetGfxDeviceFactory({});
}

RecordingGfxDevice* ScopedRecordingGfxDeviceFactory::GetDevice() const
{
    if (!m_Device || !IsGfxDevice() || &GetGfxDevice() != m_Device)
        return nullptr;
    return m_Device;
}
