#pragma once
// Random 16-byte identifiers and their 32-character text, used for unique folder names.
#include <cstdint>
#include <string>

void CreateUUIDBytes(uint8_t bytes[16]);
// Four little-endian 32-bit words, each as 8 lower-case hex digits, most significant first;
// writes exactly 32 characters (no terminator).
void UUIDToText(const uint8_t bytes[16], char text[32]);
std::string CreateUUIDText();
