/*
 * Implements the small records of the device interface: primitive counts, the slot and channel
 * tables of a shader's inputs, the circular buffer list and the default light vectors.
 */
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <algorithm>
#include <cstring>

int32_t GetPrimitiveCount(int32_t count, GfxPrimitiveType topology)
{
    switch (topology)
    {
    case kPrimitiveTriangles: return count / 3;
    // A strip of one vertex would give -1, so the count stops at 0.
    case kPrimitiveTriangleStrip: return std::max(count - 2, 0);
    // Dividing first drops a partial quad: 10 indices give 2 quads, so 4 triangles.
    case kPrimitiveQuads: return count / 4 * 2;
    case kPrimitiveLines: return count / 2;
    case kPrimitiveLineStrip: return std::max(count - 1, 0);
    case kPrimitivePoints: return count;
    }
    return 0;
}

void ChannelAssignments::Reset()
{
    slotMask = 0;
    channelMask = 0;
    std::memset(channels, -1, sizeof(channels));
    flags = 0;
}

void ChannelAssignments::Bind(int32_t channel, int32_t slot)
{
    channelMask |= 1u << channel;
    // The channel stays recorded even when the slot is out of range.
    if (slot < 0 || slot >= kShaderInputSlotCount)
        return;
    channels[slot] = int8_t(channel);
    slotMask |= 1u << slot;
}

bool ChannelAssignments::operator==(const ChannelAssignments& other) const
{
    return slotMask == other.slotMask && channelMask == other.channelMask &&
           std::memcmp(channels, other.channels, sizeof(channels)) == 0 && flags == other.flags;
}

void GfxListElement::Unlink()
{
    previous->next = next;
    next->previous = previous;
    next = previous = this;
}

void GfxListElement::InsertAfter(GfxListElement& position)
{
    // Unlinking comes first: if this node already followed position, position.next would otherwise
    // be the node itself.
    Unlink();
    next = position.next;
    previous = &position;
    position.next->previous = this;
    position.next = this;
}

BuiltinValuesBlock::BuiltinValuesBlock()
{
    for (int light = 0; light < 8; ++light)
        vectors[kBuiltinVectorLightPosition0 + light].x = 1.0f;
}
