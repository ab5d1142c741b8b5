#pragma once
// The tree the JSON transfers build and read: the document model's values over an allocator
// that takes every block from the temporary label, 16-byte aligned. A tree is scratch data of
// the thread and operation that build it.
#include <cstddef>

#include <rapidjson/document.h>

#include "Runtime/Serialize/Json/JsonValueFwd.h"

class JsonValueAllocator
{
public:
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* original, size_t originalSize, size_t newSize);
    static void Free(void* block);
};

// The one message of the JSON transfers, for a node of the wrong kind where an array (or, when
// writing, an object or array parent) is expected.
void LogUnexpectedJsonNodeType();
