#pragma once
// Makes InitializeGfxDevice create recording devices while it lives, and restores the default
// factory afterwards. Every device it makes has the given configuration.
#include <vector>

#include "Testing/RecordingGfxDevice/RecordingGfxDevice.h"

class ScopedRecordingGfxDeviceFactory
{
public:
    explicit ScopedRecordingGfxDeviceFactory(RecordingGfxDeviceConfig config = {});
    ~ScopedRecordingGfxDeviceFactory();
    ScopedRecordingGfxDeviceFactory(const ScopedRecordingGfxDeviceFactory&) = delete;
    ScopedRecordingGfxDeviceFactory& operator=(const ScopedRecordingGfxDeviceFactory&) = delete;

    // The last device made while it is the main device, else null.
    RecordingGfxDevice* GetDevice() const;
    // The renderer kinds asked for, in order.
    const std::vector<GfxDeviceRenderer>& GetRequestedRenderers() const { return m_Requested; }
    // The calls of the last device made, ending with Destroy, once it has been destroyed.
    const std::vector<RecordedGfxDeviceCall>& GetDestroyedDeviceCalls() const { return m_DestroyedCalls; }

private:
    RecordingGfxDeviceConfig m_Config;
    RecordingGfxDevice* m_Device = nullptr;
    std::vector<GfxDeviceRenderer> m_Requested;
    std::vector<RecordedGfxDeviceCall> m_DestroyedCalls;
};
