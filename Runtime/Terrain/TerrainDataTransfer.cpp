// The stored form of the terrain data asset and of its four parts, in every transfer kind.
#include <type_traits>

#include "Runtime/Core/GameObjects/GameObject.h"
#include "Runtime/Serialize/ObjectModel/GameObjectTransfer.h"
#include "Runtime/Serialize/ObjectModel/MathTransfers.h"
#include "Runtime/Serialize/ObjectModel/NamedObjectTransfer.h"
#include "Runtime/Serialize/Transfer/AlignedByteArray.h"
#include "Runtime/Serialize/Transfer/ObjectReferenceTraits.h"
#include "Runtime/Serialize/Transfer/ObjectTransfer.h"
#include "Runtime/Terrain/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
// Vectors and colours carry this node flag.
constexpr uint32_t kVectorNodeFlag = 0x200000;
// Each part's node, and so every node below it.
constexpr uint32_t kPartNodeFlag = 1;
} // namespace

// Lays out the terrain data asset field by field, with one template per type serving each kind of
// transfer. Control goes from the asset to its splat, detail and height parts, and from the first
// two on to their prototypes, patches and trees. The order of the calls and the name strings
// together form the stored layout, so moving or renaming a field changes what existing data is
// matched against. Two types carry a version, and values missing from their older form are filled
// in only under CheckedReadTransfer.
KV_IMPLEMENT_OBJECT_TRANSFER(TerrainData)

template <class TransferFunction>
void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", kPartNodeFlag);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", kPartNodeFlag);
    transfer.Transfer(m_Heightmap, "m_Heightmap", kPartNodeFlag);
}

template <class TransferFunction>
void SplatPrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(normalMap, "normalMap");
    transfer.Transfer(tileSize, "tileSize", kVectorNodeFlag);
    transfer.Transfer(tileOffset, "tileOffset", kVectorNodeFlag);
    transfer.Transfer(specularMetallic, "specularMetallic", kVectorNodeFlag);
    transfer.Transfer(smoothness, "smoothness");
}

template <class TransferFunction>
void SplatDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Splats, "m_Splats");
    transfer.Transfer(m_AlphaTextures, "m_AlphaTextures");
    transfer.Transfer(m_AlphamapResolution, "m_AlphamapResolution");
    transfer.Transfer(m_BaseMapResolution, "m_BaseMapResolution");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    transfer.Transfer(m_MaterialRequiresMetallic, "m_MaterialRequiresMetallic");
    transfer.Transfer(m_MaterialRequiresSmoothness, "m_MaterialRequiresSmoothness");
    // Pads after the two material fields, so that whatever is stored after this database starts on
    // an aligned offset.
    transfer.Align();
}

template <class TransferFunction>
void DetailPatch::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(bounds, "bounds");
    // Both byte arrays go through the aligning helper, because a byte array can have a length that
    // would leave the next field unaligned.
    TransferAlignedBytes(transfer, layerIndices, "layerIndices");
    TransferAlignedBytes(transfer, numberOfObjects, "numberOfObjects");
}

template <class TransferFunction>
void DetailPrototype::Transfer(TransferFunction& transfer)
{
    // The version is set before the fields, and the test for version 1 below depends on it. It
    // belongs to this type alone and is separate from the version of DetailDatabase, which also
    // happens to be 2.
    transfer.SetVersion(2);
    transfer.Transfer(prototype, "prototype");
    transfer.Transfer(prototypeTexture, "prototypeTexture");
    transfer.Transfer(minWidth, "minWidth");
    transfer.Transfer(maxWidth, "maxWidth");
    transfer.Transfer(minHeight, "minHeight");
    transfer.Transfer(maxHeight, "maxHeight");
    transfer.Transfer(noiseSpread, "noiseSpread");
    transfer.Transfer(bendFactor, "bendFactor");
    transfer.Transfer(healthyColor, "healthyColor", kVectorNodeFlag);
    transfer.Transfer(dryColor, "dryColor", kVectorNodeFlag);
    transfer.Transfer(lightmapFactor, "lightmapFactor");
    transfer.Transfer(renderMode, "renderMode");
    transfer.Transfer(usePrototypeMesh, "usePrototypeMesh");
    // The first form had no switch: a prototype with a game object was a mesh prototype. On the
    // loading thread the reference is looked up among what the load has read.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        if (transfer.IsVersion(1))
        {
            // By this point prototype has been read, which the lookup needs. The threaded form is
            // asked for only when both flags are set; a load with just one of them resolves the
            // reference the ordinary way.
            const bool threaded = transfer.HasFlag(kTransferFileIdentifiers) && transfer.HasFlag(kTransferLoadingThread);
            // Replaces whatever the transfer left in usePrototypeMesh. A version 1 prototype whose
            // reference resolves gets 1; one with no object, or with an object that can't be
            // found, gets 0 and counts as a texture prototype.
            usePrototypeMesh = ResolveInstanceID(prototype.GetInstanceID(), threaded) ? 1 : 0;
        }
}

template <class TransferFunction>
void TreeInstance::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kVectorNodeFlag);
    transfer.Transfer(widthScale, "widthScale");
    transfer.Transfer(heightScale, "heightScale");
    transfer.Transfer(rotation, "rotation");
    // The two colours here go without kVectorNodeFlag, unlike the colours of DetailPrototype.
    // Adding it would change the node flags of both fields.
    transfer.Transfer(color, "color");
    transfer.Transfer(lightmapColor, "lightmapColor");
    transfer.Transfer(index, "index");
}

template <class TransferFunction>
void TreePrototype::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(prefab, "prefab");
    transfer.Transfer(bendFactor, "bendFactor");
}

template <class TransferFunction>
void TreeDatabase::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_TreeInstances, "m_TreeInstances");
    transfer.Transfer(m_TreePrototypes, "m_TreePrototypes");
}

template <class TransferFunction>
void DetailDatabase::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Patches, "m_Patches");
    transfer.Transfer(m_DetailPrototypes, "m_DetailPrototypes");
    transfer.Transfer(m_PatchCount, "m_PatchCount");
    transfer.Transfer(m_PatchSamples, "m_PatchSamples");
    transfer.Transfer(m_RandomRotations, "m_RandomRotations");
    // This stored name has no m_ prefix, unlike its neighbours. Changing it to match the member
    // would stop it from matching data already stored under this name.
    transfer.Transfer(m_WavingGrassTint, "WavingGrassTint", kVectorNodeFlag);
    transfer.Transfer(m_WavingGrassStrength, "m_WavingGrassStrength");
    transfer.Transfer(m_WavingGrassAmount, "m_WavingGrassAmount");
    transfer.Transfer(m_WavingGrassSpeed, "m_WavingGrassSpeed");
    // Called directly, not through transfer.Transfer, so the tree database gets no node of its
    // own: m_TreeInstances and m_TreePrototypes are stored as fields of this block, between the
    // grass speed and the atlas data. m_TreeDatabase must already exist, since it is used without
    // a null test. The prefab scale setting that follows is written for both versions, so version
    // 1 turns it on and version 2 turns it off again.
    m_TreeDatabase->Transfer(transfer);
    // Trees of the older block were placed without their prefabs' scale.
    if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
        m_TreeDatabase->SetIgnorePrefabScale(transfer.IsVersionAtMost(1));
    transfer.Transfer(m_PreloadTextureAtlasData, "m_PreloadTextureAtlasData");
}

template <class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Heights, "m_Heights");
    // Takes up any odd bytes left by the height samples before the error values begin.
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale", kVectorNodeFlag);
}
