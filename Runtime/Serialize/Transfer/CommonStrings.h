#pragma once
// The built-in block of names shared by every type tree: 99 zero-terminated names whose byte
// offsets are stored in files (with bit 31 set), so their order and bytes are part of the file
// format. Bodies pass the most used names as pointers into the block (CommonString::...), which
// interning recognises by address.
#include <cstddef>
#include <cstdint>

constexpr size_t kCommonStringsSize = 1042;
constexpr uint32_t kCommonStringFlag = 0x80000000u;
extern const char kCommonStrings[kCommonStringsSize];

// The offset of an exactly equal name in the block, or -1.
int32_t FindCommonString(const char* text);
inline bool IsCommonString(const char* text)
{
    return text >= kCommonStrings && text < kCommonStrings + kCommonStringsSize;
}
// Names and types compare by address when both lie in the block, else as texts; null equals null only.
bool SerializeStringsEqual(const char* a, const char* b);

namespace CommonString
{
constexpr const char* Array = kCommonStrings + 49; // "Array"
constexpr const char* bool_ = kCommonStrings + 76; // "bool"
constexpr const char* char_ = kCommonStrings + 81; // "char"
constexpr const char* ColorRGBA = kCommonStrings + 86; // "ColorRGBA"
constexpr const char* double_ = kCommonStrings + 117; // "double"
constexpr const char* first = kCommonStrings + 155; // "first"
constexpr const char* float_ = kCommonStrings + 161; // "float"
constexpr const char* int_ = kCommonStrings + 222; // "int"
constexpr const char* map = kCommonStrings + 241; // "map"
constexpr const char* pair = kCommonStrings + 543; // "pair"
constexpr const char* PPtrMaterial = kCommonStrings + 581; // "PPtr<Material>"
constexpr const char* PPtrObject = kCommonStrings + 633; // "PPtr<Object>"
constexpr const char* PPtrSprite = kCommonStrings + 659; // "PPtr<Sprite>"
constexpr const char* Quaternionf = kCommonStrings + 741; // "Quaternionf"
constexpr const char* Rectf = kCommonStrings + 753; // "Rectf"
constexpr const char* second = kCommonStrings + 778; // "second"
constexpr const char* set = kCommonStrings + 785; // "set"
constexpr const char* SInt16 = kCommonStrings + 800; // "SInt16"
constexpr const char* SInt32 = kCommonStrings + 807; // "SInt32"
constexpr const char* SInt64 = kCommonStrings + 814; // "SInt64"
constexpr const char* SInt8 = kCommonStrings + 821; // "SInt8"
constexpr const char* staticvector = kCommonStrings + 827; // "staticvector"
constexpr const char* string = kCommonStrings + 840; // "string"
constexpr const char* UInt16 = kCommonStrings + 907; // "UInt16"
constexpr const char* UInt32 = kCommonStrings + 914; // "UInt32"
constexpr const char* UInt64 = kCommonStrings + 921; // "UInt64"
constexpr const char* UInt8 = kCommonStrings + 928; // "UInt8"
constexpr const char* unsigned_int = kCommonStrings + 934; // "unsigned int"
constexpr const char* vector = kCommonStrings + 981; // "vector"
constexpr const char* Vector2f = kCommonStrings + 988; // "Vector2f"
constexpr const char* Vector3f = kCommonStrings + 997; // "Vector3f"
constexpr const char* Vector4f = kCommonStrings + 1006; // "Vector4f"
} // namespace CommonString
