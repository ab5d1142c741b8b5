#pragma once
// What a log listener can ask about the entry it is called with beyond its arguments.
#include <cstdint>

// The instance identifier of the object the entry concerns (0 for none, and outside a delivery):
// the listeners' signature does not carry it.
int32_t GetDispatchingLogInstanceID();
