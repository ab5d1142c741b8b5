#pragma once
// The type trees a serialized file stores in its metadata, in both stored layouts: the flat one
// (node records and a string buffer, format versions 10 and 12 on) and the older recursive one.
// Every read stays within [cursor, end); the cursor moves past what was read.
#include <cstdint>
#include <string>
#include <vector>

class TypeTree;

// The bytes up to a zero byte or the end; the cursor moves one past the terminator. Always true.
bool ReadMetadataString(std::string& text, const uint8_t*& cursor, const uint8_t* end);
// False on a bounds or limit failure; the recursive layout logs the fatal header message for
// more than 5000 children or nesting deeper than 50.
bool ReadTypeTree(TypeTree& tree, const uint8_t*& cursor, const uint8_t* end, int32_t fileVersion, bool swap);
// Appends the tree in the layout of the file version, byte-swapped when asked (the content
// writer; versions 2 and 3 are read only).
void AppendTypeTree(const TypeTree& tree, std::vector<uint8_t>& out, int32_t fileVersion, bool swap);
