#pragma once
// GI output in shared atlas textures: each atlas of the scene mapping has one record with three
// textures (irradiance, directional irradiance, directionality), and every system writes its
// outputs straight into its region of them. An atlas lives while a system output writes into it.
#include <atomic>
#include <cstdint>

#include "Host/GIKit/UpdateManager.h"

class GIKitRuntimeManager;

struct GIAtlas
{
    static constexpr int kSlotCount = 3;

    // Instance IDs, 0 for none.
    int32_t textures[kSlotCount] = {0, 0, 0};
    bool uploadPending[kSlotCount] = {false, false, false};
    // System output textures writing into the atlas; the kit's worker destroys systems.
    std::atomic<int32_t> useCount{0};

    // Destroys the textures unless the atlas is still in use (then an error).
    void ReleaseTextures();
};

class AtlasedSystem final : public gikit::CpuSystem
{
public:
    explicit AtlasedSystem(GIKitRuntimeManager& runtime) : m_Runtime(runtime) {}
    ~AtlasedSystem() override;
    gikit::IGpuTexture* CreateOutputTexture(gikit::IGpuTextureAllocator* allocator, int32_t outputIndex,
                                            int32_t format) override;
    void CommitOutputTextures() override;

    GIAtlas* GetAtlas() const { return m_Atlas; }

private:
    GIKitRuntimeManager& m_Runtime;
    GIAtlas* m_Atlas = nullptr;
};
