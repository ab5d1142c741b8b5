#pragma once
// Conversions between UIVertex lists and the per-channel lists of the widget layer.
#include <cstdint>

#include "Runtime/Meshes/UIVertex.h"

// One channel list: its first element and its count.
template <class T>
struct UIVertexChannel
{
    const T* items = nullptr;
    int32_t count = 0;
};

struct UIVertexChannels
{
    UIVertexChannel<Vector3f> positions;
    UIVertexChannel<uint8_t[4]> colors;
    UIVertexChannel<Vector2f> uv0s;
    UIVertexChannel<Vector2f> uv1s;
    UIVertexChannel<Vector3f> normals;
    UIVertexChannel<float[4]> tangents;
};

// The first index that is negative or past any channel's count, or -1 when every index is in range.
int32_t FindIndexOutsideChannels(const UIVertexChannels& channels, const int32_t* indices, int32_t count);
// out[i] = the vertex made of element indices[i] of every channel; the indices must be in range.
void BuildUIVertexStream(const UIVertexChannels& channels, const int32_t* indices, int32_t count, UIVertex* out);
