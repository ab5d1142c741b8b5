/*
 * Replaces a stored name only when the text differs, null counting as empty.
 */
#include "Runtime/Core/Objects/NamedObject.h"

#include <cstring>

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(m_Name.c_str(), name ? name : "") == 0)
        return;
    m_Name.Assign(name, GetMemoryLabel());
}
