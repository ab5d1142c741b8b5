#pragma once
// The position of the first entry of a list that matches, -1 when none does.
#include <cstdint>

namespace GameCore
{
template<class List, class Predicate>
int32_t IndexWhere(List& list, Predicate matches)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (matches(list[i]))
            return i;
    return -1;
}
} // namespace GameCore
