/*
 * Packs a mesh's vertex channels, indices and skin weights into bit streams of reduced precision,
 * and rebuilds a mesh from them. CompressMesh and CompressSkinWeights fill separate streams of a
 * CompressedMesh. Decompress goes the other way through Unpack, which decodes into an
 * UnpackedMesh, so the target mesh is written only after every stream has passed. Both directions
 * rely on the same conventions and must change together: UV sets lie one after another, directions
 * keep x, y and a sign for z, and weights count in 31sts.
 */
#include "Runtime/Meshes/MeshCompression.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Core/Math/Gradient.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
// Weights are quantised to this many units; the last kept weight takes what is left.
constexpr uint32_t kWeightUnits = 31;
// Indices of zero width are all vertex 0 and take no bytes, so only their count bounds them.
constexpr uint64_t kMaxZeroWidthIndices = 3ull * Mesh::kMaxVertexCount;
} // namespace

// Turns a level from 1 to 3 into bit widths; no width grows from one level to the next, the first
// going 20, 16, 10. Any other level, 0 included, returns false and leaves every width at -1, so
// the widths are usable only after a true result.
bool GetMeshCompressionBits(int32_t level, MeshCompressionBits& bits)
{
    bits = {-1, -1, -1, -1};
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
    // The vertex count has no field of its own: Unpack recovers it as m_NumItems / 3.
    PackFloats(compressed.m_Vertices, &positions[0].x, 3, sizeof(Vector3f), int32_t(n), bits.positions, false);

    const std::vector<uint16_t>& indices = mesh.GetIndexBuffer();
    compressed.m_Triangles.PackInts(indices.data(), int32_t(indices.size()));

    compressed.m_UVInfo = 0;
    dynamic_array<float> uvs(kMemTempAlloc);
    for (uint32_t set = 0; set < 4; ++set)
    {
        // Dimension 0 means the mesh lacks this set; its four bits in m_UVInfo then stay 0.
        const uint32_t dimension = mesh.GetVertexData().GetChannel(kShaderChannelTexCoord0 + int32_t(set)).dimension;
        if (!dimension || !n)
            continue;
        // Each set owns four bits: bit 2 marks it present and the low two hold the dimension minus
        // 1. A two-dimensional set 0 and a three-dimensional set 1 give 5 and 6 << 4, together
        // 0x65.
        compressed.m_UVInfo |= ((dimension - 1) | 4) << (4 * set);
        const size_t first = uvs.size();
        // Sets are appended without padding, so the reader has to visit them in the same order and
        // add up n * dimension to find where each begins.
        uvs.resize(first + size_t(n) * dimension);
        mesh.GetUVs(set, uvs.data() + first, dimension);
    }
    if (!uvs.empty())
        PackFloats(compressed.m_UV, uvs.data(), int32_t(uvs.size()), 0, 1, bits.uvs, true);

    // Scratch space used by normals and then tangents; each block packs its pairs before the next
    // overwrites them.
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
            // The size of z is dropped, since the reader derives it from unit length: (0.6, 0,
            // -0.8) is stored as 0.6, 0 and sign 0. A z of exactly 0 gets sign 0 as well.
            signs[v] = normals[v].z > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Normals, pairs.data(), 2, 8, int32_t(n), bits.normals, false);
        compressed.m_NormalSigns.PackInts(signs.data(), int32_t(n));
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
            // Two flags per tangent, z and then w, which the reader walks with a stride of 2. Only
            // the sign of w is kept, so it comes back as 1 or -1, and 0 becomes -1.
            signs[2 * v] = tangents[v].z > 0.0f ? 1 : 0;
            signs[2 * v + 1] = tangents[v].w > 0.0f ? 1 : 0;
        }
        PackFloats(compressed.m_Tangents, pairs.data(), 2, 8, int32_t(n), bits.normals, false);
        compressed.m_TangentSigns.PackInts(signs.data(), int32_t(n) * 2);
    }
    if (mesh.HasChannel(kShaderChannelColor) && n)
    {
        dynamic_array<ColorRGBA32> colors(n, kMemTempAlloc);
        mesh.GetColors32(colors.data());
        dynamic_array<float> floats(size_t(n) * 4, kMemTempAlloc);
        for (uint32_t v = 0; v < n; ++v)
        {
            // Byte colours become fractions from 0 to 1, the range by which Unpack later
            // recognises a stream that can return to byte format.
            floats[4 * v] = colors[v].r / 255.0f;
            floats[4 * v + 1] = colors[v].g / 255.0f;
            floats[4 * v + 2] = colors[v].b / 255.0f;
            floats[4 * v + 3] = colors[v].a / 255.0f;
        }
        PackFloats(compressed.m_FloatColors, floats.data(), 4, 16, int32_t(n), bits.colors, false);
    }
}

// Writes a varying number of weights per vertex and no count. A vertex ends where its weights add
// up to 31, or after its third weight, when the rest belongs to a fourth bone. UnpackSkin finds
// the next vertex by this rule alone, so a vertex that stops earlier must total 31, or all
// vertices after it shift.
void CompressSkinWeights(CompressedMesh& compressed, const BoneInfluence* skin, uint32_t vertexCount)
{
    dynamic_array<uint32_t> weights(kMemTempAlloc);
    dynamic_array<uint32_t> bones(kMemTempAlloc);
    for (uint32_t v = 0; v < vertexCount; ++v)
    {
        const BoneInfluence& vertex = skin[v];
        // The first weight is always kept, so it is not examined.
        uint32_t last = 0;
        // Searching from the back keeps a zero that lies between used slots: 0.5, 0, 0.5, 0 gives
        // last = 2, and the zero is written with its bone so that later weights keep their slots.
        for (uint32_t k = 3; k > 0; --k)
            if (vertex.weight[k] != 0.0f)
            {
                last = k;
                break;
            }
        uint32_t sum = 0;
        uint32_t l = 0;
        // Ends early once sum reaches 31, as nothing is left for further bones: 1, 0, 0, 0 writes
        // the single weight 31.
        for (; l < 3 && l <= last && sum <= kWeightUnits - 1; ++l)
        {
            // The cast rounds down, so the sum often falls short of 31; the shortfall is given out
            // below.
            const uint32_t q = uint32_t(vertex.weight[l] * float(kWeightUnits));
            weights.push_back(q);
            bones.push_back(uint32_t(vertex.boneIndex[l]));
            sum += q;
        }
        if (sum > kWeightUnits - 1)
            continue;
        // With last == 3, three weights are written and l is 3. The fourth bone gets an index but
        // no weight: 0.4, 0.3, 0.2, 0.1 writes 12, 9, 6, and the reader gives the fourth 31 - 27 =
        // 4. Otherwise the last weight written takes the shortfall: 0.5, 0.5 writes 15 and 16. A
        // vertex whose weights are all zero thus ends up wholly on its first bone.
        if (last == 3)
            bones.push_back(uint32_t(vertex.boneIndex[l]));
        else
            weights.back() += kWeightUnits - sum;
    }
    compressed.m_Weights.PackInts(weights.data(), int32_t(weights.size()));
    compressed.m_BoneIndices.PackInts(bones.data(), int32_t(bones.size()));
}

namespace
{
// The streams of a compressed mesh, unpacked and checked before the mesh is touched.
struct UnpackedMesh
{
    uint32_t vertexCount = 0;
    uint32_t channels = 0;
    ChannelFormats formats = DefaultChannelFormats();
    std::vector<uint16_t> indices;
    std::vector<Vector3f> positions;
    std::vector<float> uvs[4];
    std::vector<Vector3f> normals;
    std::vector<Vector4f> tangents;
    std::vector<float> colors;
    std::vector<BoneInfluence> skin;
};

// Room is made only for items the packed bits hold, and at most maxItems of them: a stream of
// zero width holds any count in no bytes.
bool UnpackInto(const PackedBitVector& vector, uint64_t maxItems, std::vector<uint32_t>& out)
{
    if (vector.m_NumItems > maxItems || !vector.HoldsAllItems())
        return false;
    out.resize(vector.m_NumItems);
    return !vector.m_NumItems || vector.UnpackInts(out.data());
}

// x and y of unit directions with the sign of z: z from the length, or on the circle when x and y
// are too long for one.
bool UnpackDirections(const PackedBitVector& pairs, const std::vector<uint32_t>& signs, uint32_t signStride,
                      uint32_t count, std::vector<Vector3f>& out)
{
    std::vector<float> xy(size_t(count) * 2);
    // Unpacks every pair in the stream, so the caller must know that there are exactly count of
    // them, or xy would be too small. Unpack has this from IsValid.
    if (!UnpackFloats(pairs, xy.data(), 2, 2 * sizeof(float)))
        return false;
    out.resize(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        float x = xy[2 * i], y = xy[2 * i + 1];
        // For x = 0.6 and y = 0, zz is 0.64 and z is 0.8. Rounding can push a pair outside the
        // circle: 0.8 and 0.61 give zz = -0.0121, and dividing by the length, about 1.006,
        // restores unit length with z at 0.
        const float zz = 1.0f - x * x - y * y;
        float z = 0.0f;
        if (zz >= 0.0f)
            z = std::sqrt(zz);
        else if (const float length = std::sqrt(x * x + y * y); length > 0.0f)
        {
            x /= length;
            y /= length;
        }
        // The stride is 1 for normals and 2 for tangents, where it steps over the flag for w.
        out[i] = Vector3f(x, y, signs[size_t(i) * signStride] == 0 ? -z : z);
    }
    return true;
}

// Weights in 31sts, vertex after vertex, with the last of three implied; false when the walk
// passes the vertices or the bone indices.
bool UnpackSkin(const std::vector<uint32_t>& weights, const std::vector<uint32_t>& bones, uint32_t vertexCount,
                std::vector<BoneInfluence>& skin)
{
    skin.assign(vertexCount, BoneInfluence{});
    size_t vertex = 0, bone = 0;
    uint32_t slot = 0, total = 0;
    for (const uint32_t weight : weights)
    {
        // Tested before either array is indexed, since both positions depend on the values read so
        // far.
        if (vertex >= vertexCount || bone >= bones.size())
            return false;
        BoneInfluence& influence = skin[vertex];
        influence.weight[slot] = float(weight) / float(kWeightUnits);
        influence.boneIndex[slot] = int32_t(bones[bone]);
        total += weight;
        // A third weight that leaves the total below 31 implies a fourth: 12, 9, 6 make 27, so
        // slot 3 gets 4/31. This one weight uses up two bone indices, hence the step of 2.
        if (total < kWeightUnits && slot == 2)
        {
            if (bone + 1 >= bones.size())
                return false;
            influence.weight[3] = float(kWeightUnits - total) / float(kWeightUnits);
            influence.boneIndex[3] = int32_t(bones[bone + 1]);
            bone += 2;
        }
        else if (total < kWeightUnits)
        {
            // The vertex continues in its next slot. Slot stays at 2 or below, because a third
            // weight completes the vertex in one of the other two branches.
            ++slot;
            ++bone;
            continue;
        }
        else
            ++bone;
        // The vertex is complete; the slots not reached stay weight 0 on bone 0.
        ++vertex;
        slot = 0;
        total = 0;
    }
    return true;
}

bool Unpack(const CompressedMesh& compressed, UnpackedMesh& out)
{
    const uint32_t n = compressed.m_Vertices.m_NumItems / 3;
    out.vertexCount = n;
    // IsValid ties the normal, tangent, sign and colour counts to n, which lets the code below
    // index those streams by vertex.
    if (!compressed.IsValid() || n > Mesh::kMaxVertexCount)
        return false;

    std::vector<uint32_t> triangles;
    if (!UnpackInto(compressed.m_Triangles, compressed.m_Triangles.m_BitSize ? UINT32_MAX : kMaxZeroWidthIndices, triangles))
        return false;
    out.indices.resize(triangles.size());
    for (size_t i = 0; i < triangles.size(); ++i)
    {
        // Checked before the narrowing to 16 bits, which could turn a bad index into a different
        // one that looks valid. With no vertices, any index fails the mesh.
        if (triangles[i] >= n)
            return false;
        out.indices[i] = uint16_t(triangles[i]);
    }

    if (n)
    {
        out.channels |= ChannelBit(kShaderChannelVertex);
        out.positions.resize(n);
        if (!UnpackFloats(compressed.m_Vertices, &out.positions[0].x, 3, sizeof(Vector3f)))
            return false;
    }

    // Texture coordinates: sets and dimensions from m_UVInfo, or for older data one or two
    // two-dimensional sets by the item count.
    uint32_t dimensions[4] = {};
    // An m_UVInfo of 0x65 gives dimensions 2 and 3 for the first two sets and leaves the others at
    // 0. Without it, 100 vertices and 400 items mean two sets; any other nonzero count is taken as
    // one set.
    if (compressed.m_UVInfo)
        for (uint32_t set = 0; set < 4; ++set)
        {
            const uint32_t field = (compressed.m_UVInfo >> (4 * set)) & 0xFu;
            if (field & 4u)
                dimensions[set] = (field & 3u) + 1;
        }
    else if (compressed.m_UV.m_NumItems)
    {
        dimensions[0] = 2;
        if (compressed.m_UV.m_NumItems == 4ull * n)
            dimensions[1] = 2;
    }
    // Position of the current set in the shared stream. With n = 100 and dimensions 2 and 3 the
    // sets start at items 0 and 200 and need 500 in total; a shorter stream fails before its
    // missing items are read.
    uint64_t uvOffset = 0;
    for (uint32_t set = 0; set < 4; ++set)
    {
        if (!dimensions[set])
            continue;
        const int32_t channel = kShaderChannelTexCoord0 + int32_t(set);
        out.channels |= ChannelBit(channel);
        out.formats[channel] = {kChannelFormatFloat, uint8_t(dimensions[set])};
        if (uvOffset + uint64_t(n) * dimensions[set] > compressed.m_UV.m_NumItems)
            return false;
        out.uvs[set].resize(size_t(n) * dimensions[set]);
        if (n && !UnpackFloats(compressed.m_UV, out.uvs[set].data(), int32_t(dimensions[set]),
                               int32_t(dimensions[set] * sizeof(float)), int32_t(uvOffset), int32_t(n)))
            return false;
        uvOffset += uint64_t(n) * dimensions[set];
    }

    if (compressed.m_Normals.m_NumItems)
    {
        out.channels |= ChannelBit(kShaderChannelNormal);
        std::vector<uint32_t> signs;
        if (n && (!UnpackInto(compressed.m_NormalSigns, n, signs) ||
                  !UnpackDirections(compressed.m_Normals, signs, 1, n, out.normals)))
            return false;
    }
    if (compressed.m_Tangents.m_NumItems)
    {
        out.channels |= ChannelBit(kShaderChannelTangent);
        std::vector<uint32_t> signs;
        std::vector<Vector3f> directions;
        // IsValid has fixed the sign count at 2 * n, so both signs[2 * i] and signs[2 * i + 1]
        // exist for each vertex.
        if (n && (!UnpackInto(compressed.m_TangentSigns, 2ull * n, signs) ||
                  !UnpackDirections(compressed.m_Tangents, signs, 2, n, directions)))
            return false;
        out.tangents.resize(directions.size());
        for (size_t i = 0; i < directions.size(); ++i)
            out.tangents[i] = Vector4f(directions[i].x, directions[i].y, directions[i].z, signs[2 * i + 1] ? 1.0f : -1.0f);
    }
    if (compressed.m_FloatColors.m_NumItems)
    {
        out.channels |= ChannelBit(kShaderChannelColor);
        const float start = compressed.m_FloatColors.m_Start, range = compressed.m_FloatColors.m_Range;
        // The stored range alone decides the format. Start 0.2 with range 0.7 fits between 0 and 1
        // and becomes byte colours; start 0 with range 1.5 stays float, which preserves the values
        // above 1.
        out.formats[kShaderChannelColor] = {start >= 0.0f && start + range <= 1.0f ? kChannelFormatColor
                                                                                     : kChannelFormatFloat,
                                            4};
        out.colors.resize(size_t(n) * 4);
        if (n && !UnpackFloats(compressed.m_FloatColors, out.colors.data(), 4, 4 * sizeof(float)))
            return false;
    }
    // Without weights the skin stays empty, and Decompress then replaces the mesh's old skin with
    // that empty one.
    if (compressed.m_Weights.m_NumItems)
    {
        std::vector<uint32_t> weights, bones;
        // The limits follow from the packing: a vertex has at most three written weights and four
        // bone indices.
        if (!UnpackInto(compressed.m_Weights, 3ull * n, weights) ||
            !UnpackInto(compressed.m_BoneIndices, 4ull * n, bones) ||
            !UnpackSkin(weights, bones, n, out.skin))
            return false;
    }
    return true;
}
} // namespace

// Compares item counts only and reads no packed data. For 100 vertices it wants 300 position
// items, and, where present, 200 normal items with 100 signs, 200 tangent items with 200 signs and
// 400 colour items. Triangles, UVs and skin weights are checked in Unpack.
bool CompressedMesh::IsValid() const
{
    const uint64_t n = m_Vertices.m_NumItems / 3;
    if (m_Vertices.m_NumItems % 3)
        return false;
    if (m_Normals.m_NumItems && (m_Normals.m_NumItems != 2 * n || m_NormalSigns.m_NumItems != n))
        return false;
    if (m_Tangents.m_NumItems && (m_Tangents.m_NumItems != 2 * n || m_TangentSigns.m_NumItems != 2 * n))
        return false;
    return !m_FloatColors.m_NumItems || m_FloatColors.m_NumItems == 4 * n;
}

// Replaces the mesh's indices, skin and vertex data with the unpacked ones. On corrupt input it
// logs, returns false and leaves the mesh as it was.
bool CompressedMesh::Decompress(Mesh& mesh) const
{
    UnpackedMesh unpacked;
    if (!Unpack(*this, unpacked))
    {
        KV_LOG_ERROR("Corrupt compressed mesh");
        return false;
    }
    const uint32_t n = unpacked.vertexCount;
    // Comes before the first write through m_SharedData, so that the new indices and skin do not
    // reach another mesh holding the same data.
    mesh.UnshareMeshData();
    mesh.m_SharedData->indexBuffer = std::move(unpacked.indices);
    // The skin first, so the layout takes the skinned stream split.
    mesh.m_SharedData->skin = std::move(unpacked.skin);
    mesh.ClearSkinCaches();
    // Starting from empty vertex data leaves ResizeVertices no old channels to carry over.
    mesh.EditVertexData() = VertexData{};
    mesh.ResizeVertices(n, unpacked.channels, unpacked.channels, unpacked.formats);
    // The colours below are written in r, g, b, a order, so a flag left from the previous contents
    // would misdescribe them.
    mesh.m_StateFlags &= uint8_t(~Mesh::kColorsInDeviceOrder);
    if (n)
    {
        mesh.CopyChannelIn(kShaderChannelVertex, unpacked.formats[kShaderChannelVertex], unpacked.positions.data());
        for (uint32_t set = 0; set < 4; ++set)
        {
            const int32_t channel = kShaderChannelTexCoord0 + int32_t(set);
            if (unpacked.channels & ChannelBit(channel))
                mesh.CopyChannelIn(channel, unpacked.formats[channel], unpacked.uvs[set].data());
        }
        if (unpacked.channels & ChannelBit(kShaderChannelNormal))
            mesh.CopyChannelIn(kShaderChannelNormal, unpacked.formats[kShaderChannelNormal], unpacked.normals.data());
        if (unpacked.channels & ChannelBit(kShaderChannelTangent))
            mesh.CopyChannelIn(kShaderChannelTangent, unpacked.formats[kShaderChannelTangent],
                               unpacked.tangents.data());
        if (unpacked.channels & ChannelBit(kShaderChannelColor))
        {
            // The source array must match the format the channel was laid out with: bytes for the
            // colour format, floats for the other.
            if (unpacked.formats[kShaderChannelColor].format == kChannelFormatColor)
            {
                std::vector<uint8_t> bytes(unpacked.colors.size());
                for (size_t i = 0; i < bytes.size(); ++i)
                    bytes[i] = ColorChannelToByte(unpacked.colors[i]);
                mesh.CopyChannelIn(kShaderChannelColor, unpacked.formats[kShaderChannelColor], bytes.data());
            }
            else
                mesh.CopyChannelIn(kShaderChannelColor, unpacked.formats[kShaderChannelColor], unpacked.colors.data());
        }
    }
    mesh.SetChannelsDirty(unpacked.channels, true);
    return true;
}
