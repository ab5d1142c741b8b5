#pragma once
// Identifiers of paths below a hierarchy's root: the CRC-32 of the names joined by "/". A child's
// register continues its parent's with "/" and its name; the root's own register (still at the
// CRC's initial value) continues with the name alone, so a direct child's identifier is the
// CRC-32 of its name. A stored identifier equals FinishCRC32 (the inverse) of a register.
#include <cstdint>
#include <string_view>

#include "Runtime/Core/Hashing/CRC32.h"

namespace pelvaro::animation
{
inline uint32_t AppendPathHash(uint32_t crcRegister, std::string_view name)
{
    if (crcRegister != InitCRC32())
        crcRegister = UpdateCRC32(crcRegister, "/", 1);
    return UpdateCRC32(crcRegister, name.data(), name.size());
}
} // namespace pelvaro::animation
