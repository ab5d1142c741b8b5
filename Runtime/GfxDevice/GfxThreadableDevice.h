#pragma once
// The kind of device the real back ends are: one a threaded client could drive from its render
// thread. A shader pass hands such a device its programs with the values it prepared
// (SetShadersThreadable) instead of letting each program apply its own values.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxThreadableDevice : public GfxDevice
{
public:
    using GfxDevice::GfxDevice;

    bool IsThreadable() const final { return true; }
    // The client device calls it with false right after taking thread ownership of the real
    // device it wraps; the real devices have nothing to do then.
    virtual void OnCreatedByClient(bool) {}
    // Only the owning thread calls the device. Acquire makes the API usable on the calling thread
    // (false when it cannot be); release submits the work so far and gives the thread up.
    virtual bool AcquireThreadOwnership() = 0;
    virtual void ReleaseThreadOwnership() = 0;
    // Arrays indexed by shader stage (six entries): binds one program a stage and uploads its
    // prepared values.
    virtual void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                      const uint8_t* const* values) = 0;
};
