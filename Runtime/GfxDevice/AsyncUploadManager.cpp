#include "Runtime/GfxDevice/AsyncUploadManager.h"

#include "Runtime/GfxDevice/GfxDeviceSetup.h"

void AsyncUploadManager::ScheduleAsyncCommands(GfxDevice&, int32_t timeSliceMs, int32_t bufferSizeMB)
{
    m_TimeSliceMs = timeSliceMs;
    m_BufferSizeMB = bufferSizeMB;
    ++m_PassCount;
}

AsyncUploadManager& GetAsyncUploadManager()
{
    static AsyncUploadManager manager;
    return manager;
}

void ApplyAsyncUploadSettings(int32_t timeSliceMs, int32_t bufferSizeMB)
{
    if (IsGfxDevice())
        GetGfxDevice().SetAsyncUploadParams(timeSliceMs, bufferSizeMB);
}
