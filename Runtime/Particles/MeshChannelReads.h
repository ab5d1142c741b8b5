#pragma once
// How the particle code reads a mesh's vertex channel: only in the one format and dimension it
// understands; any other form reads as an absent channel. Any thread that holds the mesh data.
#include <cstdint>

#include "Runtime/Meshes/VertexData.h"

// The channel from its first vertex when it has the format and at least the dimension; else no
// pointer.
template <class T>
StrideIterator<const T> ReadableMeshChannel(const VertexData& data, int32_t channel, uint8_t format,
                                            uint8_t leastDimension)
{
    const ChannelInfo& info = data.GetChannel(channel);
    if (!data.HasChannel(channel) || info.format != format || info.dimension < leastDimension)
        return {nullptr, 1};
    return data.MakeStrideIterator<T>(channel);
}
