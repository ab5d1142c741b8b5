/*
 * Fills 16 bytes from the system's random source and spells them as 32 hex digits.
 */
#include "Runtime/Core/Application/UUID.h"

#include <sys/random.h>

#include <cstring>
#include <random>

void CreateUUIDBytes(uint8_t bytes[16])
{
    size_t filled = 0;
    while (filled < 16)
    {
        // A call may return fewer bytes than asked, so the next one continues where it stopped; an
        // error ends the loop and keeps what has arrived.
        const ssize_t got = getrandom(bytes + filled, 16 - filled, 0);
        if (got <= 0)
            break;
        filled += size_t(got);
    }
    // Without the kernel's source (very old kernels, seccomp) the standard device still serves.
    if (filled < 16)
    {
        std::random_device device;
        for (size_t i = filled; i < 16; ++i)
            bytes[i] = uint8_t(device());
    }
}

void UUIDToText(const uint8_t bytes[16], char text[32])
{
    static const char kHexDigits[] = "0123456789abcdef";
    for (int32_t word = 0; word < 4; ++word)
    {
        uint32_t value;
        std::memcpy(&value, bytes + word * 4, 4);
        // The shift runs from 28 down to 0, so bytes 78 56 34 12 load as 0x12345678 and print as
        // 12345678.
        for (int32_t digit = 0; digit < 8; ++digit)
            text[word * 8 + digit] = kHexDigits[(value >> (28 - digit * 4)) & 0xF];
    }
}

std::string CreateUUIDText()
{
    uint8_t bytes[16];
    CreateUUIDBytes(bytes);
    char text[32];
    UUIDToText(bytes, text);
    return std::string(text, 32);
}
