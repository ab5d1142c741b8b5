#pragma once
// Terrain data assets for the terrain tests: the classes they need, and an asset read from the
// content writer's bytes and checked, as a load leaves it before it wakes.
#include <vector>

#include "Content/TerrainDataWriter.h"
#include "Runtime/Core/Objects/ClassRegistry.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Terrain/TerrainManager.h"
#include "Runtime/Textures/Texture.h"
#include "Testing/TestComponents.h"

inline void RegisterTerrainTestClasses(ClassRegistry& registry)
{
    RegisterMeshClasses(registry);
    RegisterTextureClasses(registry);
    RegisterTerrainClasses(registry);
    // Hears every message, so tests see what users are told.
    RegisterClassCallbacksOf<GeneralHandlerComponent>(registry, &GeneralHandlerComponent::InitializeClass);
}

inline TerrainData* ReadTerrainData(const TerrainDataDescription& description)
{
    TerrainData* asset = CreateObject<TerrainData>(kMemTerrain);
    ReadObjectBytes<ReadTransfer>(*asset, EncodeTerrainData(description));
    return asset;
}

inline TerrainData* LoadTerrainData(const TerrainDataDescription& description)
{
    TerrainData* asset = ReadTerrainData(description);
    asset->CheckConsistency();
    return asset;
}
