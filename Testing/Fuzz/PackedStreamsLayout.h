#pragma once
// The input of the compressed mesh target: the ten streams of a compressed mesh (vertices,
// texture coordinates, normals and their signs, tangents and their signs, colours, weights, bone
// indices, triangles), its texture-coordinate layout (u32), then the three streams of a rotation
// curve (times, values, slopes) and its two wrap modes (i32 each). A stream is its item count
// (u32), range and start (f32), bit size (u8), a data length (u16) and the data; numbers are
// little-endian. Written by the seed writer, read by the target.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Meshes/CompressedAnimationCurve.h"
#include "Runtime/Meshes/MeshCompression.h"

namespace packedstreams
{
// The streams in their order, of a const or a mutable mesh or curve.
template <class Mesh>
auto MeshStreams(Mesh& mesh)
{
    return std::array{&mesh.m_Vertices, &mesh.m_UV,          &mesh.m_Normals, &mesh.m_NormalSigns, &mesh.m_Tangents,
                      &mesh.m_TangentSigns, &mesh.m_FloatColors, &mesh.m_Weights, &mesh.m_BoneIndices, &mesh.m_Triangles};
}

template <class Curve>
auto CurveStreams(Curve& curve)
{
    return std::array{&curve.m_Times, &curve.m_Values, &curve.m_Slopes};
}

class Writer
{
public:
    void Raw(const void* bytes, size_t size)
    {
        const auto* begin = static_cast<const uint8_t*>(bytes);
        m_Bytes.insert(m_Bytes.end(), begin, begin + size);
    }
    template <class T>
    void Number(T value)
    {
        Raw(&value, sizeof(value));
    }
    void Stream(const PackedBitVector& vector)
    {
        Number(vector.m_NumItems);
        Number(vector.m_Range);
        Number(vector.m_Start);
        Number(vector.m_BitSize);
        Number(uint16_t(vector.m_Data.size()));
        Raw(vector.m_Data.data(), vector.m_Data.size());
    }
    const std::vector<uint8_t>& Bytes() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

class Reader
{
public:
    Reader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    // Numbers past the end read as 0.
    template <class T>
    T Number()
    {
        T value{};
        if (m_Size - m_Position >= sizeof(T))
            std::memcpy(&value, m_Data + m_Position, sizeof(T));
        m_Position = m_Size - m_Position >= sizeof(T) ? m_Position + sizeof(T) : m_Size;
        return value;
    }
    void Stream(PackedBitVector& vector)
    {
        vector.m_NumItems = Number<uint32_t>();
        vector.m_Range = Number<float>();
        vector.m_Start = Number<float>();
        vector.m_BitSize = Number<uint8_t>();
        const size_t length = std::min<size_t>(Number<uint16_t>(), m_Size - m_Position);
        vector.m_Data.assign(m_Data + m_Position, m_Data + m_Position + length);
        m_Position += length;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Position = 0;
};

inline std::vector<uint8_t> Write(const CompressedMesh& mesh, const CompressedAnimationCurve& curve)
{
    Writer writer;
    for (const PackedBitVector* stream : MeshStreams(mesh))
        writer.Stream(*stream);
    writer.Number(mesh.m_UVInfo);
    for (const PackedBitVector* stream : CurveStreams(curve))
        writer.Stream(*stream);
    writer.Number(curve.m_PreInfinity);
    writer.Number(curve.m_PostInfinity);
    return writer.Bytes();
}

inline void Read(const uint8_t* data, size_t size, CompressedMesh& mesh, CompressedAnimationCurve& curve)
{
    Reader reader(data, size);
    for (PackedBitVector* stream : MeshStreams(mesh))
        reader.Stream(*stream);
    mesh.m_UVInfo = reader.Number<uint32_t>();
    for (PackedBitVector* stream : CurveStreams(curve))
        reader.Stream(*stream);
    curve.m_PreInfinity = reader.Number<int32_t>();
    curve.m_PostInfinity = reader.Number<int32_t>();
}
} // namespace packedstreams
