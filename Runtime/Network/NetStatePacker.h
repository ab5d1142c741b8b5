#pragma once
// The packer of one network message's values on a kit bit stream, in one direction: each
// Serialize writes the value (writing) or replaces it with the one read (reading). A read that
// runs out of bits leaves the value, clears IsOk and never throws. Least form: the delta mode
// against a previous state comes with state synchronisation.
#include <cstdint>
#include <string>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Network/NetworkViewID.h"

namespace NetKit {
class BitStream;
}

class NetStatePacker
{
public:
    // The strings' limit: at most 4095 bytes travel.
    static constexpr size_t kStringLimit = 4096;

    NetStatePacker(NetKit::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading) {}

    // One bit, 1 for any non-zero value.
    void SerializeBool(bool& value);
    void SerializeByte(uint8_t& value);
    void SerializeShort(int16_t& value);
    void SerializeInt(int32_t& value);
    void SerializeFloat(float& value, float maxDelta);
    void SerializeVector3(Vector3f& value, float maxDelta);
    void SerializeQuaternion(Quaternionf& value, float maxDelta);
    void SerializeViewID(NetworkViewID& value);
    void SerializeString(std::string& value);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool IsOk() const { return m_Ok; }
    bool HasChanged() const { return m_Changed; }

private:
    // Reads into the value, or writes it; a failed read clears ok.
    template <class Write, class Read>
    void Serialize(Write write, Read read);

    NetKit::BitStream& m_Stream;
    bool m_Reading;
    bool m_Ok = true;
    bool m_Changed = false;
};
