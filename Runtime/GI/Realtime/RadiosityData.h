#pragma once
// The precomputed data of one GI system as the scene GI data store holds it, and the work
// buffers in which its albedo and emission are prepared for the kit. Every pointer is owned by
// the store and null when absent; everything comes from the kit's allocator.
#include <cstdint>

#include "Host/GIKit/MaterialBuffers.h"
#include "Runtime/GI/Realtime/DataFiles/GIDataFiles.h"

struct RadiosityData
{
    gikit::InputWorkspace* inputWorkspace = nullptr;
    GIVisibilityData* visibilityData = nullptr;
    gikit::RadSystemCore* system = nullptr;
    gikit::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    gikit::GeoRGBXTexture* rgbTexture = nullptr;
    GIChartMap* chartMap = nullptr;
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    gikit::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    gikit::AlbedoBuffer* albedoBuffer = nullptr;
    gikit::EmissiveBuffer* emissiveBuffer = nullptr;

    // Each returns its member, first making all five work buffers when it is null; null when
    // they cannot all be made (then none is kept), tried again next time.
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissiveTextureData();
    gikit::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();
    gikit::AlbedoBuffer* GetAlbedoBuffer();
    gikit::EmissiveBuffer* GetEmissiveBuffer();
    uint8_t* PeekAlbedoTextureData() const { return albedoTextureData; }
    uint8_t* PeekEmissiveTextureData() const { return emissiveTextureData; }
    // The core's output size at level 1 (half width, half height); false without a core.
    bool GetTextureSize(int32_t& width, int32_t& height) const;

    // Frees everything in release order and nulls every member.
    void Release();

private:
    bool CreateWorkBuffers();
    void FreeWorkBuffers();
};
