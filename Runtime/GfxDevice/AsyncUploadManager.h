#pragma once
// The per-frame pass of the asynchronous texture upload pipeline. Texture objects queue their
// uploads here when they land; until then a pass has nothing to upload, and the manager keeps
// the settings of the last pass (the quality level's time slice and staging buffer size).
#include <cstdint>

class GfxDevice;

class AsyncUploadManager
{
public:
    // One pass on the device's thread: uploads ready textures within the time slice
    // (milliseconds) and sizes the staging buffer (megabytes).
    void ScheduleAsyncCommands(GfxDevice& device, int32_t timeSliceMs, int32_t bufferSizeMB);

    int32_t GetTimeSliceMs() const { return m_TimeSliceMs; }
    int32_t GetBufferSizeMB() const { return m_BufferSizeMB; }
    uint64_t GetPassCount() const { return m_PassCount; }

private:
    int32_t m_TimeSliceMs = 0;
    int32_t m_BufferSizeMB = 0;
    uint64_t m_PassCount = 0;
};

AsyncUploadManager& GetAsyncUploadManager();

// Called by the player loop once per frame before the device frame starts, with the current
// quality level's "asyncUploadTimeSlice" (ms) and "asyncUploadBufferSize" (MB): runs the pass
// of GetAsyncUploadManager through the device (GfxDevice::SetAsyncUploadParams). Nothing without
// a device.
void ApplyAsyncUploadSettings(int32_t timeSliceMs, int32_t bufferSizeMB);
