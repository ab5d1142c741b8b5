/*
 * Ties an updater's lifetime to its texture handle, and answers cubemap requests by trying out the
 * size and returning null either way.
 */
#include "Runtime/GI/Realtime/KolviGPUTexture.h"

#include "Host/GIKit/GeoAllocator.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GI/Realtime/GITextures.h"
#include "Runtime/Textures/Cubemap.h"

KolviGPUTexture* KolviGPUTexture::Create(KolviGPUTextureUpdater* updater)
{
    return updater ? gikit::GeoNew<KolviGPUTexture>(updater) : nullptr;
}

void KolviGPUTexture::Release()
{
    if (m_Updater)
        m_Updater->Release();
    // No member may be touched after GeoDelete, so the updater is dealt with first.
    m_Updater = nullptr;
    gikit::GeoDelete(this);
}

gikit::IGpuTexture* KolviGPUTextureAllocator::AllocateDynamicCubemap(int32_t size)
{
    Cubemap* cubemap = CreateGICubemapTexture(size, true);
    if (!cubemap)
        KV_LOG_ERROR("Error allocating texture for dynamic cubemap.");
    else
        Object::DestroySingle(cubemap);
    return nullptr;
}
