/*
 * Gathers separately stored vertex channels into whole vertices, picked by an index list. Callers
 * run the range check first, because the builder reads each channel at the given index without
 * looking at any count.
 */
#include "Runtime/Canvas/UIVertexStreams.h"

#include <algorithm>
#include <cstring>

int32_t FindIndexOutsideChannels(const UIVertexChannels& channels, const int32_t* indices, int32_t count)
{
    // An index is used in all six channels, so the shortest one sets the limit; a single empty
    // channel makes it 0 and fails every index.
    const int32_t limit = std::min({channels.positions.count, channels.colors.count, channels.uv0s.count,
                                    channels.uv1s.count, channels.normals.count, channels.tangents.count});
    for (int32_t i = 0; i < count; ++i)
        if (indices[i] < 0 || indices[i] >= limit)
            return i;
    return -1;
}

void BuildUIVertexStream(const UIVertexChannels& channels, const int32_t* indices, int32_t count, UIVertex* out)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const size_t e = size_t(indices[i]);
        UIVertex vertex;
        vertex.position = channels.positions.items[e];
        vertex.normal = channels.normals.items[e];
        std::memcpy(vertex.color, channels.colors.items[e], sizeof(vertex.color));
        vertex.uv0 = channels.uv0s.items[e];
        vertex.uv1 = channels.uv1s.items[e];
        std::memcpy(vertex.tangent, channels.tangents.items[e], sizeof(vertex.tangent));
        std::memcpy(static_cast<void*>(out + i), &vertex, sizeof(UIVertex));
    }
}
