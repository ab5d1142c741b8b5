#pragma once
// A request body held as the handler's own copy, handed out in pieces from a read position.
// Read on the thread that starts the request; released on any thread.
#include "Runtime/Files/Downloads/UploadHandler.h"

namespace Networking
{
class UploadHandlerRaw : public UploadHandler
{
public:
    // Copies the body (16-byte aligned, web request label); null bytes or a length of 0 leave the
    // handler without data, which reads as kUploadReadFailed and sends an empty body.
    UploadHandlerRaw(const void* bytes, uint64_t length);

    void Rewind() override { m_Position = 0; }
    uint64_t Read(void* destination, uint64_t elementSize, uint64_t count) override;
    uint64_t GetRemaining() const override { return m_Position > m_Size ? 0 : m_Size - m_Position; }
    const uint8_t* GetData() const override { return m_Data; }
    uint64_t GetPosition() const override { return m_Position; }
    // 1.0 for a handler without data.
    float GetProgress() const override;

protected:
    ~UploadHandlerRaw() override;

    uint64_t GetSize() const { return m_Size; }

private:
    uint8_t* m_Data = nullptr;
    uint64_t m_Size = 0;
    uint64_t m_Position = 0;
};
} // namespace Networking
