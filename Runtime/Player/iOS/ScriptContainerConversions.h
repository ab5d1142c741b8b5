#pragma once
// Platform values (Host/Services/PlatformValues.h) to the script runtime's untyped containers and
// back, recursively: dictionaries become Hashtables, arrays and data ArrayLists, dates DateTimes,
// numbers the boxed kind their type code names. A value of no known kind, a key that is not a
// string, or a byte list holding something else raises KolviException "Invalid key/value type.".
// Main thread only, inside internal calls.
#include <any>

#include "Host/ScriptRuntime/Core/Object.h"
#include "Host/UIKit/NotificationCenter.h"

// Ticks of 2001-01-01 00:00:00, the platform's reference date.
constexpr int64_t kReferenceDateTicks = 631139040000000000;

// Null for a number of a kind the scripts have no box for.
sr::Ref<sr::Object> PlatformValueToScriptObject(const std::any& value);
// A missing dictionary gives an empty Hashtable.
sr::Ref<sr::Object> PlatformDictionaryToHashtable(const uikit::UserInfo* dictionary);
// An empty std::any for null, which the containers leave out.
std::any ScriptObjectToPlatformValue(sr::Object* object);
uikit::UserInfo ScriptDictionaryToPlatformDictionary(sr::Object* dictionary);
