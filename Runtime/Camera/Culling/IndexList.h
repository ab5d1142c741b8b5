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

// A cull's renderer lists: 0 the static scene nodes, 1 the other scene nodes, 2 the global
// intermediate renderers, 3 the camera's own, 4 terrain and trees.
constexpr int kRendererListCount = 5;
