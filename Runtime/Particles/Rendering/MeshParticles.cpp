/*
 * Draws particles as whole meshes by copying each particle's chosen mesh, turned, scaled and
 * tinted, into one shared vertex and index buffer. BuildMeshParticleTable runs first: it takes
 * references to the mesh data, settles a single vertex layout for all meshes and cuts the
 * particles into chunks small enough for 16-bit indices. WriteMeshParticles then follows those
 * chunks and fills the buffers. Sizing and writing both pick meshes through ChooseParticleMesh
 * from the particle's seed, so their counts agree as long as the seeds and the table stay the
 * same. ReleaseMeshData gives the references back once writing is over.
 */
#include "Runtime/Particles/Rendering/MeshParticles.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Rotation.h"
#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Particles/MeshChannelReads.h"
#include "Runtime/Particles/ParticleBuffer.h"
#include "Runtime/Particles/ParticleRandom.h"
#include "Runtime/Particles/ParticleSystemRenderer.h"
#include "Runtime/Particles/Rendering/ParticleQuads.h"

namespace
{
// The mesh choice's generator starts from the particle's seed with this offset.
constexpr uint32_t kMeshChoiceSeedOffset = 0u - 1135456673u;
// Compared with a squared length, so an axis shorter than about 0.003 counts as having no
// direction.
constexpr float kShortAxisSquaredLength = 1e-5f;

// A float channel of at least the dimension, or none.
template <class T>
StrideIterator<const T> FloatChannel(const VertexData& data, int32_t channel, uint8_t leastDimension)
{
    return ReadableMeshChannel<T>(data, channel, kChannelFormatFloat, leastDimension);
}

// The number of components, or 0 when the channel is missing or not stored as floats. The rest of
// the code takes 0 to mean that the mesh has no such coordinates.
uint8_t TexCoordDimension(const VertexData& data, int32_t k)
{
    const ChannelInfo& info = data.GetChannel(kShaderChannelTexCoord0 + k);
    return data.HasChannel(kShaderChannelTexCoord0 + k) && info.format == kChannelFormatFloat ? info.dimension : 0;
}

// The particle's turn: Euler angles with 3D rotation, else its angle about its own axis.
Matrix3x3f ParticleRotation(const ParticleBuffer& buffer, size_t i)
{
    Quaternionf q;
    if (buffer.Has3DRotation())
        q = EulerToQuaternion(Vector3f(buffer.rotation[0][i], buffer.rotation[1][i], buffer.rotation[2][i]),
                              kRotationOrderZXY);
    else
    {
        const Vector3f axis = buffer.HasAxisOfRotation() ? buffer.axisOfRotation[i] : Vector3f(0.0f, 1.0f, 0.0f);
        // Normalizing an axis of almost no length would divide by nearly zero, so the Y axis
        // stands in for it.
        const bool usable = SqrMagnitude(axis) > kShortAxisSquaredLength;
        q = AxisAngleToQuaternion(usable ? Normalize(axis) : Vector3f(0.0f, 1.0f, 0.0f), buffer.rotation[2][i]);
    }
    Matrix3x3f rotation;
    QuaternionToMatrix(q, rotation);
    return rotation;
}

// Multiplies two bytes as fractions without a division. Adding 1 to the mesh's byte makes 255
// neutral: 200 * 256 >> 8 is 200 again. A mesh byte of 0 gives 0, and 128 with 127 gives 128 * 128
// >> 8 = 64.
uint8_t TintByte(uint8_t particle, uint8_t mesh)
{
    return uint8_t((uint32_t(particle) * (uint32_t(mesh) + 1u)) >> 8);
}

// One loop per sheet use and normal/tangent mask.
template <bool kSheet, uint8_t kNormalTangentMask>
void WriteMeshRun(const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                  const ParticleBuffer& buffer, const ParticleRenderData& data, const MeshParticleTable& table,
                  size_t first, size_t end, uint8_t*& vertices, uint16_t*& indices)
{
    constexpr bool kNormals = (kNormalTangentMask & kMeshParticleNormals) != 0;
    constexpr bool kTangents = kNormalTangentMask == kMeshParticleNormalsAndTangents;
    const uint32_t stride = table.vertexStride;
    const Vector3f& s = params.particleScale;
    // Turns the setting's axes into the mesh's: the pivot's y moves along mesh z, and its z along
    // negative mesh y.
    const Vector3f pivot(settings.pivot.x, -settings.pivot.z, settings.pivot.y);
    // Restarts at 0 with each call, and each call writes one chunk, so indices count from the
    // chunk's first vertex and not from the start of the buffer.
    uint32_t base = 0;
    for (size_t i = first; i < end; ++i)
    {
        // Must be the same choice that SetMeshParticleChunkEnds counted. Another mesh here would
        // advance the output by a different amount than the chunk ends record.
        const MeshParticleMesh& mesh = table.meshes[ChooseParticleMesh(buffer.randomSeed[i], table.meshCount)];
        const VertexData& source = mesh.data->vertexData;
        const float size = data.sizes[i];
        const Matrix3x3f rotation = ParticleRotation(buffer, i);
        // The scaled copy is for positions; the plain rotation is kept for normals and tangents,
        // whose length the scale would change. Scaling whole columns applies the scale along the
        // mesh's own axes, before the turn.
        Matrix3x3f shaped = rotation;
        for (int32_t column = 0; column < 3; ++column)
        {
            const float scale = size * s[column] * (params.localSimulation ? 1.0f : s[column]);
            for (int32_t row = 0; row < 3; ++row)
                shaped.Get(row, column) *= scale;
        }
        const Vector3f centre = buffer.position[i];
        const ColorRGBA32 tint = data.colors[i];
        const SheetCoordinates sheet = kSheet ? SheetFrame(params, data.frames, i) : SheetCoordinates();
        const StrideIterator<const Vector3f> positions = FloatChannel<Vector3f>(source, kShaderChannelVertex, 3);
        const StrideIterator<const Vector3f> normals = FloatChannel<Vector3f>(source, kShaderChannelNormal, 3);
        const StrideIterator<const Vector4f> tangents = FloatChannel<Vector4f>(source, kShaderChannelTangent, 4);
        const StrideIterator<const ColorRGBA32> colors =
            ReadableMeshChannel<ColorRGBA32>(source, kShaderChannelColor, kChannelFormatColor, 4);
        StrideIterator<const float> texCoords[4];
        // A dimension above 0 already proves a float channel, so the iterator is made without a
        // further check. The null iterator of a mesh lacking the channel is not read below.
        for (int32_t k = 0; k < table.texCoordChannelCount; ++k)
            texCoords[k] = mesh.texCoordDimensions[k] > 0
                               ? source.MakeStrideIterator<float>(kShaderChannelTexCoord0 + k)
                               : StrideIterator<const float>{nullptr, 1};
        for (uint32_t v = 0; v < mesh.vertexCount; ++v)
        {
            uint8_t* out = vertices + size_t(v) * stride;
            const Vector3f local = (positions.pointer ? positions[v] : Vector3f::zero) + size * pivot;
            // The pivot is added before the turn and the particle's centre after it, so the mesh
            // revolves around its shifted origin.
            const Vector3f position = shaped.MultiplyVector3(local) + centre;
            std::memcpy(out + table.channelOffsets[kShaderChannelVertex], &position, sizeof(Vector3f));
            if constexpr (kNormals)
            {
                // The layout follows the first mesh, so a later mesh may lack normals the layout
                // has room for. Zeros are written then, because the buffer's previous contents
                // would otherwise remain. Tangents are treated alike.
                const Vector3f normal = normals.pointer ? rotation.MultiplyVector3(normals[v]) : Vector3f::zero;
                std::memcpy(out + table.channelOffsets[kShaderChannelNormal], &normal, sizeof(Vector3f));
            }
            if constexpr (kTangents)
            {
                Vector4f tangent(0.0f, 0.0f, 0.0f, 0.0f);
                if (tangents.pointer)
                {
                    const Vector3f turned = rotation.MultiplyVector3(
                        Vector3f(tangents[v].x, tangents[v].y, tangents[v].z));
                    // The w component is a sign for the bitangent's direction and not part of the
                    // vector, so it passes through unturned.
                    tangent = Vector4f(turned.x, turned.y, turned.z, tangents[v].w);
                }
                std::memcpy(out + table.channelOffsets[kShaderChannelTangent], &tangent, sizeof(Vector4f));
            }
            // White leaves the particle's tint unchanged through TintByte.
            const ColorRGBA32 meshColor = colors.pointer ? colors[v] : ColorRGBA32(255, 255, 255, 255);
            const ColorRGBA32 color(TintByte(tint.r, meshColor.r), TintByte(tint.g, meshColor.g),
                                    TintByte(tint.b, meshColor.b), TintByte(tint.a, meshColor.a));
            std::memcpy(out + table.channelOffsets[kShaderChannelColor], &color, sizeof(ColorRGBA32));
            for (int32_t k = 0; k < table.texCoordChannelCount; ++k)
            {
                // Starts at zero because the layout may be wider than this mesh's channel: two
                // components in a four-component layout are written as u, v, 0, 0.
                float uv[4] = {};
                const uint8_t dimension = mesh.texCoordDimensions[k];
                if (dimension > 0)
                {
                    const float* read = &texCoords[k][v];
                    if constexpr (kSheet)
                    {
                        // Shrinks the mesh's coordinates into the current tile. With a tile width
                        // of 0.25 and a tile starting at 0.5, a mesh u of 0.4 becomes 0.5 + 0.25 *
                        // 0.4 = 0.6. The blend goes into the third component where the mesh's own
                        // channel has one.
                        uv[0] = sheet.current.x + params.tileWidth * read[0];
                        uv[1] = sheet.current.y + params.tileHeight * read[1];
                        if (dimension >= 3)
                            uv[2] = sheet.blend;
                    }
                    else
                        std::copy(read, read + dimension, uv);
                }
                std::memcpy(out + table.channelOffsets[kShaderChannelTexCoord0 + k], uv,
                            sizeof(float) * table.layoutTexCoordDimensions[k]);
            }
        }
        // Mesh indices start at 0 for each copy, so the vertices already written in this chunk are
        // added. After two copies of a 24-vertex mesh, index 5 becomes 53.
        for (uint32_t n = 0; n < mesh.indexCount; ++n)
            indices[n] = uint16_t(base + mesh.indices[n]);
        // Both pointers are the caller's own, passed by reference, so the next chunk continues
        // right behind this one.
        vertices += size_t(mesh.vertexCount) * stride;
        indices += mesh.indexCount;
        base += mesh.vertexCount;
    }
}

// Turns the runtime mask into a template argument, so the vertex loop carries no tests for normals
// or tangents. An unknown mask logs an error and writes nothing, leaving both pointers where they
// were.
template <bool kSheet>
void WriteMeshChunk(uint8_t mask, const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                    const ParticleBuffer& buffer, const ParticleRenderData& data, const MeshParticleTable& table,
                    size_t first, size_t end, uint8_t*& vertices, uint16_t*& indices)
{
    switch (mask)
    {
    case kMeshParticleNormalsAndTangents:
        return WriteMeshRun<kSheet, kMeshParticleNormalsAndTangents>(params, settings, buffer, data, table, first,
                                                                    end, vertices, indices);
    case kMeshParticleNormals:
        return WriteMeshRun<kSheet, kMeshParticleNormals>(params, settings, buffer, data, table, first, end,
                                                         vertices, indices);
    case 0:
        return WriteMeshRun<kSheet, 0>(params, settings, buffer, data, table, first, end, vertices, indices);
    default:
        KV_LOG_ERROR("Invalid normalTangentMask");
    }
}
} // namespace

// Gives each mesh an equal share of the range from 0 to 1. With three meshes the shares end at
// 1/3, 2/3 and 1, so a random value of 0.5 picks mesh 1. The same seed and count give the same
// mesh, which lets sizing and writing choose separately without storing the result.
int32_t ChooseParticleMesh(uint32_t randomSeed, int32_t meshCount)
{
    if (meshCount <= 1)
        return 0;
    XorShiftRandom random(randomSeed + kMeshChoiceSeedOffset);
    const float r = RandomValue01(random.Get());
    for (int32_t k = 0; k < meshCount; ++k)
        if (r <= float(k + 1) / float(meshCount))
            return k;
    // The last share ends at exactly 1, so a value from 0 to 1 has been answered before this
    // point.
    return meshCount - 1;
}

// Returns the references taken in BuildMeshParticleTable. Clearing each pointer makes a second
// call harmless, but the table can no longer be written from, since the writer reads vertices
// through these pointers.
void MeshParticleTable::ReleaseMeshData()
{
    for (int32_t m = 0; m < meshCount; ++m)
        if (meshes[m].data)
        {
            meshes[m].data->Release(kMemVertexData);
            meshes[m].data = nullptr;
        }
}

// Cuts the particles into chunks and records for each the particle it stops before, with the
// vertex and index totals up to there counted from the start of the buffer. It can run again with
// the room really granted, which shortens the list. No particles still give one chunk, with all
// ends at 0.
void SetMeshParticleChunkEnds(MeshParticleTable& table, const ParticleBuffer& buffer, uint32_t vertexLimit,
                              uint32_t indexLimit)
{
    // An unlimited vertex count marks the sizing pass, so a later pass with real limits does not
    // repeat the warning.
    const bool first = vertexLimit == UINT32_MAX;
    table.chunkCount = 0;
    // Running totals over all chunks. The limit test below adds in 64 bits, since a 32-bit sum
    // could wrap and seem to fit.
    uint32_t vertices = 0, indices = 0, chunkStart = 0;
    const size_t count = buffer.GetParticleCount();
    for (size_t i = 0; i < count; ++i)
    {
        const MeshParticleMesh& mesh = table.meshes[ChooseParticleMesh(buffer.randomSeed[i], table.meshCount)];
        // Past the room the geometry was given, the rest is left out.
        if (uint64_t(vertices) + mesh.vertexCount > vertexLimit || uint64_t(indices) + mesh.indexCount > indexLimit)
        {
            table.chunkEnds[table.chunkCount++] = MeshParticleChunkEnd{uint32_t(i), vertices, indices};
            return;
        }
        // Particle i does not fit, so the chunk closes before it and i opens the next. Were the
        // limit 100, meshes of 24 vertices would close a chunk after four particles: 96 + 24
        // reaches 100, and the next chunk starts at vertex 96.
        if (vertices + mesh.vertexCount >= chunkStart + kMeshParticleChunkVertices)
        {
            table.chunkEnds[table.chunkCount++] = MeshParticleChunkEnd{uint32_t(i), vertices, indices};
            chunkStart = vertices;
            // With the chunk array full, particle i and those after it are dropped. Returning here
            // also guarantees that the entry added after the loop has a free slot.
            if (table.chunkCount == kMaxMeshParticleChunks)
            {
                if (first)
                    KV_LOG_WARNING("Mesh particle system has too many vertices - some particles will be ignored");
                return;
            }
        }
        vertices += mesh.vertexCount;
        indices += mesh.indexCount;
    }
    table.chunkEnds[table.chunkCount++] = MeshParticleChunkEnd{uint32_t(count), vertices, indices};
}

// Fills the table in dependent steps: meshes first, then the chunks that need their sizes, then
// the layout that needs their channels. False means that there is no usable mesh and nothing to
// draw.
bool BuildMeshParticleTable(const ParticleSystemRenderer& renderer, const ParticleBuffer& buffer,
                            MeshParticleTable& table)
{
    table = MeshParticleTable();
    for (int32_t m = 0; m < kMaxParticleMeshes; ++m)
    {
        const Mesh* mesh = renderer.GetCachedMesh(m);
        // The first unusable mesh ends the list even if later ones are fine, so the used entries
        // stay contiguous from 0, as ChooseParticleMesh expects.
        if (!mesh || mesh->GetVertexCount() == 0)
            break;
        // A mesh edited since the renderer cached its triangles may have lost vertices they use.
        const dynamic_array<uint16_t>& triangles = renderer.GetCachedMeshIndices(m);
        if (!triangles.empty() && *std::max_element(triangles.begin(), triangles.end()) >= mesh->GetVertexCount())
            break;
        MeshParticleMesh& entry = table.meshes[m];
        // Taken after the checks, so each reference held belongs to a counted entry that
        // ReleaseMeshData visits.
        entry.data = mesh->AcquireSharedMeshData();
        entry.vertexCount = entry.data->vertexData.GetVertexCount();
        // Points into the renderer's cached triangles without owning them, so that cache must stay
        // unchanged until the particles are written.
        entry.indices = triangles.data();
        entry.indexCount = uint32_t(triangles.size());
        for (int32_t k = 0; k < 4; ++k)
        {
            entry.texCoordDimensions[k] = TexCoordDimension(entry.data->vertexData, k);
            if (entry.texCoordDimensions[k] == 0)
                continue;
            // All meshes share one layout, so each channel gets the widest dimension found, and at
            // least two components.
            table.layoutTexCoordDimensions[k] =
                std::max<uint8_t>(table.layoutTexCoordDimensions[k], std::max<uint8_t>(2, entry.texCoordDimensions[k]));
            table.texCoordChannelCount = std::max(table.texCoordChannelCount, k + 1);
        }
        table.largestMeshVertexCount = std::max(table.largestMeshVertexCount, entry.vertexCount);
        ++table.meshCount;
    }
    // The loop can end without an entry only before it has acquired any data, so there is nothing
    // to release.
    if (table.meshCount == 0)
        return false;
    // The channel count reaches to the highest channel in use and may include gaps. If the meshes
    // have channels 0 and 2 alone, channel 1 still has dimension 0 here and is given two
    // components, which the writer fills with zeros.
    for (int32_t k = 0; k < table.texCoordChannelCount; ++k)
        table.layoutTexCoordDimensions[k] = std::max<uint8_t>(table.layoutTexCoordDimensions[k], 2);

    SetMeshParticleChunkEnds(table, buffer, UINT32_MAX, UINT32_MAX);

    // The first mesh decides for all: normals that only later meshes have are dropped, and those
    // that later meshes lack become zeros. Tangents are taken up together with normals.
    const VertexData& first = table.meshes[0].data->vertexData;
    table.normalTangentMask = FloatChannel<Vector4f>(first, kShaderChannelTangent, 4).pointer ? kMeshParticleNormalsAndTangents
                              : FloatChannel<Vector3f>(first, kShaderChannelNormal, 3).pointer ? kMeshParticleNormals
                                                                                                : 0;
    // Texture coordinate channels occupy the bits from 3 upward. For two channels, (8 << 2) - 8 =
    // 24 sets bits 3 and 4; for none the term is 0.
    table.channelMask = table.normalTangentMask | ((8u << table.texCoordChannelCount) - 8u) |
                        ChannelBit(kShaderChannelVertex) | ChannelBit(kShaderChannelColor);
    ChannelFormats formats = DefaultChannelFormats();
    for (int32_t k = 0; k < table.texCoordChannelCount; ++k)
        formats[kShaderChannelTexCoord0 + k].dimension = table.layoutTexCoordDimensions[k];
    // Holds no vertices. It exists to have the stride and channel offsets worked out by the same
    // code that lays out real vertex data, and the vertex format below comes from it too, so the
    // bytes written and the format agree.
    VertexData layout;
    layout.Resize(0, table.channelMask, 0, kDefaultStreamMasks, formats);
    table.vertexStride = layout.GetStream(0).stride;
    for (int32_t channel = 0; channel < kShaderChannelCount; ++channel)
        table.channelOffsets[channel] = layout.GetChannel(channel).offset;
    table.format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout);
    return true;
}

// The buffers must have room for the totals in the table's last chunk end, as nothing here checks
// their size. Null buffers or an empty table write nothing.
void WriteMeshParticles(const ParticleGeometryParams& params, const ParticleRenderSettings& settings,
                        const ParticleBuffer& buffer, const ParticleRenderData& renderData,
                        const MeshParticleTable& table, uint8_t* vertices, uint16_t* indices)
{
    if (!vertices || !indices || table.meshCount == 0)
        return;
    uint32_t first = 0;
    for (int32_t j = 0; j < table.chunkCount; ++j)
    {
        // Keeps the loop inside the particle arrays if the buffer holds fewer particles now than
        // when the chunks were cut.
        const uint32_t end = std::min<uint32_t>(table.chunkEnds[j].particle, uint32_t(buffer.GetParticleCount()));
        // Sheet frames are present for all particles or for none, so the choice is made once per
        // chunk, outside the vertex loop.
        if (renderData.frames)
            WriteMeshChunk<true>(table.normalTangentMask, params, settings, buffer, renderData, table, first, end,
                                 vertices, indices);
        else
            WriteMeshChunk<false>(table.normalTangentMask, params, settings, buffer, renderData, table, first, end,
                                  vertices, indices);
        // Chunks follow each other without gaps: the particle that closed this one is the first of
        // the next.
        first = end;
    }
}
