#pragma once
// How many objects have begun their destruction (Object::PrepareForDestroy) since start-up. While
// it reads the same, every object known alive before is still alive: a holder of plain pointers
// needs no identifier lookups until it changes. Objects are destroyed on loading threads too, so
// the count is atomic.
#include <cstdint>

uint64_t GetDestroyedObjectCount();
