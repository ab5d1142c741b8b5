/*
 * Lays out a terrain description as one flat run of bytes. EncodeTerrainData passes a single
 * writer by reference through the Put functions, so the order of the calls is the stored layout:
 * name, splats, details with the trees inside them, then the heightmap. Vectors are preceded by
 * their element count, while fixed-size arrays are written bare. Align is called after runs that
 * may end off a four-byte boundary. SetTerrainHeights is the optional step before encoding that
 * fills the height fields consistently.
 */
#include "Content/TerrainDataWriter.h"

#include "Content/ContentByteWriter.h"

namespace
{
void PutReference(ContentByteWriter& out, const TerrainReference& reference)
{
    out.Put(reference.fileID).Put(reference.pathID);
}

template <size_t kCount>
void PutFloats(ContentByteWriter& out, const std::array<float, kCount>& values)
{
    for (const float value : values)
        out.Put(value);
}

void PutCount(ContentByteWriter& out, size_t count)
{
    // Counts are stored as signed 32-bit numbers, so a container's size must fit in int32_t.
    out.Put(int32_t(count));
}

void PutAlignedBytes(ContentByteWriter& out, const std::vector<uint8_t>& bytes)
{
    PutCount(out, bytes.size());
    out.PutAll(bytes).Align();
}

void PutSplats(ContentByteWriter& out, const TerrainDataDescription& d)
{
    PutCount(out, d.splats.size());
    for (const TerrainSplatDescription& splat : d.splats)
    {
        PutReference(out, splat.texture);
        PutReference(out, splat.normalMap);
        PutFloats(out, splat.tileSize);
        PutFloats(out, splat.tileOffset);
        PutFloats(out, splat.specularMetallic);
        out.Put(splat.smoothness);
    }
    PutCount(out, d.alphaTextures.size());
    for (const TerrainReference& texture : d.alphaTextures)
        PutReference(out, texture);
    out.Put(d.alphamapResolution).Put(d.baseMapResolution).Put(d.colorSpace);
    // Each flag takes one byte, so the pair is followed by Align before the next count.
    out.Put(uint8_t(d.materialRequiresMetallic)).Put(uint8_t(d.materialRequiresSmoothness)).Align();
}

void PutTrees(ContentByteWriter& out, const TerrainDataDescription& d)
{
    PutCount(out, d.treeInstances.size());
    for (const TerrainTreeInstanceDescription& tree : d.treeInstances)
    {
        PutFloats(out, tree.position);
        out.Put(tree.widthScale).Put(tree.heightScale).Put(tree.rotation);
        // Four raw bytes per colour, with no count and no need of padding.
        out.PutBytes(tree.color.data(), 4).PutBytes(tree.lightmapColor.data(), 4);
        out.Put(tree.index);
    }
    PutCount(out, d.treePrototypes.size());
    for (const TerrainTreePrototypeDescription& prototype : d.treePrototypes)
    {
        PutReference(out, prototype.prefab);
        out.Put(prototype.bendFactor);
    }
}

void PutDetails(ContentByteWriter& out, const TerrainDataDescription& d)
{
    PutCount(out, d.patches.size());
    for (const TerrainDetailPatchDescription& patch : d.patches)
    {
        PutFloats(out, patch.bounds);
        PutAlignedBytes(out, patch.layerIndices);
        PutAlignedBytes(out, patch.numberOfObjects);
    }
    PutCount(out, d.detailPrototypes.size());
    for (const TerrainDetailPrototypeDescription& p : d.detailPrototypes)
    {
        PutReference(out, p.prototype);
        PutReference(out, p.prototypeTexture);
        out.Put(p.minWidth).Put(p.maxWidth).Put(p.minHeight).Put(p.maxHeight).Put(p.noiseSpread).Put(p.bendFactor);
        PutFloats(out, p.healthyColor);
        PutFloats(out, p.dryColor);
        out.Put(p.lightmapFactor).Put(p.renderMode).Put(p.usePrototypeMesh);
    }
    // Both values go out as the description holds them; neither is derived from patches.size().
    out.Put(d.patchCount).Put(d.patchSamples);
    PutCount(out, d.randomRotations.size());
    for (const std::array<float, 3>& rotation : d.randomRotations)
        PutFloats(out, rotation);
    PutFloats(out, d.wavingGrassTint);
    out.Put(d.wavingGrassStrength).Put(d.wavingGrassAmount).Put(d.wavingGrassSpeed);
    // The trees sit between the grass settings and the atlas references, so this call can't move
    // out to EncodeTerrainData without changing the layout.
    PutTrees(out, d);
    PutCount(out, d.preloadTextureAtlasData.size());
    for (const TerrainReference& texture : d.preloadTextureAtlasData)
        PutReference(out, texture);
}

void PutHeightmap(ContentByteWriter& out, const TerrainDataDescription& d)
{
    PutCount(out, d.heights.size());
    // A square field has an odd number of 16-bit samples: 17 * 17 = 289 samples take 578 bytes,
    // two past a multiple of four, hence the Align. The float arrays below need none.
    out.PutAll(d.heights).Align();
    PutCount(out, d.precomputedError.size());
    out.PutAll(d.precomputedError);
    PutCount(out, d.minMaxPatchHeights.size());
    out.PutAll(d.minMaxPatchHeights);
    out.Put(d.width).Put(d.height).Put(d.thickness).Put(d.levels);
    PutFloats(out, d.scale);
}
} // namespace

void SetTerrainHeights(TerrainDataDescription& description, int32_t levels,
                       const std::function<int16_t(int32_t x, int32_t z)>& sample)
{
    // Zero levels give 17 samples a side and 5 levels give 513. The int32_t arithmetic holds for
    // levels from 0 to 26.
    const int32_t side = 16 * (1 << levels) + 1;
    description.levels = levels;
    description.width = description.height = side;
    description.heights.assign(size_t(side) * size_t(side), 0);
    // z runs fastest, which matches the x * height + z order of the stored samples because width
    // and height are equal.
    for (int32_t x = 0; x < side; ++x)
        for (int32_t z = 0; z < side; ++z)
            description.heights[size_t(x) * size_t(side) + size_t(z)] = sample(x, z);
}

std::vector<uint8_t> EncodeTerrainData(const TerrainDataDescription& description)
{
    ContentByteWriter out;
    PutCount(out, description.name.size());
    out.PutBytes(description.name.data(), description.name.size()).Align();
    PutSplats(out, description);
    PutDetails(out, description);
    PutHeightmap(out, description);
    return out.Take();
}
