/*
 * Searches the channels from the front, so a lookup takes time in proportion to their number, and
 * empties the four arrays together so that no channel outlives its frames.
 */
#include "Runtime/Meshes/BlendShapeData.h"

const std::string& BlendShapeData::GetChannelName(int32_t index) const
{
    // Static because the function returns a reference, which must outlive the call.
    static const std::string kNone;
    return index >= 0 && size_t(index) < channels.size() ? channels[size_t(index)].name : kNone;
}

int32_t BlendShapeData::GetChannelIndex(const std::string& name) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].name == name)
            return int32_t(i);
    return -1;
}

int32_t BlendShapeData::GetChannelIndexFromHash(uint32_t nameHash) const
{
    for (size_t i = 0; i < channels.size(); ++i)
        if (channels[i].nameHash == nameHash)
            return int32_t(i);
    return -1;
}

void BlendShapeData::Clear()
{
    vertices.clear();
    shapes.clear();
    channels.clear();
    fullWeights.clear();
}
