#pragma once
// The platform's value objects as they travel inside a std::any (the form of uikit::UserInfo):
// strings are std::string, dictionaries with text keys uikit::UserInfo, and beside them the kinds
// below. A number keeps the one-character type encoding of the value it was made from.
#include <any>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Host/UIKit/NotificationCenter.h"

namespace services
{

struct Number
{
    // "c" boolean, "i" 32-bit, "q" 64-bit, "f" float, "d" double, "S" unsigned 16-bit, ...
    std::string typeCode;
    int64_t integer = 0;
    double real = 0.0;

    static Number Bool(bool value) { return {"c", value ? 1 : 0, value ? 1.0 : 0.0}; }
    static Number Int32(int32_t value) { return {"i", value, double(value)}; }
    static Number Int64(int64_t value) { return {"q", value, double(value)}; }
    static Number Float(float value) { return {"f", int64_t(value), double(value)}; }
    static Number Double(double value) { return {"d", int64_t(value), value}; }
    static Number UInt16(uint16_t value) { return {"S", value, double(value)}; }
};

// Seconds since 2001-01-01 00:00:00 UTC.
struct Date
{
    double secondsSinceReferenceDate = 0.0;
};

struct Data
{
    std::vector<uint8_t> bytes;
};

using Array = std::vector<std::any>;

// A dictionary whose keys may be of any kind, in insertion order (the platform's dictionaries
// are keyed by objects; uikit::UserInfo holds the usual text-keyed ones).
struct KeyedDictionary
{
    std::vector<std::pair<std::any, std::any>> entries;
};

} // namespace services
