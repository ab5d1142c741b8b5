/*
 * Manages one system's work buffers as a set: all five exist, or none. The getters build the set
 * on first use from the loaded system, material data and input workspace. Release lets go of those
 * inputs and the buffers together.
 */
#include "Runtime/GI/Realtime/RadiosityData.h"

#include <cstring>

#include "Host/GIKit/GeoAllocator.h"

namespace
{
// Taking the pointer by reference lets the field itself become null, which the getters read as not
// built.
template <typename T>
void FreeAndClear(T*& block)
{
    gikit::GeoFree(block);
    block = nullptr;
}
} // namespace

bool RadiosityData::GetTextureSize(int32_t& width, int32_t& height) const
{
    return system && gikit::GetTextureSize(system, 1, width, height);
}

void RadiosityData::FreeWorkBuffers()
{
    FreeAndClear(dynamicMaterialWorkspace);
    FreeAndClear(albedoBuffer);
    FreeAndClear(emissiveBuffer);
    FreeAndClear(albedoTextureData);
    FreeAndClear(emissiveTextureData);
}

bool RadiosityData::CreateWorkBuffers()
{
    // A rebuild starts from nothing, so pointers handed out earlier by the getters are invalid
    // after this call.
    FreeWorkBuffers();
    if (!system || !materialData || !inputWorkspace)
        return false;
    const size_t workspaceBytes = gikit::CalcDynamicMaterialWorkspaceSize(materialData, inputWorkspace);
    // A size of zero skips the allocation, leaves the field null and so fails the whole set below.
    if (void* memory = workspaceBytes ? gikit::GeoAlloc(workspaceBytes, 16) : nullptr)
    {
        dynamicMaterialWorkspace = gikit::CreateDynamicMaterialWorkspace(materialData, inputWorkspace, memory);
        // When the kit refuses, the field is null and no longer leads to the block, so it is freed
        // here through the local pointer.
        if (!dynamicMaterialWorkspace)
            gikit::GeoFree(memory);
    }
    const size_t albedoBytes = gikit::CalcAlbedoBufferSize(system);
    if (void* memory = albedoBytes ? gikit::GeoAlloc(albedoBytes, 16) : nullptr)
    {
        albedoBuffer = gikit::CreateAlbedoBuffer(system, memory);
        if (!albedoBuffer)
            gikit::GeoFree(memory);
    }
    const size_t emissiveBytes = gikit::CalcEmissiveBufferSize(system);
    if (void* memory = emissiveBytes ? gikit::GeoAlloc(emissiveBytes, 16) : nullptr)
    {
        emissiveBuffer = gikit::CreateEmissiveBuffer(system, memory);
        if (!emissiveBuffer)
            gikit::GeoFree(memory);
    }
    int32_t width = 0, height = 0;
    if (GetTextureSize(width, height) && width > 0 && height > 0)
    {
        // Widening before the multiplication avoids 32-bit overflow: 32768 * 16384 * 4 is already
        // 2^31. A 512 by 256 image takes 524288 bytes.
        const size_t imageBytes = size_t(width) * size_t(height) * 4;
        albedoTextureData = static_cast<uint8_t*>(gikit::GeoAlloc(imageBytes, 16));
        emissiveTextureData = static_cast<uint8_t*>(gikit::GeoAlloc(imageBytes, 16));
        if (albedoTextureData)
            std::memset(albedoTextureData, 0, imageBytes);
        if (emissiveTextureData)
            std::memset(emissiveTextureData, 0, imageBytes);
    }
    if (dynamicMaterialWorkspace && albedoBuffer && emissiveBuffer && albedoTextureData && emissiveTextureData)
        return true;
    // No getter hands out a part of a failed set.
    FreeWorkBuffers();
    return false;
}

uint8_t* RadiosityData::GetAlbedoTextureData()
{
    // A failed build leaves the field null, so null is returned and the next call tries again.
    if (!albedoTextureData)
        CreateWorkBuffers();
    return albedoTextureData;
}

uint8_t* RadiosityData::GetEmissiveTextureData()
{
    if (!emissiveTextureData)
        CreateWorkBuffers();
    return emissiveTextureData;
}

gikit::DynamicMaterialWorkspace* RadiosityData::GetDynamicMaterialWorkspace()
{
    if (!dynamicMaterialWorkspace)
        CreateWorkBuffers();
    return dynamicMaterialWorkspace;
}

gikit::AlbedoBuffer* RadiosityData::GetAlbedoBuffer()
{
    if (!albedoBuffer)
        CreateWorkBuffers();
    return albedoBuffer;
}

gikit::EmissiveBuffer* RadiosityData::GetEmissiveBuffer()
{
    if (!emissiveBuffer)
        CreateWorkBuffers();
    return emissiveBuffer;
}

void RadiosityData::Release()
{
    ReleaseAndClear(inputWorkspace);
    ReleaseAndClear(visibilityData);
    ReleaseAndClear(system);
    ReleaseAndClear(materialData);
    ReleaseAndClear(rgbTexture);
    ReleaseAndClear(chartMap);
    // The buffers are freed here as well, so a getter called afterwards finds no system and
    // returns null.
    FreeWorkBuffers();
}
