/*
 * Keeps the Metal device's texture records and sampler states, and translates engine format
 * numbers into Metal pixel formats. Both containers are node based, so a record or sampler handed
 * out stays in place while others are added, until it is removed or its container is cleared. The
 * format functions hold no state. Texture formats and render-texture formats are two separate
 * numberings: 4 is an RGBA8 format in the first and B5G6R5 in the second.
 */
#include "Runtime/GfxDevice/Metal/TexturesMetal.h"

#include <algorithm>
#include <cstdio>

#include "Runtime/GfxDevice/Metal/MetalContext.h"

MetalTextureRecord* MetalTextureTable::Find(TextureID id)
{
    const auto found = m_Records.find(id);
    return found == m_Records.end() ? nullptr : &found->second;
}

void MetalTextureTable::Register(TextureID id, mtl::TextureRef texture, bool external)
{
    // A known identifier keeps its sampler description, so swapping the texture does not lose its
    // filter and wrap settings; external is ignored here.
    if (MetalTextureRecord* record = Find(id))
    {
        record->texture = std::move(texture);
        return;
    }
    MetalTextureRecord& record = m_Records[id];
    record.texture = std::move(texture);
    // Both values leave bit 0 clear: a new record starts with its sampling parameters not yet set.
    record.sampler.flags = external ? 2 : 0;
}

bool MetalTextureTable::Remove(TextureID id)
{
    return m_Records.erase(id) != 0;
}

// The key is all eight bytes, so descriptions that differ only in flags or reserved get separate
// entries with equal sampler settings.
const mtl::SamplerStateRef& MetalSamplerCache::Get(const MetalSamplerDesc& desc)
{
    const auto found = m_Samplers.find(desc);
    if (found != m_Samplers.end())
        return found->second;
    mtl::SamplerDescriptor descriptor;
    const bool linear = desc.filter != 0;
    descriptor.minFilter = linear ? mtl::kSamplerMinMagFilterLinear : mtl::kSamplerMinMagFilterNearest;
    descriptor.magFilter = descriptor.minFilter;
    // Filters 0 and 1 both take the nearest mip level; only 2 blends between levels.
    descriptor.mipFilter = desc.filter == 2 ? mtl::kSamplerMipFilterLinear : mtl::kSamplerMipFilterNearest;
    // Zero leaves the descriptor's default in place, and larger requests are capped at Metal's
    // limit: 32 becomes 16.
    if (desc.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<uint32_t>(desc.anisotropy, 16);
    const mtl::SamplerAddressMode address =
        desc.wrap == 0 ? mtl::kSamplerAddressModeRepeat : mtl::kSamplerAddressModeClampToEdge;
    descriptor.rAddressMode = descriptor.sAddressMode = descriptor.tAddressMode = address;
    // Two byte-sized values need at most 22 characters and the terminator, so the label is never
    // cut. Anisotropy is not part of it, so samplers differing only there share a label.
    char label[48];
    std::snprintf(label, sizeof(label), "Sampler_flt%i_wrap%i", desc.filter, desc.wrap);
    descriptor.label = label;
    mtl::SamplerStateRef sampler;
    if (const mtl::DeviceRef& device = GetMetalContext().device)
        sampler = device->NewSamplerState(descriptor);
    return m_Samplers.emplace(desc, std::move(sampler)).first->second;
}

// The upload format differs from the argument where Metal gets another layout: 2 must be converted
// to 13, and 3, 5 and 8 to 4. Format 5 with sRGB thus gives RGBA8Unorm_sRGB and upload format 4.
MetalTextureFormat MetalPixelFormatForTexture(int32_t format, bool sRGB)
{
    using namespace mtl;
    // Formats that do not go through pick ignore the sRGB flag.
    const auto pick = [sRGB](PixelFormat linear, PixelFormat srgb) { return sRGB ? srgb : linear; };
    switch (format)
    {
    case 1: return {kPixelFormatA8Unorm, 1};
    case 2: return {kPixelFormatABGR4Unorm, 13};
    case 3:
    case 5:
    case 8: return {pick(kPixelFormatRGBA8Unorm, kPixelFormatRGBA8Unorm_sRGB), 4};
    case 4: return {pick(kPixelFormatRGBA8Unorm, kPixelFormatRGBA8Unorm_sRGB), 4};
    case 6: return {kPixelFormatRGBA32Float, 6};
    case 20: return {kPixelFormatRGBA32Float, 20};
    case 7: return {kPixelFormatB5G6R5Unorm, 7};
    case 9: return {kPixelFormatR16Unorm, 9};
    case 13: return {kPixelFormatABGR4Unorm, 13};
    case 14: return {pick(kPixelFormatBGRA8Unorm, kPixelFormatBGRA8Unorm_sRGB), 14};
    case 15: return {kPixelFormatR16Float, 15};
    case 16: return {kPixelFormatRG16Float, 16};
    case 17: return {kPixelFormatRGBA16Float, 17};
    case 18: return {kPixelFormatR32Float, 18};
    case 19: return {kPixelFormatRG32Float, 19};
    case 30: return {pick(kPixelFormatPVRTC_RGB_2BPP, kPixelFormatPVRTC_RGB_2BPP_sRGB), 30};
    case 31: return {pick(kPixelFormatPVRTC_RGBA_2BPP, kPixelFormatPVRTC_RGBA_2BPP_sRGB), 31};
    case 32: return {pick(kPixelFormatPVRTC_RGB_4BPP, kPixelFormatPVRTC_RGB_4BPP_sRGB), 32};
    case 33: return {pick(kPixelFormatPVRTC_RGBA_4BPP, kPixelFormatPVRTC_RGBA_4BPP_sRGB), 33};
    case 41: return {kPixelFormatEAC_R11Unorm, 41};
    case 42: return {kPixelFormatEAC_R11Snorm, 42};
    case 43: return {kPixelFormatEAC_RG11Unorm, 43};
    case 44: return {kPixelFormatEAC_RG11Snorm, 44};
    case 45: return {pick(kPixelFormatETC2_RGB8, kPixelFormatETC2_RGB8_sRGB), 45};
    case 46: return {pick(kPixelFormatETC2_RGB8A1, kPixelFormatETC2_RGB8A1_sRGB), 46};
    case 47: return {pick(kPixelFormatEAC_RGBA8, kPixelFormatEAC_RGBA8_sRGB), 47};
    default: break;
    }
    // Two runs of six numbers, 48 to 53 and 54 to 59, share the same block sizes. Format 57 gives
    // (57 - 48) % 6 = 3, the 8x8 block. Both tables must keep this order.
    if (format >= 48 && format <= 59)
    {
        constexpr PixelFormat kLinear[] = {kPixelFormatASTC_4x4_LDR, kPixelFormatASTC_5x5_LDR,
                                           kPixelFormatASTC_6x6_LDR, kPixelFormatASTC_8x8_LDR,
                                           kPixelFormatASTC_10x10_LDR, kPixelFormatASTC_12x12_LDR};
        constexpr PixelFormat kSRGB[] = {kPixelFormatASTC_4x4_sRGB, kPixelFormatASTC_5x5_sRGB,
                                         kPixelFormatASTC_6x6_sRGB, kPixelFormatASTC_8x8_sRGB,
                                         kPixelFormatASTC_10x10_sRGB, kPixelFormatASTC_12x12_sRGB};
        const int index = (format - 48) % 6;
        return {sRGB ? kSRGB[index] : kLinear[index], format};
    }
    return {kPixelFormatInvalid, format};
}

// The sRGB flag matters for 0, 7, 16 and 20 only; a number without a case gives the invalid
// format.
mtl::PixelFormat MetalPixelFormatForRenderTexture(int32_t format, bool sRGB)
{
    using namespace mtl;
    switch (format)
    {
    case 0:
    case 20: return sRGB ? kPixelFormatBGRA8Unorm_sRGB : kPixelFormatBGRA8Unorm;
    case 2: return kPixelFormatRGBA16Float;
    case 4: return kPixelFormatB5G6R5Unorm;
    case 5: return kPixelFormatABGR4Unorm;
    case 6: return kPixelFormatA1BGR5Unorm;
    case 7: return sRGB ? kPixelFormatRGBA8Unorm_sRGB : kPixelFormatRGBA8Unorm;
    case 8: return kPixelFormatRGB10A2Unorm;
    case 9: return kPixelFormatRG11B10Float;
    case 11: return kPixelFormatRGBA32Float;
    case 12: return kPixelFormatRG32Float;
    case 13: return kPixelFormatRG16Float;
    case 14: return kPixelFormatR32Float;
    case 15: return kPixelFormatR16Float;
    case 16: return sRGB ? kPixelFormatR8Unorm_sRGB : kPixelFormatR8Unorm;
    case 17: return kPixelFormatRGBA32Uint;
    case 18: return kPixelFormatRG32Uint;
    case 19: return kPixelFormatR32Uint;
    default: return kPixelFormatInvalid;
    }
}

// The results are numbers of MetalPixelFormatForTexture, not of the render-texture list. The sRGB
// and linear forms read back alike, and whatever has no case is read as 14, the BGRA8 layout.
int32_t MetalReadbackFormat(mtl::PixelFormat format)
{
    switch (format)
    {
    case mtl::kPixelFormatRGBA8Unorm:
    case mtl::kPixelFormatRGBA8Unorm_sRGB: return 4;
    case mtl::kPixelFormatRGBA16Float: return 17;
    case mtl::kPixelFormatRGBA32Float: return 20;
    default: return 14;
    }
}

// The cube flag changes the answer only for 32 and 33, the 4-bit PVRTC formats.
int32_t MetalMinimumTextureSize(int32_t format, bool cube)
{
    if (format == 30 || format == 31)
        return 16;
    if (format == 32 || format == 33)
        return cube ? 16 : 8;
    if ((format >= 10 && format <= 12) || (format >= 34 && format <= 36) || (format >= 41 && format <= 47))
        return 4;
    return 1;
}

int32_t MetalUploadLevelCount(int32_t format, int32_t mipCount, bool cube)
{
    // Counts the levels from the minimum side down to 1. The first of them is still made and the
    // rest are dropped: a minimum of 4 counts 4, 2, 1, so a 10-level chain from 512 keeps 8 levels
    // and ends at side 4.
    int32_t squareLevels = 1;
    for (int32_t side = MetalMinimumTextureSize(format, cube); side > 1; side >>= 1)
        ++squareLevels;
    // At least one level is made, even when the chain is shorter than the part to drop.
    return mipCount > squareLevels - 1 ? mipCount - (squareLevels - 1) : 1;
}
