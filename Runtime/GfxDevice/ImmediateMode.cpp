#include "Runtime/GfxDevice/ImmediateMode.h"

#include <cmath>
#include <cstddef>
#include <numbers>

#include "Runtime/Core/Utilities/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace
{
// The layout of ImmediateVertex: every component a float (format 0), all in stream 0.
VertexChannelsLayout ImmediateVertexLayout()
{
    VertexChannelsLayout layout;
    layout.channels[kVertexChannelPosition] = {0, offsetof(ImmediateVertex, position), 0, 3};
    layout.channels[kVertexChannelNormal] = {0, offsetof(ImmediateVertex, normal), 0, 3};
    layout.channels[kVertexChannelColor] = {0, offsetof(ImmediateVertex, color), 0, 4};
    for (int32_t set = 0; set < 4; ++set)
        layout.channels[kVertexChannelTexCoord0 + set] = {
            0, uint8_t(offsetof(ImmediateVertex, texCoords) + set * sizeof(Vector3f)), 0, 3};
    return layout;
}
} // namespace

ImmediateModeRecord::ImmediateModeRecord(bool genericVertexSlots)
{
    // Position, normal, colour, texture coordinates 0-3 feed these slots.
    const int32_t classicSlots[7] = {0, 2, 1, 4, 5, 6, 7};
    const int32_t genericSlots[7] = {12, 13, 14, 15, 16, 17, 18};
    const int32_t* slots = genericVertexSlots ? genericSlots : classicSlots;
    for (int32_t channel = 0; channel < 7; ++channel)
        defaultChannels.Bind(channel, slots[channel]);
    channels = defaultChannels;
    ResetCurrentVertex();
}

void ImmediateModeRecord::ResetCurrentVertex()
{
    current = {};
    for (float& component : current.color)
        component = 1.0f;
}

bool GfxDevice::OpenImmediateChunk()
{
    ImmediateModeRecord& record = *m_Immediate;
    DynamicVBO* vbo = GetDynamicVBO();
    DynamicVBOChunkHandle chunk;
    if (!vbo || !vbo->GetChunk(sizeof(::ImmediateVertex), kImmediateChunkVertices, 0, record.type, chunk))
    {
        record.writePointer = nullptr;
        record.chunk = {};
        return false;
    }
    record.chunk = chunk;
    record.writePointer = reinterpret_cast<::ImmediateVertex*>(chunk.vertices);
    record.vertexCount = 0;
    return true;
}

void GfxDevice::DrawImmediateChunk()
{
    ImmediateModeRecord& record = *m_Immediate;
    DynamicVBO* vbo = GetDynamicVBO();
    vbo->ReleaseChunk(record.chunk, record.vertexCount, 0);
    if (GetPrimitiveCount(int32_t(record.vertexCount), record.type) > 0)
    {
        // The device's cache gives the same declaration every time.
        static const VertexChannelsLayout layout = ImmediateVertexLayout();
        vbo->DrawChunk(record.chunk, record.channels, record.channels.channelMask & kImmediateChannelMask,
                       GetVertexDeclaration(layout));
    }
    record.chunk = {};
    record.writePointer = nullptr;
    record.vertexCount = 0;
}

void GfxDevice::ImmediateBegin(GfxPrimitiveType type, const ChannelAssignments* channels)
{
    ImmediateModeRecord& record = *m_Immediate;
    if (!record.chunk.IsNull())
        return;
    record.channels = channels ? *channels : record.defaultChannels;
    record.type = type;
    OpenImmediateChunk();
    record.ResetCurrentVertex();
}

void GfxDevice::WriteImmediateVertex()
{
    ImmediateModeRecord& record = *m_Immediate;
    record.writePointer[record.vertexCount++] = record.current;
}

void GfxDevice::ImmediateVertex(float x, float y, float z)
{
    ImmediateModeRecord& record = *m_Immediate;
    if (!record.writePointer)
        return;
    record.current.position = Vector3f(x, y, z);
    WriteImmediateVertex();
    const bool strip = record.type == kPrimitiveTriangleStrip;
    if (strip && record.vertexCount == kImmediateChunkVertices - 1)
        record.saved = record.current;
    if (record.vertexCount < kImmediateChunkVertices)
        return;
    // A full chunk is drawn and the draw continues in a new one; a strip carries its last two
    // vertices over so it goes on unbroken.
    DrawImmediateChunk();
    if (!OpenImmediateChunk() || !strip)
        return;
    const ::ImmediateVertex last = record.current;
    record.current = record.saved;
    WriteImmediateVertex();
    record.current = last;
    WriteImmediateVertex();
}

void GfxDevice::ImmediateNormal(float x, float y, float z)
{
    m_Immediate->current.normal = Vector3f(x, y, z);
}

void GfxDevice::ImmediateColor(float r, float g, float b, float a)
{
    float* color = m_Immediate->current.color;
    color[0] = r, color[1] = g, color[2] = b, color[3] = a;
}

void GfxDevice::ImmediateTexCoordAll(float x, float y, float z)
{
    for (Vector3f& texCoord : m_Immediate->current.texCoords)
        texCoord = Vector3f(x, y, z);
}

void GfxDevice::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    if (unit >= 0 && unit < 4)
        m_Immediate->current.texCoords[unit] = Vector3f(x, y, z);
}

void GfxDevice::ImmediateEnd()
{
    if (m_Immediate->chunk.IsNull())
        return;
    DrawImmediateChunk();
}

namespace
{
// The dodecahedron's corners on the unit sphere, with one face normal along +z: four rings of
// five corners.
void DodecahedronCorners(Vector3f (&corners)[20])
{
    struct Ring
    {
        float z, radius, startDegrees;
    };
    const Ring rings[4] = {{0.795f, 0.607f, 0.0f}, {0.188f, 0.982f, 0.0f}, {-0.188f, 0.982f, 36.0f},
                           {-0.795f, 0.607f, 36.0f}};
    for (int ring = 0; ring < 4; ++ring)
        for (int i = 0; i < 5; ++i)
        {
            const float angle = (rings[ring].startDegrees + 72.0f * float(i)) * std::numbers::pi_v<float> / 180.0f;
            corners[ring * 5 + i] =
                Vector3f(rings[ring].radius * std::cos(angle), rings[ring].radius * std::sin(angle), rings[ring].z);
        }
}

// The twelve pentagons by corner index (ring r corner i is 5r + i), each wound counter-clockwise
// seen from outside.
constexpr int kDodecahedronFaces[12][5] = {
    {0, 1, 2, 3, 4},      {0, 5, 10, 6, 1},     {1, 6, 11, 7, 2},     {2, 7, 12, 8, 3},
    {3, 8, 13, 9, 4},     {4, 9, 14, 5, 0},     {5, 14, 19, 15, 10},  {6, 10, 15, 16, 11},
    {7, 11, 16, 17, 12},  {8, 12, 17, 18, 13},  {9, 13, 18, 19, 14},  {15, 19, 18, 17, 16},
};

// The corners of a face of the cube: the two signs of the face's other axes.
constexpr int kCubeFaceSigns[4][2] = {{1, -1}, {-1, -1}, {-1, 1}, {1, 1}};
constexpr int kCubeFaceSignsReversed[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
}  // namespace

void GfxDevice::ImmediateShape(int32_t shape, float x, float y, float z, float size)
{
    if (shape == kImmediateShapeCube)
    {
        ImmediateBegin(kPrimitiveQuads, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        // Per face: the fixed axis, its sign, the two varying axes, and the corner order.
        struct CubeFace
        {
            int fixedAxis, fixedSign, firstAxis, secondAxis;
            const int (*signs)[2];
        };
        const CubeFace faces[6] = {{2, -1, 0, 1, kCubeFaceSigns},         {2, 1, 0, 1, kCubeFaceSignsReversed},
                                   {0, -1, 1, 2, kCubeFaceSigns},         {0, 1, 1, 2, kCubeFaceSignsReversed},
                                   {1, -1, 0, 2, kCubeFaceSignsReversed}, {1, 1, 0, 2, kCubeFaceSigns}};
        const Vector3f centre(x, y, z);
        for (const CubeFace& face : faces)
            for (int corner = 0; corner < 4; ++corner)
            {
                Vector3f p = centre;
                p[face.fixedAxis] += float(face.fixedSign) * size;
                p[face.firstAxis] += float(face.signs[corner][0]) * size;
                p[face.secondAxis] += float(face.signs[corner][1]) * size;
                ImmediateVertex(p.x, p.y, p.z);
            }
        ImmediateEnd();
        return;
    }
    if (shape == kImmediateShapeSphere)
    {
        // The inscribed sphere has radius size: corners lie 1.258408 x size from the centre.
        Vector3f corners[20];
        DodecahedronCorners(corners);
        const float scale = 1.258408f * size;
        ImmediateBegin(kPrimitiveTriangles, nullptr);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kDodecahedronFaces)
            for (int triangle = 0; triangle < 3; ++triangle)
                for (const int corner : {face[0], face[triangle + 1], face[triangle + 2]})
                    ImmediateVertex(x + corners[corner].x * scale, y + corners[corner].y * scale,
                                    z + corners[corner].z * scale);
        ImmediateEnd();
        return;
    }
    KV_LOG_ERROR("Unknown ImmediateShape");
}
