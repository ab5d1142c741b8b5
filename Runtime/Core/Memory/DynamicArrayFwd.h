#pragma once
// The engine's growable array, declared only: for headers that just name it (a parameter by
// reference, an alias), so they need not bring in the array and the standard headers it uses.
#include <cstddef>

template <class T, size_t Alignment = alignof(T)>
class dynamic_array;
