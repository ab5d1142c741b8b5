#include "Runtime/Meshes/MeshCompression.h"

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Weights are quantised to this many units; the last kept weight takes what is left.
constexpr uint32_t kWeightUnits = 31;
} // namespace

bool GetMeshCompressionBits(int32_t level, MeshCompressionBits& bits)
{
    switch (level)
    {
    case 1:
        bits = {20, 8, 16, 8};
        return true;
    case 2:
        bits = {16, 8, 10, 6};
        return true;
    case 3:
        bits = {10, 6, 8, 4};
        return true;
    default:
        return false;
    }
}

void CompressMesh(CompressedMesh& compressed, const Mesh& mesh, const MeshCompressionBits& bits)
{
    const uint32_t n = mesh.GetVertexCount();
    dynamic_array<Vector3f> positions(n, kMemTempAlloc);
    mesh.GetVertices(positions.data());
    PackFloats(compressed.m_Vertices, &positions[0].x, 3, sizeof(Vector3f), int32_t(n), bits.positions, false);

    const std::vector<uint16_t>& indices = mesh.GetIndexBuffer();
    dynamic_array<uint32_t> wideIndices(kMemTempAlloc);
    wideIndices.assign(indices.begin(), indices.end());
    PackInts(compressed.m_Triangles, wideIndices.data(), int32_t(wideIndices.size()));

    compressed.m_UVInfo = 0;
    dynamic_array<float> uvs(kMemTempAlloc);
    for (uint32_t set = 0; set < 4; ++set)
    {
        const uint32_t dimension = mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0 + int32_t(set)).dimension;
        if (!dimension || !n)
            continue;
        compressed.m_UVInfo |= ((dimension - 1) | 4) << (4 * set);
        const size_t first = uvs.size();
        uvs.resize(first + size_t(n) * dimension);
        mesh.GetUVs(set, uvs.data() + first, dimension);
    }
    if (!uvs.empty())
        PackFloats(compressed.m_UV, uvs.data(), int32_t(uvs.size()), 0, 1, bits.uvs, true);

    dynamic_array<float> pairs(size_t(n) * 2, kMemTempAlloc);
    dynamic_array<uint32_t> signs(kMemTempAlloc);
    if (mesh.HasChannel(kShaderChannelNormal) && n)
    {
        dynamic_array<Vector3f> normals(n, kMemTempAlloc);
        mesh.GetNormals(normals.data());
        signs.resize(n);
        for (uint32_t v = 0; v < n; ++v)
        {
            pairs[2 * v] = normals[v].x;
            pairs[2 * v + 1] = normals[v].y;
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Normals, pairs.data(), 2, 8, int32_t(n), bits.normals, false);
        PackInts(compressed.m_NormalSigns, signs.data(), int32_t(n));
    }
    if (mesh.HasChannel(kShaderChannelTangent) && n)
    {
        dynamic_array<Vector4f> tangents(n, kMemTempAlloc);
        mesh.GetTangents(tangents.data());
        signs.resize(size_t(n) * 2);
        for (uint32_t v = 0; v < n; ++v)
        {
            pairs[2 * v] = tangents[v].x;
            pairs[2 * v + 1] = tangents[v].y;
            signs[2 * v] = tangents[v].z > 0.0f ? 1 : 0;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Tangents, pairs.data(), 2, 8, int32_t(n), bits.normals, false);
        PackInts(compressed.m_TangentSigns, signs.data(), int32_t(n) * 2);
    }
    if (mesh.HasChannel(kShaderChannelColor) && n)
    {
        dynamic_array<ColorRGBA32> colors(n, kMemTempAlloc);
        mesh.GetColors32(colors.data());
        dynamic_array<float> floats(size_t(n) * 4, kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            floats[4 * v] = colors[v].r / 255.0f;
            floats[4 * v + 1] = colors[v].g / 255.0f;
            floats[4 * v + 2] = colors[v].b / 255.0f;
            floats[4 * v + 3] = colors[v].a / 255.0f;
        }
        PackFloats(compressed.m_FloatColors, floats.data(), 4, 16, int32_t(n), bits.colors, false);
    }
}

void CompressSkinWeights(CompressedMesh& compressed, const BoneInfluence* skin, uint32_t vertexCount)
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> bones(kMemTempAlloc);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const BoneInfluence& vertex = skin[v];
        // The first weight is always kept, so it is not examined.
        uint32_t last = 0;
        for (uint32_t k = 3; k > 0; --k)
            if (vertex.weight[k] != 0.0f)
            {
                last = k;
                break;
            }
        uint32_t sum = 0;
        uint32_t l = 0;
        for (; l < 3 && l <= last && sum <= kWeightUnits - 1; ++l)
        {
            const uint32_t q = uint32_t(vertex.weight[l] * float(kWeightUnits));
            weights.push_back(q);
            bones.push_back(uint32_t(vertex.boneIndex[l]));
            sum += q;
        }
        if (sum > kWeightUnits - 1)
            continue;
        if (last == 3)
            bones.push_back(uint32_t(vertex.boneIndex[l]));
        else
            weights.back() += kWeightUnits - sum;
    }
    PackInts(compressed.m_Weights, weights.data(), int32_t(weights.size()));
    PackInts(compressed.m_BoneIndices, bones.data(), int32_t(bones.size()));
}
