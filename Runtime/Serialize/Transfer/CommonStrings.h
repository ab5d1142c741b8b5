#pragma once
// The common names as type trees use them: offsets into the built-in block of the object model
// (stored in files with bit 31 set), the comparison of names that may point into it, and direct
// pointers to the names the bodies use most, which interning recognises by address.
#include <cstdint>

#include "Runtime/Core/Objects/CommonStrings.h"

constexpr uint32_t kCommonStringFlag = 0x80000000u;

// The offset of the common string equal to the text, or -1.
int32_t CommonStringOffset(const char* text);
// Names and types compare by address when both lie in the block, else as texts; null equals null only.
bool SerializeStringsEqual(const char* a, const char* b);

namespace CommonString
{
constexpr const char* Array = kCommonStringsBlock + 49; // "Array"
constexpr const char* bool_ = kCommonStringsBlock + 76; // "bool"
constexpr const char* char_ = kCommonStringsBlock + 81; // "char"
constexpr const char* ColorRGBA = kCommonStringsBlock + 86; // "ColorRGBA"
constexpr const char* double_ = kCommonStringsBlock + 117; // "double"
constexpr const char* first = kCommonStringsBlock + 155; // "first"
constexpr const char* float_ = kCommonStringsBlock + 161; // "float"
constexpr const char* int_ = kCommonStringsBlock + 222; // "int"
constexpr const char* map = kCommonStringsBlock + 241; // "map"
constexpr const char* pair = kCommonStringsBlock + 543; // "pair"
constexpr const char* PPtrMaterial = kCommonStringsBlock + 581; // "PPtr<Material>"
constexpr const char* PPtrObject = kCommonStringsBlock + 633; // "PPtr<Object>"
constexpr const char* PPtrSprite = kCommonStringsBlock + 659; // "PPtr<Sprite>"
constexpr const char* Quaternionf = kCommonStringsBlock + 741; // "Quaternionf"
constexpr const char* Rectf = kCommonStringsBlock + 753; // "Rectf"
constexpr const char* second = kCommonStringsBlock + 778; // "second"
constexpr const char* set = kCommonStringsBlock + 785; // "set"
constexpr const char* SInt16 = kCommonStringsBlock + 800; // "SInt16"
constexpr const char* SInt32 = kCommonStringsBlock + 807; // "SInt32"
constexpr const char* SInt64 = kCommonStringsBlock + 814; // "SInt64"
constexpr const char* SInt8 = kCommonStringsBlock + 821; // "SInt8"
constexpr const char* staticvector = kCommonStringsBlock + 827; // "staticvector"
constexpr const char* string = kCommonStringsBlock + 840; // "string"
constexpr const char* UInt16 = kCommonStringsBlock + 907; // "UInt16"
constexpr const char* UInt32 = kCommonStringsBlock + 914; // "UInt32"
constexpr const char* UInt64 = kCommonStringsBlock + 921; // "UInt64"
constexpr const char* UInt8 = kCommonStringsBlock + 928; // "UInt8"
constexpr const char* unsigned_int = kCommonStringsBlock + 934; // "unsigned int"
constexpr const char* vector = kCommonStringsBlock + 981; // "vector"
constexpr const char* Vector2f = kCommonStringsBlock + 988; // "Vector2f"
constexpr const char* Vector3f = kCommonStringsBlock + 997; // "Vector3f"
constexpr const char* Vector4f = kCommonStringsBlock + 1006; // "Vector4f"
} // namespace CommonString
