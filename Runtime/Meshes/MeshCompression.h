#pragma once
// The compressed form of a mesh's vertex data: each stream quantised into a packed vector with
// the bit counts of the compression level. Normals and tangents keep x and y, with the signs of
// the rest beside them; skin weights are kept in units of 1/31, the last one implied.
//
// CompressedMesh (IsValid: the streams' item counts fit one vertex count) and CompressMesh by the
// level's bit counts (GetMeshCompressionBits, -1 each for no compression) (positions, normals and
// tangents as x, y plus signs, all texture-coordinate channels in one adjusted vector with
// m_UVInfo, colours as floats, the 16-bit indices as integers); CompressSkinWeights keeps weights
// in 31sts with the last implied, for the skin when meshes carry one. CompressedMesh::Decompress
// unpacks every stream into temporaries and checks them first (item counts that fit together, bit
// sizes and data, UV items for the sets m_UVInfo or the older count names, indices below the vertex
// count, a weight walk within the vertices and bone indices); any fault logs "Corrupt compressed
// mesh" and changes nothing. Then the mesh is laid out anew: normals and tangents from x, y and
// their signs, colours as bytes when they lie within 0..1, the skin from the 31sts.
#include <cstdint>

#include "Runtime/Meshes/PackedBitVector.h"

class Mesh;

struct CompressedMesh
{
    PackedBitVector m_Vertices;
    PackedBitVector m_UV;
    PackedBitVector m_Normals;
    PackedBitVector m_NormalSigns;
    PackedBitVector m_Tangents;
    PackedBitVector m_TangentSigns;
    PackedBitVector m_FloatColors;
    PackedBitVector m_Weights;
    PackedBitVector m_BoneIndices;
    PackedBitVector m_Triangles;
    // Per texture-coordinate channel i, 4 bits at bit 4i: 4 when present, plus dimension - 1.
    uint32_t m_UVInfo = 0;

    // Whether the item counts of the vertex streams fit together: positions in threes, normals
    // as two items a vertex with one sign, tangents as two with two signs, colours as four.
    bool IsValid() const;

    // Unpacks the streams into the mesh's vertex data, index buffer and skin. The vectors come
    // from files: counts that do not fit together, short data, bit sizes above 32, indices past
    // the vertices or a skin walk that runs out log "Corrupt compressed mesh", change nothing and
    // answer false.
    bool Decompress(Mesh& mesh) const;
};

// Bits of positions, of normals and tangents, of texture coordinates and of colours.
struct MeshCompressionBits
{
    int32_t positions;
    int32_t normals;
    int32_t uvs;
    int32_t colors;
};

// Levels 1 to 3 ("m_MeshCompression"); level 0 and others are no compression: false, every
// bit count -1.
bool GetMeshCompressionBits(int32_t level, MeshCompressionBits& bits);

void CompressMesh(CompressedMesh& compressed, const Mesh& mesh, const MeshCompressionBits& bits);

struct BoneInfluence
{
    float weight[4];
    int32_t boneIndex[4];
};

// Fills m_Weights and m_BoneIndices from four weights and bones a vertex.
void CompressSkinWeights(CompressedMesh& compressed, const BoneInfluence* skin, uint32_t vertexCount);
