/*
 * Finds names in the built-in string block and compares names, by address where possible.
 */
#include "Runtime/Serialize/Transfer/CommonStrings.h"

#include <cstring>

int32_t CommonStringOffset(const char* text)
{
    if (IsCommonStringPointer(text))
        return int32_t(text - kCommonStringsBlock);
    const char* common = FindCommonString(text);
    return common ? int32_t(common - kCommonStringsBlock) : -1;
}

bool SerializeStringsEqual(const char* a, const char* b)
{
    if (!a || !b)
        return a == b;
    // Relies on the block holding each name once, so different addresses mean different texts.
    if (IsCommonStringPointer(a) && IsCommonStringPointer(b))
        return a == b;
    return std::strcmp(a, b) == 0;
}
