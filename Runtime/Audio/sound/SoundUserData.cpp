/*
 * Hashes a type's text, without its terminating zero, into its tag.
 */
#include "Runtime/Audio/sound/SoundUserData.h"

#include <cstring>

#include "Runtime/Core/Hashing/CRC32.h"

uint32_t SoundUserDataTag(const char* typeString)
{
    return ComputeCRC32(typeString, std::strlen(typeString));
}
