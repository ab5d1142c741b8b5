#pragma once
// Merges vertices of exactly equal position before a mesh becomes collision data, so triangles
// meeting at a corner share one index. Kept vertices stay in first-seen order and a merged one
// takes its first occurrence's place; the compaction works in place.
#include <cstdint>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/DynamicArray.h"

// At most 65,536 positions, so every remap entry fits in 16 bits. remap[i] is vertex i's index
// after welding, filled in every case. True when a vertex was merged (positions shortened,
// indices rewritten); false when all are distinct (both left unchanged). An index naming no
// vertex is left as it is. More positions than 16-bit indices can name, or no memory for the
// table, also answers false with nothing changed and an empty remap.
bool WeldVertices(dynamic_array<Vector3f>& positions, dynamic_array<uint16_t>& indices, dynamic_array<uint16_t>& remap);
