/*
 * Turns a view identifier into text and into a self-describing run of 16 or 32 bits, and back
 * again. Write tries the shorter forms first and puts two or three leading bits before the
 * numbers; Read takes those bits in the same order to learn which numbers follow and how wide they
 * are. The two therefore have to change together.
 */
#include "Runtime/Network/NetworkViewID.h"

#include <cstdio>

#include "Host/NetKit/BitStream.h"

std::string NetworkViewID::ToString() const
{
    char text[128];
    if (IsScene())
        std::snprintf(text, sizeof(text), "SceneID: %u Level Prefix: %u", id, levelPrefix);
    else
        std::snprintf(text, sizeof(text), "AllocatedID: %u", id);
    return text;
}

bool NetworkViewID::Write(NetKit::BitStream& stream) const
{
    // Scene 1023 with prefix 15 still fits in 16 bits (2 + 4 + 10); scene 1024 goes on to the
    // 32-bit form (3 + 15 + 14).
    if (IsScene() && id < 1024 && levelPrefix < 16)
    {
        stream.WriteBit(false);
        stream.WriteBit(false);
        stream.WriteBitsRightAligned(levelPrefix, 4);
        stream.WriteBitsRightAligned(id, 10);
    }
    else if (!IsScene() && type == 0 && id < 16384)
    {
        stream.WriteBit(false);
        stream.WriteBit(true);
        stream.WriteBitsRightAligned(id, 14);
    }
    else if (IsScene() && id < 16384 && levelPrefix < 32768)
    {
        stream.WriteBit(true);
        stream.WriteBit(false);
        stream.WriteBit(false);
        stream.WriteBitsRightAligned(levelPrefix, 15);
        stream.WriteBitsRightAligned(id, 14);
    }
    else if (type == 0 && id < 536870912)
    {
        stream.WriteBit(true);
        stream.WriteBit(false);
        stream.WriteBit(true);
        stream.WriteBitsRightAligned(id, 29);
    }
    else
    {
        // The default identifier has kind 0 and number 0, so the nested call takes the 16-bit
        // allocated branch and the recursion ends there.
        NetworkViewID{}.Write(stream);
        return false;
    }
    return true;
}

bool NetworkViewID::Read(NetKit::BitStream& stream)
{
    *this = NetworkViewID{};
    if (stream.GetUnreadBits() < 16)
        return false;
    bool longForm = false, wide = false, allocated = false;
    stream.ReadBit(longForm);
    if (longForm)
    {
        stream.ReadBit(wide);
        if (stream.GetUnreadBits() < (wide ? 62u : 30u))
            return false;
    }
    stream.ReadBit(allocated);
    if (wide)
    {
        type = allocated ? 0 : kSceneKind;
        return true;
    }
    if (allocated)
        return stream.ReadBitsRightAligned(id, longForm ? 29 : 14);
    type = kSceneKind;
    return stream.ReadBitsRightAligned(levelPrefix, longForm ? 15 : 4) && stream.ReadBitsRightAligned(id, longForm ? 14 : 10);
}
