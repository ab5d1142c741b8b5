#pragma once
// The hilly height field the terrain benchmarks load: broad hills with a finer ripple, read from
// the content writer's bytes and checked as a load leaves it.
#include <cmath>
#include <cstdint>

#include "Content/TerrainDataWriter.h"
#include "Runtime/Serialize/ObjectModel/ObjectModelTestSupport.h"
#include "Runtime/Terrain/TerrainData.h"

inline int16_t BenchmarkHills(int32_t x, int32_t z)
{
    return int16_t(16383.0 + 12000.0 * std::sin(x * 0.013) * std::cos(z * 0.021) +
                   3000.0 * std::sin(x * 0.31 + z * 0.17));
}

inline TerrainData* LoadBenchmarkHills(int32_t levels, float heightScale)
{
    TerrainDataDescription description;
    SetTerrainHeights(description, levels, &BenchmarkHills);
    description.scale = {1.0f, heightScale, 1.0f};
    TerrainData* asset = CreateObject<TerrainData>(kMemTerrain);
    ReadObjectBytes<ReadTransfer>(*asset, EncodeTerrainData(description));
    asset->CheckConsistency();
    return asset;
}
