#pragma once
// Blend shapes as stored: the shape vertices, the frames (runs of them) and the named channels
// (runs of frames), kept and checked so meshes carrying them load and save whole; the lookups
// the skinned mesh renderer and the animation bindings use.
//
// The mesh's blend shapes (vertices, frames, channels, full weights) with the channel lookups by
// index, name and name hash, Clear and ReserveVertices. The two-bone skin form is the skinning
// kernels' BoneInfluence2 (Runtime/Core/Math/VertexTransformKernels.h).
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Vector3.h"

struct BlendShapeVertex
{
    Vector3f vertex{};
    Vector3f normal{};
    Vector3f tangent{};
    uint32_t index = 0;

    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShape
{
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool hasNormals = false;
    bool hasTangents = false;

    static const char* GetTypeString() { return "MeshBlendShape"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct MeshBlendShapeChannel
{
    std::string name;
    uint32_t nameHash = 0;
    int32_t frameIndex = 0;
    int32_t frameCount = 0;

    static const char* GetTypeString() { return "MeshBlendShapeChannel"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct BlendShapeData
{
    std::vector<BlendShapeVertex> vertices;
    std::vector<MeshBlendShape> shapes;
    std::vector<MeshBlendShapeChannel> channels;
    std::vector<float> fullWeights;

    // "" for an index outside the channels.
    const std::string& GetChannelName(int32_t index) const;
    // The first channel of that name, or of that name hash; -1 when none.
    int32_t GetChannelIndex(const std::string& name) const;
    int32_t GetChannelIndexFromHash(uint32_t nameHash) const;
    // Removes the mesh's blend shapes: all four arrays emptied.
    void Clear();
    void ReserveVertices(size_t count) { vertices.reserve(count); }

    static const char* GetTypeString() { return "BlendShapeData"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};
