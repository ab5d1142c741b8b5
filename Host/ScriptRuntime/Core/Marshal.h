#pragma once
// Structure marshalling: a value type, or a class laid out field by field, handed to native code.
// Numbers, pointers and nested value types cross as they are; a string crosses as a native UTF-8
// text the marshaller allocates and its clean-up frees; no other reference can cross.
#include "Host/ScriptRuntime/Core/Object.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace sr {

// Raises MarshalDirectiveException "Cannot marshal field 'f' of type 'T': Reference type field
// marshaling is not supported." for the first such field, the bases' fields and those of nested
// value types included, in declaration order.
void CheckStructureMarshalling(const ClassInfo& cls);

// A new native text of the string (null for null), freed by FreeNativeText.
char* StringToNativeText(const String* text);
// Null for null.
Ref<String> NativeTextToString(const char* text);
void FreeNativeText(char* text);

} // namespace sr
