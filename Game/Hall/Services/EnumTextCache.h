#pragma once
// The hall's enumeration text lookup: the display text (`EnumDescription`) of a boxed enumeration
// value. Each type's map from member name to text is built on its first request and kept for the
// run. Main thread only.
#include "Host/ScriptRuntime/ClassLib/Dictionary.h"
#include "Host/ScriptRuntime/ClassLib/RuntimeType.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GameHall
{
class EnumTextCache
{
public:
    using TextMap = sr::Dictionary<sr::Ref<sr::String>, sr::Ref<sr::String>>;

    // Builds and caches the map of an enumeration type: member name -> the first description of
    // each member that has one. A type already cached fails (an argument error).
    static sr::Ref<TextMap> BuildTexts(sr::Object* enumType);
    // The value's text; a value without one gives a message naming the value and its type. A null
    // value fails with a null-reference error.
    static sr::Ref<sr::String> GetText(sr::Object* boxedValue);
};
} // namespace GameHall
