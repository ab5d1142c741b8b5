/*
 * Builds repeatable skinning input and runs it through the skinning job. The constructor derives
 * vertices, influences and bone matrices from their indices alone, so two fixtures made with the
 * same arguments hold the same data. MakeJob points a job at that data, and Run executes one into
 * a fresh buffer and returns the bytes. A job borrows the fixture's vertex and influence arrays,
 * so the fixture must outlive it.
 */
#pragma once
// Fixtures of the skinning tests and benchmarks: records over test vertices, and deterministic
// meshes of 1, 2 or 4 bones a vertex in the packed layouts the vector kernels cover.
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Renderers/Skinning/SkinJob.h"

// Points a record at the vertices: normal at 12, tangent after the normal (24) or, without a
// normal, at 12.
inline void FillJob(SkinJob& job, const float* source, float* destination, int32_t stride, int32_t vertexCount,
                    bool normals, bool tangents)
{
    job.sourceVertices = source;
    job.destinationVertices = destination;
    job.sourceStride = job.destinationStride = stride;
    job.vertexCount = vertexCount;
    job.hasNormals = normals;
    job.hasTangents = tangents;
    job.normalOffset = 12;
    job.tangentOffset = normals ? 24 : 12;
}

struct SkinLayout
{
    const char* name;
    bool normals, tangents;
    int32_t stride;
};
// Strides are packed sums: 12 bytes of position, 12 for a normal and 16 for a tangent, hence 40
// for PNT.
inline constexpr SkinLayout kSkinLayouts[] = {{"P", false, false, 12}, {"PN", true, false, 24}, {"PNT", true, true, 40}};

class SkinFixture
{
public:
    static constexpr int32_t kBones = 8;

    SkinFixture(int32_t bonesPerVertex, const SkinLayout& layout, int32_t vertexCount)
        : m_BonesPerVertex(bonesPerVertex), m_Layout(layout), m_VertexCount(vertexCount),
          m_Source(size_t(vertexCount) * size_t(layout.stride) / 4), m_Influences(size_t(vertexCount) * 8)
    {
        // Values are multiples of 1/16 from -1.875 to 1.875, exact in a float: i = 1 gives 7919 %
        // 61 = 50, then 20 * 0.0625 = 1.25.
        for (size_t i = 0; i < m_Source.size(); ++i)
            m_Source[i] = float(int(i * 7919 % 61) - 30) * 0.0625f;
        for (int32_t v = 0; v < vertexCount; ++v)
        {
            uint8_t* record = InfluenceRecord(v);
            int32_t indices[4], bone = v;
            float weights[4] = {0.4f, 0.3f, 0.2f, 0.1f};
            // Steps of 3 modulo 8 keep a vertex's four bones distinct: vertex 7 gets 7, 2, 5 and
            // 0.
            for (int32_t k = 0; k < 4; ++k)
                indices[k] = (bone + 3 * k) % kBones;
            if (bonesPerVertex == 1)
                std::memcpy(record, indices, 4);
            else
            {
                std::memcpy(record, weights, size_t(bonesPerVertex) * 4);
                std::memcpy(record + bonesPerVertex * 4, indices, size_t(bonesPerVertex) * 4);
            }
        }
        for (int32_t b = 0; b < kBones; ++b)
        {
            Matrix4x4f& m = m_Matrices[b];
            for (int32_t e = 0; e < 16; ++e)
                m.m_Data[e] = float((b * 16 + e) * 37 % 23 - 11) * 0.125f;
            m.Get(3, 0) = m.Get(3, 1) = m.Get(3, 2) = 0;
            m.Get(3, 3) = 1;
        }
    }

    // A record of this fixture writing to destination, freed by its caller.
    SkinJob* MakeJob(void* destination) const
    {
        SkinJob* job = CreateSkinJob(kBones, 0);
        std::memcpy(job->boneMatrices, m_Matrices, sizeof(m_Matrices));
        FillJob(*job, m_Source.data(), static_cast<float*>(destination), m_Layout.stride, m_VertexCount,
                m_Layout.normals, m_Layout.tangents);
        job->bonesPerVertex = m_BonesPerVertex;
        job->influences = m_Influences.data();
        // The caller destroys the job, so RunSkinJob must not free it as well.
        job->freeAfterRun = false;
        return job;
    }

    // The skinned vertices through the job body.
    std::vector<uint8_t> Run() const
    {
        std::vector<uint8_t> out(m_Source.size() * 4, 0);
        SkinJob* job = MakeJob(out.data());
        RunSkinJob(job);
        DestroySkinJob(job);
        return out;
    }

    float SourceFloat(size_t i) const { return m_Source[i]; }

private:
    uint8_t* InfluenceRecord(int32_t vertex)
    {
        // One bone stores just a 4-byte index. Otherwise each bone takes a 4-byte weight and a
        // 4-byte index: 16 bytes for 2 bones, and for 4 the full 32 that m_Influences reserves per
        // vertex.
        const size_t bytes = m_BonesPerVertex == 1 ? 4 : size_t(m_BonesPerVertex) * 8;
        return reinterpret_cast<uint8_t*>(m_Influences.data()) + size_t(vertex) * bytes;
    }

    int32_t m_BonesPerVertex;
    SkinLayout m_Layout;
    int32_t m_VertexCount;
    std::vector<float> m_Source;
    std::vector<uint32_t> m_Influences;
    Matrix4x4f m_Matrices[kBones];
};
