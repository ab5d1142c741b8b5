#include "Runtime/Network/NetStatePacker.h"

#include "Host/NetKit/BitStream.h"

template <class Write, class Read>
void NetStatePacker::Serialize(Write write, Read read)
{
    if (m_Reading)
    {
        if (!read())
            m_Ok = false;
        return;
    }
    write();
    m_Changed = true;
}

void NetStatePacker::SerializeBool(bool& value)
{
    Serialize([&] { m_Stream.WriteBit(value); }, [&] { return m_Stream.ReadBit(value); });
}

void NetStatePacker::SerializeByte(uint8_t& value)
{
    Serialize([&] { m_Stream.WriteBytes(&value, 1); }, [&] { return m_Stream.ReadBytes(&value, 1); });
}

void NetStatePacker::SerializeShort(int16_t& value)
{
    Serialize([&] { m_Stream.WriteUInt16(uint16_t(value)); },
              [&] {
                  uint16_t bits = 0;
                  if (!m_Stream.ReadUInt16(bits))
                      return false;
                  value = int16_t(bits);
                  return true;
              });
}

void NetStatePacker::SerializeInt(int32_t& value)
{
    Serialize([&] { m_Stream.WriteUInt32(uint32_t(value)); },
              [&] {
                  uint32_t bits = 0;
                  if (!m_Stream.ReadUInt32(bits))
                      return false;
                  value = int32_t(bits);
                  return true;
              });
}

void NetStatePacker::SerializeFloat(float& value, float /*maxDelta: compared only against a previous state*/)
{
    Serialize([&] { m_Stream.WriteFloat(value); }, [&] { return m_Stream.ReadFloat(value); });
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
    Serialize([&] { value.Write(m_Stream); },
              [&] {
                  NetworkViewID read;
                  if (!read.Read(m_Stream))
                      return false;
                  value = read;
                  return true;
              });
}

void NetStatePacker::SerializeString(std::string& value)
{
    Serialize([&] { m_Stream.WriteString(value, kStringLimit); },
              [&] {
                  if (m_Stream.ReadString(value, kStringLimit))
                      return true;
                  value.clear(); // a string that cannot be decoded reads as empty
                  return false;
              });
}
