/*
 * Looks up an identifier's text; a miss yields a static empty string that outlives the call.
 */
#include "Runtime/Animation/Constant/NameTable.h"

namespace pelvaro::animation
{
const std::string& NameTable::Find(uint32_t id) const
{
    static const std::string kUnknown;
    const auto found = m_Names.find(id);
    return found == m_Names.end() ? kUnknown : found->second;
}
} // namespace pelvaro::animation
