#pragma once
// The kit's handle of one GI output texture: it owns the updater that says where the output is
// written. The allocator is the engine's answer to the kit's texture requests.
#include <cstdint>

#include "Host/GIKit/UpdateManager.h"
#include "Runtime/GI/Realtime/KolviGPUTextureUpdater.h"

class KolviGPUTexture final : public gikit::IGpuTexture
{
public:
    // Null for a null updater (or without memory); the texture owns the updater.
    static KolviGPUTexture* Create(KolviGPUTextureUpdater* updater);
    explicit KolviGPUTexture(KolviGPUTextureUpdater* updater) : m_Updater(updater) {}
    ~KolviGPUTexture() override = default;

    // Releases the updater, then itself.
    void Release() override;
    gikit::IGpuTextureUpdater* GetUpdater() override { return m_Updater; }

private:
    KolviGPUTextureUpdater* m_Updater;
};

class KolviGPUTextureAllocator final : public gikit::IGpuTextureAllocator
{
public:
    // Makes a "Kolvi GI cubemap" of the size to check it can be had ("Error allocating texture for
    // dynamic cubemap." when not), but the kit is handed no texture object, so the cubemap is
    // destroyed again and the answer is null: nothing is left behind that nobody keeps.
    gikit::IGpuTexture* AllocateDynamicCubemap(int32_t size) override;
};
