/*
 * Moves one message's values between variables and a bit stream and, in delta mode, between two
 * byte strings of earlier and current values. The typed methods, SerializeBool and SerializeBytes
 * aside, hand Serialize a writer, a reader and a sameness test; the old state is consumed from its
 * front while the new one grows at its end. Neither state names or tags its values, so both peers,
 * and successive messages, must make the same calls in the same order. A failed read or growth
 * clears m_Ok without ending the sequence, so one look at IsOk after the last call covers them.
 */
#include "Runtime/Network/NetStatePacker.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Host/NetKit/BitStream.h"

template <class T>
T NetStatePacker::ReadPrevious()
{
    static_assert(std::is_trivially_copyable_v<T>);
    // A value past the end of the old state reads as zero, so an empty state compares like one
    // full of zeros: an int of 0 in a first delta message costs a single bit.
    T value{};
    if (m_PreviousPosition >= 0 && m_PreviousPosition + int64_t(sizeof(T)) <= m_PreviousSize)
        std::memcpy(&value, m_Previous + m_PreviousPosition, sizeof(T));
    // The position advances even when nothing was copied. In a 6-byte state the second int would
    // need bytes 4 to 7; it reads as 0 and leaves the position at 8, so a following byte misses
    // too instead of picking up byte 4.
    m_PreviousPosition += int64_t(sizeof(T));
    return value;
}

std::string NetStatePacker::ReadPreviousString()
{
    const int32_t length = ReadPrevious<int32_t>();
    if (length <= 0)
        return {};
    // The 64-bit start keeps start + length from overflowing, however large the stored length is.
    const int64_t start = m_PreviousPosition;
    m_PreviousPosition += length;
    if (start + length > m_PreviousSize)
        return {};
    return std::string(reinterpret_cast<const char*>(m_Previous + start), size_t(length));
}

// Room for `size` more bytes at the end of the new state, or null (the packer is then not ok).
// Each value is copied into bytes the state has not filled: no zeroing first. Doubling keeps a
// first message's appends from moving the state at every value.
inline uint8_t* NetStatePacker::GrowNewState(size_t size)
{
    // The offset is kept rather than a pointer because reserve may move the storage; the returned
    // pointer holds until the next growth. With 98 of 100 bytes used, 4 more reserve max(102, 200)
    // = 200.
    const size_t end = m_NewState->size();
    if (end + size > m_NewState->capacity() && !m_NewState->reserve(std::max(end + size, 2 * m_NewState->capacity())))
    {
        m_Ok = false;
        return nullptr;
    }
    m_NewState->resize_uninitialized(end + size);
    return m_NewState->data() + end;
}

template <class T>
void NetStatePacker::AppendNew(const T& value)
{
    static_assert(std::is_trivially_copyable_v<T>);
    if (uint8_t* at = GrowNewState(sizeof(T)))
        std::memcpy(at, &value, sizeof(T));
}

void NetStatePacker::AppendNewBytes(const void* data, size_t size)
{
    if (size == 0)
        return;
    if (uint8_t* at = GrowNewState(size))
        std::memcpy(at, data, size);
}

void NetStatePacker::AppendNewString(const std::string& value)
{
    // Length first, then bytes, as ReadPreviousString takes them back; an empty string leaves four
    // zero bytes.
    AppendNew(int32_t(value.size()));
    AppendNewBytes(value.data(), value.size());
}

namespace {

template <class T>
bool SameValue(const T& value, const T& previous)
{
    return value == previous;
}

} // namespace

template <class T, class Write, class Read, class Same>
void NetStatePacker::Serialize(T& value, Write write, Read read, Same same)
{
    // Without a state the value travels bare, with no leading bit, so reader and writer must be in
    // the same mode.
    if (!IsDelta())
    {
        if (!m_Reading)
        {
            write(value);
            m_Changed = true;
        }
        else if (!read(value))
            m_Ok = false;
        return;
    }

    T previous;
    if constexpr (std::is_same_v<T, std::string>)
        previous = ReadPreviousString();
    else
        previous = ReadPrevious<T>();
    // When reading, value ends up decoded or restored, so the receiver stores what the sender's
    // entry holds.
    const T* entry = &value;
    if (!m_Reading)
    {
        if (same(value, previous))
        {
            m_Stream.WriteBit(false);
            // The state keeps the value last sent, so a slow drift is sent once it adds up.
            entry = &previous;
        }
        else
        {
            m_Stream.WriteBit(true);
            write(value);
            m_Changed = true;
        }
    }
    else
    {
        bool sent = false;
        // ReadBit runs first, so the value is read only after a 1 bit. On failure the previous
        // value replaces whatever a partial read left.
        if (!m_Stream.ReadBit(sent) || (sent && !read(value)))
        {
            m_Ok = false;
            value = previous;
        }
        else if (!sent)
            value = previous;
    }
    if constexpr (std::is_same_v<T, std::string>)
        AppendNewString(*entry);
    else
        AppendNew(*entry);
}

void NetStatePacker::SerializeBool(bool& value)
{
    // A change bit would cost as much as the bool itself, so the bit is sent regardless and the
    // previous value only decides m_Changed.
    const uint8_t previous = IsDelta() ? ReadPrevious<uint8_t>() : 0;
    if (m_Reading)
    {
        if (!m_Stream.ReadBit(value))
            m_Ok = false;
    }
    else
    {
        m_Stream.WriteBit(value);
        if (!IsDelta() || uint8_t(value) != previous)
            m_Changed = true;
    }
    if (IsDelta())
        AppendNew(uint8_t(value));
}

void NetStatePacker::SerializeByte(uint8_t& value)
{
    Serialize(
        value, [&](uint8_t& v) { m_Stream.WriteBytes(&v, 1); }, [&](uint8_t& v) { return m_Stream.ReadBytes(&v, 1); },
        SameValue<uint8_t>);
}

void NetStatePacker::SerializeShort(int16_t& value)
{
    Serialize(
        value, [&](int16_t& v) { m_Stream.WriteUInt16(uint16_t(v)); },
        [&](int16_t& v) {
            uint16_t bits = 0;
            if (!m_Stream.ReadUInt16(bits))
                return false;
            v = int16_t(bits);
            return true;
        },
        SameValue<int16_t>);
}

void NetStatePacker::SerializeInt(int32_t& value)
{
    Serialize(
        value, [&](int32_t& v) { m_Stream.WriteUInt32(uint32_t(v)); },
        [&](int32_t& v) {
            uint32_t bits = 0;
            if (!m_Stream.ReadUInt32(bits))
                return false;
            v = int32_t(bits);
            return true;
        },
        SameValue<int32_t>);
}

// With maxDelta 0.5, the values 1.0, 1.4, 1.8 send the first and the third: 1.4 is within 0.5 of
// 1.0, 1.8 is not.
void NetStatePacker::SerializeFloat(float& value, float maxDelta)
{
    // A NaN difference is never within the maximum, so a NaN is always sent.
    Serialize(
        value, [&](float& v) { m_Stream.WriteFloat(v); }, [&](float& v) { return m_Stream.ReadFloat(v); },
        [&](float v, float previous) { return std::fabs(v - previous) <= maxDelta; });
}

void NetStatePacker::SerializeVector3(Vector3f& value, float maxDelta)
{
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
}

void NetStatePacker::SerializeQuaternion(Quaternionf& value, float maxDelta)
{
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
    SerializeFloat(value.w, maxDelta);
}

void NetStatePacker::SerializeViewID(NetworkViewID& value)
{
    static_assert(sizeof(NetworkViewID) == 12);
    Serialize(
        value, [&](NetworkViewID& v) { v.Write(m_Stream); },
        [&](NetworkViewID& v) {
            // Reading into a local leaves the caller's identifier whole when the bits run out
            // halfway.
            NetworkViewID read;
            if (!read.Read(m_Stream))
                return false;
            v = read;
            return true;
        },
        SameValue<NetworkViewID>);
}

void NetStatePacker::SerializeString(std::string& value)
{
    const bool delta = IsDelta();
    Serialize(
        value, [&](std::string& v) { m_Stream.WriteString(v, kStringLimit); },
        [&](std::string& v) {
            if (m_Stream.ReadString(v, kStringLimit))
                return true;
            if (!delta)
                v.clear(); // a string that cannot be decoded reads as empty
            return false;
        },
        SameValue<std::string>);
}

void NetStatePacker::SerializeBytes(uint8_t* data, int32_t length)
{
    if (length <= 0)
        return;
    if (m_Reading)
    {
        if (!m_Stream.ReadBytes(data, size_t(length)))
            m_Ok = false;
    }
    else
    {
        m_Stream.WriteBytes(data, size_t(length));
        m_Changed = true;
    }
    if (IsDelta())
    {
        AppendNew(length);
        AppendNewBytes(data, size_t(length));
    }
}
