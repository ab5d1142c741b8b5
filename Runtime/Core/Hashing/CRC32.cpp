#include "Runtime/Core/Hashing/CRC32.h"

#include <zlib.h>

#include <algorithm>

uint32_t UpdateCRC32(uint32_t crcRegister, const void* bytes, size_t length)
{
    // zlib keeps its value finished (inverted on entry and exit); the register here is not.
    uLong value = ~crcRegister;
    const Bytef* cursor = static_cast<const Bytef*>(bytes);
    while (length > 0)
    {
        const uInt piece = uInt(std::min<size_t>(length, 0x40000000u));
        value = crc32(value, cursor, piece);
        cursor += piece;
        length -= piece;
    }
    return ~uint32_t(value);
}
