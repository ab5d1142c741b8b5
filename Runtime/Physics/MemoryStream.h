#pragma once
// The bytes between the cooking object, the physics object and stored mesh data. Made over no
// buffer it owns one of the given size and grows it as written (by 4096 bytes, or twice a larger
// write); made over a caller's bytes it reads them in place and is never written. Any thread, one
// at a time.
#include <cstdint>

#include "Host/PhysicsKit/CollisionMesh.h"

class MemoryStream final : public physicskit::OutputStream, public physicskit::InputStream
{
public:
    MemoryStream(uint8_t* buffer, uint32_t size);
    ~MemoryStream();
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Appends the bytes; count when they fit or the buffer grew, 0 when it could not grow.
    uint32_t write(const void* source, uint32_t count) override;
    // Up to count bytes from the read position, never past what it wrote or the caller's size.
    uint32_t read(void* destination, uint32_t count) override;

    const uint8_t* GetData() const { return m_Buffer; }
    uint32_t GetWrittenLength() const { return m_Written; }
    uint32_t GetCapacity() const { return m_Capacity; }

private:
    bool m_OwnsBuffer;
    uint32_t m_ReadPosition = 0;
    uint32_t m_Written = 0;
    uint32_t m_Capacity;
    uint8_t* m_Buffer;
};
