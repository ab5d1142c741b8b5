#pragma once
// The game's own JSON reader and writer over untyped script values: an object is a Hashtable of
// text keys (a later duplicate key replaces the earlier value), an array an ArrayList, a string
// a text, a number a boxed double, true and false boxed booleans. The reader is lenient (missing,
// doubled, leading and trailing commas; text after the first value is ignored) and remembers
// where the last decoding failed. Main thread only: the last decoding is process-wide state.
#include <cstdint>

#include "Host/ScriptRuntime/ClassLib/Collections.h"
#include "Host/ScriptRuntime/Core/Object.h"
#include "Host/ScriptRuntime/Core/String.h"

namespace GamePlatform {

class JsonCodec
{
public:
    // The text a "\u" escape is read as: the prefix, the four characters as written, the suffix
    // (the code point is not decoded).
    static constexpr std::u16string_view kUnicodeEscapePrefix = u"\\u";
    static constexpr std::u16string_view kUnicodeEscapeSuffix = u"";

    // Null for a null text (the last error index stays as it was) or a failed decoding.
    static sr::Ref<sr::Object> Decode(sr::String* text);
    // Decode, then null unless the result is a table (list).
    static sr::Ref<sr::Hashtable> DecodeObject(sr::String* text);
    static sr::Ref<sr::ArrayList> DecodeArray(sr::String* text);

    static bool LastDecodeSuccessful() { return s_LastErrorIndex == -1; }
    // -1 after a successful decoding, else the character index where the parse stopped.
    static int32_t GetLastErrorIndex() { return s_LastErrorIndex; }
    // The empty text after success; else the last decoded text from 5 characters before the
    // error index to 15 after it (within the text).
    static sr::Ref<sr::String> GetLastErrorSnippet();

    // Null, arrays, texts, single characters, tables, text-to-text dictionaries, lists, booleans
    // and primitive numbers; null when the value holds anything else.
    static sr::Ref<sr::String> Encode(sr::Object* value);

private:
    static int32_t s_LastErrorIndex;
};

} // namespace GamePlatform
