#pragma once
// The stored bytes (plain little-endian form) of a terrain data asset, field by field from a
// description, for tests, fuzz seeds and content (no terrain tool exists). The other byte order
// comes from the asset's type tree (SwapStoredByteOrder), as for every content-writer file.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// A stored reference: without a file's identifier mapping, fileID holds the instance identifier.
struct TerrainReference
{
    int32_t fileID = 0;
    int64_t pathID = 0;
};

struct TerrainSplatDescription
{
    TerrainReference texture;
    TerrainReference normalMap;
    std::array<float, 2> tileSize{15.0f, 15.0f};
    std::array<float, 2> tileOffset{0.0f, 0.0f};
    std::array<float, 4> specularMetallic{0.0f, 0.0f, 0.0f, 0.0f};
    float smoothness = 0.0f;
};

struct TerrainDetailPatchDescription
{
    // Centre, then extent.
    std::array<float, 6> bounds{};
    std::vector<uint8_t> layerIndices;
    std::vector<uint8_t> numberOfObjects;
};

struct TerrainDetailPrototypeDescription
{
    TerrainReference prototype;
    TerrainReference prototypeTexture;
    float minWidth = 1.0f;
    float maxWidth = 2.0f;
    float minHeight = 1.0f;
    float maxHeight = 2.0f;
    float noiseSpread = 10.0f;
    float bendFactor = 1.0f;
    std::array<float, 4> healthyColor{67.0f / 255.0f, 249.0f / 255.0f, 42.0f / 255.0f, 1.0f};
    std::array<float, 4> dryColor{205.0f / 255.0f, 188.0f / 255.0f, 26.0f / 255.0f, 1.0f};
    float lightmapFactor = 1.0f;
    int32_t renderMode = 2;
    int32_t usePrototypeMesh = 0;
};

struct TerrainTreeInstanceDescription
{
    std::array<float, 3> position{};
    float widthScale = 1.0f;
    float heightScale = 1.0f;
    float rotation = 0.0f;
    // r, g, b, a.
    std::array<uint8_t, 4> color{255, 255, 255, 255};
    std::array<uint8_t, 4> lightmapColor{255, 255, 255, 255};
    int32_t index = 0;
};

struct TerrainTreePrototypeDescription
{
    TerrainReference prefab;
    float bendFactor = 1.0f;
};

struct TerrainDataDescription
{
    std::string name;

    std::vector<TerrainSplatDescription> splats;
    std::vector<TerrainReference> alphaTextures;
    int32_t alphamapResolution = 512;
    int32_t baseMapResolution = 512;
    int32_t colorSpace = -1;
    bool materialRequiresMetallic = true;
    bool materialRequiresSmoothness = true;

    std::vector<TerrainDetailPatchDescription> patches;
    std::vector<TerrainDetailPrototypeDescription> detailPrototypes;
    int32_t patchCount = 0;
    int32_t patchSamples = 8;
    std::vector<std::array<float, 3>> randomRotations;
    std::array<float, 4> wavingGrassTint{0.7f, 0.6f, 0.5f, 0.0f};
    float wavingGrassStrength = 0.5f;
    float wavingGrassAmount = 0.5f;
    float wavingGrassSpeed = 0.5f;
    std::vector<TerrainTreeInstanceDescription> treeInstances;
    std::vector<TerrainTreePrototypeDescription> treePrototypes;
    std::vector<TerrainReference> preloadTextureAtlasData;

    // Sample (x, z) at x * height + z.
    std::vector<int16_t> heights;
    // Empty lets the loaded asset measure them.
    std::vector<float> precomputedError;
    std::vector<float> minMaxPatchHeights;
    int32_t width = 0;
    int32_t height = 0;
    float thickness = 1.0f;
    int32_t levels = 0;
    std::array<float, 3> scale{1.0f, 1.0f, 1.0f};
};

// A square height field of the levels (16 * 2^levels + 1 samples a side), sample (x, z) given.
void SetTerrainHeights(TerrainDataDescription& description, int32_t levels,
                       const std::function<int16_t(int32_t x, int32_t z)>& sample);

std::vector<uint8_t> EncodeTerrainData(const TerrainDataDescription& description);
