#pragma once
// Triangle strips of 16-bit indices turned back into triangle lists (the strips are built by the
// meshes' Striper, Runtime/Meshes/Strips/Striper.h). Position k of a strip
// yields (s[k], s[k+1], s[k+2]) when k is even and (s[k+1], s[k], s[k+2]) when odd, so every
// triangle keeps the first one's winding; a position with two equal indices is degenerate and
// only joins sub-strips.
#include <cstddef>
#include <cstdint>

#include "Runtime/Core/Memory/DynamicArray.h"

size_t CountTrianglesInStrip(const uint16_t* strip, size_t length);

// Append the strip's triangles, in strip order, behind what the array already holds; a strip
// shorter than three indices appends nothing. False only when the array could not grow.
bool StripToTriangles16(const uint16_t* strip, size_t length, dynamic_array<uint16_t>& triangles);
bool StripToTriangles32(const uint16_t* strip, size_t length, dynamic_array<uint32_t>& triangles);
