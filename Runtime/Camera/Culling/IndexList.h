#pragma once
// A caller-owned run of node indices. Culling fills one per batch and filters it in place, keeping
// the survivors' order; the occlusion module filters the same record.
#include <cstdint>

struct IndexList
{
    int32_t* indices = nullptr;
    int32_t count = 0;
    int32_t capacity = 0;
};

// The visible nodes of one renderer list.
using VisibleNodeList = IndexList;
