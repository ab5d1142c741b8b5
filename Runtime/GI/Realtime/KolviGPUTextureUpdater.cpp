/*
 * Creates and frees updaters through the kit's global allocator, which therefore has to be set
 * before Create and stay the same until Release.
 */
#include "Runtime/GI/Realtime/KolviGPUTextureUpdater.h"

#include "Host/GIKit/GeoAllocator.h"

KolviGPUTextureUpdater* KolviGPUTextureUpdater::Create(int32_t outputType, int32_t rowPitch, void* outputPointer,
                                                       int32_t width, int32_t height, int32_t colorSpace,
                                                       int32_t fixedValue, int32_t outputIndex)
{
    return gikit::GeoNew<KolviGPUTextureUpdater>(outputType, rowPitch, outputPointer, width, height, colorSpace,
                                                 fixedValue, outputIndex);
}

void KolviGPUTextureUpdater::Release()
{
    // Only the updater goes; the pixels it points at are left alone.
    gikit::GeoDelete(this);
}
