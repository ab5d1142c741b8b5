#pragma once
// The packer of one network message's values on a kit bit stream, in one direction: each
// Serialize writes the value (writing) or replaces it with the one read (reading). A read that
// runs out of bits leaves the value, clears IsOk and never throws.
//
// In delta mode the values are compared with the state last sent or received: an unchanged value
// costs one 0 bit, a changed one a 1 bit and the value. Both states are the peer's own byte
// strings (never sent): each value appends its host-order bytes, a string its 32-bit length and
// bytes. The caller keeps the new state as the next message's previous one.
#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Memory/DynamicArray.h"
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
    // Delta mode against the previous state (not owned; may be empty); the values of this message
    // are appended to newState, whose storage is best kept from message to message.
    NetStatePacker(NetKit::BitStream& stream, dynamic_array<uint8_t>& newState, const uint8_t* previous,
                   int32_t previousSize, bool reading)
        : m_Stream(stream), m_Previous(previous), m_PreviousSize(previous ? previousSize : 0), m_NewState(&newState),
          m_Reading(reading)
    {
    }

    // One bit, 1 for any non-zero value.
    void SerializeBool(bool& value);
    void SerializeByte(uint8_t& value);
    void SerializeShort(int16_t& value);
    void SerializeInt(int32_t& value);
    void SerializeFloat(float& value, float maxDelta);
    void SerializeVector3(Vector3f& value, float maxDelta);
    void SerializeQuaternion(Quaternionf& value, float maxDelta);
    void SerializeViewID(NetworkViewID& value);
    // Strings travel cut to their first 4095 bytes.
    void SerializeString(std::string& value);
    // Raw bytes, the length known to both sides; always sent in full.
    void SerializeBytes(uint8_t* data, int32_t length);

    bool IsReading() const { return m_Reading; }
    bool IsWriting() const { return !m_Reading; }
    bool IsOk() const { return m_Ok; }
    bool HasChanged() const { return m_Changed; }

    bool IsDelta() const { return m_NewState != nullptr; }

private:
    // Reads into the value (true when it could), or writes it. In delta mode the previous value
    // is read first and `same` tells whether the value may go as unchanged.
    template <class T, class Write, class Read, class Same>
    void Serialize(T& value, Write write, Read read, Same same);
    template <class T>
    T ReadPrevious();
    std::string ReadPreviousString();
    template <class T>
    void AppendNew(const T& value);
    uint8_t* GrowNewState(size_t size);
    void AppendNewBytes(const void* data, size_t size);
    void AppendNewString(const std::string& value);

    NetKit::BitStream& m_Stream;
    int64_t m_PreviousPosition = 0;
    const uint8_t* m_Previous = nullptr;
    int32_t m_PreviousSize = 0;
    dynamic_array<uint8_t>* m_NewState = nullptr;
    bool m_Reading;
    bool m_Ok = true;
    bool m_Changed = false;
};
